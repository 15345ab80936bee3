/*
 * Creates and frees heap records that own a keyboard's text, the record under the default memory
 * label and its text under the string label.
 */
#include "Platform/Keyboard/KeyboardOnScreen.h"

#include "Runtime/Core/Memory/MemoryManager.h"

KeyboardOnScreen::KeyboardOnScreen(const char* text) : m_Text(text != nullptr ? text : "", kMemString)
{
}

void KeyboardOnScreen::Destroy()
{
    // Assigning an empty string drops the text but leaves a valid member for the destructor.
    m_Text = core::string(kMemString);
}

KeyboardOnScreen* KeyboardOnScreen::Create(const char* text)
{
    return PLIMO_NEW(KeyboardOnScreen, kMemDefault)(text);
}

void KeyboardOnScreen::DestroyAndFree(KeyboardOnScreen* keyboard)
{
    if (keyboard == nullptr)
        return;
    DestroyKeyboardRecord(keyboard);
    PLIMO_DELETE(keyboard, kMemDefault);
}

void DestroyKeyboardRecord(KeyboardOnScreen* record)
{
    if (record != nullptr)
        record->Destroy();
}
