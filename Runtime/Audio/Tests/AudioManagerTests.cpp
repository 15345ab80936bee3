/*
 * Runs AudioManager against the audiokit library, from its settings checks through start, mixing,
 * fallbacks, close and reload. The plain TEST cases call CheckConsistency and the kit's memory,
 * file and error helpers without starting the kit. The AudioManagerStart cases register a driver
 * that writes into a MemorySink, optionally queue a kit failure, and then start the manager with
 * PostLoad. They check the result through the manager's getters, the DSP graph, the sink and the
 * captured log. Drivers, queued failures, the release observer and the host clock live outside the
 * fixture, so a driver or failure has to be set before Started() to affect that start.
 */
#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Platform/AudioKit/AudioKitTesting.h"
#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Manager/AudioHostState.h"
#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Audio/Manager/AudioKitCallbacks.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/FileSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// The manager's start-up on our kit: the settings' checks, every fallback, the topology and the master
// unit, close and reload. A memory driver stands in for the device where a case needs one.

namespace
{
// The manager on a memory driver (or none): made, started by its post-load step, destroyed at the end.
class AudioManagerStart : public ::testing::Test
{
protected:
    // Both calls change state that outlives a test. A failure queued by an earlier case, or a
    // driver it left registered, would otherwise alter this case's start.
    void SetUp() override
    {
        audiokit::testing::ClearFailures();
        audiokit::UnregisterAllOutputDrivers();
    }
    void TearDown() override
    {
        // The manager goes first, while its driver is still registered and m_Sink, which that
        // driver writes to, is still alive. A case that destroys the manager itself must therefore
        // set m_Manager back to null.
        if (m_Manager != nullptr)
            Object::DestroyAndFree(m_Manager);
        audiokit::UnregisterAllOutputDrivers();
        audiokit::testing::ClearFailures();
        audiokit::testing::SetReleaseObserver(nullptr);
    }
    // Must be called before the manager starts, since the start picks its output from the
    // registered drivers. The record points at the fixture's m_Sink, so a second manager in the
    // same case opens the same sink and adds to its open count.
    void AddDriver(int speakerMode)
    {
        audiokit::DriverRecord driver = {};
        std::snprintf(driver.name, sizeof(driver.name), "memory");
        driver.speakerMode = speakerMode;
        driver.sink = m_Sink.Sink();
        audiokit::RegisterOutputDriver(driver);
    }
    // Made on first use and not started, so a case can still change settings. After m_Manager is
    // set to null, the next call makes a fresh manager.
    AudioManager& Manager()
    {
        if (m_Manager == nullptr)
            m_Manager = static_cast<AudioManager*>(
                Object::CreateObjectOfType(AudioManager::GetClassTypeRecord(), 0, kMemBaseObject));
        return *m_Manager;
    }
    AudioManager& Started(const AudioConfiguration& configuration = AudioConfiguration{})
    {
        // The configuration has to be in place first, because PostLoad is what starts the kit with
        // it. A failed start still returns the manager, so cases check GetFMODSystem() before
        // using the system.
        Manager().SetRequestedConfiguration(configuration);
        Manager().PostLoad(kPostLoadFromFile);
        return *m_Manager;
    }
    // One frame's kit update through the manager, which mixes one block into the memory driver.
    void Frame() { Manager().Update(); }

