/*
 * Runs the start-up splash as a state machine on the platform clock and draws it as textured quads
 * in screen pixels. The states lead from not started through the logos and a fade-out to finished.
 * There is no separate tick: drawing the splash, or asking whether a started one is finished,
 * advances it through UpdateSplashScreenState. The sequence lives in s_Splash, while the material
 * and watermark are cached beside it, and ResetSplashScreen drops them all. Sprite access has to
 * be set before the sequence begins, or no sprite can be read for a logo.
 */
#include "Runtime/Textures/SplashScreen/SplashScreen.h"

#include "Platform/Clock/PlatformClock.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/SplashScreen/SplashScreenLayout.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Utilities/ImmediateQuad.h"

#include <algorithm>

namespace
{
// The order carries meaning: callers compare states with < and >, so a new state has to be placed
// by its time in the sequence.
enum SplashState
{
    kSplashNotStarted = 0,
    kSplashShowingLogos = 1,
    kSplashFadingOut = 2,
    kSplashFinished = 3,
};

const double kFadeOutSeconds = 0.5;
const double kShortestLogoSeconds = 2.0;

struct SplashSequence
{
    SplashState state = kSplashNotStarted;
    // Start of the current logo or fade, in seconds of Now(); it is set anew at each step.
    double stateStart = 0.0;
    // Start of the whole sequence, the time base for the background zoom and for an engine logo
    // shown below the others.
    double splashStart = 0.0;
    // Sum of the logos' times, each counted as at least the shortest time.
    float totalLogoTime = 0.0f;
    float backgroundZoom = 0.0f;
    float logoZoom = 0.0f;
    double stateDuration = 0.0;
    bool paused = false;
    double pauseStart = 0.0;
    int logoIndex = 0;
    // The logo on screen: no texture for an empty slot.
    PPtr<Texture2D> logoTexture;
    ColorRGBA logoColor = ColorRGBA(1, 1, 1, 1);
    Rectf logoUV;
    float logoAspect = 1.0f;
    bool logoIsEngineLogo = false;
    // The engine's own logo, shown as one of the logos or below all of them.
    int32_t engineLogo = 0;
    PPtr<Texture2D> engineLogoTexture;
    Rectf engineLogoUV;
    float engineLogoAspect = 1.0f;
    bool drawEngineLogoBelow = false;
};
SplashSequence s_Splash;
SplashSpriteAccess s_SpriteAccess;

// Drawing resources, made on first use and dropped at shutdown; held by instance ID, as the world they
// live in may be gone first.
PPtr<Material> s_GUITextureMaterial;
PPtr<Texture2D> s_Watermark;
bool s_WatermarkLookedUp = false;
const char kWatermarkName[] = "PlimoWaterMark-dev.png";

double Now()
{
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    // Without a usable timebase, ticks count as nanoseconds.
    if (!GetPlatformTimebase(&numerator, &denominator) || denominator == 0)
        numerator = denominator = 1;
    // The product is formed in double, so a large tick count cannot overflow an integer. With a
    // timebase of 125/3, 24,000,000 ticks are 1e9 nanoseconds, which is returned as 1 second.
    const double nanoseconds = static_cast<double>(GetPlatformTicks()) * numerator / denominator;
    return nanoseconds * 1e-9;
}

// The sprite's rectangle as texture coordinates of its texture.
Rectf GetSpriteUVRect(const SplashSpriteData& sprite)
{
    if (sprite.texture == nullptr)
        return Rectf(0, 0, 1, 1);
    const float w = static_cast<float>(sprite.texture->GetDataWidth());
    const float h = static_cast<float>(sprite.texture->GetDataHeight());
    // An empty texture yields the full rectangle instead of a division by zero.
    if (w <= 0 || h <= 0)
        return Rectf(0, 0, 1, 1);
    const Rectf& r = sprite.textureRect;
    // A sprite at x 64 and 128 wide in a texture 512 wide gets u 0.125 and width 0.25.
    return Rectf(r.x / w, r.y / h, r.width / w, r.height / h);
}

float SpriteAspect(const SplashSpriteData& sprite)
{
    // A sprite without height counts as square.
    return sprite.height > 0 ? sprite.width / sprite.height : 1.0f;
}

ColorRGBA EngineLogoColor()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // White for style 1 or without settings, black for any other style. DrawSplashLogo replaces
    // the alpha given here.
    const bool lightOnDark =
        settings == nullptr || settings->GetSplashScreenSettings().m_SplashScreenLogoStyle == 1;
    return lightOnDark ? ColorRGBA(1, 1, 1, 1) : ColorRGBA(0, 0, 0, 1);
}

