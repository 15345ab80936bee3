/*
 * Drives DataProducer and the CloudJobScheduler behind it through their state changes, session
 * splitting, timer and shutdown. Events queued by a test are worked on by the scheduler's worker,
 * which gathers them into session slots and offers finished sessions to the recording listener. A
 * test therefore drains the worker before it reads the listener, the slots or the archive folder.
 * Two tests use the scheduler alone, because the ordering and stop rules they check are what the
 * draining relies on.
 */
#include "Runtime/Networking/CloudWebServices/CloudJobScheduler.h"
#include "Runtime/Networking/CloudWebServices/DataProducer.h"
#include "Runtime/Networking/CloudWebServices/Tests/CloudArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace PlimoEngine::CloudWebService;
using cloudtest::MakeEvent;
using cloudtest::Str;

namespace
{
// Holds plain string copies, so a test can still compare a session after its slot has been reset
// and filled again.
struct OfferedSession
{
    std::string folder;
    std::string marker;
    std::vector<std::string> events;
};

// Records what the producer hands on; keeps sessions (as the dispatcher does) when asked to.
class RecordingListener : public IDataProducerListener
{
public:
    void OnSessionStarted(EventSession& session) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        started.push_back(Describe(session));
    }
    // Runs while the session is being handed over. Setting the owned flag keeps the slot in use
    // after this returns; left unset, the producer can fill the slot again.
    void OnSessionReady(EventSession& session) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ready.push_back(Describe(session));
        if (keepSessions)
            session.SetOwnedByDispatcher(true);
    }
    // Returns a copy made under the lock, so the caller can walk it while the worker goes on
    // adding sessions.
    std::vector<OfferedSession> Ready()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return ready;
    }

    bool keepSessions = false;
    // Tests read this one directly, without the lock, so they must drain the worker first.
    std::vector<OfferedSession> started;
    std::vector<OfferedSession> ready;

private:
    // Both callers already hold m_Lock. It must not be locked again here, as std::mutex is not
    // recursive.
    static OfferedSession Describe(const EventSession& session)
    {
        OfferedSession offered{Str(session.GetFolderName()), Str(session.GetMarker()), {}};
        for (const QueuedEvent* event : session.GetEvents())
            offered.events.push_back(Str(event->GetJson()));
        return offered;
    }
    std::mutex m_Lock;
};

class DataProducerTest : public cloudtest::ArchiveTest
{
protected:
    void SetUp() override
    {
        cloudtest::ArchiveTest::SetUp();
        ASSERT_TRUE(m_Scheduler.Start());
        ASSERT_TRUE(m_Producer.Init(Archive(), &m_Scheduler));
        m_Producer.SetListener(&m_Listener);
    }
    void TearDown() override
    {
        // The worker has to be joined before the members go: the listener and the producer are
        // destroyed ahead of the scheduler, and a job still running could reach them.
        m_Scheduler.Stop();
        cloudtest::ArchiveTest::TearDown();
    }

    // The result tells whether the event was accepted, not whether it ends up in a session: with
    // four slots taken, a fifth event still returns true and is dropped later. The release gives
    // up the test's own reference; the producer holds one for as long as it needs the event.
    bool Queue(const std::string& json, uint32_t flags = 0, uint32_t format = 0, const char* url = nullptr)
    {
        QueuedEvent* event = MakeEvent(json, flags, format, url);
        const bool queued = m_Producer.QueueEvent(event);
        event->Release();
        return queued;
    }

    // Waits until the worker ran every job scheduled so far.
    void Drain()
    {
        // Works because jobs run in order on one worker: when this job sets the promise, those
        // scheduled before it are done. The scheduler must be running, since a refused job would
        // leave the wait below blocked for good.
        std::promise<void> done;
        m_Scheduler.ScheduleJob([](void* promise) { static_cast<std::promise<void>*>(promise)->set_value(); },
                                &done);
        done.get_future().wait();
    }

