/*
 * Drives the REST client and its download sinks against servers on the loopback interface, and
 * checks what reaches the wire, what lands on disk and which state is left. The web request layer
 * is started once for the suite, while each test owns its servers, so routes are registered and
 * the server started before a request goes out. One kind of server answers from a route table; the
 * other sends the bytes a test hands it, which lets a test look at a transfer half way. Requests
 * run asynchronously, so tests poll the done flags of client and sink before they read final
 * results.
 */
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/Networking/CloudWebServices/RestClient.h"
#include "Runtime/Networking/CloudWebServices/RestDownloader.h"
#include "Runtime/Networking/CloudWebServices/Tests/CloudDeliveryTestSupport.h"
#include "Runtime/Networking/WebRequest/PlimoWebRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

using namespace PlimoEngine::CloudWebService;
using cloudtest::Str;

namespace
{
class CountingListener : public IRestDownloaderListener
{
public:
    void OnDownloadDone(RestDownloader&) override { ++calls; }
    // Atomic, so that the count may be raised on one thread while the test reads it on another.
    std::atomic<int> calls{0};
};

class RestClientTest : public fstest::FileSystemTest
{
protected:
    static void SetUpTestSuite() { cloudtest::SetUpWebRequests(); }
    static void TearDownTestSuite() { cloudtest::TearDownWebRequests(); }

    // Returns void because a failing ASSERT_TRUE expands to a bare return. Routes are added before
    // Start, so the server never runs with only part of its table.
    void StartServer(const std::vector<LoopbackRoute>& routes)
    {
        for (const LoopbackRoute& route : routes)
            m_Server.AddRoute(route);
        ASSERT_TRUE(m_Server.Start());
    }
    // Sets only the fields that most routes need. Truncation and repetition (closeAfterBytes,
    // repeatBodyTo) are set by the test on the returned copy.
    static LoopbackRoute Answer(const char* path, int status, const char* body,
                                std::vector<std::pair<std::string, std::string>> headers = {})
    {
        LoopbackRoute route;
        route.path = path;
        route.status = status;
        route.body = body;
        route.headers = std::move(headers);
        return route;
    }
    // Runs a download to its end, as the service handler polls it.
    static bool Finish(WebRestFileDownloader& downloader)
    {
        // The URL and the target file have to be set by now, since the request starts here.
        downloader.GetClient().Get();
        return cloudtest::WaitUntil(
            [&] {
                // The sink and the client can finish at different moments, so both are waited for.
                // A call that never got a request has no client state to wait on, and the sink
                // alone decides.
                return downloader.IsDone() &&
                       (!downloader.GetClient().HasRequest() || downloader.GetClient().IsDone());
            });
    }

    // GoogleTest builds a new fixture object for each test, so routes and recorded requests do not
    // carry over.
    LoopbackHttpServer m_Server;
};
} // namespace

TEST_F(RestClientTest, PostSendsTheBorrowedBodyWithTheClientsHeaders)
{
    StartServer({Answer("/post", 200, "ignored")});
    CountingListener listener;
    // The client reports to the sink and the sink to the listener, so one count in the listener
    // stands for one finished request.
    RestDownloader sink(&listener);
    WebRequestRestClient client;
    client.SetListener(&sink);
    client.SetUrl(core::string(m_Server.URL("/post").c_str()));
    const std::string body = R"({"events":[1,2]})";
    // Only a pointer and a length are passed, so the string stays in scope for both posts of this
    // test.
    client.SetBody(body.data(), body.size());
    client.SetRequestHeader("Content-Type", "application/json");
    client.SetRequestHeader("event_count", "2");
    // The request's rules refuse this one: it is left out and the post goes on.
    client.SetRequestHeader("Content-Length", "1");
    client.Post();
    ASSERT_TRUE(cloudtest::WaitUntil([&] { return client.IsDone() && sink.IsDone(); }));
    EXPECT_FALSE(sink.IsFailed());
    EXPECT_EQ(listener.calls.load(), 1);
    EXPECT_EQ(client.GetResponseCode(), 200);

    const std::vector<LoopbackRequest> seen = m_Server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, body);
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].Header("event_count"), "2");
    // The length sent is that of the 16-byte body, not the 1 that was asked for above.
    EXPECT_EQ(seen[0].Header("Content-Length"), std::to_string(body.size()));

    // The client keeps its headers and sends them again on the next request.
    client.Post();
    ASSERT_TRUE(cloudtest::WaitUntil([&] { return client.IsDone(); }));
    ASSERT_EQ(m_Server.Requests().size(), 2u);
    EXPECT_EQ(m_Server.Requests()[1].Header("event_count"), "2");
}

