#include "Runtime/Mono/Services/ClassEngineTypeCache.h"

#include "Runtime/Mono/Scripting/ScriptingClass.h"

#include <mutex>

namespace Scripting::ClassEngineTypeCache
{
namespace
{
// Only the first search of a type object per build of the tables writes: one lock for all is enough.
std::mutex s_KeepWriters;
} // namespace

const TypeRecord* SearchAndKeep(ScriptingObjectPtr typeObject, const ScriptingManager& manager)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemTypeObject(typeObject);
    const TypeRecord* engineType = klass != nullptr ? manager.FindEngineTypeOfClass(klass) : nullptr;
    // Only pairs the reading side can check again are kept, and only under a version the current one can
    // take: a kept type is then never null (the reader counts on it).
    const uint32_t version = manager.GetEngineTypeTablesVersion();
    if (engineType == nullptr || manager.GetScriptingClassOfEngineType(engineType) != klass || version == 0 ||
        version >= kNoEngineTypeTables)
        return engineType;
    // A class was found, so the object is a RuntimeType.
    System::Type& type = *static_cast<System::Type*>(typeObject);
    std::atomic_ref<uint32_t> keptVersion(type.m_HostKeptVersion);
    std::lock_guard<std::mutex> lock(s_KeepWriters);
    keptVersion.store(kBeingWritten, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    std::atomic_ref<void*>(type.m_HostKept)
        .store(const_cast<TypeRecord*>(engineType), std::memory_order_relaxed);
    keptVersion.store(version, std::memory_order_release);
    return engineType;
}
} // namespace Scripting::ClassEngineTypeCache
