/*
 * Runs a DataDispatcher over a real archive folder and posts to a loopback server, with time and
 * threads in the cases' hands. Worker jobs run when m_Scheduler.RunAll() is called, Update() is
 * the frame step, and waits pass by moving m_Clock. A typical case calls Serve(), saves sessions
 * with Archived(), starts the dispatcher and drives it until requests, a wait or idleness show. It
 * then checks the requests the server recorded and the folders left in the archive.
 */
#include "Runtime/Networking/CloudWebServices/DataDispatcher.h"
#include "Runtime/Networking/CloudWebServices/RestClient.h"
#include "Runtime/Networking/CloudWebServices/Tests/CloudDeliveryTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

using namespace PlimoEngine::CloudWebService;
using cloudtest::MakeEvent;
using cloudtest::Str;

namespace
{
const uint32_t kDay = 24 * 60 * 60;

std::string BlockIdOf(const std::string& body)
{
    // 32 hexadecimal digits and the terminator.
    char blockId[33];
    DataDispatcher::MakeBlockId(body.data(), body.size(), blockId);
    return blockId;
}

class DataDispatcherTest : public cloudtest::ArchiveTest
{
protected:
    static void SetUpTestSuite() { cloudtest::SetUpWebRequests(); }
    static void TearDownTestSuite() { cloudtest::TearDownWebRequests(); }

    void SetUp() override
    {
        cloudtest::ArchiveTest::SetUp();
        // Starts at the real time because saved session folders are named from the wall clock, and
        // a session's age is judged by comparing that name with this clock.
        m_Clock.now = uint64_t(std::time(nullptr));
        m_Dispatcher.SetClock(&m_Clock);
        m_Buffer.resize(2048);
        // The dispatcher gets the buffer as pointer and size, so m_Buffer must not be resized
        // while it runs.
        ASSERT_TRUE(m_Dispatcher.Init(Archive(), m_Buffer.data(), m_Buffer.size(), &m_Scheduler));
    }
    void TearDown() override
    {
        // The dispatcher stops before its client's request is cut off, so it does not act on that
        // ending. The archive goes last, when neither of them uses it any more.
        m_Dispatcher.Shutdown();
        m_Client.Abort();
        cloudtest::ArchiveTest::TearDown();
    }

    // Routes answer in order; the URL of each format is set when the server runs.
    void Serve(std::vector<LoopbackRoute> routes)
    {
        for (const LoopbackRoute& route : routes)
            m_Server.AddRoute(route);
        ASSERT_TRUE(m_Server.Start());
        m_Config.url1 = m_Server.URL("/v1/object").c_str();
        m_Config.url2 = m_Server.URL("/v1/lines").c_str();
    }
    // A route with uses set answers that many requests and then leaves the path to the next route;
    // 0 sets no limit. For example, Answer(path, 500, 4) followed by Answer(path, 200, 1) gives
    // four failures and then a success.
    static LoopbackRoute Answer(const char* path, int status, int uses = 0)
    {
        LoopbackRoute route;
        route.path = path;
        route.status = status;
        route.uses = uses;
        return route;
    }
    // Saves a session into the archive; its folder name.
    std::string Archived(const std::string& header, const std::vector<std::string>& events,
                         const std::string& marker = "")
    {
        EventSession session;
        session.Setup(0, nullptr, Archive());
        session.SetHeader(core::string(header.c_str()));
        // Without a marker the session is posted in the configured format. With one, such as "3|"
        // and a URL, its event text goes unwrapped to that URL.
        if (!marker.empty())
            session.SetMarker(core::string(marker.c_str()));
        for (const std::string& json : events)
        {
            QueuedEvent* event = MakeEvent(json);
            session.AddEvent(event);
            event->Release();
        }
        EXPECT_TRUE(session.Save());
        // Copied before Reset() clears the session object. The saved files stay on disk for the
        // dispatcher's scan to find.
        const std::string folder = Str(session.GetFolderName());
        session.Reset();
        return folder;
    }
    // Runs the worker's jobs and the frame step until the condition holds.
    template <typename Condition>
    bool Drive(Condition condition)
    {
        return cloudtest::DriveUntil(condition,
                                     [this]
                                     {
                                         // Jobs run before the frame step in each round, so
                                         // Update() sees what they produced.
                                         m_Scheduler.RunAll();
                                         m_Dispatcher.Update();
                                     });
    }
    bool DriveToRequests(size_t count)
    {
        // The server has a request on record before the client has its answer, hence the second
        // condition. Without it a case could go on while the post is still open.
        return Drive([&] { return m_Server.Requests().size() >= count && m_Client.IsDone(); });
    }
    bool DriveToIdle()
    {
        return Drive(
            [&]
            {
                // An idle dispatcher is not enough: a job may still be queued or a request still
                // open. A client that keeps a finished request counts as quiet.
                return m_Dispatcher.IsIdle() && m_Scheduler.Pending() == 0 &&
                       (!m_Client.HasRequest() || m_Client.IsDone());
            });
    }
    // A failed post has set its wait once the request is over and its report ran.
    bool DriveToWait()
    {
        return Drive([&] { return m_Dispatcher.GetWaitLength() != 0; });
    }
    // One value per request in the order of arrival, so a whole run can be compared with a list.
    std::vector<std::string> Header(const char* name)
    {
        std::vector<std::string> values;
        for (const LoopbackRequest& request : m_Server.Requests())
            values.push_back(request.Header(name));
        return values;
    }

