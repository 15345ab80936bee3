#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

#include <atomic>
#include <cstdint>

struct TypeRecord;

// The engine type a managed type object stands for, as the scripting manager pairs them. Typed component
// lookups ask it every frame: the manager's table is searched once per type object, later calls read what
// the type object keeps for the host. A kept answer is trusted only while the current manager's tables are
// the ones it was read from (every build of them has its own version, also across managers), so rebuilt
// tables and replaced or removed managers miss. Classes without an engine type are not kept.
namespace Scripting
{
namespace ClassEngineTypeCache
{
// The version a type object shows while its kept type is being written: no build of the tables has it,
// and neither has the current version while no tables are current.
constexpr uint32_t kBeingWritten = UINT32_MAX;
static_assert(kBeingWritten != kNoEngineTypeTables);

const TypeRecord* SearchAndKeep(ScriptingObjectPtr typeObject, const ScriptingManager& manager);
} // namespace ClassEngineTypeCache

// The kept engine type of a type object (not null), or null when none is kept for it (then ask
// EngineTypeOfTypeObject). Reads only the type object: the typed lookups' fast path.
inline const TypeRecord* KeptEngineTypeOfTypeObject(System::Type* typeObject)
{
    // Writers are serialised and mark the version while they write the type, so an unchanged version
    // around the read belongs to the type read. Never kept: version 0 and no type.
    std::atomic_ref<uint32_t> keptVersion(typeObject->m_HostKeptVersion);
    const uint32_t version = keptVersion.load(std::memory_order_acquire);
    const void* engineType = std::atomic_ref<void*>(typeObject->m_HostKept).load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (keptVersion.load(std::memory_order_relaxed) != version ||
        version != GetCurrentEngineTypeTablesVersion())
        return nullptr;
    // The current version is never 0 nor the writing mark, so the version read was stored with a type,
    // and only non-null types are kept: callers test the answer without a second test of the type.
    if (engineType == nullptr)
        __builtin_unreachable();
    return static_cast<const TypeRecord*>(engineType);
}

// Null for a null type object, for a class that stands for no engine type, or while scripting has not
// started.
inline const TypeRecord* EngineTypeOfTypeObject(ScriptingObjectPtr typeObject)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    if (typeObject == nullptr || manager == nullptr)
        return nullptr;
    if (typeObject->GetClass() == brenic::ClassOf<System::RuntimeType>())
    {
        if (const TypeRecord* engineType = KeptEngineTypeOfTypeObject(static_cast<System::Type*>(typeObject)))
            return engineType;
    }
    return ClassEngineTypeCache::SearchAndKeep(typeObject, *manager);
}
} // namespace Scripting
