#pragma once

#include <SDL.h>

// The desktop's game controllers as the game-controller stand-in's controller class: SDL's game
// controllers in connection order, each with the extended profile (sticks with y growing upward, the
// d-pad, A, B, X, Y, shoulders and triggers); Start is the controller's pause press.

// Starts SDL's game controllers and installs the class; false (and no class) when they do not start.
bool DesktopStartControllers();
void DesktopStopControllers();
// A controller connected or gone, or Start pressed.
void DesktopHandleControllerEvent(const SDL_Event& event);
// Takes every connected controller's state for the frames to poll (at the end of each turn's events).
void DesktopRefreshControllers();
