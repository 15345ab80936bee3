#include "Runtime/Core/Memory/Tlsf.h"

#include <cstdint>
#include <cstring>

namespace tlsf
{
namespace
{
constexpr size_t kAlignLog2 = 4;
constexpr size_t kAlign = size_t(1) << kAlignLog2;
constexpr unsigned kSlLog2 = 5;
constexpr unsigned kSlCount = 1u << kSlLog2;
// Below 2^(kSlLog2 + kAlignLog2) the second-level step would drop under the 16-byte granule, so those
// sizes share first-level index 0 with one class per granule.
constexpr unsigned kFlShift = kSlLog2 + kAlignLog2;
constexpr size_t kSmallLimit = size_t(1) << kFlShift;
constexpr unsigned kMaxFlCount = 40;
constexpr size_t kHeaderSize = 16;
constexpr size_t kMinPayload = 16; // room for the two free-list links
constexpr size_t kMinBlock = kHeaderSize + kMinPayload;
// Largest payload whose class still has a first-level index below kMaxFlCount.
constexpr size_t kMaxPayload = (size_t(1) << (kFlShift + kMaxFlCount - 1)) - kAlign;
constexpr uint64_t kFreeBit = 1;
constexpr uint64_t kSizeMask = ~uint64_t(kAlign - 1);
constexpr uint64_t kLiveMagic = 0x544c5346506f6f6cull;

struct Block
{
    Block* prevPhys; // null for the first block
    uint64_t sizeAndFlags;

    size_t Size() const { return sizeAndFlags & kSizeMask; }
    bool IsFree() const { return (sizeAndFlags & kFreeBit) != 0; }
    void SetSize(size_t size) { sizeAndFlags = size | (sizeAndFlags & ~kSizeMask); }
    void SetFree(bool free) { sizeAndFlags = free ? (sizeAndFlags | kFreeBit) : (sizeAndFlags & ~kFreeBit); }
    char* Payload() { return reinterpret_cast<char*>(this) + kHeaderSize; }
    Block* NextPhys() { return reinterpret_cast<Block*>(Payload() + Size()); }
};
static_assert(sizeof(Block) == kHeaderSize);

// Lives in the payload of a free block.
struct FreeLinks
{
    Block* next;
    Block* prev;
};

FreeLinks* Links(Block* block)
{
    return reinterpret_cast<FreeLinks*>(block->Payload());
}

Block* FromPayload(const void* p)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(p)) - kHeaderSize);
}

size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

struct Index
{
    unsigned fl;
    unsigned sl;
};

// The class a block of this size is filed under.
Index MapInsert(size_t size)
{
    if (size < kSmallLimit)
        return {0, unsigned(size >> kAlignLog2)};
    const unsigned log2 = 63u - unsigned(__builtin_clzll(size));
    return {log2 - (kFlShift - 1), unsigned(size >> (log2 - kSlLog2)) & (kSlCount - 1)};
}

// The first class whose every block holds this size: the request rounded up to the next class start.
Index MapSearch(size_t size)
{
    if (size >= kSmallLimit)
    {
        const unsigned log2 = 63u - unsigned(__builtin_clzll(size));
        size += (size_t(1) << (log2 - kSlLog2)) - 1;
    }
    return MapInsert(size);
}

// Payload size for a request; false when no pool could ever hold it.
bool AdjustRequest(size_t size, size_t* adjusted)
{
    if (size > kMaxPayload)
        return false;
    *adjusted = size < kMinPayload ? kMinPayload : AlignUp(size, kAlign);
    return true;
}

// 0 for an unusable alignment.
size_t NormalizeAlignment(size_t alignment)
{
    if (alignment < kAlign)
        return kAlign;
    if ((alignment & (alignment - 1)) != 0 || alignment > kMaxPayload)
        return 0;
    return alignment;
}
} // namespace

struct alignas(16) Control
{
    uint64_t magic;
    uint64_t flBitmap;
    Block* first;
    Block* end; // the end marker
    uint32_t flCount;
    uint32_t slBitmap[kMaxFlCount];
    // flCount * kSlCount list heads follow.
};

