/*
 * Drives a mixer runtime end to end: a JSON description is built into serialized bytes, read back
 * into an AudioMixer, and turned into kit channel groups and units by CreateMixerRuntime. The
 * fixture owns the kit system, the mixers, the runtimes and one source unit, and releases them in
 * dependency order. Tests steer a runtime through snapshots, exposed parameters and mutes, call
 * UpdateMixerRuntime to apply the values, then inspect the runtime's fields or mix one block into
 * a memory sink and read its level. Control updates and mixing are separate steps, so a test
 * decides how many of either happen.
 */
#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Platform/AudioKit/AudioKitTesting.h"
#include "Runtime/Audio/Effects/EffectHost.h"
#include "Runtime/Audio/Mixer/AudioMixer.h"
#include "Runtime/Audio/Mixer/AudioMixerRuntime.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"
#include "Tools/DataWriter/DataDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// A mixer's runtime built in the kit from constants the data writer makes, and its per-frame update.

namespace
{
// A kit unit that writes its value into every sample: what a source plays into a group.
audiokit::Result WriteLevel(audiokit::DSPState* state, float*, float* out, unsigned length, int, int channels)
{
    // The user data is a pointer to the caller's float, read again for each sample, so the float
    // must outlive the unit. The count is frames times channels because the output is interleaved:
    // 256 stereo frames make 512 writes.
    void* data = nullptr;
    state->instance->getUserData(&data);
    for (unsigned i = 0; i < length * static_cast<unsigned>(channels); ++i)
        out[i] = *static_cast<float*>(data);
    return audiokit::kOK;
}

// The zeroed 32-byte buffer is the size the kit's name query is given here, and it yields an empty
// string if the query writes nothing.
std::string UnitName(audiokit::DSP* dsp)
{
    char name[32] = {};
    dsp->getInfo(name, nullptr, nullptr);
    return name;
}

// The units of a group's chain from the head down, by name.
std::vector<std::string> ChainOf(audiokit::ChannelGroup* group)
{
    // The head itself is not listed, since the loop records the unit below it. Signal flows from
    // the inputs up to the head, so the result is in reverse processing order: {"VUFader", "Send"}
    // means the send runs before the fader.
    std::vector<std::string> names;
    audiokit::DSP* unit = nullptr;
    group->getDSPHead(&unit);
    while (unit != nullptr && unit->m_InputCount > 0)
    {
        audiokit::DSP* next = nullptr;
        // The chain continues through the last input, so this follows that one and ignores earlier
        // inputs, which can come from elsewhere.
        unit->getInput(unit->m_InputCount - 1, &next, nullptr);
        // A unit that belongs to another chain, such as a child group's, marks the end of this
        // group's own units.
        if (next->m_ChainOf != group)
            break;
        names.push_back(UnitName(next));
        unit = next;
    }
    return names;
}

// A kit system on a memory sink mixing blocks of 256 stereo frames at 48000 Hz, and mixers read from
// what the data writer writes.
class MixerRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // State left in the kit by an earlier test is dropped first, so that the driver registered
        // below, which writes to m_Sink, is the one the system finds.
        audiokit::testing::ClearFailures();
        audiokit::UnregisterAllOutputDrivers();
        audiokit::DriverRecord driver = {};
        driver.speakerMode = 2;
        driver.sink = m_Sink.Sink();
        audiokit::RegisterOutputDriver(driver);
        ASSERT_EQ(audiokit::System_Create(&m_System), audiokit::kOK);
        // The block size is set before init. The tests depend on it: 256 frames is the step of the
        // suspend countdown and, times two channels, the size of one side-chain buffer.
        ASSERT_EQ(m_System->setDSPBufferSize(256, 4), audiokit::kOK);
        ASSERT_EQ(m_System->init(8, 0, nullptr), audiokit::kOK);
        ASSERT_EQ(m_System->getMasterChannelGroup(&m_Master), audiokit::kOK);
        m_System->update();
    }
    void TearDown() override
    {
        // Runtimes go first because destroying one needs its mixer's constant and allocator as
        // well as a live system. The source unit is null unless PlayInto ran, and the system goes
        // after all that was created from it.
        DestroyRuntimes();
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
        if (m_Source != nullptr)
            m_Source->release();
        m_System->release();
        audiokit::UnregisterAllOutputDrivers();
    }

    // The mixer of the description {"groups": ..., "effects": ..., "snapshots": ...}.
    AudioMixer& Mixer(const std::string& mixer)
    {
        const std::string json =
            R"({"objects": [{"localIdentifier": 1, "classID": 240, "className": "AudioMixer",
                                      "audioMixer": )" +
            mixer + "}]}";
        DataDescription description;
        std::string error;
        // EXPECT is used here because gtest's ASSERT macros return void and cannot be used in a
        // function that returns a reference.
        EXPECT_TRUE(ParseDataDescription(json, description, error)) << error;
        AudioMixer* made = static_cast<AudioMixer*>(
            Object::CreateObjectOfType(AudioMixer::GetClassTypeRecord(), 0, kMemBaseObject));
        // Registered before anything below can return early, so TearDown frees the object even
        // when the description did not parse.
        m_Objects.push_back(made);
        if (description.objects.empty())
            return *made;
        const DescribedObject& object = description.objects[0];
        // The built bytes are copied into a buffer of the type the reader takes, and the builder's
        // own type tree tells the transfer how they are laid out. The constant therefore goes
        // through the same kind of read as serialized data, not through direct assignment.
        dynamic_array<uint8_t> bytes(kMemSerialization);
        bytes.assign(object.builtBytes.data(), object.builtBytes.data() + object.builtBytes.size());
        MemoryCacheReader cacher(bytes);
        TypeTreeReadTransfer transfer;
        transfer.Init(object.builtTree->Root(), cacher, 0, bytes.size(), 0, kMemDefault);
        TransferObjectData(*made, transfer);
        transfer.EndReading();
        EXPECT_NE(made->GetMixerConstant(), nullptr);
        return *made;
    }
    // The start argument is a snapshot index and may lie outside the range. The runtime is stored
    // together with its mixer because DestroyMixerRuntime needs the same constant and allocator
    // that made it.
    AudioMixerRuntime* Build(AudioMixer& mixer, int32_t start = 0, bool suspend = false,
                             const MixerPluginDefinitions& plugins = {})
    {
        AudioMixerRuntime* runtime = CreateMixerRuntime(*mixer.GetMixerConstant(), *m_System,
                                                        mixer.GetAllocator(), start, suspend, plugins);
        m_Runtimes.push_back({runtime, &mixer});
        return runtime;
    }
    // Clearing the list makes a second call do nothing, so a test may destroy its runtimes early
    // and still leave TearDown to run normally.
    void DestroyRuntimes()
    {
        for (auto& [runtime, mixer] : m_Runtimes)
            DestroyMixerRuntime(runtime, *mixer->GetMixerConstant(), *m_System, mixer->GetAllocator());
        m_Runtimes.clear();
    }
    // A channel playing a steady level into the group.
    audiokit::Channel* PlayInto(audiokit::ChannelGroup* group, float level)
    {
        // The kit unit keeps the address of m_Level, which is why the level lives in the fixture
        // and not on the stack. One level and one source are held, so a test calls this once: a
        // second call would replace the pointer that TearDown releases.
        m_Level = level;
        audiokit::DSPDescription description = {};
        std::snprintf(description.name, sizeof(description.name), "level");
        description.read = &WriteLevel;
        description.userData = &m_Level;
        EXPECT_EQ(m_System->createDSP(&description, &m_Source), audiokit::kOK);
        audiokit::Channel* channel = nullptr;
        EXPECT_EQ(m_System->playDSP(-1, m_Source, false, &channel), audiokit::kOK);
        EXPECT_EQ(channel->setChannelGroup(group), audiokit::kOK);
        return channel;
    }
    // The left sample of the last frame of the next block.
    float MixedLevel()
    {
        // Emptying the sink first leaves just the block this update mixes. Frames are stereo
        // pairs, so with 256 frames the sample read is at index 510. The last frame is chosen so
        // that a gain ramp inside the block has run its course. A result of -1 means nothing was
        // written, which no test expects as a level.
        m_Sink.Clear();
        EXPECT_EQ(m_System->update(), audiokit::kOK);
        return m_Sink.FrameCount() > 0 ? m_Sink.Samples()[(m_Sink.FrameCount() - 1) * 2] : -1.0f;
    }

    audiokit::MemorySink m_Sink;
    audiokit::System* m_System = nullptr;
    audiokit::ChannelGroup* m_Master = nullptr;
    audiokit::DSP* m_Source = nullptr;
    float m_Level = 0.0f;
    std::vector<Object*> m_Objects;
    std::vector<std::pair<AudioMixerRuntime*, AudioMixer*>> m_Runtimes;
};

