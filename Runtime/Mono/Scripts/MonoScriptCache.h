#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <atomic>
#include <cstdint>

class Object;

// What the callback hub's new-cache list hands out.
struct ScriptingClassCacheRecord
{
};

// Kinds of script class a cache records.
enum ScriptType : int32_t
{
    kScriptTypeMonoBehaviour = 0,
    kScriptTypeScriptableObject = 1,
    kScriptTypeNotInitialized = -1,
    kScriptTypeNotDerived = -2,
    kScriptTypeClassNotFound = -3,
    kScriptTypeAbstract = -4,
    kScriptTypeInterface = -5,
    kScriptTypeGeneric = -6,
    kScriptTypeNoClass = -7,
};

// Fixed entries of a cache's method table; engine message i follows at kScriptMessageCount + i.
enum ScriptMessage : int
{
    kUpdate = 0,
    kLateUpdate,
    kFixedUpdate,
    kAwake,
    kInternalAwake,
    kStartPlain,
    kMainPlain,
    kRenderObject,
    kAddToManager,
    kRemoveFromManager,
    kRemoveFromManagerInternal,
    kCoroutineStart,
    kCoroutineMain,
    kRenderImageFilter,
    kDrawGizmos,
    kGUI,
    kValidateProperties,
    kSerializeNetView,
    kNetworkInstantiate,
    kDestroy,
    kAudioFilterRead,
    kDidApplyAnimationProperties,
    kAnimatorStateEnter,
    kAnimatorStateMachineExit = 28,
    kScriptMessageCount = 29,
};

// The shared runtime record of one script class: the class, its kind, its execution order and the
// checked method of every message the engine may send it. Holders count themselves in refCount; the
// scripting manager's registry holds one reference of its own.
class MonoScriptCache : public ScriptingClassCacheRecord
{
public:
    std::atomic<int32_t> refCount;
    ScriptingClassPtr klass;
    dynamic_array<ScriptingMethodPtr> methods;
    int32_t scriptType;
    int64_t classKey;
    bool isStateMachineBehaviour;
    bool sharedBetweenAnimators;
    // Holders on the main and the loading thread may each replace it with their script's order.
    std::atomic<int32_t> executionOrder;
    // The script serialization's command lists, installed on first transfer.
    std::atomic<void*> commandLists;

    void Retain() { refCount.fetch_add(1, std::memory_order_acq_rel); }
    // One more reference unless none is left: a cache at 0 is finished and is never taken again.
    bool TryRetain()
    {
        int32_t count = refCount.load(std::memory_order_relaxed);
        while (count > 0)
            if (refCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel,
                                               std::memory_order_relaxed))
                return true;
        return false;
    }
    // Drops one reference; the registry lets go of its own once no holder is left. Inline while
    // another holder remains: that is the per-object path.
    void Release()
    {
        // Once the count is down another thread may free the cache: nothing of it is read after.
        const int64_t key = classKey;
        const int32_t left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left < 2)
            ReleaseLast(key, left);
    }

private:
    friend MonoScriptCache* BuildScriptMethodCache(ScriptingClassPtr, Object*, int32_t);
    friend class ScriptCacheRegistry;
    explicit MonoScriptCache(ScriptingClassPtr klass, int32_t executionOrder);
    ~MonoScriptCache() = default;
    void Destroy();
    void ReleaseLast(int64_t key, int32_t left);
    // The method table and command lists, freed once the cache is finished.
    void ReleaseContents();
    // Takes a new cache's contents for the same class into this finished record, then opens it with
    // the given count.
    void AdoptContents(MonoScriptCache& built, int32_t count);
};

// The registry key of a class.
inline int64_t ScriptCacheKey(ScriptingClassPtr klass)
{
    return ~static_cast<int64_t>(reinterpret_cast<intptr_t>(klass));
}

// A new cache (one reference) with the class classified and its messages checked; errors name the
// object's instance ID.
MonoScriptCache* BuildScriptMethodCache(ScriptingClassPtr klass, Object* errorContext,
                                        int32_t executionOrder);
// The registered cache of the class (its order replaced by a non-zero one) or a new one. The caller
// retains it and registers it.
MonoScriptCache* GetScriptCache(ScriptingClassPtr klass, Object* errorContext, int32_t executionOrder);
// GetScriptCache, one reference taken and the cache registered: what a holder of a cache does.
MonoScriptCache* AcquireScriptCache(ScriptingClassPtr klass, Object* errorContext, int32_t executionOrder);

// Frees the script serialization's command lists with a cache; the serialization installs it.
void SetScriptCommandListDestructor(void (*destroy)(void* commandLists));
