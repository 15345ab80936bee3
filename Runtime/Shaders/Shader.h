#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"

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

struct StoredPlatformBlobs;

// One shader asset: its stored description and the program blob of the running platform are read from
// the data files, built into a shader-lab shader after loading and then freed.
class Shader : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(Shader, NamedObject)
public:
    Shader(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Shader() override;

    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void PostLoadThreaded() override { ThreadedPostLoad(); }
    const char* GetName() const override { return m_ShaderName.c_str(); }
    void SetName(const char* name) override { m_ShaderName = name; }
    const core::string& GetNameString() const { return m_ShaderName; }

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The stored fields after the name. Written blobs come from the tools that build them; the engine
    // writes none.
    template <class TransferFunction>
    void TransferShaderFields(TransferFunction& transfer, const StoredPlatformBlobs* writtenBlobs);

    // Made by engine code: allocated, given an instance id and named.
    static Shader* CreateFromCode(const char* name, MemLabelIdentifier label = kMemShader);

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

    // The shader-lab shader's active sub-shader; 0 without one.
    int GetActiveSubShaderIndex() const;
    // The first sub-shader whose tags map the name to the value; -1 when none does.
    int FindSubShaderWithTagValue(int32_t tagNameID, int32_t tagValueID) const;
    // A named dependency ("AddPassShader", "BillboardShader"): the shader it names, or null.
    Shader* GetDependency(const core::string& dependencyName);
    static int GetGlobalMaximumLOD();

    // The error shader's shader-lab shader, drawn by shaders that cannot run; null before it is loaded.
    static ShaderLab::RuntimeShader* GetDefaultShaderLabShader();
    // Graphics start-up: the error shader from the built-in resources, and its shader-lab shader as the
    // default one. Shutdown forgets both.
    static Shader* LoadDefaultShaders();
    static void UnloadDefaultShaders();
    // The shader render-texture clears draw with, from the built-in resources.
    static Shader* GetClearShader();
    // Once per frame on the main thread: shaders whose variants failed while drawing are examined
    // again, and those left with nothing usable move to the default shader-lab shader.
    static void ProcessPendingShaderChanges();

    // The native side of the scripts' Shader.PropertyToID: -1 for a null string.
    static int32_t PropertyToID(const UTF16String* name);

    // The shader drawn in place of one whose programs cannot run: fetched once from the built-in
    // resources, or the one installed; null when neither exists.
    static Shader* GetErrorShader();
    // The error shader when fetched or installed already; never loads it.
    static Shader* GetLoadedErrorShader();
    static void SetErrorShader(Shader* shader);
    // Shaders whose programs failed; drained by the shader system. A null shader queues instance id 0.
    static void QueueForRevalidation(Shader* shader);
    static void QueueForReplacement(Shader* shader);
    static dynamic_array<int>& GetRevalidationQueue();
    static dynamic_array<int>& GetReplacementQueue();

    // One shader's instance ID with a value its reader derived from that shader's shader-lab form (main
    // thread). Whenever that form is freed, the value becomes -1 and the reader derives it again.
    struct OneEntryCache
    {
        int32_t instanceID = 0;
        int32_t value = -1;
    };
    static OneEntryCache& GetOneEntryCache();
    // A shader by name. Baked: only among the given dependencies, where an old built-in name matches the
    // shader carrying its new one. Otherwise through the shader name map, and the shader found is
    // recorded among the dependencies. A found shader still waiting for its build is built first.
    static Shader* FindDependencyShader(const core::string& name, dynamic_array<Shader*>& dependencies,
                                        bool baked);

    // The decompressed program blob of the running platform; entries are read while programs are made.
    dynamic_array<uint8_t>& GetProgramBlob() { return m_ProgramBlob; }
    const dynamic_array<uint8_t>& GetProgramBlob() const { return m_ProgramBlob; }

    // A shader-lab sub-program for one stored variant, or null when the variant does not run here
    // (another hardware tier, an unusable program type, too many textures or random-write targets).
    // Code kept in the owner's program blob is read from there, into entryStorage when given (a record
    // the caller keeps across the variants it creates). The owner may be null.
    static ShaderLab::SubProgram* CreateSubProgram(const SerializedSubProgram& serialized,
                                                   dynamic_array<int32_t>* passProgramPropertyIDs,
                                                   Shader* owner,
                                                   SerializedSubProgram* entryStorage = nullptr);
    static bool IsGpuProgramTypeUsable(int32_t programType);

    // The shader-lab shader of a stored description, or null (with its console lines, unless the
    // description silences them) when no sub-shader is left to run. Unbaked shaders forget their
    // dependencies first and find them by name.
    static ShaderLab::RuntimeShader* CreateShaderLabShader(const SerializedShader& parsed,
                                                           dynamic_array<Shader*>& dependencies, bool baked,
                                                           Shader* owner);
    // entryStorage: the record blob entries are read into, one for the whole shader.
    static ShaderLab::SubShader* BuildSubShader(const SerializedSubShader& serialized,
                                                dynamic_array<Shader*>& dependencies, bool baked,
                                                Shader* owner, SerializedSubProgram& entryStorage);
    // Null for a deferred pass on a device without deferred shading.
    static ShaderLab::Pass* BuildPass(const SerializedPass& serialized, Shader* owner,
                                      SerializedSubProgram& entryStorage);
    static ShaderLab::Pass* BuildGrabPass(const SerializedPass& serialized);
    static void ConvertPassState(const SerializedShaderState& serialized, ShaderLab::PassState& state,
                                 dynamic_array<int32_t>& passProgramPropertyIDs);
    // One reference for the caller.
    static ShaderLab::Program* BuildStageProgramList(const SerializedProgram& serialized, int stage,
                                                     int32_t gpuProgramID,
                                                     dynamic_array<int32_t>* passProgramPropertyIDs,
                                                     Shader* owner, SerializedSubProgram& entryStorage);

private:
    void ReleaseShaderLabShader();
    void FindShadowCasterPass();
    // After a build, and at construction: the shader-lab shader picks its sub-shaders and the
    // shadow-caster pass is found.
    void FinishBuild();
    // The error shader's shader-lab shader becomes the default one.
    static void AdoptDefaultShaderLabShader();
    void Revalidate(dynamic_array<int>& replace);

    core::string m_ShaderName;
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
