/*
 * Checks how a scene mapping is queried, and how mappings are joined and split as scenes come and
 * go. The mapping is a set of flat arrays linked by index: a renderer names its system, a system
 * its atlas and first renderer, and an atlas its first system, while callers ask by instance ID or
 * hash. Appending has to shift the links of the added records by what is already there, and
 * removal has to shift them back, so the checks follow links as well as counts. The lookup by
 * instance ID is derived from the renderers and must be rebuilt after they change.
 */
#include "Runtime/Textures/RealtimeGI/EnlightenSceneMapping.h"

#include <gtest/gtest.h>

namespace
{
// Only the first byte is set, which is enough to tell the small numbers used here apart.
Hash128 MakeHash(uint8_t value)
{
    Hash128 hash;
    hash.bytes[0] = value;
    return hash;
}

// A mapping built from (instance ID, system) renderers, (first renderer, count, atlas, hash) systems and
// atlases with their first systems; the lookup rebuilt as loading does.
struct MappingBuilder
{
    EnlightenSceneMapping mapping;

    // Each call appends a record, so the order of the calls decides the indices that other records
    // link to. Links are not checked, and a renderer may name a system that is added later.
    MappingBuilder& Renderer(int32_t instanceID, int32_t system, uint8_t hash = 0)
    {
        EnlightenRendererInformation info;
        info.renderer.SetInstanceID(instanceID);
        info.systemId = system;
        info.instanceHash = MakeHash(hash);
        mapping.m_Renderers.push_back(info);
        return *this;
    }
    MappingBuilder& System(uint32_t firstRenderer, uint32_t count, int32_t atlas, uint8_t hash)
    {
        EnlightenSystemInformation info;
        info.rendererIndex = firstRenderer;
        info.rendererSize = count;
        info.atlasIndex = atlas;
        info.inputSystemHash = MakeHash(hash);
        // Kept 100 above the input hash, so a result shows which of the two hashes was returned:
        // 11 goes with 111.
        info.radiositySystemHash = MakeHash(static_cast<uint8_t>(hash + 100));
        mapping.m_Systems.push_back(info);
        return *this;
    }
    MappingBuilder& Atlas(int32_t firstSystem)
    {
        EnlightenSystemAtlasInformation info;
        info.atlasSize = 256;
        info.firstSystemId = firstSystem;
        mapping.m_SystemAtlases.push_back(info);
        return *this;
    }
    MappingBuilder& Terrain(int32_t firstSystem, int32_t x, int32_t y)
    {
        mapping.m_TerrainChunks.push_back({firstSystem, x, y});
        return *this;
    }
    EnlightenSceneMapping Build()
    {
        // Runs after the last renderer is added, since the lookup covers only those present. The
        // caller gets a copy of the mapping.
        RebuildRendererLookup(mapping);
        return mapping;
    }
};

TEST(EnlightenSceneMapping, LooksUpRenderersAndSystems)
{
    // Renderer 7 appears twice: the first record wins.
    const EnlightenSceneMapping mapping = MappingBuilder()
                                              .Renderer(9, 1, 1)
                                              .Renderer(7, 0, 2)
                                              .Renderer(7, 1, 3)
                                              .System(1, 1, 0, 10)
                                              .System(0, 1, 0, 11)
                                              .Atlas(0)
                                              .Build();
    ASSERT_NE(nullptr, GetRendererInformation(mapping, 7));
    EXPECT_EQ(MakeHash(2), GetRendererInstanceHash(mapping, 7));
    // Goes by way of the system index: the first record for 7 names system 0, whose hash is 10.
    // Its second record names system 1 and would give 11.
    EXPECT_EQ(MakeHash(10), GetRendererSystemHash(mapping, 7));
    EXPECT_EQ(MakeHash(11), GetRendererSystemHash(mapping, 9));
    // An unknown renderer gives null, or a default hash where a hash is returned, so callers need
    // no check beforehand.
    EXPECT_EQ(nullptr, GetRendererInformation(mapping, 8));
    EXPECT_EQ(Hash128(), GetRendererInstanceHash(mapping, 8));
    EXPECT_EQ(Hash128(), GetRendererSystemHash(mapping, 8));

    EXPECT_EQ(1, GetSystemIndex(mapping, MakeHash(11)));
    EXPECT_EQ(-1, GetSystemIndex(mapping, MakeHash(12)));
    EXPECT_EQ(nullptr, GetSystemInformation(mapping, MakeHash(12)));
    // Compares addresses: the result points into the mapping's own array and is valid only while
    // that array is unchanged.
    EXPECT_EQ(&mapping.m_SystemAtlases[0], GetSystemAtlasInformation(mapping, MakeHash(10)));
    EXPECT_EQ(&mapping.m_Renderers[0], GetSystemFirstRenderer(mapping, 1));
    // There are two systems, so 2 is just past the end. Index -1 matters as well, being what
    // GetSystemIndex returns for an unknown hash.
    EXPECT_EQ(nullptr, GetSystemFirstRenderer(mapping, 2));
    EXPECT_EQ(nullptr, GetSystemFirstRenderer(mapping, -1));
    EXPECT_EQ(1u, GetSystemRendererCount(mapping, 0));
    EXPECT_EQ(0u, GetSystemRendererCount(mapping, 5));

    dynamic_array<Hash128> hashes{kMemGI};
    CollectRadiositySystemHashes(mapping, hashes);
    ASSERT_EQ(2u, hashes.size());
    EXPECT_EQ(MakeHash(111), hashes[1]);
}

TEST(EnlightenSceneMapping, TerrainChunkGridsAnswerByTerrainAndSystem)
{
    // Renderer 0 is terrain 50, owning the 4 x 2 grid of systems 1..8; renderer 1 an ordinary one.
    MappingBuilder builder;
    builder.Renderer(60, 0, 1).Renderer(50, 1, 5).System(0, 1, 0, 1);
    // Systems 1 to 8 get the hashes 20 to 27, so a hash less 20 is the chunk's number in the grid.
    for (uint8_t j = 0; j < 8; ++j)
        builder.System(1, 1, 0, static_cast<uint8_t>(20 + j));
    const EnlightenSceneMapping mapping = builder.Atlas(0).Terrain(1, 4, 2).Build();

    Vector4f st(0, 0, 0, 0);
    ASSERT_TRUE(GetTerrainChunkUVScaleOffset(mapping, st, 50, MakeHash(25)));
    // Hash 25 is chunk 5. In a grid 4 wide that is column 1 of row 1, so the scale is 1/4 and 1/2
    // and the offset 1 * 1/4 and 1 * 1/2.
    EXPECT_EQ(Vector4f(0.25f, 0.5f, 0.25f, 0.5f), st);
    // Hash 1 belongs to system 0, outside the grid; in the next check renderer 60 owns no grid at
    // all.
    EXPECT_FALSE(GetTerrainChunkUVScaleOffset(mapping, st, 50, MakeHash(1)));
    EXPECT_FALSE(GetTerrainChunkUVScaleOffset(mapping, st, 60, MakeHash(25)));

    int32_t first = 0, x = 0, y = 0;
    ASSERT_TRUE(GetTerrainChunks(mapping, 50, first, x, y));
    EXPECT_EQ(1, first);
    EXPECT_EQ(4, x);
    EXPECT_EQ(2, y);
    EXPECT_FALSE(GetTerrainChunks(mapping, 60, first, x, y));
    // Cleared so that the 4 and 2 left by the call above cannot make the next check pass.
    x = y = 0;
    ASSERT_TRUE(GetTerrainChunkCounts(mapping, MakeHash(20), x, y));
    EXPECT_EQ(8, x * y);
    // Only the first system of the grid answers for it; hash 21 is chunk 1 of the same terrain and
    // is refused.
    EXPECT_FALSE(GetTerrainChunkCounts(mapping, MakeHash(21), x, y));

    EXPECT_EQ(MakeHash(5), GetTerrainOrRendererInstanceHash(mapping, 50));
    EXPECT_EQ(MakeHash(1), GetTerrainOrRendererInstanceHash(mapping, 60));
}

TEST(EnlightenSceneMapping, DynamicLightmapSTFollowsTheRenderersOwnUVs)
{
    EnlightenRendererInformation info;
    info.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.5f, 0.25f);
    // Without UVs of its own the renderer uses the system's transform unchanged.
    EXPECT_EQ(info.dynamicLightmapSTInSystem, GetRendererDynamicLightmapST(nullptr, info));
    const Vector4f own(2.0f, 0.5f, 1.0f, 0.5f);
    // The renderer's own transform is divided out. The scale becomes 0.5 / 2 = 0.25 and 0.25 / 0.5
    // = 0.5; the offset becomes 0.5 - 1 * 0.25 = 0.25 and 0.25 - 0.5 * 0.5 = 0.
    EXPECT_EQ(Vector4f(0.25f, 0.5f, 0.25f, 0.0f), GetRendererDynamicLightmapST(&own, info));
}

