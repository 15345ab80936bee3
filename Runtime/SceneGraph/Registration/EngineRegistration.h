#pragma once

#include <cstdint>

// The engine modules' start-up and shut-down callbacks. A module's bodies belong to its own subsystem,
// which installs them into its slot before engine start; an empty slot registers functions that do nothing.
enum EngineModule : int
{
    kModulePhysicsScriptTypes = 0,
    kModuleKinevraAnimation,
    kModuleAudio,
    kModuleCloudWebServices,
    kModuleParticles,
    kModulePhysics,
    kModuleTerrain,
    kModuleTextRendering,
    kModuleConnectServices,
    kModuleIMGUI,
    kModuleMediaLoading,
    kModuleWebRequests,
    kModuleJSONSerialization,
    kModuleImageDecoders,
    kEngineModuleCount,
};
typedef void (*EngineModuleFunction)();
void SetEngineModuleCallbacks(EngineModule module, EngineModuleFunction initialize,
                              EngineModuleFunction cleanup);
struct ModuleRegistry;
// Registers the fourteen modules into the module registry, in order.
void RegisterEngineModules();
void RegisterEngineModulesInto(ModuleRegistry& registry);
// Makes ModuleRegistry::RegisterModulesOnce use RegisterEngineModules.
void InstallEngineModuleRegistration();

// Internal calls of the managed interface: the scripting bridge installs the function that registers
// them; its runtime start calls RegisterInternalCalls once, before any managed code runs.
void SetInternalCallRegistration(void (*registerAll)());
void RegisterInternalCalls();
