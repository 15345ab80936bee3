/*
 * Lists the GL functions the back end calls once, as macro rows, and turns the rows into a struct
 * of typed function pointers, a compile-time slot count and, through EntryPointsGLES.cpp, an array
 * of names. The list takes three macros and hands each row to the one for its kind, so an
 * expansion can treat all rows alike, as those here do, or pick out one kind. Because the products
 * come from the same rows, a position means the same function in each. Slots begin null, so
 * loading has to come before a call through one. Adding, removing or moving a row shifts struct
 * layout, count and name indexes together, so everything that includes this header must be
 * rebuilt.
 */
#pragma once

#include "Runtime/GfxDevice/opengles/IncludesGLES.h"

// The table of every GL entry point the OpenGL ES back end calls, in declaration order. Each slot is
// named after its GL function; slots that only extensions provide are named after the first name tried.
// CORE(name, result, parameters...) is a slot the loader's first pass looks up by its own name;
// EXTENSION(...) one only the alternatives fill; UNLOADED(...) one no lookup fills (compressed 3-D
// images, which the texture code creates another way).
#define PLIMO_GLES_ENTRY_POINTS(CORE, EXTENSION, UNLOADED)                                                   \
    CORE(glBindAttribLocation, void, GLuint, GLuint, const GLchar*)                                          \
    CORE(glBlendEquation, void, GLenum)                                                                      \
    CORE(glBlendEquationi, void, GLuint, GLenum)                                                             \
    CORE(glBlendEquationSeparate, void, GLenum, GLenum)                                                      \
    CORE(glBlendEquationSeparatei, void, GLuint, GLenum, GLenum)                                             \
    CORE(glBlendFuncSeparate, void, GLenum, GLenum, GLenum, GLenum)                                          \
    CORE(glBlendFuncSeparatei, void, GLuint, GLenum, GLenum, GLenum, GLenum)                                 \
    CORE(glColorMask, void, GLboolean, GLboolean, GLboolean, GLboolean)                                      \
    CORE(glColorMaski, void, GLuint, GLboolean, GLboolean, GLboolean, GLboolean)                             \
    CORE(glDepthFunc, void, GLenum)                                                                          \
    CORE(glDepthMask, void, GLboolean)                                                                       \
    CORE(glFinish, void)                                                                                     \
    CORE(glFlush, void)                                                                                      \
    CORE(glFramebufferRenderbuffer, void, GLenum, GLenum, GLenum, GLuint)                                    \
    CORE(glFramebufferTexture2D, void, GLenum, GLenum, GLenum, GLuint, GLint)                                \
    CORE(glFramebufferTexture3D, void, GLenum, GLenum, GLenum, GLuint, GLint, GLint)                         \
    CORE(glFramebufferTextureLayer, void, GLenum, GLenum, GLuint, GLint, GLint)                              \
    CORE(glFramebufferTexture, void, GLenum, GLenum, GLuint, GLint)                                          \
    EXTENSION(glFramebufferTextureMultiviewOVR, void, GLenum, GLenum, GLuint, GLint, GLint, GLsizei)         \
    EXTENSION(glFramebufferTextureMultisampleMultiviewOVR, void, GLenum, GLenum, GLuint, GLint, GLsizei,     \
              GLint, GLsizei)                                                                                \
    CORE(glFrontFace, void, GLenum)                                                                          \
    CORE(glGetActiveAttrib, void, GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)               \
    CORE(glGetActiveUniform, void, GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)              \
    CORE(glGetAttribLocation, GLint, GLuint, const GLchar*)                                                  \
    CORE(glGetError, GLenum)                                                                                 \
    CORE(glGetIntegerv, void, GLenum, GLint*)                                                                \
    CORE(glGetProgramiv, void, GLuint, GLenum, GLint*)                                                       \
    CORE(glGetTexParameteriv, void, GLenum, GLenum, GLint*)                                                  \
    CORE(glGetUniformiv, void, GLuint, GLint, GLint*)                                                        \
    CORE(glGetUniformLocation, GLint, GLuint, const GLchar*)                                                 \
    CORE(glGetVertexAttribiv, void, GLuint, GLenum, GLint*)                                                  \
    CORE(glPolygonOffset, void, GLfloat, GLfloat)                                                            \
    CORE(glReadPixels, void, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)                          \
    CORE(glScissor, void, GLint, GLint, GLsizei, GLsizei)                                                    \
    CORE(glUniform1fv, void, GLint, GLsizei, const GLfloat*)                                                 \
    CORE(glUniform1i, void, GLint, GLint)                                                                    \
    CORE(glUniform1iv, void, GLint, GLsizei, const GLint*)                                                   \
    CORE(glUniform1uiv, void, GLint, GLsizei, const GLuint*)                                                 \
    CORE(glUniform2fv, void, GLint, GLsizei, const GLfloat*)                                                 \
    CORE(glUniform2iv, void, GLint, GLsizei, const GLint*)                                                   \
    CORE(glUniform2uiv, void, GLint, GLsizei, const GLuint*)                                                 \
    CORE(glUniform3fv, void, GLint, GLsizei, const GLfloat*)                                                 \
    CORE(glUniform3iv, void, GLint, GLsizei, const GLint*)                                                   \
    CORE(glUniform3uiv, void, GLint, GLsizei, const GLuint*)                                                 \
    CORE(glUniform4fv, void, GLint, GLsizei, const GLfloat*)                                                 \
    CORE(glUniform4iv, void, GLint, GLsizei, const GLint*)                                                   \
    CORE(glUniform4uiv, void, GLint, GLsizei, const GLuint*)                                                 \
    CORE(glUniformMatrix3fv, void, GLint, GLsizei, GLboolean, const GLfloat*)                                \
    CORE(glUniformMatrix4fv, void, GLint, GLsizei, GLboolean, const GLfloat*)                                \
    CORE(glVertexAttrib4f, void, GLuint, GLfloat, GLfloat, GLfloat, GLfloat)                                 \
    CORE(glViewport, void, GLint, GLint, GLsizei, GLsizei)                                                   \
    CORE(glTexImage2D, void, GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)     \
    CORE(glTexParameteri, void, GLenum, GLenum, GLint)                                                       \
    CORE(glCompressedTexImage2D, void, GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*) \
    CORE(glCopyTexImage2D, void, GLenum, GLint, GLenum, GLint, GLint, GLsizei, GLsizei, GLint)               \
    CORE(glCopyTexSubImage2D, void, GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei)             \
    CORE(glReadBuffer, void, GLenum)                                                                         \
    CORE(glTransformFeedbackVaryings, void, GLuint, GLsizei, const GLchar* const*, GLenum)                   \
    CORE(glGetActiveUniformsiv, void, GLuint, GLsizei, const GLuint*, GLenum, GLint*)                        \
    CORE(glGetUniformBlockIndex, GLuint, GLuint, const GLchar*)                                              \
    CORE(glGetActiveUniformBlockiv, void, GLuint, GLuint, GLenum, GLint*)                                    \
    CORE(glGetActiveUniformBlockName, void, GLuint, GLuint, GLsizei, GLsizei*, GLchar*)                      \
    CORE(glUniformBlockBinding, void, GLuint, GLuint, GLuint)                                                \
    CORE(glGetProgramBinary, void, GLuint, GLsizei, GLsizei*, GLenum*, void*)                                \
    CORE(glProgramBinary, void, GLuint, GLenum, const void*, GLsizei)                                        \
    CORE(glProgramParameteri, void, GLuint, GLenum, GLint)                                                   \
    CORE(glInvalidateFramebuffer, void, GLenum, GLsizei, const GLenum*)                                      \
    CORE(glMemoryBarrier, void, GLbitfield)                                                                  \
    CORE(glBindImageTexture, void, GLuint, GLuint, GLint, GLboolean, GLint, GLenum, GLenum)                  \
    CORE(glGetProgramInterfaceiv, void, GLuint, GLenum, GLenum, GLint*)                                      \
    CORE(glGetProgramResourceName, void, GLuint, GLenum, GLuint, GLsizei, GLsizei*, GLchar*)                 \
    CORE(glGetProgramResourceiv, void, GLuint, GLenum, GLuint, GLsizei, const GLenum*, GLsizei, GLsizei*,    \
         GLint*)                                                                                             \
    CORE(glProgramUniform1fv, void, GLuint, GLint, GLsizei, const GLfloat*)                                  \
    CORE(glProgramUniform1iv, void, GLuint, GLint, GLsizei, const GLint*)                                    \
    CORE(glProgramUniform2fv, void, GLuint, GLint, GLsizei, const GLfloat*)                                  \
    CORE(glProgramUniform2iv, void, GLuint, GLint, GLsizei, const GLint*)                                    \
    CORE(glProgramUniform3fv, void, GLuint, GLint, GLsizei, const GLfloat*)                                  \
    CORE(glProgramUniform3iv, void, GLuint, GLint, GLsizei, const GLint*)                                    \
    CORE(glProgramUniform4fv, void, GLuint, GLint, GLsizei, const GLfloat*)                                  \
    CORE(glProgramUniform4iv, void, GLuint, GLint, GLsizei, const GLint*)                                    \
    CORE(glProgramUniformMatrix2fv, void, GLuint, GLint, GLsizei, GLboolean, const GLfloat*)                 \
    CORE(glProgramUniformMatrix3fv, void, GLuint, GLint, GLsizei, GLboolean, const GLfloat*)                 \
    CORE(glProgramUniformMatrix4fv, void, GLuint, GLint, GLsizei, GLboolean, const GLfloat*)                 \
    CORE(glProgramUniformMatrix2x3fv, void, GLuint, GLint, GLsizei, GLboolean, const GLfloat*)               \
    CORE(glProgramUniformMatrix3x2fv, void, GLuint, GLint, GLsizei, GLboolean, const GLfloat*)               \
    CORE(glProgramUniformMatrix2x4fv, void, GLuint, GLint, GLsizei, GLboolean, const GLfloat*)               \
    CORE(glProgramUniformMatrix4x2fv, void, GLuint, GLint, GLsizei, GLboolean, const GLfloat*)               \
    CORE(glProgramUniformMatrix3x4fv, void, GLuint, GLint, GLsizei, GLboolean, const GLfloat*)               \
    CORE(glProgramUniformMatrix4x3fv, void, GLuint, GLint, GLsizei, GLboolean, const GLfloat*)               \
    CORE(glProgramUniform1uiv, void, GLuint, GLint, GLsizei, const GLuint*)                                  \
    CORE(glProgramUniform2uiv, void, GLuint, GLint, GLsizei, const GLuint*)                                  \
    CORE(glProgramUniform3uiv, void, GLuint, GLint, GLsizei, const GLuint*)                                  \
    CORE(glProgramUniform4uiv, void, GLuint, GLint, GLsizei, const GLuint*)                                  \
    CORE(glFenceSync, GLsync, GLenum, GLbitfield)                                                            \
    CORE(glClientWaitSync, GLenum, GLsync, GLbitfield, GLuint64)                                             \
    CORE(glDeleteSync, void, GLsync)                                                                         \
    CORE(glGetShaderPrecisionFormat, void, GLenum, GLenum, GLint*, GLint*)                                   \
    EXTENSION(glFramebufferTexture2DMultisampleEXT, void, GLenum, GLenum, GLenum, GLuint, GLint, GLsizei)    \
    EXTENSION(glResolveMultisampleFramebufferAPPLE, void)                                                    \
    EXTENSION(glBlendBarrierKHR, void)                                                                       \
    EXTENSION(glObjectLabelKHR, void, GLenum, GLuint, GLsizei, const GLchar*)                                \
    EXTENSION(glGetObjectLabelKHR, void, GLenum, GLuint, GLsizei, GLsizei*, GLchar*)                         \
    EXTENSION(glPushDebugGroupKHR, void, GLenum, GLuint, GLsizei, const GLchar*)                             \
    EXTENSION(glPopDebugGroupKHR, void)                                                                      \
    EXTENSION(glLabelObjectEXT, void, GLenum, GLuint, GLsizei, const GLchar*)                                \
    EXTENSION(glGetObjectLabelEXT, void, GLenum, GLuint, GLsizei, GLsizei*, GLchar*)                         \
    EXTENSION(glPushGroupMarkerEXT, void, GLsizei, const GLchar*)                                            \
    EXTENSION(glPopGroupMarkerEXT, void)                                                                     \
    EXTENSION(glDebugMessageControlKHR, void, GLenum, GLenum, GLenum, GLsizei, const GLuint*, GLboolean)     \
    EXTENSION(glDebugMessageCallbackKHR, void, GLDEBUGPROCKHR, const void*)                                  \
    EXTENSION(glDebugMessageInsertKHR, void, GLenum, GLenum, GLuint, GLenum, GLsizei, const GLchar*)         \
    CORE(glCopyImageSubData, void, GLuint, GLenum, GLint, GLint, GLint, GLint, GLuint, GLenum, GLint, GLint, \
         GLint, GLint, GLsizei, GLsizei, GLsizei)                                                            \
    CORE(glGetTextureParameteriv, void, GLuint, GLenum, GLint*)                                              \
    CORE(glDrawArrays, void, GLenum, GLint, GLsizei)                                                         \
    CORE(glDrawArraysInstanced, void, GLenum, GLint, GLsizei, GLsizei)                                       \
    CORE(glDrawArraysIndirect, void, GLenum, const void*)                                                    \
    CORE(glDrawElementsIndirect, void, GLenum, GLenum, const void*)                                          \
    CORE(glDrawElements, void, GLenum, GLsizei, GLenum, const void*)                                         \
    CORE(glDrawElementsBaseVertex, void, GLenum, GLsizei, GLenum, const void*, GLint)                        \
    CORE(glDrawElementsInstanced, void, GLenum, GLsizei, GLenum, const void*, GLsizei)                       \
    CORE(glDrawElementsInstancedBaseVertex, void, GLenum, GLsizei, GLenum, const void*, GLsizei, GLint)      \
    CORE(glClear, void, GLbitfield)                                                                          \
    CORE(glClearColor, void, GLfloat, GLfloat, GLfloat, GLfloat)                                             \
    CORE(glClearDepthf, void, GLfloat)                                                                       \
    CORE(glClearStencil, void, GLint)                                                                        \
    CORE(glDispatchCompute, void, GLuint, GLuint, GLuint)                                                    \
    CORE(glDispatchComputeIndirect, void, GLintptr)                                                          \
    CORE(glCreateShader, GLuint, GLenum)                                                                     \
    CORE(glShaderSource, void, GLuint, GLsizei, const GLchar* const*, const GLint*)                          \
    CORE(glCompileShader, void, GLuint)                                                                      \
    CORE(glDeleteShader, void, GLuint)                                                                       \
    CORE(glGetShaderiv, void, GLuint, GLenum, GLint*)                                                        \
    CORE(glGetShaderInfoLog, void, GLuint, GLsizei, GLsizei*, GLchar*)                                       \
    CORE(glGetShaderSource, void, GLuint, GLsizei, GLsizei*, GLchar*)                                        \
    CORE(glCreateProgram, GLuint)                                                                            \
    CORE(glDeleteProgram, void, GLuint)                                                                      \
    CORE(glUseProgram, void, GLuint)                                                                         \
    CORE(glLinkProgram, void, GLuint)                                                                        \
    CORE(glAttachShader, void, GLuint, GLuint)                                                               \
    CORE(glGetProgramInfoLog, void, GLuint, GLsizei, GLsizei*, GLchar*)                                      \
    CORE(glValidateProgram, void, GLuint)                                                                    \
    CORE(glGenFramebuffers, void, GLsizei, GLuint*)                                                          \
    CORE(glDeleteFramebuffers, void, GLsizei, const GLuint*)                                                 \
    CORE(glBindFramebuffer, void, GLenum, GLuint)                                                            \
    CORE(glBlitFramebuffer, void, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield,        \
         GLenum)                                                                                             \
    CORE(glCheckFramebufferStatus, GLenum, GLenum)                                                           \
    CORE(glGetFramebufferAttachmentParameteriv, void, GLenum, GLenum, GLenum, GLint*)                        \
    CORE(glDrawBuffer, void, GLenum)                                                                         \
    CORE(glDrawBuffers, void, GLsizei, const GLenum*)                                                        \
    CORE(glClearDepth, void, double)                                                                         \
    CORE(glTexImage3D, void, GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum,         \
         const void*)                                                                                        \
    CORE(glTexSubImage2D, void, GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)  \
    CORE(glTexSubImage3D, void, GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum,       \
         GLenum, const void*)                                                                                \
    CORE(glTexStorage2D, void, GLenum, GLsizei, GLenum, GLsizei, GLsizei)                                    \
    CORE(glTexStorage3D, void, GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLsizei)                           \
    EXTENSION(glTexBufferEXT, void, GLenum, GLenum, GLuint)                                                  \
    UNLOADED(glCompressedTexImage3D, void, GLenum, GLint, GLenum, GLsizei, GLsizei, GLsizei, GLint, GLsizei, \
             const void*)                                                                                    \
    CORE(glCompressedTexSubImage2D, void, GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLsizei,    \
         const void*)                                                                                        \
    CORE(glCompressedTexSubImage3D, void, GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei,     \
         GLenum, GLsizei, const void*)                                                                       \
    CORE(glTexParameteriv, void, GLenum, GLenum, const GLint*)                                               \
    CORE(glTexParameterf, void, GLenum, GLenum, GLfloat)                                                     \
    CORE(glGenerateMipmap, void, GLenum)                                                                     \
    CORE(glGenRenderbuffers, void, GLsizei, GLuint*)                                                         \
    CORE(glDeleteRenderbuffers, void, GLsizei, const GLuint*)                                                \
    CORE(glBindRenderbuffer, void, GLenum, GLuint)                                                           \
    CORE(glRenderbufferStorage, void, GLenum, GLenum, GLsizei, GLsizei)                                      \
    CORE(glRenderbufferStorageMultisample, void, GLenum, GLsizei, GLenum, GLsizei, GLsizei)                  \
    CORE(glGenBuffers, void, GLsizei, GLuint*)                                                               \
    CORE(glDeleteBuffers, void, GLsizei, const GLuint*)                                                      \
    CORE(glBindBuffer, void, GLenum, GLuint)                                                                 \
    CORE(glBindBufferBase, void, GLenum, GLuint, GLuint)                                                     \
    CORE(glBufferData, void, GLenum, GLsizeiptr, const void*, GLenum)                                        \
    CORE(glBufferSubData, void, GLenum, GLintptr, GLsizeiptr, const void*)                                   \
    CORE(glMapBufferRange, void*, GLenum, GLintptr, GLsizeiptr, GLbitfield)                                  \
    CORE(glUnmapBuffer, GLboolean, GLenum)                                                                   \
    CORE(glFlushMappedBufferRange, void, GLenum, GLintptr, GLsizeiptr)                                       \
    CORE(glGetIntegeri_v, void, GLenum, GLuint, GLint*)                                                      \
    CORE(glCopyBufferSubData, void, GLenum, GLenum, GLintptr, GLintptr, GLsizeiptr)                          \
    CORE(glBindVertexArray, void, GLuint)                                                                    \
    CORE(glIsVertexArray, GLboolean, GLuint)                                                                 \
    CORE(glVertexAttribPointer, void, GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)                \
    CORE(glVertexAttribIPointer, void, GLuint, GLint, GLenum, GLsizei, const void*)                          \
    CORE(glDisableVertexAttribArray, void, GLuint)                                                           \
    CORE(glEnableVertexAttribArray, void, GLuint)                                                            \
    CORE(glDeleteVertexArrays, void, GLsizei, const GLuint*)                                                 \
    CORE(glGenVertexArrays, void, GLsizei, GLuint*)                                                          \
    CORE(glBindTransformFeedback, void, GLenum, GLuint)                                                      \
    CORE(glDeleteTransformFeedbacks, void, GLsizei, const GLuint*)                                           \
    CORE(glGenTransformFeedbacks, void, GLsizei, GLuint*)                                                    \
    CORE(glBeginTransformFeedback, void, GLenum)                                                             \
    CORE(glEndTransformFeedback, void)                                                                       \
    CORE(glCullFace, void, GLenum)                                                                           \
    CORE(glPatchParameteri, void, GLenum, GLint)                                                             \
    CORE(glStencilMask, void, GLuint)                                                                        \
    CORE(glStencilFuncSeparate, void, GLenum, GLenum, GLint, GLuint)                                         \
    CORE(glStencilOpSeparate, void, GLenum, GLenum, GLenum, GLenum)                                          \
    CORE(glIsEnabled, GLboolean, GLenum)                                                                     \
    CORE(glEnable, void, GLenum)                                                                             \
    CORE(glDisable, void, GLenum)                                                                            \
    CORE(glPixelStorei, void, GLenum, GLint)                                                                 \
    CORE(glPolygonMode, void, GLenum, GLenum)                                                                \
    CORE(glBeginQuery, void, GLenum, GLuint)                                                                 \
    CORE(glEndQuery, void, GLenum)                                                                           \
    CORE(glGenQueries, void, GLsizei, GLuint*)                                                               \
    CORE(glDeleteQueries, void, GLsizei, const GLuint*)                                                      \
    CORE(glGetQueryObjectui64v, void, GLuint, GLenum, GLuint64*)                                             \
    CORE(glGenTextures, void, GLsizei, GLuint*)                                                              \
    CORE(glActiveTexture, void, GLenum)                                                                      \
    CORE(glBindTexture, void, GLenum, GLuint)                                                                \
    CORE(glDeleteTextures, void, GLsizei, const GLuint*)                                                     \
    EXTENSION(glTexPageCommitmentARB, void, GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei,   \
              GLboolean)                                                                                     \
    CORE(glGenSamplers, void, GLsizei, GLuint*)                                                              \
    CORE(glDeleteSamplers, void, GLsizei, const GLuint*)                                                     \
    CORE(glBindSampler, void, GLuint, GLuint)                                                                \
    CORE(glSamplerParameteri, void, GLuint, GLenum, GLint)                                                   \
    CORE(glGetStringi, const GLubyte*, GLenum, GLuint)                                                       \
    CORE(glGetString, const GLubyte*, GLenum)                                                                \
    CORE(glGetInternalformativ, void, GLenum, GLenum, GLenum, GLsizei, GLint*)

