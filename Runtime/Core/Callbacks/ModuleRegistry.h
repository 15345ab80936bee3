#pragma once

#include "Runtime/Core/Callbacks/CallbackList.h"

// The lists through which the statically linked engine modules plug their initialisation and
// clean-up into engine start and shutdown.
struct ModuleRegistry
{
    ModuleRegistry();

    // Created on first call (label Manager, alignment 16), freed by the runtime cleanup.
    static ModuleRegistry& Get();
    // Registers the modules, runs the runtime initialisations they added and raises
    // afterRegistration, once.
    static void RegisterModulesOnce(ModuleRegistry& registry);

    CallbackList<> initializeModules;                // 0
    CallbackList<> moduleRegistered;                 // 1: every module adds an empty function
    CallbackList<> cleanupModules;                   // 2
    CallbackList<ModuleRegistry&> afterRegistration; // 3
    bool registered;
};

// The engine's module registration step (each module registers into lists 0 to 2). It belongs to the
// object model; it installs it here at start-up.
typedef void (*RegisterEngineModulesFunction)();
void SetRegisterEngineModulesFunction(RegisterEngineModulesFunction function);
