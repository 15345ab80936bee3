#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Runtime/Audio/Effects/EffectHost.h"
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"
#include "Runtime/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Serialization/Plugins/NativePluginEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

// The manager's running side: scheduled starts against the paused-time account, the pause flags, the
// configuration notice's depth, device changes and the effect lookups.

namespace
{
using soundtests::AudioSourceKit;

uint64_t StartDelay(const AudioSource& source)
{
    uint32_t high = 0, low = 0;
    source.GetMainChannel()->getDelay(audiokit::kDelayDSPClockStart, &high, &low);
    return (static_cast<uint64_t>(high) << 32) | low;
}

class AudioManagerRuntime : public AudioSourceKit
{
};

// The start of a scheduled play, with the manager's clock and paused total at the update that takes it:
// positive values are DSP times that leave the paused time out, negative ones delays from that update;
// values a script can pass that do not fit a count saturate instead of wrapping.
TEST_F(AudioManagerRuntime, ScheduledStartsCountFromThePausedTotalOrFromNow)
{
    const double rate = 48000.0;
    struct Case
    {
        const char* name;
        double time;
        bool pauseFirst;
        // Expected start from (now, paused total).
        uint64_t (*expected)(uint64_t now, uint64_t paused);
    };
    const Case cases[] = {
        {"0.5 s after 2 s paused", 0.5, true, [](uint64_t, uint64_t paused) { return 24000 + paused; }},
        {"-0.25 s", -0.25, false, [](uint64_t now, uint64_t) { return now + 12000; }},
        {"a huge delay", -1e300, false,
         [](uint64_t, uint64_t) { return std::numeric_limits<uint64_t>::max(); }},
        {"a huge time", 1e300, false,
         [](uint64_t, uint64_t) { return std::numeric_limits<uint64_t>::max(); }},
        {"NaN", std::nan(""), false, [](uint64_t now, uint64_t) { return now; }},
    };
    AudioClip& clip = ToneClip();
    NewListener();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &clip);
        if (c.pauseFirst)
        {
            m_Manager->SetPause(true);
            FramesFor(static_cast<uint64_t>(2.0 * rate));
            m_Manager->SetPause(false);
            EXPECT_GE(m_Manager->GetPausedDSPTotal(), static_cast<uint64_t>(2.0 * rate));
        }
        source.Play(c.time);
        ASSERT_TRUE(source.GetMainChannel().IsValid());
        EXPECT_TRUE(source.IsPlaying());
        const uint64_t now = m_Manager->GetDSPClock();
        m_Manager->ProcessScheduledSources();
        EXPECT_TRUE(source.HasScheduledStart());
        EXPECT_EQ(StartDelay(source), c.expected(now, m_Manager->GetPausedDSPTotal()));
        EXPECT_TRUE(source.m_ActiveNode.IsLinked());
        EXPECT_FALSE(source.m_ScheduledNode.IsLinked());
        source.Stop(true);
    }
}

// Pause start and total follow the kit clock; a pause value set again changes nothing, and either flag
// keeps the pause going.
TEST_F(AudioManagerRuntime, ThePauseAccountCountsOnlyRealChanges)
{
    FramesFor(1);
    m_Manager->SetPause(true);
    const uint64_t start = m_Manager->GetPauseStart();
    EXPECT_EQ(start, m_Manager->GetDSPClock());
    FramesFor(4096);
    m_Manager->SetPause(true);
    m_Manager->SetSystemPause(true);
    EXPECT_EQ(m_Manager->GetPauseStart(), start);
    m_Manager->SetPause(false);
    EXPECT_EQ(m_Manager->GetPauseStart(), start);
    EXPECT_EQ(m_Manager->GetPausedDSPTotal(), 0u);
    EXPECT_TRUE(m_Manager->IsSourcePaused(true));
    m_Manager->SetSystemPause(false);
    EXPECT_EQ(m_Manager->GetPauseStart(), 0u);
    EXPECT_EQ(m_Manager->GetPausedDSPTotal(), m_Manager->GetDSPClock() - start);
    const uint64_t total = m_Manager->GetPausedDSPTotal();
    m_Manager->SetSystemPause(false);
    FramesFor(1024);
    EXPECT_EQ(m_Manager->GetPausedDSPTotal(), total);

    m_Manager->SetPause(true);
    EXPECT_TRUE(m_Manager->IsSourcePaused(false));
    EXPECT_FALSE(m_Manager->IsSourcePaused(true));
    m_Manager->SetPause(false);
}

AudioManager* s_Reapplying = nullptr;
std::vector<std::string> s_Heard;

// A handler that always applies the configuration again.
void Reapply(bool deviceWasChanged)
{
    s_Heard.push_back(std::string("script ") + (deviceWasChanged ? "1" : "0"));
    s_Reapplying->SetConfigurationChangePending();
    s_Reapplying->DispatchConfigurationChanged();
}
void NativeHeard()
{
    s_Heard.push_back("native");
}

// Native callbacks come before the script; a handler that changes the configuration again is told once
// more, and the third level logs instead.
TEST_F(AudioManagerRuntime, AConfigurationHandlerThatReappliesRunsTwiceAndTheThirdLevelLogs)
{
    s_Reapplying = m_Manager;
    s_Heard.clear();
    const AudioScriptCalls previous = GetAudioScriptCalls();
    AudioScriptCalls calls = previous;
    calls.configurationChanged = &Reapply;
    SetAudioScriptCalls(calls);
    EngineCallbackHub::Get().beforeAudioConfigurationChange.Register(&NativeHeard);
    {
        LogCapture capture;
        m_Manager->SetConfigurationChangePending();
        Frame();
        EXPECT_EQ(capture.Count("It appears that OnAudioConfigurationChanged is being called recursively and "
                                "therefore the calls have been aborted after two recursions. Use the "
                                "deviceWasChanged argument to only call AudioSettings.SetConfiguration in "
                                "response to device changes."),
                  1);
    }
    const std::vector<std::string> expected = {"native", "script 0", "native", "script 0"};
    EXPECT_EQ(s_Heard, expected);
    EXPECT_FALSE(m_Manager->IsConfigurationChangePending());
    EngineCallbackHub::Get().beforeAudioConfigurationChange.Unregister(&NativeHeard);
    SetAudioScriptCalls(previous);
    s_Reapplying = nullptr;
}

