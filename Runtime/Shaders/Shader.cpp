#include "Runtime/Shaders/Shader.h"

#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/UTF8.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"
#include "Runtime/Shaders/ShaderRenames.h"

int32_t Shader::PropertyToID(const UTF16String* name)
{
    if (name == nullptr)
        return -1;
    const size_t units = name->length > 0 ? static_cast<size_t>(name->length) : 0;
    char* utf8 = static_cast<char*>(AllocateWithLabel(units * 4 + 1, 1, kMemTempAlloc));
    size_t bytes = 0;
    if (units != 0 && !UTF16ToUTF8(name->text, units, utf8, &bytes))
        bytes = 0;
    utf8[bytes] = '\0';
    const int32_t id = FastPropertyName::IDFromString(utf8);
    FreeWithLabel(utf8, kMemTempAlloc);
    return id;
}

namespace
{
// Main thread only, like every object's life.
dynamic_array<Shader*>& LiveShaders()
{
    static dynamic_array<Shader*> shaders(kMemShader);
    return shaders;
}

Shader* s_InstalledErrorShader = nullptr;
// Render jobs queue shaders while selecting programs.
Mutex s_ShaderQueueMutex;
} // namespace

Shader::Shader(const char* name, int instanceID)
    : m_Name(name, kMemShader), m_InstanceID(instanceID), m_ProgramBlob(kMemShader),
      m_Dependencies(kMemShader)
{
    m_ParsedForm = PLIMO_NEW(SerializedShader, kMemShader)();
    LiveShaders().push_back(this);
}

Shader::~Shader()
{
    dynamic_array<Shader*>& live = LiveShaders();
    for (size_t i = 0; i < live.size(); ++i)
    {
        if (live[i] == this)
        {
            live.erase(live.begin() + i);
            break;
        }
    }
    if (s_InstalledErrorShader == this)
        s_InstalledErrorShader = nullptr;
    ReleaseShaderLabShader();
    if (m_ParsedForm != nullptr)
        PLIMO_DELETE(m_ParsedForm, kMemShader);
}

void Shader::SetShaderLabShader(ShaderLab::RuntimeShader* shader)
{
    ReleaseShaderLabShader();
    m_ShaderLabShader = shader;
    m_OwnsShaderLabShader = false;
}

void Shader::ReleaseShaderLabShader()
{
    if (m_OwnsShaderLabShader && m_ShaderLabShader != nullptr)
        PLIMO_DELETE(m_ShaderLabShader, kMemShader);
    m_ShaderLabShader = nullptr;
    m_OwnsShaderLabShader = false;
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
    return s_InstalledErrorShader != nullptr ? s_InstalledErrorShader->GetShaderLabShader() : nullptr;
}

void Shader::ThreadedPostLoad()
{
    if (m_ShaderLabShader != GetDefaultShaderLabShader())
        return;
    m_ShaderLabShader = nullptr;
    m_OwnsShaderLabShader = false;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    m_NeedsBuild = true;
}

void Shader::PostLoad()
{
    if (!m_NeedsBuild && m_ShaderLabShader != nullptr)
        return;
    m_NeedsBuild = false;
    ReleaseShaderLabShader();
    SerializedShader& parsed = GetParsedForm();
    if (!parsed.m_Name.empty())
        m_Name = parsed.m_Name;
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
        ConsolePrintf("Unsupported: '%s' - Setting to default shader.\n", m_Name.c_str());
        m_ShaderLabShader = GetDefaultShaderLabShader();
    }
    if (m_ShaderLabShader != nullptr)
    {
        m_ShaderLabShader->PostLoad(this);
        FindShadowCasterPass();
    }
}

void Shader::FindShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_ShaderLabShader == nullptr)
        return;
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
    if (!subShader.CastsShadows())
        return nullptr;
    const int own = subShader.GetShadowCasterPassIndex();
    if (own < 0)
    {
        // Cast by a pass of another sub-shader, one appended from the fallback for example.
        *passIndex = m_ShadowCasterPassIndex;
        return m_ShadowCasterPass;
    }
    *passIndex = own;
    return subShader.GetPass(own);
}

void Shader::Revalidate(dynamic_array<int>& replace)
{
    const bool hadShadowCaster = m_ShadowCasterPass != nullptr;
    m_ShaderLabShader->PruneSubShaders(this);
    if (hadShadowCaster)
        FindShadowCasterPass();
    if (m_ShaderLabShader->GetSubShaderCount() == 0)
        replace.push_back(m_InstanceID);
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
    if (revalidate.empty() && replace.empty())
        return;
    ShaderLab::RuntimeShader* fallback = GetDefaultShaderLabShader();
    const auto find = [](int instanceID) -> Shader*
    {
        for (Shader* shader : LiveShaders())
        {
            if (instanceID != 0 && shader->GetInstanceID() == instanceID)
                return shader;
        }
        return nullptr;
    };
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
        if (shader == nullptr || shader->m_ShaderLabShader == fallback)
            continue;
        shader->ReleaseShaderLabShader();
        shader->m_ShaderLabShader = fallback;
    }
}

Shader* Shader::GetErrorShader()
{
    return s_InstalledErrorShader;
}

void Shader::SetErrorShader(Shader* shader)
{
    s_InstalledErrorShader = shader;
}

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

Shader* Shader::FindDependencyShader(const core::string& name, const dynamic_array<Shader*>& dependencies,
                                     bool baked)
{
    // An old built-in name still finds the shader that now carries the new one.
    const char* renamed = GetRenamedShaderName(name);
    if (baked)
    {
        for (Shader* shader : dependencies)
        {
            if (shader != nullptr &&
                (shader->GetName() == name || (renamed != nullptr && shader->GetName() == renamed)))
                return shader;
        }
        return nullptr;
    }
    for (Shader* shader : dependencies)
    {
        if (shader != nullptr && shader->GetName() == name)
            return shader;
    }
    for (const char* wanted : {name.c_str(), renamed})
    {
        if (wanted == nullptr)
            continue;
        for (Shader* shader : LiveShaders())
        {
            if (shader->GetName() == wanted)
                return shader;
        }
    }
    return nullptr;
}
