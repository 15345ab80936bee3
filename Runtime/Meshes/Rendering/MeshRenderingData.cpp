#include "Runtime/Meshes/Rendering/MeshRenderingData.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"

#include <cstring>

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
