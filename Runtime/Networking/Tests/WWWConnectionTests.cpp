#include "Platform/WWWConnection/WWWConnection.h"
#include "Platform/WWWConnection/WWWOperationQueue.h"
#include "Runtime/Networking/Testing/LoopbackHttpServer.h"
#include "Runtime/Networking/Tests/WebRequestTestSupport.h"
#include "Runtime/Networking/WebRequest/TransportiPhone.h"


#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Records what a connection reports and on which queue.
class ConnectionRecorder : public WWWConnectionClient
{
public:
    void OnResponse(int status, int64_t expected, const char* headerText) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        statuses.push_back(status);
        expectedLength = expected;
        headers = headerText != nullptr ? headerText : "<none>";
        queue = WWWOperationQueue::Current();
    }
    void OnHTTPError(int status, const char* reason) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        httpError = status;
        reasonText = reason;
    }
    void OnReceiveData(const void* bytes, int32_t length, int32_t) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        body.append(static_cast<const char*>(bytes), size_t(length));
    }
    void OnSendProgress(int64_t) override {}
    void OnFailure(int code, const char* description) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        failure = code;
        failureText = description != nullptr ? description : "";
    }
    void OnFinish() override { ++finishes; }

    std::mutex mutex;
    std::vector<int> statuses;
    int64_t expectedLength = -1;
    std::string headers;
    std::string body;
    int httpError = 0;
    std::string reasonText;
    int failure = 0;
    std::string failureText;
    std::atomic<int> finishes{0};
    WWWOperationQueue* queue = nullptr;
};

std::vector<std::string> s_LogLines;
std::mutex s_LogMutex;
void RecordLogLine(const char* line)
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    s_LogLines.push_back(line);
}

struct LogSinkScope
{
    LogSinkScope()
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        s_LogLines.clear();
        SetWWWSystemLogSink(&RecordLogLine);
    }
    ~LogSinkScope() { SetWWWSystemLogSink(nullptr); }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        return s_LogLines;
    }
};

PlimoWWWConnectionDelegate* RunConnection(ConnectionRecorder& recorder, const std::string& url,
                                          const char* method = "GET")
{
    PlimoWWWConnectionDelegate* connection = WWWCreateConnection(&recorder, method, nullptr, 0, url.c_str());
    WWWStartConnection(connection, nullptr, 0, true, 0);
    return connection;
}

std::string Run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        output += buffer;
    pclose(pipe);
    return output;
}
} // namespace

TEST(WWWConnection, CredentialsLeaveTheURLAndTheQueryStays)
{
    struct Case
    {
        const char* url;
        const char* expectedURL;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"http://ann:s%40cret@127.0.0.1:8080/path/file.txt#part", "http://127.0.0.1:8080/path/file.txt#part", "ann",
         "s@cret"},
        {"https://bob:pw@example.com/a?x=1&y=2", "https://example.com/a?x=1&y=2", "bob", "pw"},
        {"http://127.0.0.1:8080/plain?q=1", "http://127.0.0.1:8080/plain?q=1", "", ""},
    };
    LogSinkScope log;
    ConnectionRecorder recorder;
    for (const Case& c : cases)
    {
        PlimoWWWConnectionDelegate* connection = WWWCreateConnection(&recorder, "GET", nullptr, 0, c.url);
        EXPECT_EQ(connection->GetURL(), c.expectedURL);
        EXPECT_EQ(connection->GetUser(), c.user);
        EXPECT_EQ(connection->GetPassword(), c.password);
        WWWDestroyConnection(connection);
    }
    for (const std::string& line : log.Lines())
    {
        EXPECT_EQ(line.find("cret"), std::string::npos);
        EXPECT_EQ(line.find("127.0.0.1"), std::string::npos);
    }
}

