#pragma once

#include <cstdint>

// A record the lock-free containers can link: its first field is the link. The containers read and
// write links atomically because a node may be relinked by one thread while another still looks at it.
struct AtomicNode
{
    AtomicNode* _next;

    AtomicNode* Next() const { return __atomic_load_n(&_next, __ATOMIC_ACQUIRE); }
    void SetNext(AtomicNode* next) { __atomic_store_n(&_next, next, __ATOMIC_RELEASE); }
};

// A node of the queue kind: the link and three payload words, which the queue moves from node to node.
struct AtomicQueueNode : AtomicNode
{
    void* data[3];

    void* GetData(int i) const { return __atomic_load_n(&data[i], __ATOMIC_RELAXED); }
    void SetData(int i, void* value) { __atomic_store_n(&data[i], value, __ATOMIC_RELAXED); }
};

// A pointer and a tag swapped together by one 16-byte compare-and-swap (cmpxchg16b, -mcx16): every
// change raises the tag, so a node that leaves and comes back between a read and the swap fails it.
struct alignas(16) AtomicTaggedPointer
{
    void* pointer;
    uint64_t tag;

#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer pairs atomics by address and size, so under it the pair is read and written whole,
    // as the swap writes it: a thread that reads a new tag then knows everything before the swap.
    AtomicTaggedPointer Load() const
    {
        const unsigned __int128 whole = __atomic_load_n(Whole(), __ATOMIC_ACQUIRE);
        AtomicTaggedPointer value;
        value.pointer = reinterpret_cast<void*>(static_cast<uintptr_t>(whole));
        value.tag = static_cast<uint64_t>(whole >> 64);
        return value;
    }
    void* LoadPointer() const { return Load().pointer; }
    uint64_t LoadTag() const { return Load().tag; }
    void StorePointer(void* newPointer) { StoreUnshared(newPointer, Load().tag); }
    void StoreUnshared(void* newPointer, uint64_t newTag)
    {
        __atomic_store_n(Whole(), static_cast<unsigned __int128>(newTag) << 64 | reinterpret_cast<uintptr_t>(newPointer),
                         __ATOMIC_RELEASE);
    }
    unsigned __int128* Whole() const
    {
        return reinterpret_cast<unsigned __int128*>(const_cast<AtomicTaggedPointer*>(this));
    }
#else
    // The halves are read one by one, tag first: a pair mixed from two states never matches the
    // current one, because every change raised the tag.
    AtomicTaggedPointer Load() const
    {
        AtomicTaggedPointer value;
        value.tag = __atomic_load_n(&tag, __ATOMIC_ACQUIRE);
        value.pointer = __atomic_load_n(&pointer, __ATOMIC_ACQUIRE);
        return value;
    }
    void* LoadPointer() const { return __atomic_load_n(&pointer, __ATOMIC_ACQUIRE); }
    uint64_t LoadTag() const { return __atomic_load_n(&tag, __ATOMIC_ACQUIRE); }

    // For a pair no other thread changes meanwhile: the pointer, then the tag that publishes it, so
    // a reader (tag first) never pairs the new tag with the old pointer.
    void StorePointer(void* newPointer) { __atomic_store_n(&pointer, newPointer, __ATOMIC_RELEASE); }
    void StoreUnshared(void* newPointer, uint64_t newTag)
    {
        __atomic_store_n(&pointer, newPointer, __ATOMIC_RELEASE);
        __atomic_store_n(&tag, newTag, __ATOMIC_RELEASE);
    }

#endif

    // Full barrier either way.
    bool CompareAndSwap(const AtomicTaggedPointer& expected, void* newPointer, uint64_t newTag)
    {
        unsigned __int128 oldValue = static_cast<unsigned __int128>(expected.tag) << 64 |
                                     reinterpret_cast<uintptr_t>(expected.pointer);
        unsigned __int128 newValue =
            static_cast<unsigned __int128>(newTag) << 64 | reinterpret_cast<uintptr_t>(newPointer);
        return __sync_bool_compare_and_swap(reinterpret_cast<unsigned __int128*>(this), oldValue, newValue);
    }
};
static_assert(sizeof(AtomicTaggedPointer) == 16);

// A full memory barrier. ThreadSanitizer does not model fences, so under it a sequentially consistent
// read-modify-write stands in, which it does follow.
inline void FullMemoryBarrier()
{
#if defined(__SANITIZE_THREAD__)
    static int s_Barrier;
    __atomic_fetch_add(&s_Barrier, 0, __ATOMIC_SEQ_CST);
#else
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
#endif
}
