/*
 * Drives the lightmap settings through scene appends, merges and unloads, and checks that the
 * lightmap array, the per-scene ranges and the renderers' indices stay in step. It also covers the
 * shared record that frames hold while the manager changes, and the decode values taken from the
 * first lightmap. For the stored form, small structs write older layouts under the current type
 * names, and the type-tree reader must convert them.
 */
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Lighting/Probes/LightProbes.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/Lighting/Tests/LightmapTestFixture.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <gtest/gtest.h>

#include <vector>

// The lightmap bookkeeping of scene loads and unloads, the render snapshot and the stored form.
namespace
{
class LightmapSettingsTest : public LightmapFixture
{
};

// Writes a few fields under the current type's name, so the type-tree reader takes the bytes for
// an older LightmapSettings. The version is a member, which lets one struct stand for several old
// layouts.
struct OldLightmapSettings
{
    DECLARE_SERIALIZE_TYPE("LightmapSettings")
    int version = 8;
    int32_t lightmapsMode = 2;
    // -1 absent.
    int32_t shadowMaskMode = -1;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(lightmapsMode, "m_LightmapsMode");
        // An absent field is left out of the type tree and the bytes alike, so the reader meets a
        // file that never had it, not one that holds -1.
        if (shadowMaskMode >= 0)
            transfer.Transfer(shadowMaskMode, "m_ShadowMaskMode");
    }
};
// A version-1 lightmap entry and version-1 GI settings, as older files store them.
struct OldLightmapEntry
{
    DECLARE_SERIALIZE_TYPE("LightmapData")
    PPtr<Texture2D> m_Lightmap;
    // The old name of what the current entry calls m_DirLightmap. The reader has to carry the
    // reference over, or old scenes would lose their directional lightmaps.
    PPtr<Texture2D> m_IndirectLightmap;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

struct OldGISettings
{
    DECLARE_SERIALIZE_TYPE("GISettings")
    // -1 absent.
    int dynamicEnvironment = -1;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        // With -1 nothing is written, and the reader has to settle on a mode by itself.
        if (dynamicEnvironment >= 0)
        {
            bool value = dynamicEnvironment != 0;
            transfer.Transfer(value, "m_DynamicEnv");
            // The bool takes one byte; the padding brings the stream back to an aligned position,
            // as the stored layout expects.
            transfer.Align();
        }
    }
};

// Nests the version-1 entry and GI settings in a version-11 parent. The versions are separate, so
// each nested type must be converted by its own number and not by the parent's.
struct OldLightmapElements
{
    DECLARE_SERIALIZE_TYPE("LightmapSettings")
    dynamic_array<OldLightmapEntry> m_Lightmaps = dynamic_array<OldLightmapEntry>(kMemTempAlloc);
    OldGISettings m_GISettings;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(11);
        transfer.Transfer(m_Lightmaps, "m_Lightmaps");
        transfer.Transfer(m_GISettings, "m_GISettings");
    }
};
} // namespace

TEST_F(LightmapSettingsTest, OldLightmapEntriesAndGISettingsAreConvertedWhileRead)
{
    // The old flag is turned round: dynamic on (1) becomes mode 0 and dynamic off (0) becomes mode
    // 1. An absent flag (-1) counts as on and gives 0.
    const struct
    {
        int dynamicEnvironment;
        uint32_t mode;
    } cases[] = {{-1, 0}, {1, 0}, {0, 1}};
    for (const auto& c : cases)
    {
        OldLightmapElements old;
        old.m_Lightmaps.resize_initialized(1, OldLightmapEntry());
        // The IDs need no textures behind them, since the test compares the IDs and never resolves
        // them.
        old.m_Lightmaps[0].m_Lightmap = PPtr<Texture2D>(5);
        old.m_Lightmaps[0].m_IndirectLightmap = PPtr<Texture2D>(9);
        old.m_GISettings.dynamicEnvironment = c.dynamicEnvironment;
        TypeTree tree;
        dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
        LightmapSettings* read = Manager();
        // A value that no case expects, so the mode checked below must have been set by the read,
        // even where the file has no flag.
        read->m_GISettings.m_EnvironmentLightingMode = 7;
        ReadObjectByTypeTree(*read, tree, bytes);
        ASSERT_EQ(read->m_Lightmaps.size(), 1u);
        EXPECT_EQ(read->m_Lightmaps[0].m_DirLightmap.GetInstanceID(), 9) << "the indirect lightmap is the directional one";
        EXPECT_EQ(read->m_GISettings.m_EnvironmentLightingMode, c.mode) << c.dynamicEnvironment;
    }
}

