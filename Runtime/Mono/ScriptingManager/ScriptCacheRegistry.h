#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// The shared script caches by class key. Taking the registered cache of a class is the per-object path
// and runs without a lock: the table is read with atomic loads and a cache is retained only while it
// is alive. Registering and releasing take a lock. A class's cache record, once registered, stays at its
// place until the registry goes: when its last holder lets go only its contents are freed, and the next
// cache built for the class moves into it, so a reader never meets freed memory.
class ScriptCacheRegistry
{
public:
    ScriptCacheRegistry();
    ~ScriptCacheRegistry();

    ScriptCacheRegistry(const ScriptCacheRegistry&) = delete;
    ScriptCacheRegistry& operator=(const ScriptCacheRegistry&) = delete;

    // The live registered cache; null when none is.
    MonoScriptCache* Find(int64_t key) const;
    // The live registered cache with one reference taken for the caller; null when none is.
    MonoScriptCache* Retain(int64_t key) const
    {
        if (const Table* table = m_Table.load(std::memory_order_acquire))
        {
            for (size_t i = SlotIndex(key, table->mask);; i = (i + 1) & table->mask)
            {
                const int64_t slotKey = table->slots[i].key.load(std::memory_order_acquire);
                if (slotKey == key)
                {
                    MonoScriptCache* cache = table->slots[i].cache.load(std::memory_order_acquire);
                    if (cache != nullptr && cache->TryRetain())
                        return cache;
                    break;
                }
                if (slotKey == kNoKey)
                    break;
            }
        }
        return RetainLocked(key);
    }
    // Stores the cache unless its key already has a live one.
    void Register(MonoScriptCache* cache);
    // Takes over a new cache (one reference, the registry's) and answers the class's live cache with one
    // reference taken for the caller: the new one, or the one another thread registered first, in which
    // case the new one is freed.
    MonoScriptCache* RegisterAndRetain(MonoScriptCache* built);
    // Frees the contents of the key's cache once only the registry's reference is left.
    void Release(int64_t key);

private:
    struct Slot
    {
        std::atomic<int64_t> key;
        std::atomic<MonoScriptCache*> cache;
    };
    struct Table
    {
        size_t mask;
        size_t used;
        Slot* slots;
    };

    // A free slot: no class key is 0, the complement of a class handle.
    static constexpr int64_t kNoKey = 0;
    static size_t SlotIndex(int64_t key, size_t mask)
    {
        return static_cast<size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    static const Slot* FindSlot(const Table& table, int64_t key);
    // Retain for a key the table read first did not hold alive: newer tables are only seen under the lock.
    MonoScriptCache* RetainLocked(int64_t key) const;
    Slot& FindOrAddSlot(int64_t key);
    void Grow();

    void Lock() const;
    void Unlock() const;

    mutable std::atomic<bool> m_Locked{false};
    std::atomic<Table*> m_Table;
    // Tables and records that readers may still be looking at, freed with the registry.
    dynamic_array<Table*> m_OldTables;
    dynamic_array<MonoScriptCache*> m_Replaced;
};