    CloudJobScheduler m_Scheduler;
    DataProducer m_Producer;
    RecordingListener m_Listener;
};
} // namespace

TEST(CloudJobScheduler, RunsJobsInOrderOnOneNamedWorker)
{
    CloudJobScheduler scheduler;
    // Before Start, both stopping and scheduling are refused; a second Start is refused as well.
    EXPECT_FALSE(scheduler.Stop());
    EXPECT_FALSE(scheduler.ScheduleJob([](void*) {}, nullptr));
    ASSERT_TRUE(scheduler.Start());
    EXPECT_FALSE(scheduler.Start());

    struct Record
    {
        std::vector<int> order;
        std::string threadName;
        std::atomic<int> next{0};
    } record;
    // The jobs capture nothing, so they reach the record through this pointer, which must be set
    // before the first job is scheduled.
    static Record* s_Record;
    s_Record = &record;
    for (int i = 0; i < 50; ++i)
        scheduler.ScheduleJob(
            [](void*) {
                // Linux limits a thread name to 15 characters and a terminator, so 32 bytes are
                // ample for the 13 characters expected below.
                char name[32] = {};
                pthread_getname_np(pthread_self(), name, sizeof(name));
                s_Record->threadName = name;
                s_Record->order.push_back(s_Record->next++);
            },
            nullptr);
    // Stop runs what was scheduled before it joins the worker.
    EXPECT_TRUE(scheduler.Stop());
    EXPECT_FALSE(scheduler.IsStarted());
    // The vector and the name need no lock: the worker wrote them, and Stop has joined it before
    // they are read here.
    ASSERT_EQ(record.order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(record.order[i], i);
    EXPECT_EQ(record.threadName, "Worker Thread");
}

// Another service's thread (a finished download) may schedule while the owner stops the scheduler:
// each schedule either lands before the stop, and runs, or is refused.
TEST(CloudJobScheduler, ASchedulePendingFromAnotherThreadMeetsAStopSafely)
{
    // The outcome depends on how the two threads interleave, so the race is run twenty times, with
    // a new scheduler in each round.
    for (int round = 0; round < 20; ++round)
    {
        CloudJobScheduler scheduler;
        ASSERT_TRUE(scheduler.Start());
        std::atomic<int> accepted{0};
        std::atomic<int> ran{0};
        std::atomic<bool> oneAccepted{false};
        std::thread other([&] {
            // The loop ends when a schedule is refused, which happens once the scheduler stops.
            // Joining this thread before calling Stop would wait forever.
            while (scheduler.ScheduleJob([](void* c) { static_cast<std::atomic<int>*>(c)->fetch_add(1); }, &ran))
            {
                accepted.fetch_add(1);
                oneAccepted = true;
            }
        });
        // Without this wait, Stop could win before the first schedule, and the round would merely
        // compare zero with zero.
        while (!oneAccepted)
            std::this_thread::yield();
        EXPECT_TRUE(scheduler.Stop());
        other.join();
        // Both threads have ended, so the counts are final. If 7 schedules returned true, 7 jobs
        // must have run: fewer means an accepted job was lost, more means a refused one ran.
        EXPECT_EQ(ran.load(), accepted.load());
    }
}

TEST_F(DataProducerTest, StatesAcceptOnlyTheirOperations)
{
    // A fresh producer is needed because SetUp has already initialised the fixture's own, and the
    // refusals before Init are part of the test.
    DataProducer producer;
    EXPECT_FALSE(producer.Start(core::string("{}"), 10, 10));
    EXPECT_FALSE(producer.ScheduleFlush());
    EXPECT_FALSE(producer.Shutdown());
    ASSERT_TRUE(producer.Init(Archive(), &m_Scheduler));
    EXPECT_FALSE(producer.Init(Archive(), &m_Scheduler));
    EXPECT_EQ(producer.GetState(), DataProducer::kIdle);
    EXPECT_FALSE(producer.Stop(false));
    EXPECT_FALSE(producer.Close());
    QueuedEvent* event = MakeEvent("{}");
    EXPECT_FALSE(producer.QueueEvent(event));
    // A refused event keeps the one reference the test holds, so the producer must not retain it
    // before it has accepted it.
    EXPECT_EQ(event->GetReferenceCount(), 1);

    ASSERT_TRUE(producer.Start(core::string("{}"), 10, 10));
    // Starting again while running reports success rather than failure, even with other arguments.
    EXPECT_TRUE(producer.Start(core::string("{\"other\":1}"), 1, 1));
    EXPECT_TRUE(producer.Stop(false));
    EXPECT_EQ(producer.GetState(), DataProducer::kStopping);
    EXPECT_FALSE(producer.Stop(false));
    EXPECT_TRUE(producer.QueueEvent(event)); // still accepted while stopping
    // Lets the worker finish with the event accepted during stopping before Close takes the
    // producer back to idle, the state from which Shutdown is then accepted.
    Drain();
    EXPECT_TRUE(producer.Close());
    EXPECT_EQ(producer.GetState(), DataProducer::kIdle);
    EXPECT_FALSE(producer.Close());
    EXPECT_TRUE(producer.Shutdown());
    EXPECT_EQ(producer.GetState(), DataProducer::kStopped);
    event->Release();
}

TEST_F(DataProducerTest, NoEventsPerSessionFlushesEachEventAlone)
{
    // With a limit of zero, a session is flushed as soon as it has one event, so three events give
    // three sessions and three folders, and no slot stays current.
    ASSERT_TRUE(m_Producer.Start(core::string("{\"h\":0}"), 0, 100));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Queue("{\"n\":" + std::to_string(i) + "}"));
    Drain();
    const std::vector<OfferedSession> ready = m_Listener.Ready();
    ASSERT_EQ(ready.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ready[i].events, std::vector<std::string>{"{\"n\":" + std::to_string(i) + "}"});
    EXPECT_EQ(Folders().size(), 3u);
    EXPECT_EQ(m_Producer.GetCurrentSlot(), DataProducer::kNoSession);
}

