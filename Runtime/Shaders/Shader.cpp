/*
 * Takes a shader from its loaded description to the shader-lab form it draws with, or to a shared
 * default form when its own cannot run. ThreadedPostLoad marks the shader, PostLoad builds the
 * form and frees the description and blob, and FinishBuild finds the shadow-caster pass. Failures
 * met while drawing are queued by instance id under a mutex, and ProcessPendingShaderChanges later
 * prunes or replaces those shaders. The default form comes from the error shader and is freed by
 * UnloadDefaultShaders, so ReleaseShaderLabShader leaves it alone.
 */
#include "Runtime/Shaders/Shader.h"

#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/UTF8.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Shaders/ShaderRenames.h"
#include "Runtime/Shaders/ShaderTransfer.h"

int32_t Shader::PropertyToID(const UTF16String* name)
{
    if (name == nullptr)
        return -1;
    const size_t units = name->length > 0 ? static_cast<size_t>(name->length) : 0;
    // A UTF-16 unit needs at most three UTF-8 bytes, so four per unit plus the terminator is
    // always enough: 2 units get 9 bytes. A negative length counts as zero.
    char* utf8 = static_cast<char*>(AllocateWithLabel(units * 4 + 1, 1, kMemTempAlloc));
    size_t bytes = 0;
    // Text that cannot be converted is looked up as an empty name, not as the part converted so
    // far.
    if (units != 0 && !UTF16ToUTF8(name->text, units, utf8, &bytes))
        bytes = 0;
    utf8[bytes] = '\0';
    const int32_t id = FastPropertyName::IDFromString(utf8);
    FreeWithLabel(utf8, kMemTempAlloc);
    return id;
}

PLIMO_REGISTER_CLASS(Shader, 48);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Shader)

namespace
{
// Installed by graphics start-up (or by hand); fetched lazily from the built-in resources otherwise.
Shader* s_ErrorShader = nullptr;
Shader* s_ClearShader = nullptr;
// The shared default form. ReleaseShaderLabShader tells it from a shader's own form by comparing
// pointers.
ShaderLab::RuntimeShader* s_DefaultShaderLabShader = nullptr;
// Whether the error shader built it, so that graphics shutdown frees it.
bool s_DefaultShaderLabShaderOwned = false;
// Render jobs queue shaders while selecting programs.
Mutex s_ShaderQueueMutex;

Shader* FetchBuiltinShader(const char* fileName)
{
    return GetBuiltinResourceManager().GetResource<Shader>(fileName);
}

// The queues hold instance ids because a shader may be destroyed between queueing and processing.
// Such an id, or the 0 queued for a null shader, gives null here and the callers skip it.
Shader* FindLiveShader(int instanceID)
{
    return instanceID != 0 ? ObjectCast<Shader>(Object::IDToPointer(instanceID)) : nullptr;
}
} // namespace

