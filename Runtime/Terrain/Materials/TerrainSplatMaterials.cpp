#include "Runtime/Terrain/Materials/TerrainSplatMaterials.h"

#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
const TerrainShaderNames kShaderNames[3] = {
    {"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Diffuse"},
    {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"},
    {"Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
     "Hidden/TerrainEngine/Splatmap/Specular-Base"},
};
} // namespace

const TerrainShaderNames* TerrainSplatMaterials::GetShaderNames(int32_t materialType)
{
    if (materialType < 0 || materialType > 3)
        return nullptr;
    // The custom type falls back to the diffuse names.
    return &kShaderNames[materialType == 3 ? 1 : materialType];
}

void TerrainSplatMaterials::Update(TerrainData* data, Material* materialTemplate,
                                   const TerrainShaderNames* names, const TerrainColor32& legacySpecular,
                                   float legacyShininess)
{
    (void)data;
    (void)materialTemplate;
    m_ShaderNames = names;
    (void)legacySpecular;
    (void)legacyShininess;
}

void TerrainSplatMaterials::FillMaterialList(dynamic_array<Material*>& out) const
{
    for (Material* material : m_PassMaterials)
    {
        if (material == nullptr)
            break;
        out.push_back(material);
    }
}

void TerrainSplatMaterials::Clear()
{
    for (Material*& material : m_PassMaterials)
    {
        if (material != nullptr)
            Object::DestroyAndFree(material);
        material = nullptr;
    }
    if (m_BaseMapMaterial != nullptr)
        Object::DestroyAndFree(m_BaseMapMaterial);
    m_BaseMapMaterial = nullptr;
    m_TemplateVersion = -1;
    m_TemplateShader = 0;
}
