/*
 * Allocates by moving a top pointer through one system block, with a 16-byte header before each
 * allocation that links to the previous top. A free out of order only sets a bit, and the space
 * comes back when everything above it has been freed. Requests that do not fit go to the overflow
 * label's allocator, so Deallocate, Reallocate and GetBlockSize first tell whether a pointer lies
 * in the block.
 */
#include "Runtime/Core/Memory/StackAllocator.h"

#include "Runtime/Core/Memory/LabelledMemoryManager.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <cstdint>
#include <cstring>

namespace
{
struct StackHeader
{
    char* previousTop;
    // Bit 0: freed; bits 1 to 31: the requested size.
    uint32_t sizeAndFreed;
    uint32_t unused;
};
static_assert(sizeof(StackHeader) == 16, "the header is the 16 bytes before each allocation");

constexpr size_t kHeaderSize = sizeof(StackHeader);
constexpr uint32_t kFreedBit = 1;
// Sizes are kept in 31 bits; anything larger overflows.
constexpr size_t kMaxStackAllocation = 0x7FFFFFFF;

inline StackHeader* StackHeaderOf(const void* p)
{
    return reinterpret_cast<StackHeader*>(const_cast<char*>(static_cast<const char*>(p)) - kHeaderSize);
}

// A 100-byte allocation is stored as 200, and as 201 once freed; the shift gives 100 for both.
inline size_t StackSizeOf(const StackHeader* header)
{
    return header->sizeAndFreed >> 1;
}

// The mask works only when the alignment is a power of two.
inline uintptr_t RoundUpToAlignment(uintptr_t value, size_t alignment)
{
    return (value + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
}

// Headers need 8-byte alignment and the manager hands out at least 16.
inline size_t NormalizeStackAlignment(size_t alignment)
{
    return alignment < 16 ? 16 : alignment;
}
} // namespace

StackAllocator::StackAllocator(size_t blockSize, MemLabelIdentifier overflowLabel, const char* name,
                               LabelledMemoryManager* manager)
    : BaseAllocator(name), m_Block(static_cast<char*>(LowLevelAllocator::Malloc(blockSize))),
      m_BlockSize(m_Block != nullptr ? blockSize : 0), m_ConfiguredSize(blockSize),
      m_OverflowLabel(overflowLabel), m_Manager(manager)
{
    m_ReservedBytes = m_BlockSize;
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block);
}

BaseAllocator* StackAllocator::GetOverflowAllocator() const
{
    return (m_Manager != nullptr ? *m_Manager : GetMemoryManager()).GetAllocator(m_OverflowLabel);
}

size_t StackAllocator::GetAllocationSize(const void* p)
{
    return StackSizeOf(StackHeaderOf(p));
}

// An empty stack ends at the start of the block. Otherwise the end follows from the top's recorded
// size, so resizing the top moves no pointer.
char* StackAllocator::GetEndOfTop() const
{
    return m_Top != nullptr ? m_Top + StackSizeOf(StackHeaderOf(m_Top)) : m_Block;
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    alignment = NormalizeStackAlignment(alignment);
    // The limit lets the size survive the left shift into the 32-bit field.
    if (size <= kMaxStackAllocation && m_Block != nullptr)
    {
        const uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
        const uintptr_t start = RoundUpToAlignment(reinterpret_cast<uintptr_t>(GetEndOfTop()), alignment);
        // The header space is a multiple of the alignment, so p stays aligned, with its header in
        // the last 16 bytes before it. For 100 bytes at alignment 64, headerSpace is 64, needed is
        // 192 and p is start + 64.
        const size_t headerSpace = RoundUpToAlignment(kHeaderSize, alignment);
        const size_t needed = RoundUpToAlignment(size + headerSpace, alignment);
        // start can round past the end, where the unsigned difference would wrap to a huge value,
        // so the order is tested first.
        if (start < blockEnd && blockEnd - start >= needed)
        {
            char* p = reinterpret_cast<char*>(start + headerSpace);
            StackHeader* header = StackHeaderOf(p);
            header->previousTop = m_Top;
            header->sizeAndFreed = static_cast<uint32_t>(size) << 1;
            m_Top = p;
            RegisterAllocationStats(size, kHeaderSize);
            return p;
        }
    }
    BaseAllocator* overflow = GetOverflowAllocator();
    return overflow != nullptr ? overflow->Allocate(size, RoundUpToAlignment(alignment, 16)) : nullptr;
}

