/*
 * Merges equal positions in one pass, using a hash table of chained kept vertices built from two
 * arrays: heads holds the newest entry of a bucket and links the next older one, with -1 as the
 * end. Positions A, B, A, C become A, B, C with remap 0, 1, 0, 2, so a triangle (2, 3, 1) turns
 * into (0, 2, 1).
 */
#include "Runtime/Physics/MeshCollision/WeldVertices.h"

#include <cstring>
#include <new>

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint32_t HashPosition(const Vector3f& p)
{
    // Both factors are odd, so a sign bit affects only the top bit of the sum, which the mask then
    // clears.
    uint32_t h = FloatBits(p.x) + 11u * FloatBits(p.y) - 17u * FloatBits(p.z);
    h &= 0x7FFFFFFFu;
    return h ^ (h >> 12) ^ (h >> 22);
}
} // namespace

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                  dynamic_array<uint16_t>& remap)
{
    const size_t count = positions.size();
    size_t bucketCount = 1;
    // A power of two lets the bucket be picked with a mask instead of a division.
    while (bucketCount < count)
        bucketCount *= 2;
    int32_t* heads = new int32_t[bucketCount];
    int32_t* links = new int32_t[count > 0 ? count : 1];
    for (size_t i = 0; i < bucketCount; ++i)
        heads[i] = -1;
    remap.resize_uninitialized(count);

    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f p = positions[i];
        const uint32_t bucket = HashPosition(p) & static_cast<uint32_t>(bucketCount - 1);
        int32_t found = -1;
        for (int32_t k = heads[bucket]; k != -1; k = links[k])
        {
            const Vector3f& q = positions[k];
            if (q.x == p.x && q.y == p.y && q.z == p.z)
            {
                found = k;
                break;
            }
        }
        if (found != -1)
        {
            remap[i] = static_cast<uint16_t>(found);
            continue;
        }
        remap[i] = static_cast<uint16_t>(kept);
        // Compacts in place: kept is at most i, so this overwrites only slots that were already
        // read.
        positions[kept] = p;
        links[kept] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(kept);
        ++kept;
    }
    delete[] heads;
    delete[] links;

    // Nothing merged means the remap is the identity, so the indices can stay. No positions at all
    // also ends here.
    if (kept == count)
        return false;
    positions.resize_uninitialized(kept);
    // Indices outside the old vertex range have no remap entry and are left as they are.
    for (uint16_t& index : indices)
        index = index < count ? remap[index] : index;
    return true;
}
