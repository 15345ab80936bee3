#include "Runtime/Shaders/Materials/DefaultMaterials.h"

#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace
{
Material* s_DefaultMaterial = nullptr;
Material* s_StencilWriteMaterial = nullptr;
Material* s_MissingMaterial = nullptr;
int32_t s_DefaultMaterialID = 0;
int32_t s_StencilWriteMaterialID = 0;
int32_t s_MissingMaterialID = 0;

// Found once by name (an old built-in name through its rename), else drawn with the error shader.
Material* GetNamedMaterial(Material*& slot, int32_t& instanceID, const char* shaderName)
{
    if (slot != nullptr)
        return slot;
    ScriptMapper* mapper = GetScriptMapperIfExists();
    Shader* shader =
        mapper != nullptr ? mapper->FindShader(core::string(shaderName, kMemTempAlloc)) : nullptr;
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    slot = Material::CreateMaterial(shader, kDefaultMaterialHideFlags);
    instanceID = slot != nullptr ? slot->GetInstanceID() : 0;
    return slot;
}

// Shutdown may have destroyed it with every other object already.
void Forget(Material*& material, int32_t& instanceID)
{
    if (material != nullptr && Object::FindInstanceIDInMap(instanceID) == material)
        Object::DestroyAndFree(material);
    material = nullptr;
    instanceID = 0;
}

// Empty material slots of renderers draw with it; it has no shader, so it is built at its first use.
void InitializeMaterialClass()
{
    if (s_MissingMaterial != nullptr)
        return;
    s_MissingMaterial =
        static_cast<Material*>(Object::CreateObjectOfType(Material::GetClassTypeRecord(), 0, kMemBaseObject));
    if (s_MissingMaterial != nullptr)
    {
        s_MissingMaterialID = s_MissingMaterial->GetInstanceID();
        s_MissingMaterial->SetHideFlags(kDefaultMaterialHideFlags);
        s_MissingMaterial->GetSharedMaterialData();
    }
}

void CleanupMaterialClass()
{
    Forget(s_DefaultMaterial, s_DefaultMaterialID);
    Forget(s_StencilWriteMaterial, s_StencilWriteMaterialID);
    Forget(s_MissingMaterial, s_MissingMaterialID);
}
} // namespace

PLIMO_REGISTER_CLASS(Material, 21, .postInitializer = &InitializeMaterialClass,
                     .cleanup = &CleanupMaterialClass);

Material* Material::GetDefaultMaterial()
{
    return GetNamedMaterial(s_DefaultMaterial, s_DefaultMaterialID, "Standard");
}

Material* Material::GetStencilWriteMaterial()
{
    return GetNamedMaterial(s_StencilWriteMaterial, s_StencilWriteMaterialID, "Hidden/Internal-StencilWrite");
}

Material* Material::GetMissingMaterial()
{
    return s_MissingMaterial;
}
