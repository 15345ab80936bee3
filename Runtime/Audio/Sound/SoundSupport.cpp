/*
 * Backs the header's templates with the parts that log, allocate and hash: it ends the program on
 * a call from the wrong thread, allocates and frees weak blocks, and turns type texts into tags.
 */
#include "Runtime/Audio/Sound/SoundSupport.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

void FailMainThreadCheck(const char* signature)
{
    LogReport(kLogModeFatal, 0, "Function %s may only be called from main thread!", signature);
    std::abort();
}

WeakPtrSharedData* AllocateWeakBlock(size_t size, size_t alignment)
{
    return static_cast<WeakPtrSharedData*>(AllocateWithLabel(size, alignment, kMemAudio));
}

void DropWeakReference(WeakPtrSharedData* block)
{
    if (block == nullptr || !block->Release())
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The label is stored inside the block, so it is copied out before the block is destroyed.
    const MemLabelIdentifier label = block->GetMemoryLabel();
    DeleteWithLabel(block, label);
}

uint32_t SoundUserDataTag(const char* typeText)
{
    return ComputeCRC32(typeText, std::strlen(typeText));
}