TEST_F(RestClientTest, OnlyTheExactContentTypeNameSetsTheBodyType)
{
    WebRequestRestClient client;
    // Header lookup ignores case but the body type does not: this call stores a header that can be
    // found as Content-Type, and GetContentType still stays empty.
    client.SetRequestHeader("content-type", "text/plain");
    EXPECT_TRUE(client.GetContentType().empty());
    ASSERT_NE(client.GetRequestHeader("Content-Type"), nullptr);
    EXPECT_EQ(*client.GetRequestHeader("Content-Type"), "text/plain");
    client.SetRequestHeader("Content-Type", "application/json");
    EXPECT_EQ(client.GetContentType(), "application/json");
    // The second call replaced the value under the same name, so the lower-case lookup sees the
    // new one too.
    EXPECT_EQ(*client.GetRequestHeader("content-type"), "application/json");
    // A header that was not set gives null, so a caller has to test the pointer before reading
    // through it.
    EXPECT_EQ(client.GetRequestHeader("Accept"), nullptr);
}

TEST_F(RestClientTest, TheCodeAndProgressOfARequestInFlight)
{
    cloudtest::HeldServer server;
    WebRestFileDownloader downloader;
    ASSERT_TRUE(downloader.Prepare(core::string(Path("held.txt").c_str())));
    WebRequestRestClient& client = downloader.GetClient();
    // With no request made yet the code is 0, the same value as for a request that has had no
    // answer.
    EXPECT_EQ(client.GetResponseCode(), 0);
    client.SetUrl(core::string(server.URL("/held").c_str()));
    client.Get();
    ASSERT_TRUE(server.Accept());
    // No answer yet: 0, and not kept.
    EXPECT_EQ(client.GetResponseCode(), 0);
    EXPECT_FALSE(client.IsDone());

    // No length announced: half way until the end.
    server.Send("HTTP/1.0 200 OK\r\nETag: \"v1\"\r\n\r\nfirst part ");
    PlimoWebRequest* request = client.GetRequest();
    // Body bytes arrive after the status line and the headers, so once some are counted the code
    // and the progress can be checked without a race.
    ASSERT_TRUE(cloudtest::WaitUntil([&] { return request->GetDownloadedBytes() > 0; }));
    EXPECT_FLOAT_EQ(request->GetDownloadProgress(), 0.5f);
    EXPECT_EQ(client.GetResponseCode(), 200);
    server.Send("second part");
    // An HTTP/1.0 answer without a Content-Length ends when the connection closes, so this is what
    // completes the body.
    server.Close();
    ASSERT_TRUE(cloudtest::WaitUntil([&] { return downloader.IsDone() && client.IsDone(); }));
    EXPECT_FLOAT_EQ(request->GetDownloadProgress(), 1.0f);
    EXPECT_FALSE(downloader.IsFailed());
    EXPECT_EQ(fstest::ReadFile(Path("held.txt")), "first part second part");
    downloader.CheckETag();
    // The tag keeps its quotes, because If-None-Match has to send it back exactly as it came.
    EXPECT_EQ(downloader.GetETag(), "\"v1\"");
    EXPECT_TRUE(downloader.IsChanged());
}

