/*
 * Takes the dimension over from the serialized property and turns the default texture's name into
 * an integer property id.
 */
#include "Runtime/Shaders/ShaderLab/DefaultTextureDesc.h"

#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Serialized/SerializedProperty.h"

namespace ShaderLab
{
DefaultTextureDesc::DefaultTextureDesc(const SerializedTextureProperty& property)
    : texDim(property.m_TexDim), defaultName(FastPropertyName::IDFromString(property.m_DefaultName.c_str()))
{
}
} // namespace ShaderLab
