/*
 * Starts a local HTTP server program, builds a bundle whose level points the delivery script at
 * it, runs the player and compares the recorded posts with the expected batch. The tests cover a
 * plain delivery, a retry after a server error, and events left on disk by one run and posted by
 * the next. What ties runs together is the home directory held by DataHome, so it has to outlive
 * each run whose archive a test looks at.
 */
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Classes/Tests/TestServerRequests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// Archived events delivered through the real player: a script feeds the "Analytics" handler and the
// test server program records what the dispatcher posts.

namespace
{
using RecordedPost = TestServerRequest;

// Pairs the player's result with the posts the server recorded, so a test can check both sides of
// the same run.
struct ServedRun
{
    PlayerRun run;
    std::vector<RecordedPost> posts;
};

// One player run on the delivery script against the test server answering with the given routes; the
// caller's DataHome keeps the sandbox.
ServedRun RunDelivery(const std::string& name, const std::string& routes, int connections,
                      const std::string& fields)
{
    const fs::path requests = fs::path(PLIMO_TEST_SCRATCH) / (name + "Requests.txt");
    fs::create_directories(requests.parent_path());
    // A request file left by an earlier run would otherwise be read as posts of this one.
    fs::remove(requests);
    const std::string command = std::string(PLIMO_TEST_HTTP_SERVER) + " --requests " + requests.string() +
                                " --connections " + std::to_string(connections) + " --deadline-ms 60000 " +
                                routes;
    FILE* server = popen(command.c_str(), "r");
    EXPECT_NE(server, nullptr);
    // The server reports its port on its standard output, and fscanf blocks until that line
    // arrives. The port becomes part of the url field in the level, so the server has to be
    // started before the bundle is built.
    unsigned port = 0;
    EXPECT_EQ(std::fscanf(server, "port %u", &port), 1);

    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    // The extra fields are pasted straight after the url field. Each therefore brings its own
    // leading comma, as IntField writes it, and an empty string adds nothing.
    files["level0"] =
        Serialize(SampleLevelWithTestScript("CloudDeliveryScript", R"(,
    {"name": "url", "type": "string", "value": "http://127.0.0.1:)" + std::to_string(port) +
                                                                       R"(/v1/events"})" + fields));
    ServedRun served;
    served.run = RunPlayer(MakeBundle(name, files, false), "-batchmode -frames 20000");
    // pclose waits for the server process to end and returns its exit status. Reading the request
    // file only afterwards means that nothing is still being written to it.
    EXPECT_EQ(pclose(server), 0);
    served.posts = ReadTestServerRequests(requests);
    return served;
}

// Gives one more script field as JSON, starting with the comma that parts it from the field
// before: IntField("retryDelay", 1) ends in {"name": "retryDelay", "type": "int", "value": 1}.
std::string IntField(const char* name, int value)
{
    return std::string(R"(,
    {"name": ")") +
           name + R"(", "type": "int", "value": )" + std::to_string(value) + "}";
}

const char kArchive[] = "plimo3d/Documents/Plimo/cloud-delivery/Analytics/ArchivedEvents";

// A missing archive directory gives an empty list rather than the exception directory_iterator
// would throw, so "no sessions left" holds whether the directory was never made or was emptied.
std::vector<fs::path> SessionFolders(const fs::path& home)
{
    std::vector<fs::path> folders;
    if (fs::exists(home / kArchive))
        for (const fs::directory_entry& entry : fs::directory_iterator(home / kArchive))
            folders.push_back(entry.path());
    return folders;
}

// The session header comes first, wrapped in "common", then the events in order, one to a line,
// with a newline after the last as well.
const char kExpectedBody[] = "{\"common\":{\"sessionid\":\"cloud-delivery\",\"platform\":\"Linux\"}}\n"
                             "{\"type\":\"event\",\"n\":1}\n{\"type\":\"event\",\"n\":2}\n"
                             "{\"type\":\"event\",\"n\":3}\n{\"type\":\"event\",\"n\":4}\n";
} // namespace