    audiokit::MemorySink m_Sink;
    AudioManager* m_Manager = nullptr;
};

// Null goes in and null comes out, also when the kit has no input at that index, so calls can be
// nested as in InputOf(HeadOf(group)) without a check at each step.
audiokit::DSP* InputOf(audiokit::DSP* unit, int index = 0)
{
    audiokit::DSP* input = nullptr;
    return unit != nullptr && unit->getInput(index, &input, nullptr) == audiokit::kOK ? input : nullptr;
}

audiokit::DSP* HeadOf(audiokit::ChannelGroup* group)
{
    audiokit::DSP* head = nullptr;
    return group != nullptr && group->getDSPHead(&head) == audiokit::kOK ? head : nullptr;
}

std::string NameOf(audiokit::DSP* unit)
{
    // Zeroed so that a null unit gives an empty name instead of stray bytes.
    char name[32] = {};
    if (unit != nullptr)
        unit->getInfo(name, nullptr, nullptr);
    return name;
}

// A generator: it ignores its input and fills the whole interleaved block. With 1024 frames and 2
// channels that is 2048 samples of 0.5.
audiokit::Result WriteHalf(audiokit::DSPState*, float*, float* out, unsigned length, int, int channels)
{
    for (unsigned i = 0; i < length * static_cast<unsigned>(channels); ++i)
        out[i] = 0.5f;
    return audiokit::kOK;
}

// Kept at file level because the release observer is a lambda without captures and has no other
// way to reach a list.
std::vector<std::string> s_Released;
} // namespace

TEST(AudioManagerSettings, CheckConsistencyBringsEveryValueIntoItsRange)
{
    struct Case
    {
        const char* what;
        AudioConfiguration stored;
        AudioConfiguration checked;
    };
    // The five numbers are speaker mode, sample rate, block length, virtual voices and real
    // voices. Mode is held to 1 to 7, virtual voices to 1 to 4095 and real voices to 1 to 255.
    // Rate and block length stop at 96000 and 8192 but may stay 0, and negative values become 0:
    // {2, -5, -1, 0, 32} turns into {2, 0, 0, 1, 32}.
    const Case cases[] = {
        {"speaker mode 0", {0, 0, 0, 512, 32}, {1, 0, 0, 512, 32}},
        {"speaker mode 9", {9, 0, 0, 512, 32}, {7, 0, 0, 512, 32}},
        {"no real voices", {2, 0, 0, 512, 0}, {2, 0, 0, 512, 1}},
        {"5000 virtual voices", {2, 0, 0, 5000, 32}, {2, 0, 0, 4095, 32}},
        {"rate 200000 and a huge block", {2, 200000, 9000, 512, 300}, {2, 96000, 8192, 512, 255}},
        {"negative rate and block", {2, -5, -1, 0, 32}, {2, 0, 0, 1, 32}},
    };
    AudioManager& manager =
        *static_cast<AudioManager*>(Object::CreateObjectOfType(AudioManager::GetClassTypeRecord(), 0, kMemBaseObject));
    for (const Case& c : cases)
    {
        // Replaces the whole configuration, so one manager serves all cases and nothing carries
        // over from the previous one.
        manager.SetRequestedConfiguration(c.stored);
        manager.CheckConsistency();
        EXPECT_TRUE(manager.GetRequestedConfiguration() == c.checked) << c.what;
    }
    Object::DestroyAndFree(&manager);
}

