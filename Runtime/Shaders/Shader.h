#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class UTF16String;
struct SerializedPass;
struct SerializedProgram;
struct SerializedShader;
struct SerializedShaderState;
struct SerializedSubProgram;
struct SerializedSubShader;

namespace ShaderLab
{
class Pass;
class PassState;
class Program;
class RuntimeShader;
class SubProgram;
class SubShader;
} // namespace ShaderLab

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
    // A shader by name. Baked: only among the given dependencies. Otherwise the dependencies, then every
    // live shader. Old built-in names match the shader carrying their new name.
    static Shader* FindDependencyShader(const core::string& name, const dynamic_array<Shader*>& dependencies,
                                        bool baked);

    // The decompressed program blob of the running platform; entries are read while programs are made.
    dynamic_array<uint8_t>& GetProgramBlob() { return m_ProgramBlob; }
    const dynamic_array<uint8_t>& GetProgramBlob() const { return m_ProgramBlob; }

    // A shader-lab sub-program for one stored variant, or null when the variant does not run here
    // (another hardware tier, an unusable program type, too many textures or random-write targets).
    // Code kept in the owner's program blob is read from there. The owner may be null.
    static ShaderLab::SubProgram* CreateSubProgram(const SerializedSubProgram& serialized,
                                                   dynamic_array<int32_t>* passProgramPropertyIDs,
                                                   Shader* owner);
    static bool IsGpuProgramTypeUsable(int32_t programType);

    // The shader-lab shader of a stored description, or null (with its console lines, unless the
    // description silences them) when no sub-shader is left to run. Unbaked shaders forget their
    // dependencies first and find them by name.
    static ShaderLab::RuntimeShader* CreateShaderLabShader(const SerializedShader& parsed,
                                                           dynamic_array<Shader*>& dependencies, bool baked,
                                                           Shader* owner);
    static ShaderLab::SubShader* BuildSubShader(const SerializedSubShader& serialized,
                                                const dynamic_array<Shader*>& dependencies, bool baked,
                                                Shader* owner);
    // Null for a deferred pass on a device without deferred shading.
    static ShaderLab::Pass* BuildPass(const SerializedPass& serialized, Shader* owner);
    static ShaderLab::Pass* BuildGrabPass(const SerializedPass& serialized);
    static void ConvertPassState(const SerializedShaderState& serialized, ShaderLab::PassState& state,
                                 dynamic_array<int32_t>& passProgramPropertyIDs);
    // One reference for the caller.
    static ShaderLab::Program* BuildStageProgramList(const SerializedProgram& serialized, int stage,
                                                     int32_t gpuProgramID,
                                                     dynamic_array<int32_t>* passProgramPropertyIDs,
                                                     Shader* owner);

private:
    core::string m_Name;
    int m_InstanceID;
    ShaderLab::RuntimeShader* m_ShaderLabShader = nullptr;
    dynamic_array<uint8_t> m_ProgramBlob;
};