// No effects are listed, so the runtime has to supply the group's fader itself, in contrast to
// kMusic, which places one in the chain.
const char* const kOneGroup = R"({"name": "One", "groups": [{"name": "Master", "localIdentifier": 2}],
                                  "snapshots": [{"name": "S", "localIdentifier": 3}]})";

// Master, "Music" at -6 dB with its fader in its chain, and "Quiet" taking "Music" to -20 dB.
const char* const kMusic = R"({"name": "Mix", "groups": [{"name": "Master", "localIdentifier": 2},
                                {"name": "Music", "parent": "Master", "localIdentifier": 4, "volume": -6}],
                               "effects": [{"group": "Music", "kind": "fader"}],
                               "snapshots": [{"name": "Normal", "localIdentifier": 3},
                                             {"name": "Quiet", "localIdentifier": 5, "values": {"Music/volume": -20}}],
                               "exposed": [{"name": "MusicVolume", "parameter": "Music/volume"}]})";
} // namespace

// The expected gains are those of the approximation, not of the exact formula. At -20 dB the exact
// gain is 0.1 while 0.10047 is expected within 1e-5, so replacing the function with an exact power
// would fail here. At -80 dB and below the gain is exactly 0, and just above, at -79.99, it is
// still positive.
TEST(MixerDecibels, TheGainCurveIsTheApproximationItself)
{
    const struct
    {
        float decibels;
        float gain;
        float tolerance;
    } cases[] = {{-80.0f, 0.0f, 0.0f},         {-120.0f, 0.0f, 0.0f},     {0.0f, 1.0f, 0.0f},
                 {-6.0f, 0.50106f, 1e-5f},     {-20.0f, 0.10047f, 1e-5f}, {20.0f / 3.3229959f, 2.0f, 1e-5f},
                 {-79.99f, 0.0001f, 0.00002f}, {6.0f, 1.99592f, 1e-4f}};
    for (const auto& c : cases)
        EXPECT_NEAR(MixerDecibelToGain(c.decibels), c.gain, c.tolerance) << c.decibels;
    EXPECT_GT(MixerDecibelToGain(-79.99f), 0.0f);
    // The threshold's power follows the same curve, with no cut at -80.
    EXPECT_NEAR(MixerDecibelToPower(-80.0f), 1e-8f, 2e-10f);
    // Power divides decibels by 10 and gain by 20, so -3 dB as power and -6 dB as gain are the
    // same number, about 0.501.
    EXPECT_NEAR(MixerDecibelToPower(-3.0f), MixerDecibelToGain(-6.0f), 1e-6f);
}