TEST(AudioManagerSettings, KitMemoryLabelsFollowTheLowBitsOfTheMemoryType)
{
    const struct
    {
        // 0x10001 gets the same label as 1, so the high bit plays no part. A value must match one
        // listed type exactly: 3 has the bits of both 1 and 2, yet falls to the general kMemFMOD,
        // as 0 and 16 do.
        unsigned type;
        MemLabelIdentifier label;
    } cases[] = {{1, kMemFMODStream},  {2, kMemFMODStream}, {4, kMemFMODSample}, {8, kMemFMODExtraDSP},
                 {0x10001, kMemFMODStream}, {16, kMemFMOD}, {0, kMemFMOD},     {3, kMemFMOD}};
    for (const auto& c : cases)
        EXPECT_EQ(AudioKitMemoryLabel(c.type), c.label) << c.type;
    void* block = AudioKitAlloc(100, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    // Growing from 100 to 4000 bytes may move the block, so the old pointer is replaced by the
    // result and only the new one is freed.
    block = AudioKitRealloc(block, 4000, 8);
    ASSERT_NE(block, nullptr);
    AudioKitFree(block, 8);
}

TEST(AudioManagerSettings, KitFileCallbacksAnswerTheKitsCodes)
{
    // The file callbacks need the global file system. It is created only when absent, and only
    // then destroyed at the end, so one set up elsewhere in the run is left alone.
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "AudioManagerFileCallbacks.bin";
    {
        // The inner scope closes the stream, which flushes the ten bytes to disk before the
        // callbacks open the file.
        std::ofstream file(path, std::ios::binary);
        file << "0123456789";
    }
    unsigned size = 0;
    void* handle = nullptr;
    EXPECT_EQ(AudioKitFileOpen((path.string() + ".missing").c_str(), 0, &size, &handle, nullptr),
              audiokit::kErrFileNotFound);
    ASSERT_EQ(AudioKitFileOpen(path.string().c_str(), 0, &size, &handle, nullptr), audiokit::kOK);
    EXPECT_EQ(size, 10u);
    char buffer[16] = {};
    unsigned read = 0;
    EXPECT_EQ(AudioKitFileRead(handle, buffer, 4, &read, nullptr), audiokit::kOK);
    EXPECT_EQ(std::string(buffer, read), "0123");
    // The position counts from the start of the file. Seeking to 8 of 10 bytes leaves two, so the
    // next read, asking for 8, delivers "89" and sets read to 2.
    EXPECT_EQ(AudioKitFileSeek(handle, 8, nullptr), audiokit::kOK);
    // Fewer bytes than asked: end of file, with what arrived.
    EXPECT_EQ(AudioKitFileRead(handle, buffer, 8, &read, nullptr), audiokit::kErrFileEOF);
    EXPECT_EQ(std::string(buffer, read), "89");
    // The answer to a null handle depends on the call: read and seek report an internal error,
    // while close reports a bad file.
    EXPECT_EQ(AudioKitFileRead(nullptr, buffer, 8, &read, nullptr), audiokit::kErrInternal);
    EXPECT_EQ(AudioKitFileSeek(nullptr, 0, nullptr), audiokit::kErrInternal);
    EXPECT_EQ(AudioKitFileClose(handle, nullptr), audiokit::kOK);
    EXPECT_EQ(AudioKitFileClose(nullptr, nullptr), audiokit::kErrFileBad);
    std::filesystem::remove(path);
    // A folder opens but cannot be read: a read error.
    void* folder = nullptr;
    ASSERT_EQ(AudioKitFileOpen(std::filesystem::temp_directory_path().string().c_str(), 0, &size, &folder, nullptr),
              audiokit::kOK);
    EXPECT_EQ(AudioKitFileRead(folder, buffer, 8, &read, nullptr), audiokit::kErrFileBad);
    EXPECT_EQ(AudioKitFileClose(folder, nullptr), audiokit::kOK);
    if (ownFileSystem)
        DestroyFileSystem();
}

TEST(AudioManagerSettings, AFailedKitCallNamesItsSourceLineCallAndTheKitsText)
{
    char text[64];
    // The text starts at "Runtime/" and loses the extension. A path already in that form comes
    // back unchanged, as the second call shows.
    AudioSourcePathText("/work/tree/Runtime/Audio/Manager/AudioManager.cpp", text, sizeof(text));
    EXPECT_STREQ(text, "Runtime/Audio/Manager/AudioManager");
    AudioSourcePathText("Runtime/Audio/sound/SoundChannel", text, sizeof(text));
    EXPECT_STREQ(text, "Runtime/Audio/sound/SoundChannel");
    LogCapture capture;
    // Success returns true and logs nothing, so the three calls leave two entries. The message
    // quotes the call expression as it is spelled here, so rewriting audiokit::Result(36) also
    // changes the expected text.
    EXPECT_TRUE(AUDIO_KIT_CALL_AT("Runtime/Audio/sound/SoundChannel", 12, audiokit::kOK));
    EXPECT_FALSE(AUDIO_KIT_CALL_AT("Runtime/Audio/sound/SoundChannel", 12, audiokit::Result(36)));
    EXPECT_FALSE(AUDIO_KIT_CALL_AT("Runtime/Audio/sound/SoundChannel", 13, audiokit::Result(96)));
    ASSERT_EQ(capture.Entries().size(), 2u);
    EXPECT_EQ(capture.Entries()[0].message, "Runtime/Audio/sound/SoundChannel(12) : Error executing "
                                            "audiokit::Result(36) (An invalid object handle was used. )");
    EXPECT_EQ(capture.Entries()[0].mode & kLogModeError, kLogModeError);
    // 96 has no text of its own in the kit, so the message ends in the general "Unknown error."
    EXPECT_EQ(capture.Entries()[1].message,
              "Runtime/Audio/sound/SoundChannel(13) : Error executing audiokit::Result(96) (Unknown error.)");
}

TEST_F(AudioManagerStart, WithADriverTheGroupsNestUnderTheMasterUnit)
{
    AddDriver(2);
    LogCapture capture;
    AudioManager& manager = Started();
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_EQ(manager.GetNumDrivers(), 1);
    EXPECT_EQ(manager.GetOutputSampleRate(), 48000);
    EXPECT_EQ(manager.GetDSPBufferSize(), 1024);
    EXPECT_EQ(m_Sink.Channels(), 2);

    // Walks the graph from the output side inwards: master group head, then the manager's
    // MasterDSP, then the two IgnoreVolume groups, each with its UseVolume group as first input.
    audiokit::DSP* master = HeadOf(manager.GetChannelGroup_FMODMaster());
    ASSERT_EQ(InputOf(master), manager.GetMasterDSP());
    EXPECT_EQ(NameOf(manager.GetMasterDSP()), "MasterDSP");
    // The newest sub-group comes first below the master unit.
    EXPECT_EQ(InputOf(manager.GetMasterDSP(), 0), HeadOf(manager.GetChannelGroup_NoFX_IgnoreVolume()));
    EXPECT_EQ(InputOf(manager.GetMasterDSP(), 1), HeadOf(manager.GetChannelGroup_FX_IgnoreVolume()));
    EXPECT_EQ(InputOf(HeadOf(manager.GetChannelGroup_FX_IgnoreVolume())),
              HeadOf(manager.GetChannelGroup_FX_UseVolume()));
    EXPECT_EQ(InputOf(HeadOf(manager.GetChannelGroup_NoFX_IgnoreVolume())),
              HeadOf(manager.GetChannelGroup_NoFX_UseVolume()));
}

// The master unit passes what reaches it on and counts the host clock by every block.
TEST_F(AudioManagerStart, TheMasterUnitCopiesItsInputAndCountsTheHostClock)
{
    AddDriver(2);
    AudioManager& manager = Started();
    audiokit::DSPDescription description = {};
    std::snprintf(description.name, sizeof(description.name), "half");
    description.read = &WriteHalf;
    audiokit::DSP* source = nullptr;
    ASSERT_EQ(manager.GetFMODSystem()->createDSP(&description, &source), audiokit::kOK);
    // Feeding the innermost effects group sends the signal through FX_UseVolume, FX_IgnoreVolume
    // and the master unit before it reaches the sink. At volume 0.5 the 0.5 samples should arrive
    // as 0.5 * 0.5 = 0.25.
    ASSERT_EQ(HeadOf(manager.GetChannelGroup_FX_UseVolume())->addInput(source, nullptr), audiokit::kOK);
    manager.SetVolume(0.5f);
    EXPECT_EQ(manager.GetVolume(), 0.5f);

    // The host clock is shared by the whole process and may already have counted for other
    // managers, so only the difference is compared. The manager's own clock starts with its system
    // and can be checked as an absolute 3 * 1024.
    const uint64_t before = GetAudioHostState().dspClock.load();
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(GetAudioHostState().dspClock.load() - before, 3u * 1024u);
    EXPECT_EQ(manager.GetDSPClock(), 3u * 1024u);
    ASSERT_EQ(m_Sink.FrameCount(), 3u * 1024u);
    EXPECT_EQ(m_Sink.Samples()[0], 0.25f);
    // The last sample of the third block: 3 * 1024 frames of 2 interleaved channels end at index
    // 6143.
    EXPECT_EQ(m_Sink.Samples()[3 * 1024 * 2 - 1], 0.25f);
    EXPECT_EQ(GetAudioHostState().flags.load() & 3u, AudioHostState::kFlagManagerUpdated);
    // This unit belongs to the test, not the manager, so it is released here while the kit system
    // still exists.
    source->release();
}

TEST_F(AudioManagerStart, ADeviceWithFewerSpeakersGetsItsModeWhileTheRequestedOneIsReported)
{
    AddDriver(1);
    AudioConfiguration configuration;
    configuration.speakerMode = 5;
    AudioManager& manager = Started(configuration);
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    EXPECT_EQ(m_Sink.Channels(), 1);
    int kitMode = 0;
    manager.GetFMODSystem()->getSpeakerMode(&kitMode);
    EXPECT_EQ(kitMode, 1);
    // The manager goes on reporting the requested mode 5, although the kit itself runs in mode 1.
    // Code that needs the real mode has to ask the kit.
    EXPECT_EQ(manager.GetActiveConfiguration().speakerMode, 5);
    // Matrix-encoded stereo is never lowered.
    Object::DestroyAndFree(m_Manager);
    // Without this, Manager() would hand out the destroyed object, and TearDown would destroy it a
    // second time.
    m_Manager = nullptr;
    configuration.speakerMode = 7;
    AudioManager& again = Started(configuration);
    again.GetFMODSystem()->getSpeakerMode(&kitMode);
    EXPECT_EQ(kitMode, 7);
}

TEST_F(AudioManagerStart, ARefusedSpeakerModeFallsBackToStereoWithAWarning)
{
    AddDriver(6);
    // Queues a single refusal, so setting mode 5 fails and the following attempt with stereo
    // succeeds.
    audiokit::testing::FailNextCall(audiokit::testing::kCallSetSpeakerMode, audiokit::kErrUnsupported);
    LogCapture capture;
    AudioConfiguration configuration;
    configuration.speakerMode = 5;
    AudioManager& manager = Started(configuration);
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    EXPECT_EQ(m_Sink.Channels(), 2);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].message,
              "FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
    EXPECT_EQ(capture.Entries()[0].mode, kLogModeWarning);
}

