#pragma once

#include <cstdint>

// Stands in for EAGL, the platform's OpenGL ES context kit: contexts on Mesa through EGL's surfaceless
// platform (no display, no surfaces), each current on at most one thread.

// A context is named by its EGLContext pointer; that pointer is the engine's native context handle.
typedef void* EAGLNativeContext;

// Native handles the engine reserves: none marks the absence of a current context, and 1 stands for
// the master context.
constexpr uintptr_t kEAGLNoContextHandle = 0xDEADDEADDEADDEADull;
constexpr uintptr_t kEAGLMasterContextHandle = 1;

enum EAGLRenderingAPI : int
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

// Whether the surfaceless display opened; it is opened once per process, on first use, and terminated
// at exit (which joins the driver's threads), after which no context can be made.
bool EAGLIsAvailable();

// A context for API 2 or 3, sharing the objects of shareWith when it is not null; null on failure (see
// EAGLGetLastError). Mesa gives the newest ES version it has for either API.
EAGLNativeContext EAGLCreateContext(int api, EAGLNativeContext shareWith);
// The API a context renders with: 3 when its client version is 3 or more, else 2; 0 for no context.
int EAGLGetContextAPI(EAGLNativeContext context);
// Releases the context from the calling thread first when it is current there.
void EAGLDestroyContext(EAGLNativeContext context);

// Makes the context current on the calling thread; null releases the thread's current context. A
// context current on another thread is refused (EGL_BAD_ACCESS) and the thread keeps what it had.
bool EAGLSetCurrentContext(EAGLNativeContext context);
// The calling thread's current context, or null.
EAGLNativeContext EAGLGetCurrentContext();

// Makes contexts on a window system's EGL display (with a config of its window) instead of the
// surfaceless one, each sharing its objects with shareRoot, the window's own context. Only before the
// first context or query of this layer; the display's owner terminates it. False when too late.
bool EAGLUseWindowDisplay(void* eglDisplay, void* eglConfig, EAGLNativeContext shareRoot);
// Makes the calling thread's context current again (without surfaces) after someone else made another
// context current on it through EGL.
bool EAGLMakeCurrentAgain();

// The EGL error code of the calling thread's last failed call of this layer (EGL_SUCCESS when none).
int EAGLGetLastError();

// A GL or EGL function by name from the context kit itself: the way to names the GL library does not
// export. Mesa's dispatcher answers a stub for any name, so a non-null result proves nothing.
void* EAGLGetProcAddress(const char* name);
