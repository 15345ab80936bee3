#pragma once

#include "Runtime/Core/Strings/CoreString.h"

// Stands in for the platform's on-screen keyboard record that the managed TouchScreenKeyboard keeps:
// the record owns the keyboard's text.
class KeyboardOnScreen
{
public:
    explicit KeyboardOnScreen(const char* text);
    KeyboardOnScreen(const KeyboardOnScreen&) = delete;
    KeyboardOnScreen& operator=(const KeyboardOnScreen&) = delete;

    const core::string& GetText() const { return m_Text; }
    void SetText(const char* text) { m_Text = text; }

    // Destroys the text; the caller frees the record.
    void Destroy();

    static KeyboardOnScreen* Create(const char* text);
    // Destroys the record's text, then frees the record; null does nothing.
    static void DestroyAndFree(KeyboardOnScreen* keyboard);

private:
    core::string m_Text;
};

// The record's destructor the managed TouchScreenKeyboard's Destroy calls: its text goes; the caller
// frees the record.
void DestroyKeyboardRecord(KeyboardOnScreen* record);
