/*
 * Runs text entry over the system keyboard for one request at a time. setKeyboardParams picks the
 * field or the text view and fills it, show makes it first responder with its bar still hidden,
 * and the keyboard notifications then place and reveal the bar through positionInput. Done,
 * Return, Cancel and the end of editing all go through hide, which resigns the input and marks the
 * request done, while systemHideKeyboard follows the keyboard leaving the screen. The state lives
 * in the one instance behind s_Instance, and setKeyboardParams has to come before show.
 */
#include "Classes/UI/Keyboard.h"

#include "Classes/LifeCycle/AppControllerAccess.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/UI/PlimoView.h"
#include "Classes/UI/TouchInput.h"
#include "Platform/Display/PlatformDisplay.h"
#include "Platform/UIKit/Exception.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <unicode/ubrk.h>
#include <unicode/utf16.h>

#include <algorithm>

// setKeyboardParams reads hideInput directly. A change during an open request takes effect at the
// next updateInputHidden, and only if hideInputChanged is non-zero as well.
uint8_t hideInput = 0;
uint8_t hideInputChanged = 0;

namespace
{
// Initialize sets this after the constructor returns and Destroy clears it after the destructor
// ends, so the constructor can treat a non-null value as a second instance.
KeyboardDelegate* s_Instance = nullptr;

// First units that make a character sequence an emoji, as inclusive ranges.
const uint16_t kEmojiFirstUnits[][2] = {
    {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122},
    {0x2139, 0x2139}, {0x2194, 0x2199}, {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328},
    {0x23CF, 0x23CF}, {0x23E9, 0x23F3}, {0x23F8, 0x23FA}, {0x25AA, 0x25AB}, {0x25B6, 0x25B6},
    {0x25C0, 0x25C0}, {0x25FB, 0x25FE}, {0x2600, 0x2604}, {0x260E, 0x260E}, {0x2611, 0x2611},
    {0x2614, 0x2615}, {0x2618, 0x2618}, {0x261D, 0x261D}, {0x2620, 0x2620}, {0x2622, 0x2623},
    {0x2626, 0x2626}, {0x262A, 0x262A}, {0x262E, 0x262F}, {0x2638, 0x263A}, {0x2648, 0x2653},
    {0x2660, 0x2660}, {0x2663, 0x2663}, {0x2665, 0x2666}, {0x2668, 0x2668}, {0x267B, 0x267B},
    {0x267F, 0x267F}, {0x2692, 0x2694}, {0x2696, 0x2697}, {0x2699, 0x2699}, {0x269B, 0x269C},
    {0x26A0, 0x26A1}, {0x26AA, 0x26AB}, {0x26B0, 0x26B1}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5},
    {0x26C8, 0x26C8}, {0x26CE, 0x26CF}, {0x26D1, 0x26D1}, {0x26D3, 0x26D4}, {0x26E9, 0x26EA},
    {0x26F0, 0x26F5}, {0x26F7, 0x26FA}, {0x26FD, 0x26FD}, {0x2702, 0x2702}, {0x2705, 0x2705},
    {0x2708, 0x270D}, {0x270F, 0x270F}, {0x2712, 0x2712}, {0x2714, 0x2714}, {0x2716, 0x2716},
    {0x271D, 0x271D}, {0x2721, 0x2721}, {0x2728, 0x2728}, {0x2733, 0x2734}, {0x2744, 0x2744},
    {0x2747, 0x2747}, {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757},
    {0x2763, 0x2764}, {0x2795, 0x2797}, {0x27A1, 0x27A1}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
    {0x2934, 0x2935}, {0x2B05, 0x2B07}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299},
};

// Judges one grapheme cluster by its first one or two units, so whatever follows them doesn't
// matter. For example, 0x2764 followed by a variation selector matches through the range 0x2763 to
// 0x2764.
bool IsEmojiSequence(const uint16_t* unit, size_t length)
{
    if (length == 0)
        return false;
    if (length >= 2 && unit[1] == 0x20E3)
        return true;
    // A surrogate pair is decided here and never reaches the table, which holds single units. For
    // example, 0xD83D 0xDE00 combines to 0x1F600, which lies inside the range and counts as an
    // emoji.
    if (length >= 2 && U16_IS_LEAD(unit[0]) && U16_IS_TRAIL(unit[1]))
    {
        const uint32_t code = U16_GET_SUPPLEMENTARY(unit[0], unit[1]);
        return code >= 0x1D000 && code <= 0x1F9FF;
    }
    for (const uint16_t* range : kEmojiFirstUnits)
        if (unit[0] >= range[0] && unit[0] <= range[1])
            return true;
    return false;
}

