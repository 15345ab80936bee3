#include "Runtime/Shaders/Shader.h"

#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/UTF8.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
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
    : m_Name(name, kMemShader), m_InstanceID(instanceID), m_ProgramBlob(kMemShader)
{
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