TEST(EnlightenSceneMapping, AppendsAnotherScenesMapping)
{
    EnlightenSceneMapping mapping = MappingBuilder()
                                        .Renderer(1, 0)
                                        .Renderer(2, 0)
                                        .Renderer(3, 1)
                                        .System(0, 2, 0, 1)
                                        .System(2, 1, 1, 2)
                                        .Atlas(0)
                                        .Atlas(1)
                                        .Build();
    // Puts both systems into one range for scene 100, so the appended scene becomes range 1.
    ResetSceneRanges(mapping, 100);
    mapping.m_Probesets.push_back(MakeHash(9));
    EnlightenSceneMapping other =
        MappingBuilder().Renderer(4, 0).Renderer(5, 0).System(0, 2, 0, 3).Atlas(0).Terrain(0, 1, 1).Build();
    other.m_Probesets.push_back(MakeHash(8));

    AppendSceneMapping(mapping, 200, other);
    ASSERT_EQ(2u, mapping.sceneRanges.size());
    EXPECT_EQ(200, mapping.sceneRanges[1].sceneHandle);
    EXPECT_EQ(2, mapping.sceneRanges[1].firstSystemIndex);
    EXPECT_EQ(1, mapping.sceneRanges[1].systemCount);
    // The mapping already held 3 renderers, 2 systems and 2 atlases. The added records named index
    // 0 in each, so they now name renderer 3, system 2 and atlas 2.
    EXPECT_EQ(3u, mapping.m_Systems[2].rendererIndex);
    EXPECT_EQ(2, mapping.m_Systems[2].atlasIndex);
    EXPECT_EQ(2, mapping.m_SystemAtlases[2].firstSystemId);
    EXPECT_EQ(2, mapping.m_TerrainChunks[0].firstSystemId);
    EXPECT_EQ(2, mapping.m_Renderers[4].systemId);
    // The count stays at 1 although both mappings had a probe set.
    EXPECT_EQ(1u, mapping.m_Probesets.size());
    EXPECT_EQ(1, GetSceneRangeIndex(mapping, 200));
    EXPECT_EQ(-1, GetSceneRangeIndex(mapping, 300));
    // Finding ID 5 shows that the lookup covers the appended renderers too.
    ASSERT_NE(nullptr, GetRendererInformation(mapping, 5));
    EXPECT_EQ(2, GetRendererInformation(mapping, 5)->systemId);

    // Removing the first scene moves the second one's records down and asks callers to shift realtime
    // lightmap indices from 2 on by -2.
    const int64_t shift = RemoveSceneRange(mapping, 0);
    // Two numbers are packed into the result: the low 32 bits hold the first index to change and
    // the high 32 bits the signed amount to add.
    EXPECT_EQ(2, static_cast<int32_t>(shift & 0xffffffff));
    EXPECT_EQ(-2, static_cast<int32_t>(shift >> 32));
    ASSERT_EQ(1u, mapping.m_Systems.size());
    EXPECT_EQ(0u, mapping.m_Systems[0].rendererIndex);
    EXPECT_EQ(0, mapping.m_Systems[0].atlasIndex);
    EXPECT_EQ(0, mapping.m_Renderers[1].systemId);
    EXPECT_EQ(0, mapping.m_SystemAtlases[0].firstSystemId);
    EXPECT_EQ(0, mapping.sceneRanges[0].firstSystemIndex);
    EXPECT_EQ(0, mapping.m_TerrainChunks[0].firstSystemId);
    // The lookup has to follow the removal: ID 1 left with the first scene, while ID 4 now has a
    // new position.
    EXPECT_EQ(nullptr, GetRendererInformation(mapping, 1));
    EXPECT_NE(nullptr, GetRendererInformation(mapping, 4));

    // The last range leaves only the probe sets.
    EXPECT_EQ(-1, RemoveSceneRange(mapping, 0));
    EXPECT_TRUE(mapping.m_Renderers.empty());
    EXPECT_TRUE(mapping.m_Systems.empty());
    EXPECT_TRUE(mapping.m_SystemAtlases.empty());
    EXPECT_TRUE(mapping.m_TerrainChunks.empty());
    EXPECT_TRUE(mapping.sceneRanges.empty());
    EXPECT_TRUE(mapping.rendererLookup.empty());
    EXPECT_EQ(1u, mapping.m_Probesets.size());
}

