#pragma once

#include "Platform/Substance/SubstanceKit.h"

#include <atomic>
#include <cstdint>

// One kit handle shared by the materials linked together; reference counted across both threads.
struct alignas(32) SubstanceLinkedHandle
{
    uint8_t* linkedData = nullptr;
    SubstanceHandle* kitHandle = nullptr;
    std::atomic<int32_t> referenceCount{0};
    std::atomic<int32_t> usersPending{0};
    bool ownedByPackage = false;
    int32_t activeLevel = 0;
    int32_t idleLevel = 4;
    size_t kitHandleSize = 0; // bytes of the linked data
};

SubstanceLinkedHandle* CreateLinkedHandle();
void RetainLinkedHandle(SubstanceLinkedHandle* handle);
// Drops one reference; the last one releases the kit handle (through the system, which may defer it
// to the processing thread), frees linked data the handle owns and the record.
void ReleaseLinkedHandle(SubstanceLinkedHandle* handle);