TEST_F(DataProducerTest, MarkersSplitSessions)
{
    ASSERT_TRUE(m_Producer.Start(core::string("{}"), 10, 100));
    Queue("{\"n\":1}");
    Queue("{\"n\":2}");
    // A session holds events of one marker. Here the marker goes from empty to "3|" plus the
    // address, back to empty, then to "2", which closes three sessions along the way. The third
    // event does not rejoin the first session, although their markers match.
    Queue("{\"raw\":1}", 0, QueuedEvent::kFormatRawPost, "https://example.invalid/a");
    Queue("{\"n\":3}");
    Queue("{\"line\":1}", 0, QueuedEvent::kFormatLines);
    Queue("{\"line\":2}", 0, QueuedEvent::kFormatLines);
    // The last session holds two events of a possible ten, so nothing but this flush would offer
    // it.
    ASSERT_TRUE(m_Producer.ScheduleFlush());
    Drain();
    const std::vector<OfferedSession> ready = m_Listener.Ready();
    ASSERT_EQ(ready.size(), 4u);
    EXPECT_EQ(ready[0].events, (std::vector<std::string>{"{\"n\":1}", "{\"n\":2}"}));
    EXPECT_EQ(ready[0].marker, "");
    EXPECT_EQ(ready[1].events, std::vector<std::string>{"{\"raw\":1}"});
    EXPECT_EQ(ready[1].marker, "3|https://example.invalid/a");
    EXPECT_EQ(fstest::ReadFile(SessionFile(ready[1].folder, "g")), "3|https://example.invalid/a");
    EXPECT_EQ(ready[2].events, std::vector<std::string>{"{\"n\":3}"});
    EXPECT_EQ(ready[3].events, (std::vector<std::string>{"{\"line\":1}", "{\"line\":2}"}));
    EXPECT_EQ(ready[3].marker, "2");
}