TEST_F(AudioManagerStart, BlockLength0UsesTheDefaultRememberedFromTheFirstStartAcrossReloads)
{
    AddDriver(2);
    AudioManager& manager = Started();
    EXPECT_EQ(manager.GetDSPBufferSize(), 1024);
    AudioConfiguration configuration;
    configuration.dspBufferSize = 256;
    manager.SetRequestedConfiguration(configuration);
    manager.PostLoad(kPostLoadDefault);
    EXPECT_EQ(manager.GetDSPBufferSize(), 256);
    // Going back to 0 after an explicit 256 tells a remembered default from a leftover value: the
    // result has to be 1024, not the 256 last in use.
    configuration.dspBufferSize = 0;
    manager.SetRequestedConfiguration(configuration);
    manager.PostLoad(kPostLoadDefault);
    EXPECT_EQ(manager.GetDSPBufferSize(), 1024);
    EXPECT_EQ(AudioManager::GetRememberedDefaultDSPBufferSize(), 1024u);
}

TEST_F(AudioManagerStart, AFailedOutputDisablesAudioAndLeavesNoSystem)
{
    // Fails two init calls in a row, the first for the device and the second for the null output
    // tried after it. Failing only one would let the null output start and leave audio enabled.
    audiokit::testing::FailNextCall(audiokit::testing::kCallInit, audiokit::kErrOutputInit, 2);
    LogCapture capture;
    AudioManager& manager = Started();
    EXPECT_EQ(manager.GetFMODSystem(), nullptr);
    EXPECT_TRUE(manager.IsAudioDisabled());
    EXPECT_TRUE(capture.Contains("FMOD failed to initialize the output device, attempting to initialize the null output."));
    EXPECT_TRUE(capture.Contains("FMOD failed to initialize ... The output device could not be initialised."));
    // With no system the getters still answer: clock, rate and block length are 0, while the
    // speaker mode still counts as 2 channels.
    EXPECT_EQ(manager.GetDSPClock(), 0u);
    EXPECT_EQ(manager.GetOutputSampleRate(), 0);
    EXPECT_EQ(manager.GetDSPBufferSize(), 0);
    EXPECT_EQ(manager.GetSpeakerModeChannels(), 2);
    // Audio stays off: later post-loads start nothing.
    manager.PostLoad(kPostLoadDefault);
    EXPECT_EQ(manager.GetFMODSystem(), nullptr);
}

