/*
 * Pins down how GraphicsSettings is stored, reset and read by the rest of the engine. The tests
 * write an object to bytes, change the bytes or the memory, read it back through the plain,
 * byte-swapped or type-tree reader and compare. Render code reaches the object through the global
 * manager slot and the lighting services table, so a test that fills either one empties it again.
 * The fixture shares one settings object and one light; a marker written over the light's final
 * colour shows whether a load recalculated it.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/Services/LightingRenderServices.h"
#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

// The graphics settings' tier records: their stored form and the active tier's rendering path handed to
// the render loops.
TEST(GraphicsSettingsTiers, ARecordIsStoredAsThreeIntsAndThreeBoolsPaddedToSixteenBytes)
{
    TierGraphicsSettings tier;
    tier.renderingPath = 3;
    tier.hdrMode = 2;
    tier.realtimeGICPUUsage = 50;
    tier.useCascadedShadowMaps = true;
    tier.useHDR = true;
    dynamic_array<uint8_t> bytes = WriteToBytes(tier);
    // Three little-endian ints fill bytes 0 to 11 and the bools bytes 12 to 14: 1 for the
    // cascades, 0 for enableLPPV, 1 for useHDR. That makes 15 bytes, and byte 15 is padding up to
    // the next multiple of four.
    const uint8_t expected[16] = {3, 0, 0, 0, 2, 0, 0, 0, 50, 0, 0, 0, 1, 0, 1, 0};
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 16), 0);

    TierGraphicsSettings back;
    EXPECT_EQ(ReadFromBytes<false>(bytes, back), 16u);
    EXPECT_EQ(back.renderingPath, 3);
    EXPECT_EQ(back.hdrMode, 2);
    EXPECT_EQ(back.realtimeGICPUUsage, 50);
    EXPECT_TRUE(back.useCascadedShadowMaps);
    EXPECT_FALSE(back.enableLPPV);
    EXPECT_TRUE(back.useHDR);

    TypeTree tree;
    BuildTree(tier, tree);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "TierGraphicsSettings");
    const char* const names[] = {"renderingPath",         "hdrMode",    "realtimeGICPUUsage",
                                 "useCascadedShadowMaps", "enableLPPV", "useHDR"};
    const char* const types[] = {"int", "int", "int", "bool", "bool", "bool"};
    int index = 0;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next(), ++index)
    {
        // Checked before names and types are indexed, since a seventh child would read past both
        // arrays. The count after the loop catches a missing child.
        ASSERT_LT(index, 6);
        EXPECT_STREQ(child.Name(), names[index]);
        EXPECT_STREQ(child.Type(), types[index]);
    }
    EXPECT_EQ(index, 6);
}

TEST(GraphicsSettingsTiers, TheActiveTiersRenderingPathReachesTheRenderLoops)
{
    GraphicsSettings* settings = static_cast<GraphicsSettings*>(
        Object::CreateObjectOfType(GraphicsSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    EXPECT_EQ(settings->GetTierSettings(0).renderingPath, 0);
    EXPECT_FALSE(settings->GetTierSettings(2).useHDR);
    // The three paths differ from one another and from the default 0, so reading the wrong tier
    // cannot pass by chance.
    settings->GetTierSettings(0).renderingPath = 1;
    settings->GetTierSettings(1).renderingPath = 3;
    settings->GetTierSettings(2).renderingPath = 2;
    // An index outside the three reads the first tier.
    EXPECT_EQ(&settings->GetTierSettings(7), &settings->m_TierSettings_Tier1);

    InstallLightingServices();
    const GraphicsCaps saved = GetGraphicsCaps();
    ASSERT_NE(GetLightingServices().activeTierRenderingPath, nullptr);
    SetGameManager(kGraphicsSettings, settings);
    for (int tier : {0, 1, 2})
    {
        // The service takes no argument: it looks up the active tier and the manager when called,
        // so changing the caps is enough to move from path 1 to 3 to 2.
        GetGraphicsCaps().activeTier = tier;
        EXPECT_EQ(GetLightingServices().activeTierRenderingPath(),
                  settings->GetTierSettings(tier).renderingPath)
            << tier;
    }
    settings->ResetToDefaults();
    EXPECT_EQ(GetLightingServices().activeTierRenderingPath(), 0);
    // The slot has to be cleared before the object is destroyed, or it would be left holding a
    // dangling pointer.
    SetGameManager(kGraphicsSettings, nullptr);
    // Without the manager the default record's path.
    EXPECT_EQ(GetLightingServices().activeTierRenderingPath(), 0);
    GetGraphicsCaps() = saved;
    SetLightingServices(LightingServices());
    DestroyObjectImmediateChecked(settings, true);
}

namespace
{
// Gives each test a fresh settings object, registered as the manager, and a light without a game
// object. The manager slot is emptied before either object is destroyed. Loading settings also
// changes the global transparency sort defaults, so teardown puts those back for later tests.
class GraphicsSettingsStorage : public testing::Test
{
protected:
    void SetUp() override
    {
        settings = static_cast<GraphicsSettings*>(
            Object::CreateObjectOfType(GraphicsSettings::GetClassTypeRecord(), 0, kMemBaseObject));
        SetGameManager(kGraphicsSettings, settings);
        light = static_cast<Light*>(Object::CreateObjectOfType(Light::GetClassTypeRecord(), 0, kMemBaseObject));
        light->ResetDefaults();
        // Colour 0.5 and intensity 2 separate the two intensity rules. Multiplying first gives 1,
        // which converts to 1; converting first gives about 0.214, and doubling that gives about
        // 0.428.
        light->GetWritableLightData().m_Color = ColorRGBA(0.5f, 0.5f, 0.5f, 1);
        light->GetWritableLightData().m_Intensity = 2;
    }
    void TearDown() override
    {
        SetGameManager(kGraphicsSettings, nullptr);
        DestroyObjectImmediateChecked(light, true);
        DestroyObjectImmediateChecked(settings, true);
        SetTransparencySortDefaults(TransparencySortDefaults());
    }
    // A value no recalculation gives, to see whether the lights were refreshed.
    void MarkLight() { light->GetWritableLightData().m_FinalColor = ColorRGBA(-1, -1, -1, -1); }
    bool LightWasRefreshed() const { return light->GetLightData().m_FinalColor.r != -1.0f; }
    // Needs a recalculated colour: the marker's -1 is also more than 0.01 away from 1 and would
    // count as linear.
    bool LightIsLinear() const
    {
        // Linear rule: ToLinear(0.5) x 2; gamma rule: ToLinear(1) = 1.
        return std::fabs(light->GetLightData().m_FinalColor.r - 1.0f) > 0.01f;
    }

    GraphicsSettings* settings = nullptr;
    Light* light = nullptr;
};

// The switch part of an older project's settings.
struct OldGraphicsSettings
{
    // The old layout takes the type name of the real class. Both switches are stored as on, the
    // opposite of what the test sets in memory before the read.
    DECLARE_SERIALIZE_TYPE("GraphicsSettings")
    int version = 10;
    bool linear = true;
    bool temperature = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(linear, "m_LightsUseLinearIntensity");
        transfer.Transfer(temperature, "m_LightsUseColorTemperature");
    }
};
} // namespace

TEST_F(GraphicsSettingsStorage, BuiltinShaderEntriesByIndex)
{
    // Index order is not storage order: here the legacy deferred entry comes before the
    // screen-space shadows, while the remap test below meets them the other way round. Indices
    // outside 0 to 7, such as 8 and -1, give the first entry.
    const struct
    {
        int index;
        const BuiltinShaderSettings* entry;
    } cases[] = {
        {0, &settings->m_Deferred},          {1, &settings->m_DeferredReflections}, {2, &settings->m_LegacyDeferred},
        {3, &settings->m_ScreenSpaceShadows}, {4, &settings->m_DepthNormals},       {5, &settings->m_MotionVectors},
        {6, &settings->m_LightHalo},          {7, &settings->m_LensFlare},          {8, &settings->m_Deferred},
        {-1, &settings->m_Deferred},
    };
    for (const auto& c : cases)
        EXPECT_EQ(&settings->GetBuiltinShaderSettings(c.index), c.entry) << c.index;
    EXPECT_EQ(settings->m_LensFlare.mode, 1);

    // The render loops read the entries through the lighting services.
    settings->m_MotionVectors = BuiltinShaderSettings{0, 33};
    InstallLightingServices();
    EXPECT_EQ(GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).mode, 0);
    EXPECT_EQ(GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).shaderInstanceID, 33);
    SetGameManager(kGraphicsSettings, nullptr);
    EXPECT_EQ(GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).mode, 1);
    SetGameManager(kGraphicsSettings, settings);
    SetLightingServices(LightingServices());
}

TEST_F(GraphicsSettingsStorage, ANewManagerIsStoredIn230BytesAndReadBackWhole)
{
    dynamic_array<uint8_t> bytes = WriteObject(*settings);
    // The size with empty lists. 230 is no multiple of four, so the end is not padded; the last
    // byte is the colour temperature switch, which a later test changes by position.
    EXPECT_EQ(bytes.size(), 230u);

    settings->m_LegacyDeferred = BuiltinShaderSettings{2, 77};
    settings->m_DepthNormals.mode = 0;
    settings->m_AlwaysIncludedShaders.push_back(5);
    settings->m_AlwaysIncludedShaders.push_back(6);
    settings->m_PreloadedShaders.push_back(9);
    settings->m_SpritesDefaultMaterial = 11;
    settings->m_CustomRenderPipeline = 12;
    settings->m_TransparencySortMode = 3;
    settings->m_TransparencySortAxis = Vector3f(0, 1, 0);
    settings->m_TierSettings_Tier3.renderingPath = 2;
    PlatformShaderDefines defines;
    defines.shaderPlatform = 9;
    defines.defines_Tier2.word = 0x30;
    settings->m_ShaderDefinesPerShaderCompiler.push_back(defines);
    settings->m_LightsUseColorTemperature = true;
    TypeTree tree;
    BuildTypeTree(*settings, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 12);
    EXPECT_STREQ(tree.Root().Children().Name(), "m_Deferred");
    EXPECT_STREQ(tree.Root().Children().Children().Name(), "m_Mode");
    EXPECT_NE(tree.Root().FindPath("m_TransparencySortAxis").GetNode().m_MetaFlag & kMetaCompactValue, 0u);
    EXPECT_STREQ(tree.Root().FindPath("m_PreloadedShaders").Children().Children().Next().Type(),
                 "PPtr<ShaderVariantCollection>");
    bytes = WriteObject(*settings);

    // The same content goes through three readers: 0 reads native bytes directly, 1 reads bytes in
    // the opposite order, 2 matches fields through the type tree.
    for (int backEnd = 0; backEnd < 3; ++backEnd)
    {
        GraphicsSettings* copy = static_cast<GraphicsSettings*>(
            Object::CreateObjectOfType(GraphicsSettings::GetClassTypeRecord(), 0, kMemBaseObject));
        dynamic_array<uint8_t> data = bytes;
        if (backEnd == 0)
            ReadObject(*copy, data);
        else if (backEnd == 1)
        {
            // The swap works in place and returns the offset where it stopped. Ending at the
            // buffer's size shows that the tree describes the whole stream; after a shorter walk
            // the tail would still be in native order.
            ASSERT_EQ(SwapDataByTypeTree(tree.Root(), data.data(), 0, data.size()), data.size());
            ReadObject<BlockReadTransferSwapped>(*copy, data, kSwapEndianess);
        }
        else
            ReadObjectByTypeTree(*copy, tree, data);
        EXPECT_EQ(copy->m_LegacyDeferred.mode, 2) << backEnd;
        EXPECT_EQ(copy->m_LegacyDeferred.shaderInstanceID, 77) << backEnd;
        EXPECT_EQ(copy->m_DepthNormals.mode, 0) << backEnd;
        EXPECT_EQ(copy->m_AlwaysIncludedShaders.size(), 2u) << backEnd;
        EXPECT_EQ(copy->m_PreloadedShaders.size(), 1u) << backEnd;
        EXPECT_EQ(copy->m_CustomRenderPipeline, 12) << backEnd;
        EXPECT_EQ(copy->GetCustomRenderPipeline(), 12) << backEnd;
        EXPECT_EQ(copy->m_TransparencySortAxis, Vector3f(0, 1, 0)) << backEnd;
        EXPECT_EQ(copy->m_TierSettings_Tier3.renderingPath, 2) << backEnd;
        ASSERT_EQ(copy->m_ShaderDefinesPerShaderCompiler.size(), 1u) << backEnd;
        EXPECT_EQ(copy->m_ShaderDefinesPerShaderCompiler[0].defines_Tier2.word, 0x30u) << backEnd;
        EXPECT_TRUE(copy->m_LightsUseColorTemperature) << backEnd;
        // Loading hands the sort defaults to the cameras.
        EXPECT_EQ(GetTransparencySortDefaults().mode, 3) << backEnd;
        DestroyObjectImmediateChecked(copy, true);
    }
}

TEST_F(GraphicsSettingsStorage, LightsAreRefreshedOnlyWhenASwitchChanges)
{
    // Both recordings come from the same object, so they differ in the intensity switch alone. The
    // switches are compared on load, against whatever memory holds at that moment.
    settings->m_LightsUseLinearIntensity = true;
    dynamic_array<uint8_t> linear = WriteObject(*settings);
    settings->m_LightsUseLinearIntensity = false;
    dynamic_array<uint8_t> gamma = WriteObject(*settings);

    MarkLight();
    ReadObject(*settings, gamma);
    EXPECT_FALSE(LightWasRefreshed()) << "the same values refresh nothing";

    ReadObject(*settings, linear);
    EXPECT_TRUE(settings->m_LightsUseLinearIntensity);
    EXPECT_TRUE(LightWasRefreshed());
    EXPECT_TRUE(LightIsLinear());

    // Only the temperature switch changes: the lights are refreshed too.
    settings->m_LightsUseColorTemperature = true;
    // The intensity switch is still on from the previous read and is recorded that way, so the
    // next load differs from memory in the temperature switch alone.
    dynamic_array<uint8_t> temperature = WriteObject(*settings);
    settings->m_LightsUseColorTemperature = false;
    MarkLight();
    ReadObject(*settings, temperature);
    EXPECT_TRUE(LightWasRefreshed());

    // The byte-swapped reader takes any non-zero byte as on.
    TypeTree tree;
    BuildTypeTree(*settings, tree);
    dynamic_array<uint8_t> swapped = temperature;
    ASSERT_EQ(SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size()), swapped.size());
    // The last byte is the temperature switch. Memory already has it on, so 7 has to count as the
    // same value and leave the marker in place.
    swapped[swapped.size() - 1] = 7;
    MarkLight();
    ReadObject<BlockReadTransferSwapped>(*settings, swapped, kSwapEndianess);
    // Looked at as a raw byte, because a bool holding 7 could still test as true; the reader has
    // to store exactly 1.
    EXPECT_EQ(static_cast<int>(*reinterpret_cast<const uint8_t*>(&settings->m_LightsUseColorTemperature)), 1);
    EXPECT_FALSE(LightWasRefreshed());
}

TEST_F(GraphicsSettingsStorage, OlderProjectsReadWithBothSwitchesOff)
{
    for (int version : {10, 11})
    {
        // Memory starts with both switches off while the old stream has them on. Version 10 must
        // ignore the stored values and version 11 must take them.
        settings->m_LightsUseLinearIntensity = false;
        settings->m_LightsUseColorTemperature = false;
        light->RecalculateLightData();
        MarkLight();
        OldGraphicsSettings old;
        old.version = version;
        TypeTree tree;
        dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
        ReadObjectByTypeTree(*settings, tree, bytes);
        EXPECT_EQ(settings->m_LightsUseLinearIntensity, version == 11) << version;
        EXPECT_EQ(settings->m_LightsUseColorTemperature, version == 11) << version;
        // Version 10: nothing changed, nothing refreshed; version 11 turns linear lighting on.
        EXPECT_EQ(LightWasRefreshed(), version == 11) << version;
    }
}

// The file reader resets an object before reading it by type tree. That reset leaves the manager as it
// is, so a re-read compares the stored switches with the ones the lights were computed with.
TEST_F(GraphicsSettingsStorage, TheResetBeforeATypeTreeReadKeepsTheSwitches)
{
    TypeTree tree;
    BuildTypeTree(*settings, tree);
    settings->m_LightsUseLinearIntensity = true;
    dynamic_array<uint8_t> linear = WriteObject(*settings);
    settings->m_LightsUseLinearIntensity = false;
    dynamic_array<uint8_t> gamma = WriteObject(*settings);

    settings->m_LightsUseLinearIntensity = true;
    settings->m_PreloadedShaders.push_back(6);
    light->RecalculateLightData();
    ASSERT_TRUE(LightIsLinear());
    MarkLight();
    settings->ResetDefaults();
    EXPECT_TRUE(settings->m_LightsUseLinearIntensity);
    EXPECT_EQ(settings->m_PreloadedShaders.size(), 1u);
    // Had the reset turned the switch off, this load would see it go from off to on and refresh
    // the light.
    ReadObjectByTypeTree(*settings, tree, linear);
    EXPECT_FALSE(LightWasRefreshed()) << "the same switch as in memory";

    // Replaces the marker with a real linear colour, about 0.428, so that the check after the load
    // can tell it from the gamma result 1.
    light->RecalculateLightData();
    settings->ResetDefaults();
    ReadObjectByTypeTree(*settings, tree, gamma);
    EXPECT_FALSE(settings->m_LightsUseLinearIntensity);
    EXPECT_FALSE(LightIsLinear()) << "the switch went off and the light follows it";

    // The reset a script's Reset message asks for is the one that restores the defaults.
    settings->m_LightsUseColorTemperature = true;
    settings->ResetFromContext();
    EXPECT_FALSE(settings->m_LightsUseColorTemperature);
    EXPECT_TRUE(settings->m_PreloadedShaders.empty());
}

TEST_F(GraphicsSettingsStorage, DefineSetsOfOtherLengthsAreSkipped)
{
    PlatformShaderDefines defines;
    defines.shaderPlatform = 4;
    defines.defines_Tier1.word = 0x11;
    defines.defines_Tier2.word = 0x22;
    defines.defines_Tier3.word = 0x33;
    settings->m_ShaderDefinesPerShaderCompiler.push_back(defines);
    dynamic_array<uint8_t> bytes = WriteObject(*settings);
    // The tier-2 set (at 240: its count, then its word) gets a second word.
    ASSERT_EQ(bytes[240], 1);
    // A set is stored as a four-byte count followed by its words. The count goes from 1 to 2 and
    // the extra word goes in at 248, right behind the word at 244, so whatever followed moves on
    // by four bytes.
    bytes[240] = 2;
    const uint8_t extra[4] = {0xAB, 0xAB, 0xAB, 0xAB};
    bytes.insert(bytes.begin() + 248, extra, extra + 4);
    GraphicsSettings* copy = static_cast<GraphicsSettings*>(
        Object::CreateObjectOfType(GraphicsSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    // The entry exists before the load, with a recognisable tier-2 word. The reader fills that
    // entry in place, so 0x99 surviving shows that a set of another length is read past without
    // being stored.
    copy->m_ShaderDefinesPerShaderCompiler.resize_initialized(1, PlatformShaderDefines());
    copy->m_ShaderDefinesPerShaderCompiler[0].defines_Tier2.word = 0x99;
    ReadObject(*copy, bytes);
    ASSERT_EQ(copy->m_ShaderDefinesPerShaderCompiler.size(), 1u);
    EXPECT_EQ(copy->m_ShaderDefinesPerShaderCompiler[0].defines_Tier1.word, 0x11u);
    EXPECT_EQ(copy->m_ShaderDefinesPerShaderCompiler[0].defines_Tier2.word, 0x99u);
    EXPECT_EQ(copy->m_ShaderDefinesPerShaderCompiler[0].defines_Tier3.word, 0x33u) << "the stream moved on";
    DestroyObjectImmediateChecked(copy, true);
}

TEST_F(GraphicsSettingsStorage, SelectingDefinesAndResettingToDefaults)
{
    PlatformShaderDefines first, second, other;
    first.shaderPlatform = second.shaderPlatform = 9;
    first.defines_Tier1.word = 1;
    second.defines_Tier1.word = 2;
    other.shaderPlatform = 3;
    other.defines_Tier1.word = 3;
    for (const PlatformShaderDefines& d : {other, first, second})
        settings->m_ShaderDefinesPerShaderCompiler.push_back(d);
    settings->SelectCurrentPlatformDefines(9);
    EXPECT_EQ(settings->m_CurrentPlatformDefines.defines_Tier1.word, 1u) << "the first entry wins";
    settings->SelectCurrentPlatformDefines(42);
    EXPECT_EQ(settings->m_CurrentPlatformDefines.shaderPlatform, 9) << "no entry keeps the selection";

    settings->m_Deferred = BuiltinShaderSettings{0, 5};
    settings->m_AlwaysIncludedShaders.push_back(5);
    settings->m_PreloadedShaders.push_back(6);
    settings->m_TierSettings_Tier2.useHDR = true;
    settings->m_TransparencySortMode = 2;
    settings->m_LightsUseLinearIntensity = true;
    settings->m_CustomRenderPipeline = 8;
    MarkLight();
    // The reset is partial. The mode, the tier record, the sort mode, the intensity switch and the
    // preloaded list go back to defaults; the shader reference, the always-included list, the
    // render pipeline and the per-platform defines stay.
    settings->ResetToDefaults();
    EXPECT_EQ(settings->m_Deferred.mode, 1);
    EXPECT_EQ(settings->m_Deferred.shaderInstanceID, 5);
    EXPECT_EQ(settings->m_AlwaysIncludedShaders.size(), 1u);
    EXPECT_TRUE(settings->m_PreloadedShaders.empty());
    EXPECT_FALSE(settings->m_TierSettings_Tier2.useHDR);
    EXPECT_EQ(settings->m_TransparencySortMode, 0);
    EXPECT_FALSE(settings->m_LightsUseLinearIntensity);
    EXPECT_EQ(settings->m_CustomRenderPipeline, 8);
    EXPECT_EQ(settings->m_ShaderDefinesPerShaderCompiler.size(), 3u);
    // The intensity switch went from on to off, yet the marker is still there: unlike a load, this
    // reset leaves the lights alone.
    EXPECT_FALSE(LightWasRefreshed());
}

TEST_F(GraphicsSettingsStorage, TheRemapVisitsEveryReferenceInFileOrder)
{
    // The ids rise in the order the references are stored, which puts the screen-space shadows
    // before the legacy deferred shader. A rising list in the recorder therefore means file order.
    settings->m_Deferred.shaderInstanceID = 10;
    settings->m_DeferredReflections.shaderInstanceID = 11;
    settings->m_ScreenSpaceShadows.shaderInstanceID = 12;
    settings->m_LegacyDeferred.shaderInstanceID = 13;
    settings->m_DepthNormals.shaderInstanceID = 14;
    settings->m_MotionVectors.shaderInstanceID = 15;
    settings->m_LightHalo.shaderInstanceID = 16;
    settings->m_LensFlare.shaderInstanceID = 17;
    settings->m_AlwaysIncludedShaders.push_back(20);
    settings->m_AlwaysIncludedShaders.push_back(21);
    settings->m_PreloadedShaders.push_back(30);
    settings->m_SpritesDefaultMaterial = 40;
    settings->m_CustomRenderPipeline = 50;
    // Answers with the old id plus 100, so a stored answer shows how many passes wrote: 14 becomes
    // 114 after one and would be 214 after two.
    struct Recorder : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        int32_t GenerateInstanceID(int32_t oldID, uint32_t) override
        {
            seen.push_back(oldID);
            return oldID + 100;
        }
    };
    // The read-only pass has to come first: after a writing pass the next one would meet 110
    // instead of 10, and the expected list would no longer hold.
    for (bool writeBack : {false, true})
    {
        Recorder recorder;
        ReferenceRemapTransfer remap(0, &recorder, writeBack);
        settings->VirtualRedirectTransfer(remap);
        EXPECT_EQ(recorder.seen, (std::vector<int32_t>{10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 30, 40, 50}))
            << writeBack;
    }
    // Only the writing pass stored its answers.
    EXPECT_EQ(settings->m_DepthNormals.shaderInstanceID, 114);
    EXPECT_EQ(settings->m_AlwaysIncludedShaders[1], 121);
    EXPECT_EQ(settings->m_PreloadedShaders[0], 130);
    EXPECT_EQ(settings->GetCustomRenderPipeline(), 150);
}
