// The crate lamp with a lens flare, seen by a main camera with a flare layer: the saved frame shows the
// flare's elements along the line from the lamp towards the screen's centre; without the flare layer the
// camera draws none.
#include "Classes/Tests/PlayerFrameCrop.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Where the lamp at (0.3, 0.25, -0.6) lands in the 1136 x 640 frame; the crop reaches the screen's centre.
constexpr int kFlareX = 640;
constexpr int kFlareY = 264;
constexpr int kFlareCrop = 256;

constexpr const char* kFlareLayer =
    R"({"localIdentifier": 3400, "classID": 124, "className": "FlareLayer", "fields": [)"
    R"({"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 301}}, )"
    R"({"name": "m_Enabled", "type": "UInt8", "align": true, "value": 1}]}, )";

// The spark texture: one large image on the lamp, a smaller one half-way to the centre without the
// lamp's colour, a third past the centre that zooms with the brightness.
constexpr const char* kFlare =
    R"({"localIdentifier": 3401, "classID": 121, "className": "Flare", "flare": {"m_Name": "Lamp Flare", )"
    R"("m_FlareTexture": {"fileID": 1, "pathID": 436}, "m_TextureLayout": 2, "m_UseFog": false, "m_Elements": [)"
    R"({"m_Position": 0, "m_Size": 1.5}, )"
    R"({"m_Position": 0.5, "m_Size": 0.8, "m_UseLightColor": false, "m_Color": {"r": 0.2, "g": 0.6, "b": 1, "a": 1}}, )"
    R"({"m_Position": 1.4, "m_Size": 0.6, "m_Zoom": true, "m_Rotate": true}]}}, )";

// The sample with the lamp's flare, the main camera's flare layer when asked for.
fs::path FlareBundle(const std::string& name, bool flareLayer)
{
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    const std::string lamp = R"({"localIdentifier": 532, "classID": 108,)";
    const size_t at = level.find(lamp);
    const std::string noFlare = R"("m_Flare", "type": "PPtr<Flare>", "value": {"fileID": 0, "pathID": 0})";
    const size_t flareAt = at != std::string::npos ? level.find(noFlare, at) : std::string::npos;
    EXPECT_NE(flareAt, std::string::npos);
    if (flareAt != std::string::npos)
        level.replace(flareAt, noFlare.size(),
                      R"("m_Flare", "type": "PPtr<Flare>", "value": {"fileID": 0, "pathID": 3401})");
    // Fully faded in from the first frame with any frame time, so the picture does not depend on it.
    level = Replaced(level, R"({"name": "m_FlareFadeSpeed", "type": "float", "value": 3})",
                     R"({"name": "m_FlareFadeSpeed", "type": "float", "value": 100000})");
    std::string objects = kFlare;
    if (flareLayer)
    {
        level = Replaced(level, R"({"component": {"fileID": 0, "pathID": 303}}])",
                         R"({"component": {"fileID": 0, "pathID": 303}}, {"component": {"fileID": 0, "pathID": 3400}}])");
        objects += kFlareLayer;
    }
    level = Replaced(level, R"({"localIdentifier": 303, "classID": 20,)",
                     objects + R"({"localIdentifier": 303, "classID": 20,)");
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(level);
    return MakeBundle(name, files, false);
}

std::vector<uint8_t> FlareCrop(const fs::path& bundle)
{
    return CapturedFrameCrop(bundle, kFlareX, kFlareY, kFlareCrop);
}
} // namespace

TEST(PlayerFlare, TheLampsFlareShowsThroughTheCamerasFlareLayer)
{
    UseMesa();
    const std::vector<uint8_t> flare = FlareCrop(FlareBundle("FlareLayer", true));
    ASSERT_EQ(flare.size(), size_t(kFlareCrop * kFlareCrop * 4));
    EXPECT_TRUE(MatchesGoldenImage("PlayerSampleFlare", flare.data(), kFlareCrop, kFlareCrop));

    const std::vector<uint8_t> none = FlareCrop(FlareBundle("NoFlareLayer", false));
    ASSERT_EQ(none.size(), flare.size());
    int brighter = 0;
    for (size_t i = 0; i < none.size(); ++i)
        brighter += i % 4 != 3 && int(flare[i]) > int(none[i]) + 8 ? 1 : 0;
    // The elements add light; without the layer the camera keeps none of it.
    EXPECT_GT(brighter, 500);
}
