#pragma once

#include "Runtime/Core/Plugins/PluginInterface.h"

#include <cstdint>

// GUIDs order by their high halves, then their low halves, both as unsigned numbers.
inline bool operator<(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b)
{
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// The map from interface GUIDs to the function tables published under them. One exists between
// runtime initialisation and cleanup; it is built and filled on the main thread and has no lock.
class PluginInterfaceRegistry
{
public:
    PluginInterfaceRegistry();
    ~PluginInterfaceRegistry();
    PluginInterfaceRegistry(const PluginInterfaceRegistry&) = delete;
    PluginInterfaceRegistry& operator=(const PluginInterfaceRegistry&) = delete;

    // Null for a GUID never added.
    void* LookupInterface(const PluginInterfaceGUID& guid) const;
    // A GUID already present keeps its first pointer, also when that was null or the new one is.
    void AddInterface(const PluginInterfaceGUID& guid, void* pointer);

private:
    struct Map;
    Map* m_Map;
};

// The live registry; null outside initialisation and cleanup.
PluginInterfaceRegistry* GetPluginInterfaceRegistry();

// The graphics interface's state. The renderer code is 4 (no device) until the first device-initialised
// event; the device-event dispatch reports each one here.
void SetPluginActiveRenderer(int32_t rendererCode);
int32_t GetPluginActiveRenderer();

class RuntimeInitializeAndCleanupTable;
// Registers the registry's five lifetime records into the table, in their order: the registry and the
// interface table (order -1), the graphics interface published (order 0, no cleanup), the rendering
// extension list, the shader-compiler extension list and the configure object (order 0 each). A static
// initialiser of this unit registers them with the process's table.
void RegisterPluginInterfaceRecords(RuntimeInitializeAndCleanupTable& table);

// The shader-keyword registry sits above the core: the configure object reaches it through this
// function, installed at start-up. Without it reserved keyword names are ignored.
typedef int (*PluginKeywordIndexFunction)(const char* name);
void SetPluginKeywordIndexFunction(PluginKeywordIndexFunction function);
PluginKeywordIndexFunction GetPluginKeywordIndexFunction();
