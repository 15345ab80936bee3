/*
 * Defines how a level-of-detail group and its levels are read and written, field by field, through
 * whatever transfer object is passed in. A live group sends its base class's fields and then its
 * own; the tools' wrapper sends an owner reference instead and then calls the same function for
 * the group's fields, so both forms share one layout. Renderer lists are held as plain instance
 * IDs and become typed references only while they are transferred.
 */
#pragma once

#include "Runtime/Cameras/LOD/LODGroup.h"
#include "Runtime/Cameras/Renderers/RendererTransfer.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// The group's stored form, for its own back ends and for the tools that write groups.
struct LODRendererReference : RendererReference
{
    static const char* GetTypeString() { return "PPtr<Renderer>"; }
};

template <class TransferFunction>
void LODLevel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ScreenRelativeHeight, "m_ScreenRelativeHeight");
    transfer.Transfer(m_FadeTransitionWidth, "m_FadeTransitionWidth");
    // The resize leaves the elements uninitialized, so the loop must fill each one before the
    // transfer sees the array.
    dynamic_array<LODRendererReference> renderers(kMemTempAlloc);
    renderers.resize_uninitialized(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        renderers[i].m_InstanceID = m_Renderers[i];
    transfer.Transfer(renderers, "m_Renderers");
    // The IDs are copied back only for a transfer that stores references; for others the group's
    // own list stays as it was. The size is taken again because the transfer may have changed the
    // array's length.
    if (scenegraph_transfer::StoresReferences(transfer))
    {
        m_Renderers.resize_uninitialized(renderers.size());
        for (size_t i = 0; i < renderers.size(); ++i)
            m_Renderers[i] = renderers[i].m_InstanceID;
    }
}

template <class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferOwnFields(transfer);
}

template <class TransferFunction>
void LODGroup::TransferOwnFields(TransferFunction& transfer)
{
    transfer.SetVersion(1);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_FadeMode, "m_FadeMode");
    transfer.Transfer(m_AnimateCrossFading, "m_AnimateCrossFading");
    // Pads after the flag, so that the level array starts on an aligned position.
    transfer.Align();
    transfer.Transfer(m_LODs, "m_LODs");
}

// A group as the tools write it: the owner is a reference into the file being written, not a live
// game object.
struct StoredLODGroup
{
    DECLARE_SERIALIZE_TYPE("LODGroup")

    explicit StoredLODGroup(LODGroup& g) : group(g) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaHideInEditor | kMetaStrongReference);
        group.TransferOwnFields(transfer);
    }

    struct OwnerReference : RendererReference
    {
        static const char* GetTypeString() { return "PPtr<GameObject>"; }
    };
    // The outer braces are for OwnerReference, the inner ones for its base, so the reference
    // starts at ID 0. The group below is held by reference and must outlive this wrapper.
    OwnerReference m_GameObject{{0}};
    LODGroup& group;
};
