#pragma once

#include "Platform/Enlighten/EnlightenThreadGroup.h"
#include "Runtime/Core/Containers/DynamicArray.h"

class Thread;
class Semaphore;

// The engine threads ("EnlightenWorker") that the GI kit runs its tasks on. The kit starts, drives,
// stops and finally releases the group it is handed.
class HLRTThreadGroup final : public Enlighten::IThreadGroup
{
public:
    // Allocated with label "GI"; Release frees it.
    static HLRTThreadGroup* Create(int32_t threadCount);

    void Release() override;
    void Start() override;
    // Asks every thread to quit and joins it; the arrays keep their length with null entries.
    void Stop() override;
    int32_t GetNumThreads() const override { return m_ThreadCount; }
    void RunTasks(const Enlighten::ThreadTask* tasks) override;

    // The threads' names and priorities, for whoever checks them while they run.
    const dynamic_array<Thread*>& GetThreads() const { return m_Threads; }

    struct WorkerRecord;

private:
    HLRTThreadGroup() = default;
    ~HLRTThreadGroup() override;

    int32_t m_ThreadCount = 1;
    dynamic_array<Thread*> m_Threads = dynamic_array<Thread*>(kMemDynamicArray);
    dynamic_array<WorkerRecord*> m_Records = dynamic_array<WorkerRecord*>(kMemDynamicArray);
};

// The number of "EnlightenWorker" threads for the processors and a tier's realtime GI share in percent:
// the share of the processors, truncated, at least 1, at most the processor count.
int32_t ComputeGIWorkerThreadCount(int32_t processorCount, int32_t cpuUsagePercent);
// The count for this machine and the active graphics tier.
int32_t GetGIWorkerThreadCount();