TEST_F(DataProducerTest, FourSessionsInUseDropTheFifthEvent)
{
    m_Listener.keepSessions = true;
    // A limit of one makes each event fill a session, and the listener keeps the slots, so events
    // 0 to 3 use up the four there are.
    ASSERT_TRUE(m_Producer.Start(core::string("{}"), 1, 100));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Queue("{\"n\":" + std::to_string(i) + "}"));
    Drain();
    EXPECT_EQ(m_Listener.Ready().size(), 4u);
    EXPECT_EQ(Folders().size(), 4u);
    for (unsigned slot = 0; slot < DataProducer::kSessionCount; ++slot)
        EXPECT_TRUE(m_Producer.GetSession(slot).IsInUse());

    // A slot the dispatcher gives back takes events again.
    m_Producer.GetSession(2).Reset();
    // The fifth offer must be this event: event 4 was dropped for good, not held back until a slot
    // came free.
    Queue("{\"n\":9}");
    Drain();
    ASSERT_EQ(m_Listener.Ready().size(), 5u);
    EXPECT_EQ(m_Listener.Ready()[4].events, std::vector<std::string>{"{\"n\":9}"});
}

TEST_F(DataProducerTest, PriorityAndSaveFlags)
{
    ASSERT_TRUE(m_Producer.Start(core::string("{}"), 10, 100));
    // This flag writes the session to disk without offering it: the listener hears of a start, but
    // nothing is ready.
    Queue("{\"n\":1}", QueuedEvent::kSaveAtOnce);
    Drain();
    ASSERT_EQ(m_Listener.started.size(), 1u);
    EXPECT_TRUE(m_Listener.Ready().empty());
    const std::string folder = m_Listener.started[0].folder;
    // Flags are written as a number in parentheses before the event; an event with flags 0 gets no
    // prefix.
    EXPECT_EQ(fstest::ReadFile(SessionFile(folder, "e")), "(2){\"n\":1}\n");

    Queue("{\"n\":2}");
    // This flag offers the whole session, including the earlier events, and the folder made by the
    // first save is kept.
    Queue("{\"n\":3}", QueuedEvent::kFlushAtOnce);
    Drain();
    const std::vector<OfferedSession> ready = m_Listener.Ready();
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].folder, folder);
    EXPECT_EQ(fstest::ReadFile(SessionFile(folder, "e")), "(2){\"n\":1}\n{\"n\":2}\n(1){\"n\":3}\n");
}

TEST_F(DataProducerTest, FlushTimerCountsFromTheFirstFrameAfterTheFirstEvent)
{
    // The limit of 100 events keeps the count from causing a flush, so the timer alone decides.
    ASSERT_TRUE(m_Producer.Start(core::string("{}"), 100, 5));
    m_Producer.UpdateAtTime(1000); // nothing armed yet
    Queue("{\"n\":1}");
    Drain();
    m_Producer.UpdateAtTime(2000); // first frame after the event: the timer starts here
    Queue("{\"n\":2}");            // the same session: the timer goes on
    Drain();
    // The timer started at 2000 with 5 to run, so 2004 is one short and 2005 is due. Counted from
    // the update at 1000, the flush would have come at 2000 already; restarted by the second
    // event, it would not be due before 2009.
    m_Producer.UpdateAtTime(2004);
    Drain();
    EXPECT_TRUE(m_Listener.Ready().empty());
    m_Producer.UpdateAtTime(2005);
    Drain();
    std::vector<OfferedSession> ready = m_Listener.Ready();
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].events.size(), 2u);

}

