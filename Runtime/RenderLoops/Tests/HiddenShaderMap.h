#pragma once

// A shader name map of one-pass stand-ins for the hidden built-in shaders a case needs, installed as the
// game manager while it lives.
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"

#include <algorithm>
#include <vector>

class HiddenShaderMap
{
public:
    HiddenShaderMap()
        : m_Mapper(static_cast<ScriptMapper*>(
              Object::CreateObjectOfType(ScriptMapper::GetClassTypeRecord(), 0, kMemShader)))
    {
        SetGameManager(kScriptMapper, m_Mapper);
    }
    // The hidden materials made from the stand-ins go with them (the engine keeps its own for the process).
    ~HiddenShaderMap()
    {
        dynamic_array<Object*> materials(kMemTempAlloc);
        Object::FindObjectsOfType(Material::GetClassTypeRecord(), materials);
        for (Object* object : materials)
            if (std::find(m_Shaders.begin(), m_Shaders.end(), static_cast<Material*>(object)->GetShader()) !=
                m_Shaders.end())
                Object::DestroyAndFree(object);
        SetGameManager(kScriptMapper, nullptr);
        Object::DestroyAndFree(m_Mapper);
        for (size_t i = 0; i < m_Shaders.size(); ++i)
        {
            m_Shaders[i]->SetShaderLabShader(nullptr);
            PLIMO_DELETE(m_Runtimes[i], kMemShader);
            Object::DestroyAndFree(m_Shaders[i]);
        }
    }
    HiddenShaderMap(const HiddenShaderMap&) = delete;
    HiddenShaderMap& operator=(const HiddenShaderMap&) = delete;

    // One pass, or two so that a case can tell which stand-in drew.
    Shader* Add(const char* name, bool twoPasses = false)
    {
        ShaderLab::RuntimeShader* runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        runtime->AddSubShader(twoPasses ? shaderlabtest::MakeSubShader({shaderlabtest::MakePass(), shaderlabtest::MakePass()})
                                        : shaderlabtest::MakeSubShader({shaderlabtest::MakePass()}));
        Shader* shader = Shader::CreateFromCode(name);
        shader->SetShaderLabShader(runtime);
        runtime->PostLoad(shader);
        m_Shaders.push_back(shader);
        m_Runtimes.push_back(runtime);
        m_Mapper->AddShader(shader, core::string(name, kMemTempAlloc));
        return shader;
    }

private:
    ScriptMapper* m_Mapper;
    std::vector<Shader*> m_Shaders;
    std::vector<ShaderLab::RuntimeShader*> m_Runtimes;
};
