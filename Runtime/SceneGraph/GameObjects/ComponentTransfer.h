#pragma once

#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

// Links between game objects, components and transforms are held as pointers in memory and as
// references in data. These helpers move them through any transfer visitor.
namespace scenegraph_transfer
{
// The pointer a reference read or remapped by the transfer names: dereferenced (through the loader
// while a file is read) and kept only when it is of the expected class.
template <class T, class TransferFunction>
T* ResolveReference(int32_t instanceID, const TransferFunction& transfer)
{
    if (instanceID == 0)
        return nullptr;
    const bool threaded = (transfer.GetFlags() & kReadInLoadModeOne) != 0;
    return ObjectCast<T>(Object::IDToPointerWhileReading(instanceID, threaded));
}

// Whether the transfer hands back references that must be turned into pointers.
template <class TransferFunction>
bool StoresReferences(const TransferFunction& transfer)
{
    if constexpr (requires { transfer.GetWriteBack(); })
        return transfer.GetWriteBack();
    else
        return transfer.IsReading() && transfer.DidReadLastField();
}

// One pointer field as a "PPtr<T>".
template <class T, class TransferFunction>
void TransferPointer(T*& pointer, const char* name, uint32_t metaFlags, TransferFunction& transfer)
{
    PPtr<T> reference(pointer);
    transfer.Transfer(reference, name, metaFlags);
    if (StoresReferences(transfer))
        pointer = ResolveReference<T>(reference.GetInstanceID(), transfer);
}

// An array of pointers as a "vector" of "PPtr<T>"; a read array gets exactly the stored length.
template <class T, class TransferFunction>
void TransferPointerArray(dynamic_array<T*>& pointers, const char* name, uint32_t metaFlags,
                          TransferFunction& transfer)
{
    dynamic_array<PPtr<T>> references(kMemTempAlloc);
    if (!transfer.IsReading())
    {
        references.resize_uninitialized(pointers.size());
        for (size_t i = 0; i < pointers.size(); ++i)
            references[i] = PPtr<T>(pointers[i]);
    }
    transfer.Transfer(references, name, metaFlags);
    if (!StoresReferences(transfer))
        return;
    pointers.resize_uninitialized(references.size());
    for (size_t i = 0; i < references.size(); ++i)
        pointers[i] = ResolveReference<T>(references[i].GetInstanceID(), transfer);
}
} // namespace scenegraph_transfer

template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    // An in-memory copy keeps the copy's own owner.
    if (transfer.IsInMemoryObjectCopy())
        return;
    scenegraph_transfer::TransferPointer(m_GameObject, "m_GameObject",
                                         kMetaHideInEditor | kMetaStrongReference, transfer);
}
