#pragma once

#include <cstdint>

class UTF16String;

class Shader
{
public:
    // The native side of the scripts' Shader.PropertyToID: -1 for a null string.
    static int32_t PropertyToID(const UTF16String* name);
};
