/*
 * Builds, loads and shares the record a sprite is drawn from. Geometry and device buffers sit in
 * two reference-counted objects: the Acquire calls hand out extra references, and a writer swaps
 * in a private object while the count is above one. Loading fills the geometry, or rebuilds it
 * from plain vertex and index arrays when the data has the old layout. Transfer does not test
 * sub-mesh ranges, so CheckLoadedGeometry has to follow a load, and MarkGeometryChanged follows
 * any new geometry.
 */
#include "Runtime/Meshes/Sprites/SpriteRenderData.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/DeviceBuffers/MeshDeviceBuffers.h"
#include "Runtime/Meshes/Mesh/MeshTransfer.h"
#include "Runtime/Meshes/Sprites/SpriteMeshOperations.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Meshes/VertexData/VertexDataTransfer.h"
#include "Runtime/Meshes/VertexFormats/MeshVertexFormat.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <cstring>
#include <type_traits>

namespace
{
// Defined beside the render data, which every program drawing sprites links, so the start-up
// registrations are never left out of a link.
FastPropertyName s_RendererColorProperty;
FastPropertyName s_FlipProperty;
// Indexed by SpriteVertexFormat, so the order must follow the enum: the second mask adds bit 1 to
// 0x0D for normals, the third adds bit 7 for tangents, the fourth both.
StaticVertexFormat s_SpriteVertexFormats[kSpriteVertexFormatCount] = {
    StaticVertexFormat(0x0D), StaticVertexFormat(0x0F), StaticVertexFormat(0x8D), StaticVertexFormat(0x8F)};

// Objects in one source file are constructed in order of definition, so this one has to stay below
// the two properties its constructor fills in.
struct SpritePropertyNames
{
    SpritePropertyNames()
    {
        s_RendererColorProperty.Init("_RendererColor");
        s_FlipProperty.Init("_Flip");
    }
} s_SpritePropertyNames;
} // namespace

const FastPropertyName& GetSpriteRendererColorProperty()
{
    return s_RendererColorProperty;
}

const FastPropertyName& GetSpriteFlipProperty()
{
    return s_FlipProperty;
}

const StaticVertexFormat& GetSpriteVertexFormat(SpriteVertexFormat format)
{
    return s_SpriteVertexFormats[format];
}

template <>
struct MightContainObjectReference<SpriteVertex>
{
    static constexpr bool value = false;
};

template <class TransferFunction>
void SpriteVertex::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(pos);
    // Cleared before the version test, so that data without uv leaves zeros and not what the
    // element held before.
    uv = Vector2f(0, 0);
    if (transfer.IsVersionSmallerOrEqual(1))
        TRANSFER(uv);
}

// uvTransform starts as scale 1 and offset 0 on both axes.
SpriteRenderData::SpriteRenderData()
    : textureRect(0, 0, 0, 0), textureRectOffset(0, 0), atlasRectOffset(-1, -1), uvTransform(1, 0, 1, 0),
      downscaleMultiplier(1), settingsRaw(0), m_MeshData(MeshGeometry::Create(kMemVertexData)),
      m_GpuBuffers(MeshDeviceBuffers::Create(kMemSprites))
{
}

SpriteRenderData::~SpriteRenderData()
{
    Release();
}

void SpriteRenderData::Release()
{
    // The device copies go while the buffer record is still held. Without a device that step is
    // skipped, but the reference is dropped all the same.
    if (m_GpuBuffers != nullptr)
        if (GfxDevice* device = GetUncheckedGfxDevice())
            m_GpuBuffers->ReleaseAll(*device);
    if (m_MeshData != nullptr)
    {
        m_MeshData->Release();
        m_MeshData = nullptr;
    }
    if (m_GpuBuffers != nullptr)
    {
        m_GpuBuffers->Release();
        m_GpuBuffers = nullptr;
    }
}

MeshGeometry* SpriteRenderData::AcquireSharedMeshData() const
{
    m_MeshData->AddRef();
    return m_MeshData;
}

