// The sample's crate lamp draws its halo in the saved frame; render settings with no halo strength draw
// none, leaving the picture as it is without the halo.
#include "Classes/Tests/PlayerFrameCrop.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Where the lamp at (0.3, 0.25, -0.6) lands in the 1136 x 640 frame, 320 pixels to the unit.
constexpr int kLampX = 664;
constexpr int kLampY = 240;
constexpr int kCrop = 192;

fs::path BundleWithLevel(const std::string& name, const std::string& from, const std::string& to)
{
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(Replaced(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json"), from, to));
    return MakeBundle(name, files, false);
}

// The crop around the lamp of frame 3.
std::vector<uint8_t> LampCrop(const fs::path& bundle)
{
    return CapturedFrameCrop(bundle, kLampX, kLampY, kCrop);
}
} // namespace

TEST(PlayerHalo, TheSampleLampDrawsItsHaloAndNoStrengthDrawsNone)
{
    UseMesa();
    const std::vector<uint8_t> halo = LampCrop(MakeBundle("HaloSample", SampleFiles(), false));
    ASSERT_EQ(halo.size(), size_t(kCrop * kCrop * 4));
    EXPECT_TRUE(MatchesGoldenImage("PlayerSampleHalo", halo.data(), kCrop, kCrop));

    const std::vector<uint8_t> none = LampCrop(BundleWithLevel(
        "HaloStrengthZero", R"({"name": "m_HaloStrength", "type": "float", "value": 0.5})",
        R"({"name": "m_HaloStrength", "type": "float", "value": 0})"));
    const std::vector<uint8_t> unlit = LampCrop(BundleWithLevel(
        "HaloOff", R"({"name": "m_DrawHalo", "type": "bool", "align": true, "value": true})",
        R"({"name": "m_DrawHalo", "type": "bool", "align": true, "value": false})"));
    ASSERT_EQ(none.size(), halo.size());
    ASSERT_EQ(unlit.size(), halo.size());
    int differing = 0;
    int brighter = 0;
    for (size_t i = 0; i < none.size(); ++i)
    {
        differing += std::abs(int(none[i]) - int(unlit[i])) > 2 ? 1 : 0;
        brighter += i % 4 != 3 && int(halo[i]) > int(unlit[i]) + 8 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "a halo of no strength leaves the picture as without one";
    // The glow adds light around the lamp.
    EXPECT_GT(brighter, 1000);
}
