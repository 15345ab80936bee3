#include "Runtime/Networking/Tests/WebRequestTestSupport.h"
#include "Runtime/Networking/WebRequest/TransportiPhone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One hop through a transport, as the request's send step makes it.
struct TransportHop
{
    TransportHop() { record.status = &status; }
    WebRequestError Run(const std::string& url, uint32_t method = kWebMethodGet, uint64_t timeoutMs = 0,
                        UploadHandler* upload = nullptr)
    {
        return transport.Begin(url.c_str(), timeoutMs, method, "", true, true, &headers, upload, download, &record);
    }
    std::string Header(const char* name) const
    {
        const core::string* value = record.headers.FindHeader(name);
        return value != nullptr ? value->c_str() : "<none>";
    }

    TransportiPhone transport;
    HeaderHelper headers;
    StatusHelper status;
    WebResponseRecord record;
    RecordingDownloadHandler* download = NewHandler<RecordingDownloadHandler>();
    ~TransportHop()
    {
        transport.Cleanup();
        download->Release();
    }
};
} // namespace

TEST(TransportiPhone, ErrorStatusDeliversTheBodyWithItsReason)
{
    LoopbackHttpServer server;
    LoopbackRoute missing = Route("/missing", 404, "nothing here");
    missing.headers.emplace_back("Content-Type", "text/x-plimo");
    server.AddRoute(missing);
    ASSERT_TRUE(server.Start());
    TransportHop hop;
    EXPECT_EQ(hop.Run(server.URL("/missing")), kWebErrorHTTPError);
    EXPECT_EQ(hop.transport.WaitForCompletion(), kWebErrorHTTPError);
    EXPECT_EQ(hop.status.GetStatusCode(), 404);
    EXPECT_STREQ(hop.transport.GetErrorText().c_str(), "Not Found");
    EXPECT_EQ(hop.download->Data(), "nothing here");
    EXPECT_TRUE(hop.download->HasReceivedHeaders());
    EXPECT_STREQ(hop.download->GetContentType().c_str(), "text/x-plimo");
    EXPECT_EQ(hop.download->contentLength.load(), 12u);
    EXPECT_EQ(hop.Header("Status"), "HTTP/1.1 404 Not Found");
}

TEST(TransportiPhone, RedirectBodyIsWithheld)
{
    LoopbackHttpServer server;
    LoopbackRoute moved = Route("/old", 301, "moved body");
    moved.headers.emplace_back("Location", "http://127.0.0.1:1/new");
    server.AddRoute(moved);
    ASSERT_TRUE(server.Start());
    TransportHop hop;
    EXPECT_EQ(hop.Run(server.URL("/old")), kWebErrorOK);
    EXPECT_EQ(hop.status.GetStatusCode(), 301);
    EXPECT_EQ(hop.Header("Location"), "http://127.0.0.1:1/new");
    EXPECT_EQ(hop.download->Data(), "");
    EXPECT_EQ(hop.transport.WaitForCompletion(), kWebErrorOK);
}

TEST(TransportiPhone, OwnTimeoutCancelsASlowConnection)
{
    LoopbackHttpServer server;
    // Eight seconds of data, a byte every 200 ms: data keeps arriving well past the two seconds.
    LoopbackRoute slow = Route("/slow", 200, std::string(40, 'x').c_str());
    slow.chunkSize = 1;
    slow.chunkDelayMs = 200;
    server.AddRoute(slow);
    ASSERT_TRUE(server.Start());
    TransportHop hop;
    EXPECT_EQ(hop.Run(server.URL("/slow"), kWebMethodGet, 2000), kWebErrorTimeout);
    EXPECT_STREQ(hop.transport.GetErrorText().c_str(), "The connection timed out.");
    EXPECT_TRUE(hop.transport.IsAborted());
    EXPECT_LT(hop.download->Data().size(), 40u);
    // Sticky: the next hop does not start.
    EXPECT_EQ(hop.Run(server.URL("/slow")), kWebErrorAborted);
}

