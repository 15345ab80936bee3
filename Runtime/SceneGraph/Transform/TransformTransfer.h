/*
 * Streams a transform's rotation, position, scale and, except in in-memory copies, its links to
 * children and father, in a fixed order.
 */
#pragma once

#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    using namespace scenegraph_transfer;
    Super::Transfer(transfer);
    // The node holds the live values; the serialized fields are only copies.
    if (transfer.IsWriting())
        SyncSerializedTRS();
    transfer.Transfer(m_LocalRotation, "m_LocalRotation");
    transfer.Transfer(m_LocalPosition, "m_LocalPosition");
    transfer.Transfer(m_LocalScale, "m_LocalScale");
    // An in-memory copy ends here, so this method leaves the target's hierarchy links untouched.
    if (transfer.IsInMemoryObjectCopy())
        return;
    TransferPointerArray(m_Children, "m_Children", kMetaHideInEditor | kMetaStrongReference, transfer);
    transfer.Align();
    TransferPointer(m_Father, "m_Father", kMetaHideInEditor, transfer);
}