TEST(WWWConnection, PlainHTTPWarnsOncePerConnectionInAnyLetterCase)
{
    LogSinkScope log;
    ConnectionRecorder recorder;
    for (const char* url : {"http://127.0.0.1/", "HTTP://127.0.0.1/", "HtTp://127.0.0.1/", "https://127.0.0.1/",
                            "file:///tmp/none"})
        WWWDestroyConnection(WWWCreateConnection(&recorder, "GET", nullptr, 0, url));
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines)
        EXPECT_EQ(line, kWWWPlainHTTPWarning);
}

TEST(WWWConnection, RelativeRedirectIsReportedAbsoluteAndNotFollowed)
{
    LoopbackHttpServer server;
    LoopbackRoute redirect;
    redirect.path = "/from";
    redirect.status = 302;
    redirect.headers.emplace_back("Location", "/to?x=1");
    redirect.body = "moved";
    server.AddRoute(redirect);
    server.AddRoute(Route("/to", 200, "arrived"));
    ASSERT_TRUE(server.Start());

    ConnectionRecorder recorder;
    PlimoWWWConnectionDelegate* connection = RunConnection(recorder, server.URL("/from"));
    EXPECT_TRUE(connection->IsDone());
    EXPECT_EQ(recorder.statuses, std::vector<int>{302});
    EXPECT_NE(recorder.headers.find("Status: HTTP/1.1 302 Found\n"), std::string::npos) << recorder.headers;
    EXPECT_NE(recorder.headers.find("Location: " + server.URL("/to?x=1") + "\n"), std::string::npos)
        << recorder.headers;
    EXPECT_EQ(recorder.finishes.load(), 0);
    WWWDestroyConnection(connection);
    server.Stop();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/from");
}

TEST(WWWConnection, ChallengeIsAnsweredOnceWithTheURLCredentials)
{
    LoopbackHttpServer server;
    LoopbackRoute guarded = Route("/guarded", 200, "secret content");
    guarded.basicUser = "ann";
    guarded.basicPassword = "right";
    server.AddRoute(guarded);
    ASSERT_TRUE(server.Start());
    const std::string base = server.URL("/guarded");
    const std::string hostAndPath = base.substr(std::string("http://").size());

    ConnectionRecorder good;
    WWWDestroyConnection(RunConnection(good, "http://ann:right@" + hostAndPath));
    EXPECT_EQ(good.statuses, std::vector<int>{200});
    EXPECT_EQ(good.body, "secret content");

    ConnectionRecorder wrong;
    WWWDestroyConnection(RunConnection(wrong, "http://ann:wrong@" + hostAndPath));
    EXPECT_EQ(wrong.statuses, std::vector<int>{401});
    EXPECT_EQ(wrong.httpError, 401);
    EXPECT_EQ(wrong.reasonText, "Unauthorized");
    server.Stop();

    const std::vector<LoopbackRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    EXPECT_EQ(requests[1].Header("Authorization"), "Basic " + LoopbackBase64("ann:right"));
    EXPECT_FALSE(requests[2].HasHeader("Authorization"));
    EXPECT_EQ(requests[3].Header("Authorization"), "Basic " + LoopbackBase64("ann:wrong"));
    for (const LoopbackRequest& request : requests)
        EXPECT_EQ(request.target, "/guarded");
}

TEST(WWWConnection, WaitAfterTheConnectionFinishedReturnsAtOnce)
{
    LoopbackHttpServer server;
    LoopbackRoute quick = Route("/quick", 200, "hello");
    quick.headers.emplace_back("Content-Type", "text/plain");
    server.AddRoute(quick);
    ASSERT_TRUE(server.Start());
    ConnectionRecorder recorder;
    PlimoWWWConnectionDelegate* connection = RunConnection(recorder, server.URL("/quick"));
    ASSERT_TRUE(connection->IsDone());
    WWWWaitForConnection(connection);
    WWWWaitForConnection(connection);
    EXPECT_EQ(recorder.body, "hello");
    EXPECT_EQ(recorder.expectedLength, 5);
    EXPECT_EQ(recorder.finishes.load(), 1);
    EXPECT_NE(recorder.headers.find("Content-Type: text/plain\n"), std::string::npos);
    EXPECT_EQ(recorder.queue, &GetWWWWebOperationQueue());
    WWWDestroyConnection(connection);
}