TEST_F(MixerRuntimeTest, OneGroupIsAChannelGroupUnderTheMutedHoldingGroupWithItsFader)
{
    AudioMixer& mixer = Mixer(kOneGroup);
    AudioMixerRuntime* runtime = Build(mixer);
    ASSERT_NE(runtime, nullptr);
    audiokit::ChannelGroup* master = runtime->groupChannelGroups[0];
    ASSERT_NE(master, nullptr);
    char name[32] = {};
    master->getName(name, sizeof(name));
    EXPECT_STREQ(name, "Master");
    audiokit::ChannelGroup* parent = nullptr;
    master->getParentGroup(&parent);
    EXPECT_EQ(parent, runtime->muteGroup);
    runtime->muteGroup->getName(name, sizeof(name));
    EXPECT_STREQ(name, "MuteGroup");
    bool muted = false;
    runtime->muteGroup->getMute(&muted);
    EXPECT_TRUE(muted);
    EXPECT_EQ(ChainOf(master), std::vector<std::string>{"VUFader"});
    // No effect here receives or takes a side chain, so no buffer memory is allocated.
    EXPECT_EQ(runtime->sideChainMemory, nullptr);
    // Starts as the opposite of the expected value, so a query that writes nothing fails the
    // check.
    bool bypass = true;
    runtime->vuFaders[0]->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    // 0 dB reached the fader in the first update.
    EXPECT_EQ(runtime->vuFaderStates[0].targetGain.load(), 1.0f);

    // Parked under the holding group it is silent; attached to the kit's master it is heard.
    PlayInto(master, 0.5f);
    // The source is already connected at this point; it is the muted parent that silences it.
    // Moving the group under another parent is all AttachMixerOutput has to change for 0.5 to come
    // through at 0 dB.
    EXPECT_EQ(MixedLevel(), 0.0f);
    AttachMixerOutput(*runtime, m_Master);
    EXPECT_EQ(MixedLevel(), 0.5f);
}

