#pragma once

#include <cstdint>
#include <cstring>

// An ownership mark kept at a fixed distance before each block: the block's own address mixed with
// its heap's key. Testing a pointer is then one load and a compare instead of a locked search. A
// block's copy of another's mark cannot match, for the mark names the address it sits before, and
// the heap clears the mark before it lets the memory go.
//
// Every engine allocator and the C library keep at least 16 bytes of header before a block, so the
// mark is read at most 16 bytes before a pointer unless the caller has checked the page. Reads of
// foreign headers are the point, so the sanitizers are told to leave them alone.
namespace HeapBlockTag
{
// A per-heap key: the heap's address scrambled with this run's address-space layout.
inline uint64_t MakeKey(const void* heap)
{
    static const int s_LayoutAnchor = 0;
    uint64_t x = reinterpret_cast<uintptr_t>(heap) ^ (reinterpret_cast<uintptr_t>(&s_LayoutAnchor) << 17);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x | 1; // never the cleared mark
}

inline uint64_t For(const void* p, uint64_t key)
{
    return reinterpret_cast<uintptr_t>(p) ^ key;
}

inline void Write(void* p, size_t distance, uint64_t key)
{
    const uint64_t tag = For(p, key);
    std::memcpy(static_cast<unsigned char*>(p) - distance, &tag, sizeof(tag));
}

inline void Clear(void* p, size_t distance)
{
    const uint64_t cleared = 0;
    std::memcpy(static_cast<unsigned char*>(p) - distance, &cleared, sizeof(cleared));
}

__attribute__((no_sanitize("address", "thread"))) inline bool Matches(const void* p, size_t distance, uint64_t key)
{
    // A plain load, not memcpy, which would be an instrumented call under the sanitizers.
    typedef uint64_t __attribute__((may_alias)) Word;
    const uint64_t tag = *reinterpret_cast<const Word*>(static_cast<const unsigned char*>(p) - distance);
    return tag == For(p, key);
}
} // namespace HeapBlockTag
