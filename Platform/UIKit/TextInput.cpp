/*
 * Simulates the system keyboard and the text inputs that share it. s_Input is the one record of
 * who holds the keyboard, so first responder status and keyboard visibility cannot disagree.
 * Showing, moving and hiding go out through the default NotificationCenter, while typed text
 * passes the input's delegate before it is stored.
 */
#include "Platform/UIKit/TextInput.h"

#include "Platform/UIKit/NotificationCenter.h"

namespace uikit
{
const char* const kUIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const kUIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const kUIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const kUITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

namespace
{
TextInput* s_Input = nullptr;
// Sits at the bottom of a 1136 by 640 window: 412 + 228 = 640.
Rect s_ShownFrame = {0, 412, 1136, 228};
// Notifications carry a pointer to this one object, and the next keyboard post overwrites it. An
// observer that needs the rectangle later must copy it.
KeyboardNotificationInfo s_Info = {{0, 0, 0, 0}};

void PostKeyboard(const char* name, const Rect& frame)
{
    s_Info.endFrame = frame;
    NotificationCenter::Default().Post(name, &s_Info);
}

// UTF-8 to UTF-16, without checking more than the lead bytes say.
dynamic_array<uint16_t> ToUtf16(const char* utf8)
{
    dynamic_array<uint16_t> units(kMemDefault);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0)
    {
        uint32_t code = *p;
        // The lead byte tells how many bytes follow, and the mask then keeps its payload bits. For
        // C3 A9, extra is 1, C3 gives 3, and (3 << 6) | 0x29 is 0xE9.
        int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        code &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        ++p;
        // Stops early at a byte that is no continuation byte. The terminating zero is none either,
        // so a cut-off sequence does not run past the end.
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p)
            code = (code << 6) | (*p & 0x3F);
        if (code >= 0x10000)
        {
            // Codes above 16 bits become a surrogate pair: 0x1F600 leaves 0xF600, which gives
            // 0xD83D and 0xDE00.
            code -= 0x10000;
            units.push_back(uint16_t(0xD800 + (code >> 10)));
            units.push_back(uint16_t(0xDC00 + (code & 0x3FF)));
        }
        else
            units.push_back(uint16_t(code));
    }
    return units;
}
} // namespace

bool TextInput::BecomeFirstResponder()
{
    // Only a text view with a delegate can be refused; a text field takes the keyboard without
    // asking.
    if (m_Multiline && delegate != nullptr && !delegate->ShouldBeginEditing(*this))
        return false;
    SystemKeyboard::Show(this);
    return true;
}

void TextInput::ResignFirstResponder()
{
    SystemKeyboard::Hide(this);
}

bool TextInput::IsFirstResponder() const
{
    return s_Input == this;
}

void Toolbar::Tap(size_t index) const
{
    if (index < items.size() && items[index].action != nullptr)
        items[index].action(items[index].target);
}

void SystemKeyboard::SetShownFrame(const Rect& frame)
{
    s_ShownFrame = frame;
}

bool SystemKeyboard::IsVisible()
{
    return s_Input != nullptr;
}

TextInput* SystemKeyboard::Input()
{
    return s_Input;
}

void SystemKeyboard::Show(TextInput* input)
{
    // When the keyboard passes from one input to another it stays up, so just s_Input changes and
    // nothing is posted.
    const bool wasVisible = s_Input != nullptr;
    s_Input = input;
    if (!wasVisible)
        PostKeyboard(kUIKeyboardDidShowNotification, s_ShownFrame);
}

void SystemKeyboard::Hide(TextInput* input)
{
    // An input that has already lost the keyboard must not take it away from the current holder.
    if (s_Input != input || input == nullptr)
        return;
    // Posted while s_Input is still set, so observers can see whose keyboard is going. The end of
    // editing is posted after it is cleared, and for text fields only.
    PostKeyboard(kUIKeyboardWillHideNotification, s_ShownFrame);
    s_Input = nullptr;
    if (!input->multiline())
        NotificationCenter::Default().Post(kUITextFieldTextDidEndEditingNotification, input);
}

void SystemKeyboard::Type(const char* utf8)
{
    TextInput* input = s_Input;
    if (input == nullptr || utf8 == nullptr)
        return;
    const dynamic_array<uint16_t> units = ToUtf16(utf8);
    const TextRange end = {int64_t(input->text.size()), 0};
    // The delegate is asked before the text changes, so it sees the old text and an empty range at
    // its end. A refusal leaves text and selection as they were.
    if (input->delegate != nullptr &&
        !input->delegate->ShouldChangeText(*input, end, units.data(), units.size()))
        return;
    input->text += utf8;
    input->selectedRange = {int64_t(input->text.size()), 0};
}

void SystemKeyboard::PressReturn()
{
    TextInput* input = s_Input;
    if (input != nullptr && !input->multiline() && input->delegate != nullptr)
        input->delegate->ShouldReturn(*input);
}

void SystemKeyboard::MoveTo(const Rect& frame)
{
    // The new frame is only announced, not kept: a later hide still reports s_ShownFrame.
    PostKeyboard(kUIKeyboardDidChangeFrameNotification, frame);
}

void SystemKeyboard::HideBySystem()
{
    // Needs no current input, and unlike Hide it posts no end of editing.
    PostKeyboard(kUIKeyboardWillHideNotification, s_ShownFrame);
    s_Input = nullptr;
}

void SystemKeyboard::ResetForTests()
{
    s_Input = nullptr;
    s_ShownFrame = {0, 412, 1136, 228};
}

Point ConvertFromWindow(const View* view, Point point)
{
    // Takes off every origin up to and including the window's own. For a view at (10, 20) in a
    // parent at (100, 50), with the window at the origin, (115, 75) becomes (5, 5). A null view
    // leaves the point unchanged.
    for (const View* v = view; v != nullptr; v = v->superview())
    {
        point.x -= v->frame().x;
        point.y -= v->frame().y;
    }
    return point;
}
} // namespace uikit
