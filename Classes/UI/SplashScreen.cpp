/*
 * Covers a window with launch artwork chosen from the property list, the device and the files in
 * the bundle, and shows a small activity indicator. Create settles s_Device and s_State first,
 * because the view picks its artwork from them and the controller's rotation callbacks branch on
 * them. A rotating splash picks artwork again for each new orientation, while a fixed one is
 * turned back to splashOrientation. The file-level pointers track the current view, controller and
 * indicator, and DestroySplashScreen and HideActivityIndicator free them.
 */
#include "Classes/UI/SplashScreen.h"

#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/AssetCatalog/AssetCatalog.h"
#include "Platform/UIKit/PropertyList.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/PlayerLoop/Screen/ScreenState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{
SplashScreen* s_Splash = nullptr;
SplashScreenController* s_Controller = nullptr;
ActivityIndicator* s_Indicator = nullptr;
LaunchScreenState s_State = {};
LaunchScreenDevice s_Device = {};
char s_LastImageName[64] = "";

const char* NibName(int32_t idiom)
{
    return idiom == 1 ? "LaunchScreen-iPad" : "LaunchScreen-iPhone";
}

bool HasSide(const LaunchScreenDevice& device, double points)
{
    // Either side may match, so the result is the same in both orientations: 375 x 667 and 667 x
    // 375 both have a side of 667.
    return device.width == points || device.height == points;
}

LaunchScreenDevice CurrentDevice()
{
    const uikit::Screen& screen = uikit::Screen::Main();
    const uikit::Rect bounds = screen.bounds();
    return {uikit::Device::Current().userInterfaceIdiom, bounds.width, bounds.height, screen.scale(),
            iosAtLeast70, iosAtLeast80};
}

bool IsBundleFile(const core::string& name, const char* type)
{
    const char* bundle = uikit::GetMainBundlePath();
    if (bundle == nullptr || name.empty())
        return false;
    const core::string path = Format("%s/%s.%s", bundle, name.c_str(), type);
    struct stat info;
    // A directory with the right name does not count as a file.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsCatalogImage(const core::string& name)
{
    if (name.empty())
        return false;
    // The asset is created just to learn whether the catalog has it, so it is released at once.
    DataAsset* asset = DataAssetCreate(name.c_str());
    if (asset == nullptr)
        return false;
    DataAssetRelease(asset);
    return true;
}

uikit::View* NewView(const uikit::Rect& frame)
{
    uikit::View* view = PLIMO_NEW(uikit::View, kMemDefault)(frame);
    view->InitLayer();
    return view;
}
} // namespace

LaunchScreenState MakeLaunchScreenState(bool portrait, bool upsideDown, bool landscapeRight, bool landscapeLeft,
                                        const char* storyboardName, const LaunchScreenDevice& device)
{
    LaunchScreenState state = {portrait, upsideDown, landscapeRight, landscapeLeft, false, false, 1};
    // Any idiom but 0 rotates; a phone does so when one of its sides is 736 points.
    state.rotatingSplash = device.idiom != 0 || HasSide(device, 736);
    // The storyboard counts only if its name equals the nib name for this idiom; with any other
    // name the splash falls back to launch images. The null test must come before strcmp.
    state.useStoryboard = storyboardName != nullptr && device.iosAtLeast80 &&
                          std::strcmp(storyboardName, NibName(device.idiom == 1 ? 1 : 0)) == 0;
    if (state.useStoryboard && !portrait && !upsideDown)
        state.splashOrientation = 3;
    // A fixed splash narrows the landscape flags, which also feed SupportedInterfaceOrientations.
    // Any portrait support drops both. With a storyboard and no portrait, right wins over left:
    // both supported gives right alone at orientation 3, left alone gives orientation 4. Without a
    // storyboard, landscape flags stay as passed and splashOrientation stays 1.
    if (!state.rotatingSplash)
    {
        if (portrait || upsideDown)
            state.supportsLandscapeRight = state.supportsLandscapeLeft = false;
        if (state.supportsLandscapeLeft && state.useStoryboard)
        {
            if (state.supportsLandscapeRight)
                state.supportsLandscapeLeft = false;
            else
                state.splashOrientation = 4;
        }
    }
    return state;
}

