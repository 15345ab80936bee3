#include "Runtime/Textures/SplashScreen/SplashScreen.h"

#include "Platform/Clock/PlatformClock.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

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
    double stateDuration = 0.0;
    bool paused = false;
    double pauseStart = 0.0;
    int logoIndex = 0;
};
SplashSequence s_Splash;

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
    s_Splash.stateStart = Now();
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
}
