#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

// The audio module's three stages in the player: what each calls of IAudio, and when.

namespace
{
// Counts the stage calls; the player's own module is put back afterwards.
class StageRecorder final : public IAudio
{
public:
    int fixedUpdates = 0;
    int updates = 0;
    int graphicsUpdates = 0;

    void SetListenerPause(bool) override {}
    void SetPlayerPause(bool) override {}
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override { ++updates; }
    uint64_t GetDSPClock() override { return 0; }
    int GetOutputSampleRate() override { return 0; }
    int GetDSPBufferSize() override { return 0; }
    void VideoApplicationStateChanged() override {}
    void VideoGraphicsUpdate() override { ++graphicsUpdates; }
    void VideoSceneLoaded() override {}
    void VideoPlaybackPause() override {}
    void VideoPlaybackResume() override {}
    void* CreateStreamedClip() override { return nullptr; }
    bool IsFormatSupported(const char*) override { return false; }
    void* GetOrCreateFilterDSP(void*) override { return nullptr; }
    void* CreateFilter(void*) override { return nullptr; }
    void DestroyFilter(void*) override {}
    void* GetFilterDSP(void*) override { return nullptr; }
    int SetDSPBypass(void*, bool) override { return 0; }
    void ApplyAudioSettings(int) override {}
    bool SetOutputDevice(const uint8_t*) override { return false; }
    void SetRequestedOutputDevice(const uint8_t*) override {}
    int GetOutputDriverCount() override { return 0; }
    bool IsAudioDisabled() override { return true; }
};
} // namespace

TEST(PlayerAudioStages, TheModuleSetsItsStagesAtStartAndClearsThemAtQuit)
{
    if (RunCaseInOwnProcess())
        return;
    StartPlayerInProcess(PLIMO_SAMPLE_BUNDLE);
    PlatformLoadFirstScene();
    IAudio* module = GetIAudio();
    ASSERT_NE(module, nullptr);
    for (int slot : {kSlotAudioFixedUpdate, kSlotAudioUpdate, kSlotAudioGfxUpdate})
        EXPECT_NE(PlayerLoopCallbacks[slot], nullptr) << slot;
    // The sample's settings start the kit on the no-sound output.
    ASSERT_NE(GetAudioManagerPtr(), nullptr);
    EXPECT_FALSE(module->IsAudioDisabled());
    EXPECT_EQ(module->GetOutputSampleRate(), 48000);
    EXPECT_EQ(module->GetDSPBufferSize(), 1024);

    StageRecorder recorder;
    SetIAudio(&recorder);
    // Lets the clock pass a fixed step, so that the frame runs at least one.
    usleep(30000);
    PlatformFrame();
    EXPECT_GT(recorder.fixedUpdates, 0);
    EXPECT_EQ(recorder.updates, 1);
    EXPECT_EQ(recorder.graphicsUpdates, 1);

    // A stopped world runs no fixed audio step; the update runs every frame.
    recorder = StageRecorder();
    SetPlayModeActive(false);
    usleep(30000);
    PlatformFrame();
    EXPECT_EQ(recorder.fixedUpdates, 0);
    EXPECT_EQ(recorder.updates, 1);
    SetPlayModeActive(true);

    // The graphics step needs rendering this frame: the player's paused step renders nothing.
    recorder = StageRecorder();
    PlatformFrameStep(true);
    EXPECT_EQ(recorder.graphicsUpdates, 0);

    SetIAudio(module);
    PlayerShutdown();
    EXPECT_EQ(GetIAudio(), nullptr);
    for (int slot : {kSlotAudioFixedUpdate, kSlotAudioUpdate, kSlotAudioGfxUpdate})
        EXPECT_EQ(PlayerLoopCallbacks[slot], nullptr) << slot;
}
