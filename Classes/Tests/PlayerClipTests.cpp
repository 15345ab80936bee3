// The sample character's four clips as the player loads them with the shared assets: silently when sound,
// and without their muscle clip, with one error naming the clip, when its key stream is damaged.
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
TEST(PlayerClip, BothSampleBundlesLoadTheCharactersClipsSilently)
{
    for (const fs::path& bundle : LooseAndPacked(PLIMO_SAMPLE_BUNDLE))
    {
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 5");
        EXPECT_EQ(0, run.status) << bundle << "\n" << run.output;
        EXPECT_FALSE(MentionsAnyOf(
            run.output, {"rror", "Animation", "Idle", "Walk", "Wave", "curve", "Corrupt", "negative time"}))
            << bundle << "\n"
            << run.output;
    }
}

// Words as the streamed writer stores them, in this machine's order.
std::vector<uint8_t> ClipStreamWords(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
    {
        uint8_t four[4];
        std::memcpy(four, &word, 4);
        bytes.insert(bytes.end(), four, four + 4);
    }
    return bytes;
}

TEST(PlayerClip, AWalkStreamNamingACurvePastItsCountLogsOneError)
{
    BundleFiles files = SampleFiles();
    std::vector<uint8_t>& shared = files["sharedassets0.assets"];
    // Walk alone has a frame at 0.25 s; its three keys are the hips' position components, curve 0 first.
    const uint32_t quarter = 0x3E800000u;
    const std::vector<uint8_t> frame = ClipStreamWords({quarter, 3, 0});
    auto at = std::search(shared.begin(), shared.end(), frame.begin(), frame.end());
    ASSERT_NE(at, shared.end());
    ASSERT_EQ(std::search(at + 1, shared.end(), frame.begin(), frame.end()), shared.end());
    const std::vector<uint8_t> damaged = ClipStreamWords({quarter, 3, 99});
    std::copy(damaged.begin(), damaged.end(), at);

    for (bool packed : {false, true})
    {
        const PlayerRun run = RunPlayer(
            MakeBundle(packed ? "DamagedClipPacked" : "DamagedClip", files, packed), "-batchmode -frames 3");
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_EQ(CountOccurrences(run.output, "Animation clip 'Walk' has a damaged muscle clip"), 1)
            << run.output;
        // The other three clips load as they are.
        EXPECT_EQ(CountOccurrences(run.output, "Animation clip"), 1) << run.output;
        EXPECT_EQ(CountOccurrences(run.output, "rror"), 0) << run.output;
    }
}
} // namespace