TEST(EnlightenSceneMapping, ScenesWithoutSystems)
{
    EnlightenSceneMapping mapping;
    ResetSceneRanges(mapping, 1);
    // No systems means no range at all, so do not assume that range 0 exists after a reset.
    EXPECT_TRUE(mapping.sceneRanges.empty());

    // An appended scene without systems still gets a range; removing it touches nothing else.
    mapping = MappingBuilder().Renderer(1, 0).System(0, 1, 0, 1).Atlas(0).Build();
    ResetSceneRanges(mapping, 1);
    AppendSceneMapping(mapping, 2, EnlightenSceneMapping());
    ASSERT_EQ(2u, mapping.sceneRanges.size());
    const int64_t shift = RemoveSceneRange(mapping, 1);
    // A shift of 0 in the high half tells callers that no lightmap index moves.
    EXPECT_EQ(0, static_cast<int32_t>(shift >> 32));
    EXPECT_EQ(1u, mapping.sceneRanges.size());
    EXPECT_EQ(1u, mapping.m_Renderers.size());
    EXPECT_EQ(1u, mapping.m_Systems.size());
    EXPECT_EQ(1u, mapping.m_SystemAtlases.size());
    // An index without a range gives -1, the same value as removing the last range, so the result
    // alone does not tell the two apart.
    EXPECT_EQ(-1, RemoveSceneRange(mapping, 5));
}