    cloudtest::ManualScheduler m_Scheduler;
    cloudtest::ManualClock m_Clock;
    WebRequestRestClient m_Client;
    // Takes the client's address, so it is declared after m_Client and destroyed before it.
    DataDispatcher m_Dispatcher{&m_Client};
    // The dispatcher is given a pointer and goes on reading through it: a later case changes url1
    // after Start() and expects the next post to use it.
    DataDispatcherConfig m_Config;
    std::vector<char> m_Buffer;
    LoopbackHttpServer m_Server;
};
} // namespace

TEST(DataBlockId, MatchesTheReferenceHash)
{
    // SpookyHash V2 of the empty message and of the byte 0x0b, seeds 0 (reference values of the hash's
    // own tests), bytes of each word little-endian.
    char blockId[33];
    DataDispatcher::MakeBlockId("", 0, blockId);
    EXPECT_STREQ(blockId, "1909f56bfc062723c751e8b465ee728b");
    // The length is passed separately, so the text need not end in a zero byte. In the expected
    // digits the lowest byte of a word comes first: 72daf5bc883ff0fd stands for the word
    // 0xfdf03f88bcf5da72.
    DataDispatcher::MakeBlockId("\x0b", 1, blockId);
    EXPECT_STREQ(blockId, "72daf5bc883ff0fd6ae99a8a67450344");
}

TEST_F(DataDispatcherTest, ASessionGoesOutInBoundedBatches)
{
    Serve({Answer("/v1/object", 200)});
    // Seven events at three per request make batches of 3, 3 and 1, and the session header is
    // repeated in each body.
    m_Config.maxEventsPerRequest = 3;
    const std::string folder =
        Archived(R"({"sessionid":"s1"})", {R"({"n":1})", R"({"n":2})", R"({"n":3})", R"({"n":4})",
                                           R"({"n":5})", R"({"n":6})", R"({"n":7})"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config));
    ASSERT_TRUE(DriveToRequests(3));
    ASSERT_TRUE(DriveToIdle());

    const std::vector<LoopbackRequest> seen = m_Server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].body, R"({"header":{"sessionid":"s1"},"events":[{"n":1},{"n":2},{"n":3}]})");
    EXPECT_EQ(seen[1].body, R"({"header":{"sessionid":"s1"},"events":[{"n":4},{"n":5},{"n":6}]})");
    EXPECT_EQ(seen[2].body, R"({"header":{"sessionid":"s1"},"events":[{"n":7}]})");
    EXPECT_EQ(Header("event_count"), (std::vector<std::string>{"3", "3", "1"}));
    EXPECT_EQ(Header("continuous_request"), (std::vector<std::string>{"1", "2", "3"}));
    // Counts attempts, not repeats, so a batch that succeeds at once says 1.
    EXPECT_EQ(Header("data_retry_count"), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(Header("expired_session_dropped"), (std::vector<std::string>{"0", "0", "0"}));
    for (const LoopbackRequest& request : seen)
    {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.Header("Accept"), "*/*");
        EXPECT_EQ(request.Header("Content-Type"), "application/json");
        // The id is the hash of the exact bytes that were sent, so any change to the body after
        // hashing would show here.
        EXPECT_EQ(request.Header("data_block_id"), BlockIdOf(request.body));
    }
    EXPECT_TRUE(Folders().empty()) << folder;
}

