#include "Runtime/Core/Containers/ParticleCollisionCache.h"

#include "Runtime/Core/Hash/CityHash.h"

#include <cmath>
#include <cstring>

namespace
{
uint64_t CellHash(const int32_t cell[3])
{
    unsigned char bytes[12];
    std::memcpy(bytes, cell, sizeof(bytes));
    return CityHash64(bytes, sizeof(bytes));
}

uint64_t DirectionCode(const Vector3f& v)
{
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    if (ax >= ay && ax >= az)
        return v.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return v.y > 0.0f ? 2 : 3;
    return v.z > 0.0f ? 4 : 5;
}
} // namespace

// Only an empty marker is set: the cache never erases, and a deleted marker would be a real key (the
// origin cell moving along +x) that the map then refuses.
ParticleCollisionCache::ParticleCollisionCache()
{
    m_Map.set_empty_key(EmptyKey());
}

uint64_t ParticleCollisionCache::EmptyKey()
{
    // Direction codes stop at 5, so the origin cell's hash with 7 mixed in is no key of that cell; any
    // other cell whose key happens to match is refused by Store and Find.
    const int32_t zero[3] = {0, 0, 0};
    return CellHash(zero) ^ 7u;
}

uint64_t ParticleCollisionCache::KeyOf(const Vector3f& p, const Vector3f& v, float s)
{
    const int32_t cell[3] = {int32_t(std::floor(p.x / s)), int32_t(std::floor(p.y / (4.0f * s))),
                             int32_t(std::floor(p.z / s))};
    return CellHash(cell) ^ DirectionCode(v);
}

bool ParticleCollisionCache::Store(const Vector3f& position, const Vector3f& direction, const Vector3f& first,
                                   const Vector3f& second, int32_t firstValue, int32_t secondValue, float cellSize)
{
    const uint64_t key = KeyOf(position, direction, cellSize);
    if (key == EmptyKey())
        return false;
    m_Map[key] = ParticleCollisionCacheEntry{first, second, firstValue, secondValue};
    return true;
}

bool ParticleCollisionCache::Find(const Vector3f& position, const Vector3f& direction, Vector3f& first,
                                  Vector3f& second, int32_t& firstValue, int32_t& secondValue, float cellSize) const
{
    const uint64_t key = KeyOf(position, direction, cellSize);
    if (key == EmptyKey())
        return false;
    const auto it = m_Map.find(key);
    if (it == m_Map.end())
        return false;
    first = it->second.first;
    second = it->second.second;
    firstValue = it->second.firstValue;
    secondValue = it->second.secondValue;
    return true;
}