void SelectEngineSplashLogo(const SplashScreenSettings::Logo* logo)
{
    // A null logo means that no list entry stands behind the engine logo, which then gets the
    // shortest time. The engine logo's fields copied below must have been filled by
    // BeginSplashScreen.
    s_Splash.stateDuration =
        std::max(logo != nullptr ? static_cast<double>(logo->duration) : 0.0, kShortestLogoSeconds);
    s_Splash.logoAspect = s_Splash.engineLogoAspect;
    s_Splash.logoTexture = s_Splash.engineLogoTexture;
    s_Splash.logoColor = EngineLogoColor();
    s_Splash.logoUV = s_Splash.engineLogoUV;
    s_Splash.logoIsEngineLogo = true;
}

// The logo's time on screen and look; false past the last logo.
bool SelectSplashLogo(int index)
{
    // The slot is emptied first, so a logo whose sprite is missing or unreadable still takes its
    // time on screen but draws nothing.
    s_Splash.logoTexture = PPtr<Texture2D>();
    s_Splash.logoIsEngineLogo = false;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return false;
    const auto& logos = settings->GetSplashScreenSettings().m_SplashScreenLogos;
    if (index < 0 || static_cast<size_t>(index) >= logos.size())
        return false;
    const SplashScreenSettings::Logo& logo = logos[index];
    const int32_t sprite = logo.logo.GetInstanceID();
    SplashSpriteData data;
    // Tested before the general read, because the engine logo has its own colour and a flag that
    // gives it a different area in DrawSplashLogos.
    if (sprite != 0 && sprite == s_Splash.engineLogo)
    {
        SelectEngineSplashLogo(&logo);
        return true;
    }
    if (sprite != 0 && s_SpriteAccess.read != nullptr && s_SpriteAccess.read(sprite, data))
    {
        s_Splash.logoAspect = SpriteAspect(data);
        s_Splash.logoTexture = data.texture;
        s_Splash.logoColor = ColorRGBA(1, 1, 1, 1);
        s_Splash.logoUV = GetSpriteUVRect(data);
    }
    s_Splash.stateDuration = std::max(static_cast<double>(logo.duration), kShortestLogoSeconds);
    return true;
}

void UpdateSplashScreenState()
{
    // Comes before the start as well, so a paused sequence does not begin.
    if (s_Splash.paused)
        return;
    if (s_Splash.state == kSplashNotStarted)
        BeginSplashScreen();
    if (s_Splash.state == kSplashFinished)
        return;
    const double now = Now();
    // At most one step is taken per call, and the new step starts now rather than when the old one
    // ran out. A stall of 5 seconds during a 2-second logo therefore leads to the next logo with
    // its full time, not past it.
    if (now - s_Splash.stateStart < s_Splash.stateDuration)
        return;
    if (s_Splash.state == kSplashShowingLogos)
    {
        ++s_Splash.logoIndex;
        if (!SelectSplashLogo(s_Splash.logoIndex))
        {
            // Past the last logo the slot is already empty, and the background alone fades.
            s_Splash.state = kSplashFadingOut;
            s_Splash.stateDuration = kFadeOutSeconds;
        }
    }
    else
    {
        // Only the fade-out gets here: not started was left above, and finished has returned.
        s_Splash.state = kSplashFinished;
    }
    s_Splash.stateStart = now;
}
} // namespace

bool IsSplashScreenEnabled()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetSplashScreenSettings().GetShowSplashScreen();
}