TEST_F(MixerRuntimeTest, AnEmbeddedFaderCarriesTheGroupsGainAndTheGroupHasNoFaderAfterIt)
{
    AudioMixer& mixer = Mixer(kMusic);
    AudioMixerRuntime* runtime = Build(mixer);
    EXPECT_EQ(ChainOf(runtime->groupChannelGroups[1]), std::vector<std::string>{"EmbeddedFader"});
    EXPECT_EQ(runtime->vuFaders[1], nullptr);
    EXPECT_EQ(ChainOf(runtime->groupChannelGroups[0]), std::vector<std::string>{"VUFader"});
    EXPECT_NEAR(runtime->embeddedFaderStates[1].targetGain.load(), 0.50106f, 1e-5f);
    // The fader states are indexed by group even where a group has no such fader. The entry for
    // "Music" stays at 0 because its gain goes to the embedded fader's state instead.
    EXPECT_EQ(runtime->vuFaderStates[1].targetGain.load(), 0.0f);

    // A source level of 1 makes the mixed level equal to the product of the gains: 0.50106 for
    // "Music" times 1 for the master.
    PlayInto(runtime->groupChannelGroups[1], 1.0f);
    AttachMixerOutput(*runtime, m_Master);
    // The first block ramps up from 0; the next holds the gain.
    MixedLevel();
    EXPECT_NEAR(MixedLevel(), 0.50106f, 1e-5f);
}

TEST_F(MixerRuntimeTest, TheStartSnapshotIsClampedIntoTheSnapshots)
{
    AudioMixer& mixer = Mixer(R"({"groups": [{"name": "Master", "localIdentifier": 2}],
        "snapshots": [{"name": "A", "localIdentifier": 3}, {"name": "B", "localIdentifier": 4},
                      {"name": "C", "localIdentifier": 5, "values": {"Master/volume": -20}}]})");
    // With three snapshots the valid indices are 0 to 2, so 7 becomes 2 and -4 becomes 0. Snapshot
    // "C" alone sets the volume to -20, which shows that the values as well as the index come from
    // the clamped snapshot. The four runtimes share one constant and coexist until TearDown.
    const struct
    {
        int32_t asked;
        int32_t started;
    } cases[] = {{7, 2}, {-4, 0}, {1, 1}, {2, 2}};
    for (const auto& c : cases)
    {
        AudioMixerRuntime* runtime = Build(mixer, c.asked);
        EXPECT_EQ(runtime->targetSnapshot, c.started) << c.asked;
        EXPECT_EQ(runtime->currentValues[0], c.started == 2 ? -20.0f : 0.0f) << c.asked;
    }
}

TEST_F(MixerRuntimeTest, EffectsThatCannotBeMadeAreReportedOrDroppedAndTheRestWorks)
{
    // In each case the effect that cannot be made is the last in the list, which the check on the
    // last index below relies on. The send to a kit unit is dropped without a message, while the
    // other two cases log errors.
    const struct
    {
        const char* what;
        const char* effects;
        std::vector<std::string> messages;
    } cases[] = {
        {"a send to a kit unit",
         R"([{"name": "Kit", "group": "Master", "kind": "mixer"},
                                    {"group": "Master", "kind": "send", "sendTarget": "Kit", "wet": 0}])",
         {}},
        {"an unregistered plug-in",
         R"([{"group": "Master", "plugin": "Nowhere"}])",
         {"Audio effect Nowhere could not be found. Check that the project contains the correct native audio "
          "plugin libraries and that the importer settings are set up correctly."}},
        {"a kit type the kit refuses",
         R"([{"group": "Master", "kind": 2}])",
         {"Could not initialise internal audio effect",
          "AudioMixer: Instantiation of DSP effect of type 2 failed. The target platform does not seem to "
          "support "
          "it.\n"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioMixer& mixer = Mixer(std::string(R"({"groups": [{"name": "Master", "localIdentifier": 2}],
            "snapshots": [{"name": "S", "localIdentifier": 3}], "effects": )") +
                                  c.effects + "}");
        // Capturing starts after the mixer has been read, so the entries are those logged while
        // the runtime is built.
        LogCapture capture;
        AudioMixerRuntime* runtime = Build(mixer);
        const std::vector<LogCapture::Entry> entries = capture.Entries();
        // This has to be an ASSERT, because the loop below indexes the expected messages by the
        // captured count.
        ASSERT_EQ(entries.size(), c.messages.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ(entries[i].message, c.messages[i]);
            EXPECT_EQ(entries[i].mode, kLogModeError);
        }
        const uint32_t last = mixer.GetMixerConstant()->effectCount - 1;
        EXPECT_EQ(runtime->effects[last].dsp, nullptr);
        // The group still has its channel group and fader.
        EXPECT_EQ(ChainOf(runtime->groupChannelGroups[0]).front(), "VUFader");
    }
}

