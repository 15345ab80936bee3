/*
 * Streams vertices given one at a time into chunks of the dynamic vertex buffer and draws them.
 * BeginImmediate opens a chunk and resets the current vertex, the attribute setters change that
 * vertex, ImmediateVertex writes it out with a position, and ImmediateEnd submits what has
 * gathered. They share the state behind m_Immediate, where a null cursor means closed and turns
 * vertex and end calls into no-ops. Attributes must be set after the begin call, which resets
 * them. A primitive that fills its 768-vertex chunk is drawn and carried on in a new one from
 * inside ImmediateVertex.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/DynamicVBO/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ImmediateMode/ImmediateModeState.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"

#include <cstddef>
#include <cstring>

namespace
{
const uint8_t kFloatFormat = 0;
// ImmediateVertex writes 12 bytes of position and copies the rest of the vertex from byte 12 on,
// so the normal has to follow without a gap.
static_assert(offsetof(ImmediateModeVertex, position) == 0 && offsetof(ImmediateModeVertex, normal) == 12,
              "a vertex starts with its three position floats");

// The interleaved 88-byte layout, with the channels outside the mask left out.
VertexChannelsInfo ImmediateChannels(uint32_t channelMask)
{
    VertexChannelsInfo layout;
    std::memset(&layout, 0, sizeof(layout));
    const uint8_t offsets[7] = {
        offsetof(ImmediateModeVertex, position),       offsetof(ImmediateModeVertex, normal),
        offsetof(ImmediateModeVertex, color),          offsetof(ImmediateModeVertex, texCoords),
        offsetof(ImmediateModeVertex, texCoords) + 12, offsetof(ImmediateModeVertex, texCoords) + 24,
        offsetof(ImmediateModeVertex, texCoords) + 36};
    for (int channel = 0; channel < 7; ++channel)
    {
        // A masked-out channel keeps its zeroed entry and the others keep their offsets, because
        // ImmediateVertex writes the full vertex whatever the mask: mask 5 gives position at 0 and
        // colour at 24.
        if ((channelMask & (1u << channel)) == 0)
            continue;
        layout.channels[channel] =
            ChannelInfo{0, offsets[channel], kFloatFormat, uint8_t(channel == 2 ? 4 : 3)};
    }
    return layout;
}

// Incomplete primitives are rounded away: 7 vertices make 2 triangles. A strip too short to draw
// gives zero or less, as 1 vertex does with -1, so callers must test for a positive count.
int32_t PrimitiveCount(GfxPrimitiveType primitive, int32_t vertices)
{
    switch (primitive)
    {
    case kPrimitiveTriangles:
        return vertices / 3;
    case kPrimitiveTriangleStrip:
        return vertices - 2;
    case kPrimitiveQuads:
        return vertices / 4;
    case kPrimitiveLines:
        return vertices / 2;
    case kPrimitiveLineStrip:
        return vertices - 1;
    default:
        return vertices;
    }
}
} // namespace

void GfxDevice::OpenImmediateChunk()
{
    ImmediateModeState& state = *m_Immediate;
    // Cleared first, so that a failed BeginChunk leaves the state closed.
    state.cursor = nullptr;
    state.chunk = DynamicVBOChunkHandle();
    state.vertexCount = 0;
    if (GetDynamicVBO().BeginChunk(sizeof(ImmediateModeVertex), ImmediateModeState::kChunkVertices, 0,
                                   state.primitive, &state.chunk))
        state.cursor = static_cast<ImmediateModeVertex*>(state.chunk.vertexData);
}

void GfxDevice::BeginImmediate(GfxPrimitiveType topology, int channelMask, bool skipPassCheck)
{
    ImmediateModeState& state = *m_Immediate;
    if (state.IsOpen())
        return;
    state.channelMask = channelMask == -1 ? ImmediateModeState::kAllChannels : channelMask;
    state.primitive = topology;
    state.skipPassCheck = skipPassCheck;
    OpenImmediateChunk();
    // Done here and not in OpenImmediateChunk, because a primitive that runs on into another chunk
    // must keep its current colour, normal and coordinates.
    state.ResetCurrent();
}

void GfxDevice::ImmediateBegin(GfxPrimitiveType topology, int channelMask)
{
    BeginImmediate(topology, channelMask, false);
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeState& state = *m_Immediate;
    if (!state.IsOpen())
        return;
    // The position goes to the chunk from the arguments and the other channels from the current vertex:
    // copying the whole current vertex right after storing its position would read the position back
    // through a store the processor cannot forward, once per vertex.
    const float position[3] = {x, y, z};
    uint8_t* out = reinterpret_cast<uint8_t*>(state.cursor);
    std::memcpy(out, position, sizeof(position));
    std::memcpy(out + sizeof(position), reinterpret_cast<const uint8_t*>(&state.current) + sizeof(position),
                sizeof(state.current) - sizeof(position));
    // Kept up to date because strips copy the whole current vertex into the next chunk.
    state.current.position = Vector3f(x, y, z);
    ++state.cursor;
    ++state.vertexCount;
    // This is vertex 767, the last but one of the chunk; the current vertex will be number 768
    // when the chunk fills.
    if (state.vertexCount == ImmediateModeState::kChunkVertices - 1 &&
        state.primitive == kPrimitiveTriangleStrip)
        state.saved = state.current;
    if (state.vertexCount < ImmediateModeState::kChunkVertices)
        return;

    // Lists need no carry-over, since 768 divides by 2, 3 and 4. The topology and mask survive the
    // end call; if no new chunk opens, later vertices are ignored until the next begin.
    ImmediateEnd();
    OpenImmediateChunk();
    if (!state.IsOpen())
        return;
    // Strips go on where the full chunk stopped: a triangle strip from its last two vertices, a line
    // strip from its last one.
    if (state.primitive == kPrimitiveTriangleStrip)
    {
        // The full chunk drew 766 triangles, an even number, so the strip restarts with the same
        // winding.
        std::memcpy(static_cast<void*>(state.cursor), &state.saved, sizeof(state.saved));
        std::memcpy(static_cast<void*>(state.cursor + 1), &state.current, sizeof(state.current));
        state.cursor += 2;
        state.vertexCount = 2;
    }
    else if (state.primitive == kPrimitiveLineStrip)
    {
        std::memcpy(static_cast<void*>(state.cursor), &state.current, sizeof(state.current));
        state.cursor += 1;
        state.vertexCount = 1;
    }
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    m_Immediate->current.normal = Vector3f(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    m_Immediate->current.color = ColorRGBA(r, g, b, a);
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    for (Vector3f& coord : m_Immediate->current.texCoords)
        coord = Vector3f(x, y, z);
}

void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit >= ImmediateModeVertex::kTexCoordCount)
        return;
    m_Immediate->current.texCoords[unit] = Vector3f(x, y, z);
}

void GfxDevice::ImmediateEnd()
{
    ImmediateModeState& state = *m_Immediate;
    if (!state.IsOpen())
        return;
    const int32_t primitives = PrimitiveCount(state.primitive, state.vertexCount);
    const bool passSet = state.skipPassCheck || IsShaderActive(kShaderVertex);
    if (!passSet)
        LogReport(kLogModeError, 0, "GL.End requires material.SetPass before!");

    const uint32_t channelMask = uint32_t(state.channelMask);
    VertexDeclaration* declaration = GetVertexDeclaration(ImmediateChannels(channelMask));
    DynamicVBO& vbo = GetDynamicVBO();
    // The chunk is ended even when nothing gets drawn: with no pass set, or when a strip stopped
    // exactly at a chunk boundary and left just its repeated vertices.
    vbo.EndChunk(state.chunk, uint32_t(state.vertexCount), 0);
    if (primitives > 0 && passSet)
        vbo.SubmitChunk(state.chunk, channelMask, ImmediateModeState::kAllChannels, declaration, nullptr, 0);

    state.chunk = DynamicVBOChunkHandle();
    state.cursor = nullptr;
    state.vertexCount = 0;
}
