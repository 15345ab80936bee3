#pragma once

#include <cstdint>

// Stands in for the device's screen, touch screen, keys, controllers and speaker on a Linux desktop,
// over SDL2: the one place that calls SDL. It feeds the application kit, EAGL, touch, keyboard,
// controller and audio-kit stand-ins through the registration points they own.

struct DesktopWindowOptions
{
    const char* title = "plimo-player";
    // In pixels; the desktop's own size when full screen.
    int32_t width = 0;
    int32_t height = 0;
    bool fullscreen = false;
};

// Whether a display is named in the environment (DISPLAY or WAYLAND_DISPLAY).
bool DesktopHasDisplay();

// Opens one resizable window with an EGL context (OpenGL ES 3) and makes it the main screen: the EAGL
// stand-in makes its contexts on the window's display, sharing with it, presented drawables are blitted
// into it and swapped, the main run loop is paced at the display link's interval and takes the window's
// events. Before the application kit's screen is first used. False, with one log line and nothing of
// SDL left running, when no window with a usable context can be made.
bool DesktopOpenWindow(const DesktopWindowOptions& options);
bool DesktopIsWindowOpen();
// The window's drawable size in pixels (0 x 0 without a window).
void DesktopGetWindowSize(int32_t* width, int32_t* height);
// Presents so far; counts swaps, which never read a frame back.
uint64_t DesktopPresentCount();
// The window's EGL display, surface and context (benchmarks compare with them); false without a window.
bool DesktopGetWindowEGL(void** display, void** surface, void** context);
// Closes the window and SDL; registered to run at exit too.
void DesktopCloseWindow();
