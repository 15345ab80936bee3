#pragma once

#include "Platform/UIKit/Views.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// Stands in for the kit's text field, text view, toolbar and the system keyboard. The keyboard is
// simulated: a text input that becomes first responder brings it up; tests type into it, press Return,
// move or hide it; each change posts the kit's keyboard notifications with the keyboard's rectangle in
// window points.
namespace uikit
{
extern const char* const kUIKeyboardDidShowNotification;
extern const char* const kUIKeyboardWillHideNotification;
extern const char* const kUIKeyboardDidChangeFrameNotification;
extern const char* const kUITextFieldTextDidEndEditingNotification;

// What a keyboard notification's object points at.
struct KeyboardNotificationInfo
{
    Rect endFrame;
};

struct TextRange
{
    int64_t location;
    int64_t length;
};

class TextInput;

class TextInputDelegate
{
public:
    virtual ~TextInputDelegate() = default;
    // The replacement is UTF-16; false refuses the edit.
    virtual bool ShouldChangeText(TextInput& input, TextRange range, const uint16_t* replacement,
                                  size_t length) = 0;
    // Return on a text field; true lets it end.
    virtual bool ShouldReturn(TextInput& input) = 0;
    // Before a text view takes the keyboard.
    virtual bool ShouldBeginEditing(TextInput& input) = 0;
};

class TextInput : public View
{
public:
    explicit TextInput(const Rect& frame, bool multiline) : View(frame), m_Multiline(multiline) {}
    bool multiline() const { return m_Multiline; }

    core::string text{kMemDefault};
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t keyboardAppearance = 0;
    int64_t autocapitalizationType = 2;
    bool secureTextEntry = false;
    int64_t returnKeyType = 0;
    double fontSize = 17.0;
    TextRange selectedRange = {0, 0};
    View* inputAccessoryView = nullptr;
    TextInputDelegate* delegate = nullptr;

    // Text fields only.
    core::string placeholder{kMemDefault};
    int64_t borderStyle = 0;
    int64_t clearButtonMode = 0;

    // Brings the system keyboard up for this input (a text view asks its delegate first).
    bool BecomeFirstResponder();
    void ResignFirstResponder();
    bool IsFirstResponder() const;

private:
    bool m_Multiline;
};

struct BarButtonItem
{
    // A view the item wraps, or a system item (0 Done, 1 Cancel).
    View* customView = nullptr;
    int32_t systemItem = -1;
    void (*action)(void* target) = nullptr;
    void* target = nullptr;
};

class Toolbar : public View
{
public:
    using View::View;
    dynamic_array<BarButtonItem> items{kMemDefault};
    // A tap on the item: its action.
    void Tap(size_t index) const;
};

// The simulated system keyboard.
class SystemKeyboard
{
public:
    // Where it appears, in window points (a phone's landscape keyboard unless set).
    static void SetShownFrame(const Rect& frame);
    static bool IsVisible();
    static TextInput* Input();
    // Typed or pasted text (UTF-8) at the end of the input's text, when its delegate allows it.
    static void Type(const char* utf8);
    // Return on a text field: when its delegate agrees, the editing ends.
    static void PressReturn();
    // The keyboard moves (posts the frame change).
    static void MoveTo(const Rect& frame);
    // The system hides the keyboard by itself (posts the will-hide notice).
    static void HideBySystem();
    static void ResetForTests();

private:
    friend class TextInput;
    static void Show(TextInput* input);
    static void Hide(TextInput* input);
};

// A point of the window in the view's coordinates (views are not transformed here).
Point ConvertFromWindow(const View* view, Point point);
} // namespace uikit
