/*
 * Drives CloudServiceHandler objects through their manager, with real files and loopback servers.
 * The fixture creates the manager and registers it; Started() initialises a handler and attaches
 * the recording listener. Downloads and event posts move on when m_Manager->Update() runs, which
 * Frames() repeats, while asynchronous reads are reported from a worker without any frame. The
 * cases then compare the listener's records, the files on disk and the requests the server saw.
 */
#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/FileSystem/LocalFileSystem.h"
#include "Runtime/Networking/CloudWebServices/CloudServiceHandler.h"
#include "Runtime/Networking/CloudWebServices/CloudWebServicesManager.h"
#include "Runtime/Networking/CloudWebServices/QueuedEvent.h"
#include "Runtime/Networking/CloudWebServices/Tests/CloudDeliveryTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace PlimoEngine::CloudWebService;
using cloudtest::Str;

namespace
{
// Turns the reports into plain strings and values that the cases can compare later. File reads
// arrive on the worker thread while the test thread polls, so both sides take m_Lock.
class RecordingHandlerListener : public ICloudServiceHandlerListener
{
public:
    struct Download
    {
        std::string name;
        std::string etag;
        bool changed;
        int32_t code;
    };
    void OnFileDownloaded(const core::string& name, const core::string& etag, bool changed,
                          int32_t code) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        downloads.push_back(Download{Str(name), Str(etag), changed, code});
    }
    void OnFileRead(const core::string& name, const core::string& content, bool success) override
    {
        // The calling thread's name becomes part of the record, which lets a case check where the
        // report came from. The buffer starts zeroed, so a name that could not be fetched reads as
        // empty text.
        char thread[32] = {};
        pthread_getname_np(pthread_self(), thread, sizeof(thread));
        std::lock_guard<std::mutex> lock(m_Lock);
        reads.push_back(Str(name) + "=" + Str(content) + (success ? " ok" : " failed") + " on " + thread);
    }
    std::vector<Download> Downloads()
    {
        // Returns a copy made under the lock. A reference would let the caller walk the vector
        // while another report grows it; Reads() does the same for the same reason.
        std::lock_guard<std::mutex> lock(m_Lock);
        return downloads;
    }
    std::vector<std::string> Reads()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return reads;
    }

    // Guarded by m_Lock although they are public, so the cases go through Downloads() and Reads().
    std::vector<Download> downloads;
    std::vector<std::string> reads;

private:
    std::mutex m_Lock;
};

class CloudServiceHandlerTest : public fstest::FileSystemTest
{
protected:
    static void SetUpTestSuite() { cloudtest::SetUpWebRequests(); }
    static void TearDownTestSuite() { cloudtest::TearDownWebRequests(); }

    void SetUp() override
    {
        // The base is set up first and torn down last, so the manager lives wholly inside the
        // base's file set-up.
        fstest::FileSystemTest::SetUp();
        m_Manager = static_cast<CloudWebServicesManager*>(
            Object::CreateObjectOfType(CloudWebServicesManager::GetClassTypeRecord(), 0, kMemBaseObject));
        SetGameManager(kCloudWebServicesManager, m_Manager);
    }
    void TearDown() override
    {
        // Unregistered before it is destroyed, so that no lookup can return a dead manager. The
        // pointer is null here when a case has destroyed the manager itself.
        SetGameManager(kCloudWebServicesManager, nullptr);
        if (m_Manager != nullptr)
            Object::DestroyAndFree(m_Manager);
        fstest::FileSystemTest::TearDown();
    }
    // Fetches the handler, initialises it and attaches the listener. Initialize refuses a handler
    // that is already running, so a second call for the same type without a Shutdown between them
    // records a failure. EXPECT is used because a fatal ASSERT cannot stand in a function that
    // returns a value.
    CloudServiceHandler* Started(CloudServiceType type = kCloudServiceAnalytics, uint32_t flags = 0)
    {
        CloudServiceHandler* handler = m_Manager->GetCloudServiceHandler(type);
        EXPECT_TRUE(handler->Initialize(core::string("project-id"), flags));
        handler->SetListener(&m_Listener);
        return handler;
    }
    // Fits only the Analytics handler under the id "project-id", the values Started() uses by
    // default.
    std::string ServiceFolder() const { return Str(GetPersistentDataPath()) + "/Plimo/project-id/Analytics"; }
    // Runs frames until the condition holds.
    template <typename Condition>
    bool Frames(Condition condition)
    {
        return cloudtest::DriveUntil(condition, [this] { m_Manager->Update(); });
    }