// Makes one row a null-initialised function pointer: glFrontFace, void, GLenum becomes
// void(GL_APIENTRY* glFrontFace)(GLenum) = nullptr. A row without parameter types, such as
// glFlush, leaves the last parentheses empty, which in C++ means a function taking nothing. The
// result has to be a single macro argument, so void* works but a type with a bare comma would
// spill into the parameters; __VA_ARGS__ puts the commas between parameter types back. GL_APIENTRY
// carries the platform's calling convention and must stay in the pointer type, since calling with
// another convention, as on 32-bit Windows, can corrupt the stack. The semicolon is here because
// rows have no separators.
#define PLIMO_GLES_SLOT_MEMBER(name, result, ...) result(GL_APIENTRY* name)(__VA_ARGS__) = nullptr;

// Every slot starts empty; any slot may stay empty after loading, so callers guard optional ones by the
// context level or the capability that guarantees them.
struct EntryPointsGLES
{
    // Members are named exactly like their GL functions, so a function listed twice fails to
    // compile here, as a repeated member; the count and the names alone would accept it. A row
    // added at the end of the table needs a backslash on the row before it, and a // comment
    // inside the table would swallow all rows after it, because lines are joined before comments
    // are removed. CORE does not promise a filled slot: glPolygonMode and glDrawBuffer are desktop
    // GL functions that core OpenGL ES lacks, so their slots can be null on an ES context. Calling
    // through a null slot is undefined behaviour.
    PLIMO_GLES_ENTRY_POINTS(PLIMO_GLES_SLOT_MEMBER, PLIMO_GLES_SLOT_MEMBER, PLIMO_GLES_SLOT_MEMBER)
};