MeshDeviceBuffers* SpriteRenderData::AcquireGpuBuffers() const
{
    if (m_GpuBuffers != nullptr)
        m_GpuBuffers->AddRef();
    return m_GpuBuffers;
}

MeshGeometry* SpriteRenderData::AcquireWritableSharedMeshData()
{
    // Unsharing has to come first, as the reference added next raises the count to two. While the
    // caller keeps it, another UnshareMeshData makes a new copy.
    UnshareMeshData();
    return AcquireSharedMeshData();
}

void SpriteRenderData::UnshareMeshData()
{
    if (m_MeshData->GetRefCount() == 1)
        return;
    // A copy that cannot be made leaves a fresh empty record: the old one is still read elsewhere.
    MeshGeometry* copy = MeshGeometry::CreateCopy(*m_MeshData, kMemVertexData);
    if (copy == nullptr)
        copy = MeshGeometry::Create(kMemVertexData);
    m_MeshData->Release();
    m_MeshData = copy;
}

void SpriteRenderData::UnshareGpuBuffers()
{
    if (m_GpuBuffers == nullptr || m_GpuBuffers->GetRefCount() == 1)
        return;
    MeshDeviceBuffers* fresh = MeshDeviceBuffers::Create(kMemVertexData);
    m_GpuBuffers->Release();
    m_GpuBuffers = fresh;
}

void SpriteRenderData::MarkGeometryChanged()
{
    // Must come before ReleaseAll, which would otherwise act on a record that a draw may still
    // hold.
    UnshareGpuBuffers();
    if (m_GpuBuffers != nullptr)
        if (GfxDevice* device = GetUncheckedGfxDevice())
            m_GpuBuffers->ReleaseAll(*device);
    MarkChanged();
}

// Compacts the list in place: kept never passes i, so sound sub-meshes move down over dropped ones
// and their order stays.
bool SpriteRenderData::CheckLoadedGeometry(int32_t ownerInstanceID, const char* ownerName)
{
    MeshGeometry& geometry = *m_MeshData;
    const uint32_t vertexCount = geometry.vertexData.GetVertexCount();
    const uint16_t* indices = geometry.GetIndices();
    dynamic_array<SubMesh>& subMeshes = geometry.subMeshes;
    size_t kept = 0;
    for (size_t i = 0; i < subMeshes.size(); ++i)
    {
        const SubMesh& subMesh = subMeshes[i];
        // Offsets are in bytes and an index takes two, so 6 indices from byte 12 need a buffer of
        // at least 24 bytes. The sums use 64 bits because large stored values could wrap round in
        // 32 and pass.
        bool sound = subMesh.firstByte % 2 == 0 &&
                     uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2 <= geometry.indexBuffer.size() &&
                     uint64_t(subMesh.firstVertex) + subMesh.vertexCount <= vertexCount;
        // Reads indices only once the range test has held, and compares them with the whole vertex
        // count, not with the sub-mesh's own range.
        for (uint32_t k = 0; sound && k < subMesh.indexCount; ++k)
            sound = indices[subMesh.firstByte / 2 + k] < vertexCount;
        if (sound)
            subMeshes[kept++] = subMesh;
    }
    if (kept == subMeshes.size())
        return true;
    LogReport(kLogModeError, ownerInstanceID,
              "Sprite '%s': %u sub-meshes lie outside the index buffer or its %u vertices and are dropped",
              ownerName != nullptr ? ownerName : "", unsigned(subMeshes.size() - kept), vertexCount);
    subMeshes.resize_uninitialized(kept);
    return false;
}