    CloudWebServicesManager* m_Manager = nullptr;
    // Handlers are given this object's address. As a fixture member it outlives the manager, which
    // goes in TearDown.
    RecordingHandlerListener m_Listener;
};
} // namespace

TEST_F(CloudServiceHandlerTest, TheManagerKeepsOneHandlerPerServiceType)
{
    // Neither value names a service, so the answer is null and not a handler made on demand.
    EXPECT_EQ(m_Manager->GetCloudServiceHandler(kCloudServiceUnknown), nullptr);
    EXPECT_EQ(m_Manager->GetCloudServiceHandler(kCloudServiceTypeCount), nullptr);
    CloudServiceHandler* analytics = m_Manager->GetCloudServiceHandler(kCloudServiceAnalytics);
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(m_Manager->GetCloudServiceHandler(kCloudServiceAnalytics), analytics);
    CloudServiceHandler* editor = m_Manager->GetCloudServiceHandler(kCloudServiceEditor);
    EXPECT_NE(editor, analytics);
    EXPECT_EQ(Str(analytics->GetServiceName()), "Analytics");
    EXPECT_EQ(Str(editor->GetServiceName()), "Editor");
    EXPECT_FALSE(analytics->IsInitialized());
    // Asking for a handler does not start it: the update list stays empty until Initialize.
    EXPECT_EQ(m_Manager->GetUpdateListSize(), 0u);

    // The manager's reference goes with it; the client's own keeps the handler, now on its own.
    analytics->AddRef();
    ASSERT_TRUE(analytics->Initialize(core::string("project-id"), 0));
    SetGameManager(kCloudWebServicesManager, nullptr);
    Object::DestroyAndFree(m_Manager);
    // Cleared so that TearDown does not destroy the manager a second time.
    m_Manager = nullptr;
    EXPECT_EQ(analytics->GetRefCount(), 1);
    EXPECT_TRUE(analytics->IsInitialized());
    // The last reference shuts it down and frees it.
    analytics->Release();
}

TEST_F(CloudServiceHandlerTest, InitializeBuildsTheFoldersOnce)
{
    CloudServiceHandler* handler = Started();
    EXPECT_EQ(Str(handler->GetServiceFolder()), ServiceFolder());
    EXPECT_EQ(Str(handler->GetArchiveFolder()), ServiceFolder() + "/ArchivedEvents");
    EXPECT_TRUE(IsDirectoryCreated(handler->GetArchiveFolder()));
    EXPECT_EQ(m_Manager->GetUpdateListSize(), 1u);
    EXPECT_TRUE(handler->GetScheduler().IsStarted());

    // The refused call must change nothing: the folder still carries "project-id" and not "other",
    // and the handler is not listed twice.
    EXPECT_FALSE(handler->Initialize(core::string("other"), 3));
    EXPECT_EQ(Str(handler->GetServiceFolder()), ServiceFolder());
    EXPECT_EQ(m_Manager->GetUpdateListSize(), 1u);

    ASSERT_TRUE(handler->SaveFile(core::string("config.json"), core::string("{}")));
    // One file in each folder, so the clearing further down has something to remove in both
    // places.
    fstest::WriteFile(ServiceFolder() + "/ArchivedEvents/leftover", "x");
    EXPECT_TRUE(handler->Shutdown());
    // A second Shutdown finds nothing to stop and says so with false. The handler has left the
    // update list without a frame in between.
    EXPECT_FALSE(handler->Shutdown());
    EXPECT_EQ(m_Manager->GetUpdateListSize(), 0u);

    // Flags 3 clear both folders; the archive comes back empty.
    ASSERT_TRUE(handler->Initialize(core::string("project-id"), 3));
    EXPECT_FALSE(fstest::PathExists(ServiceFolder() + "/config.json"));
    EXPECT_FALSE(fstest::PathExists(ServiceFolder() + "/ArchivedEvents/leftover"));
    EXPECT_TRUE(IsDirectoryCreated(handler->GetArchiveFolder()));

    // Flag 1 clears only the archive.
    ASSERT_TRUE(handler->SaveFile(core::string("config.json"), core::string("{}")));
    // Both files are put back, because the two flag values differ in what happens to config.json:
    // gone after 3, still there after 1.
    fstest::WriteFile(ServiceFolder() + "/ArchivedEvents/leftover", "x");
    ASSERT_TRUE(handler->Shutdown());
    ASSERT_TRUE(handler->Initialize(core::string("project-id"), 1));
    EXPECT_TRUE(fstest::PathExists(ServiceFolder() + "/config.json"));
    EXPECT_FALSE(fstest::PathExists(ServiceFolder() + "/ArchivedEvents/leftover"));
}

