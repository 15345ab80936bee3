#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class UTF16String;

namespace ShaderLab
{
class RuntimeShader;
}

// A shader as materials refer to it; the shader system fills it in as it arrives.
class Shader
{
public:
    explicit Shader(const char* name, int instanceID = 0);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    const core::string& GetName() const { return m_Name; }
    int GetInstanceID() const { return m_InstanceID; }
    // Not owned here: whoever builds the tree owns it.
    ShaderLab::RuntimeShader* GetShaderLabShader() const { return m_ShaderLabShader; }
    void SetShaderLabShader(ShaderLab::RuntimeShader* shader) { m_ShaderLabShader = shader; }

    // The native side of the scripts' Shader.PropertyToID: -1 for a null string.
    static int32_t PropertyToID(const UTF16String* name);

    // The shader drawn in place of one whose programs cannot run; null until graphics start-up sets it.
    static Shader* GetErrorShader();
    static void SetErrorShader(Shader* shader);
    // Shaders whose programs failed; drained by the shader system. A null shader queues instance id 0.
    static void QueueForRevalidation(Shader* shader);
    static void QueueForReplacement(Shader* shader);
    static dynamic_array<int>& GetRevalidationQueue();
    static dynamic_array<int>& GetReplacementQueue();
    // A shader by exact name: among the given dependencies first, then every live shader.
    static Shader* FindDependencyShader(const core::string& name, const dynamic_array<Shader*>& dependencies,
                                        bool baked);

private:
    core::string m_Name;
    int m_InstanceID;
    ShaderLab::RuntimeShader* m_ShaderLabShader = nullptr;
};