Shader::Shader(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_ShaderName(kMemShader), m_ProgramBlob(kMemShader),
      m_Dependencies(kMemShader)
{
    m_ParsedForm = PLIMO_NEW(SerializedShader, kMemShader)();
    ShaderLab::InitGlobalMaximumLOD();
    // Until it is built, a shader draws with the default form, which is null while no error shader
    // is installed.
    m_ShaderLabShader = GetDefaultShaderLabShader();
    // FinishBuild calls into the default form that other shaders share, so a shader created off
    // the main thread leaves this step to PostLoad.
    if (mode != kCreateObjectFromNonMainThread)
        FinishBuild();
}

Shader::~Shader()
{
    // The default shader-lab shader outlives it: shaders still draw with it until graphics shutdown.
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
    ReleaseShaderLabShader();
    if (m_ParsedForm != nullptr)
        PLIMO_DELETE(m_ParsedForm, kMemShader);
}

Shader* Shader::CreateFromCode(const char* name, MemLabelIdentifier label)
{
    Shader* shader = static_cast<Shader*>(Object::CreateObjectOfType(GetClassTypeRecord(), 0, label));
    if (shader != nullptr)
        shader->SetName(name);
    return shader;
}

void Shader::OnWillDestroy()
{
    // The destructor repeats this release. Both pointers are null by then, so nothing is freed
    // twice.
    ReleaseShaderLabShader();
    if (m_ParsedForm != nullptr)
    {
        PLIMO_DELETE(m_ParsedForm, kMemShader);
        m_ParsedForm = nullptr;
    }
    Material::RedirectMaterialsUsingShader(this);
}

void Shader::SetShaderLabShader(ShaderLab::RuntimeShader* shader)
{
    // Frees a form this shader built itself. The new one is then marked as not owned, so a later
    // release only drops the pointer.
    ReleaseShaderLabShader();
    m_ShaderLabShader = shader;
    m_OwnsShaderLabShader = false;
}

Shader::OneEntryCache& Shader::GetOneEntryCache()
{
    static OneEntryCache cache;
    return cache;
}

void Shader::ReleaseShaderLabShader()
{
    // The default form is skipped even when m_OwnsShaderLabShader is set, as it is on the error
    // shader that built it, because other shaders may still be drawing with it.
    if (m_ShaderLabShader != nullptr && m_ShaderLabShader != s_DefaultShaderLabShader)
    {
        OneEntryCache& cache = GetOneEntryCache();
        // The cached value was derived from the form about to go, so it is reset before the
        // delete. An entry for another shader stays valid.
        if (cache.instanceID == GetInstanceID())
            cache.value = -1;
        if (m_OwnsShaderLabShader)
            PLIMO_DELETE(m_ShaderLabShader, kMemShader);
    }
    m_ShaderLabShader = nullptr;
    m_OwnsShaderLabShader = false;
    // This pass belongs to the released form, so keeping the pointer would leave it dangling.
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

SerializedShader& Shader::GetParsedForm()
{
    if (m_ParsedForm == nullptr)
        m_ParsedForm = PLIMO_NEW(SerializedShader, kMemShader)();
    return *m_ParsedForm;
}

ShaderLab::RuntimeShader* Shader::GetDefaultShaderLabShader()
{
    // Only adopts from an error shader that is already there and never fetches one. The
    // constructor calls this, so a fetch here would recurse while the error shader itself is being
    // created.
    if (s_DefaultShaderLabShader == nullptr && s_ErrorShader != nullptr)
        AdoptDefaultShaderLabShader();
    return s_DefaultShaderLabShader;
}

void Shader::ThreadedPostLoad()
{
    // With no default form loaded both sides are null, and the shader is marked as well. A shader
    // that already has a form of its own keeps it.
    if (m_ShaderLabShader != GetDefaultShaderLabShader())
        return;
    m_ShaderLabShader = nullptr;
    m_OwnsShaderLabShader = false;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    m_NeedsBuild = true;
}

void Shader::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    PostLoad();
}

void Shader::PostLoad()
{
    // A shader can arrive here already built, because FindDependencyShader builds waiting
    // dependencies early. One without any form is built even if it was never marked.
    if (!m_NeedsBuild && m_ShaderLabShader != nullptr)
        return;
    // Cleared before the build, so that a dependency lookup leading back to this shader does not
    // start its build again. Two shaders that name each other would otherwise recurse without end.
    m_NeedsBuild = false;
    if (m_ShaderLabShader == GetDefaultShaderLabShader())
        m_ShaderLabShader = nullptr;
    ReleaseShaderLabShader();
    SerializedShader& parsed = GetParsedForm();
    // A description without a name leaves the name set earlier in place.
    if (!parsed.m_Name.empty())
        m_ShaderName = parsed.m_Name;
    // The build reads the description and, through the owner, the program blob, so both may be
    // freed only after it returns.
    ShaderLab::RuntimeShader* built = CreateShaderLabShader(parsed, m_Dependencies, m_ShaderIsBaked, this);
    PLIMO_DELETE(m_ParsedForm, kMemShader);
    m_ParsedForm = nullptr;
    m_ProgramBlob.clear_dealloc();
    if (built != nullptr)
    {
        m_ShaderLabShader = built;
        m_OwnsShaderLabShader = true;
    }
    else
    {
        ConsolePrintf("WARNING: Shader ");
        ConsolePrintf("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        // Ownership was already cleared by the release above, so the default form is held but not
        // owned. It may be null, which FinishBuild handles.
        m_ShaderLabShader = GetDefaultShaderLabShader();
    }
    FinishBuild();
}

void Shader::FinishBuild()
{
    if (m_ShaderLabShader == nullptr)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return;
    }
    // The form settles its sub-shaders first; the search after it stores a pass pointer and index
    // that depend on that list.
    m_ShaderLabShader->PostLoad(this);
    FindShadowCasterPass();
}
int Shader::GetActiveSubShaderIndex() const
{
    return m_ShaderLabShader != nullptr ? m_ShaderLabShader->GetActiveSubShaderIndex() : 0;
}

int Shader::FindSubShaderWithTagValue(int32_t tagNameID, int32_t tagValueID) const
{
    if (m_ShaderLabShader == nullptr)
        return -1;
    for (int i = 0; i < m_ShaderLabShader->GetSubShaderCount(); ++i)
    {
        const ShaderLab::TagMap& tags = m_ShaderLabShader->GetSubShader(i).tags;
        const auto found = tags.find(tagNameID);
        if (found != tags.end() && found->second == tagValueID)
            return i;
    }
    return -1;
}

// Looks up in two steps: the form maps the dependency's label, such as "BillboardShader", to a
// shader name, and that name is then resolved to a shader. For an unbaked shader the second step
// can add to m_Dependencies.
Shader* Shader::GetDependency(const core::string& dependencyName)
{
    const core::string* shaderName =
        m_ShaderLabShader != nullptr ? m_ShaderLabShader->FindDependency(dependencyName) : nullptr;
    if (shaderName == nullptr || shaderName->empty())
        return nullptr;
    return FindDependencyShader(*shaderName, m_Dependencies, m_ShaderIsBaked);
}

int Shader::GetGlobalMaximumLOD()
{
    return ShaderLab::GetGlobalMaximumLOD();
}

void Shader::FindShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_ShaderLabShader == nullptr)
        return;
    // The first match in sub-shader order wins, and its index counts within its own sub-shader. If
    // sub-shader 0 has three other passes and the caster is the third pass of sub-shader 1, the
    // index is 2, not 5.
    for (int s = 0; s < m_ShaderLabShader->GetSubShaderCount(); ++s)
    {
        const ShaderLab::SubShader& subShader = m_ShaderLabShader->GetSubShader(s);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            if (subShader.GetPass(p)->GetLightMode() == ShaderLab::kLightModeShadowCaster)
            {
                m_ShadowCasterPass = subShader.GetPass(p);
                m_ShadowCasterPassIndex = p;
                return;
            }
        }
    }
}

