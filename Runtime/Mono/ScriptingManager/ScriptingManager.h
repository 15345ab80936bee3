#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

struct TypeRecord;

// The owner of the scripting side of the player: the loaded script assemblies and the managed class
// that wraps engine objects of each engine type.
class ScriptingManager
{
public:
    explicit ScriptingManager(MemLabelIdentifier label);

    ScriptingManager(const ScriptingManager&) = delete;
    ScriptingManager& operator=(const ScriptingManager&) = delete;

    // The loaded image of each script assembly, in the order of their names; null where an assembly
    // is missing.
    void SetAssemblyImages(const ScriptingImagePtr* images, int count);
    int GetAssemblyCount() const { return static_cast<int>(m_AssemblyImages.size()); }
    // Null out of range.
    ScriptingImagePtr GetAssemblyImage(int index) const;

    // Pairs every engine type derived from Object with the managed class of its own name or, failing
    // that, of its nearest base type's name, found in "PlimoEngine.dll".
    void BuildEngineTypeTables();
    // The table entry for the type's runtime type index; null when none.
    ScriptingClassPtr GetScriptingClassOfEngineType(const TypeRecord* type) const;

private:
    dynamic_array<ScriptingImagePtr> m_AssemblyImages;
    dynamic_array<ScriptingClassPtr> m_EngineTypeClasses;
};

// Null while scripting has not started.
ScriptingManager* GetScriptingManagerPtr();
void SetScriptingManager(ScriptingManager* manager);
