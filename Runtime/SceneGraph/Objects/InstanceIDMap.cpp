/*
 * Open-addressing hash table from instance ID to object, with a power-of-two bucket count so that
 * a mask replaces the modulo. Two reserved keys mark empty and deleted buckets. Insert does all
 * the shrinking and the clearing out of deleted markers, while erase only leaves a marker and a
 * request to consider shrinking.
 */
#include "Runtime/SceneGraph/Objects/InstanceIDMap.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
constexpr size_t kMinimumBuckets = 32;

InstanceIDMapBucket* AllocateBuckets(size_t count, int32_t emptyKey)
{
    InstanceIDMapBucket* buckets = static_cast<InstanceIDMapBucket*>(
        AllocateWithLabel(sizeof(InstanceIDMapBucket) * count, 16, kMemSTL));
    for (size_t i = 0; i < count; ++i)
    {
        buckets[i].first = emptyKey;
        buckets[i].second = nullptr;
    }
    return buckets;
}

// The smallest table that holds the items at most half full.
size_t BucketsFor(size_t items)
{
    size_t buckets = kMinimumBuckets;
    // 16 items fit in 32 buckets, 17 need 64, and 65535 need 131072.
    while (items > buckets / 2)
        buckets *= 2;
    return buckets;
}
} // namespace

InstanceIDMap::InstanceIDMap(int32_t emptyKey, int32_t deletedKey)
    : m_Buckets(AllocateBuckets(kMinimumBuckets, emptyKey)), m_Mask(kMinimumBuckets - 1), m_Size(0),
      m_Deleted(0), m_ConsiderShrink(false), m_EmptyKey(emptyKey), m_DeletedKey(deletedKey)
{
}

InstanceIDMap::~InstanceIDMap()
{
    FreeWithLabel(m_Buckets, kMemSTL);
}

void InstanceIDMap::resize(size_t items)
{
    const size_t buckets = BucketsFor(items);
    if (buckets > bucket_count())
        Rehash(buckets);
}

void InstanceIDMap::Rehash(size_t bucketCount)
{
    InstanceIDMapBucket* old = m_Buckets;
    // Read while the members still describe the old table.
    const size_t oldCount = bucket_count();
    m_Buckets = AllocateBuckets(bucketCount, m_EmptyKey);
    m_Mask = bucketCount - 1;
    m_Deleted = 0;
    for (size_t i = 0; i < oldCount; ++i)
    {
        const int32_t key = old[i].first;
        if (key == m_EmptyKey || key == m_DeletedKey)
            continue;
        size_t index = IntegerHash32(static_cast<uint32_t>(key)) & m_Mask;
        // Steps of 1, 2, 3 and so on reach every bucket of a power-of-two table. Keys are already
        // distinct, so only an empty bucket has to be found.
        for (size_t probe = 1; m_Buckets[index].first != m_EmptyKey; ++probe)
            index = (index + probe) & m_Mask;
        m_Buckets[index].first = key;
        m_Buckets[index].second = old[i].second;
    }
    FreeWithLabel(old, kMemSTL);
}

void InstanceIDMap::Insert(int32_t key, Object* object)
{
    const InstanceIDMapBucket* existing = FindBucket(key);
    if (existing != nullptr)
    {
        const_cast<InstanceIDMapBucket*>(existing)->second = object;
        return;
    }

    // After erasures a mostly empty table shrinks first, then a table that would pass half full grows.
    if (m_ConsiderShrink)
    {
        m_ConsiderShrink = false;
        size_t buckets = bucket_count();
        // With 20 items, 256 buckets halve to 128 and then 64, where 20 is no longer below 64 / 5
        // = 12.
        while (buckets > kMinimumBuckets && m_Size < buckets / 5)
            buckets /= 2;
        if (buckets != bucket_count())
            Rehash(buckets);
    }
    // Deleted buckets count too, since probing stops only at an empty one. With 32 buckets, 10
    // items and 6 deleted, 17 exceeds 16, so the table is rebuilt at the same size just to drop
    // the markers.
    if (m_Size + m_Deleted + 1 > bucket_count() / 2)
        Rehash(BucketsFor(m_Size + 1) > bucket_count() ? BucketsFor(m_Size + 1) : bucket_count());

    // The first deleted bucket on the way is reused.
    size_t index = IntegerHash32(static_cast<uint32_t>(key)) & m_Mask;
    for (size_t probe = 1;; ++probe)
    {
        const int32_t stored = m_Buckets[index].first;
        if (stored == m_EmptyKey || stored == m_DeletedKey)
        {
            if (stored == m_DeletedKey)
                --m_Deleted;
            break;
        }
        index = (index + probe) & m_Mask;
    }
    m_Buckets[index].first = key;
    m_Buckets[index].second = object;
    ++m_Size;
}

void InstanceIDMap::erase(const_iterator position)
{
    if (position == end())
        return;
    InstanceIDMapBucket* bucket = const_cast<InstanceIDMapBucket*>(position.m_Bucket);
    // Marking the bucket empty instead would cut the probe path to keys stored beyond it.
    bucket->first = m_DeletedKey;
    bucket->second = nullptr;
    --m_Size;
    ++m_Deleted;
    m_ConsiderShrink = true;
}
