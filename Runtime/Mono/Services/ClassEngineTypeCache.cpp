#include "Runtime/Mono/Services/ClassEngineTypeCache.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"

namespace Scripting::ClassEngineTypeCache
{
Slot g_Slots[kSlotCount];

const TypeRecord* SearchAndKeep(ScriptingObjectPtr typeObject, const ScriptingManager& manager)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemTypeObject(typeObject);
    const TypeRecord* engineType = klass != nullptr ? manager.FindEngineTypeOfClass(klass) : nullptr;
    // Only pairs the reading side can check again are kept.
    if (engineType == nullptr || manager.GetScriptingClassOfEngineType(engineType) != klass)
        return engineType;
    Slot& slot = SlotOf(typeObject);
    slot.typeObject.store(nullptr, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.klass.store(klass, std::memory_order_relaxed);
    slot.engineType.store(engineType, std::memory_order_relaxed);
    slot.tablesVersion.store(manager.GetEngineTypeTablesVersion(), std::memory_order_relaxed);
    slot.typeObject.store(typeObject, std::memory_order_release);
    return engineType;
}
} // namespace Scripting::ClassEngineTypeCache

namespace
{
void ForgetOnReload()
{
    Scripting::ForgetEngineTypesOfTypeObjects();
}

void StartForgetting(void*)
{
    EngineCallbackHub::Get().forgetCachedManagedLookups.Register(&ForgetOnReload);
}

void StopForgetting(void*)
{
    EngineCallbackHub::Get().forgetCachedManagedLookups.Unregister(&ForgetOnReload);
    Scripting::ForgetEngineTypesOfTypeObjects();
}

RegisterRuntimeInitializeAndCleanup s_ForgetLifetime(&StartForgetting, &StopForgetting);
} // namespace

namespace Scripting
{
void ForgetEngineTypesOfTypeObjects()
{
    for (ClassEngineTypeCache::Slot& slot : ClassEngineTypeCache::g_Slots)
    {
        slot.typeObject.store(nullptr, std::memory_order_relaxed);
        slot.klass.store(nullptr, std::memory_order_relaxed);
        slot.engineType.store(nullptr, std::memory_order_relaxed);
        slot.tablesVersion.store(0, std::memory_order_relaxed);
    }
}
} // namespace Scripting
