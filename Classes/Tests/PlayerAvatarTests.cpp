// The sample character's avatar as the player loads it with the shared assets: silently when sound, and
// dropped with one error naming it when its skeleton is damaged.
#include "Classes/Tests/PlayerTestBundles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
TEST(PlayerAvatar, BothSampleBundlesLoadTheCharacterAndItsAvatarSilently)
{
    for (const fs::path& bundle : LooseAndPacked(PLIMO_SAMPLE_BUNDLE))
    {
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 5");
        EXPECT_EQ(0, run.status) << bundle << "\n" << run.output;
        EXPECT_FALSE(
            MentionsAnyOf(run.output, {"rror", "Avatar", "avatar", "Walker", "skeleton", "Bone", "bone"}))
            << bundle << "\n"
            << run.output;
    }
}

// The sample avatar's node records as the streamed writer lays them out: the count, then parent and axes
// index of every node (Walker, Hips, Spine, Head, LegL, LegR, Body).
std::vector<uint8_t> SampleNodeRecords(const std::vector<int32_t>& parents)
{
    std::vector<int32_t> words{static_cast<int32_t>(parents.size())};
    for (int32_t parent : parents)
    {
        words.push_back(parent);
        words.push_back(-1);
    }
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

TEST(PlayerAvatar, AnAvatarWhoseNodeComesBeforeItsParentIsDroppedWithOneError)
{
    BundleFiles files = SampleFiles();
    std::vector<uint8_t>& shared = files["sharedassets0.assets"];
    const std::vector<uint8_t> sound = SampleNodeRecords({-1, 0, 1, 2, 1, 1, 0});
    auto at = std::search(shared.begin(), shared.end(), sound.begin(), sound.end());
    ASSERT_NE(at, shared.end());
    ASSERT_EQ(std::search(at + 1, shared.end(), sound.begin(), sound.end()), shared.end());
    // Hips names Spine, which follows it, as its parent.
    const std::vector<uint8_t> damaged = SampleNodeRecords({-1, 2, 1, 2, 1, 1, 0});
    std::copy(damaged.begin(), damaged.end(), at);

    const PlayerRun run = RunPlayer(MakeBundle("DamagedAvatar", files, false), "-batchmode -frames 3");
    EXPECT_EQ(0, run.status) << run.output;
    const std::string error = "Avatar 'Walker' has a damaged skeleton";
    const size_t first = run.output.find(error);
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(error, first + 1), std::string::npos) << run.output;
}
} // namespace