TEST_F(DataDispatcherTest, InvalidEventsAreSkippedAndAllInvalidSessionsRemovedUnposted)
{
    Serve({Answer("/v1/object", 200)});
    m_Config.maxEventsPerRequest = 2;
    // Three ways to be invalid: no JSON at all, JSON that is not an object, and an object cut
    // short.
    Archived("", {"not json", "[1]", "{\"open\":1"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config));
    ASSERT_TRUE(DriveToIdle());
    EXPECT_TRUE(m_Server.Requests().empty());
    EXPECT_TRUE(Folders().empty());

    // Mixed: the invalid one is left out of the body and removed with the delivered one.
    Archived("", {"plain", R"({"ok":1})", R"({"ok":2})"});
    // Start() has already scanned the archive, so a session saved afterwards needs this call to be
    // picked up.
    ASSERT_TRUE(m_Dispatcher.ScheduleDispatch());
    ASSERT_TRUE(DriveToRequests(2));
    ASSERT_TRUE(DriveToIdle());
    const std::vector<LoopbackRequest> seen = m_Server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    // The limit of 2 counts events taken, not valid ones. The first batch takes "plain" and ok 1,
    // so it carries one event, and ok 2 goes in the second request.
    EXPECT_EQ(seen[0].body, R"({"events":[{"ok":1}]})");
    EXPECT_EQ(seen[0].Header("event_count"), "1");
    EXPECT_EQ(seen[1].body, R"({"events":[{"ok":2}]})");
    EXPECT_TRUE(Folders().empty());
}

TEST_F(DataDispatcherTest, LineFormatStartsWithTheCommonHeaderLine)
{
    Serve({Answer("/v1/lines", 200)});
    m_Config.format = 2;
    m_Config.maxEventsPerRequest = 0;
    // A header of "{}" still gives a common line. In the object format, sessions saved with no
    // header text have no "header" member in the body.
    Archived("{}", {R"({"a":1})", R"({"b":2})"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config));
    ASSERT_TRUE(DriveToRequests(1));
    ASSERT_TRUE(DriveToIdle());
    ASSERT_EQ(m_Server.Requests().size(), 1u);
    EXPECT_EQ(m_Server.Requests()[0].target, "/v1/lines");
    EXPECT_EQ(m_Server.Requests()[0].body, "{\"common\":{}}\n{\"a\":1}\n{\"b\":2}\n");
}

// Each failure waits the next delay of the list (the first is skipped), capped at the last; a success
// starts the list again. The same request goes again with the same block id and a growing attempt.
TEST_F(DataDispatcherTest, FailedPostsBackOffAlongTheRetryDelays)
{
    // Four failures, one success, then failures without end.
    Serve({Answer("/v1/object", 500, 4), Answer("/v1/object", 200, 1), Answer("/v1/object", 503)});
    for (uint32_t delay : {5u, 30u, 120u})
        m_Config.retryDelays.push_back(delay);
    // The batch size is left at its default, which the bodies below show to be one event.
    Archived("", {R"({"first":1})", R"({"second":2})"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config));
    // From the delays 5, 30 and 120, the first failure takes the second entry, 30, the next takes
    // 120, and the rest stay at that last entry.
    const uint32_t waits[] = {30, 120, 120, 120};
    for (size_t i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(DriveToWait());
        EXPECT_EQ(m_Dispatcher.GetWaitLength(), waits[i]) << "failure " << i + 1;
        // Not a second early.
        m_Clock.Advance(waits[i] - 1);
        m_Dispatcher.Update();
        // RunAll returns how many jobs ran; 0 one second before the end shows that no retry was
        // scheduled early.
        EXPECT_EQ(m_Scheduler.RunAll(), 0);
        m_Clock.Advance(1);
        // Failure i + 1 is followed by request i + 2: after the first failure, with i at 0, two
        // requests are on record.
        ASSERT_TRUE(DriveToRequests(i + 2));
    }
    // The fifth attempt was delivered; the next request fails and starts the list again.
    ASSERT_TRUE(DriveToWait());
    // This is the first failure of the second event, so the wait is 30 again and not 120.
    EXPECT_EQ(m_Dispatcher.GetWaitLength(), 30u);
    const std::vector<LoopbackRequest> seen = m_Server.Requests();
    ASSERT_EQ(seen.size(), 6u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(seen[i].body, R"({"events":[{"first":1}]})");
        EXPECT_EQ(seen[i].Header("data_retry_count"), std::to_string(i + 1));
        EXPECT_EQ(seen[i].Header("data_block_id"), seen[0].Header("data_block_id"));
        // Each retry comes after a wait, so the run of uninterrupted requests starts at 1 every
        // time.
        EXPECT_EQ(seen[i].Header("continuous_request"), "1");
    }
    EXPECT_EQ(seen[5].body, R"({"events":[{"second":2}]})");
    EXPECT_EQ(seen[5].Header("data_retry_count"), "1");

    // Resetting the delay shortens a pending wait to the first delay.
    m_Dispatcher.ResetRetry();
    EXPECT_EQ(m_Dispatcher.GetWaitLength(), 5u);
}

