#pragma once

#include <cstdint>

struct GarbageCollectorObjectMapping;
class Object;

// What the lower layers ask of script components: the component rules, loading, cloning, reading
// serialized files and unloading unused assets. Installed once at start-up.
void InstallScriptComponentHooks();

// Unloading unused assets: a script component keeps its script asset and what its managed instance
// reaches; state is the calculation's from the collector's begin hook.
void ScanScriptComponent(Object& behaviour, bool persistent, void* state,
                         GarbageCollectorObjectMapping* collector);
// Before a script component is deleted as unused.
void WillUnloadScriptComponent(Object& behaviour);
// The execution order of the component's script (0 without a script cache), by which activation and
// cloning wake script components.
int32_t GetScriptComponentExecutionOrder(Object* behaviour);