// Revalidation: the file of the last download stays unless a 2xx answer brings a body.
TEST_F(RestClientTest, RevalidatedDownloadsKeepTheLastGoodFile)
{
    LoopbackRoute cut =
        Answer("/cut", 200, "{ \"enabled\": true, \"padding\": \"0123456789\" }", {{"ETag", "\"cut\""}});
    // The connection closes after 5 bytes, well short of the body's full length.
    cut.closeAfterBytes = 5;
    StartServer({Answer("/not-modified", 304, "", {{"ETag", "\"abc\""}}), Answer("/no-etag", 200, "fresh"),
                 Answer("/server-error", 500, "<html>error page</html>", {{"ETag", "\"err\""}}),
                 Answer("/new", 200, "new content", {{"ETag", "\"def\""}}), cut,
                 Answer("/moved-with-body", 203, "proxy's copy", {{"ETag", "\"203\""}})});
    struct Case
    {
        const char* name;
        const char* path;
        const char* ifNoneMatch; // null: no header
        const char* fileAfter;
        const char* etag;
        // Empty unless the tag describes the file now on disk. The 500 row shows the difference:
        // its answer carries a tag, but the kept file is not what that tag names.
        const char* wholeFileETag; // what goes with the file to the service's listener
        // True for the 500 and the cut answer as well, so it says nothing about a new file unless
        // failed is false.
        bool changed;
        bool failed;
        int code;
    };
    const Case cases[] = {
        {"304 without body", "/not-modified", "\"abc\"", "last good", "\"abc\"", "\"abc\"", false, false,
         304},
        {"no ETag", "/no-etag", nullptr, "fresh", "", "", true, false, 200},
        {"error page", "/server-error", "\"abc\"", "last good", "\"err\"", "", true, true, 500},
        {"new version", "/new", "\"abc\"", "new content", "\"def\"", "\"def\"", true, false, 200},
        {"cut short of its announced length", "/cut", "\"abc\"", "last good", "\"cut\"", "", true, true, 200},
        {"a 2xx answer of its own", "/moved-with-body", "\"abc\"", "proxy's copy", "\"203\"", "\"203\"", true,
         false, 203},
    };
    for (const Case& c : cases)
    {
        const std::string file = Path("config.json");
        // Each case starts from the same old content, so a file left by the case before cannot
        // make it pass.
        fstest::WriteFile(file, "last good");
        WebRestFileDownloader downloader;
        downloader.GetClient().SetUrl(core::string(m_Server.URL(c.path).c_str()));
        if (c.ifNoneMatch != nullptr)
            downloader.GetClient().SetRequestHeader("If-None-Match", c.ifNoneMatch);
        // Prepare runs with the old file in place and has to leave its content alone, or the 304
        // case would lose it.
        ASSERT_TRUE(downloader.Prepare(core::string(file.c_str()))) << c.name;
        ASSERT_TRUE(Finish(downloader)) << c.name;
        downloader.CheckETag();
        EXPECT_EQ(fstest::ReadFile(file), c.fileAfter) << c.name;
        EXPECT_EQ(Str(downloader.GetETag()), c.etag) << c.name;
        EXPECT_EQ(Str(downloader.GetWholeFileETag()), c.wholeFileETag) << c.name;
        // No side file may stay beside the target, whether or not the answer replaced it.
        EXPECT_FALSE(fstest::PathExists(file + RestFileDownloader::kSideFileSuffix)) << c.name;
        EXPECT_EQ(downloader.IsChanged(), c.changed) << c.name;
        EXPECT_EQ(downloader.IsFailed(), c.failed) << c.name;
        EXPECT_EQ(downloader.GetClient().GetResponseCode(), c.code) << c.name;
    }
}

