/*
 * Tests GenericDynamicVBO, and at the end DrawStreamSet, without a GPU: the device used here hands
 * out plain byte vectors for writing and keeps the draws it receives. The fixture tests build a
 * dynamic buffer over that device, take chunks through BeginChunk, EndChunk and SubmitChunk, often
 * by way of Fill, and then compare buffer descriptions, recorded draws and raw bytes. A chunk is
 * ended before it is submitted, and its handle is good only until the frame advances. Graphics
 * caps and the frame count are shared by the whole process, so the fixture restores the caps after
 * a test and steps the frame before it.
 */
#include "Runtime/GfxDevice/DrawStreamSet.h"
#include "Runtime/GfxDevice/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Maps buffers into their recorded bytes and keeps every draw.
class VBORecordingDevice final : public RecordingGfxDevice
{
public:
    struct Draw
    {
        GfxBuffer* indexBuffer;
        std::vector<VertexStreamSource> streams;
        std::vector<DrawBuffersRange> ranges;
        uint32_t channels;
    };

    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* data) override
    {
        // Returns before the description is recorded, so descs holds only the requests passed on
        // to the base class, in order of creation. Tests rely on that when they index descs or
        // count it to see whether a buffer was replaced.
        if (refuseBuffers)
            return nullptr;
        descs.push_back(desc);
        return RecordingGfxDevice::CreateBuffer(desc, data);
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        Buffer* b = static_cast<Buffer*>(buffer);
        // The pointer goes straight into the recorded bytes, so what a test writes through a chunk
        // handle can be read back later. A range that runs past the end gives null, as a failed
        // map would.
        return offset + size <= b->bytes.size() ? b->bytes.data() + offset : nullptr;
    }
    void EndBufferWrite(GfxBuffer*, size_t bytes) override { written.push_back(bytes); }
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration*, uint32_t channels) override
    {
        // The arrays are copied because the caller passes bare pointers, while the tests read the
        // draw after SubmitChunk has returned.
        draws.push_back({indexBuffer, std::vector<VertexStreamSource>(streams, streams + streamCount),
                         std::vector<DrawBuffersRange>(ranges, ranges + rangeCount), channels});
    }

    bool refuseBuffers = false;
    std::vector<GfxBufferDesc> descs;
    std::vector<size_t> written;
    std::vector<Draw> draws;
};

std::vector<uint16_t> Indices(GfxBuffer* buffer, uint32_t byteOffset, uint32_t count)
{
    const auto& bytes = static_cast<RecordingGfxDevice::Buffer*>(buffer)->bytes;
    std::vector<uint16_t> out(count);
    // The offset is in bytes, as in DrawBuffersRange::firstIndexByte, while the count is in 16-bit
    // indices, hence the doubling.
    std::memcpy(out.data(), bytes.data() + byteOffset, count * 2);
    return out;
}

class DynamicVBOFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A full copy, taken before the first change, so TearDown can undo whatever a test sets.
        // TearDown also runs when an ASSERT leaves the test early.
        m_Caps = GetGraphicsCaps();
        // Quads are converted by default; a test that wants them passed through turns this on
        // itself.
        GetGraphicsCaps().hasNativeQuad = false;
        NextFrame();
    }
    void TearDown() override { GetGraphicsCaps() = m_Caps; }
    void NextFrame(GenericDynamicVBO* vbo = nullptr)
    {
        // The count advances first, and the value returned by that call is what StartFrame
        // receives. Without a vbo only the shared count moves.
        const uint32_t previous = DynamicVBO::AdvanceFrame();
        if (vbo != nullptr)
            vbo->StartFrame(previous);
    }
    // Begins, fills vertex v with bytes of value v, and ends a chunk.
    DynamicVBOChunkHandle Fill(GenericDynamicVBO& vbo, uint32_t stride, uint32_t vertices,
                               GfxPrimitiveType topology = kPrimitiveTriangles,
                               const std::vector<uint16_t>& indices = {})
    {
        DynamicVBOChunkHandle handle;
        EXPECT_TRUE(vbo.BeginChunk(stride, vertices, uint32_t(indices.size()), topology, &handle));
        // A refused chunk leaves the pointer null, so the writes are skipped but EndChunk below
        // still runs. memset keeps only the low byte of v, so vertex 256 would hold 0 again.
        for (uint32_t v = 0; v < vertices && handle.vertexData != nullptr; ++v)
            std::memset(static_cast<uint8_t*>(handle.vertexData) + v * stride, int(v), stride);
        if (!indices.empty() && handle.indexData != nullptr)
            std::memcpy(handle.indexData, indices.data(), indices.size() * 2);
        vbo.EndChunk(handle, vertices, uint32_t(indices.size()));
        return handle;
    }

    // A fixture member, so it outlives the GenericDynamicVBO objects that test bodies create on it
    // as locals.
    VBORecordingDevice m_Device;
    GraphicsCaps m_Caps;
};
} // namespace