PlimoView* MainView()
{
    return AppMainView();
}

// The notification's keyboard rectangle in the main view's points.
bool KeyboardRect(const uikit::Notification& notification, uikit::Rect& rect)
{
    // The cast is unchecked, so pass only notifications whose object is a KeyboardNotificationInfo
    // or null. On null, rect is left untouched.
    const uikit::KeyboardNotificationInfo* info =
        static_cast<const uikit::KeyboardNotificationInfo*>(notification.object);
    if (info == nullptr)
        return false;
    // Only the origin is converted; width and height are taken over unchanged.
    const uikit::Point origin = uikit::ConvertFromWindow(MainView(), {info->endFrame.x, info->endFrame.y});
    rect = {origin.x, origin.y, info->endFrame.width, info->endFrame.height};
    return true;
}

// True only while a multi-line request is being edited. A single-line request has the toolbar as
// its edit view, which never equals the text view, and a null view gives false too.
bool IsFirstResponder(const uikit::View* view, const KeyboardDelegate& keyboard)
{
    return view == &const_cast<KeyboardDelegate&>(keyboard).textView() &&
           const_cast<KeyboardDelegate&>(keyboard).textView().IsFirstResponder();
}

void DoneAction(void* target)
{
    static_cast<KeyboardDelegate*>(target)->textInputDone();
}

void CancelAction(void* target)
{
    static_cast<KeyboardDelegate*>(target)->textInputCancel();
}
} // namespace

// Walks the text cluster by cluster and stops at the first emoji. Null or empty text, such as the
// replacement in a deletion, and a failure to open the iterator all give false, so
// ShouldChangeText accepts the edit.
bool ContainsEmoji(const uint16_t* text, size_t length)
{
    if (text == nullptr || length == 0)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* clusters = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text),
                                         static_cast<int32_t>(length), &status);
    if (U_FAILURE(status))
        return false;
    bool found = false;
    // Each step turns the old end into the new start. For one letter followed by a surrogate pair,
    // the clusters are units 0 to 1 and 1 to 3.
    for (int32_t start = ubrk_first(clusters), end = ubrk_next(clusters); end != UBRK_DONE && !found;
         start = end, end = ubrk_next(clusters))
        found = IsEmojiSequence(text + start, size_t(end - start));
    ubrk_close(clusters);
    return found;
}

KeyboardDelegate::KeyboardDelegate()
{
    if (s_Instance != nullptr)
        uikit::AssertionFailure("You can have only one instance of KeyboardDelegate");
    m_TextView = PLIMO_NEW(uikit::TextInput, kMemDefault)(uikit::Rect{0, 480, 480, 30}, true);
    m_TextView->fontSize = 18;
    m_TextView->hidden = true;
    m_TextView->delegate = this;
    m_TextField = PLIMO_NEW(uikit::TextInput, kMemDefault)(uikit::Rect{0, 0, 120, 30}, false);
    m_TextField->borderStyle = 3;
    m_TextField->fontSize = 20;
    m_TextField->clearButtonMode = 1;
    m_TextField->delegate = this;
    m_ViewToolbar = createToolbarWithView(nullptr).toolbar;
    // The field must already exist here, because it is wrapped as an item and added as a subview
    // of this bar.
    m_FieldToolbar = createToolbarWithView(m_TextField).toolbar;
    uikit::NotificationCenter& center = uikit::NotificationCenter::Default();
    center.AddObserver(this, uikit::kUIKeyboardDidShowNotification, &KeyboardDidShow);
    center.AddObserver(this, uikit::kUIKeyboardWillHideNotification, &KeyboardWillHide);
    center.AddObserver(this, uikit::kUIKeyboardDidChangeFrameNotification, &KeyboardDidChangeFrame);
    center.AddObserver(this, uikit::kUITextFieldTextDidEndEditingNotification, &TextInputDidEnd);
}

