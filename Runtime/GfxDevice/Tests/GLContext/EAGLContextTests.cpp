/*
 * Exercises the EAGL functions on a real EGL driver: which APIs create a context, how the current
 * context is set and read back, which objects contexts share, and what happens when two threads
 * want the same one. The handles returned by MakeContext own their contexts and destroy them at
 * scope end. A context has to be current before the entry point table is loaded or called.
 * Currency belongs to a thread, so the tests that bind a context release it with a null call
 * before they finish.
 */
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/Testing/GLContextFixture.h"
#include "Runtime/GfxDevice/opengles/EntryPointsLoaderGLES.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace
{
// unique_ptr skips its deleter for null, so a failed creation never reaches EAGLDestroyContext.
struct ContextDeleter
{
    void operator()(void* context) const { EAGLDestroyContext(context); }
};
using ContextHandle = std::unique_ptr<void, ContextDeleter>;

// The result owns the new context, while shareWith is only borrowed. Null for shareWith asks for a
// context that shares with no other.
ContextHandle MakeContext(int api, EAGLNativeContext shareWith = nullptr)
{
    return ContextHandle(EAGLCreateContext(api, shareWith));
}

// The minification filter a texture name has in the current context.
GLint MinFilterOf(EntryPointsGLES& gl, GLuint texture)
{
    // Binding is what turns a name unknown to this context into a new texture, and it stays bound
    // afterwards. The filter starts at 0, which is no filter value, so a query that writes nothing
    // cannot match an expected one.
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    GLint filter = 0;
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    return filter;
}
} // namespace

TEST(EAGLContext, BothAPIsGiveACurrentES3Context)
{
    ASSERT_TRUE(EAGLIsAvailable()) << "EGL error 0x" << std::hex << EAGLGetLastError();
    for (int api : {kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3})
    {
        ContextHandle context = MakeContext(api);
        ASSERT_NE(context, nullptr) << api;
        ASSERT_TRUE(EAGLSetCurrentContext(context.get()));
        EXPECT_EQ(EAGLGetCurrentContext(), context.get());
        // The native handle is the EGL context itself.
        EXPECT_EQ(eglGetCurrentContext(), static_cast<EGLContext>(context.get()));
        EntryPointsGLES gl;
        LoadGLEntryPoints(gl, api == kEAGLRenderingAPIOpenGLES2 ? kContextLevelES20 : kContextLevelES30);
        ASSERT_NE(gl.glGetString, nullptr);
        const char* version = reinterpret_cast<const char*>(gl.glGetString(GL_VERSION));
        ASSERT_NE(version, nullptr);
        // The prefix is 12 characters long, so "OpenGL ES 3.2" passes and "OpenGL ES 2.0" fails,
        // for both APIs.
        EXPECT_EQ(std::strncmp(version, "OpenGL ES 3.", 12), 0) << version;
        EXPECT_TRUE(EAGLSetCurrentContext(nullptr));
        EXPECT_EQ(EAGLGetCurrentContext(), nullptr);
    }
}

TEST(EAGLContext, OtherAPIsAreRefused)
{
    for (int api : {0, 1, 4})
    {
        EXPECT_EQ(EAGLCreateContext(api, nullptr), nullptr) << api;
        EXPECT_EQ(EAGLGetLastError(), EGL_BAD_PARAMETER) << api;
    }
}

TEST(EAGLContext, ReservedHandlesAreNoContext)
{
    ContextHandle context = MakeContext(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(context, nullptr);
    EXPECT_NE(reinterpret_cast<uintptr_t>(context.get()), kEAGLNoContextHandle);
    EXPECT_NE(reinterpret_cast<uintptr_t>(context.get()), kEAGLMasterContextHandle);
}

// A texture made in the parent keeps its parameters in a sharing child; an unrelated context binding the
// same name makes a new texture with the default filter.
TEST(EAGLContext, SharingContextSeesTheParentsObjects)
{
    ContextHandle parent = MakeContext(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(parent, nullptr);
    ContextHandle child = MakeContext(kEAGLRenderingAPIOpenGLES3, parent.get());
    ContextHandle stranger = MakeContext(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(stranger, nullptr);

    ASSERT_TRUE(EAGLSetCurrentContext(parent.get()));
    EntryPointsGLES gl;
    LoadGLEntryPoints(gl, kContextLevelES30);
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Completes the parent's commands before another context binds the texture; changes to shared
    // objects are only sure to be seen after that.
    gl.glFinish();

    ASSERT_TRUE(EAGLSetCurrentContext(child.get()));
    EXPECT_EQ(MinFilterOf(gl, texture), GL_LINEAR);
    ASSERT_TRUE(EAGLSetCurrentContext(stranger.get()));
    EXPECT_EQ(MinFilterOf(gl, texture), GL_NEAREST_MIPMAP_LINEAR);
    EXPECT_TRUE(EAGLSetCurrentContext(nullptr));
}

TEST(EAGLContext, AContextCurrentOnAnotherThreadIsRefused)
{
    ContextHandle context = MakeContext(kEAGLRenderingAPIOpenGLES3);
    ContextHandle own = MakeContext(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(context, nullptr);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(EAGLSetCurrentContext(context.get()));

    // Starts as true so that the refusal has to be written by the thread. It is then false when
    // the second thread runs, which must in turn set it to true.
    bool taken = true;
    int error = 0;
    void* keptCurrent = nullptr;
    std::thread other(
        [&]
        {
            // Gives the thread a context of its own first, to show that the refused switch leaves
            // the earlier binding in place.
            EAGLSetCurrentContext(own.get());
            taken = EAGLSetCurrentContext(context.get());
            error = EAGLGetLastError();
            keptCurrent = EAGLGetCurrentContext();
            EAGLSetCurrentContext(nullptr);
        });
    // The join orders the thread's writes before the reads below, so the plain locals need no
    // lock.
    other.join();
    EXPECT_FALSE(taken);
    EXPECT_EQ(error, EGL_BAD_ACCESS);
    EXPECT_EQ(keptCurrent, own.get());

    // Released here, the other thread may take it.
    ASSERT_TRUE(EAGLSetCurrentContext(nullptr));
    std::thread taker(
        [&]
        {
            taken = EAGLSetCurrentContext(context.get());
            EAGLSetCurrentContext(nullptr);
        });
    taker.join();
    EXPECT_TRUE(taken);
}