TEST_F(CloudServiceHandlerTest, TheServiceFolderFallsBackToTheTemporaryCache)
{
    // The path is the chosen root, then "/Plimo", the project id and the service name. An empty
    // persistent path makes the temporary one the root. The function is given all four parts as
    // arguments, so these made-up folders need not exist.
    const struct
    {
        const char* persistent;
        const char* temporary;
        const char* folder;
    } cases[] = {
        {"/data/Documents", "/data/Caches", "/data/Documents/Plimo/id/Analytics"},
        {"", "/data/Caches", "/data/Caches/Plimo/id/Analytics"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            Str(CloudServiceHandler::MakeServiceFolder(core::string(c.persistent), core::string(c.temporary),
                                                       core::string("id"), core::string("Analytics"))),
            c.folder);
}

TEST_F(CloudServiceHandlerTest, FilesStayInsideTheServiceFolder)
{
    // Fetched without Started(), so it is not initialised yet. The manager keeps one handler per
    // type, which is why this same pointer can be used after the Started() call below.
    CloudServiceHandler* handler = m_Manager->GetCloudServiceHandler(kCloudServiceAnalytics);
    core::string content("unchanged");
    // Not initialised: every file operation answers false.
    EXPECT_FALSE(handler->SaveFile(core::string("a.txt"), core::string("x")));
    EXPECT_FALSE(handler->ReadFile(core::string("a.txt"), content));
    EXPECT_FALSE(handler->ReadFileAsync(core::string("a.txt")));
    EXPECT_FALSE(handler->DownloadFile(core::string("a.txt"), core::string("http://127.0.0.1:1/"), nullptr));
    EXPECT_FALSE(handler->FlushEvents());
    Started();

    // No step here creates the "remote" folder, so SaveFile has to make it.
    ASSERT_TRUE(handler->SaveFile(core::string("remote/config.json"), core::string("{\"a\":1}")));
    ASSERT_TRUE(handler->ReadFile(core::string("remote/config.json"), content));
    EXPECT_EQ(Str(content), "{\"a\":1}");
    // Saving fewer bytes truncates.
    ASSERT_TRUE(handler->SaveFile(core::string("remote/config.json"), core::string("{}")));
    ASSERT_TRUE(handler->ReadFile(core::string("remote/config.json"), content));
    EXPECT_EQ(Str(content), "{}");

    // Missing and empty files both read as false and leave the text alone.
    ASSERT_TRUE(handler->SaveFile(core::string("empty"), nullptr, 0));
    EXPECT_TRUE(fstest::PathExists(ServiceFolder() + "/empty"));
    // Gives the text a known value, since a failed read has to leave it as it was.
    content = "kept";
    EXPECT_FALSE(handler->ReadFile(core::string("missing"), content));
    EXPECT_FALSE(handler->ReadFile(core::string("empty"), content));
    EXPECT_EQ(Str(content), "kept");

    fstest::WriteFile(Path("outside.txt"), "secret");
    // The names leave the service folder in different ways. "remote/../../outside.txt" goes down
    // one level and up two, ending one above the folder, although it begins with a valid part. An
    // absolute path, an empty name and ".." alone are refused as well.
    for (const char* name :
         {"../outside.txt", "../../outside.txt", "remote/../../outside.txt", "/etc/hostname", "", ".."})
    {
        EXPECT_FALSE(handler->SaveFile(core::string(name), core::string("x"))) << name;
        EXPECT_FALSE(handler->ReadFile(core::string(name), content)) << name;
        EXPECT_FALSE(handler->DownloadFile(core::string(name), core::string("http://127.0.0.1:1/"), nullptr))
            << name;
    }
    EXPECT_EQ(fstest::ReadFile(Path("outside.txt")), "secret");
    // A refused download leaves no entry behind that a later frame could start.
    EXPECT_EQ(handler->GetQueuedDownloadCount(), 0u);
    // Dots inside a name are only a name.
    EXPECT_TRUE(handler->SaveFile(core::string("v1..2/..config"), core::string("x")));
}

TEST_F(CloudServiceHandlerTest, ReadFileAsyncReportsFromTheWorker)
{
    CloudServiceHandler* handler = Started();
    ASSERT_TRUE(handler->SaveFile(core::string("cached.json"), core::string("{\"cached\":1}")));
    ASSERT_TRUE(handler->ReadFileAsync(core::string("cached.json")));
    // True means the read was accepted, not that the file exists; the missing file shows up later
    // as a failed report.
    ASSERT_TRUE(handler->ReadFileAsync(core::string("missing.json")));
    // No frame runs while waiting: the reports must come without Update().
    ASSERT_TRUE(cloudtest::WaitUntil([&] { return m_Listener.Reads().size() == 2; }));
    // The records can be indexed because the reads are reported in the order they were asked for.
    EXPECT_EQ(m_Listener.Reads()[0], "cached.json={\"cached\":1} ok on Worker Thread");
    EXPECT_EQ(m_Listener.Reads()[1], "missing.json= failed on Worker Thread");
}

TEST_F(CloudServiceHandlerTest, AnEditorHandlerLeavesTheUpdateList)
{
    CloudServiceHandler* editor = Started(kCloudServiceEditor);
    CloudServiceHandler* analytics = Started(kCloudServiceAnalytics);
    EXPECT_EQ(m_Manager->GetUpdateListSize(), 2u);
    // One frame takes the editor handler off the list and leaves the analytics one on. The editor
    // handler stays initialised, and its file operations go on working without frames.
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetUpdateListSize(), 1u);
    EXPECT_TRUE(editor->IsInitialized());
    EXPECT_TRUE(editor->SaveFile(core::string("still.txt"), core::string("works")));
    // A shut-down handler leaves on its next step too.
    ASSERT_TRUE(analytics->Shutdown());
    EXPECT_EQ(m_Manager->GetUpdateListSize(), 0u);
}

