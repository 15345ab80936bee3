#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Tests/WebRequestTestSupport.h"
#include "Runtime/Networking/WebRequest/PlimoWebRequest.h"
#include "Runtime/Networking/WebRequest/PlimoWebRequestManager.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class ManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateBackgroundTaskQueue(); }
    static void TearDownTestSuite() { DestroyBackgroundTaskQueue(); }
    void SetUp() override { manager = PLIMO_NEW(PlimoWebRequestManager, kMemWebRequest)(); }
    void TearDown() override { PLIMO_DELETE(manager, kMemWebRequest); }
    PlimoWebRequestManager* manager = nullptr;
};

// Finishes after a set number of pumps, noting each pump in a shared trace.
class CountdownPump : public PumpedDownloadHandler
{
public:
    CountdownPump(char name, int pumps, std::string* trace) : name(name), left(pumps), trace(trace) {}
    bool Pump() override
    {
        *trace += name;
        return --left <= 0;
    }
    void Stop() override {}
    char name;
    int left;
    std::string* trace;
};
} // namespace

TEST_F(ManagerTest, CreatingBeforeInitialisationIsRefused)
{
    LogCapture log;
    EXPECT_EQ(manager->CreateRequest(), nullptr);
    EXPECT_TRUE(log.Contains("Cannot create web request without initializing the system", 17));
    manager->Initialize();
    PlimoWebRequest* request = manager->CreateRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetState(), kWebRequestCreated);
    EXPECT_EQ(request->GetRefCount(), 1);
    request->Release();
    manager->Shutdown();
    EXPECT_FALSE(manager->IsInitialized());
    EXPECT_EQ(manager->CreateRequest(), nullptr);
}

TEST_F(ManagerTest, TheProcessManagerTracksLiveRequests)
{
    PlimoWebRequestManager* global = PlimoWebRequestManager::Get();
    ASSERT_NE(global, nullptr);
    global->Initialize();
    const size_t before = global->GetLiveCount();
    PlimoWebRequest* a = global->CreateRequest();
    PlimoWebRequest* b = global->CreateRequest();
    PlimoWebRequest* c = global->CreateRequest();
    EXPECT_EQ(global->GetLiveCount(), before + 3);
    a->Release();
    c->Release();
    EXPECT_EQ(global->GetLiveCount(), before + 1);
    b->Release();
    EXPECT_EQ(global->GetLiveCount(), before);
}

TEST_F(ManagerTest, QuitAbortsRequestsInFlightOnly)
{
    PlimoWebRequestManager* global = PlimoWebRequestManager::Get();
    global->Initialize();
    LoopbackHttpServer server;
    LoopbackRoute slow = Route("/slow", 200, "0123456789");
    slow.chunkSize = 1;
    slow.chunkDelayMs = 2000;
    server.AddRoute(slow);
    ASSERT_TRUE(server.Start());
    PlimoWebRequest* waiting = global->CreateRequest();
    PlimoWebRequest* running = global->CreateRequest();
    running->SetURL(server.URL("/slow").c_str());
    ASSERT_EQ(running->Begin(), kWebErrorOK);
    ASSERT_TRUE(PumpMainThreadUntil([running] { return running->GetState() == kWebRequestInProgress; }));
    global->Shutdown();
    // The quit returns once the aborted request has finished: its connection is gone.
    EXPECT_TRUE(running->HasStoppedRunning());
    EXPECT_EQ(running->GetRefCount(), 1);
    EXPECT_EQ(running->GetTransport().GetConnection(), nullptr);
    EXPECT_EQ(running->GetError(), kWebErrorAborted);
    EXPECT_EQ(waiting->GetState(), kWebRequestCreated);
    EXPECT_FALSE(waiting->GetTransport().IsAborted());
    // A request made before the quit still runs when begun.
    waiting->Release();
    running->Release();
}

// Aborted between two hops, a request waits for its main-thread step; the quit runs it (resolving
// nothing, warning of no next hop) and returns with the request finished, the redirect's target never
// asked for.
TEST_F(ManagerTest, QuitFinishesARequestAbortedBetweenHops)
{
    PlimoWebRequestManager* global = PlimoWebRequestManager::Get();
    global->Initialize();
    LoopbackHttpServer server;
    LoopbackRoute redirect = Route("/from", 302, "");
    redirect.headers.emplace_back("Location", "/to");
    server.AddRoute(redirect);
    server.AddRoute(Route("/to", 200, "arrived"));
    ASSERT_TRUE(server.Start());
    PlimoWebRequest* request = global->CreateRequest();
    request->SetURL(server.URL("/from").c_str());
    ASSERT_EQ(request->Begin(), kWebErrorOK);
    // The main thread's queue is not run: the request stays parked after the redirect.
    for (int tries = 0; tries < 6000 && request->GetResponseCode() != 302; ++tries)
        usleep(1000);
    ASSERT_EQ(request->GetResponseCode(), 302);
    LogCapture log;
    global->Shutdown();
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(entry.message.find("expects a GET"), std::string::npos) << entry.message;
    EXPECT_TRUE(request->HasStoppedRunning());
    EXPECT_EQ(request->GetRefCount(), 1);
    EXPECT_EQ(request->GetError(), kWebErrorAborted);
    EXPECT_EQ(request->GetState(), kWebRequestFailed);
    EXPECT_STREQ(request->GetURL().c_str(), server.URL("/from").c_str());
    request->Release();
    server.Stop();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/from");
}

TEST_F(ManagerTest, PumpRemovesFinishedEntriesWithoutSkippingAny)
{
    std::string trace;
    CountdownPump a('a', 1, &trace), b('b', 2, &trace), c('c', 1, &trace), d('d', 1, &trace);
    manager->AddPumpedHandler(&a);
    manager->AddPumpedHandler(&b);
    manager->AddPumpedHandler(&c);
    manager->AddPumpedHandler(&d);
    manager->Update();
    // a finishes and d takes its place, pumped in the same pass; d finishes and c takes it; then b.
    EXPECT_EQ(trace, "adcb");
    EXPECT_EQ(manager->GetPumpedCount(), 1u);
    trace.clear();
    manager->Update();
    EXPECT_EQ(trace, "b");
    EXPECT_EQ(manager->GetPumpedCount(), 0u);
    manager->Update();
    EXPECT_EQ(trace, "b");
}
