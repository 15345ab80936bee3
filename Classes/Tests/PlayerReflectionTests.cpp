// The sample's default reflection: the render settings hand their skybox-generated cube map to the
// reflection probes, the lit crate samples it in the forward loop, and a deferred camera adds it into the
// light buffer through the deferred reflections.
#include "Classes/Tests/PlayerFrameCrop.h"
#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// The crate's front face, left of and below its middle, away from the lamp's halo, in the 1136 x 640 frame.
constexpr int kFaceX = 480;
constexpr int kFaceY = 400;
constexpr int kCrop = 64;

struct Edit
{
    int object;
    std::string from;
    std::string to;
};

// The sample with its level edited; the graphics settings' reflections shader replaced when one is named.
fs::path BundleWithLevelEdits(const std::string& name, const std::vector<Edit>& edits,
                              const std::string& reflectionsShader = "")
{
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    for (const Edit& edit : edits)
        ReplaceInSampleObject(level, edit.object, edit.from, edit.to);
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(level);
    if (!reflectionsShader.empty())
    {
        const std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
        const std::string entry = "\"name\": \"m_DeferredReflections\"";
        const size_t at = managers.find(entry);
        EXPECT_NE(at, std::string::npos);
        files["globalgamemanagers"] =
            Serialize(managers.substr(0, at) +
                      Replaced(managers.substr(at), "\"pathID\": 14900", "\"pathID\": " + reflectionsShader));
    }
    return MakeBundle(name, files, false);
}

// The sum of one channel over the crop.
long ChannelSum(const std::vector<uint8_t>& rgba, int channel)
{
    long sum = 0;
    for (size_t i = channel; i < rgba.size(); i += 4)
        sum += rgba[i];
    return sum;
}

const Edit kNoGeneratedReflection{
    560, R"({"name": "m_GeneratedSkyboxReflection", "type": "PPtr<Cubemap>", "value": {"fileID": 0, "pathID": 5901}})",
    R"({"name": "m_GeneratedSkyboxReflection", "type": "PPtr<Cubemap>", "value": {"fileID": 0, "pathID": 0}})"};

// The main camera on the deferred path, in perspective, looking down on the crate from above and in front.
const std::vector<Edit> kDeferredFromAbove = {
    {303, R"({"name": "m_RenderingPath", "type": "int", "value": -1})",
     R"({"name": "m_RenderingPath", "type": "int", "value": 3})"},
    {303, R"({"name": "orthographic", "type": "bool", "align": true, "value": true})",
     R"({"name": "orthographic", "type": "bool", "align": true, "value": false})"},
    {302, R"("value": {"x": 0, "y": 0, "z": 0, "w": 1})", R"("value": {"x": 0.25881904, "y": 0, "z": 0, "w": 0.96592583})"},
    {302, R"("value": {"x": 0, "y": 0, "z": -10})", R"("value": {"x": 0, "y": 5, "z": -8.660254})"},
};
} // namespace

// The crate's lacquered face mirrors the generated cube map's face towards the camera (sky blue) over its
// planks; without the generated cube map the black cube stands in and the face keeps the planks' colours.
TEST(PlayerReflection, TheCrateFaceMirrorsTheSkyboxGeneratedReflection)
{
    UseMesa();
    const std::vector<uint8_t> reflective =
        CapturedFrameCrop(MakeBundle("ReflectionSample", SampleFiles(), false), kFaceX, kFaceY, kCrop);
    ASSERT_EQ(reflective.size(), size_t(kCrop * kCrop * 4));
    EXPECT_TRUE(MatchesGoldenImage("PlayerCrateReflectiveFace", reflective.data(), kCrop, kCrop));

    const std::vector<uint8_t> plain =
        CapturedFrameCrop(BundleWithLevelEdits("ReflectionNone", {kNoGeneratedReflection}), kFaceX, kFaceY, kCrop);
    ASSERT_EQ(plain.size(), reflective.size());
    // The reflected face is (0x60, 0xA0, 0xE0) at a third of its strength: blue gains most, red least.
    const long blueGain = ChannelSum(reflective, 2) - ChannelSum(plain, 2);
    const long redGain = ChannelSum(reflective, 0) - ChannelSum(plain, 0);
    EXPECT_GT(redGain, 0);
    EXPECT_GT(blueGain, 2 * redGain);
}

// A perspective camera on the deferred path draws the default reflection over every G-buffer pixel into
// the reflections buffer and adds it into the light buffer: the crate's faces reflect the cube map, the
// ground (no reflectivity) stays as it was.
TEST(PlayerReflection, ADeferredCameraAddsTheDefaultReflectionIntoTheLightBuffer)
{
    UseMesa();
    const fs::path bundle = BundleWithLevelEdits("ReflectionDeferred", kDeferredFromAbove);
    const std::vector<uint8_t> face = CapturedFrameCrop(bundle, 568, 330, kCrop);
    ASSERT_EQ(face.size(), size_t(kCrop * kCrop * 4));
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredCrateReflection", face.data(), kCrop, kCrop));

    std::vector<Edit> plainEdits = kDeferredFromAbove;
    plainEdits.push_back(kNoGeneratedReflection);
    const std::vector<uint8_t> plain =
        CapturedFrameCrop(BundleWithLevelEdits("ReflectionDeferredNone", plainEdits), 568, 330, kCrop);
    ASSERT_EQ(plain.size(), face.size());
    EXPECT_GT(ChannelSum(face, 2), ChannelSum(plain, 2) + long(kCrop * kCrop) * 8);

    // A reflections shader of one pass still fills the buffer, but nothing adds it into the light buffer.
    const std::vector<uint8_t> onePass =
        CapturedFrameCrop(BundleWithLevelEdits("ReflectionDeferredOnePass", kDeferredFromAbove, "14201"), 568, 330,
                          kCrop);
    EXPECT_EQ(onePass, plain);
}
