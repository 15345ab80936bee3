#pragma once

#include "Runtime/Core/Containers/DenseHashMap.h"

#include <atomic>
#include <cstdint>

class Object;

// The instance-ID map: -1 marks empty buckets and -2 deleted ones, so neither is ever handed out.
// Buckets live under the standard-container label.
enum : int32_t
{
    kInstanceIDMapEmptyKey = -1,
    kInstanceIDMapDeletedKey = -2,
};

typedef dense_hash_map<int32_t, Object*, IntegerHashFunctor, std::equal_to<int32_t>,
                       stl_allocator<std::pair<const int32_t, Object*>, kMemSTL, 16>>
    InstanceIDMap;

// Null before the object unit's runtime initialiser and after its clean-up. Walk or change it only
// between Object::LockInstanceIDMap and Object::UnlockInstanceIDMap.
InstanceIDMap* GetInstanceIDMap();

// Goes up whenever an ID leaves the map or comes to name another object (and when the map goes). An
// object found under an ID is still the map's answer for it while this count has not changed, so a
// caller that keeps the pointer with the count it read before looking may skip the next look-up.
extern std::atomic<uint64_t> g_InstanceIDMapRemovals;
inline uint64_t GetInstanceIDMapRemovalCount()
{
    return g_InstanceIDMapRemovals.load(std::memory_order_acquire);
}

// Buckets the map starts with, so that loading does not rehash over and over.
enum
{
    kInstanceIDMapInitialBuckets = 131072,
};
