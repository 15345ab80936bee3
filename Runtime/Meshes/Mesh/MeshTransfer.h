/*
 * Moves a mesh through any kind of transfer with one body that reads, writes or copies. Field
 * order matters beyond the layout: the compression level decides where indices, skin and vertices
 * go, and the packed record is encoded before its transfer and decoded after it. Colours leave
 * device order before the first field and return to it once the vertices are final. A read ends in
 * CheckLoadedData, which needs all the other parts in place.
 */
#pragma once

#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Meshes/Compression/CompressedMesh.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/VertexData/VertexDataTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <type_traits>

template <class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // The topology travels as a signed value and is cast back below. A stored -1 becomes
    // 4294967295, which SubMeshIsSound later refuses as an unknown topology.
    int32_t storedTopology = int32_t(topology);
    TRANSFER(firstByte);
    TRANSFER(indexCount);
    transfer.Transfer(storedTopology, "topology");
    TRANSFER(firstVertex);
    TRANSFER(vertexCount);
    TRANSFER(localAABB);
    topology = uint32_t(storedTopology);
    // The first layout said only whether the range is a strip.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        uint32_t isTriStrip = 0;
        transfer.Transfer(isTriStrip, "isTriStrip");
        // Replaces the topology taken above: a nonzero isTriStrip gives a strip, while 0 or an
        // absent field gives plain triangles.
        topology =
            transfer.DidReadLastField() && isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
    }
}

template <>
struct MightContainObjectReference<SubMesh>
{
    // The transferred fields are numbers and a bounding box, so there is no reference to look for.
    static constexpr bool value = false;
};

// The vertex record as a field of its owner, which damaged-record reports name.
struct MeshVertexDataField
{
    static const char* GetTypeString() { return "VertexData"; }
    // Borrowed from the caller, not owned; it must stay alive for the whole transfer.
    VertexData* data;
    int32_t owner;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        data->Transfer(transfer, owner);
    }
};

// Per-channel arrays of the layouts before the vertex record; each takes the channel it fills.
struct MeshChannelArrays
{
    explicit MeshChannelArrays(MemLabelIdentifier label)
        : vertices(label), uv(label), uv1(label), tangents(label), normals(label), colors(label)
    {
    }
    dynamic_array<Vector3f> vertices;
    dynamic_array<Vector2f> uv;
    dynamic_array<Vector2f> uv1;
    dynamic_array<Vector4f> tangents;
    dynamic_array<Vector3f> normals;
    dynamic_array<ColorRGBA8> colors;
};

template <class TransferFunction>
void Mesh::TransferBakedCollisionMeshes(TransferFunction& transfer)
{
    dynamic_array<uint8_t> convex(kMemTempAlloc), triangles(kMemTempAlloc);
    // A byte array can end at any offset, so each one is followed by an Align.
    transfer.Transfer(convex, "m_BakedConvexCollisionMesh", kMetaHideInEditor);
    transfer.Align();
    transfer.Transfer(triangles, "m_BakedTriangleCollisionMesh", kMetaHideInEditor);
    transfer.Align();
    // Cooked meshes stored with the mesh go to its cache; the arrays are always written empty.
    if (transfer.IsReading())
    {
        // The flag is true for the convex mesh and false for the triangle mesh. A field that was
        // not read leaves its array empty and passes size 0. Both pointers are valid only until
        // this method returns.
        m_CollisionMeshCache.SetBakedMesh(true, convex.data(), convex.size());
        m_CollisionMeshCache.SetBakedMesh(false, triangles.data(), triangles.size());
    }
}

