#pragma once

#include <cstdint>

class Component;
struct TypeRecord;

// What the component rules need of script components and script classes. The scripting bridge is a
// higher layer and installs these; until then no script class is known and no component is a script.
// Script classes and script objects are opaque handles.
struct ScriptComponentAccess
{
    // The script component class; null while scripting is not installed.
    const TypeRecord* scriptComponentType = nullptr;

    void* (*findScriptClassByName)(const char* name) = nullptr;
    // The script object of a class, or null.
    void* (*getScriptObject)(void* scriptClass) = nullptr;
    // 0 usable, -1 not compiled, -3 file name mismatch, -4 abstract, -5 interface, -6 generic.
    int (*getScriptStatus)(void* scriptObject) = nullptr;
    bool (*isEditorScript)(void* scriptObject) = nullptr;
    const char* (*getScriptClassName)(void* scriptObject) = nullptr;

    const char* (*getClassName)(void* scriptClass) = nullptr;
    const char* (*getClassNamespace)(void* scriptClass) = nullptr;
    bool (*isSubclassOf)(void* scriptClass, void* baseClass) = nullptr;
    // The class in the ancestry that carries the disallow-multiple attribute, or null.
    void* (*getDisallowMultipleClass)(void* scriptClass) = nullptr;
    // Types named by the class's require-component attributes, in attribute order; returns the count.
    int (*getRequiredTypes)(void* scriptClass, void** out, int capacity) = nullptr;
    // The scripting class standing for a native class, or null.
    void* (*getScriptingClassOfNativeType)(const TypeRecord* type) = nullptr;

    // The script class of a script component, or null.
    void* (*getComponentScriptClass)(Component* component) = nullptr;
    // Sets the component's script from the script object when given, else from the class.
    void (*setScript)(Component* component, void* scriptObject, void* scriptClass) = nullptr;
    bool (*isBeingDestroyed)(Component* component) = nullptr;
    // The script's display name; " (Script)" is added by the caller.
    const char* (*getDisplayName)(Component* component) = nullptr;
    // Full name of the component's script class.
    const char* (*getFullClassName)(Component* component) = nullptr;
};

void SetScriptComponentAccess(const ScriptComponentAccess& access);
const ScriptComponentAccess& GetScriptComponentAccess();
