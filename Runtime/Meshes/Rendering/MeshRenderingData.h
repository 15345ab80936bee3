#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"

#include <cstdint>

class GfxDevice;
class MeshGeometry;

// The buffers and declaration of one draw of a mesh, as the device takes them.
struct MeshDrawBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource streams[kMaxVertexStreams] = {};
    int streamCount = 0;
    VertexDeclaration* declaration = nullptr;
    // The layout the declaration was made from: the requested channels of the mesh's own.
    VertexChannelsInfo channels = {};

    bool SameStreams(const MeshDrawBuffers& other) const;
};

// What a render node holds of its mesh: a reference to the shared geometry (CPU vertices, sub-meshes),
// the device buffers the geometry was uploaded to, and any extra vertex streams the renderer adds.
struct MeshRenderingData
{
    MeshGeometry* sharedData = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource streams[kMaxVertexStreams] = {};
    int streamCount = 0;
    // Extra streams of the renderer (null for none); such nodes are never dynamically batched.
    const VertexStreamSource* additionalStreams = nullptr;

    // The buffers and declaration for the requested channels; false when there is nothing to draw from.
    bool PrepareDraw(GfxDevice& device, uint32_t channelMask, MeshDrawBuffers& out) const;
};

// A sub-mesh's draw range: its indices as uploaded (strips and quads in their triangle form where the
// device has no quads and the caller asks for triangles).
DrawBuffersRange MakeSubMeshDrawRange(const MeshGeometry& geometry, int subMeshIndex);
