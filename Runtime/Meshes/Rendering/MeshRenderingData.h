#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"

#include <cstdint>

class GfxDevice;
class Mesh;
class MeshDeviceBuffers;
class MeshGeometry;
struct DrawStreamSet;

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

    // The device records of both meshes, one reference each, and who made the record.
    MeshGeometry* additionalData = nullptr;
    MeshDeviceBuffers* deviceBuffers = nullptr;
    MeshDeviceBuffers* additionalDeviceBuffers = nullptr;
    int32_t rendererInstanceID = 0;
    // Optional: a buffer that replaces vertex stream 0, and an extra stream carrying normals.
    GfxBuffer* replacementBuffer = nullptr;
    GfxBuffer* extraNormalsBuffer = nullptr;

    // Takes a reference on the geometry and the device buffers of the mesh and of the additional one.
    void Init(const Mesh& mesh, const Mesh* additional, int32_t rendererID, GfxBuffer* replacement,
              GfxBuffer* extraNormals);
    // Drops every reference Init took.
    void Release();

    // The buffers and declaration for the requested channels; false when there is nothing to draw from.
    bool PrepareDraw(GfxDevice& device, uint32_t channelMask, MeshDrawBuffers& out) const;
    // The mesh's streams, then the additional mesh's, the extra normals and the device's defaults, at most
    // four in all; with keepIndexBuffer only streams are appended to what the set holds.
    bool BindStreams(GfxDevice& device, uint32_t requestedChannels, DrawStreamSet& out, bool keepIndexBuffer,
                     bool withExtraNormals) const;
    // Streams and the range of one sub-mesh, the index clamped to the last; a mesh without sub-meshes
    // draws nothing. withExtraNormals binds the extra stream as BindStreams does.
    bool PrepareDraw(GfxDevice& device, uint32_t requestedChannels, int subMeshIndex, DrawStreamSet& streams,
                     DrawBuffersRange& range, bool keepIndexBuffer, bool withExtraNormals = false) const;
    // Every channel of the mask among colour and the texture coordinates has exactly the (format,
    // dimension) pair given for it.
    bool HasChannelFormats(uint32_t channelMask, const uint8_t formats[2 * kVertexChannelCount]) const;
};

// A sub-mesh's draw range: its indices as uploaded (strips and quads in their triangle form where the
// device has no quads and the caller asks for triangles).
DrawBuffersRange MakeSubMeshDrawRange(const MeshGeometry& geometry, int subMeshIndex);
// A sub-mesh's range for a device that tessellates (strips drawn as their triangle copy) or not (quads
// drawn as theirs).
DrawBuffersRange MakeSubMeshDrawRange(const MeshGeometry& geometry, int subMeshIndex, bool deviceTessellates);
