#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

// A script's web request through the real player against the test server program: the first answer
// is a redirect the request follows itself, the second the body the script's handler receives.

namespace
{
fs::path WebRequestBundle(const std::string& name, const std::string& url, const std::string& pinnedKey = "",
                          int quitInFlightMs = 0)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("WebRequestScript", R"(,
    {"name": "url", "type": "string", "value": ")" + url + R"("},
    {"name": "pinnedKey", "type": "string", "value": ")" + pinnedKey + R"("},
    {"name": "quitInFlightMs", "type": "int", "value": )" + std::to_string(quitInFlightMs) + "}"));
    return MakeBundle(name, files, false);
}

// The test server program, started with its routes; a TLS one names the key the script pins.
struct WebRequestServerProgram
{
    FILE* pipe = nullptr;
    unsigned port = 0;
    std::string pin;
    fs::path requests;

    bool Start(const std::string& name, const std::string& routes, bool tls)
    {
        requests = fs::path(PLIMO_TEST_SCRATCH) / (name + "Requests.txt");
        fs::create_directories(requests.parent_path());
        fs::remove(requests);
        const std::string command = std::string(PLIMO_TEST_HTTP_SERVER) + " --requests " + requests.string() +
                                    " --deadline-ms 60000 " + (tls ? "--tls " : "") + routes;
        pipe = popen(command.c_str(), "r");
        if (pipe == nullptr || std::fscanf(pipe, "port %u", &port) != 1)
            return false;
        char key[256] = {};
        if (tls && std::fscanf(pipe, " pin %255s", key) != 1)
            return false;
        pin = key;
        return true;
    }
    std::string URL(const char* path) const
    {
        return std::string(pin.empty() ? "http" : "https") + "://127.0.0.1:" + std::to_string(port) + path;
    }
    // The program's exit status, once it has served its connections (or passed its deadline).
    int Finish()
    {
        const int status = pipe != nullptr ? pclose(pipe) : -1;
        pipe = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~WebRequestServerProgram() { Finish(); }
};

const char kWebRequestPlainWarning[] = "You are using download over http.";
} // namespace

TEST(PlayerWebRequest, AScriptHandlerReceivesTheBodyAfterARedirect)
{
    const fs::path requests = fs::path(PLIMO_TEST_SCRATCH) / "WebRequestServerRequests.txt";
    fs::create_directories(requests.parent_path());
    fs::remove(requests);
    const std::string command = std::string(PLIMO_TEST_HTTP_SERVER) + " --requests " + requests.string() +
                                " --connections 2 --deadline-ms 60000 --redirect /first /second"
                                " --text /second 'the second answer'";
    FILE* server = popen(command.c_str(), "r");
    ASSERT_NE(server, nullptr);
    unsigned port = 0;
    ASSERT_EQ(std::fscanf(server, "port %u", &port), 1);

    const PlayerRun run =
        RunPlayer(WebRequestBundle("WebRequest", "http://127.0.0.1:" + std::to_string(port) + "/first"), "-batchmode -frames 3000");
    // The server ends once it has served both connections (or at its deadline).
    EXPECT_EQ(pclose(server), 0);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("WebRequestScript: received \"the second answer\" code 200 error 0 completions 1"))
        << run.output;

    const std::string seen = ReadText(requests);
    const size_t first = seen.find("GET /first\n");
    const size_t second = seen.find("GET /second\n");
    ASSERT_NE(std::string::npos, first) << seen;
    ASSERT_NE(std::string::npos, second) << seen;
    EXPECT_LT(first, second);
    EXPECT_EQ(2, CountOccurrences(seen, "X-Plimo-Version: 2017.1.0z3\n")) << seen;
}

