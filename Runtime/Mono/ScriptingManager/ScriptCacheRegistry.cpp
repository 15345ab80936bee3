/*
 * Keeps script caches in an open-addressed hash table that can be read while another thread
 * changes it. Writers take the spin lock, find or add the slot of a class key and store the record
 * with release order; lock-free readers load table, key and record with acquire order. Outgrown
 * tables and replaced records wait in two lists until the destructor, since a reader may still
 * hold their addresses. A count of 0 marks a finished record, whose place a new cache of the class
 * can take over.
 */
#include "Runtime/Mono/ScriptingManager/ScriptCacheRegistry.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"

#include <new>
#include <thread>

namespace
{
const size_t kFirstTableSize = 64;
} // namespace

ScriptCacheRegistry::ScriptCacheRegistry()
    : m_Table(nullptr), m_OldTables(kMemScriptManager), m_Replaced(kMemScriptManager)
{
}

ScriptCacheRegistry::~ScriptCacheRegistry()
{
    // Only the newest table is walked for caches: outgrown tables repeat pointers it already
    // holds, and walking them too would release a record twice. It then joins the list so that one
    // loop frees all tables.
    if (Table* table = m_Table.load(std::memory_order_acquire))
    {
        for (size_t i = 0; i <= table->mask; ++i)
        {
            MonoScriptCache* cache = table->slots[i].cache.load(std::memory_order_acquire);
            if (cache == nullptr)
                continue;
            // Holders that outlive the registry (only at process end) free the cache with their last
            // release; otherwise the registry's reference was the last.
            if (cache->refCount.load(std::memory_order_acquire) == 0 ||
                cache->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
                cache->Destroy();
        }
        m_OldTables.push_back(table);
    }
    for (Table* table : m_OldTables)
    {
        FreeWithLabel(table->slots, kMemScriptManager);
        PLIMO_DELETE(table, kMemScriptManager);
    }
    for (MonoScriptCache* cache : m_Replaced)
        cache->Destroy();
}

void ScriptCacheRegistry::Lock() const
{
    // Not recursive: a thread that holds the lock and calls a locking method spins forever. The
    // inner loop only reads, and the exchange is tried again once the flag looks free.
    while (m_Locked.exchange(true, std::memory_order_acquire))
        while (m_Locked.load(std::memory_order_relaxed))
            std::this_thread::yield();
}

void ScriptCacheRegistry::Unlock() const
{
    m_Locked.store(false, std::memory_order_release);
}

const ScriptCacheRegistry::Slot* ScriptCacheRegistry::FindSlot(const Table& table, int64_t key)
{
    // Probing wraps at the end: with mask 63, slot 63 is followed by 64 & 63 = 0. A free slot ends
    // a search for an absent key, and one exists because FindOrAddSlot keeps the table at most
    // half full.
    for (size_t i = SlotIndex(key, table.mask);; i = (i + 1) & table.mask)
    {
        const int64_t slotKey = table.slots[i].key.load(std::memory_order_acquire);
        if (slotKey == key)
            return &table.slots[i];
        if (slotKey == kNoKey)
            return nullptr;
    }
}

MonoScriptCache* ScriptCacheRegistry::Find(int64_t key) const
{
    const Table* table = m_Table.load(std::memory_order_acquire);
    const Slot* slot = table != nullptr ? FindSlot(*table, key) : nullptr;
    MonoScriptCache* cache = slot != nullptr ? slot->cache.load(std::memory_order_acquire) : nullptr;
    // The count is looked at but not raised, so the cache can finish right after the test; a
    // caller that needs to hold it uses Retain.
    return cache != nullptr && cache->refCount.load(std::memory_order_acquire) > 0 ? cache : nullptr;
}

MonoScriptCache* ScriptCacheRegistry::RetainLocked(int64_t key) const
{
    Lock();
    const Table* table = m_Table.load(std::memory_order_relaxed);
    const Slot* slot = table != nullptr ? FindSlot(*table, key) : nullptr;
    MonoScriptCache* cache = slot != nullptr ? slot->cache.load(std::memory_order_relaxed) : nullptr;
    if (cache != nullptr && !cache->TryRetain())
        cache = nullptr;
    Unlock();
    return cache;
}

void ScriptCacheRegistry::Grow()
{
    Table* old = m_Table.load(std::memory_order_relaxed);
    // Sizes stay powers of two (64, 128, 256), which the masking in SlotIndex needs.
    const size_t size = old != nullptr ? (old->mask + 1) * 2 : kFirstTableSize;
    Table* table = PLIMO_NEW(Table, kMemScriptManager);
    table->mask = size - 1;
    table->used = 0;
    table->slots =
        static_cast<Slot*>(AllocateWithLabel(sizeof(Slot) * size, alignof(Slot), kMemScriptManager));
    for (size_t i = 0; i < size; ++i)
        new (&table->slots[i]) Slot{{kNoKey}, {nullptr}};
    if (old != nullptr)
    {
        for (size_t i = 0; i <= old->mask; ++i)
        {
            const int64_t key = old->slots[i].key.load(std::memory_order_relaxed);
            if (key == kNoKey)
                continue;
            size_t j = SlotIndex(key, table->mask);
            while (table->slots[j].key.load(std::memory_order_relaxed) != kNoKey)
                j = (j + 1) & table->mask;
            table->slots[j].cache.store(old->slots[i].cache.load(std::memory_order_relaxed),
                                        std::memory_order_relaxed);
            table->slots[j].key.store(key, std::memory_order_relaxed);
            ++table->used;
        }
        m_OldTables.push_back(old);
    }
    // Until this store no reader can see the new table, so the copying above can use relaxed
    // order; the release makes the filled slots visible along with the pointer.
    m_Table.store(table, std::memory_order_release);
}

ScriptCacheRegistry::Slot& ScriptCacheRegistry::FindOrAddSlot(int64_t key)
{
    Table* table = m_Table.load(std::memory_order_relaxed);
    // At 64 slots the 32nd key still fits (32 * 2 = 64); with 32 used, the next call doubles the
    // table. The returned slot has to be filled under the same lock, because a later Grow copies
    // the slots and retires this table.
    if (table == nullptr || (table->used + 1) * 2 > table->mask + 1)
    {
        Grow();
        table = m_Table.load(std::memory_order_relaxed);
    }
    size_t i = SlotIndex(key, table->mask);
    for (;; i = (i + 1) & table->mask)
    {
        const int64_t slotKey = table->slots[i].key.load(std::memory_order_relaxed);
        if (slotKey == key)
            return table->slots[i];
        if (slotKey == kNoKey)
            break;
    }
    // The key goes in before the record: a reader that meets the key sees a null record, or a whole one.
    table->slots[i].key.store(key, std::memory_order_release);
    ++table->used;
    return table->slots[i];
}

void ScriptCacheRegistry::Register(MonoScriptCache* cache)
{
    Lock();
    Slot& slot = FindOrAddSlot(cache->classKey);
    MonoScriptCache* present = slot.cache.load(std::memory_order_relaxed);
    // A different cache that is still live stays in the slot, and the caller is not told. No
    // reference count changes here.
    if (present == nullptr)
        slot.cache.store(cache, std::memory_order_release);
    else if (present != cache && present->refCount.load(std::memory_order_acquire) == 0)
    {
        // The caller keeps the cache it registers, so the finished record steps aside; a reader may
        // still hold its address, so it is freed with the registry.
        slot.cache.store(cache, std::memory_order_release);
        m_Replaced.push_back(present);
    }
    Unlock();
}

MonoScriptCache* ScriptCacheRegistry::RegisterAndRetain(MonoScriptCache* built)
{
    MonoScriptCache* unused = nullptr;
    Lock();
    Slot& slot = FindOrAddSlot(built->classKey);
    MonoScriptCache* present = slot.cache.load(std::memory_order_relaxed);
    MonoScriptCache* result = built;
    if (present == nullptr)
    {
        // The registry's reference and the caller's make 2, the count AdoptContents is given
        // below. It is raised before the store, so no reader meets the record without the caller's
        // share.
        built->Retain();
        slot.cache.store(built, std::memory_order_release);
    }
    else if (present->TryRetain())
    {
        result = present;
        unused = built;
    }
    else
    {
        // A finished record of the class: the new cache moves into it, with the caller's reference.
        present->AdoptContents(*built, 2);
        result = present;
        unused = built;
    }
    Unlock();
    // Destroyed after Unlock to keep the spin lock short. Callers go on with the returned cache,
    // as the one they passed in may be gone.
    if (unused != nullptr)
        unused->Destroy();
    return result;
}

void ScriptCacheRegistry::Release(int64_t key)
{
    Lock();
    const Table* table = m_Table.load(std::memory_order_relaxed);
    const Slot* slot = table != nullptr ? FindSlot(*table, key) : nullptr;
    MonoScriptCache* cache = slot != nullptr ? slot->cache.load(std::memory_order_relaxed) : nullptr;
    // Drops the registry's own reference, not the caller's: at a count of 2 the exchange fails and
    // nothing happens; at 1 it becomes 0 and the contents go, while the record stays in its slot
    // for RegisterAndRetain.
    int32_t onlyRegistry = 1;
    // A holder that came in meanwhile keeps it alive; once it reads 0 no reader can take it again.
    if (cache != nullptr &&
        cache->refCount.compare_exchange_strong(onlyRegistry, 0, std::memory_order_acq_rel))
        cache->ReleaseContents();
    Unlock();
}
