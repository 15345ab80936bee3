/*
 * Hands out pixel blocks with a 32-byte header in front of the address the caller sees, and keeps
 * large freed blocks for reuse. A request looks for an idle block of exactly its size before it
 * allocates, and a free puts the block back while the limits on count and bytes allow. One mutex
 * guards the table of idle blocks, so the functions can be called from different threads.
 */
#include "Runtime/Textures/Procedural/SubstanceOutputMemory.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstdint>

namespace
{
// Every block starts with a header telling its size, so a freed block can be matched to a request.
const size_t kHeaderSize = 32;
// Blocks from this size on are kept; smaller ones gain little.
const size_t kSmallestKept = 64 * 1024;
// What idle blocks may hold together: 64 outputs of 256 x 256 RGBA.
const size_t kMostKeptBytes = 16 * 1024 * 1024;
const size_t kMostKeptBlocks = 64;

struct Recycled
{
    Mutex lock;
    void* blocks[kMostKeptBlocks] = {};
    size_t sizes[kMostKeptBlocks] = {};
    size_t count = 0;
    size_t bytes = 0;
};

Recycled& GetRecycled()
{
    // Created on first use and not destroyed, so blocks can still be freed while other static
    // objects are being torn down.
    static Recycled* recycled = new Recycled();
    return *recycled;
}

size_t& HeaderOf(void* block)
{
    return *static_cast<size_t*>(block);
}
} // namespace

void* AllocateOutputPixels(size_t size, size_t alignment)
{
    // The pixels start 32 bytes into a block aligned to 32, so a stricter alignment cannot be met.
    // The size check keeps size + 32 from wrapping around.
    if (alignment > kHeaderSize || size > SIZE_MAX - kHeaderSize)
        return nullptr;
    if (size >= kSmallestKept)
    {
        Recycled& recycled = GetRecycled();
        Mutex::AutoLock lock(recycled.lock);
        for (size_t i = 0; i < recycled.count; ++i)
        {
            if (recycled.sizes[i] != size)
                continue;
            void* block = recycled.blocks[i];
            recycled.bytes -= size;
            --recycled.count;
            // The last entry fills the gap, so the used entries stay contiguous from 0 to count -
            // 1.
            recycled.blocks[i] = recycled.blocks[recycled.count];
            recycled.sizes[i] = recycled.sizes[recycled.count];
            return static_cast<uint8_t*>(block) + kHeaderSize;
        }
    }
    void* block = AllocateWithLabel(size + kHeaderSize, kHeaderSize, kMemSubstance, kAllocateOptionMayFail);
    if (block == nullptr)
        return nullptr;
    HeaderOf(block) = size;
    return static_cast<uint8_t*>(block) + kHeaderSize;
}

void FreeOutputPixels(void* pixels)
{
    if (pixels == nullptr)
        return;
    void* block = static_cast<uint8_t*>(pixels) - kHeaderSize;
    const size_t size = HeaderOf(block);
    if (size >= kSmallestKept)
    {
        Recycled& recycled = GetRecycled();
        Mutex::AutoLock lock(recycled.lock);
        if (recycled.count < kMostKeptBlocks && recycled.bytes + size <= kMostKeptBytes)
        {
            recycled.blocks[recycled.count] = block;
            recycled.sizes[recycled.count] = size;
            ++recycled.count;
            recycled.bytes += size;
            return;
        }
    }
    FreeWithLabel(block, kMemSubstance);
}

void ReleaseRecycledOutputPixels()
{
    Recycled& recycled = GetRecycled();
    Mutex::AutoLock lock(recycled.lock);
    for (size_t i = 0; i < recycled.count; ++i)
        FreeWithLabel(recycled.blocks[i], kMemSubstance);
    recycled.count = 0;
    recycled.bytes = 0;
}
