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
    double stateStart = 0.0;
    double splashStart = 0.0;
    float totalLogoTime = 0.0f;
    float backgroundZoom = 0.0f;
    float logoZoom = 0.0f;
    double stateDuration = 0.0;
    bool paused = false;
    double pauseStart = 0.0;
    int logoIndex = 0;
};
SplashSequence s_Splash;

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
    if (!GetPlatformTimebase(&numerator, &denominator) || denominator == 0)
        numerator = denominator = 1;
    const double nanoseconds = static_cast<double>(GetPlatformTicks()) * numerator / denominator;
    return nanoseconds * 1e-9;
}

// The logo's time on screen; false past the last logo.
bool SelectSplashLogo(int index)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return false;
    const auto& logos = settings->GetSplashScreenSettings().m_SplashScreenLogos;
    if (index < 0 || static_cast<size_t>(index) >= logos.size())
        return false;
    s_Splash.stateDuration = std::max(static_cast<double>(logos[index].duration), kShortestLogoSeconds);
    return true;
}

void UpdateSplashScreenState()
{
    if (s_Splash.paused)
        return;
    if (s_Splash.state == kSplashNotStarted)
        BeginSplashScreen();
    if (s_Splash.state == kSplashFinished)
        return;
    const double now = Now();
    if (now - s_Splash.stateStart < s_Splash.stateDuration)
        return;
    if (s_Splash.state == kSplashShowingLogos)
    {
        ++s_Splash.logoIndex;
        if (!SelectSplashLogo(s_Splash.logoIndex))
        {
            s_Splash.state = kSplashFadingOut;
            s_Splash.stateDuration = kFadeOutSeconds;
        }
    }
    else
    {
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
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        GetSplashScreenZooms(settings->GetSplashScreenSettings(), s_Splash.backgroundZoom, s_Splash.logoZoom);
    // The engine logo is a built-in sprite, which this build does not have yet: without it the first
    // logo is not selected and the sequence moves on at its first update.
    s_Splash.stateDuration = 0.0;
    s_Splash.logoIndex = 0;
}

bool IsSplashScreenPastFirstStage()
{
    return s_Splash.state > kSplashShowingLogos;
}

void BeginSplashScreenFade()
{
    s_Splash.state = kSplashFadingOut;
    s_Splash.stateDuration = kFadeOutSeconds;
    s_Splash.stateStart = Now();
}

void SetSplashScreenTimerPaused(bool paused)
{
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
    if (s_Splash.state == kSplashNotStarted)
        return !IsSplashScreenEnabled();
    UpdateSplashScreenState();
    return s_Splash.state == kSplashFinished;
}

void ResetSplashScreen()
{
    s_Splash = SplashSequence();
    if (Material* material = s_GUITextureMaterial)
        Object::DestroyAndFree(material);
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
    material->SetTexture(FastPropertyName::IDFromString("_MainTex"), texture);
    if (ShaderPassContext* context = GetDefaultPassContext())
        material->SetPass(0, *context, 0);
    DrawImmediateQuad(device, rect, uv, ColorRGBA(color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f));
}

// A projection in screen pixels with identity view and world, over a viewport of the whole screen (no
// camera has set one when the splash draws before the first scene).
void SetupPixelMatrix(GfxDevice& device, float width, float height)
{
    device.SetViewport(RectInt{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
    Matrix4x4f projection;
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
    if (landscape == nullptr)
        return nullptr;
    auto* portrait = static_cast<Texture2D*>(Object::IDToPointer(settings.GetBackgroundPortrait()));
    return portrait != nullptr && height > width ? portrait : landscape;
}

void ScreenSize(float& width, float& height)
{
    int w = 0, h = 0;
    GetScreenSizeForTargets(&w, &h);
    width = static_cast<float>(w);
    height = static_cast<float>(h);
}

float DrawWatermark(GfxDevice& device, float y)
{
    if (!s_WatermarkLookedUp)
    {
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
    return th;
}
} // namespace

void DrawSplashScreen(bool clear)
{
    UpdateSplashScreenState();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || !IsGfxDevice() || !CurrentGfxDevice().IsValidState())
        return;
    GfxDevice& device = CurrentGfxDevice();
    const bool openedFrame = !device.IsInsideFrame();
    if (openedFrame)
        device.BeginFrame();
    const SplashScreenSettings& splash = settings->GetSplashScreenSettings();
    {
        DeviceMatricesState saved(device);
        float width = 0, height = 0;
        ScreenSize(width, height);
        SetupPixelMatrix(device, width, height);
        if (clear)
            device.Clear(kGfxClearAll, splash.m_SplashScreenBackgroundColor, 1.0f, 0);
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
                const float cx = uv.x + uv.width / 2, cy = uv.y + uv.height / 2;
                uv = Rectf(cx - uv.width * scale / 2, cy - uv.height * scale / 2, uv.width * scale, uv.height * scale);
                DrawSplashTextureQuad(device, screen, background, color, uv);
            }
            else
            {
                DrawSplashTextureQuad(device, screen, GetWhiteTexture(), color, Rectf(0, 0, 1, 1));
            }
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
    if (!IsSplashScreenFinished())
        DrawSplashScreen(s_Splash.state < kSplashFadingOut);
}
