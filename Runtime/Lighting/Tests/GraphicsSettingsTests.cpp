#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/Services/LightingRenderServices.h"
#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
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
        GetGraphicsCaps().activeTier = tier;
        EXPECT_EQ(GetLightingServices().activeTierRenderingPath(),
                  settings->GetTierSettings(tier).renderingPath)
            << tier;
    }
    settings->ResetToDefaults();
    EXPECT_EQ(GetLightingServices().activeTierRenderingPath(), 0);
    SetGameManager(kGraphicsSettings, nullptr);
    // Without the manager the default record's path.
    EXPECT_EQ(GetLightingServices().activeTierRenderingPath(), 0);
    GetGraphicsCaps() = saved;
    SetLightingServices(LightingServices());
    DestroyObjectImmediateChecked(settings, true);
}
