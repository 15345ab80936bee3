/*
 * Turns SDL's events into calls on the application kit: touches, life-cycle changes, resizes, key
 * reports and typed text. One dispatcher hands each event to its handler, and the handlers share a
 * single state with the touches now down and the active and background flags. A touch is created
 * on a press, delivered at each change along with the others still down, and released once it has
 * ended or been cancelled. Wheel notches are gathered during the events and played as a two-finger
 * pinch at the end of the turn, so the end-of-events call has to follow the events of every turn.
 * The start resets the state and must come before the first event.
 */
#include "Platform/Desktop/DesktopInput.h"

#include "Platform/Desktop/DesktopControllers.h"
#include "Platform/Keyboard/HardwareKeys.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/TextInput.h"
#include "Platform/UIKit/Touches.h"
#include "Platform/UIKit/Views.h"

#include <cstdio>
#include <cstring>

namespace
{
// Touch-screen fingers tracked at once; more are ignored until one lifts.
const int kScreenFingers = 10;
// The wheel's pinch: two fingers this far either side of the pointer, moved apart (wheel up) or
// together by the step for each notch.
const double kPinchHalfSpan = 80.0;
const double kPinchStep = 24.0;

// A slot is free while its touch is null; its id is then left over from an earlier finger and
// means nothing.
struct ScreenFinger
{
    SDL_FingerID id;
    uikit::Touch* touch;
};

struct InputState
{
    SDL_Window* window = nullptr;
    // The touch of the held left button, null while the button is up. The state owns it until
    // Finish releases it.
    uikit::Touch* mouse = nullptr;
    ScreenFinger fingers[kScreenFingers] = {};
    // Outside HandleWheel both are set or both are null, which is why other code tests the first
    // one alone.
    uikit::Touch* pinch[2] = {nullptr, nullptr};
    bool pinchBeganThisTurn = false;
    // Notches not yet played: positive ones spread the fingers, negative ones close them, and
    // opposite turns of the wheel cancel out.
    int pinchNotches = 0;
    bool active = true;
    // While this is set, active is false: going to the background resigns first, and a focus gain
    // is ignored until the window is back.
    bool background = false;
};
InputState s_Input;

// Falls back to the window itself when there is no root controller or it has no view. Null without
// a key window, and then no touch can begin.
uikit::View* MainView()
{
    uikit::Window* window = uikit::Application::Shared().keyWindow();
    if (window == nullptr)
        return nullptr;
    uikit::ViewController* root = window->rootViewController();
    return root != nullptr && root->view != nullptr ? root->view : window;
}

void AllTouches(uikit::TouchSet& all)
{
    if (s_Input.mouse != nullptr)
        all.push_back(s_Input.mouse);
    for (const ScreenFinger& finger : s_Input.fingers)
        if (finger.touch != nullptr)
            all.push_back(finger.touch);
    for (uikit::Touch* touch : s_Input.pinch)
        if (touch != nullptr)
            all.push_back(touch);
}

// Sends the touches' new phase, with every touch still down in the event; ended and cancelled ones are
// let go afterwards.
void Deliver(uikit::Touch* const* changedTouches, int count)
{
    // Null entries are dropped, so a caller may pass on a Begin that found no view; with nothing
    // left, no event is sent.
    uikit::TouchSet changed(kMemDefault);
    for (int i = 0; i < count; ++i)
        if (changedTouches[i] != nullptr)
            changed.push_back(changedTouches[i]);
    if (changed.empty())
        return;
    // The full set is gathered from the shared state, so a touch that ends must still be in its
    // slot here. Callers empty the slot only after delivering.
    uikit::TouchSet all(kMemDefault);
    AllTouches(all);
    uikit::DeliverTouches(changed, {&all});
}

uikit::Touch* Begin(double x, double y, int taps, double timestamp)
{
    uikit::View* view = MainView();
    if (view == nullptr)
        return nullptr;
    uikit::Touch* touch = uikit::Touch::Create(view);
    // The phases used in this code are 0 for a press, 1 for a move, 3 for a lift and 4 for a
    // cancel.
    touch->phase = 0;
    // Both locations start equal, so the first event shows no movement.
    touch->location = touch->previousLocation = {x, y};
    touch->tapCount = taps;
    touch->timestamp = timestamp;
    return touch;
}

void Move(uikit::Touch* touch, double x, double y, double timestamp)
{
    // The old location has to be saved before the new one overwrites it, as the difference between
    // the two is the movement.
    touch->previousLocation = touch->location;
    touch->location = {x, y};
    touch->phase = 1;
    touch->timestamp = timestamp;
}

// Ends or cancels the touch held in the slot and empties it.
void Finish(uikit::Touch*& slot, int32_t phase, double timestamp)
{
    if (slot == nullptr)
        return;
    uikit::Touch* touch = slot;
    // A lift or cancel carries a position but no movement, even when the caller has just set a new
    // location.
    touch->previousLocation = touch->location;
    touch->phase = phase;
    touch->timestamp = timestamp;
    // The order matters: deliver while the slot still lists the touch, then empty the slot, then
    // release through the local copy.
    Deliver(&touch, 1);
    slot = nullptr;
    touch->Release();
}

double Seconds(Uint32 milliseconds)
{
    return milliseconds / 1000.0;
}

// Window coordinates to the main view's points (the view fills the window).
void ToViewPoints(double x, double y, double& outX, double& outY)
{
    int windowWidth = 1;
    int windowHeight = 1;
    SDL_GetWindowSize(s_Input.window, &windowWidth, &windowHeight);
    uikit::View* view = MainView();
    const uikit::Rect bounds = view != nullptr ? view->bounds() : uikit::Rect{0, 0, 1, 1};
    // In a window 800 wide with a view 1600 wide, a pointer at x = 400 becomes 800. The tests for
    // zero keep the division valid.
    outX = x * bounds.width / (windowWidth > 0 ? windowWidth : 1);
    outY = y * bounds.height / (windowHeight > 0 ? windowHeight : 1);
}

void CancelAllTouches(double timestamp)
{
    // Each Finish sends its own event and empties its slot, so the later events no longer list the
    // touches cancelled before them.
    Finish(s_Input.mouse, 4, timestamp);
    for (ScreenFinger& finger : s_Input.fingers)
        Finish(finger.touch, 4, timestamp);
    // Both pinch fingers go in one event. The copies keep them at hand for the release after the
    // slots have been emptied.
    uikit::Touch* pinch[2] = {s_Input.pinch[0], s_Input.pinch[1]};
    if (pinch[0] != nullptr)
    {
        for (uikit::Touch* touch : pinch)
        {
            touch->phase = 4;
            touch->timestamp = timestamp;
        }
        Deliver(pinch, 2);
        s_Input.pinch[0] = s_Input.pinch[1] = nullptr;
        for (uikit::Touch* touch : pinch)
            touch->Release();
    }
    // Notches still waiting must not move a pinch that begins later.
    s_Input.pinchNotches = 0;
}

void ResignActive(double timestamp)
{
    // Losing focus and being minimised can both lead here; the flag lets the application hear of
    // it once.
    if (!s_Input.active)
        return;
    // Touches are cancelled while the application still counts as active, before it is told that
    // it resigns.
    CancelAllTouches(timestamp);
    s_Input.active = false;
    uikit::Application::Shared().ResignActive();
}

void BecomeActive()
{
    if (s_Input.active)
        return;
    s_Input.active = true;
    uikit::Application::Shared().BecomeActive();
}

// Minimised or unmapped: inactive first, then in the background.
void EnterBackground(double timestamp)
{
    if (s_Input.background)
        return;
    ResignActive(timestamp);
    s_Input.background = true;
    uikit::Application::Shared().EnterBackground();
}

void EnterForeground()
{
    if (!s_Input.background)
        return;
    s_Input.background = false;
    uikit::Application::Shared().EnterForeground();
    // Coming back makes the application active without waiting for the focus; a focus gain that
    // follows finds it active and does nothing.
    BecomeActive();
}

// The window's new size: the window and the views that follow its size take the drawable's size (the
// screen's pixels; the window's own size is in the desktop's points) and lay out.
void Resize()
{
    uikit::Window* window = uikit::Application::Shared().keyWindow();
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(s_Input.window, &width, &height);
    // An empty drawable keeps the last layout, so the views are never given a zero size.
    if (window == nullptr || width <= 0 || height <= 0)
        return;
    const uikit::Rect frame = {0, 0, static_cast<double>(width), static_cast<double>(height)};
    window->SetFrame(frame);
    const uint32_t flexible = uikit::kAutoresizingFlexibleWidth | uikit::kAutoresizingFlexibleHeight;
    for (uikit::View* view : window->subviews())
        if ((view->autoresizingMask & flexible) == flexible)
            view->SetFrame(frame);
    window->LayoutIfNeeded();
}

void HandleWindowEvent(const SDL_WindowEvent& event, double timestamp)
{
    switch (event.event)
    {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        ResignActive(timestamp);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // A focus gain that arrives before the window is shown again is skipped, as
        // EnterForeground activates in the right order.
        if (!s_Input.background)
            BecomeActive();
        break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
        EnterBackground(timestamp);
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
        EnterForeground();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Resize();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        uikit::Application::Shared().RequestTermination();
        break;
    default:
        break;
    }
}

void HandleMouseButton(const SDL_MouseButtonEvent& event)
{
    // SDL also makes mouse events out of touches and marks them with this id. The finger events
    // cover those already, and taking both would give two touches for one finger.
    if (event.button != SDL_BUTTON_LEFT || event.which == SDL_TOUCH_MOUSEID)
        return;
    double x = 0;
    double y = 0;
    ToViewPoints(event.x, event.y, x, y);
    const double timestamp = Seconds(event.timestamp);
    if (event.state == SDL_PRESSED)
    {
        // A press without a release in between cancels the touch held so far, so that it is not
        // overwritten while still owned.
        if (s_Input.mouse != nullptr)
            Finish(s_Input.mouse, 4, timestamp);
        s_Input.mouse = Begin(x, y, event.clicks, timestamp);
        Deliver(&s_Input.mouse, 1);
    }
    else if (s_Input.mouse != nullptr)
    {
        // The button may be let go at a point that no motion event reported, so the position comes
        // from the release itself.
        s_Input.mouse->location = {x, y};
        s_Input.mouse->tapCount = event.clicks;
        Finish(s_Input.mouse, 3, timestamp);
    }
}

void HandleMouseMotion(const SDL_MouseMotionEvent& event)
{
    // Moving the pointer with the button up makes no touch: there is no hovering.
    if (s_Input.mouse == nullptr || event.which == SDL_TOUCH_MOUSEID)
        return;
    double x = 0;
    double y = 0;
    ToViewPoints(event.x, event.y, x, y);
    Move(s_Input.mouse, x, y, Seconds(event.timestamp));
    Deliver(&s_Input.mouse, 1);
}

void HandleWheel(const SDL_MouseWheelEvent& event)
{
    int notches = event.y;
    // SDL marks a reversed scrolling direction with this flag; negating brings the count back to
    // the usual sign.
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    if (notches == 0)
        return;
    // A pinch already under way keeps its fingers, wherever the pointer is now; new notches are
    // only added to it.
    if (s_Input.pinch[0] == nullptr)
    {
        int mouseX = 0;
        int mouseY = 0;
        SDL_GetMouseState(&mouseX, &mouseY);
        double x = 0;
        double y = 0;
        ToViewPoints(mouseX, mouseY, x, y);
        const double timestamp = Seconds(event.timestamp);
        // With the pointer at x = 500 the fingers go down at 420 and 580.
        s_Input.pinch[0] = Begin(x - kPinchHalfSpan, y, 1, timestamp);
        s_Input.pinch[1] = Begin(x + kPinchHalfSpan, y, 1, timestamp);
        if (s_Input.pinch[0] == nullptr || s_Input.pinch[1] == nullptr)
        {
            // A pinch needs both fingers. Neither has been delivered yet, so one left alone is
            // released without a cancel event.
            for (uikit::Touch*& touch : s_Input.pinch)
                if (touch != nullptr)
                {
                    touch->Release();
                    touch = nullptr;
                }
            return;
        }
        Deliver(s_Input.pinch, 2);
        s_Input.pinchBeganThisTurn = true;
    }
    s_Input.pinchNotches += notches;
}

ScreenFinger* FindFinger(SDL_FingerID id)
{
    // Free slots keep an old id, so the touch has to be tested as well as the id.
    for (ScreenFinger& finger : s_Input.fingers)
        if (finger.touch != nullptr && finger.id == id)
            return &finger;
    return nullptr;
}

void HandleFinger(const SDL_TouchFingerEvent& event)
{
    const uikit::View* view = MainView();
    if (view == nullptr)
        return;
    const uikit::Rect bounds = view->bounds();
    // SDL gives finger positions as fractions of the window: 0.25 across a view 1600 wide is 400.
    const double x = event.x * bounds.width;
    const double y = event.y * bounds.height;
    const double timestamp = Seconds(event.timestamp);
    ScreenFinger* finger = FindFinger(event.fingerId);
    if (event.type == SDL_FINGERDOWN)
    {
        // An id pressed again without a lift cancels its old touch, which also frees a slot for
        // the search below.
        if (finger != nullptr)
            Finish(finger->touch, 4, timestamp);
        for (ScreenFinger& free : s_Input.fingers)
        {
            if (free.touch != nullptr)
                continue;
            free.id = event.fingerId;
            free.touch = Begin(x, y, 1, timestamp);
            Deliver(&free.touch, 1);
            return;
        }
        return;
    }
    // A finger that found no free slot, or whose touch was cancelled, has no entry; the rest of
    // its moves and its lift are dropped.
    if (finger == nullptr)
        return;
    if (event.type == SDL_FINGERMOTION)
    {
        Move(finger->touch, x, y, timestamp);
        Deliver(&finger->touch, 1);
        return;
    }
    finger->touch->location = {x, y};
    Finish(finger->touch, 3, timestamp);
}

// The edit bar's Done (0) or Cancel (1) of the text input being edited.
bool TapKeyboardItem(int32_t systemItem)
{
    uikit::TextInput* input = uikit::SystemKeyboard::Input();
    if (input == nullptr)
        return false;
    // The bar is looked for in the input's accessory view first, then in the view that holds the
    // input. Either may be null or no toolbar, and the cast then gives null.
    uikit::View* const candidates[] = {input->inputAccessoryView, input->superview()};
    for (uikit::View* candidate : candidates)
    {
        const uikit::Toolbar* toolbar = dynamic_cast<const uikit::Toolbar*>(candidate);
        if (toolbar == nullptr)
            continue;
        for (size_t i = 0; i < toolbar->items.size(); ++i)
        {
            if (toolbar->items[i].systemItem == systemItem)
            {
                toolbar->Tap(i);
                return true;
            }
        }
    }
    return false;
}

bool IsEditingText()
{
    return uikit::SystemKeyboard::IsVisible() && uikit::SystemKeyboard::Input() != nullptr;
}

void HandleKey(const SDL_KeyboardEvent& event)
{
    const bool pressed = event.state == SDL_PRESSED;
    if (IsEditingText())
    {
        // Typed text goes to the input; Return and Escape answer its edit bar.
        if (pressed && (event.keysym.sym == SDLK_RETURN || event.keysym.sym == SDLK_KP_ENTER))
        {
            // Return taps Done where the bar has it; an input without such an item gets the
            // keyboard's own return press.
            if (!TapKeyboardItem(0))
                uikit::SystemKeyboard::PressReturn();
        }
        else if (pressed && event.keysym.sym == SDLK_ESCAPE)
        {
            // Without a Cancel item Escape does nothing.
            TapKeyboardItem(1);
        }
        // A key held since before the editing began is let go all the same.
        if (!pressed)
            ReportHardwareKey(DesktopKeyName(event.keysym.sym), false);
        // Presses stop here, so typing does not also count as hardware keys.
        return;
    }
    // SDL repeats the press of a held key; only real changes are reported.
    if (event.repeat != 0)
        return;
    ReportHardwareKey(DesktopKeyName(event.keysym.sym), pressed);
}

void HandleText(const SDL_TextInputEvent& event)
{
    // Text that arrives while no input is being edited is dropped.
    if (IsEditingText())
        uikit::SystemKeyboard::Type(event.text);
}
} // namespace

