#include "Classes/Tests/PlayerMesaEnvironment.h"
#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The sample level with its camera on the rendering path, perspective or not; the perspective camera
// looks down on the crate from above, as the shadow frames do.
std::string SampleLevelOnPath(int path, bool perspective)
{
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    ReplaceInSampleObject(level, 303, R"({"name": "m_RenderingPath", "type": "int", "value": -1})",
                          R"({"name": "m_RenderingPath", "type": "int", "value": )" + std::to_string(path) + "}");
    if (perspective)
    {
        ReplaceInSampleObject(level, 303, R"({"name": "orthographic", "type": "bool", "align": true, "value": true})",
                              R"({"name": "orthographic", "type": "bool", "align": true, "value": false})");
        ReplaceInSampleObject(level, 302, R"("value": {"x": 0, "y": 0, "z": 0, "w": 1})",
                              R"("value": {"x": 0.25881904, "y": 0, "z": 0, "w": 0.96592583})");
        ReplaceInSampleObject(level, 302, R"("value": {"x": 0, "y": 0, "z": -10})",
                              R"("value": {"x": 0, "y": 5, "z": -8.660254})");
    }
    return level;
}

// A copy of the sample's sun as a local light without shadows: its game object, transform and light take
// the ids from firstId on, and sit right after the sun in the level.
void AddLocalLight(std::string& level, int firstId, int type, const std::string& position,
                   const std::string& rotation, const std::string& color, const std::string& range)
{
    const auto objectLine = [&](int id)
    {
        const std::string start = "{\"localIdentifier\": " + std::to_string(id) + ",";
        const size_t at = level.find(start);
        EXPECT_NE(at, std::string::npos) << id;
        return level.substr(at, level.find('\n', at) - at);
    };
    std::string gameObject = objectLine(520), transform = objectLine(521), light = objectLine(522);
    const std::string sunLight = light;
    const auto ids = [&](std::string& line)
    {
        for (int id = 520; id <= 522; ++id)
            for (const std::string& form : {"\"localIdentifier\": " + std::to_string(id) + ",",
                                            "\"pathID\": " + std::to_string(id) + "}"})
            {
                const size_t at = line.find(form);
                if (at != std::string::npos)
                {
                    std::string renamed = form;
                    renamed.replace(renamed.find(std::to_string(id)), 3, std::to_string(firstId + id - 520));
                    line.replace(at, form.size(), renamed);
                }
            }
    };
    for (std::string* line : {&gameObject, &transform, &light})
        for (int pass = 0; pass < 3; ++pass)
            ids(*line);
    gameObject = Replaced(gameObject, R"("value": "Sun")", R"("value": "Local light")");
    transform = Replaced(transform, R"("value": {"x": 0.4226183, "y": 0, "z": 0, "w": 0.9063078})", rotation);
    transform = Replaced(transform, R"("value": {"x": 0, "y": 3, "z": 0})", position);
    light = Replaced(light, R"("name": "m_Type", "type": "int", "value": 1})",
                     R"("name": "m_Type", "type": "int", "value": )" + std::to_string(type) + "}");
    light = Replaced(light, R"("value": {"r": 1, "g": 1, "b": 1, "a": 1})", color);
    light = Replaced(light, R"("name": "m_Intensity", "type": "float", "value": 1})",
                     R"("name": "m_Intensity", "type": "float", "value": 3})");
    light = Replaced(light, R"("name": "m_Range", "type": "float", "value": 10})",
                     R"("name": "m_Range", "type": "float", "value": )" + range + "}");
    light = Replaced(light, R"("name": "m_SpotAngle", "type": "float", "value": 30})",
                     R"("name": "m_SpotAngle", "type": "float", "value": 70})");
    light = Replaced(light, R"("value": {"m_Type": 1, "m_Resolution": -1)", R"("value": {"m_Type": 0, "m_Resolution": -1)");
    const size_t after = level.find(sunLight) + sunLight.size();
    level.insert(after, "\n  " + gameObject + "\n  " + transform + "\n  " + light);
}

