#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"

#include <atomic>
#include <cstdint>

// Work the loading thread performs (Perform) and the main thread then folds into the world
// (IntegrateTimeSliced over several frames, then IntegrateMainThread once).
class PreloadManagerOperation : public AsyncOperation
{
public:
    enum State : int32_t
    {
        kQueued = 0,
        kPerformed = 1,
        kDone = 2,
    };

    explicit PreloadManagerOperation(MemLabelIdentifier label) : AsyncOperation(label) {}

    bool IsDone() const override { return m_State.load(std::memory_order_acquire) == kDone; }
    float GetProgress() const override { return m_Progress.load(std::memory_order_relaxed); }
    int GetPriority() const override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Called once when the operation completes, in milliseconds.
    virtual void ReportTimes(double threadMs, double integrateMainThreadMs, double timeSlicedMs,
                             double totalMs)
    {
        (void)threadMs;
        (void)integrateMainThreadMs;
        (void)timeSlicedMs;
        (void)totalMs;
    }
    virtual void Perform() = 0;
    // True when nothing is left.
    virtual bool IntegrateTimeSliced(int budgetMs)
    {
        (void)budgetMs;
        return true;
    }
    virtual void IntegrateMainThread() = 0;
    virtual bool MustCompleteNextFrame() { return false; }
    // False keeps the loading thread waiting after Perform until this operation was integrated.
    virtual bool ContinuesWithoutIntegration() { return true; }
    virtual core::string GetDebugName() { return core::string(); }

    State GetState() const { return static_cast<State>(m_State.load(std::memory_order_acquire)); }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }

private:
    friend class PreloadManager;

    // Release store: whoever reads the new state sees everything written before it.
    void SetState(State state) { m_State.store(state, std::memory_order_release); }

    std::atomic<int32_t> m_State{kQueued};
    uint64_t m_ThreadStart = 0;
    uint64_t m_TimeSlicedIntegration = 0;
    uint64_t m_ThreadTime = 0;
    std::atomic<int32_t> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};
