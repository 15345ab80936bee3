#pragma once

#include "Platform/UIKit/AffineTransform.h"
#include "Platform/UIKit/Touches.h"
#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

// Stands in for the application kit's screens, windows, views, layers, view controllers and the current
// device: plain records with the hierarchy, the sizes and the calls the platform layer makes on them.
namespace uikit
{
struct Size
{
    double width;
    double height;
};

struct Rect
{
    double x;
    double y;
    double width;
    double height;
    Size size() const { return {width, height}; }
};

// Interface orientation numbers: 1 portrait, 2 upside down, 3 landscape right, 4 landscape left.
enum
{
    kAutoresizingFlexibleWidth = 2,
    kAutoresizingFlexibleHeight = 16,
};

class Screen
{
public:
    // The device's screen: the first screen of the display stand-in, at scale 1 (pixels are points).
    static Screen& Main();
    // The attached screens, the main one first.
    static const dynamic_array<Screen*>& All();
    // An external screen of that size in pixels is attached; posts the connect notification with it.
    static Screen* Connect(int32_t width, int32_t height);
    // Posts the disconnect notification, then detaches and frees the screen (never the main one).
    static void Disconnect(Screen* screen);
    // Back to the main screen alone (tests).
    static void ResetForTests();

    Rect bounds() const { return {0, 0, m_Width / m_Scale, m_Height / m_Scale}; }
    double scale() const { return m_Scale; }
    double nativeScale() const { return m_NativeScale; }
    void SetScales(double scale, double nativeScale);
    // The current and preferred mode, in pixels.
    Size currentModeSize() const { return {m_Width, m_Height}; }
    void SelectPreferredMode() { m_ModeSelected = true; }
    int32_t overscanCompensation = 0;
    // The trait collection's force-touch capability: 0 unknown, 1 unavailable (a desktop), 2 available.
    int32_t forceTouchCapability = 1;

private:
    Screen(double width, double height) : m_Width(width), m_Height(height) {}
    double m_Width;
    double m_Height;
    double m_Scale = 1.0;
    double m_NativeScale = 1.0;
    bool m_ModeSelected = false;
};

// The drawing layer of a view; the class name follows the view's layer class.
struct Layer
{
    const char* className = "CALayer";
    Rect bounds = {0, 0, 0, 0};
    double contentsScale = 1.0;
    bool framebufferOnly = true;
    Size drawableSize = {0, 0};
};

class View
{
public:
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The layer's class name for views of this class; views keep the one they were made with.
    virtual const char* LayerClassName() const { return "CALayer"; }
    // Call after construction so that the layer takes the (possibly overridden) class name.
    void InitLayer() { m_Layer.className = LayerClassName(); }

    Rect bounds() const { return {0, 0, m_Frame.width, m_Frame.height}; }
    Rect frame() const { return m_Frame; }
    // A new size lays the view out at the next LayoutIfNeeded.
    void SetFrame(const Rect& frame);
    // Keeps the frame's origin; the size is the bounds' size.
    void SetBounds(const Rect& bounds) { SetFrame({m_Frame.x, m_Frame.y, bounds.width, bounds.height}); }
    Layer& layer() { return m_Layer; }
    AffineTransform transform = AffineTransform::Identity();
    double contentScaleFactor = 1.0;
    uint32_t autoresizingMask = 0;
    bool multipleTouchEnabled = false;
    bool exclusiveTouch = false;
    bool isAccessibilityElement = false;
    bool hidden = false;

    View* superview() const { return m_Superview; }
    const dynamic_array<View*>& subviews() const { return m_Subviews; }
    void AddSubview(View* view);
    void RemoveFromSuperview();
    void BringSubviewToFront(View* view);

    virtual void LayoutSubviews() {}
    void SetNeedsLayout() { m_NeedsLayout = true; }
    // Touches of one phase that reached this view (began, moved, ended or cancelled, by their phase);
    // false passes them on to the superview.
    virtual bool HandleTouches(const TouchSet& /*touches*/, const Event& /*event*/) { return false; }
    void LayoutIfNeeded();

private:
    Rect m_Frame;
    Layer m_Layer;
    View* m_Superview = nullptr;
    dynamic_array<View*> m_Subviews{kMemDefault};
    bool m_NeedsLayout = true;
};

class ViewController;

class Window : public View
{
public:
    explicit Window(const Rect& frame) : View(frame) {}
    ~Window() override;
    ViewController* rootViewController() const { return m_Root; }
    // The old root's view disappears and the new one's appears, each with its lifecycle calls.
    void SetRootViewController(ViewController* controller);
    void MakeKeyAndVisible();
    bool IsKeyWindow() const { return m_Key; }
    Screen* screen = &Screen::Main();

private:
    ViewController* m_Root = nullptr;
    bool m_Key = false;
};

class ViewController
{
public:
    virtual ~ViewController() = default;
    View* view = nullptr;
    ViewController* presentedViewController = nullptr;

    virtual uint32_t SupportedInterfaceOrientations() const { return 30; }
    virtual bool ShouldAutorotate() const { return true; }
    virtual bool PrefersStatusBarHidden() const { return false; }
    virtual int32_t PreferredStatusBarStyle() const { return 0; }
    // The application's status-bar orientation, as the kit answers it for a controller on screen.
    int32_t InterfaceOrientation() const;

    virtual void ViewWillLayoutSubviews() {}
    virtual void ViewDidLayoutSubviews() {}
    virtual void ViewWillAppear(bool /*animated*/) {}
    virtual void ViewDidAppear(bool /*animated*/) {}
    virtual void ViewWillDisappear(bool /*animated*/) {}
    virtual void ViewDidDisappear(bool /*animated*/) {}
};

// The current device: the system version ("10.3" unless set; the platform's one answer, which the
// engine's version number is read from too) and orientation notifications.
class Device
{
public:
    static Device& Current();
    const char* systemVersion() const;
    // Null brings back "10.3". The text is copied (at most 31 characters).
    void SetSystemVersion(const char* version);
    bool generatesDeviceOrientationNotifications = false;
    // 0 phone, 1 tablet.
    int32_t userInterfaceIdiom = 0;
    void BeginGeneratingDeviceOrientationNotifications() { generatesDeviceOrientationNotifications = true; }
    void EndGeneratingDeviceOrientationNotifications() { generatesDeviceOrientationNotifications = false; }
};

// View animations, switched off while the user interface is set up.
void SetAnimationsEnabled(bool enabled);
bool AreAnimationsEnabled();
// Asks the kit to rotate to the device's orientation; counted, a desktop does not rotate.
void AttemptRotationToDeviceOrientation();
int GetRotationAttemptCount();
} // namespace uikit