TEST_F(AudioManagerStart, AReverbUnitOnTheOutputIsMovedBelowTheMasterUnit)
{
    AddDriver(2);
    AudioManager& manager = Started();
    audiokit::DSP* master = HeadOf(manager.GetChannelGroup_FMODMaster());
    audiokit::DSP* output = nullptr;
    ASSERT_EQ(master->getOutput(0, &output, nullptr), audiokit::kOK);
    audiokit::DSPDescription description = {};
    std::snprintf(description.name, sizeof(description.name), "SFX Reverb");
    audiokit::DSP* reverb = nullptr;
    audiokit::DSP* other = nullptr;
    ASSERT_EQ(manager.GetFMODSystem()->createDSP(&description, &reverb), audiokit::kOK);
    // Differs from the moved unit only by its ending, which shows that the name is compared whole
    // and not by its beginning.
    std::snprintf(description.name, sizeof(description.name), "SFX Reverb 2");
    ASSERT_EQ(manager.GetFMODSystem()->createDSP(&description, &other), audiokit::kOK);
    ASSERT_EQ(output->addInput(reverb, nullptr), audiokit::kOK);
    ASSERT_EQ(output->addInput(other, nullptr), audiokit::kOK);
    // The first input of the master unit, which is the head of the NoFX_IgnoreVolume group. The
    // reverb should end up feeding this unit.
    audiokit::DSP* target = InputOf(manager.GetMasterDSP());

    manager.RerouteReverbDSPs();
    audiokit::DSP* reverbOutput = nullptr;
    ASSERT_EQ(reverb->getOutput(0, &reverbOutput, nullptr), audiokit::kOK);
    EXPECT_EQ(reverbOutput, target);
    // One output means the old connection was cut and not just joined by a new one; with both in
    // place the reverb would be mixed in twice.
    int outputs = 0;
    reverb->getNumOutputs(&outputs);
    EXPECT_EQ(outputs, 1);
    audiokit::DSP* otherOutput = nullptr;
    ASSERT_EQ(other->getOutput(0, &otherOutput, nullptr), audiokit::kOK);
    EXPECT_EQ(otherOutput, output);
    reverb->release();
    other->release();
}