namespace
{
// Inline in the free path, which asks it of every pointer.
[[gnu::always_inline]] inline bool InLivePool(const Control* control, const void* p)
{
    if (!control || control->magic != kLiveMagic)
        return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    return address >= reinterpret_cast<uintptr_t>(control->first) &&
           address < reinterpret_cast<uintptr_t>(control->end) + kHeaderSize;
}

Block** Heads(Control* control)
{
    return reinterpret_cast<Block**>(reinterpret_cast<char*>(control) + sizeof(Control));
}

size_t ControlBytes(unsigned flCount)
{
    return sizeof(Control) + size_t(flCount) * kSlCount * sizeof(Block*);
}

// The list helpers are forced inline: each is a handful of loads and stores, and as calls they took a
// fifth of an allocate-and-free pair.
[[gnu::always_inline]] inline void InsertFree(Control* control, Block* block)
{
    const Index index = MapInsert(block->Size());
    Block*& head = Heads(control)[index.fl * kSlCount + index.sl];
    FreeLinks* links = Links(block);
    links->next = head;
    links->prev = nullptr;
    if (head)
        Links(head)->prev = block;
    head = block;
    control->slBitmap[index.fl] |= 1u << index.sl;
    control->flBitmap |= uint64_t(1) << index.fl;
}

[[gnu::always_inline]] inline void RemoveFree(Control* control, Block* block)
{
    const Index index = MapInsert(block->Size());
    Block*& head = Heads(control)[index.fl * kSlCount + index.sl];
    FreeLinks* links = Links(block);
    if (links->next)
        Links(links->next)->prev = links->prev;
    if (links->prev)
        Links(links->prev)->next = links->next;
    else
    {
        head = links->next;
        if (!head)
        {
            control->slBitmap[index.fl] &= ~(1u << index.sl);
            if (control->slBitmap[index.fl] == 0)
                control->flBitmap &= ~(uint64_t(1) << index.fl);
        }
    }
}

// Takes a class's first block off its list; cheaper than RemoveFree when the class is known.
[[gnu::always_inline]] inline void RemoveHead(Control* control, Block* block, Index index)
{
    Block*& head = Heads(control)[index.fl * kSlCount + index.sl];
    head = Links(block)->next;
    if (head)
        Links(head)->prev = nullptr;
    else
    {
        control->slBitmap[index.fl] &= ~(1u << index.sl);
        if (control->slBitmap[index.fl] == 0)
            control->flBitmap &= ~(uint64_t(1) << index.fl);
    }
}

// Good fit: the first block of the smallest non-empty class at or above the rounded-up request. When
// there is none, the head of the request's own class is taken if it happens to be big enough, so that a
// pool close to full can still hand out its last large block. The block found heads the list of *found.
[[gnu::always_inline]] inline Block* FindSuitable(Control* control, size_t size, Index* found)
{
    Index index = MapSearch(size);
    if (index.fl < control->flCount)
    {
        uint32_t slMap = control->slBitmap[index.fl] & (~0u << index.sl);
        if (slMap == 0)
        {
            const uint64_t flMap = control->flBitmap & (~uint64_t(0) << (index.fl + 1));
            index.fl = flMap ? unsigned(__builtin_ctzll(flMap)) : kMaxFlCount;
            slMap = flMap ? control->slBitmap[index.fl] : 0;
        }
        if (slMap != 0)
        {
            *found = Index{index.fl, unsigned(__builtin_ctz(slMap))};
            return Heads(control)[found->fl * kSlCount + found->sl];
        }
    }
    index = MapInsert(size);
    if (index.fl >= control->flCount)
        return nullptr;
    Block* head = Heads(control)[index.fl * kSlCount + index.sl];
    *found = index;
    return head && head->Size() >= size ? head : nullptr;
}

// Absorbs a free physical successor into `block` (which is not in any list).
[[gnu::always_inline]] inline void MergeNext(Control* control, Block* block)
{
    Block* next = block->NextPhys();
    if (!next->IsFree())
        return;
    RemoveFree(control, next);
    block->SetSize(block->Size() + kHeaderSize + next->Size());
    block->NextPhys()->prevPhys = block;
}

// Cuts `block` down to `size` when the rest can stand as a block of its own, and frees the rest.
[[gnu::always_inline]] inline void SplitTail(Control* control, Block* block, size_t size)
{
    const size_t current = block->Size();
    if (current < size + kMinBlock)
        return;
    Block* rest = reinterpret_cast<Block*>(block->Payload() + size);
    rest->prevPhys = block;
    rest->sizeAndFlags = (current - size - kHeaderSize) | kFreeBit;
    rest->NextPhys()->prevPhys = rest;
    block->SetSize(size);
    MergeNext(control, rest);
    InsertFree(control, rest);
}

// Moves the start of a free, unlisted block up to `alignment`, freeing the gap in front of it. The gap
// must hold a whole block, so a gap of a lone header moves one alignment step further; the caller
// searched for size + alignment + one header, which covers that.
Block* TrimLeading(Control* control, Block* block, size_t alignment)
{
    const uintptr_t payload = reinterpret_cast<uintptr_t>(block->Payload());
    size_t gap = AlignUp(payload, alignment) - payload;
    if (gap == 0)
        return block;
    if (gap < kMinBlock)
        gap += alignment;
    Block* aligned = reinterpret_cast<Block*>(block->Payload() + gap - kHeaderSize);
    aligned->prevPhys = block;
    aligned->sizeAndFlags = (block->Size() - gap) | kFreeBit;
    aligned->NextPhys()->prevPhys = aligned;
    block->SetSize(gap - kHeaderSize);
    // The block in front of the gap is in use: free neighbours never touch.
    InsertFree(control, block);
    return aligned;
}
} // namespace