TEST_F(DynamicVBOFixture, HandlesLastOneFrameAndChunkNumbersRestart)
{
    GenericDynamicVBO vbo(m_Device, 1, 0, 0);
    DynamicVBOChunkHandle first = Fill(vbo, 8, 3);
    DynamicVBOChunkHandle second = Fill(vbo, 8, 3);
    EXPECT_EQ(first.id, 0u);
    EXPECT_EQ(second.id, 1u);
    EXPECT_TRUE(vbo.IsHandleValid(first));
    NextFrame(&vbo);
    EXPECT_FALSE(vbo.IsHandleValid(first));
    ASSERT_TRUE(vbo.BeginChunk(8, 3, 0, kPrimitiveTriangles, &second));
    // The stale handle also has id 0, yet it stays invalid while this one is valid, so the id
    // alone cannot decide validity.
    EXPECT_EQ(second.id, 0u);
    EXPECT_TRUE(vbo.IsHandleValid(second));
    vbo.EndChunk(second, 3, 0);
    // A stale handle is not drawn.
    vbo.SubmitChunk(first, 1, 1, nullptr, nullptr, 0);
    EXPECT_TRUE(m_Device.draws.empty());
}

TEST_F(DynamicVBOFixture, QuadsBecomeIndexedTriangles)
{
    GenericDynamicVBO vbo(m_Device, 2, 1024, 256);
    DynamicVBOChunkHandle plain = Fill(vbo, 4, 8, kPrimitiveQuads);
    vbo.SubmitChunk(plain, 1, 1, nullptr, nullptr, 0);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    // This reference points into a growing vector and is good only until the next recorded draw,
    // so all checks through it come before the next SubmitChunk.
    const VBORecordingDevice::Draw& draw = m_Device.draws[0];
    ASSERT_NE(draw.indexBuffer, nullptr);
    ASSERT_EQ(draw.ranges.size(), 1u);
    EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangles);
    // Eight corners make two quads, and each quad becomes two triangles: 2 * 6 = 12 indices.
    // Corners a, b, c, d turn into a, b, c and a, c, d, which keeps the winding.
    EXPECT_EQ(draw.ranges[0].indexCount, 12u);
    EXPECT_EQ(Indices(draw.indexBuffer, draw.ranges[0].firstIndexByte, 12),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));

    // Seven indices hold one whole quad, 4 3 2 1; the three left over are dropped. The conversion
    // goes through the given indices, not through vertex numbers.
    DynamicVBOChunkHandle indexed = Fill(vbo, 4, 5, kPrimitiveQuads, {4, 3, 2, 1, 0, 0, 0});
    vbo.SubmitChunk(indexed, 1, 1, nullptr, nullptr, 0);
    ASSERT_EQ(m_Device.draws.size(), 2u);
    const DrawBuffersRange& range = m_Device.draws[1].ranges[0];
    EXPECT_EQ(range.indexCount, 6u);
    EXPECT_EQ(Indices(m_Device.draws[1].indexBuffer, range.firstIndexByte, 6),
              (std::vector<uint16_t>{4, 3, 2, 4, 2, 1}));

    // Fewer than four corners make no triangle, and the chunk is not drawn.
    DynamicVBOChunkHandle corner = Fill(vbo, 4, 3, kPrimitiveQuads);
    vbo.SubmitChunk(corner, 1, 1, nullptr, nullptr, 0);
    EXPECT_EQ(m_Device.draws.size(), 2u);

    // A device that draws quads gets them as they are.
    GetGraphicsCaps().hasNativeQuad = true;
    DynamicVBOChunkHandle native = Fill(vbo, 4, 8, kPrimitiveQuads);
    vbo.SubmitChunk(native, 1, 1, nullptr, nullptr, 0);
    ASSERT_EQ(m_Device.draws.size(), 3u);
    EXPECT_EQ(m_Device.draws[2].indexBuffer, nullptr);
    EXPECT_EQ(m_Device.draws[2].ranges[0].topology, kPrimitiveQuads);
    EXPECT_EQ(m_Device.draws[2].ranges[0].vertexCount, 8u);

    uint16_t converted[6];
    // Without source indices the corners are numbered from 0. Seven corners give one quad, so
    // exactly the six entries of the array are written.
    ConvertQuadsToTriangles(converted, nullptr, 7);
    EXPECT_EQ(std::vector<uint16_t>(converted, converted + 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(DynamicVBOFixture, SharedBuffersPlaceChunksOnTheirStride)
{
    GenericDynamicVBO vbo(m_Device, 2, 1048576, 65536);
    DynamicVBOChunkHandle a = Fill(vbo, 10, 10);
    DynamicVBOChunkHandle b = Fill(vbo, 12, 5, kPrimitiveTriangles, {0, 1, 2});
    EXPECT_EQ(vbo.GetVertexBufferCount(), 1u);
    ASSERT_EQ(m_Device.descs.size(), 2u);
    EXPECT_EQ(m_Device.descs[0].size, 1048576u);
    EXPECT_EQ(m_Device.descs[0].usage, kGfxBufferUsageStream);
    EXPECT_EQ(m_Device.descs[0].usageHint, 1u);
    EXPECT_EQ(m_Device.descs[1].size, 65536u);
    EXPECT_EQ(m_Device.descs[1].target, kGfxBufferTargetIndex);
    // The first chunk ends at byte 10 * 10 = 100. The second has stride 12, so it starts at the
    // next multiple of 12, which is 108, and takes 5 * 12 = 60 bytes.
    EXPECT_EQ(vbo.GetVertexWriteOffset(), 108u + 60u);

    vbo.SubmitChunk(a, 1, 1, nullptr, nullptr, 0);
    vbo.SubmitChunk(b, 1, 1, nullptr, nullptr, 0);
    ASSERT_EQ(m_Device.draws.size(), 2u);
    EXPECT_EQ(m_Device.draws[0].indexBuffer, nullptr);
    EXPECT_EQ(m_Device.draws[0].ranges[0].firstVertex, 0u);
    EXPECT_EQ(m_Device.draws[0].streams[0].stride, 10u);
    // 108 bytes at stride 12: the second chunk's vertices start at vertex 9.
    EXPECT_EQ(m_Device.draws[1].ranges[0].baseVertex, 9u);
    EXPECT_EQ(m_Device.draws[1].streams[0].stride, 12u);
    const auto& bytes = static_cast<RecordingGfxDevice::Buffer*>(m_Device.draws[1].streams[0].buffer)->bytes;
    // Fill writes the vertex number into its bytes, so the first byte of the second chunk's vertex
    // 1 must be 1.
    EXPECT_EQ(bytes[108 + 12], 1);

    // The next frame starts again at the front of the first buffer.
    NextFrame(&vbo);
    Fill(vbo, 16, 2);
    EXPECT_EQ(vbo.GetCurrentVertexBuffer(), 0);
    EXPECT_EQ(vbo.GetVertexWriteOffset(), 32u);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 1u);
}

TEST_F(DynamicVBOFixture, OtherModesGiveEachChunkTheNextBuffer)
{
    GenericDynamicVBO vbo(m_Device, 1, 0, 0);
    Fill(vbo, 8, 4);
    Fill(vbo, 8, 6);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 2u);
    EXPECT_EQ(m_Device.descs[0].size, 32u);
    EXPECT_EQ(m_Device.descs[1].size, 48u);
    NextFrame(&vbo);
    Fill(vbo, 8, 6);
    EXPECT_EQ(vbo.GetCurrentVertexBuffer(), 1);
    // Buffer 1 already has the size; mode 1 replaces a buffer only of another size.
    EXPECT_EQ(m_Device.descs.size(), 2u);
    // Needs 40 bytes, while the existing buffers have 32 and 48, so whichever one is next has to
    // be replaced.
    Fill(vbo, 8, 5);
    EXPECT_EQ(m_Device.descs.size(), 3u);
    EXPECT_EQ(m_Device.descs[2].size, 40u);
}