TEST(EnlightenSceneMapping, GISettingsDefaultsUseRealtimeGI)
{
    GISettings settings;
    EXPECT_EQ(1.0f, settings.m_BounceScale);
    EXPECT_EQ(1.0f, settings.m_IndirectOutputScale);
    EXPECT_EQ(1.0f, settings.m_AlbedoBoost);
    EXPECT_EQ(1.0f, settings.m_TemporalCoherenceThreshold);
    EXPECT_EQ(0, settings.m_EnvironmentLightingMode);
    EXPECT_TRUE(settings.m_EnableBakedLightmaps);
    // The changes below build on each other. Environment mode 1 turns realtime GI off only while
    // baked lightmaps are enabled; once those are off the answer is true again, until realtime
    // lightmaps are disabled too.
    EXPECT_TRUE(GISettings::UsesRealtimeGI(settings));
    settings.m_EnvironmentLightingMode = 1;
    EXPECT_FALSE(GISettings::UsesRealtimeGI(settings));
    settings.m_EnableBakedLightmaps = false;
    EXPECT_TRUE(GISettings::UsesRealtimeGI(settings));
    settings.m_EnableRealtimeLightmaps = false;
    EXPECT_FALSE(GISettings::UsesRealtimeGI(settings));
}
} // namespace
