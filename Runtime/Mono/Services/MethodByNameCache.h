#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstdint>

// Instance methods found by name on a script class and its bases, remembered per class and name so that
// messages sent by name cost one hash and a few probes after the first. Misses are remembered too.
// Main thread only.
class MethodByNameCache
{
public:
    static constexpr uint32_t kSeed = 0x8f37154b;
    static constexpr uint32_t kMinimumBuckets = 32;

    MethodByNameCache();
    ~MethodByNameCache();
    MethodByNameCache(const MethodByNameCache&) = delete;
    MethodByNameCache& operator=(const MethodByNameCache&) = delete;

    ScriptingMethodPtr Lookup(ScriptingClassPtr klass, const char* name)
    {
        return Lookup(klass, name, HashName(name));
    }
    // With the name's hash already taken (a send asks once for every component).
    ScriptingMethodPtr Lookup(ScriptingClassPtr klass, const char* name, uint32_t hash);
    // Back to an empty table of the minimum size.
    void Clear();

    uint32_t GetBucketCount() const { return m_BucketCount; }
    uint32_t GetEntryCount() const { return m_Used; }
    static uint32_t HashName(const char* name);

private:
    struct Bucket
    {
        ScriptingClassPtr klass;
        uint32_t hash;
        // Owned copy: two names of one hash must not share an entry.
        char* name;
        ScriptingMethodPtr method;
    };
    enum : uint32_t
    {
        kEmptyHash = 0,
        kDeletedHash = 1
    };

    Bucket* Find(ScriptingClassPtr klass, uint32_t hash, const char* name);
    void Insert(ScriptingClassPtr klass, uint32_t hash, const char* name, ScriptingMethodPtr method);
    void Resize(uint32_t bucketCount);
    void FreeBuckets();

    Bucket* m_Buckets;
    uint32_t m_BucketCount;
    uint32_t m_Used;
};

namespace Scripting
{
// The process's cache: made at engine start, freed at cleanup, emptied whenever cached managed
// lookups are forgotten.
ScriptingMethodPtr LookupMethodCached(ScriptingClassPtr klass, const char* name);
ScriptingMethodPtr LookupMethodCached(ScriptingClassPtr klass, const char* name, uint32_t nameHash);
MethodByNameCache* GetMethodByNameCache();
} // namespace Scripting