void BeginSplashScreen()
{
    s_Splash.state = kSplashShowingLogos;
    s_Splash.stateStart = s_Splash.splashStart = Now();
    // Stays zero when one of the returns below is taken, so the next update finds the time used up
    // and moves on at once.
    s_Splash.stateDuration = 0.0;
    s_Splash.logoIndex = 0;
    s_Splash.logoTexture = PPtr<Texture2D>();
    s_Splash.drawEngineLogoBelow = false;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    const SplashScreenSettings& splash = settings->GetSplashScreenSettings();
    GetSplashScreenZooms(splash, s_Splash.backgroundZoom, s_Splash.logoZoom);
    // Without the engine logo nothing more is set up: the first update moves past the first logo.
    s_Splash.engineLogo = s_SpriteAccess.findEngineLogo != nullptr ? s_SpriteAccess.findEngineLogo() : 0;
    SplashSpriteData engineLogo;
    if (s_Splash.engineLogo == 0 || s_SpriteAccess.read == nullptr ||
        !s_SpriteAccess.read(s_Splash.engineLogo, engineLogo))
    {
        // Also covers an engine logo that was found but could not be read; SelectSplashLogo then
        // never matches a sprite against it.
        s_Splash.engineLogo = 0;
        return;
    }
    s_Splash.engineLogoTexture = engineLogo.texture;
    s_Splash.engineLogoUV = GetSpriteUVRect(engineLogo);
    s_Splash.engineLogoAspect = SpriteAspect(engineLogo);

    float total = 0.0f;
    bool listsEngineLogo = false;
    for (const SplashScreenSettings::Logo& logo : splash.m_SplashScreenLogos)
    {
        // Uses the same minimum as SelectSplashLogo, so the total agrees with the time the logos
        // really get: durations of 1 and 3 seconds add up to 2 + 3 = 5.
        total += std::max(logo.duration, static_cast<float>(kShortestLogoSeconds));
        listsEngineLogo = listsEngineLogo || logo.logo.GetInstanceID() == s_Splash.engineLogo;
    }
    // An empty list still gives the shortest time, which is what the engine logo gets when it is
    // shown alone.
    s_Splash.totalLogoTime = std::max(total, static_cast<float>(kShortestLogoSeconds));
    // An engine logo that is in the list has its own turn, so it is not drawn below the others
    // too.
    s_Splash.drawEngineLogoBelow = splash.m_ShowPlimoSplashLogo && !listsEngineLogo;
    // With no logo in the list, the engine logo takes the main slot instead of the place below it.
    if (!SelectSplashLogo(0) && splash.m_ShowPlimoSplashLogo)
    {
        s_Splash.drawEngineLogoBelow = false;
        SelectEngineSplashLogo(nullptr);
    }
}

void SetSplashSpriteAccess(const SplashSpriteAccess& access)
{
    s_SpriteAccess = access;
}

bool IsSplashScreenPastFirstStage()
{
    return s_Splash.state > kSplashShowingLogos;
}

void BeginSplashScreenFade()
{
    // Cuts the remaining logos short, whatever the state was, and gives the fade its full time
    // from now.
    s_Splash.state = kSplashFadingOut;
    s_Splash.stateDuration = kFadeOutSeconds;
    s_Splash.stateStart = Now();
}

void SetSplashScreenTimerPaused(bool paused)
{
    // A repeated call has to change nothing: a second pause would overwrite pauseStart, and a
    // second resume would add the pause again.
    if (paused == s_Splash.paused)
        return;
    if (paused)
        s_Splash.pauseStart = Now();
    else
        s_Splash.stateStart += Now() - s_Splash.pauseStart;
    s_Splash.paused = paused;
}

bool IsSplashScreenFinished()
{
    // Before the start the settings decide and the state is left alone: a disabled splash counts
    // as finished. Later calls advance the sequence, so this is more than a getter.
    if (s_Splash.state == kSplashNotStarted)
        return !IsSplashScreenEnabled();
    UpdateSplashScreenState();
    return s_Splash.state == kSplashFinished;
}

void ResetSplashScreen()
{
    // Back to not started, so a later update would begin the sequence again.
    s_Splash = SplashSequence();
    if (Material* material = s_GUITextureMaterial)
        Object::DestroyAndFree(material);
    // The material was created here and so is destroyed here; the watermark came from the built-in
    // resources and is only let go.
    s_GUITextureMaterial = PPtr<Material>();
    s_Watermark = PPtr<Texture2D>();
    s_WatermarkLookedUp = false;
}

namespace
{
Material* GetGUITextureMaterial()
{
    if (Material* material = s_GUITextureMaterial)
        return material;
    ScriptMapper* shaders = GetScriptMapperIfExists();
    Shader* shader =
        shaders != nullptr ? shaders->FindShader(core::string("Hidden/Internal-GUITexture", kMemTempAlloc)) : nullptr;
    // A failure is not cached, so the next draw looks for the shader again.
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 61);
    s_GUITextureMaterial = material;
    return material;
}

// One textured quad in screen pixels through the GUI-texture material; the shader doubles the vertex
// colour, so it goes in halved.
void DrawSplashTextureQuad(GfxDevice& device, const Rectf& rect, Texture* texture, const ColorRGBA& color,
                           const Rectf& uv)
{
    Material* material = GetGUITextureMaterial();
    if (material == nullptr)
        return;
    // The texture has to be in the material before SetPass applies it.
    material->SetTexture(FastPropertyName::IDFromString("_MainTex"), texture);
    // Stays zero without a pass context; a negative result from SetPass is raised to zero for the
    // quad.
    int channels = 0;
    if (ShaderPassContext* context = GetDefaultPassContext())
        channels = material->SetPass(0, *context, 0);
    DrawImmediateQuad(device, rect, uv,
                      ColorRGBA(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f),
                      std::max(channels, 0));
}

