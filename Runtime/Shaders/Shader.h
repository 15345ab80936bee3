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
    // Owned when the shader built it (PostLoad); one given here stays its giver's.
    ShaderLab::RuntimeShader* GetShaderLabShader() const { return m_ShaderLabShader; }
    void SetShaderLabShader(ShaderLab::RuntimeShader* shader);

    // The stored description a read fills; after the build has freed it, a fresh empty one, so a later
    // transfer never touches freed memory.
    SerializedShader& GetParsedForm();
    dynamic_array<Shader*>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }

    // Loading thread: a shader still on the default shader-lab shader is marked for building.
    void ThreadedPostLoad();
    // Main thread: builds the shader-lab shader from the description and program blob, frees both,
    // and falls back to the default shader-lab shader when nothing can run.
    void PostLoad();
    bool NeedsBuild() const { return m_NeedsBuild; }
    // The pass a sub-shader casts shadows with and its index in its sub-shader; null and 0 when the
    // sub-shader casts none.
    ShaderLab::Pass* GetShadowCasterPass(int subShaderIndex, int* passIndex) const;

    // The error shader's shader-lab shader, drawn by shaders that cannot run; null before it is loaded.
    static ShaderLab::RuntimeShader* GetDefaultShaderLabShader();
    // Once per frame on the main thread: shaders whose variants failed while drawing are examined
    // again, and those left with nothing usable move to the default shader-lab shader.
    static void ProcessPendingShaderChanges();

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
    void ReleaseShaderLabShader();
    void FindShadowCasterPass();
    void Revalidate(dynamic_array<int>& replace);

    core::string m_Name;
    int m_InstanceID;
    ShaderLab::RuntimeShader* m_ShaderLabShader = nullptr;
    bool m_OwnsShaderLabShader = false;
    ShaderLab::Pass* m_ShadowCasterPass = nullptr;
    int m_ShadowCasterPassIndex = 0;
    dynamic_array<uint8_t> m_ProgramBlob;
    dynamic_array<Shader*> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsBuild = false;
    SerializedShader* m_ParsedForm = nullptr;
};