TEST_F(AudioManagerStart, CloseReleasesTheGroupsInOrderThenTheMasterUnit)
{
    AddDriver(2);
    AudioManager& manager = Started();
    // The list outlives a test, and the observer is set only after the start, so it holds just the
    // releases made by CloseFMOD.
    s_Released.clear();
    audiokit::testing::SetReleaseObserver([](const char* name) { s_Released.push_back(name); });
    manager.CloseFMOD();
    audiokit::testing::SetReleaseObserver(nullptr);
    // Both outer IgnoreVol groups go before the UseVol groups nested in them, and the master unit
    // goes last, once the groups below it are gone.
    const std::vector<std::string> expected = {"FX_IgnoreVol", "NoFX_IgnoreVol", "FX_UseVol", "NoFX_UseVol",
                                               "MasterDSP"};
    EXPECT_EQ(s_Released, expected);
    EXPECT_FALSE(m_Sink.IsOpen());
    EXPECT_EQ(manager.GetChannelGroup_FMODMaster(), nullptr);
    // The system object survives the close; a reload starts it again.
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    manager.InitFMOD();
    EXPECT_TRUE(m_Sink.IsOpen());
    EXPECT_EQ(m_Sink.OpenCount(), 2);
}

// No driver: the no-sound output's own thread mixes, and the master unit counts on it.
TEST_F(AudioManagerStart, AudioManagerNoSoundWithoutADriverTheKitMixesOnItsOwnThread)
{
    LogCapture capture;
    AudioManager& manager = Started();
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    EXPECT_EQ(manager.GetNumDrivers(), 0);
    audiokit::OutputType output = audiokit::kOutputAutoDetect;
    manager.GetFMODSystem()->getOutput(&output);
    EXPECT_EQ(output, audiokit::kOutputNoSound);
    // The mixer thread may already have run, so the case waits for the clock to move past this
    // reading instead of expecting a fixed value. Relaxed loads are enough, as no other data is
    // read on the strength of the counter.
    const uint64_t before = GetAudioHostState().dspClock.load(std::memory_order_relaxed);
    // Waits for the mixer thread's first block; the bound only keeps a broken kit from hanging the run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (GetAudioHostState().dspClock.load(std::memory_order_relaxed) == before &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    EXPECT_GT(GetAudioHostState().dspClock.load(std::memory_order_relaxed), before);
    EXPECT_TRUE(capture.Entries().empty());
}

