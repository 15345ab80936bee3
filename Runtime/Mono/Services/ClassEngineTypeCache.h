#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

#include <atomic>
#include <cstdint>

struct TypeRecord;

// The engine type a managed type object stands for, as the scripting manager pairs them. Typed component
// lookups ask it every frame: the manager's table is searched once per type object, later calls read a
// small direct-mapped table. A kept answer is trusted only while its type object still names the class
// and the manager's tables are the ones it was read from, so rebuilt tables, replaced managers and
// reused addresses miss. Classes without an engine type are not kept.
namespace Scripting
{
namespace ClassEngineTypeCache
{
constexpr uint32_t kSlotCount = 64;

// Written and read field by field without a lock, as a sequence lock: the type object is cleared before
// the fields are written and set after; a reader that finds it unchanged around its reads has one entry.
struct Slot
{
    std::atomic<ScriptingObjectPtr> typeObject;
    std::atomic<ScriptingClassPtr> klass;
    std::atomic<const TypeRecord*> engineType;
    std::atomic<uint32_t> tablesVersion;
};
extern Slot g_Slots[kSlotCount];

inline Slot& SlotOf(ScriptingObjectPtr typeObject)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(typeObject);
    return g_Slots[((address >> 4) ^ (address >> 10)) % kSlotCount];
}

const TypeRecord* SearchAndKeep(ScriptingObjectPtr typeObject, const ScriptingManager& manager);
} // namespace ClassEngineTypeCache

// The kept engine type of a type object (not null), or null when none is kept for it (then ask
// EngineTypeOfTypeObject). Reads only the object's own slot: the typed lookups' fast path.
inline const TypeRecord* KeptEngineTypeOfTypeObject(ScriptingObjectPtr typeObject, const ScriptingManager& manager)
{
    using namespace ClassEngineTypeCache;
    Slot& slot = SlotOf(typeObject);
    if (slot.typeObject.load(std::memory_order_acquire) != typeObject ||
        typeObject->GetClass() != brenic::ClassOf<System::RuntimeType>())
        return nullptr;
    // The address may since have been reused, for a type object of another class.
    ScriptingClassPtr klass = slot.klass.load(std::memory_order_relaxed);
    const TypeRecord* engineType = slot.engineType.load(std::memory_order_relaxed);
    const uint32_t tablesVersion = slot.tablesVersion.load(std::memory_order_relaxed);
    // Still the same entry after the fields were read: no writer was between them.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.typeObject.load(std::memory_order_relaxed) == typeObject &&
        static_cast<System::RuntimeType*>(typeObject)->m_Impl == klass &&
        tablesVersion == manager.GetEngineTypeTablesVersion())
        return engineType;
    return nullptr;
}

// Null for a null type object, for a class that stands for no engine type, or while scripting has not
// started.
inline const TypeRecord* EngineTypeOfTypeObject(ScriptingObjectPtr typeObject)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    if (typeObject == nullptr || manager == nullptr)
        return nullptr;
    if (const TypeRecord* engineType = KeptEngineTypeOfTypeObject(typeObject, *manager))
        return engineType;
    return ClassEngineTypeCache::SearchAndKeep(typeObject, *manager);
}

// Empties the table; also when cached managed lookups are forgotten and when the runtime is cleaned up.
void ForgetEngineTypesOfTypeObjects();
} // namespace Scripting