TEST_F(DataDispatcherTest, AnEmptyDelayListWaitsAMinuteEachTime)
{
    Serve({Answer("/v1/object", 500, 2), Answer("/v1/object", 200)});
    Archived("", {R"({"only":1})"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config));
    for (int failure = 0; failure < 2; ++failure)
    {
        ASSERT_TRUE(DriveToWait());
        // Without a list the wait does not grow: the second failure waits 60 seconds like the
        // first.
        EXPECT_EQ(m_Dispatcher.GetWaitLength(), 60u);
        m_Clock.Advance(60);
        ASSERT_TRUE(DriveToRequests(size_t(failure) + 2));
    }
    ASSERT_TRUE(DriveToIdle());
    EXPECT_EQ(Header("data_retry_count"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(Folders().empty());
}

// A delay of 0 would read as "no wait pending" and leave the session unsent for the rest of the run.
TEST_F(DataDispatcherTest, AZeroDelayStillComesRound)
{
    Serve({Answer("/v1/object", 500, 1), Answer("/v1/object", 200)});
    m_Config.retryDelays.push_back(0);
    Archived("", {R"({"soon":1})"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config));
    ASSERT_TRUE(DriveToWait());
    // The 0 from the list is raised to 1, since GetWaitLength() uses 0 for no wait.
    EXPECT_EQ(m_Dispatcher.GetWaitLength(), 1u);
    m_Clock.Advance(1);
    ASSERT_TRUE(DriveToRequests(2));
    ASSERT_TRUE(DriveToIdle());
    EXPECT_TRUE(Folders().empty());
}

TEST_F(DataDispatcherTest, ClientErrorsDropTheBatchTransportFailuresRetry)
{
    Serve({Answer("/v1/object", 404)});
    Archived("", {R"({"refused":1})"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config));
    ASSERT_TRUE(DriveToRequests(1));
    ASSERT_TRUE(DriveToIdle());
    // A 404 is final: the batch is dropped, no wait is set and the session's folder goes. The 500
    // and 503 answers in the other cases are retried instead.
    EXPECT_EQ(m_Dispatcher.GetWaitLength(), 0u);
    EXPECT_TRUE(Folders().empty());

    // Nobody listens on port 1: the post fails without an answer and is tried again after the wait.
    m_Config.url1 = "http://127.0.0.1:1/v1/object";
    const std::string folder = Archived("", {R"({"unreachable":1})"});
    ASSERT_TRUE(m_Dispatcher.ScheduleDispatch());
    ASSERT_TRUE(DriveToWait());
    EXPECT_EQ(m_Dispatcher.GetWaitLength(), 60u);
    // The unsent session stays in the archive for the retry.
    EXPECT_EQ(Folders(), std::vector<std::string>{folder});
    // Still the one request from the 404, so the second post did go to the changed URL.
    EXPECT_EQ(m_Server.Requests().size(), 1u);
}

TEST_F(DataDispatcherTest, TheRequestPastTheContinuousLimitWaits)
{
    Serve({Answer("/v1/object", 200)});
    m_Config.maxContinuousRequests = 20;
    m_Config.continuousLimitWait = 60;
    std::vector<std::string> events;
    // 22 events at the default of one per request: 20 reach the limit and 2 are left for after the
    // wait.
    for (int i = 1; i <= 22; ++i)
        events.push_back("{\"n\":" + std::to_string(i) + "}");
    Archived("", events);
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config));
    ASSERT_TRUE(DriveToRequests(20));
    // The pause at the limit uses the same wait length as a failure, so GetWaitLength() alone does
    // not tell the two apart.
    ASSERT_TRUE(Drive([&] { return m_Dispatcher.GetWaitLength() == 60; }));
    m_Clock.Advance(59);
    m_Dispatcher.Update();
    m_Scheduler.RunAll();
    EXPECT_EQ(m_Server.Requests().size(), 20u);
    m_Clock.Advance(1);
    ASSERT_TRUE(DriveToRequests(22));
    ASSERT_TRUE(DriveToIdle());
    const std::vector<std::string> counts = Header("continuous_request");
    ASSERT_EQ(counts.size(), 22u);
    EXPECT_EQ(counts[19], "20");
    // The count starts over after the pause, so events 21 and 22 go out as 1 and 2.
    EXPECT_EQ(counts[20], "1");
    EXPECT_EQ(counts[21], "2");
    EXPECT_EQ(m_Server.Requests()[20].body, R"({"events":[{"n":21}]})");
    // The pause is not a failed attempt, so the next batch begins at 1.
    EXPECT_EQ(m_Server.Requests()[20].Header("data_retry_count"), "1");
}

