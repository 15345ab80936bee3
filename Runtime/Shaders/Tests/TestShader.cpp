/*
 * Prepares the object model and a ScriptMapper for the whole test program, and makes shaders that
 * live as long as a TestShader. Such a shader is listed by name if the mapper is already in its
 * manager slot; otherwise it works unlisted.
 */
#include "Runtime/Shaders/Tests/TestShader.h"

#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace
{
// The object model, and a shader name map in its manager slot as the global managers would bring.
class ShaderTestEnvironment : public ObjectModelTestEnvironment
{
public:
    void SetUp() override
    {
        ObjectModelTestEnvironment::SetUp();
        SetGameManager(kScriptMapper,
                       Object::CreateObjectOfType(ScriptMapper::GetClassTypeRecord(), 0, kMemShader));
    }
    void TearDown() override
    {
        // The mapper is an engine object itself, so it goes while the object model is still up.
        Object::DestroyAndFree(GetScriptMapperIfExists());
        ObjectModelTestEnvironment::TearDown();
    }
};
// googletest takes ownership of the environment and deletes it.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ShaderTestEnvironment);
} // namespace

TestShader::TestShader(const char* name) : m_Shader(Shader::CreateFromCode(name))
{
    if (ScriptMapper* mapper = GetScriptMapperIfExists())
        mapper->AddShader(m_Shader, core::string(name, kMemTempAlloc));
}

TestShader::~TestShader()
{
    Object::DestroyAndFree(m_Shader);
}

dynamic_array<Shader*>& NoDependencies()
{
    static dynamic_array<Shader*> none(kMemShader);
    // All callers share one list, so it is emptied on each call in case a build filled it.
    none.clear();
    return none;
}
