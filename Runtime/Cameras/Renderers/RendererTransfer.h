/*
 * Describes a renderer's stored fields to a transfer function, with the same code serving reading
 * and writing. Flag bits and object references do not have their stored form in memory, so each is
 * copied to a local of the stored type, transferred under its field name and copied back only if
 * the transfer reads or stores references. The order of the calls is the order of the fields, so
 * moving one changes the layout of streamed data.
 */
#pragma once

#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

// A stored reference kept as its instance ID, for classes this library does not see.
struct RendererReference
{
    static constexpr bool kIsObjectReference = true;
    int32_t m_InstanceID;
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int id) { m_InstanceID = id; }
    static const char* GetTypeString() { return "PPtr<Object>"; }
};

// The reference types differ only in the type string, which tells the transfer what kind of object
// the ID names.
struct MaterialReference : RendererReference
{
    static const char* GetTypeString() { return "PPtr<Material>"; }
};
struct TransformReference : RendererReference
{
    static const char* GetTypeString() { return "PPtr<Transform>"; }
};
struct GameObjectReference : RendererReference
{
    static const char* GetTypeString() { return "PPtr<GameObject>"; }
};

template <>
struct SerializeTraits<StaticBatchInfo>
{
    static const char* GetTypeString() { return "StaticBatchInfo"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static constexpr uint64_t kMinStreamedSize = 4;
    template <class TransferFunction>
    static void Transfer(StaticBatchInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.firstSubMesh, "firstSubMesh");
        transfer.Transfer(data.subMeshCount, "subMeshCount");
    }
};

template <>
struct MightContainObjectReference<StaticBatchInfo>
{
    // The structure holds two sub-mesh numbers and no instance ID, so there is no reference in it
    // to look for.
    static constexpr bool value = false;
};

namespace renderer_transfer
{
// A flag field as its own byte, masked to its width on the way in.
template <class TransferFunction>
void TransferFlagBits(uint32_t& flags, int shift, uint32_t width, const char* name, uint32_t metaFlags,
                      TransferFunction& transfer)
{
    const uint32_t mask = (1u << width) - 1;
    uint8_t value = uint8_t((flags >> shift) & mask);
    transfer.Transfer(value, name, metaFlags);
    // Only the field's own bits change. Reading 2 into m_CastShadows (shift 6, width 2) with flags
    // at 0x1C5 clears 0xC0, leaving 0x105, then sets 0x80, giving 0x185.
    if (transfer.IsReading())
        flags = (flags & ~(mask << shift)) | ((uint32_t(value) & mask) << shift);
}

template <typename Reference, class TransferFunction>
void TransferID(int32_t& id, const char* name, uint32_t metaFlags, TransferFunction& transfer)
{
    Reference reference;
    reference.m_InstanceID = id;
    transfer.Transfer(reference, name, metaFlags);
    // A transfer that does not store references leaves the ID as it was.
    if (scenegraph_transfer::StoresReferences(transfer))
        id = reference.m_InstanceID;
}
} // namespace renderer_transfer

template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferOwnFields(transfer);
}

template <class TransferFunction>
void Renderer::TransferOwnFields(TransferFunction& transfer)
{
    using namespace renderer_transfer;
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaHideInEditor);
    TransferFlagBits(m_RendererFlags, 6, 2, "m_CastShadows", 0, transfer);
    TransferFlagBits(m_RendererFlags, 8, 1, "m_ReceiveShadows", kMetaShowAsCheckBox, transfer);
    TransferFlagBits(m_RendererFlags, 10, 2, "m_MotionVectors", 0, transfer);
    TransferFlagBits(m_RendererFlags, 16, 2, "m_LightProbeUsage", 0, transfer);
    TransferFlagBits(m_RendererFlags, 14, 2, "m_ReflectionProbeUsage", 0, transfer);
    transfer.Align();
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", 0x800001);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 0x800001);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", 0x800001);

    // m_Materials holds bare integers, which would be transferred as numbers; the copy gives each
    // one the material reference type. Its memory may start uninitialised because the loop fills
    // every element.
    dynamic_array<MaterialReference> materials(kMemTempAlloc);
    materials.resize_uninitialized(m_Materials.size());
    for (size_t i = 0; i < m_Materials.size(); ++i)
        materials[i].m_InstanceID = m_Materials[i];
    transfer.Transfer(materials, "m_Materials");
    if (scenegraph_transfer::StoresReferences(transfer))
    {
        // The transfer may have changed the number of elements, so the size is taken from the copy
        // and not from the old array.
        m_Materials.resize_uninitialized(materials.size());
        for (size_t i = 0; i < materials.size(); ++i)
            m_Materials[i] = materials[i].m_InstanceID;
    }
    transfer.Align();
    transfer.Transfer(m_StaticBatchInfo, "m_StaticBatchInfo", kMetaHideInEditor);
    TransferID<TransformReference>(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaHideInEditor, transfer);
    TransferID<TransformReference>(m_ProbeAnchor, "m_ProbeAnchor", 0, transfer);
    TransferID<GameObjectReference>(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride", 0, transfer);
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 0x800001);
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", kMetaHideInEditor);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kMetaHideInEditor);
    transfer.Align();
}