// While an answer arrives the file of the last download stays whole; a body shorter than the length it
// announced never replaces it, and a complete one does.
TEST_F(RestClientTest, ADownloadReplacesTheFileOnlyWhenItsAnswerIsWhole)
{
    const std::string file = Path("config");
    // Both answers carry the same 13-byte body and differ in the length they announce: 13 makes
    // the body whole, 1000000 leaves it short when the connection closes.
    const struct
    {
        const char* name;
        std::string answer;
        const char* fileAfter;
        bool failed;
    } cases[] = {
        {"14 bytes of an announced 1000000",
         "HTTP/1.0 200 OK\r\nContent-Length: 1000000\r\nETag: \"big\"\r\n\r\n{ \"enabled\": ", "last good",
         true},
        {"a whole answer", "HTTP/1.0 200 OK\r\nContent-Length: 13\r\nETag: \"new\"\r\n\r\n{ \"enabled\": ",
         "{ \"enabled\": ", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fstest::WriteFile(file, "last good");
        cloudtest::HeldServer server;
        WebRestFileDownloader downloader;
        downloader.GetClient().SetUrl(core::string(server.URL("/config").c_str()));
        ASSERT_TRUE(downloader.Prepare(core::string(file.c_str())));
        downloader.GetClient().Get();
        ASSERT_TRUE(server.Accept());
        // Holding back the last 6 bytes stops the transfer in the middle of the body, with the
        // headers and 7 of its 13 bytes sent.
        server.Send(c.answer.substr(0, c.answer.size() - 6));
        PlimoWebRequest* request = downloader.GetClient().GetRequest();
        ASSERT_TRUE(cloudtest::WaitUntil([&] { return request->GetDownloadedBytes() > 0; }));
        EXPECT_EQ(fstest::ReadFile(file), "last good") << "the answer is under way";
        server.Send(c.answer.substr(c.answer.size() - 6));
        server.Close();
        ASSERT_TRUE(
            cloudtest::WaitUntil([&] { return downloader.IsDone() && downloader.GetClient().IsDone(); }));
        downloader.CheckETag();
        EXPECT_EQ(downloader.IsFailed(), c.failed);
        EXPECT_EQ(fstest::ReadFile(file), c.fileAfter);
        // The tag is passed on only together with a file that was replaced; the failed case had a
        // tag as well and gives an empty one.
        EXPECT_EQ(Str(downloader.GetWholeFileETag()), c.failed ? "" : "\"new\"");
        EXPECT_FALSE(fstest::PathExists(file + RestFileDownloader::kSideFileSuffix));
    }
}

TEST_F(RestClientTest, WithoutAWebRequestTheCallFailsAtOnce)
{
    CountingListener listener;
    RestDownloader sink(&listener);
    WebRequestRestClient client;
    client.SetListener(&sink);
    client.SetUrl(core::string("http://127.0.0.1:1/never"));
    // The manager is down just for this one post, so no request can be made. It is started again
    // at once because the other tests of the suite share it.
    PlimoWebRequestManager::Get()->Shutdown();
    client.Post();
    PlimoWebRequestManager::Get()->Initialize();
    // There is no wait here: the failure has to be reported before Post returns, and the listener
    // still gets its one call.
    EXPECT_TRUE(sink.IsDone());
    EXPECT_TRUE(sink.IsFailed());
    EXPECT_EQ(listener.calls.load(), 1);
    EXPECT_FALSE(client.HasRequest());
    EXPECT_EQ(client.GetResponseCode(), 0);
}

// A post may still be under way when its client and the owner of the body are gone (a service handler
// freed at quit): a later hop, here a 307 that sends the body again, still sends it as it was given.
TEST_F(RestClientTest, APostOutlivesItsClientAndTheBodyItWasGiven)
{
    cloudtest::HeldServer server;
    const std::string expected = "{\"common\":{\"session\":1}}\n{\"e\":1}\n";
    // On the heap, so that the test can overwrite and free the body while the request is still
    // under way.
    char* lent = new char[expected.size()];
    std::memcpy(lent, expected.data(), expected.size());
    {
        WebRequestRestClient client;
        client.SetUrl(core::string(server.URL("/events").c_str()));
        client.SetBody(lent, expected.size());
        client.SetRequestHeader("Content-Type", "application/json");
        client.Post();
        ASSERT_TRUE(server.Accept());
        // The whole first body has to arrive before the scope ends, so that what is tested is the
        // second hop and not an interrupted first one.
        EXPECT_EQ(server.Receive(expected.size()), expected);
    }
    // Overwriting before the free makes a late read of the lent memory show up as wrong bytes
    // instead of passing on leftover text.
    std::memset(lent, 'x', expected.size());
    delete[] lent;
    // A 307 keeps the method and the body, so the next hop has to send the same bytes again.
    server.Send("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + server.URL("/again") +
                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    server.Close();
    // The redirect is resolved on the main thread.
    ASSERT_TRUE(cloudtest::WaitUntil([&] { return server.HasCaller(); }));
    ASSERT_TRUE(server.Accept());
    EXPECT_EQ(server.Receive(expected.size()), expected);
    server.Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    server.Close();
}

TEST_F(RestClientTest, UploadReadsOfTheBorrowedBody)
{
    WebRequestUploadHandler* empty = PLIMO_NEW(WebRequestUploadHandler, kMemWebRequest)(nullptr, 0);
    char buffer[8];
    // A handler without a body answers 0xFFFFFFFF, while one that has been read to its end answers
    // 0, as the last read below shows.
    EXPECT_EQ(empty->Read(buffer, 1, sizeof(buffer)), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(empty->GetProgress(), 1.0f);
    empty->Release();

    const char body[] = "0123456789";
    WebRequestUploadHandler* upload = PLIMO_NEW(WebRequestUploadHandler, kMemWebRequest)(body, 10);
    // Element size and count are multiplied and the result is in bytes: 2 * 3 asks for 6 of the
    // 10, leaving 4 and a progress of 0.6.
    EXPECT_EQ(upload->Read(buffer, 2, 3), 6u);
    EXPECT_EQ(std::string(buffer, 6), "012345");
    EXPECT_EQ(upload->GetRemaining(), 4u);
    EXPECT_FLOAT_EQ(upload->GetProgress(), 0.6f);
    // Asks for 8 bytes with 4 left, so the read is short and stays within the body.
    EXPECT_EQ(upload->Read(buffer, 1, 8), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(upload->Read(buffer, 1, 8), 0u);
    upload->Rewind();
    EXPECT_EQ(upload->GetBytesSent(), 0u);
    EXPECT_EQ(upload->GetRemaining(), 10u);
    upload->Release();
}

TEST_F(RestClientTest, AFileThatCannotBeOpenedRefusesEveryChunk)
{
    // The test makes neither folder, so Prepare has to create them along with the file.
    const std::string file = Path("sub/folder/target.bin");
    RestFileDownloader downloader;
    ASSERT_TRUE(downloader.Prepare(core::string(file.c_str())));
    EXPECT_TRUE(fstest::PathExists(file));
    // Something else takes the path before the first bytes arrive.
    ASSERT_TRUE(DeleteFileOrDirectory(core::string(file.c_str())));
    ASSERT_TRUE(CreateDirectoryAtPath(core::string(file.c_str())));
    // Taking 0 of the 3 offered bytes is how the sink refuses a chunk.
    EXPECT_EQ(downloader.OnReceiveData("abc", 3), 0u);
    EXPECT_TRUE(downloader.HasOpenFailed());
    // Even once the path could be opened again, the rest of this transfer is refused.
    ASSERT_TRUE(DeleteFileOrDirectory(core::string(file.c_str())));
    EXPECT_EQ(downloader.OnReceiveData("def", 3), 0u);
    EXPECT_FALSE(fstest::PathExists(file));
    // A refused transfer still has to be completed before it counts as done.
    downloader.OnComplete();
    EXPECT_TRUE(downloader.IsDone());
    EXPECT_EQ(downloader.GetBytesWritten(), 0u);

    // A folder in the way is refused at preparation.
    ASSERT_TRUE(CreateDirectoryAtPath(core::string(file.c_str())));
    RestFileDownloader second;
    EXPECT_FALSE(second.Prepare(core::string(file.c_str())));
}

TEST_F(RestClientTest, HostileAnswersEndTheTransfer)
{
    LoopbackRoute cut = Answer("/cut", 200, "0123456789");
    // The 10-byte body is repeated up to 100000 bytes, and the connection closes after 5000 of
    // them.
    cut.repeatBodyTo = 100000;
    cut.closeAfterBytes = 5000;
    LoopbackRoute huge = Answer("/huge", 200, "0123456789abcdef");
    huge.repeatBodyTo = 100u * 1024u * 1024u;
    StartServer({cut, huge});

    WebRestFileDownloader closed;
    closed.GetClient().SetUrl(core::string(m_Server.URL("/cut").c_str()));
    ASSERT_TRUE(closed.Prepare(core::string(Path("cut.bin").c_str())));
    ASSERT_TRUE(Finish(closed));
    EXPECT_TRUE(closed.IsFailed());
    // An upper bound only, since fewer bytes than the server sent may have been written when the
    // connection broke.
    EXPECT_LE(closed.GetBytesWritten(), 5000u);

    // The target cannot be written: the 100 MB body is refused chunk by chunk, never kept.
    const std::string blocked = Path("blocked");
    WebRestFileDownloader refused;
    refused.GetClient().SetUrl(core::string(m_Server.URL("/huge").c_str()));
    // Prepare has to succeed first. The folder is put in its place afterwards, so the failure
    // comes when the body's first bytes need the file.
    ASSERT_TRUE(refused.Prepare(core::string(blocked.c_str())));
    ASSERT_TRUE(DeleteFileOrDirectory(core::string(blocked.c_str())));
    ASSERT_TRUE(CreateDirectoryAtPath(core::string(blocked.c_str())));
    ASSERT_TRUE(Finish(refused));
    EXPECT_TRUE(refused.HasOpenFailed());
    EXPECT_EQ(refused.GetBytesWritten(), 0u);
}