KeyboardDelegate::~KeyboardDelegate()
{
    // Observers go first, so that resigning the input below can't call back into this object
    // through a notification.
    uikit::NotificationCenter::Default().RemoveObserver(this);
    if (m_InputView != nullptr)
        m_InputView->ResignFirstResponder();
    for (uikit::View* view :
         {static_cast<uikit::View*>(m_ViewToolbar), static_cast<uikit::View*>(m_FieldToolbar)})
        SetViewTouchProcessing(view, -1);
    // The field sits inside m_FieldToolbar, so it is detached before either of them is deleted.
    m_TextField->RemoveFromSuperview();
    m_FieldToolbar->RemoveFromSuperview();
    m_TextView->RemoveFromSuperview();
    PLIMO_DELETE(m_TextField, kMemDefault);
    PLIMO_DELETE(m_TextView, kMemDefault);
    PLIMO_DELETE(m_FieldToolbar, kMemDefault);
    PLIMO_DELETE(m_ViewToolbar, kMemDefault);
}

void KeyboardDelegate::Initialize()
{
    if (s_Instance != nullptr)
        uikit::AssertionFailure("[KeyboardDelegate Initialize] called after creating keyboard");
    s_Instance = PLIMO_NEW(KeyboardDelegate, kMemDefault)();
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (s_Instance == nullptr)
        Initialize();
    return s_Instance;
}

bool KeyboardDelegate::Exists()
{
    return s_Instance != nullptr;
}

void KeyboardDelegate::StartReorientation()
{
    // Only an active keyboard is marked. While the mark is set, systemHideKeyboard returns at
    // once, so the bar, the area and m_Active outlast a hide reported in mid-rotation.
    if (s_Instance != nullptr && s_Instance->m_Active)
        s_Instance->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (s_Instance != nullptr)
        s_Instance->m_Rotating = false;
}

void KeyboardDelegate::Destroy()
{
    KeyboardDelegate* instance = s_Instance;
    PLIMO_DELETE(instance, kMemDefault);
    s_Instance = nullptr;
}

// Builds the items in display order: the wrapped view if there is one, then Done, then Cancel. The
// caller owns the toolbar, and the returned items pointer refers into it, so it is valid only as
// long as the toolbar lives.
CreateToolbarResult KeyboardDelegate::createToolbarWithView(uikit::View* view)
{
    uikit::Toolbar* toolbar = PLIMO_NEW(uikit::Toolbar, kMemDefault)(uikit::Rect{0, 160, 320, 40});
    // Touches on the bar are the keyboard's, never the game's.
    SetViewTouchProcessing(toolbar, 0);
    toolbar->hidden = false;
    if (view != nullptr)
    {
        uikit::BarButtonItem wrapped;
        wrapped.customView = view;
        toolbar->items.push_back(wrapped);
        toolbar->AddSubview(view);
    }
    uikit::BarButtonItem done;
    done.systemItem = 0;
    done.action = &DoneAction;
    done.target = this;
    toolbar->items.push_back(done);
    uikit::BarButtonItem cancel;
    cancel.systemItem = 1;
    cancel.action = &CancelAction;
    cancel.target = this;
    toolbar->items.push_back(cancel);
    return {toolbar, &toolbar->items};
}

void KeyboardDelegate::setKeyboardParams(const KeyboardShowParam& param)
{
    // The old request is closed while m_InputView and m_EditView still point at its views. hide
    // also sets m_Done, which is why the flags are reset at the end.
    if (m_Active)
        hide();
    m_InitialText = param.text != nullptr ? param.text : "";
    m_Multiline = param.multiline;
    m_KeyboardType = param.keyboardType;
    const int64_t capitalization =
        param.keyboardType == 3 || param.keyboardType == 7 || param.keyboardType == 10 ? 0 : 2;
    uikit::TextInput* input = m_Multiline ? m_TextView : m_TextField;
    input->text = m_InitialText;
    input->keyboardType = param.keyboardType;
    input->autocorrectionType = param.autocorrectionType;
    input->secureTextEntry = param.secure;
    input->keyboardAppearance = param.keyboardAppearance;
    input->autocapitalizationType = capitalization;
    if (!m_Multiline)
        m_TextField->placeholder = param.placeholder != nullptr ? param.placeholder : "";
    input->selectedRange = {int64_t(input->text.size()), 0};
    m_InputView = input;
    m_EditView = m_Multiline ? static_cast<uikit::View*>(m_TextView) : m_FieldToolbar;
    // Needs m_KeyboardType from above, since the type decides whether the bar may be hidden at
    // all.
    shouldHideInput(hideInput != 0);
    m_Done = false;
    m_Canceled = false;
    m_Active = true;
}

