/*
 * Keeps the GUID-keyed map of interfaces that native plug-ins look up and extend, and exposes it
 * to them as plain C functions in a static table. The table's functions forward to the one live
 * registry and do nothing, or answer null, while there is none. Lifetime records create the
 * registry first and then publish the graphics interface through that same table, so their order
 * matters. The renderer code and the keyword function are separate static values which the engine
 * sets and others read.
 */
#include "Runtime/Core/Plugins/PluginInterfaceRegistry.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Plugins/RenderingExtensionPlugins.h"

#include <atomic>
#include <map>

struct PluginInterfaceRegistry::Map
{
    // std::less compares with the operator< declared for GUIDs in the header, so two GUIDs are the
    // same key exactly when both halves match. The allocator's pair must have the const key, as
    // that is the map's value type.
    typedef std::map<PluginInterfaceGUID, void*, std::less<PluginInterfaceGUID>,
                     stl_allocator<std::pair<const PluginInterfaceGUID, void*>, kMemPermanent, 16>>
        Entries;
    Entries entries;
};

PluginInterfaceRegistry::PluginInterfaceRegistry() : m_Map(PLIMO_NEW(Map, kMemPermanent)())
{
}

PluginInterfaceRegistry::~PluginInterfaceRegistry()
{
    PLIMO_DELETE(m_Map, kMemPermanent);
}

void* PluginInterfaceRegistry::LookupInterface(const PluginInterfaceGUID& guid) const
{
    Map::Entries::const_iterator found = m_Map->entries.find(guid);
    // A GUID stored with a null pointer gives the same answer as one that was never added, so
    // callers cannot tell the two apart.
    return found != m_Map->entries.end() ? found->second : nullptr;
}

void PluginInterfaceRegistry::AddInterface(const PluginInterfaceGUID& guid, void* pointer)
{
    // It is emplace that makes the first pointer win, since it leaves an existing entry untouched;
    // assigning through operator[] would replace an interface that plug-ins may already hold.
    m_Map->entries.emplace(guid, pointer);
}

namespace
{
PluginInterfaceRegistry* s_Registry = nullptr;
PluginInterfaceTable s_Table;
PluginGraphicsInterface s_GraphicsInterface;
int32_t s_ActiveRenderer = 4;
std::atomic<int32_t> s_NextPluginEventId{7};
PluginKeywordIndexFunction s_KeywordIndex = nullptr;
} // namespace

// Plug-ins call these through the tables, so they keep the C calling convention.
extern "C"
{
    static void* TableLookupInterface(const PluginInterfaceGUID* guid)
    {
        // The table's function pointers are not reset at cleanup, so a plug-in can still call in
        // afterwards; the test turns such a call into a null answer. With a live registry, guid
        // must point to a valid identifier.
        return s_Registry != nullptr ? s_Registry->LookupInterface(*guid) : nullptr;
    }
    static void TableAddInterface(const PluginInterfaceGUID* guid, void* pointer)
    {
        if (s_Registry != nullptr)
            s_Registry->AddInterface(*guid, pointer);
    }
    static void* TableLookupInterfaceByHalves(uint64_t high, uint64_t low)
    {
        // The initialiser follows the struct's field order, high then low. Swapping the halves
        // would form a different key and the lookup would miss.
        const PluginInterfaceGUID guid = {high, low};
        return TableLookupInterface(&guid);
    }
    static void TableAddInterfaceByHalves(uint64_t high, uint64_t low, void* pointer)
    {
        const PluginInterfaceGUID guid = {high, low};
        // Going through TableAddInterface keeps the test for a missing registry in one place.
        TableAddInterface(&guid, pointer);
    }

    static int32_t GraphicsGetActiveRenderer()
    {
        return s_ActiveRenderer;
    }
    // A full list logs "Callback registration failed. Increase kMaxCallback." and keeps what it holds.
    static void GraphicsAddDeviceEventCallback(PluginDeviceEventCallback callback)
    {
        EngineCallbackHub::Get().graphicsDeviceEvent.Register(callback);
    }
    static void GraphicsRemoveDeviceEventCallback(PluginDeviceEventCallback callback)
    {
        EngineCallbackHub::Get().graphicsDeviceEvent.Unregister(callback);
    }
    static int32_t GraphicsAllocatePluginEventIds(int32_t count)
    {
        // The counter wraps as the atomic does; the sum is formed unsigned to wrap the same way.
        const int32_t previous = s_NextPluginEventId.fetch_add(count, std::memory_order_seq_cst);
        return int32_t(uint32_t(previous) + uint32_t(count));
    }

} // extern "C"

