#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<std::string> s_Events;

void Record(const std::string& event)
{
    s_Events.push_back(event);
}

class PlatformPauseEntries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeRuntimeEarly();
        s_Events.clear();
        m_SavedHooks = GetPlatformEntryHooks();
        m_SavedServices = GetPlayerStartupServices();
        PlatformEntryHooks& hooks = GetPlatformEntryHooks();
        hooks.buildSettingsExist = [] { return true; };
        hooks.queuePauseMessage = [](bool paused) { Record(paused ? "queue(pause)" : "queue(resume)"); };
        PlayerStartupServices& services = GetPlayerStartupServices();
        services.syncPlayerPrefs = [] { Record("sync"); };
        services.setTimePaused = [](bool paused) { Record(paused ? "time(paused)" : "time(running)"); };
        EngineCallbackHub::Get().applicationPaused.Register(&PauseChanged);
    }
    void TearDown() override
    {
        SetPlayerPause(false, false);
        EngineCallbackHub::Get().applicationPaused.Unregister(&PauseChanged);
        GetPlatformEntryHooks() = m_SavedHooks;
        GetPlayerStartupServices() = m_SavedServices;
    }
    static void PauseChanged(bool paused) { Record(paused ? "changed(paused)" : "changed(running)"); }
    PlatformEntryHooks m_SavedHooks;
    PlayerStartupServices m_SavedServices;
};
} // namespace

TEST_F(PlatformPauseEntries, PausingTwiceChangesNothingTheSecondTimeButStillWritesPreferences)
{
    PlatformPause(1);
    EXPECT_TRUE(PlatformIsPaused());
    EXPECT_EQ((std::vector<std::string>{"time(paused)", "changed(paused)", "sync"}), s_Events);
    s_Events.clear();
    PlatformPause(1);
    EXPECT_EQ(std::vector<std::string>{"sync"}, s_Events);
    s_Events.clear();
    PlatformPause(0);
    EXPECT_FALSE(PlatformIsPaused());
    EXPECT_EQ((std::vector<std::string>{"time(running)", "changed(running)", "sync"}), s_Events);
}

TEST_F(PlatformPauseEntries, ResignAndBecomeActiveQueueTheMessageOnlyWhenTheStateCallsForIt)
{
    PlatformDidBecomeActive();
    EXPECT_TRUE(s_Events.empty());
    PlatformWillResignActive();
    EXPECT_EQ(std::vector<std::string>{"queue(pause)"}, s_Events);
    PlatformPause(1);
    s_Events.clear();
    PlatformWillResignActive();
    EXPECT_TRUE(s_Events.empty());
    PlatformDidBecomeActive();
    EXPECT_EQ(std::vector<std::string>{"queue(resume)"}, s_Events);
}

TEST_F(PlatformPauseEntries, PauseEntriesOffTheMainThreadWarnAndGoOn)
{
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(PlatformIsPaused());
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());

    bool paused = true;
    ::testing::internal::CaptureStdout();
    std::thread other([&] { paused = PlatformIsPaused(); });
    other.join();
    EXPECT_EQ("Warning: Calling PlimoPause functions should be done on the main thread!",
              ::testing::internal::GetCapturedStdout());
    EXPECT_FALSE(paused);
}

TEST(PlayerPauseState, NothingChangesBeforeTheBuildSettingsExist)
{
    const PlatformEntryHooks saved = GetPlatformEntryHooks();
    GetPlatformEntryHooks().buildSettingsExist = [] { return false; };
    SetPlayerPause(true, true);
    EXPECT_EQ(kPlayerRunning, GetPlayerPauseState());
    GetPlatformEntryHooks() = saved;
}