// The result is a literal or one of two static buffers, which a later call overwrites; use or copy
// it before asking for another name.
const char* DesktopKeyName(SDL_Keycode key)
{
    static char printable[2] = {0, 0};
    // SDL's codes for printable keys are their ASCII characters, with letters in lower case.
    // Capitals and the percent sign pass this test by and end with the empty name.
    if (key > 32 && key < 127 && key != '%' && !(key >= 'A' && key <= 'Z'))
    {
        printable[0] = static_cast<char>(key);
        return printable;
    }
    static char function[8];
    // The codes F1 to F12 follow one another: F3 is 2 past F1 and gives "f3". Higher function keys
    // get the empty name.
    if (key >= SDLK_F1 && key <= SDLK_F12)
    {
        std::snprintf(function, sizeof(function), "f%d", static_cast<int>(key - SDLK_F1) + 1);
        return function;
    }
    // Keypad 5 gives "[5]", distinct from the "5" of the main row. SDL places keypad 0 after 9, so
    // it has its own case below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
    {
        std::snprintf(function, sizeof(function), "[%d]", static_cast<int>(key - SDLK_KP_1) + 1);
        return function;
    }
    switch (key)
    {
    case SDLK_SPACE:
        return "space";
    case SDLK_RETURN:
        return "return";
    case SDLK_ESCAPE:
        return "escape";
    case SDLK_BACKSPACE:
        return "backspace";
    case SDLK_TAB:
        return "tab";
    case SDLK_DELETE:
        return "delete";
    case SDLK_PAUSE:
        return "pause";
    case SDLK_UP:
        return "up";
    case SDLK_DOWN:
        return "down";
    case SDLK_LEFT:
        return "left";
    case SDLK_RIGHT:
        return "right";
    case SDLK_INSERT:
        return "insert";
    case SDLK_HOME:
        return "home";
    case SDLK_END:
        return "end";
    case SDLK_PAGEUP:
        return "page up";
    case SDLK_PAGEDOWN:
        return "page down";
    case SDLK_LSHIFT:
        return "left shift";
    case SDLK_RSHIFT:
        return "right shift";
    case SDLK_LCTRL:
        return "left ctrl";
    case SDLK_RCTRL:
        return "right ctrl";
    case SDLK_LALT:
        return "left alt";
    case SDLK_RALT:
        return "right alt";
    case SDLK_LGUI:
        return "left super";
    case SDLK_RGUI:
        return "right super";
    case SDLK_CAPSLOCK:
        return "caps lock";
    case SDLK_KP_0:
        return "[0]";
    case SDLK_KP_PERIOD:
        return "[.]";
    case SDLK_KP_DIVIDE:
        return "[/]";
    case SDLK_KP_MULTIPLY:
        return "[*]";
    case SDLK_KP_MINUS:
        return "[-]";
    case SDLK_KP_PLUS:
        return "[+]";
    case SDLK_KP_ENTER:
        return "enter";
    default:
        return "";
    }
}