Control* Create(void* memory, size_t bytes)
{
    if (!memory)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
    const size_t skew = AlignUp(start, kAlign) - start;
    if (bytes < skew)
        return nullptr;
    bytes = (bytes - skew) & ~(kAlign - 1);
    // Blocks above the largest class could not be filed; leave the rest of a huge region unused.
    if (bytes > kMaxPayload)
        bytes = kMaxPayload;
    // Heads only for the classes this region can reach.
    const unsigned flCount = MapInsert(bytes < kMinPayload ? kMinPayload : bytes).fl + 1;
    const size_t controlBytes = ControlBytes(flCount);
    if (bytes < controlBytes + kMinBlock + kHeaderSize)
        return nullptr;

    char* base = static_cast<char*>(memory) + skew;
    std::memset(base, 0, controlBytes);
    Control* control = reinterpret_cast<Control*>(base);
    control->flCount = flCount;

    Block* first = reinterpret_cast<Block*>(base + controlBytes);
    first->prevPhys = nullptr;
    first->sizeAndFlags = (bytes - controlBytes - 2 * kHeaderSize) | kFreeBit;
    Block* end = first->NextPhys();
    end->prevPhys = first;
    end->sizeAndFlags = 0;
    control->first = first;
    control->end = end;
    InsertFree(control, first);
    control->magic = kLiveMagic;
    return control;
}

void Destroy(Control* control)
{
    if (!control)
        return;
    // Empty bitmaps make every later allocation fail instead of touching the released memory.
    control->magic = 0;
    control->flBitmap = 0;
    std::memset(control->slBitmap, 0, sizeof(control->slBitmap));
    control->flCount = 0;
}

void* AllocateAligned(Control* control, size_t alignment, size_t size)
{
    size_t adjusted;
    alignment = NormalizeAlignment(alignment);
    if (!control || alignment == 0 || !AdjustRequest(size, &adjusted))
        return nullptr;
    const size_t searchSize = alignment > kAlign ? adjusted + alignment + kHeaderSize : adjusted;
    Index found;
    Block* block = FindSuitable(control, searchSize, &found);
    if (!block)
        return nullptr;
    RemoveHead(control, block, found);
    if (alignment > kAlign)
        block = TrimLeading(control, block, alignment);
    block->SetFree(false);
    SplitTail(control, block, adjusted);
    return block->Payload();
}

void Free(Control* control, void* p)
{
    if (!p || !InLivePool(control, p) || (reinterpret_cast<uintptr_t>(p) & (kAlign - 1)) != 0)
        return;
    Block* block = FromPayload(p);
    // A second free of the same pointer would file the block twice.
    if (block->IsFree())
        return;
    block->SetFree(true);
    Block* prev = block->prevPhys;
    if (prev && prev->IsFree())
    {
        RemoveFree(control, prev);
        prev->SetSize(prev->Size() + kHeaderSize + block->Size());
        prev->NextPhys()->prevPhys = prev;
        block = prev;
    }
    MergeNext(control, block);
    InsertFree(control, block);
}

