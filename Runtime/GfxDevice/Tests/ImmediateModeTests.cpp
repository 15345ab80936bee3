/*
 * Feeds immediate-mode primitives to a recording device and checks what its dynamic VBO was asked
 * to store and draw. The tests follow one path: begin, set current values, add vertices, end, then
 * read chunks and draws back by chunk id. They pin down the split at 768 vertices, the carry-over
 * that keeps strips joined, the 88-byte vertex, and the outcome without a pass, without chunk
 * memory or with calls out of order. The graphics caps are shared state, so the fixture saves them
 * before changing them and restores them afterwards.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode/ImmediateModeState.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Counted in the log by the tests below, so it has to stay the same as the text the device writes;
// a check that expects a count of 0 would otherwise pass and prove nothing.
const char* const kNoPassMessage = "GL.End requires material.SetPass before!";

class ImmediateMode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Caps = GetGraphicsCaps();
        // Without native quads the device has to turn quads into indexed triangles, which the
        // chunk table relies on: 6 indices for 4 vertices.
        GetGraphicsCaps().hasNativeQuad = false;
        DynamicVBO::AdvanceFrame();
    }
    void TearDown() override { GetGraphicsCaps() = m_Caps; }

    // Vertex i at (i, 2i, 3i).
    void Primitive(GfxPrimitiveType primitive, int vertices, int channelMask = -1)
    {
        // The default mask of -1 has every bit set and asks for all seven channels; the draws then
        // report 127, which is 0x7F.
        m_Device.ImmediateBegin(primitive, channelMask);
        for (int i = 0; i < vertices; ++i)
            m_Device.ImmediateVertex(float(i), float(2 * i), float(3 * i));
        m_Device.ImmediateEnd();
    }
    std::vector<ImmediateModeVertex> ChunkVertices(uint32_t id)
    {
        return m_Device.Vbo().Vertices<ImmediateModeVertex>(id);
    }

    DrawRecordingDevice m_Device;
    GraphicsCaps m_Caps;
};

// 768 divides by 2, 3 and 4, so lines, triangles and quads never straddle a full chunk and need no
// carry-over. Strips do: 1,000 triangle-strip vertices leave 232 after the first chunk, and 2
// repeated ones make 234; 800 line-strip vertices leave 32, and 1 repeated makes 33.
TEST_F(ImmediateMode, PrimitivesAreDrawnInChunksOf768Vertices)
{
    struct Case
    {
        GfxPrimitiveType primitive;
        int vertices;
        // Per chunk: vertices ended, and the vertices and indices drawn (0, 0 when not drawn).
        std::vector<std::vector<uint32_t>> chunks;
    } cases[] = {
        // A full chunk is drawn at once and the next one opened; the 769th vertex goes there.
        {kPrimitiveTriangles, 768, {{768, 768, 0}, {0, 0, 0}}},
        {kPrimitiveTriangles, 769, {{768, 768, 0}, {1, 0, 0}}},
        // 766 triangles, then the strip goes on from the last two vertices of the full chunk.
        {kPrimitiveTriangleStrip, 1000, {{768, 768, 0}, {234, 234, 0}}},
        // Quads become indexed triangles: 192 quads of 6 indices.
        {kPrimitiveQuads, 768, {{768, 768, 1152}, {0, 0, 0}}},
        {kPrimitiveQuads, 6, {{6, 6, 6}}},
        // The line strip repeats its joining vertex so that it stays unbroken.
        {kPrimitiveLineStrip, 800, {{768, 768, 0}, {33, 33, 0}}},
        {kPrimitiveLines, 5, {{5, 5, 0}}},
        {kPrimitivePoints, 1, {{1, 1, 0}}},
        {kPrimitiveLineStrip, 1, {{1, 0, 0}}},
        {kPrimitiveTriangles, 0, {{0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "primitive " << c.primitive << " vertices " << c.vertices);
        DynamicVBO::AdvanceFrame();
        // A new device per row keeps the chunks and draws of earlier rows out of the counts.
        DrawRecordingDevice device;
        device.ImmediateBegin(c.primitive, -1);
        for (int i = 0; i < c.vertices; ++i)
            device.ImmediateVertex(float(i), 0.0f, 0.0f);
        device.ImmediateEnd();

        RecordingDynamicVBO& vbo = device.Vbo();
        ASSERT_EQ(c.chunks.size(), vbo.ChunkCount());
        const std::vector<RecordingDynamicVBO::Draw> draws = vbo.Draws();
        // Moves on only for chunks that are drawn, so it can fall behind the chunk id.
        size_t drawIndex = 0;
        for (uint32_t id = 0; id < c.chunks.size(); ++id)
        {
            const RecordingDynamicVBO::Chunk chunk = vbo.ChunkCopy(id);
            EXPECT_EQ(1, chunk.ends);
            EXPECT_EQ(88u, chunk.record.stride);
            // Counts everything written to the chunk, so the 769th triangle vertex gives 1 here
            // although a single vertex draws nothing.
            EXPECT_EQ(c.chunks[id][0], chunk.endedVertices);
            if (c.chunks[id][1] == 0)
                continue;
            ASSERT_LT(drawIndex, draws.size());
            const RecordingDynamicVBO::Draw& draw = draws[drawIndex++];
            EXPECT_EQ(id, draw.chunkId);
            ASSERT_EQ(1u, draw.ranges.size());
            EXPECT_EQ(c.chunks[id][1], draw.ranges[0].vertexCount);
            // Of 6 quad vertices only the first 4 form a quad, hence 6 indices, while the vertex
            // count still covers all 6.
            EXPECT_EQ(c.chunks[id][2], draw.ranges[0].indexCount);
            EXPECT_EQ(c.primitive == kPrimitiveQuads ? kPrimitiveTriangles : c.primitive,
                      draw.ranges[0].topology);
            EXPECT_EQ(127u, draw.requestedChannels);
            EXPECT_EQ(127u, draw.availableChannels);
        }
        EXPECT_EQ(drawIndex, draws.size());
    }
}

TEST_F(ImmediateMode, StripsContinueFromTheVerticesWhereTheFullChunkStopped)
{
    Primitive(kPrimitiveTriangleStrip, 1000);
    const std::vector<ImmediateModeVertex> first = ChunkVertices(0);
    const std::vector<ImmediateModeVertex> second = ChunkVertices(1);
    ASSERT_EQ(768u, first.size());
    ASSERT_EQ(234u, second.size());
    // Vertices 766 and 767 are repeated whole, with normal, colour and coordinates. Starting again
    // at an even vertex also keeps the strip's alternating winding: triangle 766 becomes triangle
    // 0 of the new chunk and faces the same way.
    EXPECT_EQ(0, std::memcmp(&first[766], &second[0], 2 * sizeof(ImmediateModeVertex)));
    // Then the vertices after the full chunk, in order.
    EXPECT_EQ(768.0f, second[2].position.x);
    // Two slots hold the repeated pair, so slot 233 holds vertex 768 + 233 - 2 = 999, the last
    // one.
    EXPECT_EQ(999.0f, second[233].position.x);

    DynamicVBO::AdvanceFrame();
    DrawRecordingDevice lines;
    lines.ImmediateBegin(kPrimitiveLineStrip, -1);
    for (int i = 0; i < 770; ++i)
        lines.ImmediateVertex(float(i), 0.0f, 0.0f);
    lines.ImmediateEnd();
    const std::vector<ImmediateModeVertex> next = lines.Vbo().Vertices<ImmediateModeVertex>(1);
    // Of 770 vertices, 768 fill the first chunk; the second gets the repeated vertex 767, then 768
    // and 769.
    ASSERT_EQ(3u, next.size());
    EXPECT_EQ(767.0f, next[0].position.x);
    EXPECT_EQ(768.0f, next[1].position.x);
}

// The 22 floats are position 3, normal 3, colour 4 and four texture coordinates of 3 each; 22
// times 4 bytes is 88.
TEST_F(ImmediateMode, VerticesCarryTheCurrentValuesIn88Bytes)
{
    m_Device.ImmediateBegin(kPrimitiveTriangles, -1);
    m_Device.ImmediateNormal(0.0f, 1.0f, 0.0f);
    m_Device.ImmediateColor(0.25f, 0.5f, 0.75f, 0.125f);
    m_Device.ImmediateTexCoordAll(7.0f, 8.0f, 9.0f);
    // Comes after the call that sets all units, so it overrides unit 2 alone: floats 16 to 18
    // become 4, 5, 6 and the other units keep 7, 8, 9.
    m_Device.ImmediateTexCoord(2, 4.0f, 5.0f, 6.0f);
    // Units past the fourth and below zero change nothing.
    m_Device.ImmediateTexCoord(4, -1.0f, -1.0f, -1.0f);
    m_Device.ImmediateTexCoord(-1, -1.0f, -1.0f, -1.0f);
    m_Device.ImmediateVertex(1.0f, 2.0f, 3.0f);
    // The first vertex has already taken its colour, so this change shows only from the second one
    // on.
    m_Device.ImmediateColor(1.0f, 0.0f, 0.0f, 1.0f);
    m_Device.ImmediateVertex(4.0f, 5.0f, 6.0f);
    m_Device.ImmediateVertex(7.0f, 8.0f, 9.0f);
    m_Device.ImmediateEnd();

    const RecordingDynamicVBO::Chunk chunk = m_Device.Vbo().ChunkCopy(0);
    ASSERT_GE(chunk.vertices.size(), 3u * 88u);
    float v[22];
    std::memcpy(v, chunk.vertices.data(), sizeof(v));
    const float expected[22] = {1, 2, 3, 0, 1, 0, 0.25f, 0.5f, 0.75f, 0.125f, 7,
                                8, 9, 7, 8, 9, 4, 5,     6,    7,     8,      9};
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(expected[i], v[i]) << "float " << i;
    std::memcpy(v, chunk.vertices.data() + 88, sizeof(v));
    EXPECT_EQ(4.0f, v[0]);
    EXPECT_EQ(1.0f, v[6]);
    EXPECT_EQ(0.0f, v[7]);

    // A new primitive starts from the defaults: zero position and normal, white, zero coordinates.
    m_Device.ImmediateBegin(kPrimitivePoints, -1);
    m_Device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    m_Device.ImmediateEnd();
    std::memcpy(v, m_Device.Vbo().ChunkCopy(1).vertices.data(), sizeof(v));
    const float defaults[22] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(defaults[i], v[i]) << "float " << i;
}

TEST_F(ImmediateMode, TheDeclarationHoldsTheRequestedChannelsOfTheInterleavedLayout)
{
    // Bits 0, 2 and 4, together 0x15. Offsets stay those of the full vertex even when channels are
    // left out: 24 skips position and normal at 12 bytes each, and 52 adds the 16-byte colour and
    // the first 12-byte coordinate.
    Primitive(kPrimitiveTriangles, 3, 0x1 | 0x4 | 0x10);
    ASSERT_EQ(1u, m_Device.layouts.size());
    const VertexChannelsInfo& layout = m_Device.layouts[0];
    const struct
    {
        int channel;
        uint8_t offset;
        uint8_t dimension;
    } expected[] = {{0, 0, 3}, {1, 0, 0}, {2, 24, 4}, {3, 0, 0}, {4, 52, 3}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.channel);
        EXPECT_EQ(e.dimension, layout.channels[e.channel].dimension);
        if (e.dimension != 0)
        {
            EXPECT_EQ(e.offset, layout.channels[e.channel].offset);
            EXPECT_EQ(0, layout.channels[e.channel].stream);
        }
    }
    const std::vector<RecordingDynamicVBO::Draw> draws = m_Device.Vbo().Draws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(0x15u, draws[0].requestedChannels);
    EXPECT_EQ(127u, draws[0].availableChannels);
    EXPECT_EQ(reinterpret_cast<VertexDeclaration*>(1), draws[0].declaration);
}

TEST_F(ImmediateMode, WithoutAPassTheChunkIsReleasedUndrawn)
{
    LogCapture log;
    // With no shader stage active, the device treats the pass as not set.
    m_Device.activeStages = 0;
    Primitive(kPrimitiveTriangles, 6);
    EXPECT_EQ(1, log.Count(kNoPassMessage));
    const RecordingDynamicVBO::Chunk chunk = m_Device.Vbo().ChunkCopy(0);
    EXPECT_EQ(1, chunk.ends);
    EXPECT_EQ(6u, chunk.endedVertices);
    EXPECT_TRUE(m_Device.Vbo().Draws().empty());

    // The primitive is closed all the same: the next one draws.
    m_Device.activeStages = 1u << kShaderVertex;
    Primitive(kPrimitiveTriangles, 3);
    EXPECT_EQ(1u, m_Device.Vbo().Draws().size());
    EXPECT_EQ(1, log.Count(kNoPassMessage));
}

TEST_F(ImmediateMode, CallsOutOfOrderOrWithoutChunkMemoryDoNothing)
{
    LogCapture log;
    // End without begin, and vertices outside a primitive.
    m_Device.ImmediateEnd();
    m_Device.ImmediateVertex(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(0u, m_Device.Vbo().ChunkCount());

    // A second begin keeps the first primitive.
    m_Device.ImmediateBegin(kPrimitiveLines, -1);
    // Differs from the first begin in both topology and mask, so the recorded lines and 127 show
    // that neither was taken over.
    m_Device.ImmediateBegin(kPrimitivePoints, 1);
    for (int i = 0; i < 4; ++i)
        m_Device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    m_Device.ImmediateEnd();
    std::vector<RecordingDynamicVBO::Draw> draws = m_Device.Vbo().Draws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(kPrimitiveLines, draws[0].ranges[0].topology);
    EXPECT_EQ(127u, draws[0].requestedChannels);
    EXPECT_EQ(1u, m_Device.Vbo().ChunkCount());

    // No chunk: vertices are ignored and the end neither draws nor complains.
    m_Device.Vbo().refuseMemory = true;
    // With no stage active the end could also log the pass message; the count of 0 shows that a
    // primitive without a chunk finishes before that point.
    m_Device.activeStages = 0;
    Primitive(kPrimitiveTriangles, 3);
    EXPECT_EQ(1u, m_Device.Vbo().Draws().size());
    EXPECT_EQ(0, log.Count(kNoPassMessage));

    // Memory back mid-way through a long primitive: the chunk after the failure is never opened.
    m_Device.Vbo().refuseMemory = false;
    m_Device.activeStages = 1u << kShaderVertex;
    m_Device.ImmediateBegin(kPrimitiveTriangles, -1);
    for (int i = 0; i < 767; ++i)
        m_Device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    // One more vertex fills the chunk, which is drawn with 768 vertices; opening the next chunk is
    // refused, so the other 9 vertices of the loop are dropped.
    m_Device.Vbo().refuseMemory = true;
    for (int i = 0; i < 10; ++i)
        m_Device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    m_Device.ImmediateEnd();
    draws = m_Device.Vbo().Draws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(768u, draws[1].ranges[0].vertexCount);
}
} // namespace
