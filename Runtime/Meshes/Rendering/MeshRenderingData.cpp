/*
 * Keeps what is needed to draw a mesh: its shared data and device buffers, those of an optional
 * additional mesh, and two optional buffers that change the streams. Init acquires the data and
 * Release gives it back, so drawing belongs between the two. One PrepareDraw copies a plain list
 * of streams that SameStreams can compare; the other binds the full set through BindStreams and
 * adds a sub-mesh's index range. MakeSubMeshDrawRange decides whether that range uses the
 * sub-mesh's own indices or the converted ones.
 */
#include "Runtime/Meshes/Rendering/MeshRenderingData.h"

#include "Runtime/GfxDevice/DrawStreamSet.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/DeviceBuffers/MeshDeviceBuffers.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
// The layout of an extra stream that carries only normals.
StaticVertexFormat s_NormalsOnlyFormat(1u << kVertexChannelNormal);

// Streams in slot order up to the first empty one.
int AppendStreams(DrawStreamSet& out, const MeshDeviceBuffers& buffers)
{
    // Also stops when the set takes no more, so the result can be lower than the mesh's stream
    // count.
    int appended = 0;
    for (const VertexStreamSource& stream : buffers.vertexStreams)
    {
        if (stream.buffer == nullptr || !out.AppendStream(stream.buffer, stream.stride))
            break;
        ++appended;
    }
    return appended;
}
} // namespace

// Compares buffers and strides alone; the channels and the declaration may still differ between
// two that match.
bool MeshDrawBuffers::SameStreams(const MeshDrawBuffers& other) const
{
    if (indexBuffer != other.indexBuffer || streamCount != other.streamCount)
        return false;
    for (int i = 0; i < streamCount; ++i)
    {
        if (streams[i].buffer != other.streams[i].buffer || streams[i].stride != other.streams[i].stride)
            return false;
    }
    return true;
}

bool MeshRenderingData::PrepareDraw(GfxDevice& device, uint32_t channelMask, MeshDrawBuffers& out) const
{
    if (sharedData == nullptr || streamCount == 0)
        return false;
    out.indexBuffer = indexBuffer;
    out.streamCount = streamCount;
    for (int i = 0; i < streamCount; ++i)
        out.streams[i] = streams[i];
    // Zeroed so that the declaration is looked up by requested channels only: a mask of 0x9 fills
    // channels 0 and 3 and leaves the rest empty.
    std::memset(&out.channels, 0, sizeof(out.channels));
    const ChannelInfo* channels = sharedData->vertexData.GetChannels();
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((channelMask & (1u << channel)) != 0)
            out.channels.channels[channel] = channels[channel];
    }
    out.declaration = device.GetVertexDeclaration(out.channels);
    return true;
}

// The pointers are overwritten without being released, so data still held from an earlier Init
// needs Release first. The two GfxBuffer pointers are just stored, and Release does not touch
// them.
void MeshRenderingData::Init(const Mesh& mesh, const Mesh* additional, int32_t rendererID,
                             GfxBuffer* replacement, GfxBuffer* extraNormals)
{
    sharedData = mesh.AcquireSharedMeshData();
    deviceBuffers = mesh.AcquireDeviceBuffers();
    additionalData = additional != nullptr ? additional->AcquireSharedMeshData() : nullptr;
    additionalDeviceBuffers = additional != nullptr ? additional->AcquireDeviceBuffers() : nullptr;
    rendererInstanceID = rendererID;
    replacementBuffer = replacement;
    extraNormalsBuffer = extraNormals;
    // The batching view of the same buffers.
    indexBuffer = deviceBuffers->indexBuffer;
    streamCount = 0;
    for (const VertexStreamSource& stream : deviceBuffers->vertexStreams)
    {
        if (stream.buffer == nullptr || streamCount == kMaxVertexStreams)
            break;
        streams[streamCount++] = stream;
    }
    // Points into the additional device buffers, so it is valid only while they are held.
    additionalStreams = additionalDeviceBuffers != nullptr ? additionalDeviceBuffers->vertexStreams : nullptr;
}

void MeshRenderingData::Release()
{
    // Looping over the fields' addresses lets each one be set to null, so a second Release finds
    // nothing to do.
    for (MeshGeometry** geometry : {&sharedData, &additionalData})
    {
        if (*geometry != nullptr)
            (*geometry)->Release();
        *geometry = nullptr;
    }
    for (MeshDeviceBuffers** buffers : {&deviceBuffers, &additionalDeviceBuffers})
    {
        if (*buffers != nullptr)
            (*buffers)->Release();
        *buffers = nullptr;
    }
    additionalStreams = nullptr;
    streamCount = 0;
}