TEST_F(DataProducerTest, CloseSavesOnTheCallingThreadWithoutOffering)
{
    ASSERT_TRUE(m_Producer.Start(core::string("{\"h\":1}"), 10, 100));
    Queue("{\"n\":1}");
    Queue("{\"n\":2}", 2);
    Drain();
    ASSERT_EQ(m_Listener.started.size(), 0u); // flag 2 on the second event: the session had one already
    Queue("{\"n\":3}");                        // only in memory
    Drain();
    // Hold the worker so that only the calling thread can write the session.
    std::promise<void> hold;
    std::shared_future<void> held = hold.get_future().share();
    m_Scheduler.ScheduleJob([](void* future) { static_cast<std::shared_future<void>*>(future)->wait(); }, &held);
    // Returns while the worker is still blocked, so Close must write the session itself and must
    // not wait for a job.
    ASSERT_TRUE(m_Producer.Close());
    const std::vector<std::string> folders = Folders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(fstest::ReadFile(SessionFile(folders[0], "e")), "{\"n\":1}\n(2){\"n\":2}\n{\"n\":3}\n");
    EXPECT_EQ(fstest::ReadFile(SessionFile(folders[0], "s")), "{\"h\":1}");
    // The worker has to be let go before Drain, whose own job is queued behind the blocked one.
    hold.set_value();
    Drain();
    EXPECT_TRUE(m_Listener.Ready().empty());
    EXPECT_FALSE(m_Producer.GetSession(0).IsInUse());
}

TEST_F(DataProducerTest, StopWithAndWithoutFlush)
{
    ASSERT_TRUE(m_Producer.Start(core::string("{}"), 10, 100));
    Queue("{\"n\":1}");
    ASSERT_TRUE(m_Producer.Stop(false));
    Drain();
    EXPECT_TRUE(m_Listener.Ready().empty());
    // Stop without a flush keeps the event from the listener; after Close it is in the archive, in
    // one folder.
    ASSERT_TRUE(m_Producer.Close());
    EXPECT_EQ(Folders().size(), 1u);

    ASSERT_TRUE(m_Producer.Start(core::string("{}"), 10, 100));
    Queue("{\"n\":2}");
    // The same producer has been started again after Close. This time the stop offers the session,
    // and the folder from the first run stays beside the new one.
    ASSERT_TRUE(m_Producer.Stop(true));
    Drain();
    const std::vector<OfferedSession> ready = m_Listener.Ready();
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].events, std::vector<std::string>{"{\"n\":2}"});
    EXPECT_EQ(Folders().size(), 2u);
}

TEST_F(DataProducerTest, EventsFromSeveralThreadsAreAllKept)
{
    // At most 7 events fit a session, so 400 need at least 58 sessions, far more than the four
    // slots. The test thus also depends on slots being given back.
    ASSERT_TRUE(m_Producer.Start(core::string("{}"), 7, 0));
    const int kPerThread = 200;
    std::atomic<bool> producing{true};
    auto produce = [&](int thread) {
        for (int i = 0; i < kPerThread; ++i)
            Queue("{\"t\":" + std::to_string(thread) + ",\"i\":" + std::to_string(i) + "}");
    };
    std::thread first(produce, 0);
    std::thread second(produce, 1);
    // The main thread drives the flush timer meanwhile.
    std::thread timer([&] {
        uint32_t now = 0;
        while (producing.load())
        {
            m_Producer.UpdateAtTime(now++);
            std::this_thread::yield();
        }
    });
    first.join();
    second.join();
    Drain();
    producing = false;
    timer.join();
    // The timer thread has been joined, so nothing else drives the producer now. The flush brings
    // out the last, partly filled session.
    ASSERT_TRUE(m_Producer.Stop(true));
    Drain();

    size_t total = 0;
    std::vector<int> nextOf(2, 0);
    for (const OfferedSession& session : m_Listener.Ready())
        for (const std::string& json : session.events)
        {
            ++total;
            // The text starts with five characters before the thread number, so index 5 is its
            // digit. This holds for single-digit thread numbers.
            const int thread = json[5] - '0';
            // Each thread's events keep their order across sessions.
            EXPECT_EQ(json, "{\"t\":" + std::to_string(thread) + ",\"i\":" + std::to_string(nextOf[thread]++) + "}");
        }
    // The order check above cannot notice events missing from the end of a thread's run; the total
    // does.
    EXPECT_EQ(total, 2u * kPerThread);
}
