/*
 * Drives the platform's pause entry points and checks which events follow. PlatformPause changes
 * the state at once and fires the applicationPaused callback, whereas PlatformWillResignActive and
 * PlatformDidBecomeActive only ask the message queue for a later change. Both paths record into
 * s_Events, so a test can compare the exact sequence. The fixture supplies the build settings
 * without which the pause state does not change.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/PlayerLoop/Tests/PlayerLoopTestSupport.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"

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

// A message stays queued until the next frame delivers it.
class RecordingMessageQueue : public PlatformPauseMessageQueue
{
public:
    void QueuePauseMessage(bool paused) override
    {
        Record(paused ? "queue(pause)" : "queue(resume)");
        // The flag is the index: slot 1 holds a queued pause and slot 0 a queued resume.
        m_Queued[paused] = true;
    }
    bool IsPauseMessageQueued(bool paused) const override { return m_Queued[paused]; }
    void Deliver() { m_Queued[0] = m_Queued[1] = false; }

private:
    bool m_Queued[2] = {false, false};
};

class PlatformPauseEntries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeRuntimeEarly();
        s_Events.clear();
        EngineCallbackHub::Get().applicationPaused.Register(&PauseChanged);
    }
    void TearDown() override
    {
        // The pause state outlives a test, so it is set back to running here. The build settings
        // are a member and still exist at this point, which the change needs.
        SetPlayerPause(false, false);
        EngineCallbackHub::Get().applicationPaused.Unregister(&PauseChanged);
    }
    static void PauseChanged(bool paused) { Record(paused ? "changed(paused)" : "changed(running)"); }
    // The engine counts as started once the build settings exist.
    ScopedManager<BuildSettings> m_BuildSettings{kBuildSettings};
    RecordingMessageQueue m_Messages;
};
} // namespace

TEST_F(PlatformPauseEntries, PausingTwiceChangesNothingTheSecondTime)
{
    PlatformPause(1);
    EXPECT_TRUE(PlatformIsPaused());
    EXPECT_EQ(std::vector<std::string>{"changed(paused)"}, s_Events);
    s_Events.clear();
    PlatformPause(1);
    EXPECT_TRUE(s_Events.empty());
    PlatformPause(0);
    EXPECT_FALSE(PlatformIsPaused());
    EXPECT_EQ(std::vector<std::string>{"changed(running)"}, s_Events);
}

TEST_F(PlatformPauseEntries, ResignAndBecomeActiveQueueTheMessageOnlyWhenTheStateCallsForIt)
{
    // The player is already running, so there is nothing to resume.
    PlatformDidBecomeActive(m_Messages);
    EXPECT_TRUE(s_Events.empty());
    PlatformWillResignActive(m_Messages);
    EXPECT_EQ(std::vector<std::string>{"queue(pause)"}, s_Events);
    // The state is now paused, but the queue still holds the pause message, and that alone keeps
    // the next call from queuing a resume.
    PlatformPause(1);
    s_Events.clear();
    // Until the frame delivers the pause message, becoming active again queues no resume.
    PlatformDidBecomeActive(m_Messages);
    EXPECT_TRUE(s_Events.empty());
    m_Messages.Deliver();
    // Already paused and with an empty queue, so no second pause is asked for.
    PlatformWillResignActive(m_Messages);
    EXPECT_TRUE(s_Events.empty());
    PlatformDidBecomeActive(m_Messages);
    EXPECT_EQ(std::vector<std::string>{"queue(resume)"}, s_Events);
    // Resigning while the resume is still queued queues no pause.
    PlatformPause(0);
    s_Events.clear();
    PlatformWillResignActive(m_Messages);
    EXPECT_TRUE(s_Events.empty());
}

TEST_F(PlatformPauseEntries, PauseEntriesOffTheMainThreadWarnAndGoOn)
{
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(PlatformIsPaused());
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());

    // Starts as true so that the false checked at the end must have been written by the other
    // thread.
    bool paused = true;
    ::testing::internal::CaptureStdout();
    std::thread other([&] { paused = PlatformIsPaused(); });
    // Joined before the output and the result are read, so neither is still being written.
    other.join();
    EXPECT_EQ("Warning: Calling PlimoPause functions should be done on the main thread!",
              ::testing::internal::GetCapturedStdout());
    EXPECT_FALSE(paused);
}

TEST(PlayerPauseState, NothingChangesBeforeTheBuildSettingsExist)
{
    // A plain TEST without the fixture, because the fixture would create the build settings that
    // must be absent here.
    ASSERT_EQ(nullptr, GetGameManager(kBuildSettings));
    SetPlayerPause(true, true);
    EXPECT_EQ(kPlayerRunning, GetPlayerPauseState());
}