// The order of the calls decides the slots: the mesh's own streams, then the additional mesh's,
// then the extra normals. With keepIndexBuffer the streams are added to those already in out, and
// its index buffer and declaration stay as they are.
bool MeshRenderingData::BindStreams(GfxDevice& device, uint32_t requestedChannels, DrawStreamSet& out,
                                    bool keepIndexBuffer, bool withExtraNormals) const
{
    if (deviceBuffers == nullptr || deviceBuffers->vertexFormat == nullptr || sharedData == nullptr ||
        sharedData->vertexData.GetVertexCount() == 0)
    {
        out.Clear();
        return false;
    }
    if (!keepIndexBuffer)
    {
        out.indexBuffer = deviceBuffers->indexBuffer;
        out.streamCount = 0;
    }
    AppendStreams(out, *deviceBuffers);
    if (replacementBuffer != nullptr)
    {
        // Only the buffer changes, not the stride in slot 0, so the replacement needs the same
        // vertex spacing as the buffer it stands in for.
        out.streams[0].buffer = replacementBuffer;
        out.streamCount = std::max<uint32_t>(out.streamCount, 1);
    }
    uint32_t available = sharedData->vertexData.GetChannelMask();
    const MeshVertexFormat* second = nullptr;
    // The second format counts only when at least one of its streams got in.
    if (additionalDeviceBuffers != nullptr && AppendStreams(out, *additionalDeviceBuffers) != 0)
    {
        second = additionalDeviceBuffers->vertexFormat;
        if (additionalData != nullptr)
            available |= additionalData->vertexData.GetChannelMask();
    }
    if (withExtraNormals && extraNormalsBuffer != nullptr && out.streamCount <= 3 &&
        out.AppendStream(extraNormalsBuffer, out.streams[0].stride))
    {
        second = s_NormalsOnlyFormat.GetVertexFormat();
        available |= 1u << kVertexChannelNormal;
        // The normal is requested even if the caller did not ask for it, so that the declaration
        // takes the added stream into account.
        requestedChannels |= 1u << kVertexChannelNormal;
    }
    if (!keepIndexBuffer)
    {
        AddDefaultVertexStreams(device, out, sharedData->vertexData.GetVertexCount(), requestedChannels,
                                available);
        out.declaration =
            deviceBuffers->vertexFormat->GetVertexDeclaration(device, requestedChannels, second);
    }
    return out.indexBuffer != nullptr || out.streamCount != 0;
}

bool MeshRenderingData::PrepareDraw(GfxDevice& device, uint32_t requestedChannels, int subMeshIndex,
                                    DrawStreamSet& streamsOut, DrawBuffersRange& range,
                                    bool keepIndexBuffer, bool withExtraNormals) const
{
    if (!BindStreams(device, requestedChannels, streamsOut, keepIndexBuffer, withExtraNormals))
        return false;
    // BindStreams has already made sure sharedData is set. With three sub-meshes, index 5 becomes
    // 2, and -1, read as 4294967295, becomes 2 as well; DrawMeshStreamsSubMesh clamps -1 to 0
    // instead.
    const size_t count = sharedData->subMeshes.size();
    if (count == 0)
        return false;
    // Unsigned, so a negative index takes the last sub-mesh.
    const size_t index = std::min<size_t>(uint32_t(subMeshIndex), count - 1);
    const bool tessellates = device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
    range = MakeSubMeshDrawRange(*sharedData, int(index), tessellates);
    return true;
}

bool MeshRenderingData::HasChannelFormats(uint32_t channelMask,
                                          const uint8_t formats[2 * kVertexChannelCount]) const
{
    if (sharedData == nullptr)
        return false;
    // Only channels from colour to TexCoord3 are compared; mask bits outside that span are
    // ignored.
    for (int channel = kVertexChannelColor; channel <= kVertexChannelTexCoord3; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = sharedData->vertexData.GetChannel(channel);
        // formats holds a format and dimension pair per channel, so channel 3 is at 6 and 7.
        if (info.format != formats[2 * channel] || info.dimension != formats[2 * channel + 1])
            return false;
    }
    return true;
}

DrawBuffersRange MakeSubMeshDrawRange(const MeshGeometry& geometry, int subMeshIndex, bool deviceTessellates)
{
    const SubMesh& subMesh = geometry.subMeshes[size_t(subMeshIndex)];
    DrawBuffersRange range;
    range.topology = static_cast<GfxPrimitiveType>(subMesh.topology);
    range.firstIndexByte = subMesh.firstByte;
    range.indexCount = subMesh.indexCount;
    range.baseVertex = 0;
    range.firstVertex = subMesh.firstVertex;
    range.vertexCount = subMesh.vertexCount;
    // Quads use the converted triangle indices unless the device tessellates, and triangle strips
    // only when it does. The vertex range set above stays, since just the indices are swapped.
    if ((!deviceTessellates && subMesh.topology == kPrimitiveQuads) ||
        (deviceTessellates && subMesh.topology == kPrimitiveTriangleStrip))
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = subMesh.convertedFirstByte;
        range.indexCount = subMesh.convertedIndexCount;
    }
    return range;
}

// This overload goes by whether the device draws quads natively and does not look at tessellation,
// so triangle strips keep their own indices.
DrawBuffersRange MakeSubMeshDrawRange(const MeshGeometry& geometry, int subMeshIndex)
{
    const SubMesh& sub = geometry.subMeshes[size_t(subMeshIndex)];
    DrawBuffersRange range;
    range.topology = GfxPrimitiveType(sub.topology);
    range.firstIndexByte = sub.firstByte;
    range.indexCount = sub.indexCount;
    range.firstVertex = sub.firstVertex;
    range.vertexCount = sub.vertexCount;
    if (range.topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad)
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = sub.convertedFirstByte;
        range.indexCount = sub.convertedIndexCount;
    }
    return range;
}
