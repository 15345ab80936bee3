#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class UTF16String;

// A shader as materials refer to it; the shader system fills it in as it arrives.
class Shader
{
public:
    explicit Shader(const char* name) : m_Name(name, kMemShader) {}
    const core::string& GetName() const { return m_Name; }

    // The native side of the scripts' Shader.PropertyToID: -1 for a null string.
    static int32_t PropertyToID(const UTF16String* name);

private:
    core::string m_Name;
};
