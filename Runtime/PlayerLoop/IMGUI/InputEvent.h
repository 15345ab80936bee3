#pragma once

#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

// The native record of a GUI event: what happened (type), where the mouse was, which keys, and for
// which display. Allocated with kMemEditorGui, 16-byte aligned. A copy owns its own command name.
struct alignas(16) InputEvent
{
    enum Type : int32_t
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kIgnore = 11,
        kUsed = 12,
    };
    // The "no event" type a fresh record carries.
    static constexpr int32_t kTypeIgnore = kIgnore;

    int32_t type;
    // GUI coordinates: y measured from the top of the screen.
    Vector2f mousePosition;
    Vector2f delta;
    int32_t button;
    uint32_t modifiers;
    float pressure;
    int32_t clickCount;
    uint16_t character;
    uint16_t keyCode;
    int32_t displayIndex;
    // Owned, NUL-terminated; null for none.
    char* commandName;
    uint64_t reserved;

    explicit InputEvent(int32_t display = 0);
    ~InputEvent();
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);

    // Every field zero or null, type ignore, for the display.
    void Init(int32_t display);
    // Replaces the command name with a copy of the text (null clears it).
    void SetCommandName(const char* name);
};