void KeyboardDelegate::showUI()
{
    if (m_EditView == nullptr || m_InputView == nullptr)
        return;
    // The bar stays hidden until a keyboard notification supplies a frame; updateInputHidden then
    // reveals it unless the input is to be hidden.
    m_EditView->hidden = true;
    if (PlimoView* view = MainView())
        view->AddSubview(m_EditView);
    m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::hideUI()
{
    if (m_InputView != nullptr)
        m_InputView->ResignFirstResponder();
    if (m_EditView != nullptr)
    {
        m_EditView->RemoveFromSuperview();
        m_EditView->hidden = true;
    }
}

void KeyboardDelegate::show()
{
    showUI();
}

// Ends the request but leaves m_Active alone; that flag is updated by systemHideKeyboard when the
// keyboard goes. Calling it again leads to the same state.
void KeyboardDelegate::hide()
{
    hideUI();
    m_Done = true;
}

core::string KeyboardDelegate::getText() const
{
    // Cancel discards everything since setKeyboardParams, including text put in by setText. Opened
    // with "abc" and edited to "abcd", a cancelled request returns "abc".
    if (m_Canceled)
        return m_InitialText;
    return m_InputView != nullptr ? m_InputView->text : core::string(kMemDefault);
}

void KeyboardDelegate::setText(const char* text)
{
    if (m_InputView == nullptr)
        return;
    // On 7.x the text went in through the selection (the whole document replaced); the result is the same.
    m_InputView->text = text != nullptr ? text : "";
    m_InputView->selectedRange = {int64_t(m_InputView->text.size()), 0};
}

uikit::Rect KeyboardDelegate::queryArea() const
{
    if (m_EditView == nullptr || m_EditView->hidden)
        return m_Area;
    // The result is the smallest rectangle around keyboard and bar. A keyboard at {0, 160, 480,
    // 160} with a bar at {0, 120, 480, 40} gives {0, 120, 480, 200}.
    const uikit::Rect bar = m_EditView->frame();
    const double left = std::min(m_Area.x, bar.x);
    const double top = std::min(m_Area.y, bar.y);
    const double right = std::max(m_Area.x + m_Area.width, bar.x + bar.width);
    const double bottom = std::max(m_Area.y + m_Area.height, bar.y + bar.height);
    return {left, top, right - left, bottom - top};
}

uikit::TextRange KeyboardDelegate::querySelection() const
{
    return m_InputView != nullptr ? m_InputView->selectedRange : uikit::TextRange{0, 0};
}

// For a keyboard type not listed here the bar stays visible even when hiding is requested.
void KeyboardDelegate::shouldHideInput(bool flag)
{
    const int64_t t = m_KeyboardType;
    m_InputHidden = flag && (t == 0 || t == 1 || t == 2 || t == 3 || t == 7 || t == 9 || t == 10);
}

void KeyboardDelegate::updateInputHidden()
{
    // The flag is cleared once consumed, so later layouts keep the decision until the engine
    // signals another change.
    if (hideInputChanged != 0)
    {
        shouldHideInput(hideInput != 0);
        hideInputChanged = 0;
    }
    m_TextField->returnKeyType = m_InputHidden ? 9 : 0;
    if (m_EditView != nullptr)
        m_EditView->hidden = m_InputHidden;
    if (m_InputView != nullptr)
        m_InputView->hidden = m_InputHidden;
}

// Puts the bar directly on top of the keyboard. With the keyboard at y 160 and 480 wide, the
// single-line bar covers 120 to 160 and its field becomes 326 wide; a multi-line view starts at 85
// or 60, depending on the DPI.
void KeyboardDelegate::positionInput(const uikit::Rect& keyboard, float x, float y)
{
    if (m_EditView == nullptr || m_InputView == nullptr)
        return;
    if (m_Multiline)
    {
        const double bar = GetPlatformScreenDPI() > 300.0f ? 75.0 : 100.0;
        m_EditView->SetFrame({0, y - bar, keyboard.width, bar});
    }
    else
    {
        m_EditView->SetFrame({0, y - 40.0, keyboard.width, 40.0});
        const uikit::Rect field = m_InputView->frame();
        m_InputView->SetFrame({field.x, field.y, keyboard.width - 154.0, field.height});
    }
    m_Area = {x, y, keyboard.width, keyboard.height};
    updateInputHidden();
}

void KeyboardDelegate::textInputDone()
{
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    // Set before hide, so the request already counts as cancelled when it becomes done. Afterwards
    // both flags are true.
    m_Canceled = true;
    hide();
}

void KeyboardDelegate::systemHideKeyboard()
{
    if (m_Rotating)
        return;
    // A multi-line request stays active while its text view is still first responder; a
    // single-line one becomes inactive here.
    m_Active = IsFirstResponder(m_EditView, *this);
    if (m_EditView != nullptr)
        m_EditView->hidden = true;
    m_Area = {0, 0, 0, 0};
}

bool KeyboardDelegate::ShouldChangeText(uikit::TextInput&, uikit::TextRange, const uint16_t* replacement,
                                        size_t length)
{
    return !ContainsEmoji(replacement, length);
}

bool KeyboardDelegate::ShouldReturn(uikit::TextInput&)
{
    hide();
    return true;
}

bool KeyboardDelegate::ShouldBeginEditing(uikit::TextInput& input)
{
    // Both inputs have this object as their delegate, so whichever starts editing gets the toolbar
    // without the field.
    input.inputAccessoryView = m_ViewToolbar;
    return true;
}

void KeyboardDelegate::KeyboardDidShow(void* self, const uikit::Notification& notification)
{
    KeyboardDelegate* keyboard = static_cast<KeyboardDelegate*>(self);
    uikit::Rect rect;
    if (KeyboardRect(notification, rect) && keyboard->m_InputView != nullptr)
        keyboard->positionInput(rect, float(rect.x), float(rect.y));
    keyboard->m_Active = true;
}

void KeyboardDelegate::KeyboardWillHide(void* self, const uikit::Notification&)
{
    static_cast<KeyboardDelegate*>(self)->systemHideKeyboard();
}

void KeyboardDelegate::KeyboardDidChangeFrame(void* self, const uikit::Notification& notification)
{
    KeyboardDelegate* keyboard = static_cast<KeyboardDelegate*>(self);
    // Set before the frame is examined, so it also holds when the notification has no rectangle.
    // systemHideKeyboard may clear it again below.
    keyboard->m_Active = true;
    uikit::Rect rect;
    if (!KeyboardRect(notification, rect))
        return;
    const PlimoView* view = MainView();
    // Without a main view the bottom is 0, so any keyboard at y 0 or lower down counts as gone.
    const double bottom = view != nullptr ? view->bounds().height : 0.0;
    // Moved off the bottom of the view: the keyboard left the screen.
    if (rect.y >= bottom)
        keyboard->systemHideKeyboard();
    else
        keyboard->positionInput(rect, float(rect.x), float(rect.y));
}

void KeyboardDelegate::TextInputDidEnd(void* self, const uikit::Notification&)
{
    static_cast<KeyboardDelegate*>(self)->textInputDone();
}

void ShowKeyboardIfExists()
{
    // Exists is asked first because Instance would create the delegate.
    if (KeyboardDelegate::Exists())
        KeyboardDelegate::Instance()->show();
}

void HideKeyboardIfExists()
{
    if (KeyboardDelegate::Exists())
        KeyboardDelegate::Instance()->hide();
}

void HideOnScreenKeyboard()
{
    HideKeyboardIfExists();
}