// One download at a time: the second starts on the frame on which the first is reported.
TEST_F(CloudServiceHandlerTest, DownloadsRunOneAfterAnotherWithRevalidation)
{
    LoopbackHttpServer server;
    LoopbackRoute first;
    first.path = "/config";
    first.body = "{\"version\":2}";
    first.headers = {{"ETag", "\"v2\""}};
    // Both routes share one path. This one answers a single request, so the second download gets
    // the 304 of the other route.
    first.uses = 1;
    LoopbackRoute second;
    second.path = "/config";
    second.status = 304;
    second.headers = {{"ETag", "\"v2\""}};
    server.AddRoute(first);
    server.AddRoute(second);
    ASSERT_TRUE(server.Start());

    CloudServiceHandler* handler = Started();
    const core::string url(server.URL("/config").c_str());
    WebRequestRestHeaderMap revalidate;
    // Passed with the second download alone; the server's record of request 1 shows that the
    // header went out.
    revalidate.SetHeader("If-None-Match", "\"v2\"", true);
    ASSERT_TRUE(handler->DownloadFile(core::string("config.json"), url, nullptr));
    ASSERT_TRUE(handler->DownloadFile(core::string("config.json"), url, &revalidate));
    ASSERT_EQ(handler->GetQueuedDownloadCount(), 2u);
    // The first download starts inside DownloadFile, without a frame. The second is queued and has
    // no request yet.
    EXPECT_TRUE(handler->GetQueuedDownload(0)->GetClient().HasRequest());
    EXPECT_FALSE(handler->GetQueuedDownload(1)->GetClient().HasRequest());

    // Without frames nothing is reported and the second waits.
    ASSERT_TRUE(cloudtest::WaitUntil([&] { return handler->GetQueuedDownload(0)->IsDone(); }));
    EXPECT_TRUE(m_Listener.Downloads().empty());
    EXPECT_EQ(server.Requests().size(), 1u);
    // This one frame reports the first download, removes it and starts the next. Index 0 below is
    // therefore the former second entry.
    m_Manager->Update();
    ASSERT_EQ(m_Listener.Downloads().size(), 1u);
    ASSERT_EQ(handler->GetQueuedDownloadCount(), 1u);
    EXPECT_TRUE(handler->GetQueuedDownload(0)->GetClient().HasRequest());

    ASSERT_TRUE(Frames([&] { return m_Listener.Downloads().size() == 2; }));
    const std::vector<RecordingHandlerListener::Download> seen = m_Listener.Downloads();
    EXPECT_EQ(seen[0].name, "config.json");
    EXPECT_EQ(seen[0].etag, "\"v2\"");
    EXPECT_TRUE(seen[0].changed);
    EXPECT_EQ(seen[0].code, 200);
    EXPECT_EQ(seen[1].etag, "\"v2\"");
    EXPECT_FALSE(seen[1].changed);
    EXPECT_EQ(seen[1].code, 304);
    // The 304 reports changed as false and leaves the file with the bytes of the first answer.
    EXPECT_EQ(fstest::ReadFile(ServiceFolder() + "/config.json"), "{\"version\":2}");
    // Checked after both downloads, so the mark has to be there once the 304 has been handled too.
    EXPECT_TRUE(IsExcludedFromBackup((ServiceFolder() + "/config.json").c_str()));
    EXPECT_EQ(server.Requests()[1].Header("If-None-Match"), "\"v2\"");
    EXPECT_EQ(handler->GetQueuedDownloadCount(), 0u);
}

