/*
 * Keeps a small cache of transfer command lists for a script class and hands out the list for a
 * key. GetCachedCommandList makes the cache on first request and installs it atomically in the
 * script cache. CreateCommandListCache builds the fixed keys first, then runs the registered
 * builders; BuildCommandListForKey is their way into the same AddCommandListToCache. A builder
 * registered after a class's cache was made adds nothing to that cache.
 */
#include "Runtime/ScriptSerialization/Commands/TransferCommandList.h"

#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"

#include <algorithm>

namespace
{
// Ordered by function address; changed only while modules start and stop on the main thread.
dynamic_array<CommandListBuilder>* s_Builders = nullptr;

void ReleaseBuilders(void*)
{
    if (s_Builders != nullptr)
        PLIMO_DELETE(s_Builders, kMemSerialization);
    // Null lets a later registration make a new array and turns a late unregistration into a
    // no-op.
    s_Builders = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_BuilderCleanup(nullptr, &ReleaseBuilders);

bool BuilderLess(CommandListBuilder a, CommandListBuilder b)
{
    // C++ leaves < between unrelated function pointers unspecified; the integer values give
    // lower_bound a consistent order.
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}

void AddCommandListToCache(CommandListKey key, ScriptingClassPtr klass, CommandListCache& cache, bool* depthReported)
{
    // The fixed keys take at most five of the nine slots, which leaves builders at least four. A
    // list beyond the ninth is dropped, and looking up its key then gives null.
    if (cache.count >= CommandListCache::kMaxLists)
        return;
    TransferCommandList built;
    built.depthLimitReported = *depthReported;
    // Built in a local first: a key without a table returns here before count grows, so every slot
    // below count holds a finished list.
    if (!BuildCommandListOfClass(key, klass, built))
        return;
    CommandListCache::Slot& slot = cache.slots[cache.count++];
    slot.key = key;
    slot.list.commands.reserve(built.commands.size());
    slot.list.commands.assign(built.commands.begin(), built.commands.end());
    slot.list.depthLimitReported = built.depthLimitReported;
    *depthReported = *depthReported || built.depthLimitReported;
}

} // namespace

void DestroyCommandListCacheOfScriptCache(void* cache)
{
    DestroyCommandListCache(static_cast<CommandListCache*>(cache));
}

void RegisterCommandListBuilder(CommandListBuilder builder)
{
    if (s_Builders == nullptr)
        s_Builders = PLIMO_NEW(dynamic_array<CommandListBuilder>, kMemSerialization)(kMemSerialization);
    auto at = std::lower_bound(s_Builders->begin(), s_Builders->end(), builder, BuilderLess);
    if (at != s_Builders->end() && *at == builder)
        return;
    s_Builders->insert(at, builder);
}

void UnregisterCommandListBuilder(CommandListBuilder builder)
{
    if (s_Builders == nullptr)
        return;
    auto at = std::lower_bound(s_Builders->begin(), s_Builders->end(), builder, BuilderLess);
    if (at != s_Builders->end() && *at == builder)
        s_Builders->erase(at);
}

void BuildCommandListForKey(CommandListKey key, ScriptingClassPtr klass, CommandListCache& cache, bool* depthReported)
{
    AddCommandListToCache(key, klass, cache, depthReported);
}

CommandListCache* CreateCommandListCache(ScriptingClassPtr klass)
{
    CommandListCache* cache = PLIMO_NEW(CommandListCache, kMemScriptManager);
    // The swapped read (2) and the plain remap (7) are built per transfer.
    static const CommandListKey kCachedKeys[] = {kBackEndBlockRead, kBackEndBlockWrite, kBackEndTypeTreeBuild,
                                                 kCommandListKeyReferencesOnlyRemap, kBackEndTypeTreeRead};
    for (CommandListKey key : kCachedKeys)
        AddCommandListToCache(key, klass, *cache, &cache->depthLimitReported);
    if (s_Builders != nullptr)
    {
        for (CommandListBuilder builder : *s_Builders)
            builder(klass, *cache, &cache->depthLimitReported);
    }
    return cache;
}

void DestroyCommandListCache(CommandListCache* cache)
{
    if (cache != nullptr)
        PLIMO_DELETE(cache, kMemScriptManager);
}

const TransferCommandList* FindCommandList(const CommandListCache& cache, CommandListKey key)
{
    for (int i = 0; i < cache.count; ++i)
    {
        if (cache.slots[i].key == key)
            return &cache.slots[i].list;
    }
    return nullptr;
}

const TransferCommandList* GetCachedCommandList(MonoScriptCache* scriptCache, CommandListKey key)
{
    if (scriptCache == nullptr)
        return nullptr;
    // Acquire pairs with the release in the exchange below, so a thread that sees the pointer also
    // sees the filled lists.
    void* installed = scriptCache->commandLists.load(std::memory_order_acquire);
    if (installed == nullptr)
    {
        CommandListCache* made = CreateCommandListCache(scriptCache->klass);
        // Two threads may both build a cache, but one exchange succeeds. The failed one loads the
        // winner's pointer into installed, so the loser deletes its own cache and uses the shared
        // one.
        if (scriptCache->commandLists.compare_exchange_strong(installed, made, std::memory_order_acq_rel,
                                                              std::memory_order_acquire))
            installed = made;
        else
            DestroyCommandListCache(made);
    }
    return FindCommandList(*static_cast<CommandListCache*>(installed), key);
}
