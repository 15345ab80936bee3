/*
 * Finds instance methods by name for a script class and keeps each answer, found or not, in an
 * open-addressed hash table of power-of-two size. The free functions at the end go through one
 * shared table, created at start-up and deleted at cleanup; without it they ask the scripting
 * runtime directly. A lookup probes the table, and on a miss asks the runtime and inserts the
 * result, which may grow the table. Names are copied on insertion and belong to the table. Entries
 * aren't removed singly: a callback registered with the engine's callback hub empties the whole
 * table.
 */
#include "Runtime/Mono/Services/MethodByNameCache.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"

#include <cstring>

namespace
{
// Instance methods only, of any parameter count, on the class and then its bases.
constexpr int kInstanceMethodsOnly = 1;

char* CopyName(const char* name)
{
    const size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(AllocateWithLabel(length, 1, kMemMono));
    std::memcpy(copy, name, length);
    return copy;
}
} // namespace

MethodByNameCache::MethodByNameCache() : m_Buckets(nullptr), m_BucketCount(0), m_Used(0)
{
    Resize(kMinimumBuckets);
}

MethodByNameCache::~MethodByNameCache()
{
    FreeBuckets();
}

uint32_t MethodByNameCache::HashName(const char* name)
{
    return ComputeXXHash32(name, std::strlen(name), kSeed);
}

// Leaves no bucket array at all, so Clear calls Resize before the table is used again. Names go
// first, since the array holds the pointers to them.
void MethodByNameCache::FreeBuckets()
{
    for (uint32_t i = 0; i < m_BucketCount; ++i)
        if (m_Buckets[i].name != nullptr)
            FreeWithLabel(m_Buckets[i].name, kMemMono);
    FreeWithLabel(m_Buckets, kMemMono);
    m_Buckets = nullptr;
    m_BucketCount = 0;
    m_Used = 0;
}

void MethodByNameCache::Clear()
{
    FreeBuckets();
    Resize(kMinimumBuckets);
}

MethodByNameCache::Bucket* MethodByNameCache::Find(ScriptingClassPtr klass, uint32_t hash, const char* name)
{
    const uint32_t mask = m_BucketCount - 1;
    uint32_t index = hash & mask;
    // Triangular steps visit every bucket of a power-of-two table once.
    for (uint32_t step = 1; step <= m_BucketCount; ++step)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.klass == nullptr && bucket.hash == kEmptyHash)
            return nullptr;
        if (bucket.klass == klass && bucket.hash == hash && std::strcmp(bucket.name, name) == 0)
            return &bucket;
        // From bucket 5 of 32 the probes go to 6, 8, 11, 15. Insert and Resize walk the same way,
        // which is what lets Find stop at the first empty bucket.
        index = (index + step) & mask;
    }
    return nullptr;
}

// The class and name must not be in the table yet, as nothing here looks for a duplicate; Lookup
// calls Find first. The loop needs no bound because at least half the buckets are free between
// calls.
void MethodByNameCache::Insert(ScriptingClassPtr klass, uint32_t hash, const char* name,
                               ScriptingMethodPtr method)
{
    const uint32_t mask = m_BucketCount - 1;
    uint32_t index = hash & mask;
    for (uint32_t step = 1;; ++step)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.klass == nullptr)
        {
            bucket.klass = klass;
            bucket.hash = hash;
            bucket.name = CopyName(name);
            bucket.method = method;
            ++m_Used;
            break;
        }
        index = (index + step) & mask;
    }
    // The 17th entry in 32 buckets gives 34 > 32 and doubles the table to 64.
    if (m_Used * 2 > m_BucketCount)
        Resize(m_BucketCount * 2);
    else if (m_Used * 5 < m_BucketCount && m_BucketCount > kMinimumBuckets)
        Resize(m_BucketCount / 2);
}

void MethodByNameCache::Resize(uint32_t bucketCount)
{
    Bucket* old = m_Buckets;
    const uint32_t oldCount = m_BucketCount;
    m_Buckets =
        static_cast<Bucket*>(AllocateWithLabel(sizeof(Bucket) * bucketCount, alignof(Bucket), kMemMono));
    // Zeroed memory reads as a null class with kEmptyHash, the mark of a free bucket.
    std::memset(static_cast<void*>(m_Buckets), 0, sizeof(Bucket) * bucketCount);
    m_BucketCount = bucketCount;
    m_Used = 0;
    const uint32_t mask = bucketCount - 1;
    for (uint32_t i = 0; i < oldCount; ++i)
    {
        const Bucket& entry = old[i];
        if (entry.klass == nullptr)
            continue;
        uint32_t index = entry.hash & mask;
        for (uint32_t step = 1; m_Buckets[index].klass != nullptr; ++step)
            index = (index + step) & mask;
        // The name pointer moves with the entry, so the old array is freed below without freeing
        // names.
        m_Buckets[index] = entry;
        ++m_Used;
    }
    if (old != nullptr)
        FreeWithLabel(old, kMemMono);
}

ScriptingMethodPtr MethodByNameCache::Lookup(ScriptingClassPtr klass, const char* name, uint32_t hash)
{
    // A null class marks a free bucket, so it can't be a key.
    if (klass == nullptr || name == nullptr)
        return ScriptingMethodPtr();
    if (const Bucket* bucket = Find(klass, hash, name))
        return bucket->method;
    ScriptingMethodPtr method = ScriptingClassFindMethodFiltered(klass, name, -1, kInstanceMethodsOnly);
    Insert(klass, hash, name, method);
    return method;
}

namespace
{
MethodByNameCache* s_Cache = nullptr;

void ForgetCachedMethods()
{
    if (s_Cache != nullptr)
        s_Cache->Clear();
}

void CreateCache(void*)
{
    if (s_Cache != nullptr)
        return;
    s_Cache = PLIMO_NEW(MethodByNameCache, kMemMono)();
    EngineCallbackHub::Get().forgetCachedManagedLookups.Register(&ForgetCachedMethods);
}

void DestroyCache(void*)
{
    if (s_Cache == nullptr)
        return;
    // Unregistered before the delete, so the hub can't call into a cache that is gone.
    EngineCallbackHub::Get().forgetCachedManagedLookups.Unregister(&ForgetCachedMethods);
    PLIMO_DELETE(s_Cache, kMemMono);
    s_Cache = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_CacheLifetime(&CreateCache, &DestroyCache);
} // namespace

namespace Scripting
{
MethodByNameCache* GetMethodByNameCache()
{
    return s_Cache;
}

ScriptingMethodPtr LookupMethodCached(ScriptingClassPtr klass, const char* name, uint32_t nameHash)
{
    if (s_Cache == nullptr)
        return LookupMethodCached(klass, name);
    return s_Cache->Lookup(klass, name, nameHash);
}

ScriptingMethodPtr LookupMethodCached(ScriptingClassPtr klass, const char* name)
{
    if (s_Cache == nullptr)
        return klass != nullptr && name != nullptr
                   ? ScriptingClassFindMethodFiltered(klass, name, -1, kInstanceMethodsOnly)
                   : ScriptingMethodPtr();
    return s_Cache->Lookup(klass, name);
}
} // namespace Scripting