// Compressed meshes keep their vertices, skin and indices in the packed record unless the transfer is an
// in-memory copy, which moves the arrays as they are.
template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    DetachSharedData();
    // A mesh holds no references.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    else
    {
        // Taken before RestoreColorOrder, which can clear kColorsInDeviceOrder; the colour step
        // further down needs to know the state the mesh came in with.
        const uint8_t rememberedFlags = m_StateFlags;
        RestoreColorOrder(true);
        MeshGeometry& geometry = *m_Geometry;

        transfer.Transfer(geometry.subMeshes, "m_SubMeshes", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(m_Shapes, "m_Shapes", kMetaHideInEditor);
        transfer.Transfer(geometry.bindPoses, "m_BindPose", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMetaHideInEditor);
        transfer.Align();
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMetaHideInEditor);
        transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMetaHideInEditor);
        // The members pass through local bools and are copied back on writes as well as reads, so
        // a nonzero member ends up as 1.
        bool readable = m_IsReadable != 0, keepVertices = m_KeepVertices != 0,
             keepIndices = m_KeepIndices != 0;
        transfer.Transfer(readable, "m_IsReadable", kMetaHideInEditor);
        transfer.Transfer(keepVertices, "m_KeepVertices", kMetaHideInEditor);
        transfer.Transfer(keepIndices, "m_KeepIndices", kMetaHideInEditor);
        transfer.Align();
        m_IsReadable = readable;
        m_KeepVertices = keepVertices;
        m_KeepIndices = keepIndices;

        // Must come after m_MeshCompression has been transferred: on a read, the level just loaded
        // makes the choice, not the one the mesh had before.
        const bool raw = m_MeshCompression == 0 || transfer.IsInMemoryObjectCopy();
        dynamic_array<uint8_t> unusedIndices(kMemTempAlloc);
        dynamic_array<BoneWeights4> unusedSkin(kMemTempAlloc);
        VertexData unusedVertices(kMemTempAlloc);
        dynamic_array<uint8_t>& indexBuffer = raw ? geometry.indexBuffer : unusedIndices;
        VertexData& vertexData = raw ? geometry.vertexData : unusedVertices;

        transfer.Transfer(indexBuffer, "m_IndexBuffer", kMetaHideInEditor);
        transfer.Align();
        // The buffer is transferred as single bytes, so the transfer cannot know that they form
        // 16-bit indices. Without the swap, index 1 from a machine of the other byte order would
        // read as 256 and could fail the vertex range test.
        if (raw && transfer.IsReading() && transfer.ConvertEndianess())
            SwapIndexBytes();
        transfer.Transfer(raw ? geometry.skin : unusedSkin, "m_Skin", kMetaHideInEditor);
        transfer.Align();
        bool oldLayout = false;
        // Only a type tree read can meet the per-channel layout, at version 5 or below. Other
        // transfers, and packed meshes of any version, go through the vertex record.
        if constexpr (std::is_same_v<TransferFunction, TypeTreeReadTransfer>)
            oldLayout = raw && transfer.IsVersionSmallerOrEqual(5);
        if (oldLayout)
        {
            MeshChannelArrays arrays(kMemTempAlloc);
            transfer.Transfer(arrays.vertices, "m_Vertices", kMetaHideInEditor);
            transfer.Transfer(arrays.uv, "m_UV", kMetaHideInEditor);
            transfer.Transfer(arrays.uv1, "m_UV1", kMetaHideInEditor);
            transfer.Transfer(arrays.tangents, "m_Tangents", kMetaHideInEditor);
            transfer.Transfer(arrays.normals, "m_Normals", kMetaHideInEditor);
            transfer.Transfer(arrays.colors, "m_Colors", kMetaHideInEditor);
            AssignChannelArrays(arrays);
        }
        else
        {
            MeshVertexDataField field{&vertexData, GetInstanceID()};
            transfer.Transfer(field, "m_VertexData", kMetaHideInEditor);
            if (raw && transfer.IsReading() && transfer.ConvertEndianess())
                vertexData.SwapByteOrder();
        }
        transfer.Align();

        CompressedMesh compressed(kMemTempAlloc);
        // Encode reads the mesh itself, so it sees the colours in the order restored above. In the
        // raw case the record is transferred empty.
        if (!raw && transfer.IsWriting())
            compressed.Encode(*this, GetMeshCompressionSettings(m_MeshCompression));
        transfer.Transfer(compressed, "m_CompressedMesh", kMetaHideInEditor);
        if (!raw && transfer.IsReading() && transfer.DidReadLastField())
            compressed.Decode(*this);

        // Holds when the colours were in device order on entry and are not now. The flag is set
        // again even if there is no colour channel to rewrite, so the mesh leaves with the state
        // it had.
        if ((rememberedFlags & kColorsInDeviceOrder) != 0 && (m_StateFlags & kColorsInDeviceOrder) == 0)
        {
            const ChannelInfo& color = m_Geometry->vertexData.GetChannel(kVertexChannelColor);
            if (color.dimension != 0 && color.format == kComponentFormatColor)
                RewriteColors();
            m_StateFlags |= kColorsInDeviceOrder;
        }

        transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMetaHideInEditor);
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMetaHideInEditor);
        TransferBakedCollisionMeshes(transfer);
        if (transfer.IsReading())
            CheckLoadedData();
    }
}