TEST_F(MixerRuntimeTest, SendsFeedTheirTargetsBufferAndSideChainMemoryIsSizedFromTheTargets)
{
    // The stored count of side-chain buffers would say 0 for a hand-made constant; the runtime counts.
    AudioMixer& mixer = Mixer(R"({"groups": [{"name": "Master", "localIdentifier": 2},
                                   {"name": "Voice", "parent": "Master", "localIdentifier": 4}],
        "snapshots": [{"name": "S", "localIdentifier": 3}],
        "effects": [{"name": "In", "group": "Master", "kind": "receive"},
                    {"group": "Voice", "kind": "send", "sendTarget": "In", "wet": 0},
                    {"name": "Duck", "group": "Master", "kind": "duckVolume"}]})");
    AudioMixerRuntime* runtime = Build(mixer);
    ASSERT_NE(runtime->sideChainMemory, nullptr);
    // The receive and the duck volume each own one buffer of 256 * 2 = 512 samples, laid out in
    // effect order, so the second begins 512 samples in. The send owns none and points at its
    // target's buffer, which is how its signal gets there.
    EXPECT_EQ(runtime->effects[0].sideChainBuffer, runtime->sideChainMemory);
    EXPECT_EQ(runtime->effects[1].sideChainBuffer, runtime->sideChainMemory);
    EXPECT_EQ(runtime->effects[2].sideChainBuffer, runtime->sideChainMemory + 256 * 2);
    EXPECT_EQ(ChainOf(runtime->groupChannelGroups[1]), (std::vector<std::string>{"VUFader", "Send"}));
    // Listed from the head down, so this is the reverse of the effect order: the receive runs
    // first, then the ducking, then the fader.
    EXPECT_EQ(ChainOf(runtime->groupChannelGroups[0]),
              (std::vector<std::string>{"VUFader", "Duck Volume", "Receive"}));
    // 0 dB: the send's wanted level is 1.
    EXPECT_EQ(runtime->effects[1].wetLevel.load(), 1.0f);
}