namespace
{
void CreateRegistry(void*)
{
    // A repeated call keeps the existing registry with its entries; the table's pointers are
    // simply written again with the same values.
    if (s_Registry == nullptr)
        s_Registry = PLIMO_NEW(PluginInterfaceRegistry, kMemPermanent)();
    s_Table.LookupInterface = &TableLookupInterface;
    s_Table.AddInterface = &TableAddInterface;
    s_Table.LookupInterfaceByHalves = &TableLookupInterfaceByHalves;
    s_Table.AddInterfaceByHalves = &TableAddInterfaceByHalves;
}
void DestroyRegistry(void*)
{
    PLIMO_DELETE(s_Registry, kMemPermanent);
    // The null lets the table functions see that the registry is gone and lets a later
    // CreateRegistry build a new one.
    s_Registry = nullptr;
}

void PublishGraphicsInterface(void*)
{
    s_GraphicsInterface.GetActiveRenderer = &GraphicsGetActiveRenderer;
    s_GraphicsInterface.AddDeviceEventCallback = &GraphicsAddDeviceEventCallback;
    s_GraphicsInterface.RemoveDeviceEventCallback = &GraphicsRemoveDeviceEventCallback;
    s_GraphicsInterface.AllocatePluginEventIds = &GraphicsAllocatePluginEventIds;
    const PluginInterfaceGUID guid = {PLUGIN_GRAPHICS_INTERFACE_GUID_HIGH,
                                      PLUGIN_GRAPHICS_INTERFACE_GUID_LOW};
    // CreateRegistry must have run before this: until then the AddInterface pointer in the
    // zero-initialised table is null. The registry keeps only the address, which stays valid
    // because s_GraphicsInterface is static, and its members are filled in before plug-ins can
    // find it.
    s_Table.AddInterface(&guid, &s_GraphicsInterface);
}

void CreateRenderingExtensions(void*)
{
    CreateRenderingExtensionPluginList();
}
void DestroyRenderingExtensions(void*)
{
    DestroyRenderingExtensionPluginList();
}
void CreateShaderCompilerExtensions(void*)
{
    CreateShaderCompilerExtensionPluginList();
}
void DestroyShaderCompilerExtensions(void*)
{
    DestroyShaderCompilerExtensionPluginList();
}
void CreateConfigure(void*)
{
    CreateShaderCompilerExtPluginConfigure();
}
void DestroyConfigure(void*)
{
    DestroyShaderCompilerExtPluginConfigure();
}

struct RegisterWithProcess
{
    RegisterWithProcess() { RegisterPluginInterfaceRecords(RegisterRuntimeInitializeAndCleanup::GetTable()); }
} s_RegisterWithProcess;
} // namespace

void RegisterPluginInterfaceRecords(RuntimeInitializeAndCleanupTable& table)
{
    table.Register(&CreateRegistry, &DestroyRegistry, -1, nullptr);
    // No cleanup is needed, as the published struct is static and its map entry goes away with the
    // registry.
    table.Register(&PublishGraphicsInterface, nullptr, 0, nullptr);
    table.Register(&CreateRenderingExtensions, &DestroyRenderingExtensions, 0, nullptr);
    table.Register(&CreateShaderCompilerExtensions, &DestroyShaderCompilerExtensions, 0, nullptr);
    table.Register(&CreateConfigure, &DestroyConfigure, 0, nullptr);
}

PluginInterfaceRegistry* GetPluginInterfaceRegistry()
{
    return s_Registry;
}

extern "C" PluginInterfaceTable* GetPluginInterfaceTable(void)
{
    return &s_Table;
}

// GraphicsGetActiveRenderer reads the same variable, so plug-ins get the new code from their next
// call on.
void SetPluginActiveRenderer(int32_t rendererCode)
{
    s_ActiveRenderer = rendererCode;
}

int32_t GetPluginActiveRenderer()
{
    return s_ActiveRenderer;
}

void SetPluginKeywordIndexFunction(PluginKeywordIndexFunction function)
{
    // AddReservedKeyword fetches this pointer on each call, so it may be installed after the
    // configure object exists, but names passed in earlier are not looked up again.
    s_KeywordIndex = function;
}

PluginKeywordIndexFunction GetPluginKeywordIndexFunction()
{
    return s_KeywordIndex;
}