#undef PLIMO_GLES_SLOT_MEMBER

// An enumerator is a constant expression without storage, so it can size the name array both in
// the declaration below and in its definition. That bound also checks the definition: more names
// than slots would not compile, while fewer would leave null pointers at the end, which expanding
// the same table in both places rules out. Valid indexes run from 0 to the count minus one. The
// value is the number of slots, not of functions found: EXTENSION and UNLOADED rows count too, so
// code that wants to know what was loaded has to test the pointers themselves.
enum
{
// Drops the name and signature and leaves +1 for each row. The plus sign is what joins the rows:
// the table puts nothing between them, so every helper brings its own joint, a semicolon for
// members, a comma for names and an operator here; a bare 1 would expand to 1 1 1 and not parse.
// The preprocessor knows nothing of enum scope, so the helper would stay visible to every includer
// without the #undef that follows its use.
#define PLIMO_GLES_SLOT_COUNT_ONE(name, ...) +1
    // The first three rows, glBindAttribLocation, glBlendEquation and glBlendEquationi, give 0 +1
    // +1 +1, so a table of just those would count 3, with indexes 0 to 2. The leading 0 keeps the
    // expression valid even if the table had no rows. Rows count, not text lines:
    // glBlitFramebuffer spans two lines but adds one. The helper goes in for all three kinds
    // because the struct and the names also include all three; leaving one out here would make the
    // count too small, and every index after the first skipped row,
    // glFramebufferTextureMultiviewOVR at 18 for EXTENSION, would no longer agree with a count of
    // the slots.
    kEntryPointsGLESCount = 0 PLIMO_GLES_ENTRY_POINTS(PLIMO_GLES_SLOT_COUNT_ONE, PLIMO_GLES_SLOT_COUNT_ONE,
                                                      PLIMO_GLES_SLOT_COUNT_ONE)
#undef PLIMO_GLES_SLOT_COUNT_ONE
};

// The slot names in declaration order, for logs and recorders.
extern const char* const kEntryPointGLESNames[kEntryPointsGLESCount];
