#pragma once

#include <cstddef>

// Two-level segregated fit: bounded-time placement of blocks inside one region the caller owns. It is
// the pool engine of the pooled heap. It takes no locks (the heap holds its own around every call) and
// allocates nothing: the control structure and the pool both live inside the caller's region.
//
// Region layout, from its (16-aligned) start:
//   [Control: bitmaps, pool bounds][free-list heads, one per size class up to the largest block]
//   [block][block]...[end marker]
// Every block is a 16-byte header (previous physical block, size and free flag) followed by its payload;
// payloads are 16-aligned and their sizes multiples of 16, at least 16. A free block keeps its free-list
// links in its payload. The end marker is a used header of size 0, so every block has a physical
// successor. Size classes: linear every 16 bytes below 512, then 32 classes per power of two.
namespace tlsf
{
struct Control; // opaque

// Creates an instance whose control structure and single pool both live inside [memory, memory+bytes).
// memory is at least 16-byte aligned. Returns null when the region is too small.
Control* Create(void* memory, size_t bytes);
// Nothing to free; invalidates the instance.
void Destroy(Control* control);
// Alignment power of two >= 16 (smaller values mean 16); null when there is no room.
void* AllocateAligned(Control* control, size_t alignment, size_t size);
// p null does nothing.
void Free(Control* control, void* p);
// Aligned reallocation within the same instance: in place when p already lies on `alignment` and the
// block, together with a free block directly following it, holds `size` (shrinking in place too, with the
// tail split off when it is big enough to be a block); otherwise AllocateAligned in this instance, a copy
// of the smaller of the old and new sizes and a Free of the old block. A failed allocation leaves p
// untouched and returns null. p null behaves as AllocateAligned; size 0 frees and returns null.
void* ReallocateAligned(Control* control, void* p, size_t alignment, size_t size);
// Usable size of a live block (>= requested; exactly the request when it is a size class and a multiple
// of 16, unless the leftover of the free block it came from was too small to stand as a block).
size_t BlockSize(const void* p);
// True when every invariant holds: bitmaps match the lists, lists hold exactly the free blocks in their
// classes, the physical chain is consistent and no two free blocks touch.
bool CheckIntegrity(Control* control);
typedef void (*Walker)(void* p, size_t size, bool used, void* user);
// Every block of the pool, in address order.
void Walk(Control* control, Walker walker, void* user);
// p inside this instance's pool memory.
bool Contains(const Control* control, const void* p);
} // namespace tlsf
