#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Networking/CloudWebServices/EventSession.h"

#include <atomic>
#include <cstdint>

namespace PlimoEngine
{
namespace CloudWebService
{
class ICloudJobScheduler;
class QueuedEvent;

// Told of sessions the producer hands on (the dispatcher). A listener that keeps a session sets its
// owned-by-dispatcher flag in OnSessionReady and resets it when done.
class IDataProducerListener
{
public:
    virtual void OnSessionStarted(EventSession& session) = 0;
    virtual void OnSessionReady(EventSession& session) = 0;
    virtual ~IDataProducerListener() = default;
};

// Collects a service's events into four session containers on the service's worker, saves them into
// the archive folder and hands full, urgent or timed-out sessions to the listener.
class DataProducer
{
public:
    enum State : uint32_t
    {
        kStopped = 0,
        kRunning = 1,
        kStopping = 2,
        kIdle = 3,
    };

    enum
    {
        kSessionCount = 4,
        kNoSession = 4
    };

    DataProducer();
    ~DataProducer();
    DataProducer(const DataProducer&) = delete;
    DataProducer& operator=(const DataProducer&) = delete;

    bool Init(const core::string& archiveFolder, ICloudJobScheduler* scheduler);
    bool Shutdown();
    bool Start(const core::string& sessionHeader, int32_t eventsPerSession, int32_t flushIntervalSeconds);
    bool Stop(bool flushNow);
    bool ScheduleFlush();
    bool Close();
    bool QueueEvent(QueuedEvent* event);
    // Main thread, once per frame: the flush timer, against the seconds since start.
    void Update();
    void UpdateAtTime(uint32_t secondsSinceStart);

    void SetListener(IDataProducerListener* listener) { m_Listener = listener; }
    uint32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    EventSession& GetSession(unsigned slot) { return m_Sessions[slot]; }
    int GetCurrentSlot() const { return m_CurrentSlot.load(std::memory_order_acquire); }
    int GetPendingEventJobs() const { return m_PendingEventJobs.load(std::memory_order_acquire); }

    // Worker side: add one event to the current session.
    bool AddEvent(QueuedEvent* event);

private:
    static void AddEventJob(void* userData);
    static void FlushJob(void* userData);
    static void TimerJob(void* userData);

    EventSession* AcquireSession();
    void Flush(EventSession& session);
    static uint64_t IdentityOf(const EventSession& session);

    std::atomic<uint32_t> m_State{kStopped};
    // Read by the event jobs of a session closed a moment ago while the next one starts.
    std::atomic<int32_t> m_EventsPerSession{0};
    int32_t m_FlushInterval = 0;
    core::string m_SessionHeader;
    Mutex m_Mutex;
    ICloudJobScheduler* m_Scheduler = nullptr;
    IDataProducerListener* m_Listener = nullptr;
    EventSession m_Sessions[kSessionCount];
    std::atomic<int> m_CurrentSlot{kNoSession};
    std::atomic<int> m_PendingEventJobs{0};
    std::atomic<uint32_t> m_TimerPending{0};
    std::atomic<uint64_t> m_ArmedIdentity{0};
    // Main thread only.
    uint64_t m_LastSeenIdentity = 0;
    uint32_t m_TimerStart = 0;
};
} // namespace CloudWebService
} // namespace PlimoEngine
