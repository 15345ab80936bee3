/*
 * Feeds a fixed table of module callbacks into a module registry. Each index gets its own
 * instantiated initialize and cleanup function, which reads its slot when it is called and not
 * when it is registered. SetEngineModuleCallbacks may therefore come after registration, but has
 * to come before the registry runs the callbacks. Internal calls use a separate single function
 * pointer.
 */
#include "Runtime/SceneGraph/Registration/EngineRegistration.h"

#include "Runtime/Core/Callbacks/ModuleRegistry.h"

#include <utility>

namespace
{
struct ModuleSlot
{
    EngineModuleFunction initialize;
    EngineModuleFunction cleanup;
};
// Slots start out null, and a module that was never set is skipped at both steps.
ModuleSlot s_Modules[kEngineModuleCount] = {};
void (*s_RegisterInternalCalls)() = nullptr;

void ModuleRegistered()
{
}

template <int Index>
void InitializeModule()
{
    if (s_Modules[Index].initialize != nullptr)
        s_Modules[Index].initialize();
}

template <int Index>
void CleanupModule()
{
    if (s_Modules[Index].cleanup != nullptr)
        s_Modules[Index].cleanup();
}

template <int Index>
void RegisterModule(ModuleRegistry& registry)
{
    registry.moduleRegistered.Register(&ModuleRegistered);
    registry.initializeModules.Register(&InitializeModule<Index>);
    registry.cleanupModules.Register(&CleanupModule<Index>);
}

// The comma fold runs left to right, so modules are registered in ascending index order.
template <int... Indices>
void RegisterModules(ModuleRegistry& registry, std::integer_sequence<int, Indices...>)
{
    (RegisterModule<Indices>(registry), ...);
}
} // namespace

void SetEngineModuleCallbacks(EngineModule module, EngineModuleFunction initialize,
                              EngineModuleFunction cleanup)
{
    s_Modules[module] = {initialize, cleanup};
}

void RegisterEngineModules()
{
    RegisterEngineModulesInto(ModuleRegistry::Get());
}

void RegisterEngineModulesInto(ModuleRegistry& registry)
{
    RegisterModules(registry, std::make_integer_sequence<int, kEngineModuleCount>());
}

void InstallEngineModuleRegistration()
{
    SetRegisterEngineModulesFunction(&RegisterEngineModules);
}

void SetInternalCallRegistration(void (*registerAll)())
{
    s_RegisterInternalCalls = registerAll;
}

void RegisterInternalCalls()
{
    if (s_RegisterInternalCalls != nullptr)
        s_RegisterInternalCalls();
}