TEST_F(LightmapSettingsTest, AppendingStopsAtTheLimitAndAppendingNothingRecordsNothing)
{
    LightmapSettings* manager = Manager();
    // Leaves room for exactly ten. The limit of 65533 keeps the highest index at 65532, below
    // 0xFFFE and 0xFFFF, which mark a renderer without a lightmap.
    ASSERT_TRUE(manager->AppendLightmaps(1, Lightmaps(65523)));
    EXPECT_TRUE(manager->AppendLightmaps(2, Lightmaps(0)));
    EXPECT_EQ(manager->m_LightmapSceneRanges.size(), 1u);
    {
        LogCapture log;
        // 65523 + 11 = 65534 is one too many, and the append is all or nothing: the ten that would
        // fit are not added, and no range is recorded.
        EXPECT_FALSE(manager->AppendLightmaps(3, Lightmaps(11)));
        EXPECT_TRUE(log.Contains("Can't append 11 lightmaps, since that would exceed the 65533 lightmaps limit. "));
        EXPECT_EQ(manager->m_Lightmaps.size(), 65523u);
        EXPECT_EQ(manager->m_LightmapSceneRanges.size(), 1u);
    }
    // 65523 + 10 = 65533 meets the limit exactly and is accepted.
    EXPECT_TRUE(manager->AppendLightmaps(4, Lightmaps(10)));
    EXPECT_EQ(manager->m_Lightmaps.size(), 65533u);
    EXPECT_EQ(manager->GetSharedData().lightmaps.size(), 65533u);
    // The second range belongs to scene 4, because the empty append of scene 2 and the refused one
    // of scene 3 left none.
    const SceneIndexRange& range = manager->m_LightmapSceneRanges[1];
    EXPECT_EQ(range.sceneHandle, 4);
    EXPECT_EQ(range.firstIndex, 65523);
    EXPECT_EQ(range.count, 10);
}

