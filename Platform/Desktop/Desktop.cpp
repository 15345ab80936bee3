/*
 * Opens an SDL window with an EGL context and connects it to EAGL and the main run loop.
 * DesktopOpenWindow fills s_Desktop step by step, and a step that fails goes through Fail, which
 * takes everything down again with DesktopCloseWindow. Once it is open, the run loop's hooks are
 * PumpEvents and WaitForDisplay, and EAGL's presenter is PresentIntoWindow, which blits a finished
 * renderbuffer into the window. The window's own context shares objects with the drawing contexts
 * and is made current here for setup, presenting and cleanup.
 */
#include "Platform/Desktop/Desktop.h"

#include "Platform/Desktop/DesktopAudio.h"
#include "Platform/Desktop/DesktopControllers.h"
#include "Platform/Desktop/DesktopInput.h"
#include "Platform/Display/PlatformDisplay.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/EAGL/EAGLDrawable.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/RunLoop.h"
#include "Runtime/Core/Logging/LogMessage.h"

#include <SDL.h>

#include <EGL/egl.h>
#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
// The window's own GL calls, made in its context only.
struct WindowGL
{
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;
    PFNGLCLEARCOLORPROC clearColor;
    PFNGLCLEARPROC clear;
    PFNGLFLUSHPROC flush;
};

// A non-null window means open. The three EGL handles are read back from the context SDL made, so
// they are only borrowed: SDL destroys what they name, and closing merely clears them.
struct DesktopState
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext eglContext = EGL_NO_CONTEXT;
    GLuint readFramebuffer = 0;
    WindowGL gl = {};
    // Counted on the thread that presents, read on the main thread.
    std::atomic<uint64_t> presents{0};
    uint64_t nextTick = 0;
    bool atExitRegistered = false;
};
DesktopState s_Desktop;

