#pragma once

#include "Runtime/Core/Containers/HashFunctions.h"
#include "Runtime/Core/Containers/StlAllocator.h"

#include <functional>
#include <sparsehash/dense_hash_map>
#include <utility>

// The open-addressing map of the engine's large tables. Every user sets its empty key and, before any
// erase, its deleted key; both must be values that can never be real keys. Buckets live under the
// standard-container label unless the user names another.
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
using dense_hash_map = google::dense_hash_map<Key, Value, HashFcn, EqualKey, Alloc>;
