#pragma once

#include "Runtime/Core/Hash/IntegerHash.h"

#include <cstddef>
#include <cstdint>

class Object;

// The instance-ID map: -1 marks empty buckets and -2 deleted ones, so neither is ever handed out.
// Buckets live under the standard-container label.
enum : int32_t
{
    kInstanceIDMapEmptyKey = -1,
    kInstanceIDMapDeletedKey = -2,
};

// Buckets the map starts with, so that loading does not rehash over and over.
enum
{
    kInstanceIDMapInitialBuckets = 131072,
};

// One bucket: the ID and the object, packed into 12 bytes. The table starts large, and lookups of a
// scene's objects land all over it: the fewer lines it spans, the more of it stays in the cache.
struct __attribute__((packed)) InstanceIDMapBucket
{
    int32_t first;
    Object* second;
};
static_assert(sizeof(InstanceIDMapBucket) == 12);

// Open addressing over a power-of-two table: Jenkins' hash of the ID, quadratic probing (offsets 1,
// then 2 more, then 3 more, ...). Doubles when an insertion would make it more than half full; after
// erasures, halves at the next insertion while under a fifth full, never below 32 buckets.
class InstanceIDMap
{
public:
    class const_iterator
    {
    public:
        const_iterator(const InstanceIDMapBucket* bucket, const InstanceIDMapBucket* end)
            : m_Bucket(bucket), m_End(end)
        {
        }
        const InstanceIDMapBucket& operator*() const { return *m_Bucket; }
        const InstanceIDMapBucket* operator->() const { return m_Bucket; }
        const_iterator& operator++()
        {
            ++m_Bucket;
            SkipFree();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_Bucket == other.m_Bucket; }
        bool operator!=(const const_iterator& other) const { return m_Bucket != other.m_Bucket; }

        void SkipFree()
        {
            while (m_Bucket != m_End &&
                   (m_Bucket->first == kInstanceIDMapEmptyKey || m_Bucket->first == kInstanceIDMapDeletedKey))
                ++m_Bucket;
        }

    private:
        friend class InstanceIDMap;
        const InstanceIDMapBucket* m_Bucket;
        const InstanceIDMapBucket* m_End;
    };
    typedef const_iterator iterator;

    InstanceIDMap(int32_t emptyKey, int32_t deletedKey);
    ~InstanceIDMap();

    InstanceIDMap(const InstanceIDMap&) = delete;
    InstanceIDMap& operator=(const InstanceIDMap&) = delete;

    // Room for this many items without growing.
    void resize(size_t items);

    // The object of an ID, or null.
    Object* Lookup(int32_t key) const
    {
        const InstanceIDMapBucket* bucket = FindBucket(key);
        return bucket != nullptr ? bucket->second : nullptr;
    }
    const_iterator find(int32_t key) const
    {
        const InstanceIDMapBucket* bucket = FindBucket(key);
        return bucket != nullptr ? const_iterator(bucket, End()) : end();
    }
    // Inserts the ID or replaces its object.
    void Insert(int32_t key, Object* object);
    void erase(const_iterator position);

    const_iterator begin() const
    {
        const_iterator it(m_Buckets, End());
        it.SkipFree();
        return it;
    }
    const_iterator end() const { return const_iterator(End(), End()); }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t bucket_count() const { return m_Mask + 1; }
    int32_t empty_key() const { return m_EmptyKey; }
    int32_t deleted_key() const { return m_DeletedKey; }

private:
    const InstanceIDMapBucket* End() const { return m_Buckets + m_Mask + 1; }
    const InstanceIDMapBucket* FindBucket(int32_t key) const
    {
        size_t index = IntegerHash32(static_cast<uint32_t>(key)) & m_Mask;
        for (size_t probe = 1;; ++probe)
        {
            const InstanceIDMapBucket& bucket = m_Buckets[index];
            const int32_t stored = bucket.first;
            if (stored == key)
                return key != m_EmptyKey && key != m_DeletedKey ? &bucket : nullptr;
            if (stored == m_EmptyKey)
                return nullptr;
            index = (index + probe) & m_Mask;
        }
    }
    void Rehash(size_t bucketCount);

    InstanceIDMapBucket* m_Buckets;
    size_t m_Mask;
    size_t m_Size;
    size_t m_Deleted;
    bool m_ConsiderShrink;
    int32_t m_EmptyKey;
    int32_t m_DeletedKey;
};

// Null before the object unit's runtime initialiser and after its clean-up. Walk or change it only
// between Object::LockInstanceIDMap and Object::UnlockInstanceIDMap.
InstanceIDMap* GetInstanceIDMap();