TEST_F(DataDispatcherTest, ExpiredSessionsAreDroppedAndCounted)
{
    Serve({Answer("/v1/object", 200)});
    // A session from 31 days ago, written as the archive keeps it.
    const uint64_t created = m_Clock.now.load() - 31 * kDay;
    // The number in the name is the creation time in seconds times 100000, which leaves five
    // decimal digits below the seconds, here 00007. The age can therefore be read from the name
    // alone.
    const std::string old = Str(EventSession::MakeFolderName(created * 100000 + 7, core::string("{}")));
    ASSERT_TRUE(CreateDirectoryAtPath(core::string((m_Archive + "/" + old).c_str())));
    // "s" holds the session header and "e" holds the events, one to a line.
    fstest::WriteFile(SessionFile(old, "s"), "{}");
    fstest::WriteFile(SessionFile(old, "e"), "{\"old\":1}\n");
    Archived("", {R"({"fresh":1})"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config));
    ASSERT_TRUE(DriveToRequests(1));
    ASSERT_TRUE(DriveToIdle());
    ASSERT_EQ(m_Server.Requests().size(), 1u);
    EXPECT_EQ(m_Server.Requests()[0].body, R"({"events":[{"fresh":1}]})");
    // The first request sent after the scan carries the number of sessions it dropped.
    EXPECT_EQ(m_Server.Requests()[0].Header("expired_session_dropped"), "1");
    EXPECT_TRUE(Folders().empty());
}

TEST_F(DataDispatcherTest, ASessionThatExpiresWhileRetryingIsDropped)
{
    Serve({Answer("/v1/object", 500, 1), Answer("/v1/object", 200)});
    m_Config.archivedSessionExpiry = 100;
    Archived("", {R"({"late":1})"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config));
    ASSERT_TRUE(DriveToWait());
    // Past the expiry by a margin: the session's folder is named from the wall clock when it is saved,
    // which may be a second or more later than the clock the case started from.
    m_Clock.now += 110;
    // Ends the 60 second wait. The session is now more than 100 seconds old, so it is removed
    // instead of posted again, and the server still has one request.
    m_Clock.Advance(60);
    ASSERT_TRUE(DriveToIdle());
    EXPECT_EQ(m_Server.Requests().size(), 1u);
    EXPECT_TRUE(Folders().empty());
    // The next request says so.
    m_Clock.now -= 110;
    Archived("", {R"({"next":1})"});
    ASSERT_TRUE(m_Dispatcher.ScheduleDispatch());
    ASSERT_TRUE(DriveToRequests(2));
    EXPECT_EQ(m_Server.Requests()[1].Header("expired_session_dropped"), "1");
}

