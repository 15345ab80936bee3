/*
 * Manages the lifetime of a GUI event record whose one owned resource is the command name;
 * construction, copying, Init and destruction free or duplicate that text through SetCommandName.
 */
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

// The pointer must be null before Init runs, because SetCommandName frees whatever non-null value
// it finds there.
InputEvent::InputEvent(int32_t display) : commandName(nullptr)
{
    Init(display);
}

InputEvent::~InputEvent()
{
    SetCommandName(nullptr);
}

InputEvent::InputEvent(const InputEvent& other) : commandName(nullptr)
{
    *this = other;
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    // SetCommandName frees the old text before reading the new, so a self-copy would read freed
    // memory.
    if (this == &other)
        return *this;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
    reserved = other.reserved;
    SetCommandName(other.commandName);
    return *this;
}

void InputEvent::Init(int32_t display)
{
    SetCommandName(nullptr);
    type = kIgnore;
    mousePosition = Vector2f(0.0f, 0.0f);
    delta = Vector2f(0.0f, 0.0f);
    button = 0;
    modifiers = 0;
    pressure = 0.0f;
    clickCount = 0;
    character = 0;
    keyCode = 0;
    displayIndex = display;
    reserved = 0;
}

void InputEvent::SetCommandName(const char* name)
{
    if (commandName != nullptr)
        FreeWithLabel(commandName, kMemEditorGui);
    commandName = nullptr;
    if (name == nullptr)
        return;
    // The size counts the terminating NUL: "Copy" takes 5 bytes, and an empty name still gets 1
    // byte, so it stays distinct from null.
    const size_t size = std::strlen(name) + 1;
    commandName = static_cast<char*>(AllocateWithLabel(size, 1, kMemEditorGui));
    std::memcpy(commandName, name, size);
}