ShaderLab::Pass* Shader::GetShadowCasterPass(int subShaderIndex, int* passIndex) const
{
    *passIndex = 0;
    if (m_ShaderLabShader == nullptr || subShaderIndex < 0 ||
        subShaderIndex >= m_ShaderLabShader->GetSubShaderCount())
        return nullptr;
    const ShaderLab::SubShader& subShader = m_ShaderLabShader->GetSubShader(subShaderIndex);
    // A sub-shader that casts no shadows gets null even when another one has a shadow-caster pass.
    if (!subShader.CastsShadows())
        return nullptr;
    const int own = subShader.GetShadowCasterPassIndex();
    if (own < 0)
    {
        // Cast by a pass of another sub-shader, one appended from the fallback for example.
        *passIndex = m_ShadowCasterPassIndex;
        // The index belongs to the sub-shader that holds this pass, not to subShaderIndex, so the
        // two must not be combined to look the pass up.
        return m_ShadowCasterPass;
    }
    *passIndex = own;
    return subShader.GetPass(own);
}

// The caller makes sure that the form exists and is not the default one, since pruning changes it
// in place.
void Shader::Revalidate(dynamic_array<int>& replace)
{
    const bool hadShadowCaster = m_ShadowCasterPass != nullptr;
    m_ShaderLabShader->PruneSubShaders(this);
    // Pruning can remove the sub-shader that held the remembered pass, so the pass is searched for
    // again.
    if (hadShadowCaster)
        FindShadowCasterPass();
    // Goes into the caller's local list, so the shader is replaced in the same call and the locked
    // queue is not needed.
    if (m_ShaderLabShader->GetSubShaderCount() == 0)
        replace.push_back(GetInstanceID());
}

void Shader::ProcessPendingShaderChanges()
{
    dynamic_array<int> revalidate(kMemShader);
    dynamic_array<int> replace(kMemShader);
    {
        // Render jobs may still be queueing; the lists are taken whole and worked on outside the lock.
        Mutex::AutoLock lock(s_ShaderQueueMutex);
        revalidate.swap(GetRevalidationQueue());
        replace.swap(GetReplacementQueue());
    }
    // Leaves before the material redirect when nothing was queued.
    if (revalidate.empty() && replace.empty())
        return;
    ShaderLab::RuntimeShader* fallback = GetDefaultShaderLabShader();
    const auto find = FindLiveShader;
    // Must run before the replacement loop, because Revalidate appends to the list that loop
    // walks.
    for (int instanceID : revalidate)
    {
        Shader* shader = find(instanceID);
        if (shader != nullptr && shader->m_ShaderLabShader != nullptr &&
            shader->m_ShaderLabShader != fallback)
            shader->Revalidate(replace);
    }
    for (int instanceID : replace)
    {
        Shader* shader = find(instanceID);
        // An id can be listed twice, once queued directly and once added by Revalidate. The second
        // time the shader already holds the default form and is skipped.
        if (shader == nullptr || shader->m_ShaderLabShader == fallback)
            continue;
        shader->ReleaseShaderLabShader();
        shader->m_ShaderLabShader = fallback;
    }
    Material::RedirectMaterialsUsingShader(nullptr);
}

