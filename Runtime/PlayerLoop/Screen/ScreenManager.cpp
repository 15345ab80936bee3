/*
 * Keeps the process's view of the screen behind one owned instance: size, fullscreen state,
 * orientation, cursor flags and sleep setting. A resolution change takes two steps:
 * RequestResolution stores the wanted values, and ApplyRequestedChanges later resolves them
 * against the current state, calls the virtual SetResolutionImmediate and clears the request. The
 * base class gives neutral answers and refuses resolution changes, while ScreenManagerLinux stores
 * a surface size and forwards density and sleep to the platform. An instance must be created
 * before GetScreenManager is used; FindScreenManager may return null.
 */
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"

#include "Platform/Display/PlatformDisplay.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Textures/RenderTexture/LowerResBlitTexture.h"

namespace
{
// Owned here: creating a manager releases the one before it.
ScreenManager* s_ScreenManager = nullptr;
} // namespace

ScreenManager::ScreenManager()
    : m_RequestedWidth(-1), m_RequestedHeight(-1), m_RequestedFullscreen(-1), m_RequestedRefreshRate(-1),
      m_ShowCursor(true), m_CursorVisibleFlag(true), m_AllowCursorLock(true), m_CursorInsideScreen(false),
      m_Fullscreen(false), m_EnabledOrientations(0), m_ScreenOrientation(kPortrait),
      m_RequestedOrientation(kOrientationUnknown)
{
}

ScreenManager::~ScreenManager()
{
    // Zero means no texture was made. A failed lookup means it has already gone, and there is
    // nothing left to free.
    if (m_LowerResBlitTextureID != 0)
        if (Object* texture = Object::FindInstanceIDInMap(m_LowerResBlitTextureID))
            Object::DestroyAndFree(texture);
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    Object* existing =
        m_LowerResBlitTextureID != 0 ? Object::FindInstanceIDInMap(m_LowerResBlitTextureID) : nullptr;
    // The type is checked before the cast, so an id that now names some other kind of object leads
    // to a new texture rather than a bad pointer.
    if (existing != nullptr && existing->IsDerivedFrom(LowerResBlitTexture::GetClassTypeRecord()))
        return static_cast<LowerResBlitTexture*>(existing);
    LowerResBlitTexture* texture = LowerResBlitTexture::CreateForScreen();
    // A failed creation stores 0, so the next call tries again.
    m_LowerResBlitTextureID = texture != nullptr ? texture->GetInstanceID() : 0;
    return texture;
}

// Replaces the whole request, including the parts given as -1. Asking for (800, 600, -1, -1) and
// then (-1, -1, 1, -1) before the screen stage runs leaves only the fullscreen change.
void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen;
    m_RequestedRefreshRate = refreshRate;
}

void ScreenManager::ResolveRequest(int32_t& width, int32_t& height, bool& fullscreen, int32_t& refreshRate)
{
    width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    // Three-valued: -1 keeps the current state, 1 means fullscreen and any other value means
    // windowed. On a windowed 1136x640 Linux screen, a request of (1280, -1, -1, -1) resolves to
    // 1280x640, windowed, at 60.
    fullscreen = m_RequestedFullscreen != -1 ? m_RequestedFullscreen == 1 : GetIsFullscreen();
    refreshRate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
}

bool ScreenManager::ApplyRequestedChanges()
{
    if (!HasPendingRequest())
        return false;
    int32_t width, height, refreshRate;
    bool fullscreen;
    // Must come before the request is cleared, since it reads the requested fields.
    ResolveRequest(width, height, fullscreen, refreshRate);
    const bool applied = SetResolutionImmediate(width, height, fullscreen, refreshRate);
    // A failed request is dropped too: retrying it every frame would fail the same way.
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullscreen = m_RequestedRefreshRate = -1;
    return applied;
}

