#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <string>

// The game centre through the real player: without a kit it is not supported, and a test script that
// installs the recording kit sees its results one per frame.

namespace
{
fs::path GameCenterBundle(const std::string& name, const std::string& script)
{
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(GlobalManagersWithAssembly("PlimoPlayerTests.dll"));
    files["level0"] = Serialize(SampleLevelWithTestScript(script, ""));
    return MakeBundle(name, files, false);
}

// The frame a line "<prefix>: frame N <rest>" names, -1 when the line is missing.
int FrameOf(const std::string& output, const std::string& prefix, const std::string& rest)
{
    size_t at = 0;
    while ((at = output.find(prefix + ": frame ", at)) != std::string::npos)
    {
        at += prefix.size() + 8;
        const size_t end = output.find(' ', at);
        const size_t eol = output.find('\n', at);
        if (end != std::string::npos && output.compare(end + 1, rest.size(), rest) == 0 && end < eol)
            return std::stoi(output.substr(at, end - at));
    }
    return -1;
}
} // namespace

TEST(PlayerGameCenter, WithoutAKitSigningInIsNotSupportedAtOnceAndAScoreReportFails)
{
    const PlayerRun run =
        RunPlayer(GameCenterBundle("GameCenterUnsupported", "GameCenterUnsupportedScript"), "-batchmode -frames 30");
    ASSERT_EQ(0, run.status) << run.output;
    const int asked = FrameOf(run.output, "GameCenterUnsupportedScript", "signing in");
    ASSERT_GE(asked, 0) << run.output;
    EXPECT_EQ(asked, FrameOf(run.output, "GameCenterUnsupportedScript", "sign-in 0 GameCenter is not supported"))
        << run.output;
    // The failed report is queued and delivered by the frame's game-centre stage, after the sign-in.
    EXPECT_EQ(asked, FrameOf(run.output, "GameCenterUnsupportedScript", "score false")) << run.output;
    EXPECT_LT(run.output.find("GameCenter is not supported"), run.output.find("score false")) << run.output;
    EXPECT_EQ(3, CountOccurrences(run.output, "GameCenterUnsupportedScript: frame")) << run.output;
}

TEST(PlayerGameCenter, AKitsSignInScoreAndFriendsArriveOnThreeConsecutiveFrames)
{
    const PlayerRun run = RunPlayer(GameCenterBundle("GameCenterKit", "GameCenterKitScript"), "-batchmode -frames 30");
    ASSERT_EQ(0, run.status) << run.output;
    const int signIn = FrameOf(run.output, "GameCenterKitScript", "sign-in 1");
    ASSERT_GE(signIn, 0) << run.output;
    EXPECT_EQ(signIn + 1, FrameOf(run.output, "GameCenterKitScript", "score 1")) << run.output;
    EXPECT_EQ(signIn + 2, FrameOf(run.output, "GameCenterKitScript", "friends 2 1")) << run.output;
}