// Needs a non-null top. With A, B and C stacked, freeing B only marks it; freeing C then steps
// over B and leaves A on top.
void StackAllocator::Pop()
{
    m_Top = StackHeaderOf(m_Top)->previousTop;
    while (m_Top != nullptr && (StackHeaderOf(m_Top)->sizeAndFreed & kFreedBit) != 0)
        m_Top = StackHeaderOf(m_Top)->previousTop;
}

void StackAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    if (p == m_Top || IsInBlock(p))
    {
        StackHeader* header = StackHeaderOf(p);
        RegisterDeallocationStats(StackSizeOf(header), kHeaderSize);
        header->sizeAndFreed |= kFreedBit;
        if (p == m_Top)
            Pop();
        return;
    }
    if (BaseAllocator* overflow = GetOverflowAllocator())
        overflow->Deallocate(p);
}

bool StackAllocator::DeallocateIfOwned(void* p)
{
    Deallocate(p);
    return true;
}

void* StackAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (p == nullptr)
        return Allocate(size, alignment);
    alignment = NormalizeStackAlignment(alignment);
    // A block that overflowed stays with the overflow allocator, even if the stack has room by
    // now.
    if (!IsInBlock(p))
    {
        BaseAllocator* overflow = GetOverflowAllocator();
        return overflow != nullptr ? overflow->Reallocate(p, size, RoundUpToAlignment(alignment, 16))
                                   : nullptr;
    }

    StackHeader* header = StackHeaderOf(p);
    const size_t oldSize = StackSizeOf(header);
    const uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    const uintptr_t freeStart = RoundUpToAlignment(reinterpret_cast<uintptr_t>(GetEndOfTop()), alignment);
    const size_t freeBytes = freeStart < blockEnd ? blockEnd - freeStart : 0;
    const bool aligned = (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0;
    // Growing in place needs the top, since anything lower would run into the allocation above it.
    // Shrinking works at any depth, because the headers link by pointer and not by size. The
    // comparison is strict: a 100-byte top with 48 free bytes can grow to 147, not 148.
    if ((oldSize >= size || p == m_Top) && aligned && oldSize + freeBytes > size &&
        size <= kMaxStackAllocation)
    {
        header->sizeAndFreed = (static_cast<uint32_t>(size) << 1) | (header->sizeAndFreed & kFreedBit);
        m_UsedBytes = m_UsedBytes - oldSize + size;
        UpdatePeak();
        return p;
    }

    return MoveToNewBlock(p, oldSize, size, alignment);
}

bool StackAllocator::Owns(const void* p) const
{
    // Once the stack is empty, a pointer into the block is stale and no longer counts as the
    // stack's own.
    if (p == m_Top || (m_Top != nullptr && IsInBlock(p)))
        return true;
    const BaseAllocator* overflow = GetOverflowAllocator();
    return overflow != nullptr && overflow->Owns(p);
}

size_t StackAllocator::GetBlockSize(const void* p) const
{
    if (IsInBlock(p))
        return StackSizeOf(StackHeaderOf(p));
    // Overflow blocks carry their own allocator's header, not ours.
    const BaseAllocator* overflow = GetOverflowAllocator();
    return overflow != nullptr ? overflow->GetBlockSize(p) : 0;
}

// m_BlockSize differs from the configured size only when Malloc failed and left it 0, so this
// retries that allocation. The stack must be empty, because replacing the block would leave live
// pointers dangling.
void StackAllocator::PerFrameUpkeep(bool)
{
    if (m_Top != nullptr || m_BlockSize == m_ConfiguredSize)
        return;
    LowLevelAllocator::Free(m_Block);
    m_Block = static_cast<char*>(LowLevelAllocator::Malloc(m_ConfiguredSize));
    m_BlockSize = m_Block != nullptr ? m_ConfiguredSize : 0;
    m_ReservedBytes = m_BlockSize;
}
