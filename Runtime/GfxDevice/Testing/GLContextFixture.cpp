/*
 * Provides a test with a current GL context and its loaded entry points, and puts global state
 * back afterwards: the graphics caps and the parsed command line.
 */
#include "Runtime/GfxDevice/Testing/GLContextFixture.h"

#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/opengles/EntryPointsLoaderGLES.h"

#include <vector>

TestGLContext::TestGLContext(GLContextLevel level)
{
    const int api = level == kContextLevelES20 ? kEAGLRenderingAPIOpenGLES2 : kEAGLRenderingAPIOpenGLES3;
    m_Context = EAGLCreateContext(api, nullptr);
    if (m_Context == nullptr)
        return;
    if (!EAGLSetCurrentContext(m_Context))
    {
        // A context that cannot be made current is dropped, and the null pointer tells the
        // destructor there is nothing left to destroy.
        EAGLDestroyContext(m_Context);
        m_Context = nullptr;
        return;
    }
    LoadGLEntryPoints(m_GL, level);
}

TestGLContext::~TestGLContext()
{
    if (m_Context != nullptr)
        EAGLDestroyContext(m_Context);
}

GLContextLevel GLContextFixture::Level() const
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // GetParam may only be called in a parameterised test, so a plain one, whose value_param is
    // null, gets ES 3.0.
    return info != nullptr && info->value_param() != nullptr ? GetParam() : kContextLevelES30;
}

void GLContextFixture::SetUp()
{
    m_SavedCaps = GetGraphicsCaps();
    m_Context = new TestGLContext(Level());
    ASSERT_TRUE(m_Context->IsValid())
        << "no OpenGL ES context on Mesa, EGL error 0x" << std::hex << EAGLGetLastError();
}

void GLContextFixture::TearDown()
{
    delete m_Context;
    m_Context = nullptr;
    GetGraphicsCaps() = m_SavedCaps;
}

ScopedCommandLine::ScopedCommandLine(std::initializer_list<const char*> arguments)
    : m_Arguments{"PlimoGLTests"}
{
    m_Arguments.insert(m_Arguments.end(), arguments.begin(), arguments.end());
    // Pointers are taken once all strings are in, because growing m_Arguments could move their
    // characters.
    for (const std::string& argument : m_Arguments)
        m_Pointers.push_back(argument.c_str());
    ParseCommandLine(static_cast<int>(m_Pointers.size()), m_Pointers.data());
}

ScopedCommandLine::~ScopedCommandLine()
{
    // The parser keeps the pointers it is given.
    static const char* const kProgramOnly[] = {"PlimoGLTests"};
    // The static array replaces pointers into m_Arguments, which is about to be freed.
    ParseCommandLine(1, kProgramOnly);
}
