#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabLightMode.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabTags.h"

#include <cstdint>

class Shader;
class ShaderPropertySheet;

namespace ShaderLab
{
class SubShader;

struct ShaderDependency
{
    core::string name;
    core::string shaderName;
};

// The drawable form of a loaded shader: its sub-shaders (own ones, then fallback copies), the choice
// among them and what is derived from the chosen one.
class RuntimeShader
{
public:
    RuntimeShader();
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    // Takes ownership.
    void AddSubShader(SubShader* subShader);
    // The shader's own name is what messages quote; dependencies are the shaders it was built with.
    void ResolveFallback(const core::string& shaderName, dynamic_array<Shader*>& dependencies, bool baked);
    void ResolveDependencies(const core::string& shaderName, dynamic_array<Shader*>& dependencies,
                             bool baked);
    void RemoveUnsupportedSubShaders();
    // Returns whether any sub-shader was removed; after post-load the choice is then made again, so no
    // index is stale.
    bool PruneSubShaders(const Shader* shader = nullptr);
    void PostLoad(const Shader* shader);

    ShaderTagID GetTag(ShaderTagID name, bool activeOnly) const;
    int GetSubShaderQueue(int index) const;
    const core::string* FindDependency(const core::string& name) const;

    void PrepareStateObjects(uint32_t key, const ShaderPropertySheet* local,
                             const ShaderPropertySheet* global);
    uint32_t ComputeStateValuesHash(const ShaderPropertySheet* local,
                                    const ShaderPropertySheet* global) const;

    int GetSubShaderCount() const { return static_cast<int>(m_SubShaders.size()); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[index]; }
    int GetRemovedSubShaderCount() const { return static_cast<int>(m_Removed.size()); }
    int GetActiveSubShaderIndex() const { return m_Active; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[m_Active]; }
    int GetBestSubShaderIndex(int category) const { return m_Best[category]; }
    int GetQueue() const { return m_Queue; }
    int GetMaximumLOD() const { return m_MaximumLOD; }
    bool IgnoresProjector() const { return m_IgnoreProjector; }
    int GetDisableBatching() const { return m_DisableBatching; }
    bool HasLitPath() const { return m_LitPath; }
    const dynamic_array<int32_t>& GetStatePropertyIDs() const { return m_StatePropertyIDs; }

    // Takes one reference; the shader releases it on destruction.
    void SetDefaultProperties(ShaderPropertySheet* sheet);
    ShaderPropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }

    core::string name;
    core::string customEditorName;
    core::string fallbackName;
    dynamic_array<ShaderDependency> dependencies;

private:
    void ChooseSubShaders(const Shader* shader);

    dynamic_array<SubShader*> m_SubShaders;
    dynamic_array<SubShader*> m_Removed;
    int m_Best[kCategoryCount];
    int m_Active = 0;
    int m_Queue = 2000;
    int m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    int m_DisableBatching = 0;
    bool m_LitPath = false;
    bool m_PostLoaded = false;
    dynamic_array<int32_t> m_StatePropertyIDs;
    ShaderPropertySheet* m_DefaultProperties = nullptr;
};
} // namespace ShaderLab
