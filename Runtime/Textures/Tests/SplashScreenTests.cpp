/*
 * Checks how the splash screen moves through its logos and closing fade, on a clock that moves
 * only when a test advances it. The fixture drives the platform clock from one tick counter and
 * registers fresh player settings, since the splash depends on both. A test adds logos if it needs
 * them, begins the sequence, then alternates between advancing the clock and polling the state.
 * The counter is not reset between tests, so expectations rest on elapsed time.
 */
#include "Platform/Clock/PlatformClock.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Registration/EngineRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"
#include "Runtime/Textures/SplashScreen/SplashScreen.h"

#include <gtest/gtest.h>

namespace
{
uint64_t s_Ticks = 0;

uint64_t Ticks()
{
    return s_Ticks;
}

bool NanosecondTicks(uint32_t* numerator, uint32_t* denominator)
{
    *numerator = *denominator = 1;
    return true;
}

void Advance(double seconds)
{
    // One tick is a nanosecond because the timebase is 1/1, so 1.9 adds 1,900,000,000. The cast
    // drops any fraction of a tick.
    s_Ticks += static_cast<uint64_t>(seconds * 1e9);
}

// Player settings with the splash on and the given logo durations, on a clock moved by hand.
class SplashSequence : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterEngineClasses();
        GetTypeRegistry().AssignRuntimeTypeIndices();
    }
    void SetUp() override
    {
        SetPlatformTickSource(&Ticks);
        SetPlatformTimebaseSource(&NanosecondTicks);
        m_Settings = static_cast<PlayerSettings*>(
            Object::CreateObjectOfType(PlayerSettings::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Settings->ResetDefaults();
        SetGameManager(kPlayerSettings, m_Settings);
        ResetSplashScreen();
    }
    void TearDown() override
    {
        ResetSplashScreen();
        // The slot is cleared before the settings are freed, so the manager table never points at
        // a destroyed object.
        SetGameManager(kPlayerSettings, nullptr);
        Object::DestroyAndFree(m_Settings);
        SetPlatformTickSource(nullptr);
        SetPlatformTimebaseSource(nullptr);
    }
    void Logos(std::initializer_list<float> durations)
    {
        auto& logos = m_Settings->GetSplashScreenSettings().m_SplashScreenLogos;
        for (float duration : durations)
        {
            SplashScreenSettings::Logo logo;
            logo.duration = duration;
            logos.push_back(logo);
        }
    }
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(SplashSequence, WithoutTheEngineLogoTheLaterLogosShowAtLeastTwoSecondsThenTheFadeRunsHalfASecond)
{
    Logos({0.5f, 0.5f, 3.0f});
    ASSERT_TRUE(IsSplashScreenEnabled());
    BeginSplashScreen();
    // The first update moves past the unset engine logo to the second logo, shown for its 2 s minimum.
    EXPECT_FALSE(IsSplashScreenFinished());
    Advance(1.9);
    EXPECT_FALSE(IsSplashScreenFinished());
    EXPECT_FALSE(IsSplashScreenPastFirstStage());
    // 1.9 + 0.1 s completes the second logo's 2 s; the 3 s of the third follow and end 5 s after
    // the start.
    Advance(0.1);
    EXPECT_FALSE(IsSplashScreenFinished());
    Advance(2.9);
    EXPECT_FALSE(IsSplashScreenFinished());
    EXPECT_FALSE(IsSplashScreenPastFirstStage());
    Advance(0.1);
    EXPECT_FALSE(IsSplashScreenFinished());
    EXPECT_TRUE(IsSplashScreenPastFirstStage());
    Advance(0.5);
    EXPECT_TRUE(IsSplashScreenFinished());
}

TEST_F(SplashSequence, APausedFadeWaitsAndResumesWhereItStopped)
{
    BeginSplashScreen();
    EXPECT_FALSE(IsSplashScreenFinished());
    EXPECT_TRUE(IsSplashScreenPastFirstStage());
    BeginSplashScreenFade();
    Advance(0.2);
    SetSplashScreenTimerPaused(true);
    Advance(10.0);
    EXPECT_FALSE(IsSplashScreenFinished());
    SetSplashScreenTimerPaused(false);
    // Only running time counts: 0.2 + 0.29 = 0.49 s is short of the 0.5 s fade, and the next 0.02
    // s brings it to 0.51 s. Counting the 10 s pause would have ended the fade long before.
    Advance(0.29);
    EXPECT_FALSE(IsSplashScreenFinished());
    Advance(0.02);
    EXPECT_TRUE(IsSplashScreenFinished());
}

TEST_F(SplashSequence, ADisabledOrUnbegunSplashCountsAsFinished)
{
    // The switch is read from the settings at the time of the call, so flipping it takes effect
    // without a reset or a new begin.
    m_Settings->GetSplashScreenSettings().m_ShowPlimoSplashScreen = false;
    EXPECT_FALSE(IsSplashScreenEnabled());
    EXPECT_TRUE(IsSplashScreenFinished());
    m_Settings->GetSplashScreenSettings().m_ShowPlimoSplashScreen = true;
    EXPECT_FALSE(IsSplashScreenFinished());
    SetGameManager(kPlayerSettings, nullptr);
    EXPECT_FALSE(IsSplashScreenEnabled());
    SetGameManager(kPlayerSettings, m_Settings);
}
} // namespace
