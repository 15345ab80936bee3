#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIContent.h"

#include <cstdint>

// Floating GUI windows of one display: each has a rectangle, a title, a frame style and a managed window
// function that draws its contents. Windows live from the layout event that first declares them to
// the first layout event that does not; a mouse down focuses the window under it and brings it to the front.

struct GUIWindow
{
    GUIWindow() { matrix.SetIdentity(); }

    int32_t id = 0;
    int32_t auxiliaryId = 0;
    BehaviourGUIRecord record;
    Rectf rect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    // Painting order, 0 in front; renumbered after every sort.
    int32_t depth = 0;
    GUIContent title;
    // Declared during the current layout event.
    uint8_t used = 0;
    // MoveWindow changed the rectangle.
    uint8_t moved = 0;
    uint8_t callFlag = 0;
    // Managed references (the window function, the skin of its contents and its frame style); null for
    // none, released through the scripting hooks.
    void* function = nullptr;
    void* skin = nullptr;
    void* style = nullptr;
    ColorRGBA color = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBA backgroundColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBA contentColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    Matrix4x4f matrix;
    int32_t enabled = 1;
};

struct GUIWindowList
{
    GUIWindowList();
    ~GUIWindowList();
    GUIWindowList(const GUIWindowList&) = delete;
    GUIWindowList& operator=(const GUIWindowList&) = delete;

    // The listed windows, then the modal one; null when no window has the ID.
    GUIWindow* FindWindow(int32_t id) const;
    // Declares a window for the current layout event: a new one joins at the front; either way it is
    // marked used. Made for the declaring code, which sets the rest.
    GUIWindow* DeclareWindow(int32_t id);
    // The modal window replaces any before it; it is not in the list.
    GUIWindow* DeclareModalWindow(int32_t id);
    // By depth, front first; depths renumbered 0..n-1.
    void Sort();

    dynamic_array<GUIWindow*> windows;
    int32_t focusedWindowId;
    uint8_t needsSort;
    GUIWindow* currentWindow;
    GUIWindow* modalWindow;
};

// The window steps of one event on a display's GUI state; each does nothing when the state has no list.
// noModal: the list had no modal window when the event started.
void BeginWindows(DisplayGUIState& state, bool withClipPass, bool noModal);
void EndWindows(DisplayGUIState& state, bool noModal);
void PaintModalWindow(DisplayGUIState& state);
GUIWindow* FocusedWindow(const DisplayGUIState& state);
// The window the state's event goes to (null for none); sets focus on a mouse down and the hover gate
// on a repaint.
GUIWindow* FindWindowForEvent(DisplayGUIState& state, bool noModal);
// Lets go of every window's managed references; the next declarations supply them again.
void ReleaseWindowReferences(GUIWindowList& list);
