#pragma once

#include "Runtime/Core/Containers/HashFunctions.h"
#include "Runtime/Core/Containers/StlAllocator.h"

#include <functional>
// The library copies its deleted-key slot on paths that run only once that key is set; GCC cannot
// see that and warns at -O1 (clang has no such warning).
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <sparsehash/dense_hash_map>
#pragma GCC diagnostic pop
#include <utility>

// The open-addressing map of the engine's large tables. Every user sets its empty key and, before any
// erase, its deleted key; both must be values that can never be real keys (the library asserts on them
// in builds without NDEBUG). Buckets live under the standard-container label unless the user names
// another.
template <typename Key>
struct DefaultDenseHashFunctor
{
    typedef std::hash<Key> type;
};
template <>
struct DefaultDenseHashFunctor<int32_t>
{
    typedef IntegerHashFunctor type;
};
template <>
struct DefaultDenseHashFunctor<uint32_t>
{
    typedef IntegerHashFunctor type;
};

template <typename Key, typename Value, typename HashFcn = typename DefaultDenseHashFunctor<Key>::type,
          typename EqualKey = std::equal_to<Key>,
          typename Alloc = stl_allocator<std::pair<const Key, Value>, kMemSTL, 16>>
class dense_hash_map : public google::dense_hash_map<Key, Value, HashFcn, EqualKey, Alloc>
{
    typedef google::dense_hash_map<Key, Value, HashFcn, EqualKey, Alloc> Base;

public:
    using Base::Base;

    // Sets both markers, the deleted key first: the library compares a new empty key with the deleted
    // one, which it reads even while no deleted key is set.
    dense_hash_map(const Key& emptyKey, const Key& deletedKey, size_t expectedMaxItems = 0)
        : Base(expectedMaxItems)
    {
        this->set_deleted_key(deletedKey);
        this->set_empty_key(emptyKey);
    }
};