// A projection in screen pixels with identity view and world, over a viewport of the whole screen (no
// camera has set one when the splash draws before the first scene).
void SetupPixelMatrix(GfxDevice& device, float width, float height)
{
    // Replaces the projection, view and world matrices, so both callers create a
    // DeviceMatricesState first.
    device.SetViewport(RectInt{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
    Matrix4x4f projection;
    // The origin is the bottom left corner and y grows upwards, which the logo rectangles rely on.
    projection.SetOrtho(0.0f, width, 0.0f, height, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
}

Texture2D* GetSplashScreenBackgroundTexture(const SplashScreenSettings& settings, float width, float height)
{
    auto* landscape = static_cast<Texture2D*>(Object::IDToPointer(settings.GetBackgroundLandscape()));
    // The landscape picture is required: without it a portrait one is not used, even on a tall
    // screen.
    if (landscape == nullptr)
        return nullptr;
    auto* portrait = static_cast<Texture2D*>(Object::IDToPointer(settings.GetBackgroundPortrait()));
    // A square screen takes the landscape picture.
    return portrait != nullptr && height > width ? portrait : landscape;
}

void ScreenSize(float& width, float& height)
{
    int w = 0, h = 0;
    GetScreenSizeForTargets(&w, &h);
    width = static_cast<float>(w);
    height = static_cast<float>(h);
}

void DrawSplashLogo(GfxDevice& device, const Rectf& area, Texture* texture, const Rectf& uv, bool zoom,
                    bool anchor, ColorRGBA color, float aspect, float scale, double now, double start,
                    double end)
{
    SplashLogoQuad quad;
    // The layout function receives the time since the start and the whole span, and answers with
    // rectangle and alpha; when it returns false, nothing is drawn.
    if (texture == nullptr ||
        !ComputeSplashLogoQuad(area, zoom, anchor, aspect, scale, s_Splash.logoZoom,
                               static_cast<float>(now - start), 0.0f, static_cast<float>(end - start), quad))
        return;
    color.a = quad.alpha;
    DrawSplashTextureQuad(device, quad.rect, texture, color, uv);
}

// The current logo over its own time; the engine logo either is that logo or sits below it for the whole
// sequence.
void DrawSplashLogos(GfxDevice& device, float width, float height, double now)
{
    // The shorter side sizes the engine logo, so it keeps its proportion to the screen in portrait
    // and landscape.
    const float m = std::min(width, height);
    const Rectf area = GetSplashLogoArea(width, height);
    const double stateEnd = s_Splash.stateStart + s_Splash.stateDuration;
    Texture2D* logo = s_Splash.logoTexture;
    if (s_Splash.drawEngineLogoBelow)
    {
        // The listed logo gets the upper half of the screen and runs on its own time.
        DrawSplashLogo(device, Rectf(area.x, height / 2, area.width, height / 2), logo, s_Splash.logoUV, true,
                       true, s_Splash.logoColor, s_Splash.logoAspect, 0.8f, now, s_Splash.stateStart,
                       stateEnd);
        // A band 0.21 of the shorter side high; subtracting half of that, 0.105, centres it at
        // 27.5% of the area's height. On a 1920 x 1080 screen the band is 226.8 pixels high.
        const Rectf below(area.x, area.y + 0.275f * area.height - 0.105f * m, area.width, 0.21f * m);
        // Timed over the whole sequence, so this logo does not start over when the one above
        // changes.
        DrawSplashLogo(device, below, s_Splash.engineLogoTexture, s_Splash.engineLogoUV, false, false,
                       EngineLogoColor(), s_Splash.engineLogoAspect, 1.0f, now, s_Splash.splashStart,
                       s_Splash.splashStart + s_Splash.totalLogoTime);
        return;
    }
    // As the current logo, the engine logo gets a band of the same height centred in the area, at
    // full scale; other logos get the whole area at 0.8.
    if (s_Splash.logoIsEngineLogo)
        DrawSplashLogo(device, Rectf(area.x, area.y + area.height / 2 - 0.105f * m, area.width, 0.21f * m),
                       logo, s_Splash.logoUV, true, false, s_Splash.logoColor, s_Splash.logoAspect, 1.0f, now,
                       s_Splash.stateStart, stateEnd);
    else
        DrawSplashLogo(device, area, logo, s_Splash.logoUV, true, false, s_Splash.logoColor,
                       s_Splash.logoAspect, 0.8f, now, s_Splash.stateStart, stateEnd);
}

float DrawWatermark(GfxDevice& device, float y)
{
    if (!s_WatermarkLookedUp)
    {
        // Set before the look-up, so a missing watermark is not searched for on every draw.
        s_WatermarkLookedUp = true;
        s_Watermark = GetBuiltinResourceManager().GetResource<Texture2D>(kWatermarkName);
    }
    Texture2D* texture = s_Watermark;
    if (texture == nullptr)
        return 0.0f;
    float width = 0, height = 0;
    ScreenSize(width, height);
    const float tw = static_cast<float>(texture->GetDataWidth());
    const float th = static_cast<float>(texture->GetDataHeight());
    DeviceMatricesState saved(device);
    SetupPixelMatrix(device, width, height);
    DrawSplashTextureQuad(device, GetWatermarkRect(width, height, tw, th, y), texture,
                          ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f), Rectf(0, 0, 1, 1));
    // Callers get the texture's own height, or zero without a texture.
    return th;
}
} // namespace

void DrawSplashScreen(bool clear)
{
    // Comes before the device checks, so the sequence moves on even while nothing can be drawn.
    UpdateSplashScreenState();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || !IsGfxDevice() || !CurrentGfxDevice().IsValidState())
        return;
    GfxDevice& device = CurrentGfxDevice();
    // Only a frame opened here is closed here, which lets the splash draw inside a running frame
    // or on its own.
    const bool openedFrame = !device.IsInsideFrame();
    if (openedFrame)
        device.BeginFrame();
    const SplashScreenSettings& splash = settings->GetSplashScreenSettings();
    {
        // This block ends before EndFrame, so the saved matrices object is destroyed while the
        // frame is still open.
        DeviceMatricesState saved(device);
        float width = 0, height = 0;
        ScreenSize(width, height);
        SetupPixelMatrix(device, width, height);
        if (clear)
            device.Clear(kGfxClearAll, splash.m_SplashScreenBackgroundColor, 1.0f, 0);
        // A finished sequence still clears when asked, but draws nothing.
        if (s_Splash.state != kSplashFinished)
        {
            const double now = Now();
            Texture2D* background = GetSplashScreenBackgroundTexture(splash, width, height);
            ColorRGBA color = GetSplashScreenBackgroundColor(splash, background != nullptr);
            if (s_Splash.state == kSplashFadingOut && !s_Splash.paused)
                color.a = GetSplashFadeOutAlpha(static_cast<float>(now - s_Splash.stateStart));
            const Rectf screen(0, 0, width, height);
            if (background != nullptr)
            {
                const bool hasPortrait = Object::IDToPointer(splash.GetBackgroundPortrait()) != nullptr;
                Rectf uv = GetSplashScreenBackgroundUVRect(splash, hasPortrait, width, height);
                const float scale = GetSplashBackgroundScale(s_Splash.backgroundZoom, s_Splash.totalLogoTime,
                                                             static_cast<float>(now - s_Splash.splashStart));
                // Scales the texture rectangle about its centre: for the full rectangle, a scale
                // of 0.9 samples from 0.05 to 0.95, which enlarges the picture.
                const float cx = uv.x + uv.width / 2, cy = uv.y + uv.height / 2;
                uv = Rectf(cx - uv.width * scale / 2, cy - uv.height * scale / 2, uv.width * scale, uv.height * scale);
                DrawSplashTextureQuad(device, screen, background, color, uv);
            }
            else
            {
                // Without a picture, a white texture tinted with the background colour takes the
                // same path, so the fade works alike.
                DrawSplashTextureQuad(device, screen, GetWhiteTexture(), color, Rectf(0, 0, 1, 1));
            }
            if (s_Splash.state == kSplashShowingLogos)
                DrawSplashLogos(device, width, height, now);
        }
    }
    if (openedFrame)
        device.EndFrame();
}

void DrawSplashScreenAndWatermarks()
{
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build != nullptr && build->isDebugBuild && IsGfxDevice())
        DrawWatermark(CurrentGfxDevice(), 3.0f);
    // IsSplashScreenFinished has just advanced the state, so this test sees the current one.
    // Clearing stops with the fade-out, so what is already in the target shows through the fading
    // background.
    if (!IsSplashScreenFinished())
        DrawSplashScreen(s_Splash.state < kSplashFadingOut);
}
