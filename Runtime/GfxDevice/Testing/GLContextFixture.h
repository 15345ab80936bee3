#pragma once

#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An OpenGL ES context on Mesa, current on the constructing thread for the object's life, with the entry
// points loaded for its level. Levels 1 and 2 ask for API 2 and 3; Mesa gives ES 3.2 either way.
class TestGLContext
{
public:
    explicit TestGLContext(GLContextLevel level);
    ~TestGLContext();
    TestGLContext(const TestGLContext&) = delete;
    TestGLContext& operator=(const TestGLContext&) = delete;

    bool IsValid() const { return m_Context != nullptr; }
    EAGLNativeContext Native() const { return m_Context; }
    EntryPointsGLES& GL() { return m_GL; }

private:
    EAGLNativeContext m_Context = nullptr;
    EntryPointsGLES m_GL;
};

// A test on a current context of the level it is given (a parameter for TEST_P, else level 2). The global
// capabilities are restored afterwards, since detection writes the level into them.
class GLContextFixture : public testing::TestWithParam<GLContextLevel>
{
protected:
    void SetUp() override;
    void TearDown() override;

    GLContextLevel Level() const;
    EntryPointsGLES& GL() { return m_Context->GL(); }
    EAGLNativeContext Native() const { return m_Context->Native(); }

private:
    TestGLContext* m_Context = nullptr;
    GraphicsCaps m_SavedCaps;
};

// The process's command line for one scope; afterwards it holds no options again.
class ScopedCommandLine
{
public:
    explicit ScopedCommandLine(std::initializer_list<const char*> arguments);
    ~ScopedCommandLine();
    ScopedCommandLine(const ScopedCommandLine&) = delete;
    ScopedCommandLine& operator=(const ScopedCommandLine&) = delete;

private:
    std::vector<std::string> m_Arguments;
    std::vector<const char*> m_Pointers;
};