// A dimmed sun casting the crate's shadow to its right, a bright red point light left of the crate and a
// bright blue spot shining down right of it.
std::string DeferredSceneOfThreeLights()
{
    std::string level = SampleLevelOnPath(3, true);
    AddLocalLight(level, 5200, 2, R"("value": {"x": -2, "y": 1, "z": -1})", R"("value": {"x": 0, "y": 0, "z": 0, "w": 1})",
                  R"("value": {"r": 1, "g": 0.2, "b": 0.1, "a": 1})", "4");
    AddLocalLight(level, 5203, 0, R"("value": {"x": 2, "y": 3, "z": -1})",
                  R"("value": {"x": 0.7071068, "y": 0, "z": 0, "w": 0.7071068})",
                  R"("value": {"r": 0.2, "g": 0.4, "b": 1, "a": 1})", "6");
    ReplaceInSampleObject(level, 522, R"("name": "m_Intensity", "type": "float", "value": 1})",
                          R"("name": "m_Intensity", "type": "float", "value": 0.8})");
    // The sun turned 60 degrees about the vertical: the crate's shadow falls on the ground to its right.
    ReplaceInSampleObject(level, 521, R"("value": {"x": 0.4226183, "y": 0, "z": 0, "w": 0.9063078})",
                          R"("value": {"x": 0.36599, "y": 0.45315, "z": -0.21131, "w": 0.78488})");
    return level;
}

struct Frame
{
    std::string rgba;
    int width = 0;
    int height = 0;
};

testing::AssertionResult CaptureFrame(const std::string& name, const std::string& level, Frame& frame,
                                      const std::string& managers = GlobalManagersWithAssembly("PlimoPlayerTests.dll"))
{
    UseMesa();
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(managers);
    files["level0"] = Serialize(WithQuitAtFrame(level, 5));
    const fs::path bundle = MakeBundle(name, files, false);
    const fs::path png = bundle / "frame.png";
    const PlayerRun run = RunPlayer(bundle, "-frames 30 -capture-frame 3 -capture-file '" + png.string() + "'");
    if (run.status != 0)
        return testing::AssertionFailure() << "exit status " << run.status << "\n" << run.output;
    if (run.output.find("Attempting to release") != std::string::npos)
        return testing::AssertionFailure() << run.output;
    std::string error;
    if (!EAGLReadPNG(png.c_str(), frame.rgba, frame.width, frame.height, error))
        return testing::AssertionFailure() << error;
    return testing::AssertionSuccess();
}

// Where the crate's shadow lies on the ground in the three lights' frame.
constexpr int kSunShadowX = 615;
constexpr int kSunShadowY = 337;
} // namespace

// A perspective camera storing path 3 draws the lit ground through the G-buffer, the sun added into the
// light buffer as a screen quad and combined where the G-buffer drew: the clear colour stays around it.
// The crate's quads have no deferred pass and come back to the forward loop, drawn over the ground.
TEST(PlayerDeferredShading, APerspectiveCameraOnPathThreeShadesTheGroundDeferred)
{
    Frame frame;
    ASSERT_TRUE(CaptureFrame("DeferredFromAbove", SampleLevelOnPath(3, true), frame));
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    const std::vector<uint8_t> ground = CropRGBAAround(frame.rgba, frame.width, 568, 360);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredGroundAndCrate", ground.data(), 64, 64));
    const std::vector<uint8_t> edge = CropRGBAAround(frame.rgba, frame.width, 360, 440);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredGroundEdge", edge.data(), 64, 64));
}

