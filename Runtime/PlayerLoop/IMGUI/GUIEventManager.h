#pragma once

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"

#include <cstdint>
#include <deque>

// The GUI events of one frame, in the order they happened: filled between frames (touches driving the
// mouse), consumed by the GUI's input stage of the next frame and cleared at that frame's end.
class GUIEventManager
{
public:
    void Push(const InputEvent& event) { m_Events.push_back(event); }
    void Clear() { m_Events.clear(); }
    int32_t Count() const { return static_cast<int32_t>(m_Events.size()); }
    InputEvent& At(int32_t index) { return m_Events[static_cast<size_t>(index)]; }
    void EraseAt(int32_t index) { m_Events.erase(m_Events.begin() + index); }
    // The newest event of the display, or null.
    InputEvent* FindLastForDisplay(int32_t display);

private:
    std::deque<InputEvent, stl_allocator<InputEvent, kMemEditorGui>> m_Events;
};

// Made at runtime initialisation (or first use) and destroyed at runtime clean-up. Main thread.
GUIEventManager& GetGUIEventManager();

