#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>

class VersionedSlotAllocator;

// A process-wide slot allocator declared by a static initialiser and named for diagnostics. The runtime
// clean-up destroys it; with lazy creation the runtime start makes it.
struct NamedSlotAllocatorDecl
{
    enum
    {
        kNameSize = 32
    };
    VersionedSlotAllocator* allocator;
    int32_t label;
    int32_t alignment;
    char name[kNameSize];
    char secondaryName[kNameSize];
};

enum NamedSlotAllocatorMode
{
    kNamedSlotAllocatorCreateNow = 0,
    kNamedSlotAllocatorCreateLazily = 1,
};

// Names longer than 31 characters are cut; null names are empty.
void RegisterNamedSlotAllocator(NamedSlotAllocatorDecl& decl, const char* name, const char* secondaryName,
                                int mode, int order);