core::string LaunchImageAssetName(const LaunchScreenDevice& device)
{
    // The empty name makes IsCatalogImage fail, which sends UpdateOrientation on to the bundle
    // file.
    if (!device.iosAtLeast70)
        return core::string();
    if (device.idiom == 1)
        return core::string("LaunchImage~iPad");
    if (device.idiom != 0)
        return core::string("LaunchImage");
    if (HasSide(device, 568))
        return core::string("LaunchImage~568h");
    if (HasSide(device, 667))
        return core::string("LaunchImage~667h");
    if (HasSide(device, 736))
        return core::string("LaunchImage~736h");
    return core::string("LaunchImage");
}

core::string LaunchImageFileName(int32_t o, const LaunchScreenState& state, const LaunchScreenDevice& device)
{
    // Builds the name as version, orientation, size, scale. A 375 x 667 phone at scale 2 gets
    // "LaunchImage-800-667h@2x"; a tablet at scale 2 on 7.0 or later, in orientation 3 with
    // landscape supported, gets "LaunchImage-700-Landscape@2x~ipad".
    const bool anyPortrait = state.supportsPortrait || state.supportsPortraitUpsideDown;
    const bool anyLandscape = state.supportsLandscapeRight || state.supportsLandscapeLeft;
    const char* orientation = "";
    if (state.rotatingSplash)
    {
        // An orientation the application does not support takes the artwork of one it does:
        // orientation 3 in a portrait-only application gives "-Portrait".
        if ((o == 1 || o == 2) && anyPortrait)
            orientation = "-Portrait";
        else if ((o == 3 || o == 4) && anyLandscape)
            orientation = "-Landscape";
        else
            orientation = anyPortrait ? "-Portrait" : "-Landscape";
    }
    const char* version = device.iosAtLeast70 ? "-700" : "";
    if (device.idiom == 1)
    {
        // Tablet names stop at "@2x", even for a larger scale.
        const char* scale = std::min(device.scale, 2.0) > 1.0 ? "@2x" : "";
        return Format("LaunchImage%s%s%s~ipad", version, orientation, scale);
    }
    const double s = std::min(device.scale, 3.0);
    const char* scale = s <= 1.0 ? "" : s <= 2.0 ? "@2x" : "@3x";
    const char* size = "";
    if (HasSide(device, 568))
        size = "-568h";
    else if (HasSide(device, 667))
    {
        size = "-667h";
        version = "-800";
        // At scale 3 the suffix would be "@3x" by now; the 667-point image is asked for as "@2x"
        // instead.
        if (device.scale > 2.0)
            scale = "@2x";
    }
    else if (HasSide(device, 736))
    {
        size = "-736h";
        version = "-800";
    }
    return Format("LaunchImage%s%s%s%s", version, orientation, size, scale);
}

SplashScreen::SplashScreen(const uikit::Rect& frame) : uikit::View(frame)
{
    InitLayer();
    s_Splash = this;
}

SplashScreen::~SplashScreen()
{
    // Harmless after DestroySplashScreen has already freed them, as FreeSubviews skips null
    // pointers.
    FreeSubviews();
    // The pointer is cleared only if it still names this view, so a splash made later stays
    // registered.
    if (s_Splash == this)
        s_Splash = nullptr;
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash;
}

void SplashScreen::UpdateOrientation(int32_t o)
{
    const double scale = uikit::Screen::Main().scale();
    // Sizes go out in pixels: 375 x 667 points at scale 2 become 750 x 1334. This precedes the
    // storyboard's early return so that the engine learns the size in both cases.
    UpdateScreenSize(static_cast<int32_t>(bounds().width * scale), static_cast<int32_t>(bounds().height * scale),
                     o);
    const LaunchScreenDevice& device = s_Device;
    // useStoryboard says that the names match, not that the nib exists; when it is absent from the
    // bundle, the image path below takes over.
    if (s_State.useStoryboard && IsBundleFile(core::string(NibName(device.idiom)), "nib"))
    {
        // Made on the first call and reused on later rotations, so views do not pile up.
        if (m_XibView == nullptr)
        {
            m_XibView = NewView(bounds());
            AddSubview(m_XibView);
        }
        m_ImageName.clear();
        return;
    }
    // The catalog is tried before the bundle's png. If both fail, the file name is still kept,
    // with m_ImageFound false, and the image view is still added.
    core::string name = LaunchImageAssetName(device);
    m_ImageFound = IsCatalogImage(name);
    if (!m_ImageFound)
    {
        name = LaunchImageFileName(o, s_State, device);
        m_ImageFound = IsBundleFile(name, "png");
    }
    m_ImageName = name;
    // A copy in static storage outlives the view; names over 63 characters are cut.
    std::snprintf(s_LastImageName, sizeof(s_LastImageName), "%s", name.c_str());
    if (m_ImageView == nullptr)
    {
        m_ImageView = NewView(bounds());
        AddSubview(m_ImageView);
    }
}

