#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class Material;
class Shader;
class TerrainData;
struct TerrainColor32;

// The shader names a material type draws with.
struct TerrainShaderNames
{
    const char* firstPass;
    const char* addPass;
    const char* baseMap;
};

// A terrain's hidden materials: up to eight splat passes of four layers each for near patches, and the
// base-map material for far ones.
class TerrainSplatMaterials
{
public:
    static constexpr int32_t kMaxPasses = 8;

    TerrainSplatMaterials() = default;
    ~TerrainSplatMaterials() { Clear(); }
    TerrainSplatMaterials(const TerrainSplatMaterials&) = delete;
    TerrainSplatMaterials& operator=(const TerrainSplatMaterials&) = delete;

    // Null for material types without names (above 3).
    static const TerrainShaderNames* GetShaderNames(int32_t materialType);

    // Shaders resolved again when the names or the template's shader change, then every material's
    // textures and layer values written.
    void Update(TerrainData* data, Material* materialTemplate, const TerrainShaderNames* names,
                const TerrainColor32& legacySpecular, float legacyShininess);
    void FillMaterialList(dynamic_array<Material*>& out) const;
    Material* GetBaseMapMaterial() const { return m_BaseMapMaterial; }
    Material* GetPassMaterial(int32_t pass) const { return m_PassMaterials[pass]; }
    Shader* GetFirstPassShader() const { return m_FirstPassShader; }
    Shader* GetAddPassShader() const { return m_AddPassShader; }
    Shader* GetBaseMapShader() const { return m_BaseMapShader; }
    uint32_t GetPropertyFlags() const { return m_PropertyFlags; }
    const TerrainShaderNames* GetCurrentShaderNames() const { return m_ShaderNames; }
    void Clear();

private:
    int32_t m_TemplateVersion = -1;
    int32_t m_TemplateShader = 0;
    const TerrainShaderNames* m_ShaderNames = nullptr;
    Material* m_PassMaterials[kMaxPasses] = {};
    Material* m_BaseMapMaterial = nullptr;
    uint32_t m_PropertyFlags = 0;
    Shader* m_BaseMapShader = nullptr;
    Shader* m_FirstPassShader = nullptr;
    Shader* m_AddPassShader = nullptr;

    void ResolveShaders(Material* materialTemplate, const TerrainShaderNames& names);
    void ComputePropertyFlags(Material* materialTemplate);
    void UpdatePassMaterials(TerrainData* data, Material* materialTemplate, bool templateChanged);
    void UpdateBaseMapMaterial(TerrainData* data, Material* materialTemplate, bool templateChanged);
};
