/*
 * Builds an empty event record for a display and manages the command name, the one field that owns
 * memory.
 */
#include "Runtime/PlayerLoop/IMGUI/GUIEventRecord.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstring>

GUIEventRecord::GUIEventRecord(int32_t display)
    : type(kTypeIgnore), mousePosition(0.0f, 0.0f), delta(0.0f, 0.0f), button(0), modifiers(0), pressure(0),
      clickCount(0), character(0), keyCode(0), displayIndex(display), commandName(nullptr), reserved(0)
{
}

GUIEventRecord::~GUIEventRecord()
{
    SetCommandName(nullptr);
}

// The old name is freed before the new one is copied, so the text passed in must not be the
// record's own command name.
void GUIEventRecord::SetCommandName(const char* name)
{
    if (commandName != nullptr)
        FreeWithLabel(commandName, kMemEditorGui);
    commandName = nullptr;
    if (name == nullptr)
        return;
    const size_t size = std::strlen(name) + 1;
    commandName = static_cast<char*>(AllocateWithLabel(size, 1, kMemEditorGui));
    std::memcpy(commandName, name, size);
}
