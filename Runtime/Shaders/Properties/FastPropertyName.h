#pragma once

#include "Runtime/Shaders/Shader.h"

#include <cstdint>

class UTF16String;

// A shader property name turned into a small integer once, so property sheets compare integers.
// The same name always gives the same id for the life of the process; ids start at 0.
struct FastPropertyName
{
    int32_t index = -1;

    void Init(const char* name);
    // The name an id was made from; null for an id no name was given.
    static const char* GetName(int32_t index);
};