TEST(WWWConnection, FileURLsRunOnTheFileQueue)
{
    char path[] = "/tmp/plimo-www-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "file bytes", 10), 10);
    close(fd);
    ConnectionRecorder recorder;
    WWWDestroyConnection(RunConnection(recorder, std::string("file://") + path));
    unlink(path);
    EXPECT_EQ(recorder.queue, &GetWWWFileOperationQueue());
    EXPECT_EQ(recorder.statuses, std::vector<int>{200});
    EXPECT_EQ(recorder.headers, "<none>");
    EXPECT_EQ(recorder.body, "file bytes");
    EXPECT_STREQ(GetWWWFileOperationQueue().GetName(), "com.plimo.player.FileOperationQueue");
    EXPECT_STREQ(GetWWWWebOperationQueue().GetName(), "com.plimo.player.WebOperationQueue");
    EXPECT_EQ(GetWWWWebOperationQueue().GetMaxConcurrent(), 5 * GetWWWFileOperationQueue().GetMaxConcurrent());

    ConnectionRecorder missing;
    WWWDestroyConnection(RunConnection(missing, "file:///nonexistent/plimo/none.txt"));
    EXPECT_EQ(missing.failure, kWWWErrorNoPermissionsToReadFile);
    EXPECT_EQ(MapPlatformError(missing.failure), kWebErrorReadError);
    EXPECT_EQ(missing.finishes.load(), 1);
}

TEST(WWWConnection, CurlResultsMapToThePlatformCodes)
{
    struct Case
    {
        int curl;
        int platform;
        WebRequestError error;
    };
    const Case cases[] = {
        {42, -999, 17},  {28, -1001, 14}, {6, -1003, 7},    {7, -1004, 8},     {45, -1009, 38},
        {61, -1015, 26}, {37, -1102, 12}, {35, -1200, 16},  {60, -1202, 23},   {90, -1202, 23},
        {23, -3003, 11}, {3, 305, 5},     {56, 56, 2},      {1, 1, 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(WWWPlatformErrorFromCurl(c.curl), c.platform) << c.curl;
        EXPECT_EQ(MapPlatformError(WWWPlatformErrorFromCurl(c.curl)), c.error) << c.curl;
    }
}

// A connection waiting on a server that never answers: the cleanup stops the transfer, and once it
// returns the queue's job has let the connection go, so the owner's release is the last.
TEST(WWWConnection, CleanupStopsATransferWaitingOnASilentServer)
{
    LoopbackHttpServer server;
    LoopbackRoute silent;
    silent.path = "/silent";
    silent.silent = true;
    server.AddRoute(silent);
    ASSERT_TRUE(server.Start());
    ConnectionRecorder recorder;
    PlimoWWWConnectionDelegate* connection =
        WWWCreateConnection(&recorder, "GET", nullptr, 0, server.URL("/silent").c_str());
    WWWStartConnection(connection, nullptr, 0, false, 0);
    for (int tries = 0; tries < 6000 && server.Requests().empty(); ++tries)
        usleep(10000);
    ASSERT_EQ(server.Requests().size(), 1u);
    connection->Cleanup();
    EXPECT_EQ(connection->GetRefCount(), 1);
    EXPECT_TRUE(connection->IsDone());
    WWWDestroyConnection(connection);
    EXPECT_TRUE(recorder.statuses.empty());
    EXPECT_EQ(recorder.finishes.load(), 0);
    server.Stop();
}

TEST(WWWConnection, RefusedPortFailsWithCannotConnect)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.Start());
    const std::string url = server.URL("/");
    server.Stop(); // the port is closed now
    ConnectionRecorder recorder;
    WWWDestroyConnection(RunConnection(recorder, url));
    EXPECT_EQ(recorder.failure, kWWWErrorCannotConnectToHost);
    EXPECT_TRUE(recorder.statuses.empty());
}