// Turns a partial or empty request into a complete one. Even with nothing pending before, a
// request is pending afterwards, so the next ApplyRequestedChanges sets the resolution again
// although no value differs.
void ScreenManager::RequestCurrentResolution()
{
    int32_t width, height, refreshRate;
    bool fullscreen;
    ResolveRequest(width, height, fullscreen, refreshRate);
    RequestResolution(width, height, fullscreen ? 1 : 0, refreshRate);
}

// The base class has no surface to resize, so each request applied through it is dropped and
// reported as not applied.
bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    return false;
}

void ScreenManager::OnDisplayRendering(int32_t)
{
}

void ScreenManager::GetResolutions(dynamic_array<Resolution>& resolutions)
{
    resolutions.clear();
}

// Goes through the virtual call, so a subclass that overrides GetCurrentResolution changes this
// answer too.
Resolution ScreenManager::GetDisplayResolution()
{
    return GetCurrentResolution();
}

Resolution ScreenManager::GetCurrentResolution()
{
    return Resolution{GetWidth(), GetHeight(), 0};
}

bool ScreenManager::GetAllowCursorHide()
{
    return true;
}

void ScreenManager::SetShowCursor(bool)
{
}

int32_t ScreenManager::GetCursorLockMode()
{
    return 0;
}

void ScreenManager::SetCursorLock(bool)
{
}

bool ScreenManager::GetCursorConfined()
{
    return true;
}

void ScreenManager::SetCursorConfined(bool)
{
}

int32_t ScreenManager::GetSleepTimeout()
{
    return kSleepTimeoutNever;
}

void ScreenManager::SetSleepTimeout(int32_t)
{
}

bool ScreenManager::GetCursorCapture()
{
    return true;
}

void ScreenManager::SetCursorCapture(bool)
{
}

bool ScreenManager::GetCursorInsideScreen()
{
    return m_CursorInsideScreen;
}

void ScreenManager::SetCursorInsideScreen(bool inside)
{
    m_CursorInsideScreen = inside;
    // Showing the cursor follows the platform's answer without changing the script's own choice.
    const bool remembered = m_ShowCursor;
    // A lock mode of 1 hides the cursor. With the base answers, true and 0, this asks for it to be
    // shown.
    SetShowCursor(GetAllowCursorHide() && GetCursorLockMode() != 1);
    // An override of SetShowCursor may write the field, so the saved value is put back.
    m_ShowCursor = remembered;
}

float ScreenManager::GetDPI()
{
    return 0.0f;
}

bool ScreenManager::GetIsFullscreen()
{
    return m_Fullscreen;
}

bool ScreenManager::IsStereoscopic()
{
    return false;
}

bool ScreenManager::IsRenderingOffscreen()
{
    return false;
}

void ScreenManager::RequestOrientation(int32_t orientation)
{
    m_RequestedOrientation = orientation;
}

int32_t ScreenManager::GetScreenOrientation()
{
    return m_ScreenOrientation;
}

void ScreenManager::SetScreenOrientation(int32_t orientation)
{
    m_ScreenOrientation = orientation;
}

void ScreenManager::SetAllowOrientation(uint32_t maskBit, bool allowed)
{
    if (allowed)
        m_EnabledOrientations |= maskBit;
    else
        m_EnabledOrientations &= ~maskBit;
    // Follows the mask change, so the platform is told once the new mask is in place. For example,
    // mask 5 with bit 4 disallowed becomes 1 before this call.
    PlatformRefreshSupportedOrientations();
}

void ScreenManager::OnFrameHook()
{
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    // Forbidding the lock also releases one that is held; allowing it does not take one.
    if (!allow)
        SetCursorLock(false);
}

// Each call refreshes the platform, so it passes through partly updated masks; the mask is
// complete only after the last.
void ScreenManager::SetAllowedOrientationsFromSettings(const AutorotationSettings& settings)
{
    SetAllowOrientation(kAutorotateToPortrait, settings.portrait);
    SetAllowOrientation(kAutorotateToPortraitUpsideDown, settings.portraitUpsideDown);
    SetAllowOrientation(kAutorotateToLandscapeRight, settings.landscapeRight);
    SetAllowOrientation(kAutorotateToLandscapeLeft, settings.landscapeLeft);
}

