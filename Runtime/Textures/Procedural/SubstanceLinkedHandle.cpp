/*
 * Manages the lifetime of the shared record around a kit handle: it is created with one reference,
 * and the last release tears it down.
 */
#include "Runtime/Textures/Procedural/SubstanceLinkedHandle.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include <new>

SubstanceLinkedHandle* CreateLinkedHandle()
{
    void* storage = AllocateWithLabel(sizeof(SubstanceLinkedHandle), alignof(SubstanceLinkedHandle),
                                      kMemSubstance, kAllocateOptionMayFail);
    if (storage == nullptr)
        return nullptr;
    SubstanceLinkedHandle* handle = new (storage) SubstanceLinkedHandle();
    // This first reference belongs to the caller, who must release it.
    handle->referenceCount.store(1);
    return handle;
}

void RetainLinkedHandle(SubstanceLinkedHandle* handle)
{
    handle->referenceCount.fetch_add(1);
}

void ReleaseLinkedHandle(SubstanceLinkedHandle* handle)
{
    // fetch_sub returns the count before the subtraction, so 1 marks the last reference; from 2
    // the record lives on.
    if (handle == nullptr || handle->referenceCount.fetch_sub(1) != 1)
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr)
        system->ForgetHandle(handle);
    if (handle->kitHandle != nullptr)
    {
        if (system != nullptr)
            ReleaseKitHandle(*system, handle->kitHandle);
        else
            substanceHandleRelease(handle->kitHandle);
    }
    // Data owned by the package stays there, where a later link can reuse it.
    if (!handle->ownedByPackage && handle->linkedData != nullptr)
        FreeWithLabel(handle->linkedData, kMemSubstance);
    PLIMO_DELETE(handle, kMemSubstance);
}
