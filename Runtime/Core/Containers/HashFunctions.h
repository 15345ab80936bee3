#pragma once

#include "Runtime/Core/Hash/IntegerHash.h"
#include "Runtime/Core/Hash/SpookyHash.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The engine's hashers for dense_hash_map. The table masks the hash with its bucket count - 1, so the
// low bits must be well mixed: identity hashing of sequential IDs would pile them into runs.

// 32-bit integer keys, such as instance IDs and class IDs.
struct IntegerHashFunctor
{
    size_t operator()(int32_t key) const { return IntegerHash32(static_cast<uint32_t>(key)); }
    size_t operator()(uint32_t key) const { return IntegerHash32(key); }
};

// 128-bit SpookyHash of a plain key's bytes, seeds 0, folded to 32 bits by XOR of its four words.
inline uint32_t SpookyHash32(const void* data, size_t length)
{
    uint64_t hash1 = 0;
    uint64_t hash2 = 0;
    SpookyHash::Hash128(data, length, &hash1, &hash2);
    return static_cast<uint32_t>(hash1) ^ static_cast<uint32_t>(hash1 >> 32) ^ static_cast<uint32_t>(hash2) ^
           static_cast<uint32_t>(hash2 >> 32);
}

// Fixed-size keys hashed by their bytes, such as the sprite render-data key {GUID; SInt64}. Padding would
// hash indeterminate bytes, so only keys without it are accepted.
template <typename Key>
struct SpookyHash32Functor
{
    static_assert(std::has_unique_object_representations_v<Key>, "key bytes must be free of padding");

    size_t operator()(const Key& key) const { return SpookyHash32(&key, sizeof(Key)); }
};