void* ReallocateAligned(Control* control, void* p, size_t alignment, size_t size)
{
    if (!p)
        return AllocateAligned(control, alignment, size);
    if (size == 0)
    {
        Free(control, p);
        return nullptr;
    }
    size_t adjusted;
    const size_t normalized = NormalizeAlignment(alignment);
    if (!InLivePool(control, p) || normalized == 0 || !AdjustRequest(size, &adjusted))
        return nullptr;

    Block* block = FromPayload(p);
    const size_t current = block->Size();
    if ((reinterpret_cast<uintptr_t>(p) & (normalized - 1)) == 0)
    {
        Block* next = block->NextPhys();
        const size_t room = next->IsFree() ? current + kHeaderSize + next->Size() : current;
        if (adjusted <= room)
        {
            if (adjusted > current)
                MergeNext(control, block);
            SplitTail(control, block, adjusted);
            return p;
        }
    }

    void* moved = AllocateAligned(control, normalized, size);
    if (!moved)
        return nullptr;
    std::memcpy(moved, p, current < size ? current : size);
    Free(control, p);
    return moved;
}

size_t BlockSize(const void* p)
{
    return p ? FromPayload(p)->Size() : 0;
}

bool CheckIntegrity(Control* control)
{
    if (!control || control->magic != kLiveMagic || control->flCount == 0 || control->flCount > kMaxFlCount)
        return false;
    const uintptr_t low = reinterpret_cast<uintptr_t>(control->first);
    const uintptr_t high = reinterpret_cast<uintptr_t>(control->end);
    // Every pointer is bounds-checked before it is followed, so a damaged pool gives false, not a crash.
    auto inPool = [&](const Block* block)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(block);
        return address >= low && address < high && (address & (kAlign - 1)) == 0;
    };
    Block** heads = Heads(control);

    size_t freeInChain = 0;
    Block* prev = nullptr;
    bool prevFree = false;
    for (Block* block = control->first; block != control->end; block = block->NextPhys())
    {
        if (!inPool(block) || block->prevPhys != prev)
            return false;
        const size_t size = block->Size();
        if ((block->sizeAndFlags & (kAlign - 1) & ~kFreeBit) != 0 || size < kMinPayload ||
            size > high - reinterpret_cast<uintptr_t>(block->Payload()))
            return false;
        const bool free = block->IsFree();
        if (free)
        {
            if (prevFree)
                return false;
            ++freeInChain;
            const Index index = MapInsert(size);
            if (index.fl >= control->flCount)
                return false;
            const FreeLinks* links = Links(block);
            if (links->prev ? !inPool(links->prev) || Links(links->prev)->next != block
                            : heads[index.fl * kSlCount + index.sl] != block)
                return false;
            if (links->next && (!inPool(links->next) || Links(links->next)->prev != block))
                return false;
        }
        prevFree = free;
        prev = block;
    }
    if (control->end->prevPhys != prev || control->end->sizeAndFlags != 0)
        return false;

    if ((control->flBitmap >> control->flCount) != 0)
        return false;
    size_t listed = 0;
    for (unsigned fl = 0; fl < kMaxFlCount; ++fl)
    {
        const uint32_t slMap = control->slBitmap[fl];
        if (fl >= control->flCount)
        {
            if (slMap != 0)
                return false;
            continue;
        }
        if (((control->flBitmap >> fl) & 1) != (slMap != 0))
            return false;
        for (unsigned sl = 0; sl < kSlCount; ++sl)
        {
            Block* head = heads[fl * kSlCount + sl];
            if (((slMap >> sl) & 1) != (head != nullptr))
                return false;
            Block* prevListed = nullptr;
            for (Block* block = head; block; block = Links(block)->next)
            {
                if (!inPool(block) || !block->IsFree() || Links(block)->prev != prevListed)
                    return false;
                const Index index = MapInsert(block->Size());
                if (index.fl != fl || index.sl != sl)
                    return false;
                // More listed than free blocks in the chain: a stray or a cycle.
                if (++listed > freeInChain)
                    return false;
                prevListed = block;
            }
        }
    }
    return listed == freeInChain;
}

void Walk(Control* control, Walker walker, void* user)
{
    if (!control || !walker || control->magic != kLiveMagic)
        return;
    for (Block* block = control->first; block != control->end; block = block->NextPhys())
        walker(block->Payload(), block->Size(), !block->IsFree(), user);
}

bool Contains(const Control* control, const void* p)
{
    return InLivePool(control, p);
}
} // namespace tlsf
