#pragma once

#include <cstdint>

struct InputEvent;
struct GUIWindowList;

// The immediate-mode GUI module: it owns the list of behaviours with OnGUI and feeds them every queued
// input event (the player-loop stage) and one repaint per display (the render step's hook), in depth
// order, with keyboard focus and Tab navigation. Main thread.

// Engine module start and clean-up: publishes the module as the engine's IIMGUI and installs its stages.
void InitializeIMGUIModule();
void CleanupIMGUIModule();

// The player-loop stage: every queued event except mouse moves reaches the GUI; used events leave the queue.
void ProcessGUIInputEvents();
// The repaint of one display, after its cameras.
void RepaintDisplay(int32_t display);
// One event through every GUI behaviour of its display; the caller's event takes the resulting type.
void DispatchGUIEvent(InputEvent& event, bool isInput);

// The display's window list, made on first request; it lives in the module between events and is lent
// to the display's GUI state during each. Null without the module.
GUIWindowList* GetGUIWindowList(int32_t display);

// Per display, the real time of the last mouse-down, mouse-up or key-down event.
float GetLastInputTime(int32_t display);