TEST_F(LightmapSettingsTest, UnloadingAScenesLightmapsMovesTheLaterIndicesDown)
{
    // The ranges become 0 to 3 for scene 10, 4 and 5 for scene 20, and 6 to 8 for scene 30.
    LightmapSettings* manager = Manager();
    manager->AppendLightmaps(10, Lightmaps(4));
    manager->AppendLightmaps(20, Lightmaps(2));
    manager->AppendLightmaps(30, Lightmaps(3));
    std::vector<MeshRenderer*> renderers;
    // Each renderer gets the same number as baked and realtime index, so the checks can tell which
    // of the two an unload moves.
    for (uint16_t index : {4, 5, 6, 7, 8, 0xFFFE, 0xFFFF})
        renderers.push_back(RendererWith(index, index));

    // The last scene's range: nothing follows it, no index moves.
    {
        LightmapSettings* copy = Manager();
        copy->AppendLightmaps(10, Lightmaps(4));
        copy->AppendLightmaps(20, Lightmaps(2));
        EXPECT_EQ(copy->RemoveSceneLightmaps(20), kNoIndexShift);
        // An unknown scene handle removes nothing and reports no shift. The count of 4 below
        // reflects scene 20's removal alone.
        EXPECT_EQ(copy->RemoveSceneLightmaps(99), kNoIndexShift);
        EXPECT_EQ(copy->m_Lightmaps.size(), 4u);
    }

    // Taking out the first four lightmaps moves the later ranges from 4 and 6 to 0 and 2, and
    // baked indices 4 to 8 to 0 to 4. The two marker values are above 4 as numbers but must stay,
    // or unlit renderers would start to point at lightmaps.
    manager->OnSceneUnloaded(10);
    EXPECT_EQ(manager->m_Lightmaps.size(), 5u);
    ASSERT_EQ(manager->m_LightmapSceneRanges.size(), 2u);
    EXPECT_EQ(manager->m_LightmapSceneRanges[0].firstIndex, 0);
    EXPECT_EQ(manager->m_LightmapSceneRanges[1].firstIndex, 2);
    const uint16_t expected[] = {0, 1, 2, 3, 4, 0xFFFE, 0xFFFF};
    const uint16_t unchanged[] = {4, 5, 6, 7, 8, 0xFFFE, 0xFFFF};
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        EXPECT_EQ(renderers[i]->GetLightmapIndex(0), expected[i]) << i;
        // Without GI systems the realtime indices stay.
        EXPECT_EQ(renderers[i]->GetLightmapIndex(1), unchanged[i]) << i;
    }
    // The shift itself: delta -4 from index 4.
    LightmapSettings* again = Manager();
    again->AppendLightmaps(10, Lightmaps(4));
    again->AppendLightmaps(20, Lightmaps(2));
    // The shift is packed in 64 bits: the signed change in the high half and the first index it
    // applies to in the low half. For four lightmaps removed at the front that is
    // 0xFFFFFFFC00000004.
    EXPECT_EQ(again->RemoveSceneLightmaps(10), (uint64_t(uint32_t(-4)) << 32) | 4u);
}

TEST_F(LightmapSettingsTest, AnAdditiveSceneAppendsItsLightmapsAndItsRenderersFollow)
{
    LightmapSettings* active = Manager();
    active->AppendLightmaps(1, Lightmaps(2));
    LightmapSettings* loaded = Manager();
    // The array is set directly and no range is appended, which leaves the loaded settings without
    // any scene bookkeeping; the merge into the active settings adds that.
    loaded->m_Lightmaps = Lightmaps(3);
    MeshRenderer* first = RendererWith(0);
    MeshRenderer* last = RendererWith(2);
    MeshRenderer* unlit = RendererWith(0xFFFE);
    MeshRenderer* elsewhere = RendererWith(1);
    // The active settings hold two lightmaps, so the three loaded ones land at 2 to 4 and the
    // loaded renderers' indices grow by 2: 0 becomes 2 and 2 becomes 4. 0xFFFE is not an index and
    // stays. The renderer left out of the scene's objects already counts in the active array, and
    // moving it would give it another scene's lightmap.
    active->MergeLoadedScene(2, SceneObjects(loaded, {first, last, unlit}));
    EXPECT_EQ(active->m_Lightmaps.size(), 5u);
    EXPECT_EQ(first->GetLightmapIndex(0), 2);
    EXPECT_EQ(last->GetLightmapIndex(0), 4);
    EXPECT_EQ(unlit->GetLightmapIndex(0), 0xFFFE);
    EXPECT_EQ(elsewhere->GetLightmapIndex(0), 1) << "not in the loaded scene";
    ASSERT_EQ(active->m_LightmapSceneRanges.size(), 2u);
    EXPECT_EQ(active->m_LightmapSceneRanges[1].firstIndex, 2);
}

