#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

// A test script queues messages as a native producer would: each reaches its receiver at the frame's
// delivery after the scripts' update, the failures print their lines, a message queued during the delivery
// goes out in the same pass, and arrays nested past ten levels arrive cut short.
TEST(PlayerMessages, QueuedMessagesReachTheirScriptsAtTheNextFrame)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("MessageQueueScript"));
    const fs::path bundle = MakeBundle("QueuedMessages", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 6");
    ASSERT_EQ(0, run.status) << run.output;

    const size_t queuedAt = run.output.find("MessageQueueScript: queued at frame ");
    ASSERT_NE(std::string::npos, queuedAt) << run.output;
    const int frame = std::stoi(run.output.substr(queuedAt + 36));
    const std::string same = " at frame " + std::to_string(frame);
    EXPECT_EQ(1, CountOccurrences(run.output, "SendMessage: object NoSuchObject not found!\n")) << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "SendMessage: object Scripted does not have receiver "
                                              "for function NoSuchMethod!\n"))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("MessageQueueScript: got \"first\"" + same)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("MessageQueueScript: got \"again\"" + same))
        << "queued during the delivery, delivered in the same pass\n"
        << run.output;
    const size_t value = run.output.find("MessageQueueScript: got a value" + same + ":");
    ASSERT_NE(std::string::npos, value) << "the root path finds the object\n" << run.output;
    EXPECT_NE(std::string::npos, run.output.find("\n7\n", value)) << "the boxed int\n" << run.output;
    EXPECT_NE(std::string::npos, run.output.find("MessageQueueScript: got 10 nested arrays" + same))
        << "levels past ten arrive as null\n"
        << run.output;
    EXPECT_EQ(1, CountOccurrences(run.output, "MessageQueueScript: got \"first\"")) << "delivered once\n"
                                                                                    << run.output;
}

// An external screen connecting between frames: scripts hear the display list's update in the next frame,
// once.
TEST(PlayerMessages, AConnectedScreenFiresTheDisplayUpdateAtTheNextFrame)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript("DisplayListener", R"(,
    {"name": "connectAt", "type": "int", "value": 5},
    {"name": "quitAt", "type": "int", "value": 12})"));
    const fs::path bundle = MakeBundle("DisplayUpdate", files, false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 100");
    ASSERT_EQ(0, run.status) << run.output;
    const size_t connected = run.output.find("DisplayListener: connected at frame ");
    ASSERT_NE(std::string::npos, connected) << run.output;
    const int frame = std::stoi(run.output.substr(connected + 36));
    // The start's own display list is heard in the first frame; the connection's once, in the next frame.
    const std::string after = run.output.substr(connected);
    EXPECT_EQ(1, CountOccurrences(after, "DisplayListener: displays updated at frame ")) << run.output;
    EXPECT_NE(std::string::npos,
              after.find("DisplayListener: displays updated at frame " + std::to_string(frame + 1)))
        << run.output;
}
