#pragma once

#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/TextInput.h"

#include <cstddef>
#include <cstdint>

// The engine's text-entry service over the system keyboard: a hidden single-line field and multi-line
// view, one of them shown as an edit bar above the keyboard, following the keyboard's frame, with the
// states the engine's keyboard object polls. Emoji are refused. One instance per process. Main thread.

struct KeyboardShowParam
{
    const char* text;
    const char* placeholder;
    int64_t keyboardType;
    int64_t autocorrectionType;
    int64_t keyboardAppearance;
    bool multiline;
    bool secure;
};

struct CreateToolbarResult
{
    uikit::Toolbar* toolbar;
    dynamic_array<uikit::BarButtonItem>* items;
};

class KeyboardDelegate final : public uikit::TextInputDelegate
{
public:
    // A second Initialize, or a second instance, is an assertion failure.
    static void Initialize();
    static KeyboardDelegate* Instance();
    static bool Exists();
    // The view controllers bracket every interface rotation with these.
    static void StartReorientation();
    static void FinishReorientation();
    // Gone with its views and observers (tests and the end of the process).
    static void Destroy();

    void setKeyboardParams(const KeyboardShowParam& param);
    void show();
    void hide();
    core::string getText() const;
    void setText(const char* text);
    uikit::Rect queryArea() const;
    uikit::TextRange querySelection() const;
    bool active() const { return m_Active; }
    bool done() const { return m_Done; }
    bool canceled() const { return m_Canceled; }
    bool canGetSelection() const { return m_CanGetSelection; }

    void shouldHideInput(bool flag);
    void updateInputHidden();
    void positionInput(const uikit::Rect& keyboard, float x, float y);

    void textInputDone();
    void textInputCancel();

    // The edit bar's views (tests and the view layout).
    uikit::TextInput& textField() { return *m_TextField; }
    uikit::TextInput& textView() { return *m_TextView; }
    uikit::Toolbar& fieldToolbar() { return *m_FieldToolbar; }
    uikit::Toolbar& viewToolbar() { return *m_ViewToolbar; }
    uikit::View* editView() const { return m_EditView; }
    uikit::TextInput* inputView() const { return m_InputView; }
    bool inputHidden() const { return m_InputHidden; }

    bool ShouldChangeText(uikit::TextInput& input, uikit::TextRange range, const uint16_t* replacement,
                          size_t length) override;
    bool ShouldReturn(uikit::TextInput& input) override;
    bool ShouldBeginEditing(uikit::TextInput& input) override;

    // Only Initialize makes it, only Destroy ends it.
    KeyboardDelegate();
    ~KeyboardDelegate() override;

private:
    CreateToolbarResult createToolbarWithView(uikit::View* view);
    void showUI();
    void hideUI();
    void systemHideKeyboard();
    static void KeyboardDidShow(void* self, const uikit::Notification& notification);
    static void KeyboardWillHide(void* self, const uikit::Notification& notification);
    static void KeyboardDidChangeFrame(void* self, const uikit::Notification& notification);
    static void TextInputDidEnd(void* self, const uikit::Notification& notification);

    uikit::TextInput* m_TextView = nullptr;
    uikit::Toolbar* m_ViewToolbar = nullptr;
    uikit::TextInput* m_TextField = nullptr;
    uikit::Toolbar* m_FieldToolbar = nullptr;
    uikit::TextInput* m_InputView = nullptr;
    uikit::View* m_EditView = nullptr;
    uikit::Rect m_Area = {0, 0, 0, 0};
    core::string m_InitialText{kMemDefault};
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
    bool m_CanGetSelection = false;
};

// The edit bar is to be hidden, and whether that changed since the last layout: the engine side's.
extern uint8_t hideInput;
extern uint8_t hideInputChanged;

// Whether UTF-16 text holds an emoji among its grapheme clusters.
bool ContainsEmoji(const uint16_t* text, size_t length);

// Shows the open request's edit bar and the system keyboard, when the keyboard's delegate exists.
void ShowKeyboardIfExists();
// Hides them, when the delegate exists; every scene load starts with it.
void HideKeyboardIfExists();
// The engine's entry point of the same.
void HideOnScreenKeyboard();