Shader* Shader::GetErrorShader()
{
    if (s_ErrorShader == nullptr)
    {
        // A failed fetch leaves the pointer null, so the next call tries again.
        s_ErrorShader = FetchBuiltinShader("Internal-ErrorShader.shader");
        // A default form can outlive the error shader it came from. It is then kept, and the newly
        // fetched shader does not replace it.
        if (s_ErrorShader != nullptr && s_DefaultShaderLabShader == nullptr)
            AdoptDefaultShaderLabShader();
    }
    return s_ErrorShader;
}

Shader* Shader::GetLoadedErrorShader()
{
    return s_ErrorShader;
}

// Null uninstalls the error shader, and the next GetErrorShader call fetches the built-in one.
void Shader::SetErrorShader(Shader* shader)
{
    s_ErrorShader = shader;
    s_DefaultShaderLabShader = nullptr;
    s_DefaultShaderLabShaderOwned = false;
    if (shader != nullptr)
        AdoptDefaultShaderLabShader();
}

// Needs an error shader to be set. The form stays attached to that shader, but the duty to free it
// is recorded here for UnloadDefaultShaders; a form the error shader was merely given is not freed
// there. If the error shader has no form yet, the default stays null and GetDefaultShaderLabShader
// tries again on its next call.
void Shader::AdoptDefaultShaderLabShader()
{
    s_DefaultShaderLabShader = s_ErrorShader->m_ShaderLabShader;
    s_DefaultShaderLabShaderOwned =
        s_DefaultShaderLabShader != nullptr && s_ErrorShader->m_OwnsShaderLabShader;
}

Shader* Shader::GetClearShader()
{
    if (s_ClearShader == nullptr)
        s_ClearShader = FetchBuiltinShader("Internal-Clear.shader");
    return s_ClearShader;
}

Shader* Shader::LoadDefaultShaders()
{
    // Its programs are made for the running device; without one it waits for its first use.
    if (!IsGfxDevice())
        return nullptr;
    return GetErrorShader();
}

void Shader::UnloadDefaultShaders()
{
    if (s_ErrorShader != nullptr && s_ErrorShader->m_ShaderLabShader == s_DefaultShaderLabShader)
    {
        // Detached before the default pointer is cleared. Otherwise the error shader's own release
        // would no longer recognise the form as the default one and would delete it a second time.
        s_ErrorShader->m_OwnsShaderLabShader = false;
        s_ErrorShader->m_ShaderLabShader = nullptr;
        s_ErrorShader->m_ShadowCasterPass = nullptr;
        s_ErrorShader->m_ShadowCasterPassIndex = 0;
    }
    // Built by the error shader, which never frees it itself.
    if (s_DefaultShaderLabShader != nullptr && s_DefaultShaderLabShaderOwned)
        PLIMO_DELETE(s_DefaultShaderLabShader, kMemShader);
    s_DefaultShaderLabShader = nullptr;
    s_DefaultShaderLabShaderOwned = false;
    ShaderLab::ResetGlobalMaximumLOD();
}
// Takes no lock itself; the functions here that use either queue hold s_ShaderQueueMutex while
// they do.
dynamic_array<int>& Shader::GetRevalidationQueue()
{
    static dynamic_array<int> queue(kMemShader);
    return queue;
}

dynamic_array<int>& Shader::GetReplacementQueue()
{
    static dynamic_array<int> queue(kMemShader);
    return queue;
}

void Shader::QueueForRevalidation(Shader* shader)
{
    Mutex::AutoLock lock(s_ShaderQueueMutex);
    GetRevalidationQueue().push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::QueueForReplacement(Shader* shader)
{
    Mutex::AutoLock lock(s_ShaderQueueMutex);
    GetReplacementQueue().push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

// Baked shaders search their stored list and the first match wins, under either name. Others ask
// the name map, which yields null when there is no mapper.
Shader* Shader::FindDependencyShader(const core::string& name, dynamic_array<Shader*>& dependencies,
                                     bool baked)
{
    Shader* found = nullptr;
    if (baked)
    {
        // An old built-in name still finds the shader that now carries the new one.
        const char* renamed = GetRenamedShaderName(name);
        for (Shader* shader : dependencies)
        {
            if (shader == nullptr)
                continue;
            // Built before the comparison, because PostLoad may take the shader's name from its
            // description and the name held until then may differ.
            if (shader->m_NeedsBuild)
                shader->PostLoad();
            if (shader->GetNameString() == name || (renamed != nullptr && shader->GetNameString() == renamed))
            {
                found = shader;
                break;
            }
        }
        return found;
    }
    ScriptMapper* mapper = GetScriptMapperIfExists();
    found = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    if (found == nullptr)
        return nullptr;
    if (found->m_NeedsBuild)
        found->PostLoad();
    // Repeated lookups of one shader must not list it twice.
    bool listed = false;
    for (Shader* shader : dependencies)
        listed = listed || shader == found;
    if (!listed)
        dependencies.push_back(found);
    return found;
}
