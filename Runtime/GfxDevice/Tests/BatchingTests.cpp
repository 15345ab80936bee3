/*
 * Checks two parts of batching on the CPU: copying 16-bit indices to a new vertex base, and
 * turning static-batch sub-meshes into draw ranges by merging neighbours. The first two tests are
 * tables that compare the returned count before the contents, since both functions fill an array
 * of the caller's and report how much they wrote. The last test sends a whole batch to a recording
 * device and checks the order of the state changes around its single draw.
 */
#include "Runtime/GfxDevice/Batching/CopyIndicesWithOffset.h"
#include "Runtime/GfxDevice/Batching/StaticBatch.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(CopyIndicesWithOffset, IndicesMoveToTheDestinationBaseAndStripsJoinDegenerately)
{
    const struct
    {
        const char* name;
        std::vector<uint16_t> src;
        int sourceBase;
        int destBase;
        bool strip;
        // The last index already in the destination, or -1 when there is none. It matters to
        // strips: the second list case passes 9 and gets no extra index, while the strip case with
        // 3 writes 3 and the new first index 4 ahead of 4, 5, 6, 7.
        int previous;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"list moved up", {0, 1, 2, 2, 1, 3}, 0, 10, false, -1, {10, 11, 12, 12, 11, 13}},
        {"list moved down, odd count", {5, 6, 7}, 5, 0, false, 9, {0, 1, 2}},
        {"first strip, even", {0, 1, 2, 3}, 0, 0, true, -1, {0, 1, 2, 3}},
        {"first strip, odd repeats its last", {0, 1, 2}, 0, 4, true, -1, {4, 5, 6, 6}},
        {"later strip joins the previous index", {0, 1, 2, 3}, 0, 4, true, 3, {3, 4, 4, 5, 6, 7}},
        {"later odd strip joins and repeats", {2, 3, 4}, 2, 7, true, 6, {6, 7, 7, 8, 9, 9}},
        {"nothing to copy", {}, 0, 4, true, 3, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A strip can grow by three, two joining indices and one repeated last index, so four
        // spare slots leave at least one marker value to show that nothing was written past the
        // returned count.
        std::vector<uint16_t> dst(c.src.size() + 4, 0xFFFF);
        const size_t written = CopyIndicesWithOffset(dst.data(), c.src.data(), c.src.size(), c.sourceBase,
                                                     c.destBase, c.strip, c.previous);
        ASSERT_EQ(c.expected.size(), written);
        EXPECT_EQ(c.expected, std::vector<uint16_t>(dst.begin(), dst.begin() + long(written)));
        EXPECT_EQ(0xFFFF, dst[written]);
    }
}

StaticBatchSubMesh Sub(uint32_t firstByte, uint32_t count, uint32_t firstVertex, uint32_t vertices,
                       GfxPrimitiveType topology = kPrimitiveTriangles, uint32_t triFirst = 0,
                       uint32_t triCount = 0)
{
    return StaticBatchSubMesh{firstByte, count, firstVertex, vertices, topology, triFirst, triCount};
}

