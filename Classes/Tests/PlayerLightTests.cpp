// The sample scene's sun as the player loads it: registered with the light registry through its enabled
// component, its record holding the stored colour and the direction of its rotated transform; a copy whose
// light is disabled registers none. The loaded graphics settings hand their switches to the light, and
// the graphics start-up picks their define sets for the running device.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderer.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Shaders/Serialized/ShaderPlatform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
fs::path MakeDisabledSunBundle()
{
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    level = Replaced(level,
                     R"({"name": "m_Enabled", "type": "UInt8", "align": true, "value": 1}, {"name": "m_Type", "type": "int", "value": 1})",
                     R"({"name": "m_Enabled", "type": "UInt8", "align": true, "value": 0}, {"name": "m_Type", "type": "int", "value": 1})");
    BundleFiles files = SampleFiles();
    files["level0"] = Serialize(level);
    return MakeBundle("DisabledSun", files, false);
}

// Define sets for another platform, then two for the given one: the first of those two is the one to pick.
fs::path MakePlatformDefinesBundle(uint32_t platform)
{
    const uint32_t other = platform == 1 ? 2 : 1;
    auto entry = [](uint32_t code, int word)
    {
        return "{\"shaderPlatform\": " + std::to_string(code) + ", \"defines_Tier1\": [" +
               std::to_string(word) + "], \"defines_Tier2\": [" + std::to_string(word + 1) +
               "], \"defines_Tier3\": [0]}";
    };
    const std::string sets = entry(other, 3) + ", " + entry(platform, 7) + ", " + entry(platform, 9);
    std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
    managers =
        Replaced(managers, "\"value\": []\n    },\n    {\n     \"name\": \"m_LightsUseLinearIntensity\"",
                 "\"value\": [" + sets + "]\n    },\n    {\n     \"name\": \"m_LightsUseLinearIntensity\"");
    BundleFiles files = SampleFiles();
    files["globalgamemanagers"] = Serialize(managers);
    return MakeBundle("PlatformDefines" + std::to_string(platform), files, false);
}

LightRegistry& LoadFirstSceneAndGetLights(const char* bundle)
{
    StartPlayerInProcess(bundle);
    PlatformLoadFirstScene();
    LightRegistry* registry = GetLightRegistry();
    EXPECT_NE(registry, nullptr) << "the render settings' class hooks make the registry";
    return *registry;
}
} // namespace

TEST(PlayerLight, TheSampleSunIsRegisteredWithItsColourAndDirection)
{
    if (RunCaseInOwnProcess())
        return;
    LightRegistry& registry = LoadFirstSceneAndGetLights(PLIMO_SAMPLE_BUNDLE);
    // The sun, then the crate's point light.
    ASSERT_EQ(registry.GetLightCount(), 2u);
    Light* sun = registry.First();
    EXPECT_STREQ(registry.Next(*sun)->GetGameObject().GetName(), "Crate Lamp");
    EXPECT_STREQ(sun->GetGameObject().GetName(), "Sun");
    EXPECT_TRUE(sun->IsTransformCurrent());
    const SharedLightData& data = sun->GetLightData();
    EXPECT_EQ(data.m_InstanceID, sun->GetInstanceID());
    EXPECT_EQ(data.m_Type, kLightDirectional);
    EXPECT_EQ(data.m_Color, ColorRGBA(1, 1, 1, 1));
    EXPECT_EQ(data.m_Intensity, 1.0f);
    // Hard shadows.
    EXPECT_EQ(data.m_Shadows.m_Type, 1);
    // No falloff of its own: the realtime GI runtime's default table.
    ASSERT_NE(GetEnlightenRuntimeManager(), nullptr);
    EXPECT_EQ(data.m_Falloff.GetTable(), &GetEnlightenRuntimeManager()->GetDefaultFalloffTable());
    // Rotated 50 degrees about x: forward tips down by 50 degrees.
    const float angle = 50.0f * 3.14159265f / 180.0f;
    EXPECT_NEAR(data.GetForward().x, 0.0f, 1e-5f);
    EXPECT_NEAR(data.GetForward().y, -std::sin(angle), 1e-5f);
    EXPECT_NEAR(data.GetForward().z, std::cos(angle), 1e-5f);
    // The shader record carries the direction and the white of the gamma rule the settings choose.
    EXPECT_FALSE(GetGraphicsSettings().m_LightsUseLinearIntensity);
    EXPECT_NEAR(data.m_ShaderRecord.values[1], -std::sin(angle), 1e-5f);
    EXPECT_FLOAT_EQ(data.m_FinalColor.r, 1.0f);
    EXPECT_EQ(FindBrightestDirectionalLight(true), sun);
    PlatformFrame();
    EXPECT_TRUE(PlayerShutdown());
}

TEST(PlayerLight, ADisabledSunRegistersNoLight)
{
    if (RunCaseInOwnProcess())
        return;
    static const std::string bundle = MakeDisabledSunBundle().string();
    LightRegistry& registry = LoadFirstSceneAndGetLights(bundle.c_str());
    // Only the crate's point light is left.
    ASSERT_EQ(registry.GetLightCount(), 1u);
    EXPECT_EQ(registry.First()->GetLightData().m_Type, kLightPoint);
    EXPECT_EQ(FindBrightestDirectionalLight(false), nullptr);
    PlatformFrame();
    EXPECT_TRUE(PlayerShutdown());
}

TEST(PlayerLight, TheGraphicsStartUpSelectsTheDefineSetsOfTheRunningDevice)
{
    if (RunCaseInOwnProcess())
        return;
    // In batch mode the start-up makes the null device, whose platform code the bundle names.
    const uint32_t platform = ShaderPlatform::GetShaderPlatformForRenderer(kGfxRendererNull);
    static const std::string bundle = MakePlatformDefinesBundle(platform).string();
    StartPlayerInProcess(bundle.c_str());
    ASSERT_NE(GetUncheckedGfxDevice(), nullptr);
    ASSERT_EQ(GetUncheckedGfxDevice()->GetRenderer(), kGfxRendererNull);
    const PlatformShaderDefines& current = GetGraphicsSettings().m_CurrentPlatformDefines;
    EXPECT_EQ(current.shaderPlatform, int32_t(platform));
    EXPECT_EQ(current.defines_Tier1.word, 7u) << "the first set of the device's platform wins";
    EXPECT_EQ(current.defines_Tier2.word, 8u);
    EXPECT_TRUE(PlayerShutdown());
}