TEST_F(DynamicVBOFixture, EmptyChunksAndRefusedBuffersAreNotDrawn)
{
    GenericDynamicVBO vbo(m_Device, 2, 256, 256);
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.BeginChunk(12, 10, 0, kPrimitiveTriangles, &handle));
    // Ten vertices were reserved but none written. The next chunk is the indexed case: it has
    // vertices, but ends with no indices.
    vbo.EndChunk(handle, 0, 0);
    vbo.SubmitChunk(handle, 1, 1, nullptr, nullptr, 0);
    ASSERT_TRUE(vbo.BeginChunk(12, 10, 6, kPrimitiveTriangles, &handle));
    vbo.EndChunk(handle, 10, 0);
    vbo.SubmitChunk(handle, 1, 1, nullptr, nullptr, 0);
    EXPECT_TRUE(m_Device.draws.empty());

    VBORecordingDevice refusing;
    refusing.refuseBuffers = true;
    GenericDynamicVBO starved(refusing, 2, 256, 256);
    DynamicVBOChunkHandle none;
    EXPECT_FALSE(starved.BeginChunk(12, 10, 6, kPrimitiveTriangles, &none));
    EXPECT_FALSE(starved.GetLastRequestSucceeded());
    EXPECT_EQ(none.vertexData, nullptr);
    EXPECT_EQ(none.indexData, nullptr);
    // The failed handle is still ended and submitted, which shows that a caller may carry on after
    // a refusal without causing a draw.
    starved.EndChunk(none, 10, 6);
    starved.SubmitChunk(none, 1, 1, nullptr, nullptr, 0);
    EXPECT_TRUE(refusing.draws.empty());
}

