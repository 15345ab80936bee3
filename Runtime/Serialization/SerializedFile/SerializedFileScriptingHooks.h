#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstddef>

class Object;

// What reading serialized files asks of the scripting bridge, which sits above this layer and fills
// these in when it starts. Until then script components have no managed data and no known script.
struct SerializedFileScriptingHooks
{
    // The class name (with namespace) of a script component's script; false when it is not found.
    bool (*getScriptClassName)(Object& behaviour, core::string* name) = nullptr;
    // The field data of a script component's managed instance; false when it has none.
    bool (*getManagedInstanceRange)(Object& behaviour, const void** start, size_t* size) = nullptr;
};

void SetSerializedFileScriptingHooks(const SerializedFileScriptingHooks& hooks);
const SerializedFileScriptingHooks& GetSerializedFileScriptingHooks();
