/*
 * Checks the calculations behind custom render textures without a device or a manager: zones
 * turned into arrays and draw batches, the period timer and the update order. A rebuild takes the
 * zones and a description of the space they are in, and fills one data object. Cases rebuild into
 * the same object, so a rebuild must replace the earlier result and not add to it.
 */
#include "Runtime/Textures/CustomRenderTexture/CustomRenderTextureZones.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(CustomRenderTextureZones, WithoutZonesOneCoversTheTexture)
{
    CustomRenderTextureZoneData data;
    CustomRenderTextureZoneSpace space;
    RebuildCustomRenderTextureZones(nullptr, 0, space, data);
    ASSERT_EQ(1u, data.centers.size());
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0), data.centers[0]);
    EXPECT_EQ(Vector4f(1, 1, 1, 0), data.sizesAndRotations[0]);
    space.pixels = true;
    space.width = 64;
    space.height = 32;
    space.depth = 4;
    RebuildCustomRenderTextureZones(nullptr, 0, space, data);
    ASSERT_EQ(1u, data.centers.size());
    // In pixels the single zone is scaled by the texture: its size is 64 x 32 x 4 and its centre
    // is half of that.
    EXPECT_EQ(Vector4f(32, 16, 2, 0), data.centers[0]);
    EXPECT_EQ(Vector4f(64, 32, 4, 0), data.sizesAndRotations[0]);
    ASSERT_EQ(1u, data.batches.size());
    // The made-up zone names no pass of its own; -1 leaves the choice to the texture's shader
    // pass.
    EXPECT_EQ(-1, data.batches[0].pass);
}

TEST(CustomRenderTextureZones, ZonesBatchBySixteenPassAndSwap)
{
    struct Case
    {
        const char* name;
        std::vector<CustomRenderTextureUpdateZone> zones;
        std::vector<int32_t> batchSizes;
    };
    CustomRenderTextureUpdateZone plain;
    CustomRenderTextureUpdateZone passTwo;
    passTwo.pass = 2;
    CustomRenderTextureUpdateZone shaderPass;
    shaderPass.pass = 1;
    CustomRenderTextureUpdateZone swap;
    swap.needsSwap = 1;
    // A zone joins the running batch while that has fewer than 16 zones, the pass is the same and
    // the zone asks for no swap. The pass of plain is -1, which resolves to shaderPass, here 1. A
    // swap splits only in front of its own zone, so the plain zone after it shares its batch: {1,
    // 2}.
    const Case cases[] = {
        {"twenty of one pass", std::vector<CustomRenderTextureUpdateZone>(20, plain), {16, 4}},
        {"a pass change starts a batch", {plain, plain, passTwo, passTwo, plain}, {2, 2, 1}},
        {"-1 and the shader's own pass match", {plain, shaderPass, plain}, {3}},
        {"a swap starts a batch", {plain, swap, plain}, {1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CustomRenderTextureZoneSpace space;
        space.shaderPass = 1;
        CustomRenderTextureZoneData data;
        RebuildCustomRenderTextureZones(c.zones.data(), c.zones.size(), space, data);
        std::vector<int32_t> sizes;
        for (const CustomRenderTextureZoneBatch& batch : data.batches)
            sizes.push_back(batch.zoneCount);
        EXPECT_EQ(c.batchSizes, sizes);
        ASSERT_EQ(c.zones.size(), data.primitiveIDs.size());
        // Without wrapping, the IDs run from 0 to the zone count less one, across batch borders:
        // 19 for twenty zones.
        EXPECT_EQ(c.zones.size() - 1, data.primitiveIDs.back());
    }
}

TEST(CustomRenderTextureZones, WrappingAddsShiftedCopies)
{
    CustomRenderTextureZoneSpace space;
    space.wrap = true;
    CustomRenderTextureUpdateZone zone;
    zone.centerX = 0.95f;
    zone.centerY = 0.5f;
    zone.sizeX = zone.sizeY = 0.2f;
    CustomRenderTextureZoneData data;
    RebuildCustomRenderTextureZones(&zone, 1, space, data);
    ASSERT_EQ(2u, data.centers.size());
    // The zone spans 0.85 to 1.05 in x and crosses the right edge, so a copy is added at 0.95 - 1.
    // In y it spans 0.4 to 0.6 and needs none. The copy keeps its zone's ID.
    EXPECT_FLOAT_EQ(-0.05f, data.centers[1].x);
    EXPECT_FLOAT_EQ(0.5f, data.centers[1].y);
    EXPECT_EQ(0u, data.primitiveIDs[1]);

    // A corner zone gets both sides and the diagonal; in pixels the shifts are the texture's size.
    space.pixels = true;
    space.width = 100;
    space.height = 50;
    zone.centerX = 2;
    zone.centerY = 48;
    zone.sizeX = zone.sizeY = 10;
    RebuildCustomRenderTextureZones(&zone, 1, space, data);
    ASSERT_EQ(4u, data.centers.size());
    // x spans -3 to 7, so a copy goes to 2 + 100 = 102; y spans 43 to 53, past 50, so a copy goes
    // to 48 - 50 = -2. The last copy takes both shifts.
    EXPECT_EQ(Vector4f(102, 48, 0.5f, 0), data.centers[1]);
    EXPECT_EQ(Vector4f(2, -2, 0.5f, 0), data.centers[2]);
    EXPECT_EQ(Vector4f(102, -2, 0.5f, 0), data.centers[3]);
}

TEST(CustomRenderTextureZones, PeriodicTexturesWaitForTheirPeriod)
{
    float accumulated = 0.0f;
    const float frames[] = {0.2f, 0.2f, 0.2f, 0.2f};
    const bool due[] = {false, false, true, false};
    for (int i = 0; i < 4; ++i)
    {
        accumulated += frames[i];
        // The caller adds the frame time and the call resets the total once it is due. Without
        // that reset the fourth frame would stand at 0.8 and be due again.
        EXPECT_EQ(due[i], TickCustomRenderTexturePeriod(true, 0.5f, accumulated)) << i;
    }
    accumulated = 0.0f;
    EXPECT_TRUE(TickCustomRenderTexturePeriod(false, 0.5f, accumulated));
}

TEST(CustomRenderTextureZones, UpdatesFollowDependencies)
{
    // 0 reads 2, 2 reads 3, 1 reads nothing, 3 reads 1; 4 and 5 read each other.
    dynamic_array<dynamic_array<int32_t>> dependencies(kMemTempAlloc);
    const std::vector<std::vector<int32_t>> reads = {{2}, {}, {3}, {1}, {5}, {4}};
    for (const std::vector<int32_t>& r : reads)
    {
        dynamic_array<int32_t> list(kMemTempAlloc);
        for (int32_t d : r)
            list.push_back(d);
        dependencies.push_back(list);
    }
    dynamic_array<int32_t> order(kMemTempAlloc);
    SortCustomRenderTexturesByDependency(dependencies, order);
    // The chain 1, 3, 2, 0 puts each texture after the one it reads. No order can satisfy 4 and 5,
    // yet both still come out once, at the end.
    EXPECT_EQ((std::vector<int32_t>{1, 3, 2, 0, 4, 5}), std::vector<int32_t>(order.begin(), order.end()));
}
} // namespace
