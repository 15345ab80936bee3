#pragma once

#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"

#include <map>
#include <string>
#include <vector>

// A driver that exists only as its answers: glGetString, glGetStringi, glGetIntegerv and
// glGetShaderPrecisionFormat reply with what the case sets, and every integer asked for is noted. One
// fake is active at a time, from construction to destruction.
class FakeDriverGLES
{
public:
    FakeDriverGLES();
    ~FakeDriverGLES();
    FakeDriverGLES(const FakeDriverGLES&) = delete;
    FakeDriverGLES& operator=(const FakeDriverGLES&) = delete;

    // A table with the four answering slots filled and every other slot empty.
    EntryPointsGLES Table() const;

    bool WasQueried(GLenum name) const;

    std::string vendor = "Fake Vendor";
    std::string renderer = "Fake Renderer";
    std::string version = "OpenGL ES 3.0 Fake 1.0";
    // GL_EXTENSIONS joins them with blanks; GL_NUM_EXTENSIONS counts them unless integers says otherwise.
    std::vector<std::string> extensions;
    // Integers not listed answer 0.
    std::map<GLenum, GLint> integers;
    GLint highFloatRange[2] = {127, 127};
    GLint highFloatPrecision = 23;

    std::vector<GLenum> queried;

private:
    static FakeDriverGLES* Active();
    static const GLubyte* GL_APIENTRY GetString(GLenum name);
    static const GLubyte* GL_APIENTRY GetStringi(GLenum name, GLuint index);
    static void GL_APIENTRY GetIntegerv(GLenum name, GLint* value);
    static void GL_APIENTRY GetShaderPrecisionFormat(GLenum shader, GLenum precision, GLint* range,
                                                     GLint* bits);

    std::string m_ExtensionString;
    FakeDriverGLES* m_Previous = nullptr;
};