TEST_F(DataDispatcherTest, TheScanClearsJunkAndLeavesFilesAlone)
{
    Serve({Answer("/v1/object", 200)});
    // The names break the number, dot and digits form in different ways. The 23 nines do not fit
    // in 64 bits, and the last name has the right form but its folder holds no files.
    for (const char* junk :
         {"junk", "123abc", "99999999999999999999999.ffffffff", ".hidden", "1700000000.00000000"})
        ASSERT_TRUE(CreateDirectoryAtPath(core::string((m_Archive + "/" + junk).c_str())));
    // Gives one junk folder contents, so clearing it takes more than removing an empty directory.
    fstest::WriteFile(m_Archive + "/123abc/e", "\xff\xfe garbage without newline");
    fstest::WriteFile(m_Archive + "/stray-file", "not a session");
    // Delivered already but not deleted: removed unsent.
    const std::string delivered = Archived("", {R"({"sent":1})"});
    // The empty "d" file is enough: its presence marks the session as delivered.
    fstest::WriteFile(SessionFile(delivered, "d"), "");
    Archived("", {R"({"real":1})"});
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config));
    ASSERT_TRUE(DriveToRequests(1));
    ASSERT_TRUE(DriveToIdle());
    ASSERT_EQ(m_Server.Requests().size(), 1u);
    EXPECT_EQ(m_Server.Requests()[0].body, R"({"events":[{"real":1}]})");
    // Folders() lists plain files too, so this shows that the scan removed folders and left the
    // file.
    EXPECT_EQ(Folders(), std::vector<std::string>{"stray-file"});
}

TEST_F(DataDispatcherTest, PausingWithAPostInFlightKeepsTheSessionForALaterRun)
{
    cloudtest::HeldServer held;
    m_Config.url1 = held.URL("/v1/object").c_str();
    const std::string folder = Archived("", {R"({"kept":1})", R"({"kept":2})"});
    // One event per request, so the session still has an unsent event while the first post is
    // open.
    m_Config.maxEventsPerRequest = 1;
    ASSERT_TRUE(m_Dispatcher.Start(&m_Config));
    m_Scheduler.RunAll();
    ASSERT_TRUE(held.Accept());
    // Pauses while the post is open, since the server has accepted the connection but not
    // answered.
    ASSERT_TRUE(m_Dispatcher.Pause());
    held.Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    held.Close();
    ASSERT_TRUE(cloudtest::WaitUntil([&] { return m_Client.IsDone(); }));
    // The 200 arrived after the pause and starts no job, so the first event is not taken out of
    // the session.
    EXPECT_EQ(m_Scheduler.RunAll(), 0);
    EXPECT_TRUE(m_Dispatcher.HasCurrentSession());
    EXPECT_EQ(Folders(), std::vector<std::string>{folder});
    // The second dispatcher below uses the same archive, buffer and scheduler, so this one has to
    // let go of them first.
    m_Dispatcher.Shutdown();

    // The next run finds both events still there.
    Serve({Answer("/v1/object", 200)});
    m_Config.maxEventsPerRequest = 0;
    WebRequestRestClient client;
    DataDispatcher later(&client);
    later.SetClock(&m_Clock);
    ASSERT_TRUE(later.Init(Archive(), m_Buffer.data(), m_Buffer.size(), &m_Scheduler));
    ASSERT_TRUE(later.Start(&m_Config));
    // Drive() steps m_Dispatcher, so the second dispatcher needs a loop of its own.
    ASSERT_TRUE(
        cloudtest::DriveUntil([&] { return later.IsIdle() && client.IsDone() && m_Scheduler.Pending() == 0; },
                              [&]
                              {
                                  m_Scheduler.RunAll();
                                  later.Update();
                              }));
    ASSERT_EQ(m_Server.Requests().size(), 1u);
    // Event 1 is sent again although a server has already answered it: an answer that comes during
    // a pause does not count as delivery.
    EXPECT_EQ(m_Server.Requests()[0].body, R"({"events":[{"kept":1},{"kept":2}]})");
    EXPECT_TRUE(Folders().empty());
    later.Shutdown();
}

