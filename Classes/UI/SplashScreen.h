#pragma once

#include "Classes/UI/PlimoViewControllers.h"
#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// What the launch screen knows of the application and device when it is made.
struct LaunchScreenState
{
    bool supportsPortrait;
    bool supportsPortraitUpsideDown;
    bool supportsLandscapeRight;
    bool supportsLandscapeLeft;
    // The artwork follows interface rotations (tablets and the 736-point phones).
    bool rotatingSplash;
    bool useStoryboard;
    // The interface orientation a splash that does not rotate is held in: 1, 3 or 4.
    int32_t splashOrientation;
};

struct LaunchScreenDevice
{
    int32_t idiom;
    // The main screen's bounds in points and its scale.
    double width;
    double height;
    double scale;
    bool iosAtLeast70;
    bool iosAtLeast80;
};

// The state from the supported orientations, the launch storyboard's name (null when none) and the
// device; splashOrientation and the landscape flags already settled as the splash is made.
LaunchScreenState MakeLaunchScreenState(bool portrait, bool upsideDown, bool landscapeRight, bool landscapeLeft,
                                        const char* storyboardName, const LaunchScreenDevice& device);
// The asset-catalog image tried first ("" before 7.0).
core::string LaunchImageAssetName(const LaunchScreenDevice& device);
// The bundle's image, without its ".png", for interface orientation o.
core::string LaunchImageFileName(int32_t orientation, const LaunchScreenState& state,
                                 const LaunchScreenDevice& device);

// Covers the window with the launch artwork until the game view shows. One at a time.
class SplashScreen : public uikit::View
{
public:
    explicit SplashScreen(const uikit::Rect& frame);
    ~SplashScreen() override;
    static SplashScreen* Instance();

    // Reports the screen to the engine and shows the artwork for interface orientation o.
    void UpdateOrientation(int32_t orientation);
    void LayoutSubviews() override;
    void FreeSubviews();

    // The launch image chosen last (asset or file name; empty with the storyboard or none).
    const core::string& launchImageName() const { return m_ImageName; }
    bool imageFound() const { return m_ImageFound; }
    uikit::View* imageView() const { return m_ImageView; }
    uikit::View* xibView() const { return m_XibView; }

private:
    uikit::View* m_ImageView = nullptr;
    uikit::View* m_XibView = nullptr;
    core::string m_ImageName;
    bool m_ImageFound = false;
};

class SplashScreenController : public PlimoViewControllerBase
{
public:
    SplashScreenController();
    ~SplashScreenController() override;
    static SplashScreenController* Instance();
    uint32_t SupportedInterfaceOrientations() const override;
    void Create(uikit::Window& window);
    // A rotating splash follows the turn; one held in its orientation is turned back to it.
    void ViewWillTransitionToSize(uikit::Size size, int32_t quarterTurns) override;
    void WillRotateToInterfaceOrientation(int32_t orientation) override;
    void DidRotateFromInterfaceOrientation(int32_t orientation) override;
};

const LaunchScreenState& GetLaunchScreenState();
// The launch image the last splash chose, kept after the splash goes (the engine's tests read it).
const char* LastLaunchImageName();

void CreateSplashScreen(uikit::Window& window);
void DestroySplashScreen();

// A spinning indicator centred in its parent; none for a negative style. One at a time.
class ActivityIndicator : public uikit::View
{
public:
    explicit ActivityIndicator(int32_t style);
    void Show(uikit::View& parent);
    void LayoutSubviews() override;
    int32_t style() const { return m_Style; }
    bool isAnimating() const { return m_Animating; }
    void StopAnimating() { m_Animating = false; }

private:
    uikit::View* m_Parent = nullptr;
    int32_t m_Style;
    bool m_Animating = false;
};

void ShowActivityIndicator(uikit::View& view, int32_t style);
void HideActivityIndicator();
ActivityIndicator* GetActivityIndicator();
