#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// The default of a texture property as a shader stores it.
struct SerializedTextureProperty
{
    core::string m_DefaultName{kMemShader};
    int32_t m_TexDim = 0;
};

// One property a shader declares, with its default value.
struct SerializedProperty
{
    core::string m_Name{kMemShader};
    core::string m_Description{kMemShader};
    dynamic_array<core::string> m_Attributes{kMemShader};
    int32_t m_Type = 0;
    uint32_t m_Flags = 0;
    float m_DefValue[4] = {};
    SerializedTextureProperty m_DefTexture;
};
