#pragma once

#include "Runtime/Core/Containers/DenseHashMap.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

// One remembered hit: what the collision module stores of a ray's result (normal, point, collider, body).
struct ParticleCollisionCacheEntry
{
    Vector3f first;
    Vector3f second;
    int32_t firstValue;
    int32_t secondValue;
};

// Hits remembered per coarse cell (four times taller than wide) and dominant direction of motion, so
// particles not cast this frame can be answered from what earlier rays found. Never erases; one thread.
class ParticleCollisionCache
{
public:
    ParticleCollisionCache();

    // The cell of position at cellSize, hashed, with the direction's dominant axis and sign mixed in.
    static uint64_t KeyOf(const Vector3f& position, const Vector3f& direction, float cellSize);
    // No real key can be this value: none is stored or found under it.
    static uint64_t EmptyKey();

    // Inserts or overwrites; false only for the one key that cannot be held.
    bool Store(const Vector3f& position, const Vector3f& direction, const Vector3f& first, const Vector3f& second,
               int32_t firstValue, int32_t secondValue, float cellSize);
    // Leaves the outputs as they are when nothing is stored for the key.
    bool Find(const Vector3f& position, const Vector3f& direction, Vector3f& first, Vector3f& second,
              int32_t& firstValue, int32_t& secondValue, float cellSize) const;
    size_t Size() const { return m_Map.size(); }

private:
    struct UpperHalfHash
    {
        size_t operator()(uint64_t key) const { return size_t(key >> 32); }
    };
    dense_hash_map<uint64_t, ParticleCollisionCacheEntry, UpperHalfHash> m_Map;
};