void DesktopStartInput(SDL_Window* window)
{
    s_Input = InputState();
    s_Input.window = window;
}

void DesktopStopInput()
{
    // At exit the engine and its memory are gone: touches still down are neither delivered nor freed.
    s_Input.window = nullptr;
}

void DesktopHandleEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_QUIT:
        uikit::Application::Shared().RequestTermination();
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window, Seconds(event.window.timestamp));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        HandleMouseButton(event.button);
        break;
    case SDL_MOUSEMOTION:
        HandleMouseMotion(event.motion);
        break;
    case SDL_MOUSEWHEEL:
        HandleWheel(event.wheel);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        HandleFinger(event.tfinger);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(event.key);
        break;
    case SDL_TEXTINPUT:
        HandleText(event.text);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
        DesktopHandleControllerEvent(event);
        break;
    default:
        break;
    }
}

void DesktopEndOfEvents()
{
    // Comes before the returns below, so the controllers are refreshed in turns without a pinch
    // too.
    DesktopRefreshControllers();
    // The pinch takes a turn per phase, so that the frames see it begin, move and lift.
    if (s_Input.pinch[0] == nullptr)
        return;
    // The press was delivered during this turn's events; its notches stay counted and move the
    // fingers next turn.
    if (s_Input.pinchBeganThisTurn)
    {
        s_Input.pinchBeganThisTurn = false;
        return;
    }
    const double timestamp = Seconds(SDL_GetTicks());
    if (s_Input.pinchNotches != 0)
    {
        // Two notches up move each finger 48 outward, so a fresh span of 160 grows to 256;
        // negative notches bring the fingers together.
        const double step = kPinchStep * s_Input.pinchNotches;
        s_Input.pinchNotches = 0;
        const uikit::Point left = s_Input.pinch[0]->location;
        const uikit::Point right = s_Input.pinch[1]->location;
        Move(s_Input.pinch[0], left.x - step, left.y, timestamp);
        Move(s_Input.pinch[1], right.x + step, right.y, timestamp);
        Deliver(s_Input.pinch, 2);
        return;
    }
    // A turn with no new notches lifts both fingers. One short roll of the wheel thus takes three
    // turns: press, move, lift.
    uikit::Touch* pinch[2] = {s_Input.pinch[0], s_Input.pinch[1]};
    for (uikit::Touch* touch : pinch)
    {
        touch->previousLocation = touch->location;
        touch->phase = 3;
        touch->timestamp = timestamp;
    }
    Deliver(pinch, 2);
    s_Input.pinch[0] = s_Input.pinch[1] = nullptr;
    for (uikit::Touch* touch : pinch)
        touch->Release();
}
