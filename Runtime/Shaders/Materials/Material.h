#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Shaders/Shader.h"

// A material: the shader it draws with and how it is hidden.
class Material
{
public:
    Material(int hideFlags, Shader* shader) : m_HideFlags(hideFlags), m_Shader(shader) {}

    int GetHideFlags() const { return m_HideFlags; }
    Shader* GetShader() const { return m_Shader; }
    void SetShader(Shader* shader) { m_Shader = shader; }

private:
    int m_HideFlags;
    Shader* m_Shader;
};

Material* CreateMaterialObject(int hideFlags, MemLabelIdentifier label);
void DestroyMaterialObject(Material* material);

// The shader drawn in place of one that failed ("Internal-ErrorShader.shader"); null until loaded.
Shader* GetErrorShader();
void SetErrorShader(Shader* shader);

// False for a material drawn with the error shader: render code skips its work.
bool HasUsableShader(const Material* material);
