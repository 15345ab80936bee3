/*
 * Keeps one dense hash map from texture ids to integer records, guarded by a reader/writer spin
 * lock held in a single atomic word. Functions that touch the map take the lock through a scope
 * object, so their early returns unlock it too. Until Create has run, look-ups and counts give 0
 * and changes do nothing. The lock is not reentrant: a thread holding it for writing spins forever
 * if it calls one of these functions.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"

#include "Runtime/Core/Containers/DenseHashMap.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

#include <atomic>

namespace
{
// The map marks empty and erased slots with these two ids, so neither may reach it as a real key.
const TextureID kEmptyKey = 0xFFFFFFFFu;
const TextureID kDeletedKey = 0xFFFFFFFEu;
// The lock word: 0 free, n > 0 readers, this value a writer.
const int64_t kWriterHeld = -15;

typedef dense_hash_map<TextureID, intptr_t> IdMap;

IdMap* s_Map = nullptr;
std::atomic<int64_t> s_Lock{0};

struct ReadScope
{
    ReadScope() { TextureIdMap::LockRead(); }
    ~ReadScope() { TextureIdMap::UnlockRead(); }
};

struct WriteScope
{
    WriteScope() { TextureIdMap::LockWrite(); }
    ~WriteScope() { TextureIdMap::UnlockWrite(); }
};
} // namespace

namespace TextureIdMap
{
void LockRead()
{
    int64_t expected = 0;
    // A failed exchange loads the current word into expected: with 2 readers inside, the retry
    // swaps 2 for 3.
    while (!s_Lock.compare_exchange_weak(expected, expected + 1, std::memory_order_acquire,
                                         std::memory_order_relaxed))
    {
        // A writer makes readers wait until it is gone.
        if (expected == kWriterHeld)
            expected = 0;
    }
}

void UnlockRead()
{
    s_Lock.fetch_sub(1, std::memory_order_release);
}

void LockWrite()
{
    int64_t expected = 0;
    // Succeeds only from 0, so a writer waits until the last reader has left.
    while (!s_Lock.compare_exchange_weak(expected, kWriterHeld, std::memory_order_acquire,
                                         std::memory_order_relaxed))
        expected = 0;
}

void UnlockWrite()
{
    s_Lock.store(0, std::memory_order_release);
}

void Create()
{
    WriteScope lock;
    if (s_Map == nullptr)
        s_Map = PLIMO_NEW(IdMap, kMemRenderer)(kEmptyKey, kDeletedKey);
}

void Destroy()
{
    // Records still in the map are not released here; UnregisterAll does that.
    WriteScope lock;
    PLIMO_DELETE(s_Map, kMemRenderer);
    s_Map = nullptr;
}

bool IsCreated()
{
    ReadScope lock;
    return s_Map != nullptr;
}

bool Register(TextureID id, intptr_t record)
{
    if (id == kEmptyKey || id == kDeletedKey)
    {
        LogReport(kLogModeError, 0,
                  "RegisterNativeTexture: texture id %u is reserved and cannot be registered", id);
        return false;
    }
    WriteScope lock;
    if (s_Map == nullptr)
        return false;
    (*s_Map)[id] = record;
    return true;
}

bool Unregister(TextureID id)
{
    if (id == kEmptyKey || id == kDeletedKey)
        return false;
    WriteScope lock;
    return s_Map != nullptr && s_Map->erase(id) != 0;
}

intptr_t Query(TextureID id)
{
    if (id == kEmptyKey || id == kDeletedKey)
        return 0;
    ReadScope lock;
    if (s_Map == nullptr)
        return 0;
    IdMap::const_iterator it = s_Map->find(id);
    return it != s_Map->end() ? it->second : 0;
}

void UnregisterAll(void (*release)(intptr_t record))
{
    // release runs under the write lock, so it must not call back into this map.
    WriteScope lock;
    if (s_Map == nullptr)
        return;
    for (IdMap::const_iterator it = s_Map->begin(); it != s_Map->end(); ++it)
        release(it->second);
    s_Map->clear();
}

size_t GetElementCount()
{
    ReadScope lock;
    return s_Map != nullptr ? s_Map->size() : 0;
}

size_t GetBucketCount()
{
    ReadScope lock;
    return s_Map != nullptr ? s_Map->bucket_count() : 0;
}
} // namespace TextureIdMap