// A script filter's unit goes with the kit's close, keeping its bypass; made again on demand, or by a
// reload with that bypass.
TEST_F(AudioManagerStart, CloseReleasesFilterUnitsAndAReloadRestoresThemWithTheirBypass)
{
    AddDriver(2);
    // The filter is constructed without a component and is never handed a manager, so the manager
    // is registered globally before the filter asks for its unit.
    SetGameManager(kAudioManager, &Started());
    AudioCustomFilter filter(nullptr);
    audiokit::DSP* dsp = filter.GetOrCreateDSP();
    ASSERT_NE(dsp, nullptr);
    bool bypass = false;
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    // A new unit starts bypassed, so switching bypass off makes the saved state differ from the
    // default and shows that the close really stored it.
    ASSERT_EQ(dsp->setBypass(false), audiokit::kOK);
    Manager().CloseFMOD();
    EXPECT_EQ(filter.GetDSP(), nullptr);
    EXPECT_FALSE(filter.m_SavedBypassState);
    ASSERT_TRUE(Manager().InitFMOD());
    EXPECT_NE(filter.GetOrCreateDSP(), nullptr);

    // A reload gives the filter its unit again, with the bypass it had.
    AudioConfiguration configuration;
    // The block length changes before each PostLoad, first to 512 and then to 256, so that every
    // pass asks for a different configuration.
    configuration.dspBufferSize = 512;
    Manager().SetRequestedConfiguration(configuration);
    Manager().PostLoad(kPostLoadDefault);
    ASSERT_NE(filter.GetDSP(), nullptr);
    filter.GetDSP()->getBypass(&bypass);
    // The unit made on demand after InitFMOD started bypassed again, in spite of the saved false,
    // and the reload carried that true over. The second reload, after bypass is switched off, has
    // to bring back false.
    EXPECT_TRUE(bypass);
    ASSERT_EQ(filter.GetDSP()->setBypass(false), audiokit::kOK);
    configuration.dspBufferSize = 256;
    Manager().SetRequestedConfiguration(configuration);
    Manager().PostLoad(kPostLoadDefault);
    ASSERT_NE(filter.GetDSP(), nullptr);
    filter.GetDSP()->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    // Cleared before TearDown destroys the manager, so that the global slot does not point at a
    // dead object in later tests.
    SetGameManager(kAudioManager, nullptr);
}
