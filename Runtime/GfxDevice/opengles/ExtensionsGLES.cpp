/*
 * Answers which extensions the context has and reads GL's descriptive strings. Level
 * kContextLevelES20 takes one space-separated string, other levels an indexed list, and both
 * routes go through the slots of the given table, where an empty slot reads as nothing advertised.
 */
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"

#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"

#include <cstring>

namespace
{
// Whether name is one of the space-separated entries of list. A prefix of a longer entry does not count,
// but a later whole occurrence does.
bool ListHasEntry(const char* list, const char* name)
{
    const size_t length = std::strlen(name);
    // An empty name would match at every position, the terminator included, and the next step
    // would then search past the end.
    if (length == 0)
        return false;
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name))
    {
        // Looking for "GL_EXT_a" in "GL_EXT_ab GL_EXT_a", the first hit fails because "b" follows
        // it; the second has a space before and the terminator after.
        const bool startsEntry = at == list || at[-1] == ' ';
        const bool endsEntry = at[length] == '\0' || at[length] == ' ';
        if (startsEntry && endsEntry)
            return true;
    }
    return false;
}

GLint IndexedExtensionCount(const EntryPointsGLES& gl)
{
    // Starts at zero because GL leaves the variable unwritten when the query fails.
    GLint count = 0;
    // Testing glGetStringi here lets the callers' loops use it unchecked: a zero count keeps them
    // from running.
    if (gl.glGetIntegerv == nullptr || gl.glGetStringi == nullptr)
        return 0;
    gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    return count;
}
} // namespace

bool QueryExtension(const EntryPointsGLES& gl, const char* name)
{
    return QueryExtension(gl, GetGraphicsCaps().gles.glesLevel, name);
}

bool QueryExtension(const EntryPointsGLES& gl, GLContextLevel level, const char* name)
{
    // Applies to queries alone; GetExtensionsString still lists what the driver reports.
    if (HasCommandLineArgument("no-extensions"))
        return false;
    if (level == kContextLevelES20)
    {
        const char* list = GetGLString(gl, kGLStringExtensions);
        return list != nullptr && ListHasEntry(list, name);
    }
    const GLint count = IndexedExtensionCount(gl);
    for (GLint i = 0; i < count; ++i)
    {
        const char* entry =
            reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (entry != nullptr && std::strcmp(entry, name) == 0)
            return true;
    }
    return false;
}

core::string GetExtensionsString(const EntryPointsGLES& gl)
{
    return GetExtensionsString(gl, GetGraphicsCaps().gles.glesLevel);
}

core::string GetExtensionsString(const EntryPointsGLES& gl, GLContextLevel level)
{
    core::string result(kMemGfxDevice);
    if (level == kContextLevelES20)
    {
        if (const char* list = GetGLString(gl, kGLStringExtensions))
            result.assign(list);
        return result;
    }
    const GLint count = IndexedExtensionCount(gl);
    for (GLint i = 0; i < count; ++i)
    {
        // The separator is added before the null test, so entries "A" and "B" give " A B", and a
        // null entry still leaves its space.
        result.append(" ");
        if (const GLubyte* entry = gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))
            result.append(reinterpret_cast<const char*>(entry));
    }
    return result;
}

const char* GetGLString(const EntryPointsGLES& gl, int index)
{
    if (index < kGLStringVendor || index > kGLStringExtensions || gl.glGetString == nullptr)
        return nullptr;
    // The four GL enums are consecutive from GL_VENDOR, in the order of GLStringIndex, so index 3
    // gives GL_EXTENSIONS.
    return reinterpret_cast<const char*>(gl.glGetString(static_cast<GLenum>(GL_VENDOR + index)));
}