// A sub-mesh continues a range when its first byte is the range's start plus two bytes per index.
// In the first case 0 + 6 * 2 = 12 and 12 + 3 * 2 = 18, so all three merge into 15 indices;
// vertices 10 to 13, 4 to 6 and 20 to 23 unite to first 4, count 20.
TEST(StaticBatchRanges, ContiguousSubMeshesOfOneTopologyShareARange)
{
    struct Range
    {
        GfxPrimitiveType topology;
        uint32_t firstByte, count, firstVertex, vertices;
    };
    const struct
    {
        const char* name;
        std::vector<StaticBatchSubMesh> subs;
        bool tessellation;
        std::vector<Range> expected;
    } cases[] = {
        {"contiguous neighbours merge, vertices united",
         {Sub(0, 6, 10, 4), Sub(12, 3, 4, 3), Sub(18, 6, 20, 4)},
         false,
         {{kPrimitiveTriangles, 0, 15, 4, 20}}},
        {"a gap starts a new range",
         {Sub(0, 6, 0, 4), Sub(16, 3, 4, 3)},
         false,
         {{kPrimitiveTriangles, 0, 6, 0, 4}, {kPrimitiveTriangles, 16, 3, 4, 3}}},
        {"another topology starts a new range",
         {Sub(0, 4, 0, 4, kPrimitiveLines), Sub(8, 6, 4, 4)},
         false,
         {{kPrimitiveLines, 0, 4, 0, 4}, {kPrimitiveTriangles, 8, 6, 4, 4}}},
        // Quads draw their triangle form, which may continue a triangle range.
        {"quads as triangles",
         {Sub(0, 6, 0, 4), Sub(100, 4, 4, 4, kPrimitiveQuads, 12, 6)},
         false,
         {{kPrimitiveTriangles, 0, 12, 0, 8}}},
        {"quads kept with tessellation",
         {Sub(0, 4, 0, 4, kPrimitiveQuads, 12, 6)},
         true,
         {{kPrimitiveQuads, 0, 4, 0, 4}}},
        {"strips kept without tessellation",
         {Sub(0, 5, 0, 5, kPrimitiveTriangleStrip, 10, 9)},
         false,
         {{kPrimitiveTriangleStrip, 0, 5, 0, 5}}},
        {"strips as triangles with tessellation",
         {Sub(0, 5, 0, 5, kPrimitiveTriangleStrip, 10, 9)},
         true,
         {{kPrimitiveTriangles, 10, 9, 0, 5}}},
        {"nothing", {}, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One spare element keeps the output array non-empty for the case without sub-meshes.
        std::vector<DrawBuffersRange> out(c.subs.size() + 1);
        const int count = BuildStaticBatchRanges(c.subs.data(), c.subs.size(), c.tessellation, out.data());
        ASSERT_EQ(int(c.expected.size()), count);
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(c.expected[i].topology, out[i].topology);
            EXPECT_EQ(c.expected[i].firstByte, out[i].firstIndexByte);
            EXPECT_EQ(c.expected[i].count, out[i].indexCount);
            EXPECT_EQ(c.expected[i].firstVertex, out[i].firstVertex);
            EXPECT_EQ(c.expected[i].vertices, out[i].vertexCount);
            EXPECT_EQ(0u, out[i].baseVertex);
        }
    }
}

TEST(StaticBatchRanges, ABatchIsOneMarkedDrawUnderItsWorldMatrix)
{
    DrawRecordingDevice device;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    // More sub-meshes than fit on the stack, every other one contiguous.
    std::vector<StaticBatchSubMesh> subs;
    // Pairs start 100 bytes apart: 0 and 12, then 100 and 112. Twelve bytes hold six indices, so
    // each pair merges into one range of 12 indices and 200 sub-meshes become 100 ranges.
    for (uint32_t i = 0; i < 200; ++i)
        subs.push_back(Sub(i / 2 * 100 + (i % 2) * 12, 6, i, 1));
    // No buffer stands behind these addresses; they serve as identities, and the index one is
    // compared with the recorded draw.
    GfxBuffer* indices = reinterpret_cast<GfxBuffer*>(0x10);
    const VertexStreamSource stream{reinterpret_cast<GfxBuffer*>(0x20), 24};
    DrawStaticBatch(device, world, subs.data(), subs.size(), indices, &stream, 1, nullptr, 0x7);

    EXPECT_EQ((std::vector<std::string>{"marker:1", "winding:0", "world", "draw", "marker:0"}),
              device.events);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(100u, device.draws[0].ranges.size());
    EXPECT_EQ(12u, device.draws[0].ranges[99].indexCount);
    EXPECT_EQ(indices, device.draws[0].indexBuffer);
    EXPECT_EQ(0x7u, device.draws[0].channelMask);
    EXPECT_EQ(3.0f, device.worldMatrices[0].Get(2, 3));
    EXPECT_EQ(0u, device.transformTypes[0]);
}
} // namespace
