/*
 * Registers a declared slot allocator with the runtime's initialise and clean-up callbacks,
 * building it at once or when the initialise callback runs. The declaration itself is the
 * callbacks' user data, so it must outlive the registration, and its label and alignment must be
 * set before the allocator is created.
 */
#include "Runtime/Core/Containers/NamedSlotAllocator.h"

#include "Runtime/Core/Containers/VersionedSlotAllocator.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>
#include <new>

namespace
{
void CopyCutName(char (&destination)[NamedSlotAllocatorDecl::kNameSize], const char* source)
{
    // Zeroing first and copying at most 31 characters leaves a terminator in place whatever the
    // source length.
    std::memset(destination, 0, sizeof(destination));
    if (source != nullptr)
        std::strncpy(destination, source, sizeof(destination) - 1);
}

void CreateAllocator(NamedSlotAllocatorDecl& decl)
{
    const MemLabelIdentifier label = static_cast<MemLabelIdentifier>(decl.label);
    void* storage = AllocateWithLabel(sizeof(VersionedSlotAllocator), static_cast<size_t>(decl.alignment), label);
    decl.allocator = new (storage) VersionedSlotAllocator(kMemUtility);
}

void InitializeLazily(void* userData)
{
    NamedSlotAllocatorDecl& decl = *static_cast<NamedSlotAllocatorDecl*>(userData);
    if (decl.allocator == nullptr)
        CreateAllocator(decl);
}

void Cleanup(void* userData)
{
    NamedSlotAllocatorDecl& decl = *static_cast<NamedSlotAllocatorDecl*>(userData);
    if (decl.allocator == nullptr)
        return;
    decl.allocator->~VersionedSlotAllocator();
    // The storage came from placement new on labelled memory, so the destructor runs separately
    // and the label must be unchanged since creation.
    FreeWithLabel(decl.allocator, static_cast<MemLabelIdentifier>(decl.label));
    decl.allocator = nullptr;
}
} // namespace

void RegisterNamedSlotAllocator(NamedSlotAllocatorDecl& decl, const char* name, const char* secondaryName,
                                int mode, int order)
{
    CopyCutName(decl.name, name);
    CopyCutName(decl.secondaryName, secondaryName);
    if (mode == kNamedSlotAllocatorCreateNow)
        CreateAllocator(decl);
    RegisterRuntimeInitializeAndCleanup::Register(mode == kNamedSlotAllocatorCreateLazily ? &InitializeLazily : nullptr,
                                                  &Cleanup, order, &decl);
}