TEST(TransportiPhone, MethodTextsReachTheServer)
{
    LoopbackHttpServer server;
    server.AddRoute(Route("/m", 200, "ok"));
    ASSERT_TRUE(server.Start());
    const uint32_t methods[] = {kWebMethodGet, kWebMethodPost, kWebMethodPut, kWebMethodHead, 7};
    for (uint32_t method : methods)
    {
        TransportHop hop;
        EXPECT_EQ(hop.Run(server.URL("/m"), method), kWebErrorOK) << method;
    }
    server.Stop();
    const std::vector<LoopbackRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    const char* expected[] = {"GET", "POST", "PUT", "HEAD", "unknown"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(requests[i].method, expected[i]);
}

TEST(TransportiPhone, UploadEndingEarlySendsWhatWasReadWithItsLength)
{
    LoopbackHttpServer server;
    server.AddRoute(Route("/upload", 200, "thanks"));
    ASSERT_TRUE(server.Start());
    BytesUploadHandler* half = NewHandler<BytesUploadHandler>("0123456789", 5);
    BytesUploadHandler* failing = NewHandler<BytesUploadHandler>("abc");
    failing->failRead = true;
    {
        TransportHop hop;
        EXPECT_EQ(hop.Run(server.URL("/upload"), kWebMethodPost, 0, half), kWebErrorOK);
    }
    {
        TransportHop hop;
        EXPECT_EQ(hop.Run(server.URL("/upload"), kWebMethodPost, 0, failing), kWebErrorAborted);
    }
    half->Release();
    failing->Release();
    server.Stop();
    const std::vector<LoopbackRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, "01234");
    EXPECT_EQ(requests[0].Header("Content-Length"), "5");
}

TEST(TransportiPhone, AbortBeforeAHopMakesNoConnection)
{
    LoopbackHttpServer server;
    server.AddRoute(Route("/never", 200, "x"));
    ASSERT_TRUE(server.Start());
    TransportHop hop;
    hop.transport.Abort();
    EXPECT_EQ(hop.transport.GetError(), kWebErrorAborted);
    EXPECT_EQ(hop.Run(server.URL("/never")), kWebErrorAborted);
    EXPECT_EQ(hop.transport.GetConnection(), nullptr);
    server.Stop();
    EXPECT_TRUE(server.Requests().empty());
}

TEST(TransportiPhone, AllOnesTimeoutCompletesTheContentOnceAtFinish)
{
    LoopbackHttpServer server;
    server.AddRoute(Route("/whole", 200, "all of it"));
    ASSERT_TRUE(server.Start());
    TransportHop hop;
    EXPECT_EQ(hop.Run(server.URL("/whole"), kWebMethodGet, TransportiPhone::kNoTimeoutLimit), kWebErrorOK);
    EXPECT_EQ(hop.download->completions.load(), 1);
    EXPECT_TRUE(hop.transport.HasCompletedContent());
    TransportHop plain;
    EXPECT_EQ(plain.Run(server.URL("/whole")), kWebErrorOK);
    EXPECT_EQ(plain.download->completions.load(), 0);
    EXPECT_FALSE(plain.transport.HasCompletedContent());
}

TEST(TransportiPhone, PlatformCodesMapToRequestErrors)
{
    struct Case
    {
        int platform;
        WebRequestError error;
    };
    const Case cases[] = {
        {-999, 17}, {-1001, 14}, {-1003, 7},  {-1004, 8},  {-1007, 18}, {-1009, 38}, {-1010, 30},
        {-1015, 26}, {-1016, 26}, {-1102, 12}, {-1200, 16}, {-1201, 23}, {-1206, 23}, {-3003, 11},
        {-72007, 14}, {122, 27},  {300, 20},   {303, 32},   {305, 5},    {306, 6},    {-1, 2},
        {0, 2},      {-1207, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapPlatformError(c.platform), c.error) << c.platform;
}

TEST(EstimateRemainingDownloadTime, RemainingBytesAtTheRateSoFar)
{
    struct Case
    {
        int32_t received;
        int32_t total;
        double start;
        double now;
        double expected;
    };
    const Case cases[] = {
        {1000, 5000, 10.0, 12.0, 8.0},
        // Within the first tenth of a second the elapsed time counts as 0.1 s (and never runs backwards).
        {1000, 2000, 5.0, 5.05, 0.1},
        {1000, 2000, 5.0, 4.0, 0.1},
        // More than the total: nothing left.
        {6000, 5000, 0.0, 2.0, 0.0},
        {INT32_MAX, INT32_MIN, 0.0, 1.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(EstimateRemainingDownloadTime(c.received, c.total, c.start, c.now), c.expected)
            << c.received << " of " << c.total;
    EXPECT_EQ(EstimateRemainingDownloadTime(0, 100, 0.0, 1.0), INFINITY);
}
