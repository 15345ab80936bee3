#include "Runtime/Shaders/Materials/Material.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
Shader* s_ErrorShader = nullptr;
} // namespace

Material* CreateMaterialObject(int hideFlags, MemLabelIdentifier label)
{
    return PLIMO_NEW(Material, label)(hideFlags, nullptr);
}

void DestroyMaterialObject(Material* material)
{
    PLIMO_DELETE(material, kMemMaterial);
}

Shader* GetErrorShader()
{
    return s_ErrorShader;
}

void SetErrorShader(Shader* shader)
{
    s_ErrorShader = shader;
}

bool HasUsableShader(const Material* material)
{
    return material != nullptr &&
           (material->GetShader() == nullptr || material->GetShader() != s_ErrorShader);
}