void SplashScreen::LayoutSubviews()
{
    // The storyboard's view takes precedence over the image view; before UpdateOrientation has
    // made either, nothing happens.
    if (uikit::View* content = m_XibView != nullptr ? m_XibView : m_ImageView)
        content->SetFrame(bounds());
}

void SplashScreen::FreeSubviews()
{
    // Walks the members by address so that each can be set to null after deletion, which makes a
    // second call do nothing.
    for (uikit::View** view : {&m_ImageView, &m_XibView})
    {
        if (*view == nullptr)
            continue;
        (*view)->RemoveFromSuperview();
        PLIMO_DELETE(*view, kMemDefault);
        *view = nullptr;
    }
}

SplashScreenController::SplashScreenController()
{
    s_Controller = this;
}

SplashScreenController::~SplashScreenController()
{
    if (s_Controller == this)
        s_Controller = nullptr;
}

SplashScreenController* SplashScreenController::Instance()
{
    return s_Controller;
}

uint32_t SplashScreenController::SupportedInterfaceOrientations() const
{
    // Bit n stands for interface orientation n, so portrait with landscape right gives 2 + 8 = 10.
    // The mask is 0 until Create has filled s_State.
    return (s_State.supportsPortrait ? 2u : 0u) | (s_State.supportsPortraitUpsideDown ? 4u : 0u) |
           (s_State.supportsLandscapeRight ? 8u : 0u) | (s_State.supportsLandscapeLeft ? 16u : 0u);
}

void SplashScreenController::Create(uikit::Window& window)
{
    const uikit::PropertyList& info = uikit::GetMainBundleInfo();
    bool supported[4] = {false, false, false, false};
    // The order must match the orientation parameters of MakeLaunchScreenState, since supported is
    // passed on by index.
    static const char* const kKeys[] = {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationPortraitUpsideDown",
                                        "UIInterfaceOrientationLandscapeRight",
                                        "UIInterfaceOrientationLandscapeLeft"};
    // A missing key or a value that is not an array leaves all four flags false. Entries that are
    // not strings are skipped, and duplicates just set the same flag again.
    const int list = info.Find(uikit::PropertyList::kRoot, "UISupportedInterfaceOrientations");
    if (list != uikit::PropertyList::kNone && info.Kind(list) == uikit::kPlistArray)
        for (int i = 0; i < info.ChildCount(list); ++i)
            for (int k = 0; k < 4; ++k)
                if (info.Kind(info.Child(list, i)) == uikit::kPlistString &&
                    std::strcmp(info.Text(info.Child(list, i)), kKeys[k]) == 0)
                    supported[k] = true;
    s_Device = CurrentDevice();
    s_State = MakeLaunchScreenState(supported[0], supported[1], supported[2], supported[3],
                                    info.GetString("UILaunchStoryboardName"), s_Device);

    const uikit::Screen& screen = uikit::Screen::Main();
    SplashScreen* splash = PLIMO_NEW(SplashScreen, kMemDefault)(screen.bounds());
    splash->contentScaleFactor = screen.scale();
    // A rotating splash has to resize with its window; a fixed one keeps no such mask.
    if (s_State.rotatingSplash)
        splash->autoresizingMask = uikit::kAutoresizingFlexibleWidth | uikit::kAutoresizingFlexibleHeight;
    view = splash;
    window.AddSubview(splash);
    window.SetRootViewController(this);
    window.BringSubviewToFront(splash);

    const int32_t orientation = ControllerOrientation(*this);
    splash->UpdateOrientation(orientation);
    // A rotating splash is turned to the controller's present orientation, a fixed one to
    // splashOrientation whatever the controller reports.
    ApplyOrientationTransform(*this, *splash, s_State.rotatingSplash ? orientation : s_State.splashOrientation);
}

void SplashScreenController::ViewWillTransitionToSize(uikit::Size size, int32_t quarterTurns)
{
    // The orientation is worked out ahead from the coming turn, a quarter turn being 90 degrees,
    // so the new artwork is picked for where the interface will end up.
    const int32_t orientation = OrientationAfterTransform(
        ControllerOrientation(*this), uikit::AffineTransform::Rotation(quarterTurns * M_PI_2));
    if (s_Splash != nullptr)
    {
        if (s_State.rotatingSplash)
            s_Splash->UpdateOrientation(orientation);
        else
            // The kit completes a transition at once.
            ApplyOrientationTransform(*this, *s_Splash, s_State.splashOrientation);
    }
    PlimoViewControllerBase::ViewWillTransitionToSize(size, quarterTurns);
}