TEST_F(LightmapSettingsTest, ARefusedAppendLeavesTheLoadedRenderersIndicesAlone)
{
    LightmapSettings* active = Manager();
    // 65530 + 4 = 65534 passes the limit by one, so the merge can't append.
    active->AppendLightmaps(1, Lightmaps(65530));
    LightmapSettings* loaded = Manager();
    loaded->m_Lightmaps = Lightmaps(4);
    MeshRenderer* renderer = RendererWith(3);
    LogCapture log;
    active->MergeLoadedScene(2, SceneObjects(loaded, {renderer}));
    EXPECT_TRUE(log.Contains("Can't append 4 lightmaps, since that would exceed the 65533 lightmaps limit. "));
    EXPECT_EQ(active->m_Lightmaps.size(), 65530u);
    // Had the index been moved as after a successful merge, it would be 3 + 65530 = 65533, past
    // the end of an array that never grew.
    EXPECT_EQ(renderer->GetLightmapIndex(0), 3);
}

TEST_F(LightmapSettingsTest, ASceneWithoutLightmapsOnlyLendsItsProbesWhenTheyHavePositions)
{
    LightmapSettings* active = Manager();
    active->AppendLightmaps(1, Lightmaps(2));
    LightProbes* activeProbes = New<LightProbes>();
    active->m_LightProbes = PPtr<LightProbes>(activeProbes->GetInstanceID());
    MeshRenderer* renderer = RendererWith(1);

    LightmapSettings* empty = Manager();
    // Probes without positions have nothing to light with, so they must not push out the active
    // scene's probes.
    LightProbes* noPositions = New<LightProbes>();
    empty->m_LightProbes = PPtr<LightProbes>(noPositions->GetInstanceID());
    active->MergeLoadedScene(2, SceneObjects(empty, {renderer}));
    EXPECT_EQ(active->GetLightProbes(), activeProbes);

    LightmapSettings* withProbes = Manager();
    LightProbes* eight = New<LightProbes>();
    // Positions alone make the probes count as usable here; the rest of their data stays at its
    // defaults.
    eight->m_Data.positions.resize_initialized(8, Vector3f(0, 0, 0));
    withProbes->m_LightProbes = PPtr<LightProbes>(eight->GetInstanceID());
    LogCapture log;
    active->MergeLoadedScene(3, SceneObjects(withProbes, {renderer}));
    EXPECT_EQ(active->GetLightProbes(), eight);
    // No lightmaps were appended, so the index stays at 1 and is not moved by the two the active
    // settings hold. No range is recorded for scene 3 either.
    EXPECT_EQ(renderer->GetLightmapIndex(0), 1);
    EXPECT_EQ(active->m_Lightmaps.size(), 2u);
    EXPECT_EQ(active->m_LightmapSceneRanges.size(), 1u);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(LightmapSettingsTest, AnotherLightmapsModeIsWarnedAboutAndTheCurrentOneKept)
{
    LightmapSettings* active = Manager();
    LightmapSettings* loaded = Manager();
    // The active settings keep the fixture's mode 1, directional, so 0 is the one that differs.
    // The loaded scene's mode is reported and then dropped.
    loaded->SetLightmapsMode(0);
    loaded->m_Lightmaps = Lightmaps(1);
    LogCapture log;
    active->MergeLoadedScene(2, SceneObjects(loaded, {}));
    EXPECT_TRUE(log.Contains("The loaded level has a different lightmaps mode than the current one. Current: "
                             "Directional. Loaded: Non-Directional. Will use: Directional.",
                             kLogModeWarning));
    EXPECT_EQ(active->GetLightmapsMode(), 1);
}

TEST_F(LightmapSettingsTest, TheSnapshotNamesBlackForMissingTexturesAndFramesKeepTheirCopy)
{
    LightmapSettings* manager = Manager();
    Texture2D* colour = Texture();
    Texture2D* mask = Texture();
    // The first entry is left without textures and the second gets a colour texture only, so the
    // snapshot has to fill the gaps with black. Black in the mask field must not count as using a
    // shadow mask.
    dynamic_array<LightmapData> lightmaps = Lightmaps(2);
    lightmaps[1].m_Lightmap = PPtr<Texture2D>(colour->GetInstanceID());
    manager->AppendLightmaps(1, lightmaps);
    const TextureID black = GetBlackTextureID();
    ASSERT_NE(black, 0u);
    const SharedLightmapSettingsData& data = manager->GetSharedData();
    EXPECT_EQ(data.lightmaps[0].color, black);
    EXPECT_EQ(data.lightmaps[0].directional, black);
    EXPECT_EQ(data.lightmaps[0].shadowMask, black);
    EXPECT_EQ(data.lightmaps[1].color, colour->GetTextureID());
    EXPECT_FALSE(data.usesShadowMask);
    // An index past the count gives texture 0, unlike a missing texture of a real entry, which
    // gives black.
    EXPECT_EQ(data.GetLightmap(7).color, 0u) << "past the count";

    // A frame holds the record while the manager changes: the frame's copy stays as it was.
    SharedLightmapSettingsData* frame = manager->AcquireSharedData();
    dynamic_array<LightmapData> more = Lightmaps(1);
    more[0].m_ShadowMask = PPtr<Texture2D>(mask->GetInstanceID());
    manager->AppendLightmaps(2, more);
    EXPECT_NE(&manager->GetSharedData(), frame);
    EXPECT_EQ(frame->lightmaps.size(), 2u);
    EXPECT_FALSE(frame->usesShadowMask);
    EXPECT_EQ(manager->GetSharedData().lightmaps.size(), 3u);
    EXPECT_TRUE(manager->GetSharedData().usesShadowMask);
    EXPECT_EQ(manager->GetSharedData().lightmaps[2].shadowMask, mask->GetTextureID());
    // Gives the hold back. From here the manager is the record's only holder, which the in-place
    // check below depends on.
    frame->Release();

    // Without other holders the record is changed in place.
    const SharedLightmapSettingsData* own = &manager->GetSharedData();
    manager->RemoveSceneLightmaps(2);
    // The same address as before the removal shows that no copy was made.
    EXPECT_EQ(&manager->GetSharedData(), own);
}

TEST_F(LightmapSettingsTest, TheStoredFormRoundTripsAndOlderVersionsAreConverted)
{
    LightmapSettings* source = Manager();
    source->m_Lightmaps = Lightmaps(2);
    source->m_Lightmaps[1].m_DirLightmap = PPtr<Texture2D>(77);
    // Mode 1 is the one value that does not survive the trip: it is written as 0, while the source
    // object itself must not be changed by writing.
    source->m_GISettings.m_EnvironmentLightingMode = 1;
    source->m_GISettings.m_EnableBakedLightmaps = false;
    source->m_UseShadowmask = false;
    source->SetLightmapsMode(0);
    EnlightenSystemInformation system;
    system.rendererSize = 2;
    source->m_EnlightenSceneMapping.m_Systems.push_back(system);

    dynamic_array<uint8_t> bytes = WriteObject(*source);
    EXPECT_EQ(source->m_GISettings.m_EnvironmentLightingMode, 1u) << "memory keeps the value";
    LightmapSettings* copy = Manager();
    ReadObject(*copy, bytes);
    EXPECT_EQ(copy->m_GISettings.m_EnvironmentLightingMode, 0u) << "stored as 0";
    EXPECT_FALSE(copy->m_GISettings.m_EnableBakedLightmaps);
    EXPECT_EQ(copy->m_Lightmaps.size(), 2u);
    EXPECT_EQ(copy->m_Lightmaps[1].m_DirLightmap.GetInstanceID(), 77);
    EXPECT_EQ(copy->GetLightmapsMode(), 0);
    EXPECT_FALSE(copy->m_UseShadowmask);
    EXPECT_EQ(copy->m_EnlightenSceneMapping.m_Systems.size(), 1u);

    // Version 8 stores mode 2, which is read as 1, and has no shadow mask field, which reads as
    // false. Versions 9 and 10 keep their mode as it is, even 3, and a stored shadow mask mode of
    // 2 turns the shadow mask on while 0 leaves it off.
    const struct
    {
        OldLightmapSettings old;
        int32_t mode;
        bool useShadowmask;
    } cases[] = {
        {{8, 2, -1}, 1, false},
        {{9, 1, 2}, 1, true},
        {{9, 0, 0}, 0, false},
        {{10, 3, 2}, 3, true},
    };
    for (const auto& c : cases)
    {
        // A copy, because the case table is const and the struct's Transfer is not a const method.
        OldLightmapSettings old = c.old;
        TypeTree tree;
        dynamic_array<uint8_t> oldBytes = WriteOldLayout(old, tree);
        LightmapSettings* read = Manager();
        ReadObjectByTypeTree(*read, tree, oldBytes);
        EXPECT_EQ(read->GetLightmapsMode(), c.mode) << c.old.version;
        EXPECT_EQ(read->m_UseShadowmask, c.useShadowmask) << c.old.version;
    }
}

TEST_F(LightmapSettingsTest, BakedDecodeValuesFollowTheFirstLightmapAndTheColorSpace)
{
    const ActiveColorSpaceQuery gamma = [] { return 0; };
    const ActiveColorSpaceQuery linear = [] { return 1; };
    // The factor changes only when a linear project reads a shared-exponent lightmap stored as
    // sRGB: 34.493244 is 5 raised to the power 2.2, and 2.2 itself follows as the second
    // component. With either condition missing the values stay at 5 and 1.
    const struct
    {
        const char* what;
        int32_t firstUsage, secondUsage, storedColorSpace;
        ActiveColorSpaceQuery colorSpace;
        Vector4f expected;
    } cases[] = {
        {"shared-exponent lightmap, gamma project", 2, 0, 1, gamma, Vector4f(5, 1, 0, 1)},
        {"shared-exponent sRGB lightmap, linear project", 2, 0, 1, linear, Vector4f(34.493244f, 2.2f, 0, 1)},
        {"shared-exponent linear lightmap, linear project", 2, 0, 0, linear, Vector4f(5, 1, 0, 1)},
        {"the second lightmap does not count", 0, 2, 1, linear, Vector4f(1, 1, 0, 0)},
        {"double-LDR lightmap, gamma project", 1, 2, 1, gamma, Vector4f(2, 1, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SetActiveColorSpaceQuery(c.colorSpace);
        LightmapSettings* manager = Manager();
        dynamic_array<LightmapData> lightmaps = Lightmaps(2);
        // The usages of the two lightmaps differ in every case, so reading the second instead of
        // the first would give the wrong values.
        const int32_t usages[] = {c.firstUsage, c.secondUsage};
        for (int i = 0; i < 2; ++i)
        {
            Texture2D* texture = Texture();
            texture->SetUsageMode(usages[i]);
            texture->SetStoredColorSpaceNoApply(c.storedColorSpace);
            lightmaps[i].m_Lightmap = PPtr<Texture2D>(texture->GetInstanceID());
        }
        manager->AppendLightmaps(1, lightmaps);
        EXPECT_EQ(manager->GetLightmapDecodeValues(), c.expected) << c.what;
    }
    SetActiveColorSpaceQuery(linear);
    // With nothing to take a usage from, the values are those of a plain lightmap, (1, 1, 0, 0).
    // An entry whose texture can't be found is treated in the same way below.
    EXPECT_EQ(Manager()->GetLightmapDecodeValues(), Vector4f(1, 1, 0, 0)) << "no lightmaps";
    LightmapSettings* unresolved = Manager();
    unresolved->AppendLightmaps(1, Lightmaps(1));
    EXPECT_EQ(unresolved->GetLightmapDecodeValues(), Vector4f(1, 1, 0, 0)) << "a lightmap without its texture";
    // The query is program-wide, so it is cleared to keep later tests from running with this one's
    // linear setting.
    SetActiveColorSpaceQuery(nullptr);
}