// A device in use that leaves the list: the kit's device-list callback (inside the manager's kit update)
// warns with the kit's text for "no error", and the update's reset step starts the kit again.
TEST_F(AudioManagerRuntime, ALostDeviceWarnsAndTheNextUpdateReloadsTheKit)
{
    audiokit::MemorySink second;
    audiokit::DriverRecord driver = {};
    std::snprintf(driver.name, sizeof(driver.name), "headphones");
    driver.guid = {{1, 2, 3, 4}};
    driver.speakerMode = 2;
    driver.sink = second.Sink();
    const int id = audiokit::RegisterOutputDriver(driver);
    Frame();
    ASSERT_TRUE(m_Manager->SetDriverByGUID(&driver.guid));
    EXPECT_EQ(std::memcmp(m_Manager->GetCurrentDeviceGUID(), &driver.guid, 16), 0);
    // The same device again is no change.
    EXPECT_TRUE(m_Manager->SetDriverByGUID(&driver.guid));
    Frame();
    const int opened = m_Sink.OpenCount();

    audiokit::UnregisterOutputDriver(id);
    {
        LogCapture capture;
        Frame();
        EXPECT_EQ(
            capture.Count("Default audio device was changed, but the audio system failed to initialize it "
                          "(No errors.). Attempting to reset sound system."),
            1);
    }
    EXPECT_FALSE(m_Manager->IsResetRequested());
    EXPECT_EQ(m_Sink.OpenCount(), opened + 1);
    EXPECT_NE(m_Manager->GetFMODSystem(), nullptr);
}

TEST_F(AudioManagerRuntime, TheSystemCallbackAnswersTheKitsQuery)
{
    int parameter = 0;
    EXPECT_EQ(m_Manager->OnSystemCallback(&Kit(), 7, nullptr, &parameter), 37);
    EXPECT_EQ(m_Manager->OnSystemCallback(&Kit(), 7, nullptr, nullptr), 0);
    EXPECT_EQ(m_Manager->OnSystemCallback(&Kit(), 3, nullptr, &parameter), 0);
}

std::vector<AudioEffectDefinition*> s_Offered;
int32_t OfferedLibrary(void** definitions)
{
    *definitions = s_Offered.data();
    return static_cast<int32_t>(s_Offered.size());
}

AudioEffectDefinition NamedDefinition(const char* name, uint64_t flags)
{
    AudioEffectDefinition definition = {};
    definition.structureSize = sizeof(AudioEffectDefinition);
    definition.parameterStructureSize = sizeof(AudioEffectParameterDefinition);
    definition.flags = flags;
    std::snprintf(definition.name, sizeof(definition.name), "%s", name);
    return definition;
}

// The spatializer is the registered spatializer named exactly as the setting; an empty setting never
// matches, not even an effect without a name.
TEST_F(AudioManagerRuntime, SpatializerAndDecoderLookupsMatchTheSettingExactly)
{
    AudioEffectDefinition unnamed = NamedDefinition("", kAudioEffectSpatializer);
    AudioEffectDefinition room = NamedDefinition("Room", kAudioEffectSpatializer);
    AudioEffectDefinition echo = NamedDefinition("Echo", 0);
    s_Offered = {&unnamed, &room, &echo};
    NativePluginEntry library = {};
    library.audioEffectDefinitions = &OfferedLibrary;
    GetNativePluginList().push_back(library);
    EffectDefinitionEntry* const* entries = nullptr;
    ASSERT_EQ(m_Manager->GetEffectRegistry().Refresh(false, entries), 3);

    EXPECT_FALSE(m_Manager->HasSpatializer());
    EXPECT_EQ(m_Manager->GetSpatializerDefinition(), nullptr);
    m_Manager->SetSpatializerPlugin("Room");
    EXPECT_TRUE(m_Manager->HasSpatializer());
    ASSERT_NE(m_Manager->GetSpatializerDefinition(), nullptr);
    EXPECT_STREQ(m_Manager->GetSpatializerDefinition()->description->definition.name, "Room");
    m_Manager->SetSpatializerPlugin("room");
    EXPECT_EQ(m_Manager->GetSpatializerDefinition(), nullptr);
    // Echo is no spatializer.
    m_Manager->SetSpatializerPlugin("Echo");
    EXPECT_EQ(m_Manager->GetSpatializerDefinition(), nullptr);
    m_Manager->SetAmbisonicDecoderPlugin("Room");
    ASSERT_NE(m_Manager->GetAmbisonicDecoderDefinition(kAudioEffectSpatializer), nullptr);
    EXPECT_STREQ(
        m_Manager->GetAmbisonicDecoderDefinition(kAudioEffectSpatializer)->description->definition.name,
        "Room");
    EXPECT_EQ(m_Manager->GetAmbisonicDecoderDefinition(1u << 5), nullptr);
    m_Manager->SetSpatializerPlugin("");
    m_Manager->SetAmbisonicDecoderPlugin("");
    m_Manager->GetEffectRegistry().Clear();
    GetNativePluginList().clear();
    s_Offered.clear();
}
} // namespace
