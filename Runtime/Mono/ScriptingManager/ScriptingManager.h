#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/Mono/ScriptingManager/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptCacheRegistry.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

#include <atomic>
#include <cstdint>

struct TypeRecord;
class MonoScript;
class MonoScriptCache;

// The owner of the scripting side of the player: the loaded script assemblies, the script assets and
// the shared per-class script caches, and the pairing of engine types with their managed classes.
class ScriptingManager : public GlobalGameManager
{
public:
    explicit ScriptingManager(MemLabelIdentifier label, ObjectCreationMode mode = kCreateObjectDefault);
    ~ScriptingManager() override;

    ScriptingManager(const ScriptingManager&) = delete;
    ScriptingManager& operator=(const ScriptingManager&) = delete;

    // The loaded image of each script assembly, in the order of their names; null where an assembly
    // is missing.
    void SetAssemblyImages(const ScriptingImagePtr* images, int count);
    int GetAssemblyCount() const { return static_cast<int>(m_AssemblyImages.size()); }
    // Null out of range.
    ScriptingImagePtr GetAssemblyImage(int index) const;
    // Position of the image in the list; -1 when absent.
    int GetAssemblyIndex(ScriptingImagePtr image) const;

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }
    // Runs the scripting-initialise list, then looks the core-library classes up (logging misses).
    void FillCommonClasses();

    // Pairs every engine type derived from Object with the managed class of its own name or, failing
    // that, of its nearest base type's name, found in "PlimoEngine.dll"; and the classes that stand
    // for engine types with those types.
    void BuildEngineTypeTables();
    // The table entry for the type's runtime type index; null when none.
    ScriptingClassPtr GetScriptingClassOfEngineType(const TypeRecord* type) const;
    // The engine type the class itself stands for (no base classes); null when none.
    const TypeRecord* FindEngineTypeOfClass(ScriptingClassPtr klass) const;
    // Changes whenever any manager builds its tables, so answers kept from older tables can be told apart;
    // 0 before the first build.
    uint32_t GetEngineTypeTablesVersion() const { return m_EngineTypeTablesVersion; }

    // Script assets by instance ID, ascending; registering one twice keeps one entry.
    void RegisterScript(const MonoScript& script);
    const dynamic_array<int32_t>& GetScripts() const { return m_Scripts; }
    // The first script asset (in instance-ID order, loading on demand) bound to the class; null if none.
    MonoScript* FindScriptByClass(ScriptingClassPtr klass);
    // "Name" matches the class name in any namespace; "A.B.C" namespace "A.B" and class "C".
    MonoScript* FindScriptByName(const char* name);

    // The registry of shared script caches; the main and the loading thread both take and release
    // caches (taking one runs without a lock, the rest under one).
    MonoScriptCache* FindScriptCache(int64_t key);
    // Stores the cache unless its key already maps to one.
    void RegisterScriptCache(MonoScriptCache* cache);
    // Erases the entry and drops the registry's reference once only that reference is left.
    void ReleaseScriptCache(int64_t key);
    // For holders: the registered cache with one reference taken for the caller, in one step, so that
    // a release on another thread cannot free it in between; null when none is registered.
    MonoScriptCache* RetainRegisteredScriptCache(int64_t key) { return m_ScriptCaches.Retain(key); }
    // Takes over a new cache, registers it and takes the caller's reference; when another thread
    // registered one for the key first, that one is retained and returned and the new one freed.
    MonoScriptCache* RegisterAndRetainScriptCache(MonoScriptCache* cache);

protected:
    dynamic_array<int32_t> m_Scripts;
    dynamic_array<ScriptingImagePtr> m_AssemblyImages;

private:
    struct ClassTypePair
    {
        ScriptingClassPtr klass;
        const TypeRecord* type;
    };
    void AddClassTypePair(ScriptingClassPtr klass, const TypeRecord* type);

    CommonScriptingClasses m_CommonClasses;
    dynamic_array<ScriptingClassPtr> m_EngineTypeClasses;
    dynamic_array<ClassTypePair> m_ClassTypePairs;
    uint32_t m_EngineTypeTablesVersion = 0;
    ScriptCacheRegistry m_ScriptCaches;
};

// The current manager; set only through SetScriptingManager.
extern ScriptingManager* g_CurrentScriptingManager;
// The current manager's tables version: typed component lookups compare what they kept with it every
// call without reaching the manager. While no tables are current it reads kNoEngineTypeTables, never 0,
// so a type object that kept nothing (version 0) never matches it. Hidden: the engine is linked
// statically, and a direct load saves the lookups the address load of an interposable symbol.
constexpr uint32_t kNoEngineTypeTables = UINT32_MAX - 1;
extern std::atomic<uint32_t> g_CurrentEngineTypeTablesVersion __attribute__((visibility("hidden")));
inline uint32_t GetCurrentEngineTypeTablesVersion()
{
    return g_CurrentEngineTypeTablesVersion.load(std::memory_order_relaxed);
}
// Null while scripting has not started. Inline: typed component lookups ask it every call.
inline ScriptingManager* GetScriptingManagerPtr()
{
    return g_CurrentScriptingManager;
}
void SetScriptingManager(ScriptingManager* manager);

namespace Scripting
{
// The engine type a managed class stands for, walking up its bases: "ScriptableObject" of the engine
// API reads as "MonoBehaviour"; a script type is taken only by script classes and the other way round.
const TypeRecord* ClassToEngineType(ScriptingClassPtr klass);
} // namespace Scripting
