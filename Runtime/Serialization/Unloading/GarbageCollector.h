#pragma once

#include <cstddef>
#include <cstdint>

class Object;
struct TypeRecord;
struct GarbageCollectorObjectMapping;

// Stop-the-world mark and sweep over every engine object: objects that nothing live reaches are
// deleted. Main thread only, while the loading thread is idle and nothing is created or loaded.
void UnloadUnusedAssetsImmediate(bool includeScripting);

// The name of the type attribute that keeps a class's objects from being scanned for references (its
// data must be non-null). Compared by name so that classes of any layer can carry it.
#define PLIMO_NO_REFERENCE_SCAN_ATTRIBUTE "NoReferenceScanAttribute"
// At engine start, once classes are numbered.
void BuildNoScanTypeSet();
bool IsNoScanType(uint32_t runtimeTypeIndex);

namespace GarbageCollector
{
// Marks the object when it is a candidate not marked yet; listeners of collectingUnusedAssets mark
// their roots through it.
void MarkInstanceID(int32_t instanceID, GarbageCollectorObjectMapping* collector);
} // namespace GarbageCollector

// Reads one object's outgoing references faster than its reference-remap transfer; classes register
// one (materials, frequent components). It marks through GarbageCollector::MarkInstanceID.
typedef void (*CollectorScanFunction)(Object& object, bool persistent,
                                      GarbageCollectorObjectMapping* collector);
void RegisterCollectorScanFunction(const TypeRecord* type, CollectorScanFunction scan);

// What the collector needs of the scripting runtime to walk managed objects. Until the runtime exists
// no hook is installed and managed objects keep nothing alive.
struct GarbageCollectorScriptingHooks
{
    // Starts the liveness calculation; live managed objects reach MarkInstanceID through the runtime.
    void* (*beginLiveness)(int capacity, GarbageCollectorObjectMapping* collector) = nullptr;
    void (*walkStatics)(void* state) = nullptr;
    void (*endLiveness)(void* state) = nullptr;
    // A script component with include scripting: marks "m_Script" and hands its managed object and
    // coroutines to the calculation; nothing else of it is scanned.
    void (*scanScriptComponent)(Object& behaviour, bool persistent, void* state,
                                GarbageCollectorObjectMapping* collector) = nullptr;
    // Before deletion: a script component's pre-unload step.
    void (*willUnloadScriptComponent)(Object& behaviour) = nullptr;
};
void SetGarbageCollectorScriptingHooks(const GarbageCollectorScriptingHooks& hooks);

// The pre-unload step of each script component among the objects, before they are deleted; asset
// unloading and engine shutdown both run it. An object a step destroyed is skipped.
void WillUnloadScriptComponents(const int32_t* instanceIDs, size_t count);
