/*
 * Runs web requests end to end against a loopback HTTP server and checks both sides: the state,
 * error and response records of the request, and what the server saw. The fixture makes requests
 * and handlers and keeps a reference to each until TearDown. Finish begins a request and pumps the
 * main thread until its last step has run, so the checks that follow read settled values. Redirect
 * targets go through a process-wide resolver that SetUp installs and TearDown removes.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Networking/Tests/WebRequestTestSupport.h"
#include "Runtime/Networking/WebRequest/PlimoWebRequest.h"

#include <gtest/gtest.h>

namespace
{
// Resolves like the managed utility for the cases here: a path against the URL's origin.
bool ResolveAgainstOrigin(const char* url, const char* location, core::string* result)
{
    const std::string base = url;
    if (location[0] != '/')
        *result = location;
    else
        *result = (base.substr(0, base.find('/', base.find("://") + 3)) + location).c_str();
    return true;
}

// Leaves the result untouched, so the caller gets neither a target nor a success.
bool FailResolving(const char*, const char*, core::string*)
{
    return false;
}

// Owns what a test makes, so a test that leaves early through a failed ASSERT still has its
// requests and handlers released.
class PlimoWebRequestTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateBackgroundTaskQueue(); }
    static void TearDownTestSuite() { DestroyBackgroundTaskQueue(); }
    void SetUp() override { SetWebRequestRedirectResolver(&ResolveAgainstOrigin); }
    void TearDown() override
    {
        // The resolver is global and would otherwise carry over into tests outside this fixture.
        // Requests are released before the handlers, which the fixture's own references keep alive
        // until their turn.
        SetWebRequestRedirectResolver(nullptr);
        for (PlimoWebRequest* request : m_Requests)
            request->Release();
        for (DownloadHandler* handler : m_Downloads)
            handler->Release();
        for (UploadHandler* handler : m_Uploads)
            handler->Release();
    }

    // Builds the request directly instead of through PlimoWebRequestManager, whose CreateRequest
    // refuses until the manager is initialized.
    PlimoWebRequest* Make(const std::string& url, uint32_t method = kWebMethodGet)
    {
        PlimoWebRequest* request = PLIMO_NEW(PlimoWebRequest, kMemWebRequest)();
        request->SetURL(url.c_str());
        request->SetMethod(method);
        m_Requests.push_back(request);
        return request;
    }
    // The fixture's reference lets a test read the recorded data and counters after the request
    // has finished with the handler.
    RecordingDownloadHandler* Download(PlimoWebRequest* request)
    {
        RecordingDownloadHandler* handler = NewHandler<RecordingDownloadHandler>();
        m_Downloads.push_back(handler);
        EXPECT_EQ(request->SetDownloadHandler(handler), kWebErrorOK);
        return handler;
    }
    BytesUploadHandler* Upload(PlimoWebRequest* request, const char* bytes)
    {
        BytesUploadHandler* handler = NewHandler<BytesUploadHandler>(bytes);
        m_Uploads.push_back(handler);
        EXPECT_EQ(request->SetUploadHandler(handler), kWebErrorOK);
        return handler;
    }
    // Returns false when Begin refuses, so it does not suit a test that expects a refusal. The
    // fixture's reference must be the sole one held outside the request's steps: with another one
    // the count would not come down to 1 and the wait could not succeed.
    static bool Finish(PlimoWebRequest* request)
    {
        if (request->Begin() != kWebErrorOK)
            return false;
        // The steps hold their reference until the last one ran.
        return PumpMainThreadUntil([request] { return request->IsDone() && request->GetRefCount() == 1; });
    }
    // A null location leaves the header out altogether. The body is not empty, so that a redirect
    // body passed on to the download handler would show up in its data.
    static LoopbackRoute Redirect(const char* path, int status, const char* location)
    {
        LoopbackRoute route = Route(path, status, "redirect body");
        if (location != nullptr)
            route.headers.emplace_back("Location", location);
        return route;
    }

    // One reference is held for each entry of these three lists, and TearDown gives it back.
    std::vector<PlimoWebRequest*> m_Requests;
    std::vector<DownloadHandler*> m_Downloads;
    std::vector<UploadHandler*> m_Uploads;
};
} // namespace

TEST_F(PlimoWebRequestTest, RedirectStatusDecidesTheNextMethodAndBody)
{
    struct Case
    {
        int status;
        const char* method;
        const char* body;
    };
    // Each row gives the redirect status, then the method and body expected on the second hop. The
    // first hop is a POST of "payload" throughout: after 302 or 303 the target sees a GET without
    // a body, after 307 it sees the same POST and payload again.
    const Case cases[] = {
        {302, "GET", ""},
        {303, "GET", ""},
        {307, "POST", "payload"},
        {308, "POST", ""},
    };
    for (const Case& c : cases)
    {
        // A new server for each case lets "/start" answer with another status and keeps the list
        // of seen requests to this case's two hops.
        LoopbackHttpServer server;
        server.AddRoute(Redirect("/start", c.status, "/final"));
        server.AddRoute(Route("/final", 200, "arrived"));
        ASSERT_TRUE(server.Start());
        PlimoWebRequest* request = Make(server.URL("/start"), kWebMethodPost);
        RecordingDownloadHandler* download = Download(request);
        Upload(request, "payload");
        ASSERT_TRUE(Finish(request));
        // Stopped before its requests are read, so the list can no longer grow.
        server.Stop();
        EXPECT_EQ(request->GetState(), kWebRequestDone) << c.status;
        EXPECT_EQ(request->GetError(), kWebErrorOK) << c.status;
        EXPECT_EQ(request->GetResponseCode(), 200);
        // There is one record per hop: the redirect and the final 200.
        EXPECT_EQ(request->GetResponses().GetCount(), 2u);
        // The text of the final hop alone, so "redirect body" was kept from the handler, which is
        // told of completion once and not per hop.
        EXPECT_EQ(download->Data(), "arrived") << c.status;
        EXPECT_EQ(download->completions.load(), 1);
        EXPECT_STREQ(request->GetURL().c_str(), server.URL("/final").c_str());
        const std::vector<LoopbackRequest> seen = server.Requests();
        ASSERT_EQ(seen.size(), 2u) << c.status;
        EXPECT_EQ(seen[0].method, "POST");
        EXPECT_EQ(seen[0].body, "payload");
        EXPECT_EQ(seen[0].Header("Content-Type"), "application/octet-stream");
        EXPECT_EQ(seen[1].method, c.method) << c.status;
        EXPECT_EQ(seen[1].body, c.body) << c.status;
        // Headers are built again for the redirected hop, so the version must be present on both.
        for (const LoopbackRequest& hop : seen)
            EXPECT_EQ(hop.Header("X-Plimo-Version"), "2017.1.0z3");
    }
}

// The chain holds three redirects before the 200 at "/c4", so a limit must allow at least three to
// reach "end".
TEST_F(PlimoWebRequestTest, RedirectLimits)
{
    LoopbackHttpServer server;
    server.AddRoute(Redirect("/c1", 302, "/c2"));
    server.AddRoute(Redirect("/c2", 302, "/c3"));
    server.AddRoute(Redirect("/c3", 302, "/c4"));
    server.AddRoute(Route("/c4", 200, "end"));
    ASSERT_TRUE(server.Start());

    PlimoWebRequest* none = Make(server.URL("/c1"));
    EXPECT_EQ(none->GetRedirectLimit(), 32u);
    // Zero follows no redirect at all: the first 302 already fails the request, and its code stays
    // readable.
    EXPECT_EQ(none->SetRedirectLimit(0), kWebErrorOK);
    ASSERT_TRUE(Finish(none));
    EXPECT_EQ(none->GetState(), kWebRequestFailed);
    EXPECT_EQ(none->GetError(), kWebErrorRedirectLimitExceeded);
    EXPECT_EQ(none->GetResponseCode(), 302);

    PlimoWebRequest* two = Make(server.URL("/c1"));
    // The redirects from "/c1" and "/c2" are followed; the one from "/c3" is the third and exceeds
    // the limit. That leaves three records, and "/c4" is not asked for.
    EXPECT_EQ(two->SetRedirectLimit(2), kWebErrorOK);
    ASSERT_TRUE(Finish(two));
    EXPECT_EQ(two->GetError(), kWebErrorRedirectLimitExceeded);
    EXPECT_EQ(two->GetResponses().GetCount(), 3u);
    // Below the three hops taken, and above the ceiling, are refused.
    EXPECT_EQ(two->SetRedirectLimit(2), kWebErrorInvalidRedirectLimit);
    EXPECT_EQ(two->SetRedirectLimit(3), kWebErrorOK);

    PlimoWebRequest* unlimited = Make(server.URL("/c1"));
    // A refused value leaves the limit as it was, here the default of 32. 128 is the highest count
    // accepted, while -1 stands outside that range and lifts the limit, reading back as
    // 0xFFFFFFFF.
    EXPECT_EQ(unlimited->SetRedirectLimit(129), kWebErrorInvalidRedirectLimit);
    EXPECT_EQ(unlimited->GetRedirectLimit(), 32u);
    EXPECT_EQ(unlimited->SetRedirectLimit(128), kWebErrorOK);
    EXPECT_EQ(unlimited->SetRedirectLimit(-1), kWebErrorOK);
    EXPECT_EQ(unlimited->GetRedirectLimit(), 0xFFFFFFFFu);
    RecordingDownloadHandler* download = Download(unlimited);
    // Begun by hand instead of through Finish, because the wait below also samples the response
    // code on its way.
    ASSERT_EQ(unlimited->Begin(), kWebErrorOK);
    // The main thread may ask for the response code while the worker adds a record per hop.
    bool onlyKnownCodes = true;
    ASSERT_TRUE(PumpMainThreadUntil(
        [&]
        {
            // The code is 0 until the first response is recorded, then 302 for the redirects and
            // 200 at the end. Any other value would mean a record was read while incomplete.
            const int64_t code = unlimited->GetResponseCode();
            onlyKnownCodes = onlyKnownCodes && (code == 0 || code == 302 || code == 200);
            return unlimited->IsDone() && unlimited->GetRefCount() == 1;
        }));
    EXPECT_TRUE(onlyKnownCodes);
    EXPECT_EQ(unlimited->GetState(), kWebRequestDone);
    EXPECT_EQ(download->Data(), "end");
}

TEST_F(PlimoWebRequestTest, RedirectWithoutLocationOrResolutionFails)
{
    LoopbackHttpServer server;
    server.AddRoute(Redirect("/nowhere", 302, nullptr));
    server.AddRoute(Redirect("/elsewhere", 302, "/target"));
    server.AddRoute(Route("/target", 200, "unreached"));
    ASSERT_TRUE(server.Start());
    PlimoWebRequest* missing = Make(server.URL("/nowhere"));
    ASSERT_TRUE(Finish(missing));
    EXPECT_EQ(missing->GetState(), kWebRequestFailed);
    EXPECT_EQ(missing->GetError(), kWebErrorRedirectWithoutLocation);

    // Swapped in after the first request has finished, since the resolver is shared by every
    // request.
    SetWebRequestRedirectResolver(&FailResolving);
    PlimoWebRequest* unresolved = Make(server.URL("/elsewhere"));
    ASSERT_TRUE(Finish(unresolved));
    // The failed resolution leaves an empty URL, and the request then ends like one that was given
    // an empty URL: malformed, with -1 in place of the 302 it had received.
    EXPECT_TRUE(unresolved->GetURL().empty());
    EXPECT_EQ(unresolved->GetState(), kWebRequestFailed);
    EXPECT_EQ(unresolved->GetError(), kWebErrorMalformedURL);
    EXPECT_EQ(unresolved->GetResponseCode(), -1);
    server.Stop();
    // One request for "/nowhere" and one for "/elsewhere"; "/target" was not reached.
    EXPECT_EQ(server.Requests().size(), 2u);
}

// The missing handler is worth a warning but not a failure: the 303 turns the POST into a GET, the
// landing page is fetched and the request ends as done.
TEST_F(PlimoWebRequestTest, RedirectToGetWithoutDownloadHandlerWarns)
{
    LoopbackHttpServer server;
    server.AddRoute(Redirect("/post", 303, "/landing"));
    server.AddRoute(Route("/landing", 200, "x"));
    ASSERT_TRUE(server.Start());
    LogCapture log;
    PlimoWebRequest* request = Make(server.URL("/post"), kWebMethodPost);
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->GetState(), kWebRequestDone);
    EXPECT_EQ(request->GetMethod(), kWebMethodGet);
    EXPECT_TRUE(log.Contains("Redirect to " + server.URL("/landing") + " expects a GET, but DownloadHandler is not set",
                             kLogModeWarning));
}

TEST_F(PlimoWebRequestTest, TheRedirectWarningLeavesCredentialsOut)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    const std::string target = server.URL("/landing?q=1");
    const std::string withCredentials = "http://ann:secret@" + target.substr(7);
    // This server was started just to obtain a valid address. How the second hop ends does not
    // matter, as the checks look at the log alone.
    server.Stop();
    LoopbackHttpServer redirecting;
    redirecting.AddRoute(Redirect("/post", 302, withCredentials.c_str()));
    ASSERT_TRUE(redirecting.Start());
    LogCapture log;
    PlimoWebRequest* request = Make(redirecting.URL("/post"), kWebMethodPost);
    ASSERT_TRUE(Finish(request));
    // The query stays in the message; what stood before the "@" is cut out.
    EXPECT_TRUE(log.Contains("Redirect to " + target + " expects a GET, but DownloadHandler is not set"));
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(entry.message.find("secret"), std::string::npos) << entry.message;
}

// An HTTP error still transfers its whole body: both progress values reach 1 and the handler holds
// the 8 bytes of "not here". The handler is told of the end by an abort instead of a completion,
// so one that acts on completion does not take the error page for its content.
TEST_F(PlimoWebRequestTest, FinalErrorStatusEndsAsHTTPError)
{
    LoopbackHttpServer server;
    server.AddRoute(Route("/gone", 404, "not here"));
    ASSERT_TRUE(server.Start());
    PlimoWebRequest* request = Make(server.URL("/gone"));
    RecordingDownloadHandler* download = Download(request);
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->GetState(), kWebRequestHTTPError);
    EXPECT_EQ(request->GetError(), kWebErrorHTTPError);
    EXPECT_EQ(request->GetResponseCode(), 404);
    EXPECT_EQ(request->GetDownloadProgress(), 1.0f);
    EXPECT_EQ(request->GetUploadProgress(), 1.0f);
    EXPECT_EQ(download->Data(), "not here");
    EXPECT_EQ(request->GetDownloadedBytes(), 8u);
    EXPECT_EQ(download->aborts.load(), 1);
    EXPECT_EQ(download->completions.load(), 0);
    ASSERT_NE(request->GetResponseHeaders(), nullptr);
    EXPECT_NE(request->GetResponseHeaders()->FindHeader("Content-Length"), nullptr);
}

TEST_F(PlimoWebRequestTest, HandlerStartingWithDoneEndsWithoutATransfer)
{
    LoopbackHttpServer server;
    server.AddRoute(Route("/untouched", 200, "x"));
    ASSERT_TRUE(server.Start());
    PlimoWebRequest* request = Make(server.URL("/untouched"));
    RecordingDownloadHandler* download = Download(request);
    // Set before the request begins, as the handler hands this result back when it is started. The
    // request then ends as done, yet keeps the special code as its error and has no response
    // records, and the server sees no connection's request.
    download->startResult = kWebErrorDoneWithoutTransfer;
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->GetState(), kWebRequestDone);
    EXPECT_EQ(request->GetError(), kWebErrorDoneWithoutTransfer);
    EXPECT_EQ(request->GetResponses().GetCount(), 0u);
    server.Stop();
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(PlimoWebRequestTest, ConfigurationIsRefusedOnceBegun)
{
    LoopbackHttpServer server;
    LoopbackRoute slow = Route("/slow", 200, "0123456789");
    // Ten bytes sent one at a time, two seconds apart, keep the transfer open far longer than the
    // checks need.
    slow.chunkSize = 1;
    slow.chunkDelayMs = 2000;
    server.AddRoute(slow);
    ASSERT_TRUE(server.Start());
    PlimoWebRequest* request = Make(server.URL("/slow"));
    RecordingDownloadHandler* first = Download(request);
    // Before Begin, setting the same handler a second time is accepted.
    EXPECT_EQ(request->SetDownloadHandler(first), kWebErrorOK);
    EXPECT_EQ(request->Begin(), kWebErrorOK);
    // Begin only schedules: the main thread goes on while the server holds the body back.
    EXPECT_EQ(request->Begin(), kWebErrorAlreadySent);
    // Made without the Download helper, which expects the handler to be accepted and would list it
    // for TearDown. The test therefore releases it itself.
    RecordingDownloadHandler* other = NewHandler<RecordingDownloadHandler>();
    EXPECT_EQ(request->SetDownloadHandler(other), kWebErrorCannotModify);
    EXPECT_EQ(request->SetUploadHandler(nullptr), kWebErrorCannotModify);
    other->Release();
    // Waits for the transfer to be running, so that the abort below meets a request in progress
    // and not one still waiting to start.
    ASSERT_TRUE(PumpMainThreadUntil([request] { return request->GetState() == kWebRequestInProgress; }));
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->Begin(), kWebErrorAlreadySent);
    request->Abort();
    // Abort does not finish the request by itself; the remaining steps must still run and drop
    // their references.
    ASSERT_TRUE(PumpMainThreadUntil([request] { return request->IsDone() && request->GetRefCount() == 1; }));
    EXPECT_EQ(request->GetState(), kWebRequestFailed);
    EXPECT_EQ(request->GetError(), kWebErrorAborted);
    EXPECT_EQ(first->aborts.load(), 1);
    // A finished request cannot be begun again, even after a failure.
    EXPECT_EQ(request->Begin(), kWebErrorAlreadySent);
}

TEST_F(PlimoWebRequestTest, RequestHeadersReachTheServer)
{
    LoopbackHttpServer server;
    server.AddRoute(Route("/h", 200, "ok"));
    ASSERT_TRUE(server.Start());
    PlimoWebRequest* request = Make(server.URL("/h"), kWebMethodPut);
    EXPECT_EQ(request->SetRequestHeader("X-First", "one", false), kWebErrorOK);
    // Header names are matched without regard to case, so the second value joins the first as
    // "one,two" instead of replacing it.
    EXPECT_EQ(request->SetRequestHeader("x-first", "two", false), kWebErrorOK);
    EXPECT_EQ(request->SetRequestHeader("Host", "elsewhere", true), kWebErrorHeaderNameRefused);
    BytesUploadHandler* upload = Upload(request, "{}");
    // Set after the handler was attached but before Begin, and it takes the place of the
    // "application/octet-stream" seen in the redirect test.
    upload->SetContentType("application/json");
    ASSERT_TRUE(Finish(request));
    server.Stop();
    const std::vector<LoopbackRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const LoopbackRequest& seen = requests[0];
    EXPECT_EQ(seen.method, "PUT");
    EXPECT_EQ(seen.Header("X-First"), "one,two");
    EXPECT_EQ(seen.Header("Content-Type"), "application/json");
    EXPECT_EQ(seen.Header("Host"), server.URL("").substr(7));
    EXPECT_EQ(seen.body, "{}");
}

// A service host that no code set leaves its URL empty: a request to it fails at once, reaching nothing.
TEST_F(PlimoWebRequestTest, AnEmptyURLFailsAtOnceAsMalformed)
{
    PlimoWebRequest* request = Make("");
    // Either Begin refuses the URL itself or it accepts and the request fails in a later step.
    // Both are allowed, which is why Finish is not used here, and both must end in the same state,
    // error and response code.
    const WebRequestError begun = request->Begin();
    if (begun == kWebErrorOK)
        ASSERT_TRUE(PumpMainThreadUntil([request] { return request->IsDone() && request->GetRefCount() == 1; }));
    else
        EXPECT_EQ(begun, kWebErrorMalformedURL);
    EXPECT_EQ(request->GetState(), kWebRequestFailed);
    EXPECT_EQ(request->GetError(), kWebErrorMalformedURL);
    // -1 tells a request that failed without a usable URL from one still waiting for its first
    // response, which reads 0.
    EXPECT_EQ(request->GetResponseCode(), -1);
}