void SpriteRenderData::AssignOldLayout(const dynamic_array<SpriteVertex>& vertices,
                                       const dynamic_array<uint16_t>& indices)
{
    const uint32_t vertexCount = uint32_t(vertices.size());
    const uint32_t indexCount = uint32_t(indices.size());
    // Transfer has already made the record private. Both resizes come before any pointer into the
    // record is taken, since they may move its storage.
    ResizeSpriteIndices(*this, indexCount);
    if (!ResizeSpriteVertexData(*this, vertexCount))
        return;
    MeshGeometry& geometry = *m_MeshData;
    std::memcpy(geometry.GetIndices(), indices.data(), size_t(indexCount) * 2);
    StrideIterator position = geometry.vertexData.MakeStrideIterator(kVertexChannelPosition);
    StrideIterator uv = geometry.vertexData.MakeStrideIterator(kVertexChannelTexCoord0);
    for (uint32_t v = 0; v < vertexCount; ++v, position.pointer += position.stride, uv.pointer += uv.stride)
    {
        std::memcpy(position.pointer, &vertices[v].pos, sizeof(Vector3f));
        std::memcpy(uv.pointer, &vertices[v].uv, sizeof(Vector2f));
    }
    SubMesh whole;
    whole.indexCount = indexCount;
    whole.topology = kPrimitiveTriangles;
    whole.vertexCount = vertexCount;
    geometry.subMeshes.clear();
    geometry.subMeshes.push_back(whole);
}

template <class TransferFunction>
void SpriteRenderData::TransferGeometry(TransferFunction& transfer)
{
    MeshGeometry& geometry = *m_MeshData;
    transfer.Transfer(geometry.subMeshes, "m_SubMeshes");
    transfer.Align();
    bool currentLayout = true;
    // Only the type tree reader can meet the old layout. Version 1 data still counts as current
    // when m_SubMeshes was found, so DidReadLastField must be asked before another field is
    // transferred.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeReadTransfer>)
        currentLayout = !transfer.IsVersionSmallerOrEqual(1) || transfer.DidReadLastField();
    if (currentLayout)
    {
        transfer.Transfer(geometry.indexBuffer, "m_IndexBuffer");
        transfer.Align();
        MeshVertexDataField field{&geometry.vertexData, 0};
        transfer.Transfer(field, "m_VertexData");
        if (transfer.IsReading() && transfer.ConvertEndianess())
            geometry.vertexData.SwapByteOrder();
        transfer.Align();
        return;
    }
    if constexpr (std::is_same_v<TransferFunction, TypeTreeReadTransfer>)
    {
        dynamic_array<SpriteVertex> vertices(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // Either half alone is no geometry: what the record held stays.
        if (!vertices.empty() && !indices.empty())
            AssignOldLayout(vertices, indices);
    }
}

template <class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(texture);
    TRANSFER(alphaTexture);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        // This pass only visits references, so it works on the record as it is, shared or not, and
        // leaves out the plain number fields below.
        transfer.PushMetaFlag(1);
        TransferGeometry(transfer);
        transfer.PopMetaFlag();
        return;
    }
    else
    {
        // Reading overwrites the record while jobs or draws may still hold it. The call is not
        // limited to reading, so writing out a shared record makes a copy too.
        UnshareMeshData();
        TransferGeometry(transfer);
        // The order of these lines is the order in the data, not that of the class: settingsRaw
        // comes before uvTransform and downscaleMultiplier.
        TRANSFER(textureRect);
        TRANSFER(textureRectOffset);
        TRANSFER(atlasRectOffset);
        TRANSFER(settingsRaw);
        TRANSFER(uvTransform);
        TRANSFER(downscaleMultiplier);
    }
}

// The template's body is visible only in this source file, so a transfer type used elsewhere needs
// its line here to link.
template void SpriteRenderData::Transfer(BlockWriteTransfer&);
template void SpriteRenderData::Transfer(BlockReadTransferNative&);
template void SpriteRenderData::Transfer(BlockReadTransferSwapped&);
template void SpriteRenderData::Transfer(ReferenceRemapTransfer&);
template void SpriteRenderData::Transfer(TypeTreeBuildTransfer&);
template void SpriteRenderData::Transfer(TypeTreeReadTransfer&);
template void SpriteRenderData::Transfer(StreamedBinaryRead&);
template void SpriteRenderData::Transfer(StreamedBinaryReadSwapped&);
