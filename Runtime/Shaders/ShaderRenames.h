#pragma once

#include "Runtime/Core/Strings/CoreString.h"

// Old names of built-in shaders that are still accepted: the new name of the first row whose old name
// equals the given one exactly (case and leading spaces count), or null.
const char* GetRenamedShaderName(const core::string& name);