TEST(PlayerCloudDelivery, QueuedEventsArePostedAsOneBatchWithTheCustomHeaders)
{
    const fs::path home = fs::path(PLIMO_TEST_SCRATCH) / "CloudDeliveryHome";
    DataHome dataHome(home);
    const ServedRun served = RunDelivery("CloudDelivery", "--status /v1/events 200 0", 1, "");
    ASSERT_EQ(0, served.run.status) << served.run.output;
    EXPECT_NE(std::string::npos, served.run.output.find("CloudDeliveryScript: delivered"))
        << served.run.output;
    ASSERT_EQ(served.posts.size(), 1u);
    const RecordedPost& post = served.posts[0];
    EXPECT_EQ(post.line, "POST /v1/events");
    EXPECT_EQ(post.body, kExpectedBody);

    const std::vector<std::string> custom = {
        "Accept",           "Content-Type",      "event_count", "data_block_id", "expired_session_dropped",
        "data_retry_count", "continuous_request"};
    // Collects just the listed names, in the order they arrived, and passes over other headers.
    // Comparing the whole list then catches a wrong order, a missing header and a repeated one: a
    // second Accept would make eight entries instead of seven.
    std::vector<std::string> order;
    for (const auto& header : post.headers)
        for (const std::string& name : custom)
            if (header.first == name)
                order.push_back(name);
    EXPECT_EQ(order, custom);
    EXPECT_EQ(post.Header("Accept"), "*/*");
    EXPECT_EQ(post.Header("Content-Type"), "application/json");
    EXPECT_EQ(post.Header("event_count"), "4");
    EXPECT_EQ(post.Header("data_block_id").size(), 32u);
    EXPECT_EQ(post.Header("expired_session_dropped"), "0");
    EXPECT_EQ(post.Header("data_retry_count"), "1");
    EXPECT_EQ(post.Header("continuous_request"), "1");
    EXPECT_TRUE(SessionFolders(home).empty());
}

TEST(PlayerCloudDelivery, AServerErrorIsRetriedWithTheSameBody)
{
    const fs::path home = fs::path(PLIMO_TEST_SCRATCH) / "CloudDeliveryRetryHome";
    DataHome dataHome(home);
    const ServedRun served =
        RunDelivery("CloudDeliveryRetry", "--status /v1/events 500 1 --status /v1/events 200 0", 2,
                    IntField("retryDelay", 1));
    ASSERT_EQ(0, served.run.status) << served.run.output;
    EXPECT_NE(std::string::npos, served.run.output.find("CloudDeliveryScript: delivered"))
        << served.run.output;
    ASSERT_EQ(served.posts.size(), 2u);
    // The attempt number is the only one of these values that changes: post 0 carries
    // data_retry_count "1" and post 1 carries "2", while the body and the block id stay those of
    // the first attempt.
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(served.posts[i].body, kExpectedBody) << i;
        EXPECT_EQ(served.posts[i].Header("data_retry_count"), std::to_string(i + 1));
        EXPECT_EQ(served.posts[i].Header("data_block_id"), served.posts[0].Header("data_block_id"));
    }
    EXPECT_TRUE(SessionFolders(home).empty());
}

TEST(PlayerCloudDelivery, ASessionLeftWhileTheServerWasDownGoesOutOnTheNextRun)
{
    const fs::path home = fs::path(PLIMO_TEST_SCRATCH) / "CloudDeliveryLaterHome";
    DataHome dataHome(home);
    // The first run finds no server: nothing listens on port 1.
    {
        BundleFiles files = SampleFiles();
        files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
        files["level0"] = Serialize(SampleLevelWithTestScript("CloudDeliveryScript", R"(,
    {"name": "url", "type": "string", "value": "http://127.0.0.1:1/v1/events"})" + IntField("quitOnFailure",
                                                                                            1)));
        const PlayerRun down =
            RunPlayer(MakeBundle("CloudDeliveryDown", files, false), "-batchmode -frames 20000");
        ASSERT_EQ(0, down.status) << down.output;
        EXPECT_NE(std::string::npos, down.output.find("CloudDeliveryScript: waiting")) << down.output;
    }
    const std::vector<fs::path> left = SessionFolders(home);
    ASSERT_EQ(left.size(), 1u);
    // The file holds the events alone. The "common" line of kExpectedBody shows up only in the
    // post.
    EXPECT_EQ(ReadText(left[0] / "e"), "{\"type\":\"event\",\"n\":1}\n{\"type\":\"event\",\"n\":2}\n"
                                       "{\"type\":\"event\",\"n\":3}\n{\"type\":\"event\",\"n\":4}\n");

    // With eventCount 0 the four events expected in the post are those the first run left. The
    // second run finds them because dataHome is still in scope.
    const ServedRun up =
        RunDelivery("CloudDeliveryUp", "--status /v1/events 200 0", 1, IntField("eventCount", 0));
    ASSERT_EQ(0, up.run.status) << up.run.output;
    EXPECT_NE(std::string::npos, up.run.output.find("CloudDeliveryScript: delivered")) << up.run.output;
    ASSERT_EQ(up.posts.size(), 1u);
    EXPECT_EQ(up.posts[0].body, kExpectedBody);
    // Checks the very folder seen after the first run, so its session has to be removed once
    // delivered.
    EXPECT_FALSE(fs::exists(left[0]));
}