// An empty "Location" reaches the managed resolution as it stands, which throws: the exception is
// logged with the request's prefix, and the next hop, without a URL, fails.
TEST(PlayerWebRequest, AFailedRedirectResolutionIsLoggedAndEndsTheRequest)
{
    const fs::path requests = fs::path(PLIMO_TEST_SCRATCH) / "WebRequestBadRedirectRequests.txt";
    fs::create_directories(requests.parent_path());
    const std::string command = std::string(PLIMO_TEST_HTTP_SERVER) + " --requests " + requests.string() +
                                " --connections 1 --deadline-ms 60000 --redirect /first ''";
    FILE* server = popen(command.c_str(), "r");
    ASSERT_NE(server, nullptr);
    unsigned port = 0;
    ASSERT_EQ(std::fscanf(server, "port %u", &port), 1);
    const PlayerRun run = RunPlayer(
        WebRequestBundle("WebRequestBadRedirect", "http://127.0.0.1:" + std::to_string(port) + "/first"),
        "-batchmode -frames 3000");
    EXPECT_EQ(pclose(server), 0);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("PlimoWebRequest redirect failed: ")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("WebRequestScript: received \"\" code -1 error 5 completions 0"))
        << run.output;
    EXPECT_EQ(1, CountOccurrences(ReadText(requests), "GET /first\n"));
}

// A server's redirect leads only to another web address: a "Location" naming a local file or a scheme
// the engine does not know, which anyone on a plain connection's path could forge, ends the request
// with error 30 before any of that hop reaches the handler. From https to http is still followed, and
// that hop warns about the plain download.
TEST(PlayerWebRequest, ARedirectFromTheWebIsFollowedOnlyToTheWeb)
{
    const fs::path secret = fs::path(PLIMO_TEST_SCRATCH) / "WebRequestLocalSecret.txt";
    fs::create_directories(secret.parent_path());
    std::ofstream(secret) << "the local secret";
    const std::string fileURL = "file://" + secret.string();
    const std::string refused = "WebRequestScript: received \"\" code 302 error 30 completions 0";

    WebRequestServerProgram plain;
    ASSERT_TRUE(plain.Start("WebRequestPlainTarget", "--connections 1 --text /second 'the second answer'", false));

    struct Case
    {
        const char* name;
        bool tls;
        std::string location;
        std::string expected;
        int plainWarnings;
    };
    const Case cases[] = {
        {"WebRequestHttpToFile", false, fileURL, refused, 1},
        {"WebRequestHttpsToFile", true, fileURL, refused, 0},
        {"WebRequestHttpToUnknownScheme", false, "plimo-unknown://127.0.0.1/elsewhere", refused, 1},
        {"WebRequestHttpsToHttp", true, plain.URL("/second"),
         "WebRequestScript: received \"the second answer\" code 200 error 0 completions 1", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WebRequestServerProgram server;
        ASSERT_TRUE(server.Start(c.name, "--connections 1 --redirect /first '" + c.location + "'", c.tls));
        const PlayerRun run =
            RunPlayer(WebRequestBundle(c.name, server.URL("/first"), server.pin), "-batchmode -frames 3000");
        EXPECT_EQ(server.Finish(), 0);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(c.expected)) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("the local secret")) << run.output;
        EXPECT_EQ(c.plainWarnings, CountOccurrences(run.output, kWebRequestPlainWarning)) << run.output;
        EXPECT_EQ(1, CountOccurrences(ReadText(server.requests), "GET /first\n"));
    }
    EXPECT_EQ(plain.Finish(), 0);
    EXPECT_EQ(1, CountOccurrences(ReadText(plain.requests), "GET /second\n"));

    // A file the script asks for itself is read as always.
    const PlayerRun own = RunPlayer(WebRequestBundle("WebRequestOwnFile", fileURL), "-batchmode -frames 3000");
    ASSERT_EQ(0, own.status) << own.output;
    EXPECT_NE(std::string::npos,
              own.output.find("WebRequestScript: received \"the local secret\" code 200 error 0 completions 1"))
        << own.output;
}

// Quitting while a request waits on a server that never answers: the quit cancels the hop and lets the
// request finish, so the sanitized player frees its connection and exits 0, and the server sees its
// client go long before its deadline (the program's status 3 says it held the connection to the end).
TEST(PlayerWebRequest, QuittingWithARequestInFlightFreesItsConnectionPromptly)
{
    WebRequestServerProgram server;
    ASSERT_TRUE(server.Start("WebRequestSilent", "--connections 1 --silent /silent", false));
    const PlayerRun run = RunPlayer(WebRequestBundle("WebRequestQuitInFlight", server.URL("/silent"), "", 1000),
                                    "-batchmode -frames 10000000");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("WebRequestScript: quitting with the request in flight"))
        << run.output;
    EXPECT_EQ(server.Finish(), 0);
    EXPECT_EQ(1, CountOccurrences(ReadText(server.requests), "GET /silent\n"));
}