// Three lights added into the light buffer: the sun as a screen quad, the point light as a sphere and the
// spot as a pyramid, each kept by stencil to the pixels its volume reaches. The sun's map is rendered in
// the light pass and collected in screen space: the crate's shadow darkens the ground right of it, which
// the same scene with the sun casting no shadow lights.
TEST(PlayerDeferredShading, ThreeLightsAreAddedIntoTheLightBuffer)
{
    Frame frame, unshadowed;
    ASSERT_TRUE(CaptureFrame("DeferredThreeLights", DeferredSceneOfThreeLights(), frame));
    const std::vector<uint8_t> point = CropRGBAAround(frame.rgba, frame.width, 470, 380);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredPointLight", point.data(), 64, 64));
    const std::vector<uint8_t> spot = CropRGBAAround(frame.rgba, frame.width, 690, 360);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredSpotLight", spot.data(), 64, 64));
    const std::vector<uint8_t> shadow = CropRGBAAround(frame.rgba, frame.width, kSunShadowX, kSunShadowY);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredSunShadow", shadow.data(), 64, 64));

    const std::string level = DeferredSceneOfThreeLights();
    ASSERT_TRUE(CaptureFrame("DeferredThreeLightsUnshadowed",
                             Replaced(level, R"({"m_Type": 1, "m_Resolution": -1)", R"({"m_Type": 0, "m_Resolution": -1)"),
                             unshadowed));
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_LT(MeanChannelAround(frame.rgba, frame.width, kSunShadowX, kSunShadowY, channel, 12) + 15,
                  MeanChannelAround(unshadowed.rgba, unshadowed.width, kSunShadowX, kSunShadowY, channel, 12))
            << channel;
}

// With cascaded maps on the graphics tiers the forward loop's receivers read the sun's shadow too: the
// light pass keeps the collected screen-space texture for the camera's render, which gives it back once.
// The ground shows the same shadow as without cascades.
TEST(PlayerDeferredShading, TheCollectedShadowIsKeptForTheForwardReceivers)
{
    std::string managers = GlobalManagersWithAssembly("PlimoPlayerTests.dll");
    for (int tier = 0; tier < 3; ++tier)
        managers = Replaced(managers, R"("useCascadedShadowMaps": false)", R"("useCascadedShadowMaps": true)");
    Frame frame;
    ASSERT_TRUE(CaptureFrame("DeferredKeptShadow", DeferredSceneOfThreeLights(), frame, managers));
    const std::vector<uint8_t> shadow = CropRGBAAround(frame.rgba, frame.width, kSunShadowX, kSunShadowY);
    EXPECT_TRUE(MatchesGoldenImage("PlayerDeferredSunShadow", shadow.data(), 64, 64));
}

// With the quality level's shadows off the light pass draws no shadow even for a light that casts one:
// the frame is the one of the sun without shadows.
TEST(PlayerDeferredShading, QualityShadowsOffDrawsNoShadow)
{
    const std::string level = DeferredSceneOfThreeLights();
    const std::string managers =
        Replaced(GlobalManagersWithAssembly("PlimoPlayerTests.dll"), R"("pixelLightCount": 2, "shadows": 1,)",
                 R"("pixelLightCount": 2, "shadows": 0,)");
    Frame off, unshadowed;
    ASSERT_TRUE(CaptureFrame("DeferredQualityShadowsOff", level, off, managers));
    ASSERT_TRUE(CaptureFrame("DeferredSunWithoutShadows",
                             Replaced(level, R"({"m_Type": 1, "m_Resolution": -1)", R"({"m_Type": 0, "m_Resolution": -1)"),
                             unshadowed, managers));
    ASSERT_EQ(off.rgba.size(), unshadowed.rgba.size());
    EXPECT_TRUE(off.rgba == unshadowed.rgba);
}

// Deferred shading needs a perspective camera: an orthographic one storing path 3 renders forward, pixel
// for pixel as it does on the forward path.
TEST(PlayerDeferredShading, AnOrthographicCameraOnPathThreeRendersForward)
{
    Frame deferred, forward;
    ASSERT_TRUE(CaptureFrame("DeferredOrthographic", SampleLevelOnPath(3, false), deferred));
    ASSERT_TRUE(CaptureFrame("ForwardOrthographic", SampleLevelOnPath(1, false), forward));
    ASSERT_EQ(deferred.rgba.size(), forward.rgba.size());
    EXPECT_TRUE(deferred.rgba == forward.rgba);
}
