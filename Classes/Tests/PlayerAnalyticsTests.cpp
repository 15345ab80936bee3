#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Classes/Tests/TestChildProcess.h"
#include "Classes/Tests/TestServerRequests.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

// The analytics client through the real player: four runs of one project in one sandbox against the
// test server, which serves the configuration with an ETag and then "not modified", and records what
// the client asks and posts.

namespace
{
using AnalyticsRequest = TestServerRequest;

// The test server as a child process: the configuration once with its ETag, then 304; events taken.
// It stops itself at its deadline; the test ends it by its id once the runs it serves are over.
class AnalyticsServer
{
public:
    explicit AnalyticsServer(const fs::path& requests) : m_Requests(requests)
    {
        fs::create_directories(requests.parent_path());
        fs::remove(requests);
        const std::string requestsPath = requests.string();
        const char* config = R"({"connect":{"session":{"grouping":{"max_num_in_group":30,"max_timeout_in_sec":1}}},)"
                             R"("prefs":{"level":3}})";
        const int out = m_Process.StartWithPipe(
            {PLIMO_TEST_HTTP_SERVER, "--requests", requestsPath, "--deadline-ms", "120000", "--connections", "200",
             "--text", "/config/localproject.json", config, "--header", "ETag", "\"v1\"", "--uses", "1", "--status",
             "/config/localproject.json", "304", "0", "--status", "/events", "200", "0"});
        if (out < 0)
            return;
        FILE* output = fdopen(out, "r");
        if (output != nullptr)
        {
            if (std::fscanf(output, "port %u", &m_Port) != 1)
                m_Port = 0;
            fclose(output);
        }
        else
            close(out);
    }
    ~AnalyticsServer() { Stop(); }
    void Stop() { m_Process.Stop(SIGTERM); }
    unsigned Port() const { return m_Port; }
    std::vector<AnalyticsRequest> Requests() const { return ReadTestServerRequests(m_Requests); }

private:
    fs::path m_Requests;
    TestChildProcess m_Process;
    unsigned m_Port = 0;
};

// The sample project with the connect settings in test mode, naming the server's routes, and a scene
// that quits after enough frames for the configuration and the first posts (or, with quitter
// "QuitWhenArchiveDelivered", once everything is sent), with a script that listens to the remote
// settings' updates.
fs::path AnalyticsBundle(const std::string& name, unsigned port, const char* quitter = "QuitAtFrame")
{
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    std::string managers = GlobalManagersWithAssembly("PlimoPlayerTests.dll");
    managers = Replaced(managers, R"({"name": "m_TestMode", "type": "bool", "value": false, "align": true})",
                        R"({"name": "m_TestMode", "type": "bool", "value": true, "align": true})");
    managers = Replaced(managers, R"({"name": "m_TestEventUrl", "type": "string", "value": ""})",
                        R"({"name": "m_TestEventUrl", "type": "string", "value": ")" + base + R"(/events"})");
    managers = Replaced(managers, R"({"name": "m_TestConfigUrl", "type": "string", "value": ""})",
                        R"({"name": "m_TestConfigUrl", "type": "string", "value": ")" + base + R"(/config"})");
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(managers);
    // The listener rides on the quitting object (20) as component 24 with script asset 23 (stored first).
    std::string level = WithComponentOn(SampleLevelWithTestScript(quitter, R"(,
    {"name": "frames", "type": "int", "value": 3000})"), 20, 24);
    level.insert(level.rfind(']'),
                 MonoScriptDescription(23, "RemoteSettingsListener", "PlimoPlayerTests", "PlimoPlayerTests.dll") +
                     ScriptComponentOnGameObject(24, 20, 23));
    files["level0"] = Serialize(level);
    return MakeBundle(name, files, false);
}

std::vector<AnalyticsRequest> AnalyticsPosts(const std::vector<AnalyticsRequest>& requests, size_t from = 0)
{
    std::vector<AnalyticsRequest> posts;
    for (size_t i = from; i < requests.size(); ++i)
        if (requests[i].line == "POST /events")
            posts.push_back(requests[i]);
    return posts;
}

std::string AnalyticsBodies(const std::vector<AnalyticsRequest>& posts)
{
    std::string bodies;
    for (const AnalyticsRequest& post : posts)
        bodies += post.body;
    return bodies;
}

bool AnalyticsSent(const std::string& bodies, const char* type)
{
    return bodies.find(std::string("\"type\":\"analytics.") + type + ".v1\"") != std::string::npos;
}

std::vector<fs::path> AnalyticsArchivedSessions(const fs::path& home)
{
    std::vector<fs::path> sessions;
    if (!fs::exists(home))
        return sessions;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home))
        if (entry.is_directory() && entry.path().parent_path().filename() == "ArchivedEvents")
            sessions.push_back(entry.path());
    return sessions;
}
} // namespace

