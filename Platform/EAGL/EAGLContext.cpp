#include "Platform/EAGL/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace
{
thread_local EGLint t_LastError = EGL_SUCCESS;
// Contexts become current only through EAGLSetCurrentContext, so the thread knows its own without asking
// EGL, whose query costs a system call per frame.
thread_local EGLContext t_Current = EGL_NO_CONTEXT;

struct SurfacelessDisplay
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLint error = EGL_SUCCESS;
};

// Opened once and never terminated: contexts may outlive any owner we could name, and the driver
// keeps its own state until the process ends anyway.
SurfacelessDisplay OpenDisplay()
{
    SurfacelessDisplay result;
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    {
        result.error = eglGetError();
        if (result.error == EGL_SUCCESS)
            result.error = EGL_NOT_INITIALIZED;
        return result;
    }
    const EGLint attributes[] = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                 EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                 // No surfaces: window configs are what the default asks for.
                                 EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
    {
        result.error = eglGetError();
        if (result.error == EGL_SUCCESS)
            result.error = EGL_BAD_CONFIG;
        return result;
    }
    result.display = display;
    result.config = config;
    return result;
}

const SurfacelessDisplay& GetDisplay()
{
    static const SurfacelessDisplay s_Display = OpenDisplay();
    return s_Display;
}

bool Fail(EGLint error)
{
    t_LastError = error == EGL_SUCCESS ? EGL_BAD_ACCESS : error;
    return false;
}
} // namespace

bool EAGLIsAvailable()
{
    const SurfacelessDisplay& display = GetDisplay();
    if (display.display == EGL_NO_DISPLAY)
        return Fail(display.error);
    return true;
}

EAGLNativeContext EAGLCreateContext(int api, EAGLNativeContext shareWith)
{
    const SurfacelessDisplay& display = GetDisplay();
    if (display.display == EGL_NO_DISPLAY)
    {
        Fail(display.error);
        return nullptr;
    }
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3)
    {
        Fail(EGL_BAD_PARAMETER);
        return nullptr;
    }
    // The bound API is per thread.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
    EGLContext context =
        eglCreateContext(display.display, display.config,
                         shareWith ? static_cast<EGLContext>(shareWith) : EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
    {
        Fail(eglGetError());
        return nullptr;
    }
    t_LastError = EGL_SUCCESS;
    return context;
}

void EAGLDestroyContext(EAGLNativeContext context)
{
    if (context == nullptr || !EAGLIsAvailable())
        return;
    if (t_Current == static_cast<EGLContext>(context))
        EAGLSetCurrentContext(nullptr);
    if (!eglDestroyContext(GetDisplay().display, static_cast<EGLContext>(context)))
        Fail(eglGetError());
}

bool EAGLSetCurrentContext(EAGLNativeContext context)
{
    const SurfacelessDisplay& display = GetDisplay();
    if (display.display == EGL_NO_DISPLAY)
        return context == nullptr ? true : Fail(display.error);
    const EGLContext egl = context ? static_cast<EGLContext>(context) : EGL_NO_CONTEXT;
    if (!eglMakeCurrent(display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl))
        return Fail(eglGetError());
    t_Current = egl;
    t_LastError = EGL_SUCCESS;
    return true;
}

EAGLNativeContext EAGLGetCurrentContext()
{
    return t_Current == EGL_NO_CONTEXT ? nullptr : t_Current;
}

int EAGLGetLastError()
{
    return t_LastError;
}

void* EAGLGetProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
