#include "Runtime/Networking/CloudWebServices/DataProducer.h"

#include "Runtime/Networking/CloudWebServices/CloudJobScheduler.h"
#include "Runtime/Networking/CloudWebServices/QueuedEvent.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"

#include <cstdio>

namespace PlimoEngine
{
namespace CloudWebService
{
namespace
{
core::string MarkerOf(const QueuedEvent& event)
{
    core::string marker(kMemCloudService);
    if (event.GetFormat() == QueuedEvent::kFormatRawPost)
    {
        char prefix[16];
        const int length = std::snprintf(prefix, sizeof(prefix), "%u|", static_cast<unsigned>(QueuedEvent::kFormatRawPost));
        marker.append(prefix, static_cast<size_t>(length));
        marker.append(event.GetCustomUrl());
    }
    else if (event.GetFormat() == QueuedEvent::kFormatLines)
        marker.assign("2");
    return marker;
}
} // namespace

DataProducer::DataProducer() : m_SessionHeader(kMemCloudService)
{
}

DataProducer::~DataProducer()
{
    for (EventSession& session : m_Sessions)
        session.Reset();
}

bool DataProducer::Init(const core::string& archiveFolder, ICloudJobScheduler* scheduler)
{
    if (GetState() != kStopped)
        return false;
    m_Scheduler = scheduler;
    m_CurrentSlot.store(kNoSession, std::memory_order_release);
    for (unsigned i = 0; i < kSessionCount; ++i)
        m_Sessions[i].Setup(static_cast<uint16_t>(i), this, archiveFolder);
    m_State.store(kIdle, std::memory_order_release);
    return true;
}

bool DataProducer::Shutdown()
{
    return m_State.exchange(kStopped, std::memory_order_acq_rel) != kStopped;
}

bool DataProducer::Start(const core::string& sessionHeader, int32_t eventsPerSession, int32_t flushIntervalSeconds)
{
    const uint32_t state = GetState();
    if (state == kStopped)
        return false;
    if (state == kRunning)
        return true;
    {
        Mutex::AutoLock lock(m_Mutex);
        m_SessionHeader = sessionHeader;
    }
    m_EventsPerSession.store(eventsPerSession, std::memory_order_relaxed);
    m_FlushInterval = flushIntervalSeconds;
    m_TimerPending.store(0, std::memory_order_release);
    m_ArmedIdentity.store(0, std::memory_order_release);
    m_LastSeenIdentity = 0;
    m_State.store(kRunning, std::memory_order_release);
    return true;
}

bool DataProducer::Stop(bool flushNow)
{
    uint32_t expected = kRunning;
    if (!m_State.compare_exchange_strong(expected, kStopping, std::memory_order_acq_rel))
        return false;
    if (flushNow)
        m_Scheduler->ScheduleJob(&FlushJob, this);
    return true;
}

bool DataProducer::ScheduleFlush()
{
    if (GetState() == kStopped)
        return false;
    return m_Scheduler->ScheduleJob(&FlushJob, this);
}

bool DataProducer::Close()
{
    const uint32_t state = GetState();
    if (state != kRunning && state != kStopping)
        return false;
    m_State.store(kIdle, std::memory_order_release);
    m_TimerPending.store(0, std::memory_order_release);
    const int current = GetCurrentSlot();
    if (m_PendingEventJobs.load(std::memory_order_seq_cst) == 0 && current != kNoSession)
        Flush(m_Sessions[current]);
    return true;
}

bool DataProducer::QueueEvent(QueuedEvent* event)
{
    const uint32_t state = GetState();
    if (state != kRunning && state != kStopping)
        return false;
    m_PendingEventJobs.fetch_add(1, std::memory_order_seq_cst);
    event->SetProducer(this);
    event->Retain();
    if (!m_Scheduler->ScheduleJob(&AddEventJob, event))
    {
        event->Release();
        m_PendingEventJobs.fetch_sub(1, std::memory_order_seq_cst);
        return false;
    }
    return true;
}

void DataProducer::AddEventJob(void* userData)
{
    QueuedEvent* event = static_cast<QueuedEvent*>(userData);
    DataProducer* producer = event->GetProducer();
    producer->AddEvent(event);
    event->Release();
    producer->m_PendingEventJobs.fetch_sub(1, std::memory_order_seq_cst);
}

void DataProducer::FlushJob(void* userData)
{
    DataProducer* producer = static_cast<DataProducer*>(userData);
    const int current = producer->GetCurrentSlot();
    if (current != kNoSession)
        producer->Flush(producer->m_Sessions[current]);
}

void DataProducer::TimerJob(void* userData)
{
    DataProducer* producer = static_cast<DataProducer*>(userData);
    const uint32_t state = producer->GetState();
    EventSession& session = producer->m_Sessions[producer->m_ArmedIdentity.load(std::memory_order_acquire) >> 32];
    if (session.IsTimerArmed() && session.HasTimerFired() && (state == kRunning || state == kStopping))
        producer->Flush(session);
}

uint64_t DataProducer::IdentityOf(const EventSession& session)
{
    return (static_cast<uint64_t>(session.GetSlotIndex()) << 32) | session.GetCreationTime();
}

EventSession* DataProducer::AcquireSession()
{
    EventSession* session = nullptr;
    for (EventSession& candidate : m_Sessions)
        if (!candidate.IsInUse())
        {
            session = &candidate;
            break;
        }
    if (session == nullptr)
    {
        m_CurrentSlot.store(kNoSession, std::memory_order_release);
        return nullptr;
    }
    {
        Mutex::AutoLock lock(m_Mutex);
        session->SetInUse(true);
        session->SetHeader(m_SessionHeader);
    }
    int expected = GetCurrentSlot();
    m_CurrentSlot.compare_exchange_strong(expected, session->GetSlotIndex(), std::memory_order_acq_rel);
    return session;
}

bool DataProducer::AddEvent(QueuedEvent* event)
{
    const core::string marker = MarkerOf(*event);
    EventSession* session = nullptr;
    for (;;)
    {
        const int current = GetCurrentSlot();
        session = current != kNoSession ? &m_Sessions[current] : AcquireSession();
        if (session == nullptr)
            return false;
        if (marker.empty() && session->GetMarker().empty())
            break;
        if (session->GetEventCount() == 0)
        {
            session->SetMarker(marker);
            break;
        }
        // A session holds events of one marker only, and a raw post alone.
        if (event->GetFormat() != QueuedEvent::kFormatRawPost && marker == session->GetMarker())
            break;
        Flush(*session);
    }

    session->AddEvent(event);
    const int32_t perSession = m_EventsPerSession.load(std::memory_order_relaxed);
    const bool full = session->GetEventCount() >= static_cast<size_t>(perSession < 0 ? 0 : perSession);
    const uint32_t state = GetState();
    if (state == kRunning || state == kStopping)
    {
        bool flushDue = full;
        if ((event->GetFlags() & QueuedEvent::kFlushAtOnce) != 0)
            flushDue = true;
        else if ((event->GetFlags() & QueuedEvent::kSaveAtOnce) != 0)
        {
            session->Save();
            if (session->GetEventCount() == 1 && m_Listener != nullptr)
                m_Listener->OnSessionStarted(*session);
        }
        if (!session->IsTimerArmed() && !flushDue)
        {
            m_ArmedIdentity.store(IdentityOf(*session), std::memory_order_release);
            session->SetTimerArmed(true);
            session->SetTimerFired(false);
            uint32_t expected = 0;
            m_TimerPending.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
        }
        if (flushDue)
            Flush(*session);
        return true;
    }
    // Closed while events were queued: keep them on disk.
    if (full || m_PendingEventJobs.load(std::memory_order_seq_cst) == 1)
        Flush(*session);
    return true;
}

void DataProducer::Flush(EventSession& session)
{
    int expected = session.GetSlotIndex();
    m_CurrentSlot.compare_exchange_strong(expected, kNoSession, std::memory_order_acq_rel);
    session.SetTimerArmed(false);
    session.SetTimerFired(false);
    if (session.IsDirty())
        session.Save();
    const uint32_t state = GetState();
    if ((state == kRunning || state == kStopping) && m_Listener != nullptr)
        m_Listener->OnSessionReady(session);
    if (!session.IsOwnedByDispatcher())
        session.Reset();
}

void DataProducer::Update()
{
    const TimeManager* time = FindTimeManager();
    UpdateAtTime(time != nullptr ? static_cast<uint32_t>(time->GetRealtimeSinceStartup()) : 0);
}

void DataProducer::UpdateAtTime(uint32_t now)
{
    if (GetState() != kRunning || m_TimerPending.load(std::memory_order_acquire) == 0)
        return;
    const uint64_t armed = m_ArmedIdentity.load(std::memory_order_acquire);
    if (armed != m_LastSeenIdentity)
    {
        m_LastSeenIdentity = armed;
        m_TimerStart = now;
    }
    if (static_cast<int32_t>(now - m_TimerStart) < m_FlushInterval)
        return;
    uint32_t expected = 1;
    if (!m_TimerPending.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
        return;
    m_Sessions[armed >> 32].SetTimerFired(true);
    m_Scheduler->ScheduleJob(&TimerJob, this);
}
} // namespace CloudWebService
} // namespace PlimoEngine