void SplashScreenController::WillRotateToInterfaceOrientation(int32_t orientation)
{
    // Rotating artwork is changed before the turn; the fixed splash is handled after it, in
    // DidRotateFromInterfaceOrientation.
    if (s_Splash != nullptr && s_State.rotatingSplash)
        s_Splash->UpdateOrientation(ClampOrientation(orientation));
    PlimoViewControllerBase::WillRotateToInterfaceOrientation(orientation);
}

void SplashScreenController::DidRotateFromInterfaceOrientation(int32_t orientation)
{
    if (s_Splash != nullptr && !s_State.rotatingSplash)
        ApplyOrientationTransform(*this, *s_Splash, s_State.splashOrientation);
    PlimoViewControllerBase::DidRotateFromInterfaceOrientation(orientation);
}

const LaunchScreenState& GetLaunchScreenState()
{
    return s_State;
}

const char* LastLaunchImageName()
{
    return s_LastImageName;
}

void CreateSplashScreen(uikit::Window& window)
{
    // The pointer is not returned: the constructor registers it in s_Controller, where
    // DestroySplashScreen finds it to delete it.
    SplashScreenController* controller = PLIMO_NEW(SplashScreenController, kMemDefault)();
    controller->Create(window);
}

void DestroySplashScreen()
{
    if (s_Splash != nullptr)
    {
        // The destructor sets s_Splash to null, so the view is held in a local while it is taken
        // down. Its superview must be read before RemoveFromSuperview breaks the link.
        SplashScreen* splash = s_Splash;
        // The window must not keep a controller that goes away.
        uikit::Window* window = dynamic_cast<uikit::Window*>(splash->superview());
        if (window != nullptr && window->rootViewController() == s_Controller)
            window->SetRootViewController(nullptr);
        splash->RemoveFromSuperview();
        splash->FreeSubviews();
        PLIMO_DELETE(splash, kMemDefault);
    }
    // Stands apart from the splash branch so that a controller left without a splash is freed too.
    if (s_Controller != nullptr)
    {
        SplashScreenController* controller = s_Controller;
        // The view was deleted above, so the controller must drop its pointer before its own
        // destructor runs.
        controller->view = nullptr;
        PLIMO_DELETE(controller, kMemDefault);
    }
}

ActivityIndicator::ActivityIndicator(int32_t style) : uikit::View({0, 0, 20, 20}), m_Style(style)
{
    InitLayer();
    contentScaleFactor = uikit::Screen::Main().scale();
}

void ActivityIndicator::Show(uikit::View& parent)
{
    // Set before the view is added, as LayoutSubviews does nothing without a parent. The pointer
    // is not owned, so the indicator should be hidden before its parent goes away.
    m_Parent = &parent;
    parent.AddSubview(this);
    m_Animating = true;
}

void ActivityIndicator::LayoutSubviews()
{
    if (m_Parent == nullptr)
        return;
    // The size is kept and just the origin moves: a 20 x 20 indicator in a 320 x 480 parent lands
    // at (150, 230).
    const uikit::Rect frame = this->frame();
    // Centred: the indicator's centre on the parent's.
    SetFrame({m_Parent->bounds().width / 2 - frame.width / 2, m_Parent->bounds().height / 2 - frame.height / 2,
              frame.width, frame.height});
}

void ShowActivityIndicator(uikit::View& view, int32_t style)
{
    // A second request is ignored, even for another view or style, until HideActivityIndicator
    // clears the pointer.
    if (s_Indicator != nullptr || style < 0)
        return;
    s_Indicator = PLIMO_NEW(ActivityIndicator, kMemDefault)(style);
    s_Indicator->Show(view);
}

void HideActivityIndicator()
{
    if (s_Indicator == nullptr)
        return;
    s_Indicator->StopAnimating();
    // Taken out of the parent before deletion so that the parent keeps no pointer to a freed view.
    s_Indicator->RemoveFromSuperview();
    PLIMO_DELETE(s_Indicator, kMemDefault);
    s_Indicator = nullptr;
}

ActivityIndicator* GetActivityIndicator()
{
    return s_Indicator;
}
