#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// A script's web request through the real player against the test server program: the first answer
// is a redirect the request follows itself, the second the body the script's handler receives.

namespace
{
fs::path WebRequestBundle(const std::string& name, const std::string& url)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("WebRequestScript", R"(,
    {"name": "url", "type": "string", "value": ")" + url + R"("})"));
    return MakeBundle(name, files, false);
}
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
