/*
 * Runs the engine's module registration once and holds the single registry whose callback lists it
 * fills. RegisterModulesOnce calls the installed function pointer, then the runtime
 * initialisations, then the afterRegistration callbacks. SetRegisterEngineModulesFunction has to
 * come before the first RegisterModulesOnce, because the flag set at its end makes later calls
 * return at once.
 */
#include "Runtime/Core/Callbacks/ModuleRegistry.h"

#include "Runtime/Core/Initialization/RuntimeRegisteredGlobal.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <functional>
#include <set>

namespace
{
RegisterEngineModulesFunction s_RegisterEngineModules = nullptr;

typedef std::set<core::string, std::less<core::string>, StlLabelAllocator<core::string, kMemManager>>
    EngineStringSet;

// An engine-wide string set made at runtime initialisation; nothing fills it yet.
RuntimeRegisteredGlobal<EngineStringSet> s_EngineStringSet("", "", kRuntimeGlobalCreateAtInitialization, 0,
                                                           kMemManager, 16);
RuntimeRegisteredGlobal<ModuleRegistry> s_ModuleRegistry("", "", kRuntimeGlobalCreateOnDemand, 0, kMemManager,
                                                         16);
} // namespace

ModuleRegistry::ModuleRegistry() : registered(false)
{
    initializeModules.Clear();
    moduleRegistered.Clear();
    cleanupModules.Clear();
    afterRegistration.Clear();
}

ModuleRegistry& ModuleRegistry::Get()
{
    return s_ModuleRegistry.Get();
}

void ModuleRegistry::RegisterModulesOnce(ModuleRegistry& registry)
{
    if (registry.registered)
        return;
    // With no function installed this step is skipped, yet the registry still ends up marked as
    // registered.
    if (s_RegisterEngineModules != nullptr)
        s_RegisterEngineModules();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    registry.afterRegistration.Invoke(registry);
    registry.registered = true;
}

void SetRegisterEngineModulesFunction(RegisterEngineModulesFunction function)
{
    s_RegisterEngineModules = function;
}