TEST_F(MixerRuntimeTest, TransitionsBlendByTheirCurveOverTheirTime)
{
    AudioMixer& mixer = Mixer(R"({"groups": [{"name": "Master", "localIdentifier": 2},
                                   {"name": "A", "parent": "Master", "localIdentifier": 4},
                                   {"name": "B", "parent": "Master", "localIdentifier": 5},
                                   {"name": "C", "parent": "Master", "localIdentifier": 6},
                                   {"name": "D", "parent": "Master", "localIdentifier": 7}],
        "snapshots": [{"name": "From", "localIdentifier": 3, "values": {"C/volume": -3}},
                      {"name": "To", "localIdentifier": 8,
                       "values": {"Master/volume": -20, "A/volume": -20, "B/volume": -20, "C/volume": -20},
                       "transitions": {"A/volume": 4, "B/volume": 5, "C/volume": 9}}]})");
    AudioMixerRuntime* runtime = Build(mixer);
    const AudioMixerConstant& c = *mixer.GetMixerConstant();
    // Current values are indexed by parameter, not by group, so a group's volume is looked up
    // through its volumeIndex. Groups 0 to 4 are Master, A, B, C and D.
    auto volume = [&](uint32_t group) { return runtime->currentValues[c.groups[group].volumeIndex]; };
    SetTargetSnapshot(*runtime, 1, 2.0f);
    UpdateMixerRuntime(c, *runtime, 0.0f, 0.0f);
    // At progress 0: linear at the start, switch-at-start at the start, switch-at-end at the start, an
    // unknown curve 0 while the values differ.
    EXPECT_EQ(volume(0), 0.0f);
    EXPECT_EQ(volume(1), 0.0f);
    EXPECT_EQ(volume(2), 0.0f);
    EXPECT_EQ(volume(3), 0.0f);
    // Each update advances 0.5 of a 2-second transition, hence steps of 0.25. The linear value is
    // 0 + 0.25 * -20 = -5 after the first. Curve 4 has jumped to -20 as soon as progress leaves 0,
    // and curve 5 holds 0 until progress reaches 1. C, with curve 9, stays at 0 even at the end,
    // neither -3 nor -20.
    const struct
    {
        float progress;
        float linear;
        float atStart;
        float atEnd;
    } steps[] = {{0.25f, -5, -20, 0}, {0.5f, -10, -20, 0}, {0.75f, -15, -20, 0}, {1.0f, -20, -20, -20}};
    for (const auto& step : steps)
    {
        UpdateMixerRuntime(c, *runtime, 0.5f, 0.0f);
        EXPECT_EQ(runtime->transitionProgress, step.progress);
        EXPECT_FLOAT_EQ(volume(0), step.linear);
        EXPECT_EQ(volume(1), step.atStart);
        EXPECT_EQ(volume(2), step.atEnd);
        EXPECT_EQ(volume(3), 0.0f);
        // Unchanged by both snapshots, it stays where it is.
        EXPECT_EQ(volume(4), 0.0f);
    }
    EXPECT_NEAR(runtime->vuFaderStates[0].targetGain.load(), 0.10047f, 1e-5f);

    // Asking for the snapshot being reached again only changes the speed.
    SetTargetSnapshot(*runtime, 0, 4.0f);
    // One second of four gives progress 0.25, and from -20 towards 0 that is -15.
    UpdateMixerRuntime(c, *runtime, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(volume(0), -15.0f);
    SetTargetSnapshot(*runtime, 0, 1.0f);
    // Progress survives the repeated request. At the new time of 1 second a step of 0.5 takes it
    // to 0.75, so the value is -20 + 0.75 * 20 = -5. A restart from -15 would have given -7.5.
    EXPECT_EQ(runtime->transitionProgress, 0.25f);
    UpdateMixerRuntime(c, *runtime, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(volume(0), -5.0f);
    // A time of 0 completes it in the next update, even with a step of 0.
    SetTargetSnapshot(*runtime, 0, 0.0f);
    UpdateMixerRuntime(c, *runtime, 0.0f, 0.0f);
    EXPECT_EQ(volume(0), 0.0f);
}

TEST_F(MixerRuntimeTest, OverridesReplaceTheBlendAtOnceAndATransitionStartsFromThem)
{
    AudioMixer& mixer = Mixer(kMusic);
    AudioMixerRuntime* runtime = Build(mixer);
    const AudioMixerConstant& c = *mixer.GetMixerConstant();
    const uint32_t music = c.groups[1].volumeIndex;
    // Exposed parameter 0 is "MusicVolume", which stands for the volume of "Music". The value is
    // applied whole by the next update, and clearing it brings back the snapshot's -6 just as
    // directly.
    SetExposedParameter(*runtime, 0, -40.0f);
    UpdateMixerRuntime(c, *runtime, 0.1f, 0.0f);
    EXPECT_EQ(runtime->currentValues[music], -40.0f);
    EXPECT_NEAR(runtime->embeddedFaderStates[1].targetGain.load(), MixerDecibelToGain(-40.0f), 1e-7f);
    ClearExposedParameter(*runtime, 0);
    UpdateMixerRuntime(c, *runtime, 0.1f, 0.0f);
    EXPECT_EQ(runtime->currentValues[music], -6.0f);

    SetExposedParameter(*runtime, 0, -40.0f);
    UpdateMixerRuntime(c, *runtime, 0.1f, 0.0f);
    // The order matters. The transition takes its start from the values in force, so it is
    // requested while the override still holds, and the override is then cleared so that it does
    // not hide the blend. Starting from the snapshot's -6 instead would give -13 at the halfway
    // point.
    SetTargetSnapshot(*runtime, 1, 1.0f);
    ClearExposedParameters(c, *runtime);
    UpdateMixerRuntime(c, *runtime, 0.5f, 0.0f);
    // Halfway from the overridden -40 to -20.
    EXPECT_FLOAT_EQ(runtime->currentValues[music], -30.0f);
    // Only what changed reaches the kit: a value at rest leaves the fader's target alone.
    UpdateMixerRuntime(c, *runtime, 0.5f, 0.0f);
    // The transition has finished at -20, so a marker value no volume here produces is planted in
    // the fader's target. It survives the next update because the unchanged parameter is not
    // written again.
    runtime->embeddedFaderStates[1].targetGain.store(7.0f);
    UpdateMixerRuntime(c, *runtime, 0.5f, 0.0f);
    EXPECT_EQ(runtime->embeddedFaderStates[1].targetGain.load(), 7.0f);
}

TEST_F(MixerRuntimeTest, ASilentMixerSuspendsOnceItsCountdownRunsOutAndWakesWhenSomethingPlays)
{
    AudioMixer& mixer = Mixer(kOneGroup);
    // Without suspension nothing suspends it, however quiet.
    AudioMixerRuntime* awake = Build(mixer, 0, false);
    audiokit::DSP* head = nullptr;
    awake->groupChannelGroups[0]->getDSPHead(&head);
    // The threshold is far above any level in this test, so loudness cannot be what keeps the
    // mixer awake. The active flag of the group's head unit is what shows suspension throughout.
    UpdateMixerRuntime(*mixer.GetMixerConstant(), *awake, 0.1f, 10000.0f);
    bool active = false;
    head->getActive(&active);
    EXPECT_TRUE(active);
    // The head pointer belongs to the destroyed runtime from here on and is fetched again from the
    // next one before use.
    DestroyRuntimes();

    // With it, a silent mixer is suspended by the first update at creation.
    AudioMixerRuntime* runtime = Build(mixer, 0, true);
    const AudioMixerConstant& c = *mixer.GetMixerConstant();
    runtime->groupChannelGroups[0]->getDSPHead(&head);
    head->getActive(&active);
    EXPECT_FALSE(active);
    // A countdown of -1 marks the suspended state, as distinct from 0, which means it has run out
    // but no update has acted on it yet.
    EXPECT_EQ(runtime->vuFaderStates[0].suspendCountdown.load(), -1);

    // A playing channel wakes it and restarts the countdown at a second of samples.
    AttachMixerOutput(*runtime, m_Master);
    audiokit::Channel* channel = PlayInto(runtime->groupChannelGroups[0], 0.5f);
    // A time step of 0 is enough, since waking and suspending follow the channels, the level and
    // the mixed blocks rather than the elapsed time passed in.
    UpdateMixerRuntime(c, *runtime, 0.0f, MixerDecibelToPower(-80.0f));
    head->getActive(&active);
    EXPECT_TRUE(active);
    UpdateMixerRuntime(c, *runtime, 0.0f, MixerDecibelToPower(-80.0f));
    EXPECT_EQ(runtime->vuFaderStates[0].suspendCountdown.load(), 48000);
    EXPECT_EQ(MixedLevel(), 0.5f);

    // Once nothing plays the master's fader counts down block by block while the level falls.
    channel->stop();
    const float threshold = MixerDecibelToPower(-60.0f);
    for (int block = 0; block < 185; ++block)
        MixedLevel();
    // The count of 186 is the 185 blocks of the loop plus the one mixed while the channel still
    // played. That leaves 48000 - 47616 = 384 samples, so the update that follows must not suspend
    // yet.
    EXPECT_EQ(runtime->vuFaderStates[0].suspendCountdown.load(), 48000 - 186 * 256);
    UpdateMixerRuntime(c, *runtime, 0.0f, threshold);
    head->getActive(&active);
    EXPECT_TRUE(active);
    MixedLevel();
    MixedLevel();
    // Two more blocks of 256 exceed the remaining 384, and the countdown stops at 0 instead of
    // going negative, which keeps it apart from the -1 of suspension. The fader has counted down
    // on its own; it takes the next update, with the level below the threshold, to suspend the
    // head.
    EXPECT_EQ(runtime->vuFaderStates[0].suspendCountdown.load(), 0);
    EXPECT_LT(runtime->vuFaderStates[0].suspendLevel, threshold);
    UpdateMixerRuntime(c, *runtime, 0.0f, threshold);
    head->getActive(&active);
    EXPECT_FALSE(active);
    EXPECT_EQ(runtime->vuFaderStates[0].suspendCountdown.load(), -1);
}

TEST_F(MixerRuntimeTest, MutedGroupsGiveTheHoldingGroupAndTellTheirPlugInEffects)
{
    AudioMixer& mixer = Mixer(kMusic);
    AudioMixerRuntime* runtime = Build(mixer);
    const AudioMixerConstant& c = *mixer.GetMixerConstant();
    const GUID music = c.groupGUIDs[1];
    EXPECT_EQ(GetGroupChannelGroupByGUID(c, *runtime, music), runtime->groupChannelGroups[1]);
    // Muting changes what a lookup by GUID returns, not the group's entry in groupChannelGroups,
    // so unmuting can give the same channel group back. Other groups are unaffected, and an
    // unknown GUID gives null whatever is muted.
    SetGroupMuted(c, *runtime, 1, true);
    EXPECT_EQ(GetGroupChannelGroupByGUID(c, *runtime, music), runtime->muteGroup);
    EXPECT_EQ(GetGroupChannelGroupByGUID(c, *runtime, c.groupGUIDs[0]), runtime->groupChannelGroups[0]);
    EXPECT_EQ(GetGroupChannelGroupByGUID(c, *runtime, GUID{{9, 9, 9, 9}}), nullptr);
    SetGroupMuted(c, *runtime, 1, false);
    EXPECT_EQ(GetGroupChannelGroupByGUID(c, *runtime, music), runtime->groupChannelGroups[1]);
}

namespace
{
int32_t MixerPluginPassThrough(AudioEffectState*, float* in, float* out, uint32_t length, int32_t channels,
                               int32_t)
{
    // Copies as many channels as came in, so input and output are taken to have the same channel
    // count.
    std::memcpy(out, in, sizeof(float) * length * static_cast<size_t>(channels));
    return 0;
}

AudioEffectDefinition MixerPluginDefinition(const char* name, uint64_t flags)
{
    // Zero initialization leaves everything not set below empty, so the plug-in offers a process
    // callback and no parameters. The two structure sizes tell the host which layout the
    // definition has.
    AudioEffectDefinition definition = {};
    definition.structureSize = sizeof(AudioEffectDefinition);
    definition.parameterStructureSize = sizeof(AudioEffectParameterDefinition);
    definition.flags = flags;
    definition.process = &MixerPluginPassThrough;
    std::snprintf(definition.name, sizeof(definition.name), "%s", name);
    return definition;
}
} // namespace

// Plug-ins with a wet level get a dry path around them whose level is what the wet one leaves, even
// after another split; silent ones are bypassed, and they hear their group's mute.
TEST_F(MixerRuntimeTest, PlugInsWithAWetLevelCrossFadeWithTheirDryPathAndHearTheirGroupsMute)
{
    EffectDefinitionEntry* echo = BuildEffectDescription(MixerPluginDefinition("Echo", 0));
    EffectDefinitionEntry* listener =
        BuildEffectDescription(MixerPluginDefinition("Listener", kAudioEffectSideChainTarget));
    // The runtime is built from these entries, so they are released at the end of the test, after
    // it is destroyed.
    const EffectDefinitionEntry* entries[] = {echo, listener};
    AudioMixer& mixer = Mixer(R"({"groups": [{"name": "Master", "localIdentifier": 2}],
        "snapshots": [{"name": "S", "localIdentifier": 3},
                      {"name": "Off", "localIdentifier": 4, "values": {"First/wet": -80}}],
        "effects": [{"group": "Master", "kind": "mixer"},
                    {"name": "First", "group": "Master", "plugin": "Echo", "wet": -6},
                    {"name": "Second", "group": "Master", "plugin": "Echo", "wet": -20},
                    {"name": "Side", "group": "Master", "plugin": "Listener", "sideChainTarget": true}]})");
    AudioMixerRuntime* runtime = Build(mixer, 0, false, MixerPluginDefinitions{entries, 2});
    const AudioMixerConstant& c = *mixer.GetMixerConstant();
    const EffectRuntime& first = runtime->effects[1];
    const EffectRuntime& second = runtime->effects[2];
    ASSERT_NE(first.wetConnection, nullptr);
    ASSERT_NE(first.dryConnection, nullptr);
    ASSERT_NE(second.dryConnection, nullptr);
    float mix = 0.0f;
    first.wetConnection->getMix(&mix);
    EXPECT_NEAR(mix, 0.50106f, 1e-5f);
    first.dryConnection->getMix(&mix);
    // Wet and dry mixes add up to 1: 0.50106 and 0.49894.
    EXPECT_NEAR(mix, 1.0f - 0.50106f, 1e-5f);
    // The previous effect's split does not scale this dry path.
    second.dryConnection->getMix(&mix);
    EXPECT_NEAR(mix, 1.0f - 0.10047f, 1e-5f);
    // The side-chain plug-in has the runtime's one buffer.
    EXPECT_EQ(runtime->effects[3].sideChainBuffer, runtime->sideChainMemory);
    EXPECT_NE(runtime->sideChainMemory, nullptr);

    bool bypass = true;
    first.dsp->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    // A transition time of 0 lets one update with no time step reach "Off". The wet level of -80
    // dB maps to a gain of exactly 0, so the dry mix is exactly 1 and can be compared without a
    // tolerance.
    SetTargetSnapshot(*runtime, 1, 0.0f);
    UpdateMixerRuntime(c, *runtime, 0.0f, 0.0f);
    first.dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    first.dryConnection->getMix(&mix);
    EXPECT_EQ(mix, 1.0f);

    void* userData = nullptr;
    // The user data of a plug-in's unit is its effect state. The muted flag in it follows
    // SetGroupMuted at once, with no UpdateMixerRuntime in between.
    runtime->effects[3].dsp->getUserData(&userData);
    const AudioEffectState* state = static_cast<const AudioEffectState*>(userData);
    ASSERT_NE(state, nullptr);
    SetGroupMuted(c, *runtime, 0, true);
    EXPECT_NE(state->flags & AudioEffectState::kFlagMuted, 0u);
    SetGroupMuted(c, *runtime, 0, false);
    EXPECT_EQ(state->flags & AudioEffectState::kFlagMuted, 0u);
    // Destroyed here and not left to TearDown, because the plug-in units must be gone before their
    // definition entries are released.
    DestroyRuntimes();
    ReleaseEffectDefinitionEntry(echo);
    ReleaseEffectDefinitionEntry(listener);
}
