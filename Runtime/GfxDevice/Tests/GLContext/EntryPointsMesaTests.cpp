/*
 * Checks the GL entry point table on Mesa, both by looking at its pointers and by calling through
 * them. The parameterized tests take a loaded table from the fixture's GL() and run once per
 * context level; the list of names is matched to slots by SlotByName, while the label and
 * framebuffer tests make GL calls and read the results back. The last test uses neither fixture
 * nor table and asks GetGLProcAddress directly, comparing its answers with the symbols the running
 * program can see.
 */
#include "Runtime/GfxDevice/Testing/GLContextFixture.h"
#include "Runtime/GfxDevice/opengles/GLProcAddress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <string>

namespace
{
// The slots the OpenGL ES 3.0 device calls, by name.
const char* const kES30Road[] = {"glBindAttribLocation",
                                 "glBlendEquation",
                                 "glBlendEquationSeparate",
                                 "glBlendFuncSeparate",
                                 "glColorMask",
                                 "glDepthFunc",
                                 "glDepthMask",
                                 "glFinish",
                                 "glFlush",
                                 "glFramebufferRenderbuffer",
                                 "glFramebufferTexture2D",
                                 "glFramebufferTextureLayer",
                                 "glFrontFace",
                                 "glGetActiveAttrib",
                                 "glGetActiveUniform",
                                 "glGetAttribLocation",
                                 "glGetError",
                                 "glGetIntegerv",
                                 "glGetProgramiv",
                                 "glGetTexParameteriv",
                                 "glGetUniformiv",
                                 "glGetUniformLocation",
                                 "glGetVertexAttribiv",
                                 "glPolygonOffset",
                                 "glReadPixels",
                                 "glScissor",
                                 "glUniform1fv",
                                 "glUniform1i",
                                 "glUniform1iv",
                                 "glUniform1uiv",
                                 "glUniform2fv",
                                 "glUniform2iv",
                                 "glUniform2uiv",
                                 "glUniform3fv",
                                 "glUniform3iv",
                                 "glUniform3uiv",
                                 "glUniform4fv",
                                 "glUniform4iv",
                                 "glUniform4uiv",
                                 "glUniformMatrix3fv",
                                 "glUniformMatrix4fv",
                                 "glVertexAttrib4f",
                                 "glViewport",
                                 "glTexImage2D",
                                 "glTexParameteri",
                                 "glCompressedTexImage2D",
                                 "glCopyTexImage2D",
                                 "glCopyTexSubImage2D",
                                 "glReadBuffer",
                                 "glTransformFeedbackVaryings",
                                 "glGetActiveUniformsiv",
                                 "glGetUniformBlockIndex",
                                 "glGetActiveUniformBlockiv",
                                 "glGetActiveUniformBlockName",
                                 "glUniformBlockBinding",
                                 "glGetProgramBinary",
                                 "glProgramBinary",
                                 "glProgramParameteri",
                                 "glInvalidateFramebuffer",
                                 "glFenceSync",
                                 "glClientWaitSync",
                                 "glDeleteSync",
                                 "glGetShaderPrecisionFormat",
                                 "glObjectLabelKHR",
                                 "glGetObjectLabelKHR",
                                 "glPushDebugGroupKHR",
                                 "glPopDebugGroupKHR",
                                 "glLabelObjectEXT",
                                 "glGetObjectLabelEXT",
                                 "glPushGroupMarkerEXT",
                                 "glPopGroupMarkerEXT",
                                 "glDebugMessageControlKHR",
                                 "glDebugMessageCallbackKHR",
                                 "glDebugMessageInsertKHR",
                                 "glDrawArrays",
                                 "glDrawArraysInstanced",
                                 "glDrawElements",
                                 "glDrawElementsInstanced",
                                 "glClear",
                                 "glClearColor",
                                 "glClearDepthf",
                                 "glClearStencil",
                                 "glCreateShader",
                                 "glShaderSource",
                                 "glCompileShader",
                                 "glDeleteShader",
                                 "glGetShaderiv",
                                 "glGetShaderInfoLog",
                                 "glGetShaderSource",
                                 "glCreateProgram",
                                 "glDeleteProgram",
                                 "glUseProgram",
                                 "glLinkProgram",
                                 "glAttachShader",
                                 "glGetProgramInfoLog",
                                 "glValidateProgram",
                                 "glGenFramebuffers",
                                 "glDeleteFramebuffers",
                                 "glBindFramebuffer",
                                 "glBlitFramebuffer",
                                 "glCheckFramebufferStatus",
                                 "glGetFramebufferAttachmentParameteriv",
                                 "glDrawBuffers",
                                 "glTexImage3D",
                                 "glTexSubImage2D",
                                 "glTexSubImage3D",
                                 "glTexStorage2D",
                                 "glTexStorage3D",
                                 "glCompressedTexSubImage2D",
                                 "glCompressedTexSubImage3D",
                                 "glTexParameteriv",
                                 "glTexParameterf",
                                 "glGenerateMipmap",
                                 "glGenRenderbuffers",
                                 "glDeleteRenderbuffers",
                                 "glBindRenderbuffer",
                                 "glRenderbufferStorage",
                                 "glRenderbufferStorageMultisample",
                                 "glGenBuffers",
                                 "glDeleteBuffers",
                                 "glBindBuffer",
                                 "glBindBufferBase",
                                 "glBufferData",
                                 "glBufferSubData",
                                 "glMapBufferRange",
                                 "glUnmapBuffer",
                                 "glFlushMappedBufferRange",
                                 "glGetIntegeri_v",
                                 "glCopyBufferSubData",
                                 "glBindVertexArray",
                                 "glIsVertexArray",
                                 "glVertexAttribPointer",
                                 "glVertexAttribIPointer",
                                 "glDisableVertexAttribArray",
                                 "glEnableVertexAttribArray",
                                 "glDeleteVertexArrays",
                                 "glGenVertexArrays",
                                 "glBindTransformFeedback",
                                 "glDeleteTransformFeedbacks",
                                 "glGenTransformFeedbacks",
                                 "glBeginTransformFeedback",
                                 "glEndTransformFeedback",
                                 "glCullFace",
                                 "glStencilMask",
                                 "glStencilFuncSeparate",
                                 "glStencilOpSeparate",
                                 "glIsEnabled",
                                 "glEnable",
                                 "glDisable",
                                 "glPixelStorei",
                                 "glBeginQuery",
                                 "glEndQuery",
                                 "glGenQueries",
                                 "glDeleteQueries",
                                 "glGenTextures",
                                 "glActiveTexture",
                                 "glBindTexture",
                                 "glDeleteTextures",
                                 "glGenSamplers",
                                 "glDeleteSamplers",
                                 "glBindSampler",
                                 "glSamplerParameteri",
                                 "glGetStringi",
                                 "glGetString",
                                 "glGetInternalformativ"};

// Turns a name into the pointer held by the slot of that name. The entry point list expands into a
// chain of string comparisons, so for "glClear" the test that matches is the one made from the
// slot glClear, and gl.glClear is returned. A null result means either an empty slot or an unknown
// name; only the unknown name also records a failure here.
const void* SlotByName(const EntryPointsGLES& gl, const char* name)
{
// Only the first argument of a list entry is used, both as text and as the member to read; the
// variadic part swallows whatever else the entry carries. The slots have different function types,
// so the cast brings them to one type that can be compared with null.
#define PLIMO_GLES_SLOT_LOOKUP(slot, ...)                                                                    \
    if (std::strcmp(name, #slot) == 0)                                                                       \
        return reinterpret_cast<const void*>(gl.slot);
    // The list takes three macros, one for each kind of entry. Passing the same one three times
    // makes the lookup treat all kinds alike.
    PLIMO_GLES_ENTRY_POINTS(PLIMO_GLES_SLOT_LOOKUP, PLIMO_GLES_SLOT_LOOKUP, PLIMO_GLES_SLOT_LOOKUP)
#undef PLIMO_GLES_SLOT_LOOKUP
    ADD_FAILURE() << "no slot " << name;
    // Reached only when no entry matched. A misspelled name in kES30Road therefore fails twice,
    // once above and once in the caller's null check, which tells it apart from a slot that was
    // left empty.
    return nullptr;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own, so the levels below
// apply to them and not to other users of GLContextFixture.
class EntryPointsOnMesa : public GLContextFixture
{
};

// gtest joins values and tests by suite name at start-up, so the TEST_P bodies may follow this
// line. The number that ends a test's name is the position in this list: DebugLabelRoundTrips/0
// runs at kContextLevelES20 and DebugLabelRoundTrips/3 at kContextLevelES31AEP. A level inserted
// in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Levels, EntryPointsOnMesa,
                         testing::Values(kContextLevelES20, kContextLevelES30, kContextLevelES31,
                                         kContextLevelES31AEP));
} // namespace

// The same names are required at all four levels, kContextLevelES20 included. Mind the near twins:
// glCompressedTexSubImage3D is in the list and must be filled, while glCompressedTexImage3D is
// expected to be null.
TEST_P(EntryPointsOnMesa, EverySlotOfTheES30RoadIsFilled)
{
    // A non-fatal check, so one run reports all the empty slots instead of stopping at the first.
    for (const char* name : kES30Road)
        EXPECT_NE(SlotByName(GL(), name), nullptr) << name;
    // Filled by no lookup.
    EXPECT_EQ(GL().glCompressedTexImage3D, nullptr);
}

// The labels Mesa exports only through the context kit's query must reach the driver: the EXT entry takes
// 0 or the real length, and answers a negative one with GL_INVALID_VALUE.
TEST_P(EntryPointsOnMesa, DebugLabelRoundTrips)
{
    EntryPointsGLES& gl = GL();
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    // glGenTextures only reserves the name. The first bind creates the texture object, and a label
    // can only be attached to an object that exists.
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    // The length is what gets passed to the label call, not what is expected back; the expected
    // length is taken from the text itself.
    struct Case
    {
        const char* label;
        GLsizei length;
    };
    // Length 0 tells the EXT entry to read up to the terminator, so "Shadow map" must come back
    // with length 10. "Lightmap" passes its exact count of 8 characters. Because the second label
    // is shorter and replaces the first on the same texture, a label that was not replaced would
    // show up as the old text.
    for (const Case& c : {Case{"Shadow map", 0}, Case{"Lightmap", 8}})
    {
        gl.glLabelObjectEXT(GL_TEXTURE, texture, c.length, c.label);
        EXPECT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.label;
        char read[64] = {};
        // No label has length -1, so a query that leaves this untouched fails the comparison
        // below.
        GLsizei readLength = -1;
        gl.glGetObjectLabelEXT(GL_TEXTURE, texture, sizeof(read), &readLength, read);
        EXPECT_STREQ(read, c.label);
        EXPECT_EQ(readLength, static_cast<GLsizei>(std::strlen(c.label)));
    }
    // GL holds on to an error until it is read, so the value checked next is the expected one only
    // if the label queries in the loop raised none.
    gl.glLabelObjectEXT(GL_TEXTURE, texture, -1, "Negative");
    EXPECT_EQ(gl.glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
    gl.glDeleteTextures(1, &texture);
}

// The multisample storage slot holds the EXT entry (loaded over the core one): it must still allocate.
TEST_P(EntryPointsOnMesa, FramebufferClearsAndReadsBackThroughTheTable)
{
    EntryPointsGLES& gl = GL();
    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
    gl.glGenRenderbuffers(1, &renderbuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Zero samples asks for ordinary single-sample storage, so the pixel can be read back later
    // without a resolve. The 4 by 4 size leaves room for a read away from the edge.
    gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_RGBA8, 4, 4);
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    // Fatal, because clearing or reading an incomplete framebuffer only raises an error, and the
    // pixel checks would then say nothing about the table.
    ASSERT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    gl.glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    // Zeroed so that a read that writes nothing fails on red and alpha, which must both be 255.
    unsigned char pixel[4] = {};
    // Reads the single pixel at (1, 1). Four channels of one byte fill the array exactly.
    gl.glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    // Half intensity is 0.5 * 255 = 127.5, which may be stored as 127 or 128, so this channel gets
    // a tolerance of 1. The others are 0.0 or 1.0, which map exactly to 0 and 255.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_EQ(pixel[3], 255);
    // One check covers the whole sequence, since an error raised by an earlier call stays set
    // until it is read.
    EXPECT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Deleting the bound framebuffer returns the binding to 0 and drops its attachment, so the
    // renderbuffer is no longer in use when it is deleted.
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteRenderbuffers(1, &renderbuffer);
}

// Mesa's suffixed names are not exported by the GL library; the lookup gets them from the context kit.
TEST(GLProcAddress, NamesTheLibraryDoesNotExportComeFromTheContextKit)
{
    // Checked for null first, since the comparison with dlsym below would also hold if both
    // lookups found nothing.
    EXPECT_NE(GetGLProcAddress("glClear"), nullptr);
    // A null path opens the running program itself. Symbols looked up through this handle include
    // those of the libraries loaded with it, so glClear is found only if the GL library is among
    // them.
    void* program = dlopen(nullptr, RTLD_LAZY);
    ASSERT_NE(program, nullptr);
    // For a name the library does export, the lookup must give the very same address and not
    // another entry for the same function.
    EXPECT_EQ(GetGLProcAddress("glClear"), dlsym(program, "glClear"));
    // This is the premise of the next check: only while the plain symbol search misses the name
    // does a non-null answer show that the lookup has a second source.
    EXPECT_EQ(dlsym(program, "glLabelObjectEXT"), nullptr);
    EXPECT_NE(GetGLProcAddress("glLabelObjectEXT"), nullptr);
    // Balances the dlopen above. It drops a reference only, and the program stays loaded.
    dlclose(program);
}
