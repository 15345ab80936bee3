#pragma once

#include <SDL.h>

// The window's events as the application kit's: life cycle (focus, minimising, closing), resizing,
// touches from the mouse, the wheel and the touch screen, keys and typed text.

void DesktopStartInput(SDL_Window* window);
void DesktopStopInput();
// One event of the window system, then, once the queue is empty, the end of the turn's events (the
// wheel's pinch moves on by one step per turn).
void DesktopHandleEvent(const SDL_Event& event);
void DesktopEndOfEvents();

// The input manager's name of an SDL key; empty for keys it has no name for.
const char* DesktopKeyName(SDL_Keycode key);