void ScreenManager::RequestOrientationFromSettings(int32_t value)
{
    // The settings' order differs from the enum's: 2 gives kLandscapeRight, which is 4, and 3
    // gives kLandscapeLeft, which is 3.
    static const int32_t kOrientations[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    // Any other value leaves the earlier orientation request in place.
    if (value >= 0 && value < 4)
        RequestOrientation(kOrientations[value]);
}

ScreenManagerLinux::ScreenManagerLinux(int32_t width, int32_t height)
    : m_Width(width), m_Height(height), m_RequestedSurfaceWidth(width), m_RequestedSurfaceHeight(height)
{
}

void ScreenManagerLinux::RequestResolution(int32_t width, int32_t height, int32_t fullscreen,
                                           int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    // A part given as -1 keeps the last explicit size. A width of 20000 is recorded here even
    // though SetResolutionImmediate will refuse it.
    if (width != -1)
        m_RequestedSurfaceWidth = width;
    if (height != -1)
        m_RequestedSurfaceHeight = height;
}

bool ScreenManagerLinux::SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t)
{
    // Accepts 1 to 16384 inclusive on both sides. The refresh rate argument is ignored, and
    // GetCurrentResolution keeps reporting 60.
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSize || height > kMaxSurfaceSize)
        return false;
    m_Width = width;
    m_Height = height;
    m_Fullscreen = fullscreen;
    return true;
}

Resolution ScreenManagerLinux::GetCurrentResolution()
{
    return Resolution{m_Width, m_Height, kRefreshRate};
}

float ScreenManagerLinux::GetDPI()
{
    return GetPlatformScreenDPI();
}

int32_t ScreenManagerLinux::GetSleepTimeout()
{
    return IsScreenDimmingAllowed() ? kSleepTimeoutSystemSetting : kSleepTimeoutNever;
}

// Only two states survive: a timeout of 30 merely allows dimming, and GetSleepTimeout then answers
// kSleepTimeoutSystemSetting.
void ScreenManagerLinux::SetSleepTimeout(int32_t timeout)
{
    SetScreenDimmingAllowed(timeout != kSleepTimeoutNever);
}

void CreateScreenManager(int32_t width, int32_t height)
{
    ReleaseScreenManager();
    s_ScreenManager = PLIMO_NEW(ScreenManagerLinux, kMemManager)(width, height);
}

void CreateScreenManager(ScreenManager* manager)
{
    // Without this test, passing the current manager again would delete it and then store the dead
    // pointer.
    if (manager == s_ScreenManager)
        return;
    ReleaseScreenManager();
    s_ScreenManager = manager;
}

// Dereferences without a check, so it is valid only between creation and release.
ScreenManager& GetScreenManager()
{
    return *s_ScreenManager;
}

ScreenManager* FindScreenManager()
{
    return s_ScreenManager;
}

void ReleaseScreenManager()
{
    PLIMO_DELETE(s_ScreenManager, kMemManager);
    s_ScreenManager = nullptr;
}

// Every false return leaves the caller's rectangle untouched.
bool GetDisplaySize(int32_t display, Rectf& size)
{
    if (display == 0)
    {
        if (s_ScreenManager == nullptr)
            return false;
        size = Rectf(0, 0, static_cast<float>(s_ScreenManager->GetWidth()),
                     static_cast<float>(s_ScreenManager->GetHeight()));
        return true;
    }
    const DisplayInfo* info = GetDisplayInfo(display);
    if (info == nullptr)
        return false;
    size = Rectf(0, 0, static_cast<float>(info->renderingWidth), static_cast<float>(info->renderingHeight));
    return true;
}
