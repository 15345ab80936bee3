#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Shaders/Shader.h"

// A shader made through the type registry as loaded ones are, listed under its name in the test
// program's shader name map, and destroyed at the end of its scope.
class TestShader
{
public:
    explicit TestShader(const char* name);
    ~TestShader();
    TestShader(const TestShader&) = delete;
    TestShader& operator=(const TestShader&) = delete;

    Shader* operator->() const { return m_Shader; }
    Shader& operator*() const { return *m_Shader; }
    operator Shader*() const { return m_Shader; }
    Shader* operator&() const { return m_Shader; }

private:
    Shader* m_Shader;
};

// An empty dependency list for builds that record none.
dynamic_array<Shader*>& NoDependencies();