// A TLS server from openssl s_server with a certificate made for this run.
class TLSServer
{
public:
    bool Start()
    {
        char folder[] = "/tmp/plimo-tls-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return false;
        m_Folder = folder;
        const std::string key = m_Folder + "/key.pem";
        const std::string cert = m_Folder + "/cert.pem";
        Run("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
            "subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " 2>/dev/null");
        pin = "sha256//" + Run("openssl x509 -in " + cert +
                               " -pubkey -noout | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary "
                               "| openssl base64 -A");
        // The system picks the port; s_server names it once it listens.
        const std::string log = m_Folder + "/server.log";
        m_Pid = Run("sh -c 'openssl s_server -www -accept 127.0.0.1:0 -cert " + cert + " -key " + key + " >" + log +
                    " 2>&1 & echo $!'");
        while (!m_Pid.empty() && (m_Pid.back() == '\n' || m_Pid.back() == '\r'))
            m_Pid.pop_back();
        for (int tries = 0; tries < 6000; ++tries)
        {
            std::ifstream in(log);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const size_t accept = text.find("ACCEPT 127.0.0.1:");
            if (accept != std::string::npos && text.find('\n', accept) != std::string::npos)
            {
                port = uint16_t(std::atoi(text.c_str() + accept + std::strlen("ACCEPT 127.0.0.1:")));
                return port != 0 && !pin.empty();
            }
            usleep(10000);
        }
        return false;
    }
    ~TLSServer()
    {
        if (!m_Pid.empty())
            Run("kill " + m_Pid + " 2>/dev/null");
        if (!m_Folder.empty())
            Run("rm -rf " + m_Folder);
    }
    std::string URL() const { return "https://127.0.0.1:" + std::to_string(port) + "/"; }

    std::string pin;
    uint16_t port = 0;

private:
    std::string m_Folder;
    std::string m_Pid;
};

TEST(WWWConnection, UntrustedCertificateFailsAndThePinnedKeyIsAcceptedForItsHost)
{
    TLSServer tls;
    ASSERT_TRUE(tls.Start());
    while (!tls.pin.empty() && (tls.pin.back() == '\n' || tls.pin.back() == '\r'))
        tls.pin.pop_back();

    ConnectionRecorder untrusted;
    WWWDestroyConnection(RunConnection(untrusted, tls.URL()));
    EXPECT_EQ(untrusted.failure, kWWWErrorServerCertificateUntrusted) << untrusted.failureText;
    EXPECT_EQ(MapPlatformError(untrusted.failure), kWebErrorCertificateError);
    EXPECT_TRUE(untrusted.statuses.empty());

    // A pin for another host changes nothing; a wrong pin for this host is refused.
    ConnectionRecorder otherHost;
    PlimoWWWConnectionDelegate* connection = WWWCreateConnection(&otherHost, "GET", nullptr, 0, tls.URL().c_str());
    connection->AcceptPinnedKeyForHost("localhost", tls.pin.c_str());
    WWWStartConnection(connection, nullptr, 0, true, 0);
    WWWDestroyConnection(connection);
    EXPECT_EQ(otherHost.failure, kWWWErrorServerCertificateUntrusted);

    ConnectionRecorder wrongPin;
    connection = WWWCreateConnection(&wrongPin, "GET", nullptr, 0, tls.URL().c_str());
    connection->AcceptPinnedKeyForHost("127.0.0.1", "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    WWWStartConnection(connection, nullptr, 0, true, 0);
    WWWDestroyConnection(connection);
    EXPECT_EQ(wrongPin.failure, kWWWErrorServerCertificateUntrusted);

    ConnectionRecorder pinned;
    connection = WWWCreateConnection(&pinned, "GET", nullptr, 0, tls.URL().c_str());
    connection->AcceptPinnedKeyForHost("127.0.0.1", tls.pin.c_str());
    WWWStartConnection(connection, nullptr, 0, true, 0);
    WWWDestroyConnection(connection);
    EXPECT_EQ(pinned.failure, 0) << pinned.failureText;
    EXPECT_EQ(pinned.statuses, std::vector<int>{200});
    EXPECT_FALSE(pinned.body.empty());
}