// Another process holds the events file: the delivered session keeps its folder with the "d" marker,
// and the failure is reported. A raw session is marked without a report.
TEST_F(DataDispatcherTest, AFolderThatCannotBeDeletedIsMarkedAndReported)
{
    Serve({Answer("/v1/object", 200), Answer("/raw", 200)});
    const std::string folder = Archived(R"({"sessionid":"locked"})", {R"({"locked":1})"});
    // The URL after the bar is where this session's text goes.
    const std::string raw = Archived("", {"raw text"}, "3|" + m_Server.URL("/raw"));
    // The child reports on "ready" once it holds the locks. "release" carries no data: closing the
    // parent's end is what lets the child go.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(ready[0]);
        // The child's own copy of the write end must be closed, or its read() below would not see
        // the end of the pipe when the parent closes.
        close(release[1]);
        // The descriptors are left open on purpose, because a flock lasts as long as the open file
        // behind it.
        const int first = open(SessionFile(folder, "e").c_str(), O_RDONLY);
        const int second = open(SessionFile(raw, "e").c_str(), O_RDONLY);
        const char status =
            first >= 0 && second >= 0 && flock(first, LOCK_EX) == 0 && flock(second, LOCK_EX) == 0 ? 'l'
                                                                                                   : 'x';
        (void)!write(ready[1], &status, 1);
        char byte;
        (void)!read(release[0], &byte, 1);
        // Leaves without running the test program's exit handlers in the child.
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char status = 0;
    // Blocks until the child has tried both locks, so the dispatcher cannot reach the files before
    // that.
    ASSERT_EQ(read(ready[0], &status, 1), 1);
    ASSERT_EQ(status, 'l');

    ASSERT_TRUE(m_Dispatcher.Start(&m_Config));
    // Three requests: the locked session, the raw one and the failure report.
    ASSERT_TRUE(DriveToRequests(3));
    ASSERT_TRUE(DriveToIdle());
    // Ends the child's read(), and its exit drops both locks. waitpid() makes sure of that before
    // the next scan runs.
    close(release[1]);
    int exitStatus = 0;
    waitpid(child, &exitStatus, 0);
    close(ready[0]);

    const std::vector<LoopbackRequest> seen = m_Server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    std::vector<std::string> bodies;
    for (const LoopbackRequest& request : seen)
        bodies.push_back(request.target + " " + request.body);
    // The report is posted with the header of the session it concerns. Its "ts" is the clock in
    // milliseconds, exact because this case does not move the clock. The events file could not be
    // removed and was locked; the header file was removed.
    const std::string report =
        "/v1/object {\"header\":{\"sessionid\":\"locked\"},\"events\":[{\"type\":\"error\",\"ts\":" +
        std::to_string(m_Clock.now.load() * 1000) +
        ",\"name\":\"delete_failed\",\"custom_params\":{\"path\":\"" + m_Archive + "\",\"folder\":\"" +
        folder +
        "\",\"files\":[{\"name\":\"e\",\"result\":0,\"locked\":1},{\"name\":\"s\",\"result\":1,"
        "\"locked\":0}]}}]}";
    // Looked up among all the bodies, since the order of the three requests does not matter here.
    EXPECT_NE(std::find(bodies.begin(), bodies.end(), report), bodies.end())
        << ::testing::PrintToString(bodies);
    EXPECT_NE(std::find(bodies.begin(), bodies.end(), "/raw raw text"), bodies.end());
    // Exactly one report, although two folders could not be deleted: the raw session gets its mark
    // and nothing more.
    EXPECT_EQ(std::count_if(bodies.begin(), bodies.end(),
                            [](const std::string& b)
                            { return b.find("delete_failed") != std::string::npos; }),
              1);
    for (const std::string& name : {folder, raw})
        EXPECT_TRUE(fstest::PathExists(SessionFile(name, "d"))) << name;

    // Once the lock is gone, the next scan removes both unsent.
    ASSERT_TRUE(m_Dispatcher.ScheduleDispatch());
    ASSERT_TRUE(DriveToIdle());
    // Still three: the "d" mark keeps both sessions from being posted a second time.
    EXPECT_EQ(m_Server.Requests().size(), 3u);
    EXPECT_TRUE(Folders().empty());
}