// A slow answer still arriving at shutdown is dropped with the queue: the file of the last whole download
// keeps its bytes, no part of the answer is left beside it, and nothing is told to the listener.
TEST_F(CloudServiceHandlerTest, ShutdownAbortsQueuedDownloadsSilently)
{
    cloudtest::HeldServer held;
    CloudServiceHandler* handler = Started();
    ASSERT_TRUE(handler->SaveFile(core::string("a.json"), core::string("{\"version\":1}")));
    const core::string url(held.URL("/slow").c_str());
    ASSERT_TRUE(handler->DownloadFile(core::string("a.json"), url, nullptr));
    // This one is still waiting when Shutdown comes, so the case covers a queued download as well
    // as a running one.
    ASSERT_TRUE(handler->DownloadFile(core::string("b.json"), url, nullptr));
    ASSERT_TRUE(held.Accept());
    // The answer promises 100 bytes and sends only the first few, so the download cannot complete.
    held.Send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\nETag: \"v2\"\r\n\r\n{     ");
    // The first bytes have arrived once they are written somewhere.
    const std::string file = ServiceFolder() + "/a.json";
    // Accepts either sign that bytes reached the disk, a ".download" file or a change to the
    // target itself. The checks after Shutdown then decide whether the old file survived.
    ASSERT_TRUE(Frames(
        [&]
        { return fstest::PathExists(file + ".download") || fstest::ReadFile(file) != "{\"version\":1}"; }));
    // Shutdown comes before the server closes, so it is the handler that ends the download and not
    // a lost connection. The later Update() gives a late report the chance to appear.
    ASSERT_TRUE(handler->Shutdown());
    EXPECT_EQ(handler->GetQueuedDownloadCount(), 0u);
    held.Close();
    m_Manager->Update();
    EXPECT_TRUE(m_Listener.Downloads().empty());
    EXPECT_EQ(fstest::ReadFile(file), "{\"version\":1}");
    EXPECT_FALSE(fstest::PathExists(file + ".download"));
}

TEST_F(CloudServiceHandlerTest, QueuedEventsArePostedWithTheConfiguredHeaders)
{
    LoopbackHttpServer server;
    LoopbackRoute events;
    events.path = "/v1/events";
    server.AddRoute(events);
    ASSERT_TRUE(server.Start());

    CloudServiceHandler* handler = Started();
    DataDispatcherConfig config;
    // Format 2 sends lines and uses url2. A limit of 0 puts no bound on the batch, so both events
    // travel in one request.
    config.format = 2;
    config.maxEventsPerRequest = 0;
    config.url2 = server.URL("/v1/events").c_str();
    WebRequestRestHeaderMap extra;
    extra.SetHeader("X-Project", "project-id", true);
    ASSERT_TRUE(handler->StartEventSession(core::string("{\"session\":1}"), 10, 3600));
    ASSERT_TRUE(handler->SetConfig(config, &extra));
    for (const char* json : {"{\"e\":1}", "{\"e\":2}"})
    {
        QueuedEvent* event = cloudtest::MakeEvent(json);
        EXPECT_TRUE(handler->QueueEvent(event));
        // The case gives up its own reference straight after queueing, so the handler must hold
        // the event for as long as it needs it.
        event->Release();
    }
    ASSERT_TRUE(handler->FlushEvents());
    ASSERT_TRUE(Frames([&] { return server.Requests().size() == 1; }));
    const LoopbackRequest request = server.Requests()[0];
    // Three lines, the session header and two events, each ended by a newline. The event_count
    // header leaves the session line out and says 2.
    EXPECT_EQ(request.body, "{\"common\":{\"session\":1}}\n{\"e\":1}\n{\"e\":2}\n");
    EXPECT_EQ(request.Header("X-Project"), "project-id");
    EXPECT_EQ(request.Header("event_count"), "2");
    // Delivered: the session's folder goes.
    ASSERT_TRUE(Frames(
        [&]
        {
            FolderContents contents;
            GetFolderContentsAtPath(handler->GetArchiveFolder(), contents);
            return contents.empty() && handler->GetDispatcher().IsIdle();
        }));
}
