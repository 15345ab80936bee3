/*
 * Answers driver queries from the fields of a fake object. GL entry points carry no user pointer,
 * so the static functions put in the table find their object through s_ActiveFake, which the
 * constructor sets. A table from Table() therefore answers for whichever fake is active at the
 * call, and must not be called when there is none.
 */
#include "Runtime/GfxDevice/Testing/FakeDriverGLES.h"

#include <algorithm>

namespace
{
FakeDriverGLES* s_ActiveFake = nullptr;

const GLubyte* AsGL(const std::string& text)
{
    return reinterpret_cast<const GLubyte*>(text.c_str());
}
} // namespace

FakeDriverGLES::FakeDriverGLES() : m_Previous(s_ActiveFake)
{
    s_ActiveFake = this;
}

FakeDriverGLES::~FakeDriverGLES()
{
    // Puts back the fake that was active at construction, so nested fakes have to end in reverse
    // order.
    s_ActiveFake = m_Previous;
}

FakeDriverGLES* FakeDriverGLES::Active()
{
    return s_ActiveFake;
}

EntryPointsGLES FakeDriverGLES::Table() const
{
    EntryPointsGLES table;
    table.glGetString = &GetString;
    table.glGetStringi = &GetStringi;
    table.glGetIntegerv = &GetIntegerv;
    table.glGetShaderPrecisionFormat = &GetShaderPrecisionFormat;
    return table;
}

bool FakeDriverGLES::WasQueried(GLenum name) const
{
    return std::find(queried.begin(), queried.end(), name) != queried.end();
}

const GLubyte* GL_APIENTRY FakeDriverGLES::GetString(GLenum name)
{
    FakeDriverGLES* fake = Active();
    switch (name)
    {
    case GL_VENDOR:
        return AsGL(fake->vendor);
    case GL_RENDERER:
        return AsGL(fake->renderer);
    case GL_VERSION:
        return AsGL(fake->version);
    case GL_EXTENSIONS:
        // Built anew for each query, so later changes to extensions show: "A" and "B" give "A B".
        // The text lives in a member because the caller gets a bare pointer, which is good until
        // the next such query.
        fake->m_ExtensionString.clear();
        for (const std::string& extension : fake->extensions)
        {
            if (!fake->m_ExtensionString.empty())
                fake->m_ExtensionString += ' ';
            fake->m_ExtensionString += extension;
        }
        return AsGL(fake->m_ExtensionString);
    default:
        return nullptr;
    }
}

const GLubyte* GL_APIENTRY FakeDriverGLES::GetStringi(GLenum name, GLuint index)
{
    FakeDriverGLES* fake = Active();
    if (name != GL_EXTENSIONS || index >= fake->extensions.size())
        return nullptr;
    return AsGL(fake->extensions[index]);
}

void GL_APIENTRY FakeDriverGLES::GetIntegerv(GLenum name, GLint* value)
{
    FakeDriverGLES* fake = Active();
    // Noted before the lookup, so names without a listed answer count as queried too.
    fake->queried.push_back(name);
    // A listed value wins over the count: with GL_NUM_EXTENSIONS listed as 5 and two extensions
    // set, the answer is 5, yet GetStringi gives null from index 2 on.
    const auto found = fake->integers.find(name);
    if (found != fake->integers.end())
        *value = found->second;
    else if (name == GL_NUM_EXTENSIONS)
        *value = static_cast<GLint>(fake->extensions.size());
    else
        *value = 0;
}

void GL_APIENTRY FakeDriverGLES::GetShaderPrecisionFormat(GLenum, GLenum, GLint* range, GLint* bits)
{
    FakeDriverGLES* fake = Active();
    range[0] = fake->highFloatRange[0];
    range[1] = fake->highFloatRange[1];
    *bits = fake->highFloatPrecision;
}
