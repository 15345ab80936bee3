#pragma once

#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

// The native record of a GUI event: what happened (type), where the mouse was, which keys, and for
// which display. Allocated with kMemEditorGui, 16-byte aligned.
struct alignas(16) GUIEventRecord
{
    // The "no event" type a fresh record carries.
    static constexpr int32_t kTypeIgnore = 11;

    int32_t type;
    Vector2f mousePosition;
    Vector2f delta;
    uint32_t button;
    uint32_t modifiers;
    uint32_t pressure;
    uint32_t clickCount;
    uint16_t character;
    uint16_t keyCode;
    int32_t displayIndex;
    // Owned, NUL-terminated; null for none.
    char* commandName;
    uint64_t reserved;

    explicit GUIEventRecord(int32_t display);
    ~GUIEventRecord();
    GUIEventRecord(const GUIEventRecord&) = delete;
    GUIEventRecord& operator=(const GUIEventRecord&) = delete;

    // Replaces the command name with a copy of the text (null clears it).
    void SetCommandName(const char* name);
};