TEST(PlayerAnalytics, FourRunsFetchRevalidateReportArchiveAndDeliver)
{
    const fs::path home = fs::path(PLIMO_TEST_SCRATCH) / "AnalyticsHome";
    DataHome dataHome(home);
    AnalyticsServer server(fs::path(PLIMO_TEST_SCRATCH) / "AnalyticsRequests.txt");
    ASSERT_NE(server.Port(), 0u);
    // The runs with a server last until nothing is left to send: an optimised player's frames outrun the
    // posts, and a loaded machine's posts outrun any count of frames.
    const fs::path bundle = AnalyticsBundle("Analytics", server.Port(), "QuitWhenArchiveDelivered");

    // First run: the configuration without a stored ETag, then the first session's events.
    const PlayerRun first = RunPlayer(bundle, "-batchmode");
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_NE(first.output.find("QuitWhenArchiveDelivered: delivered"), std::string::npos) << first.output;
    const std::vector<AnalyticsRequest> afterFirst = server.Requests();
    ASSERT_FALSE(afterFirst.empty());
    const AnalyticsRequest& get = afterFirst[0];
    EXPECT_EQ(get.line, "GET /config/localproject.json");
    EXPECT_FALSE(get.Has("If-None-Match"));
    const std::vector<std::string> names = {"platform", "clouduserid", "userid",    "debug_device",
                                            "platformid", "deviceid",  "sdk_ver",   "localprojectid",
                                            "appid",     "sessionid",  "build_guid"};
    std::vector<std::string> order;
    for (const auto& header : get.headers)
        for (const std::string& name : names)
            if (header.first == name)
                order.push_back(name);
    EXPECT_EQ(order, names);
    EXPECT_EQ(get.Header("platform"), "iPhonePlayer");
    EXPECT_EQ(get.Header("platformid"), "8");
    EXPECT_EQ(get.Header("sdk_ver"), "p2017.1.0z3");
    EXPECT_EQ(get.Header("clouduserid"), "");
    const std::string userId = get.Header("userid");
    const std::string deviceId = get.Header("deviceid");
    const std::string appId = get.Header("appid");
    EXPECT_EQ(userId.size(), 32u);
    EXPECT_FALSE(deviceId.empty());
    ASSERT_EQ(appId.rfind("local.", 0), 0u);
    EXPECT_EQ(appId, "local." + get.Header("localprojectid"));
    const std::string session = get.Header("sessionid");
    EXPECT_NE(session, "0");

    const std::vector<AnalyticsRequest> firstPosts = AnalyticsPosts(afterFirst);
    ASSERT_FALSE(firstPosts.empty()) << first.output;
    const std::string common = "{\"common\":{\"appid\":\"" + appId + "\",\"userid\":\"" + userId +
                               "\",\"sessionid\":" + session + ",";
    for (const AnalyticsRequest& post : firstPosts)
        EXPECT_EQ(post.body.rfind(common, 0), 0u) << post.body;
    const std::string firstBodies = AnalyticsBodies(firstPosts);
    const size_t start = firstBodies.find("analytics.appStart.v1");
    const size_t install = firstBodies.find("analytics.appInstall.v1");
    const size_t device = firstBodies.find("analytics.deviceInfo.v1");
    ASSERT_NE(start, std::string::npos) << firstBodies;
    ASSERT_NE(install, std::string::npos) << firstBodies;
    ASSERT_NE(device, std::string::npos) << firstBodies;
    EXPECT_LT(start, install);
    EXPECT_LT(install, device);
    EXPECT_NE(firstBodies.find("\"plimo_ver\":\"2017.1.0z3\""), std::string::npos);
    // The configuration's "prefs" reach the scripts' update event on the main thread, after the session
    // gave the crash context the client's user.
    EXPECT_NE(first.output.find("RemoteSettingsListener: updated at frame"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("on the main thread, crash user the client's"), std::string::npos) << first.output;
    EXPECT_EQ(first.output.find("on the other thread"), std::string::npos) << first.output;
    EXPECT_EQ(first.output.find("crash user other"), std::string::npos) << first.output;
    // No identifier or header value reaches the log.
    for (const PlayerRun* run : {&first})
    {
        EXPECT_EQ(run->output.find(userId), std::string::npos);
        EXPECT_EQ(run->output.find(deviceId), std::string::npos);
    }

    // Second run within the half hour: the stored ETag, the same session, nothing installed or new.
    const PlayerRun second = RunPlayer(bundle, "-batchmode");
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_NE(second.output.find("QuitWhenArchiveDelivered: delivered"), std::string::npos) << second.output;
    server.Stop();
    const std::vector<AnalyticsRequest> afterSecond = server.Requests();
    std::vector<AnalyticsRequest> gets;
    for (const AnalyticsRequest& request : afterSecond)
        if (request.line == "GET /config/localproject.json")
            gets.push_back(request);
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[1].Header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(gets[1].Header("sessionid"), session);
    EXPECT_EQ(gets[1].Header("userid"), userId);
    const std::string secondBodies = AnalyticsBodies(AnalyticsPosts(afterSecond, afterFirst.size()));
    EXPECT_TRUE(AnalyticsSent(secondBodies, "appStart")) << secondBodies;
    EXPECT_FALSE(AnalyticsSent(secondBodies, "appInstall")) << secondBodies;
    EXPECT_FALSE(AnalyticsSent(secondBodies, "deviceInfo")) << secondBodies;
    EXPECT_NE(secondBodies.find("\"sessionid\":" + session + ","), std::string::npos);
    // The first run's end reaches the server by the end of the second.
    const std::string twoRuns = AnalyticsBodies(AnalyticsPosts(afterSecond));
    EXPECT_TRUE(AnalyticsSent(twoRuns, "appRunning")) << twoRuns;
    EXPECT_TRUE(AnalyticsSent(twoRuns, "appStop")) << twoRuns;
    EXPECT_EQ(second.output.find(userId), std::string::npos);

    // Third run with the server gone: its session stays in the archive.
    const PlayerRun third = RunPlayer(AnalyticsBundle("AnalyticsDown", 1), "-batchmode");
    ASSERT_EQ(0, third.status) << third.output;
    const std::vector<fs::path> archived = AnalyticsArchivedSessions(home);
    ASSERT_FALSE(archived.empty());

    // Fourth run with a server again: the archived session is delivered and leaves the archive.
    AnalyticsServer again(fs::path(PLIMO_TEST_SCRATCH) / "AnalyticsRequestsAgain.txt");
    ASSERT_NE(again.Port(), 0u);
    const PlayerRun fourth =
        RunPlayer(AnalyticsBundle("AnalyticsAgain", again.Port(), "QuitWhenArchiveDelivered"), "-batchmode");
    ASSERT_EQ(0, fourth.status) << fourth.output;
    EXPECT_NE(fourth.output.find("QuitWhenArchiveDelivered: delivered"), std::string::npos) << fourth.output;
    again.Stop();
    const std::string fourthBodies = AnalyticsBodies(AnalyticsPosts(again.Requests()));
    // The third run's session, with its own appStart, and this run's.
    EXPECT_GE(CountOccurrences(fourthBodies, "\"type\":\"analytics.appStart.v1\""), 2) << fourthBodies;
    EXPECT_TRUE(AnalyticsSent(fourthBodies, "appStop")) << fourthBodies;
    for (const fs::path& folder : archived)
        EXPECT_FALSE(fs::exists(folder)) << folder;
}