// The slot's type decides the cast, so each pointer gets its own signature.
template <typename T>
void LoadGL(T& slot, const char* name)
{
    slot = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// Matches whole names in a space-separated list: "EGL_KHR_image" is not found in
// "EGL_KHR_image_base", because an underscore follows it. A partial hit moves the search on by the
// name's length; a null list gives false.
bool HasExtension(const char* list, const char* name)
{
    const size_t length = std::strlen(name);
    for (const char* at = list; at != nullptr && (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// The drawable reaches the window without a read-back: the window's context reads the shared
// renderbuffer through a framebuffer of its own and blits it to the window's top-left, then swaps.
bool PresentIntoWindow(void*, EAGLNativeContext, unsigned renderbuffer, int width, int height)
{
    DesktopState& d = s_Desktop;
    if (d.window == nullptr)
        return false;
    // Commands of the drawing context are seen by the window's once flushed (same thread).
    d.gl.flush();
    // The flush has to come before this switch, since from here on GL calls go to the window's
    // context. The previous context is not put back in this function.
    if (!eglMakeCurrent(d.display, d.surface, d.surface, d.eglContext))
        return false;
    // Framebuffer objects are not shared between contexts, so this one is made with the window's
    // context current, at the first present, and then reused.
    if (d.readFramebuffer == 0)
        d.gl.genFramebuffers(1, &d.readFramebuffer);
    d.gl.bindFramebuffer(GL_READ_FRAMEBUFFER, d.readFramebuffer);
    // The renderbuffer's name is valid here only because the drawing context shares its objects
    // with the window's.
    d.gl.framebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    d.gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    int windowWidth = 0;
    int windowHeight = 0;
    // Asked at each present, as the window can be resized at any time.
    SDL_GL_GetDrawableSize(d.window, &windowWidth, &windowHeight);
    if (windowWidth != width || windowHeight != height)
    {
        // A window the surface has not caught up with yet: what the drawable does not cover is black.
        d.gl.clearColor(0, 0, 0, 1);
        d.gl.clear(GL_COLOR_BUFFER_BIT);
    }
    // GL counts rows from the bottom, so reaching the top-left means shifting up: a drawable 640
    // high in a window 700 high lands on rows 60 to 700. With equal heights the shift is 0. The
    // copy is never scaled, so nearest filtering loses nothing.
    d.gl.blitFramebuffer(0, 0, width, height, 0, windowHeight - height, width, windowHeight,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Detached again, so that this framebuffer does not keep the renderbuffer's storage alive
    // after its owner deletes it.
    d.gl.framebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    const bool swapped = eglSwapBuffers(d.display, d.surface) == EGL_TRUE;
    // Counted whether or not the swap succeeded. Relaxed order is enough, because no other data is
    // published through the counter.
    d.presents.fetch_add(1, std::memory_order_relaxed);
    return swapped;
}

// Paces the display link at its frame interval of a 60 Hz display. A swap that waits for the display
// has used up the time already; where it does not (a virtual server), the timer waits the rest.
void WaitForDisplay(void*, int32_t frameInterval)
{
    DesktopState& d = s_Desktop;
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    // In counter ticks: at a frequency of 1,000,000,000 an interval of 1 gives 16,666,666 and 2
    // gives 33,333,333. Intervals below 1 count as 1.
    const uint64_t period = frequency * static_cast<uint64_t>(frameInterval < 1 ? 1 : frameInterval) / 60u;
    uint64_t now = SDL_GetPerformanceCounter();
    // The first tick, or one late by more than a frame (a long load): the pace starts again from now.
    if (d.nextTick == 0 || now > d.nextTick + period)
        d.nextTick = now;
    while (now < d.nextTick)
    {
        // Whole milliseconds, rounded down, so the delay does not ask for more than is left. In
        // the last millisecond the delay is 0 and the loop polls the counter until the tick is
        // reached.
        const uint64_t remaining = (d.nextTick - now) * 1000u / frequency;
        SDL_Delay(remaining > 0 ? static_cast<Uint32>(remaining) : 0);
        now = SDL_GetPerformanceCounter();
    }
    // Steps on from the planned tick, not from now, so a frame that is slightly late shortens the
    // next wait and the delays do not add up.
    d.nextTick += period;
}

void PumpEvents(void*)
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        DesktopHandleEvent(event);
    // Runs once per pump after the queue is empty, even when no event came.
    DesktopEndOfEvents();
}

void CloseAtExit()
{
    DesktopCloseWindow();
}

bool Fail(const char* what)
{
    // Logged before closing, because the SDL calls made while closing could replace the error
    // text.
    LogReport(kLogModeLog, 0, "No window: %s (%s); drawing without a display.", what, SDL_GetError());
    DesktopCloseWindow();
    return false;
}
} // namespace

bool DesktopHasDisplay()
{
    // A variable that is set but empty counts as no display.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

bool DesktopOpenWindow(const DesktopWindowOptions& options)
{
    DesktopState& d = s_Desktop;
    // An open window is kept as it is, and the new options are ignored.
    if (d.window != nullptr)
        return true;
    // The window's context must be EGL, so that the drawing contexts can share with it.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // Touch screens and the mouse are told apart here; neither pretends to be the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Otherwise SDL catches SIGINT and SIGTERM and turns them into quit events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Fail("the video system did not start");
    if (!d.atExitRegistered)
    {
        // Never cleared, so reopening after a close does not register the handler twice.
        d.atExitRegistered = true;
        std::atexit(&CloseAtExit);
    }
    // These attributes must be set before the window and its context are created to have an effect
    // on them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // The window only receives clears and colour blits, so it needs neither depth nor stencil.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // Each side falls back by itself: a width of 800 with a height of 0 gives 800 x 640.
    int width = options.width > 0 ? options.width : 1136;
    int height = options.height > 0 ? options.height : 640;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen)
    {
        SDL_DisplayMode mode;
        // If the query fails, the sizes chosen above stay.
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        {
            width = mode.w;
            height = mode.h;
        }
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    d.window = SDL_CreateWindow(options.title != nullptr ? options.title : "plimo-player",
                                SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (d.window == nullptr)
        return Fail("the window could not be made");
    d.context = SDL_GL_CreateContext(d.window);
    if (d.context == nullptr)
        return Fail("the window has no OpenGL ES 3 context");
    // SDL leaves the new context current, so EGL's current handles are the window's. They are
    // empty if SDL made the context by other means than EGL.
    d.display = eglGetCurrentDisplay();
    d.surface = eglGetCurrentSurface(EGL_DRAW);
    d.eglContext = eglGetCurrentContext();
    if (d.display == EGL_NO_DISPLAY || d.surface == EGL_NO_SURFACE || d.eglContext == EGL_NO_CONTEXT)
        return Fail("the window's context is not EGL");
    // The drawing contexts are current without a surface of their own.
    if (!HasExtension(eglQueryString(d.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
        return Fail("the window's display makes no surfaceless contexts");
    EGLint configId = 0;
    EGLint count = 0;
    EGLConfig config = nullptr;
    // Finds the config the window's context was made with. Choosing by EGL_CONFIG_ID ignores other
    // attributes and yields just that one, which EAGL is given below along with the context to
    // share.
    eglQueryContext(d.display, d.eglContext, EGL_CONFIG_ID, &configId);
    const EGLint byId[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    if (!eglChooseConfig(d.display, byId, &config, 1, &count) || count < 1)
        return Fail("the window's config is not found");
    LoadGL(d.gl.genFramebuffers, "glGenFramebuffers");
    LoadGL(d.gl.deleteFramebuffers, "glDeleteFramebuffers");
    LoadGL(d.gl.bindFramebuffer, "glBindFramebuffer");
    LoadGL(d.gl.framebufferRenderbuffer, "glFramebufferRenderbuffer");
    LoadGL(d.gl.blitFramebuffer, "glBlitFramebuffer");
    LoadGL(d.gl.clearColor, "glClearColor");
    LoadGL(d.gl.clear, "glClear");
    LoadGL(d.gl.flush, "glFlush");
    if (d.gl.blitFramebuffer == nullptr || d.gl.framebufferRenderbuffer == nullptr)
        return Fail("the window's context cannot blit");
    // A swap waits for the display where it can.
    SDL_GL_SetSwapInterval(1);
    // Shows one black frame at once, as the window's content is undefined until the first present.
    d.gl.clearColor(0, 0, 0, 1);
    d.gl.clear(GL_COLOR_BUFFER_BIT);
    eglSwapBuffers(d.display, d.surface);
    if (!EAGLUseWindowDisplay(d.display, config, d.eglContext))
        return Fail("contexts are already made without the window");
    // The window's context is current only while presenting.
    eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);

    int drawableWidth = 0;
    int drawableHeight = 0;
    // Pixels, which on a high-density display can be more than the window's size in screen units.
    SDL_GL_GetDrawableSize(d.window, &drawableWidth, &drawableHeight);
    const int32_t sizes[1][2] = {{drawableWidth, drawableHeight}};
    SetPlatformScreens(sizes, 1);

    // The presenter and the hooks are installed only after the last step that can fail.
    EAGLSetPresenter(&PresentIntoWindow, nullptr);
    uikit::RunLoopHooks hooks;
    hooks.pumpEvents = &PumpEvents;
    hooks.waitForDisplay = &WaitForDisplay;
    uikit::RunLoop::Main().SetHooks(hooks);
    DesktopStartInput(d.window);
    DesktopStartControllers();
    return true;
}

bool DesktopIsWindowOpen()
{
    return s_Desktop.window != nullptr;
}

void DesktopGetWindowSize(int32_t* width, int32_t* height)
{
    int w = 0;
    int h = 0;
    if (s_Desktop.window != nullptr)
        SDL_GL_GetDrawableSize(s_Desktop.window, &w, &h);
    *width = w;
    *height = h;
}

uint64_t DesktopPresentCount()
{
    return s_Desktop.presents.load(std::memory_order_relaxed);
}

bool DesktopGetWindowEGL(void** display, void** surface, void** context)
{
    // Without a window the three outputs are left untouched.
    if (s_Desktop.window == nullptr)
        return false;
    *display = s_Desktop.display;
    *surface = s_Desktop.surface;
    *context = s_Desktop.eglContext;
    return true;
}

void DesktopCloseWindow()
{
    DesktopState& d = s_Desktop;
    // Makes a second close harmless, such as the one at exit after an explicit call.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    // Input, controllers and sound rest on SDL, so they stop before it shuts down.
    DesktopStopInput();
    DesktopStopControllers();
    DesktopUnregisterAudioDriver();
    if (d.window != nullptr)
    {
        // Removes the callbacks before the window and context they use are destroyed.
        EAGLSetPresenter(nullptr, nullptr);
        uikit::RunLoop::Main().SetHooks(uikit::RunLoopHooks());
    }
    if (d.context != nullptr)
    {
        // Deleting the framebuffer needs its own context current. Where that fails, the name is
        // just forgotten and the object goes with the context.
        if (d.readFramebuffer != 0 && eglMakeCurrent(d.display, d.surface, d.surface, d.eglContext))
            d.gl.deleteFramebuffers(1, &d.readFramebuffer);
        d.readFramebuffer = 0;
        // EGL puts off destroying a context that is still current, so it is released first.
        eglMakeCurrent(d.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        SDL_GL_DeleteContext(d.context);
        d.context = nullptr;
    }
    if (d.window != nullptr)
    {
        SDL_DestroyWindow(d.window);
        d.window = nullptr;
    }
    d.display = EGL_NO_DISPLAY;
    d.surface = EGL_NO_SURFACE;
    d.eglContext = EGL_NO_CONTEXT;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // Shuts down whatever SDL subsystems are still running, whoever started them.
    SDL_Quit();
}
