#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"

// The player's scripting manager: the script assemblies named by the global-manager file. Loading it
// finds their images among those compiled into the program and brings the scripting side up.
class MonoManager : public ScriptingManager
{
    PLIMO_DECLARE_OBJECT_CLASS(MonoManager, ScriptingManager)
public:
    MonoManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MonoManager() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Once per process: assemblies, the engine API's start-up calls, the class records and tables, the
    // log's stack traces, the script command tables, then the scripting-ready callbacks.
    void PostLoad(PostLoadMode mode) override;

    const dynamic_array<core::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    void SetAssemblyNames(const dynamic_array<core::string>& names) { m_AssemblyNames = names; }

    // Sizes the images to the names; each non-empty name takes the compiled-in image it names, or null.
    void LoadAssemblies();

private:
    dynamic_array<core::string> m_AssemblyNames;
};

MonoManager& GetMonoManager();
// Null before the global managers are loaded, or without scripting data.
MonoManager* GetMonoManagerPtr();

// The image of a compiled-in assembly: one whose name is the given name or, for a name ending in
// ".dll" or ".exe", whose file name is; null when the program has none. Nothing is read from disk.
ScriptingImagePtr FindCompiledAssemblyImage(const char* assemblyName);

// The script serialization's command tables, made as scripting comes up; it installs the function.
void SetTransferCommandTableInitializer(void (*initialize)());