TEST_F(DynamicVBOFixture, RangesAreMovedToTheChunkAndMayExceedTheStackBatch)
{
    GenericDynamicVBO vbo(m_Device, 2, 4096, 4096);
    // Takes 12 vertex bytes and 6 index bytes, so the chunks in the loop do not start at zero and
    // a missing offset would show.
    Fill(vbo, 4, 3, kPrimitiveTriangles, {0, 1, 2});
    for (int count : {62, 63})
    {
        std::vector<uint16_t> indices(size_t(count) * 3);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint16_t(i % 3);
        DynamicVBOChunkHandle handle = Fill(vbo, 4, 3, kPrimitiveTriangles, indices);
        std::vector<DynamicVBODrawRange> ranges;
        for (int r = 0; r < count; ++r)
            ranges.push_back({4, uint32_t(r % 2), 3, uint32_t(r) * 6, 3});
        m_Device.draws.clear();
        vbo.SubmitChunk(handle, 1, 1, nullptr, ranges.data(), count);
        ASSERT_EQ(m_Device.draws.size(), 1u) << count;
        const std::vector<DrawBuffersRange>& drawn = m_Device.draws[0].ranges;
        ASSERT_EQ(drawn.size(), size_t(count));
        const uint32_t firstVertex = (count == 62 ? 12u : 24u) / 4;
        // Index offsets too are rounded up to the chunk's vertex stride.
        const uint32_t firstIndexByte = count == 62 ? 8u : 8u + 62 * 6;
        for (int r = 0; r < count; ++r)
        {
            // The range's own vertex offset, 0 or 1 here, is added to the chunk's first vertex: 12
            // / 4 = 3 in the first pass and 24 / 4 = 6 in the second.
            EXPECT_EQ(drawn[r].baseVertex, firstVertex + uint32_t(r % 2)) << count << " " << r;
            EXPECT_EQ(drawn[r].firstIndexByte, firstIndexByte + uint32_t(r) * 6) << count << " " << r;
            EXPECT_EQ(drawn[r].indexCount, 3u);
        }
    }
}

TEST_F(DynamicVBOFixture, MissingChannelsGetTheDevicesDefaultStreams)
{
    // Asked for 0x8F with 0x01 supplied, the chunk lacks 0x8E; masking that with 0x86 leaves the
    // channels the default streams can fill. The chunk's own stream comes first, so three streams
    // are expected.
    GetGraphicsCaps().defaultVertexChannels = 0x86;
    GenericDynamicVBO vbo(m_Device, 2, 256, 256);
    DynamicVBOChunkHandle handle = Fill(vbo, 12, 3);
    // Position only; normal, tangent and colour asked for: two default streams, uv0 is not a default.
    vbo.SubmitChunk(handle, 0x8F, 0x01, nullptr, nullptr, 0);
    ASSERT_EQ(m_Device.draws.size(), 1u);
    const std::vector<VertexStreamSource>& streams = m_Device.draws[0].streams;
    ASSERT_EQ(streams.size(), 3u);
    EXPECT_EQ(streams[1].buffer, m_Device.GetBuiltinBuffer(kBuiltinBufferPerDrawB, 3));
    EXPECT_EQ(streams[2].buffer, m_Device.GetBuiltinBuffer(kBuiltinBufferPerDrawA, 3));
    EXPECT_EQ(streams[1].stride, 8u);
    EXPECT_EQ(m_Device.draws[0].channels, 0x8Fu);
}

TEST(DrawStreamSet, AFifthStreamIsRefused)
{
    DrawStreamSet set;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(set.AppendStream(nullptr, 4));
    EXPECT_FALSE(set.AppendStream(nullptr, 4));
    // The refused call must leave the count at four.
    EXPECT_EQ(set.streamCount, 4u);
    set.Clear();
    EXPECT_EQ(set.streamCount, 0u);
}
