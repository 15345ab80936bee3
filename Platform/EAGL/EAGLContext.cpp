#include "Platform/EAGL/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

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

// Set once the display is terminated at exit; the layer then answers as if no display had opened.
std::atomic<bool> s_Terminated{false};

// A window system's display given before first use; its owner terminates it, not this layer.
EGLDisplay s_WindowDisplay = EGL_NO_DISPLAY;
EGLConfig s_WindowConfig = nullptr;
EGLContext s_ShareRoot = EGL_NO_CONTEXT;
std::atomic<bool> s_DisplayInUse{false};

void TerminateDisplay();

// Terminating the display unloads the driver; what the driver never frees would then look like leaks
// from an unknown module. Kept loaded, its blocks stay reachable from its own globals.
void KeepDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const size_t length = info->dlpi_name ? std::strlen(info->dlpi_name) : 0;
            if (length > 7 && std::strcmp(info->dlpi_name + length - 7, "_dri.so") == 0)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Opened once, terminated only at exit: contexts may outlive any owner we could name. Terminating joins
// the driver's rasterizer threads, so a program ends with none of them running (a leak checker that
// stops every thread at exit must not find them mid-frame).
SurfacelessDisplay OpenDisplay()
{
    SurfacelessDisplay result;
    s_DisplayInUse.store(true, std::memory_order_release);
    if (s_WindowDisplay != EGL_NO_DISPLAY)
    {
        result.display = s_WindowDisplay;
        result.config = s_WindowConfig;
        KeepDriverLoaded();
        return result;
    }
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
    KeepDriverLoaded();
    std::atexit(TerminateDisplay);
    return result;
}

const SurfacelessDisplay& GetDisplay()
{
    static const SurfacelessDisplay s_Display = OpenDisplay();
    static const SurfacelessDisplay s_None{EGL_NO_DISPLAY, nullptr, EGL_NOT_INITIALIZED};
    return s_Terminated.load(std::memory_order_acquire) ? s_None : s_Display;
}

// The exiting thread lets go of its context first; EGL then destroys every context of the display.
void TerminateDisplay()
{
    const SurfacelessDisplay& display = GetDisplay();
    if (display.display == EGL_NO_DISPLAY)
        return;
    eglMakeCurrent(display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    t_Current = EGL_NO_CONTEXT;
    s_Terminated.store(true, std::memory_order_release);
    eglTerminate(display.display);
    eglReleaseThread();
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
    // On a window's display every context shares with the window's own, which shows their drawables.
    EGLContext context =
        eglCreateContext(display.display, display.config,
                         shareWith ? static_cast<EGLContext>(shareWith) : s_ShareRoot, attributes);
    if (context == EGL_NO_CONTEXT)
    {
        Fail(eglGetError());
        return nullptr;
    }
    t_LastError = EGL_SUCCESS;
    return context;
}

int EAGLGetContextAPI(EAGLNativeContext context)
{
    if (context == nullptr || !EAGLIsAvailable())
        return 0;
    EGLint version = 0;
    if (!eglQueryContext(GetDisplay().display, static_cast<EGLContext>(context), EGL_CONTEXT_CLIENT_VERSION, &version))
    {
        Fail(eglGetError());
        return 0;
    }
    return version >= 3 ? kEAGLRenderingAPIOpenGLES3 : kEAGLRenderingAPIOpenGLES2;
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

bool EAGLUseWindowDisplay(void* display, void* config, EAGLNativeContext shareRoot)
{
    if (s_DisplayInUse.load(std::memory_order_acquire) || display == nullptr || config == nullptr)
        return false;
    s_WindowDisplay = static_cast<EGLDisplay>(display);
    s_WindowConfig = static_cast<EGLConfig>(config);
    s_ShareRoot = shareRoot != nullptr ? static_cast<EGLContext>(shareRoot) : EGL_NO_CONTEXT;
    return true;
}

bool EAGLMakeCurrentAgain()
{
    const SurfacelessDisplay& display = GetDisplay();
    if (display.display == EGL_NO_DISPLAY)
        return t_Current == EGL_NO_CONTEXT;
    if (!eglMakeCurrent(display.display, EGL_NO_SURFACE, EGL_NO_SURFACE, t_Current))
        return Fail(eglGetError());
    return true;
}

int EAGLGetLastError()
{
    return t_LastError;
}

void* EAGLGetProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLIMO_LEAK_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PLIMO_LEAK_CHECKER 1
#endif

#if defined(PLIMO_LEAK_CHECKER)
// The leak checker's built-in suppressions for every program that opens the display: terminating it at
// exit leaves a few blocks of the driver's own that nothing points to any more, and the driver's shader
// compiler keeps its objects past the end of the process. A window's display also brings the session
// bus library, whose connection blocks live until the process ends. The media libraries' dependencies
// (SRT over GnuTLS, GLib) keep what they set up at load for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:_dri.so\nleak:libLLVM\nleak:libdbus-1.so\nleak:libsrt-gnutls\nleak:g_malloc0\n";
}
#endif
