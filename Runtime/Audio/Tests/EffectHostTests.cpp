#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Runtime/Audio/Effects/EffectHost.h"
#include "Runtime/Audio/Manager/AudioHostState.h"
#include "Runtime/Serialization/Plugins/NativePluginEvents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

// Effects through the host: the registry built from plug-in libraries' lists, and kit units whose
// callbacks reach the effect with its state.

namespace
{
// Zeroing first leaves the callbacks null and the parameter count 0, so a case sets only what it
// is about. A name too long for the array is cut and still terminated.
AudioEffectDefinition Definition(const char* name, uint64_t flags = 0)
{
    AudioEffectDefinition definition = {};
    definition.structureSize = sizeof(AudioEffectDefinition);
    definition.parameterStructureSize = sizeof(AudioEffectParameterDefinition);
    definition.flags = flags;
    std::snprintf(definition.name, sizeof(definition.name), "%s", name);
    return definition;
}

// Two plug-in libraries whose lists the cases change between refreshes.
std::vector<AudioEffectDefinition*> s_FirstList;
std::vector<AudioEffectDefinition*> s_SecondList;
// Hands out the vector's own storage, so the pointer holds only until the list is next changed. An
// empty list answers with a count of 0.
int32_t FirstLibrary(void** definitions)
{
    *definitions = s_FirstList.data();
    return static_cast<int32_t>(s_FirstList.size());
}
int32_t SecondLibrary(void** definitions)
{
    *definitions = s_SecondList.data();
    return static_cast<int32_t>(s_SecondList.size());
}

struct PluginLibraries
{
    PluginLibraries()
    {
        NativePluginEntry first = {};
        first.audioEffectDefinitions = &FirstLibrary;
        NativePluginEntry second = {};
        second.audioEffectDefinitions = &SecondLibrary;
        GetNativePluginList().push_back(first);
        GetNativePluginList().push_back(second);
    }
    // The plug-in list is global, so it is emptied for the next case. The two lists hold pointers
    // to definitions local to a test and must not keep them past its end.
    ~PluginLibraries()
    {
        GetNativePluginList().clear();
        s_FirstList.clear();
        s_SecondList.clear();
    }
};

// A kit system on a memory driver whose updates mix one block each.
class EffectUnits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drivers left by an earlier case are removed first, so the system can only find the
        // memory driver, which has to be registered before init.
        audiokit::UnregisterAllOutputDrivers();
        audiokit::DriverRecord driver = {};
        driver.speakerMode = 2;
        driver.sink = m_Sink.Sink();
        audiokit::RegisterOutputDriver(driver);
        ASSERT_EQ(audiokit::System_Create(&m_System), audiokit::kOK);
        // Blocks of four frames; the side-chain case below depends on this size for its buffer and
        // its clock steps.
        ASSERT_EQ(m_System->setDSPBufferSize(4, 4), audiokit::kOK);
        ASSERT_EQ(m_System->init(8, 0, nullptr), audiokit::kOK);
        ASSERT_EQ(m_System->getMasterChannelGroup(&m_Master), audiokit::kOK);
        m_System->update();
    }
    void TearDown() override
    {
        // The system is released before its driver is unregistered. The sink is a member of the
        // fixture, so it outlives both.
        m_System->release();
        audiokit::UnregisterAllOutputDrivers();
    }

    audiokit::MemorySink m_Sink;
    audiokit::System* m_System = nullptr;
    audiokit::ChannelGroup* m_Master = nullptr;
};

// What a side-chain target saw in its buffer at each process call.
std::vector<float> s_SideChainSeen;
// Passes the audio through unchanged and notes only the first side-chain sample. The copy counts
// input channels, so the output must have at least as many.
int32_t RecordSideChain(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    s_SideChainSeen.push_back(state->sideChainBuffer[0]);
    std::memcpy(out, in, sizeof(float) * length * static_cast<size_t>(inChannels));
    return 0;
}

// Serves as both a create and a reset callback. The 3 itself does not reach the caller: the kit
// reports its own error code instead.
int32_t Fails(AudioEffectState*)
{
    return 3;
}

// Points at the state of a live unit, so it may be read only until that unit is released.
AudioEffectState* s_Created = nullptr;
int32_t KeepState(AudioEffectState* state)
{
    s_Created = state;
    return 0;
}
} // namespace

TEST(EffectRegistry, LibrariesSharingANameGiveOneEntryAndAWithdrawnDefinitionLosesIt)
{
    PluginLibraries libraries;
    AudioEffectDefinition echo = Definition("Echo");
    AudioEffectDefinition echoAgain = Definition("Echo");
    AudioEffectDefinition spatializer = Definition("Room", kAudioEffectSpatializer);
    s_FirstList = {&echo, &spatializer};
    s_SecondList = {&echoAgain};
    EffectDefinitionRegistry registry;
    EffectDefinitionEntry* const* entries = nullptr;
    // With true as the first argument the registry reports nothing, although both libraries list
    // effects at this point.
    EXPECT_EQ(registry.Refresh(true, entries), 0);
    EXPECT_EQ(entries, nullptr);
    // Three definitions give two entries because the second "Echo" joins the first; the order
    // follows the lists.
    ASSERT_EQ(registry.Refresh(false, entries), 2);
    EXPECT_STREQ(entries[0]->description->definition.name, "Echo");
    EXPECT_STREQ(entries[1]->description->definition.name, "Room");
    // The same list again keeps the entries it had.
    EffectDefinitionEntry* const echoEntry = entries[0];
    ASSERT_EQ(registry.Refresh(false, entries), 2);
    EXPECT_EQ(entries[0], echoEntry);

    dynamic_array<EffectDefinitionEntry*> found(kMemTempAlloc);
    registry.GetWithFlags(kAudioEffectSpatializer, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0]->description->definition.name, "Room");

    // "Echo" is taken out of both lists, since either library alone would still provide it.
    s_FirstList = {&spatializer};
    s_SecondList.clear();
    ASSERT_EQ(registry.Refresh(false, entries), 1);
    EXPECT_STREQ(entries[0]->description->definition.name, "Room");
    s_FirstList.clear();
    EXPECT_EQ(registry.Refresh(false, entries), 0);
    EXPECT_EQ(entries, nullptr);
}

TEST(EffectRegistry, ParametersAreTheHostsOwnCopiesAndACountOf0GivesNone)
{
    AudioEffectParameterDefinition parameters[2] = {};
    std::snprintf(parameters[0].name, sizeof(parameters[0].name), "Wet");
    std::snprintf(parameters[0].unit, sizeof(parameters[0].unit), "%%");
    // A writable array, so that it can be altered after the build. Had the host kept this pointer,
    // the description would later begin with X.
    char description[] = "How much is wet";
    parameters[0].description = description;
    parameters[0].minimum = 0.0f;
    parameters[0].maximum = 100.0f;
    parameters[0].defaultValue = 50.0f;
    AudioEffectDefinition definition = Definition("A name that is longer than thirty-two bytes");
    definition.parameterCount = 1;
    definition.parameterDefinitions = parameters;
    EffectDefinitionEntry* entry = BuildEffectDescription(definition);
    const EffectDescription& built = *entry->description;
    // 31 characters remain, which with the terminator make 32 bytes; the kit's copy and the
    // definition's copy are cut alike.
    EXPECT_STREQ(built.kit.name, "A name that is longer than thir");
    EXPECT_STREQ(built.definition.name, "A name that is longer than thir");
    ASSERT_EQ(built.kit.parameterCount, 1);
    EXPECT_NE(built.definition.parameterDefinitions, parameters);
    EXPECT_STREQ(built.kit.parameters[0].name, "Wet");
    EXPECT_STREQ(built.kit.parameters[0].label, "%");
    EXPECT_EQ(built.kit.parameters[0].maximum, 100.0f);
    EXPECT_EQ(built.kit.parameters[0].defaultValue, 50.0f);
    description[0] = 'X';
    EXPECT_STREQ(built.kit.parameters[0].description, "How much is wet");
    EXPECT_STREQ(built.definition.parameterDefinitions[0].description, "How much is wet");
    ReleaseEffectDefinitionEntry(entry);

    AudioEffectDefinition none = Definition("None");
    EffectDefinitionEntry* empty = BuildEffectDescription(none);
    EXPECT_EQ(empty->description->kit.parameterCount, 0);
    // A count of 0 gives null pointers, not empty arrays, so users of a description must look at
    // the count first.
    EXPECT_EQ(empty->description->kit.parameters, nullptr);
    EXPECT_EQ(empty->description->definition.parameterDefinitions, nullptr);
    ReleaseEffectDefinitionEntry(empty);
}

TEST_F(EffectUnits, TheStateCarriesTheHostAndAUnitOutlivesItsEntry)
{
    AudioEffectDefinition definition = Definition("Spatial", kAudioEffectSpatializer);
    definition.create = &KeepState;
    EffectDefinitionEntry* entry = BuildEffectDescription(definition);
    // Only the address matters: the state has to carry this same pointer back to the effect.
    int effectData = 0;
    AudioSpatializerData* spatializer = nullptr;
    audiokit::DSP* dsp = CreateEffectDSP(*entry, *m_System, &effectData, nullptr, nullptr, &spatializer);
    ASSERT_NE(dsp, nullptr);
    ASSERT_NE(s_Created, nullptr);
    EXPECT_EQ(s_Created->structureSize, 80u);
    EXPECT_EQ(s_Created->hostAPIVersion, 0x10400u);
    EXPECT_EQ(s_Created->host, &GetAudioHostState());
    EXPECT_EQ(s_Created->effectData, &effectData);
    ASSERT_EQ(spatializer, s_Created->spatializerData);
    // An identity matrix: of the sixteen elements, 0, 5, 10 and 15 lie on the diagonal and hold 1.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(spatializer->listenerMatrix[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    // One reference belongs to the entry and one to the unit, which is why the entry can be
    // released first and the description still serve the next update.
    EXPECT_EQ(entry->description->references.load(), 2);
    // The registry may drop its entry while the unit still plays.
    ReleaseEffectDefinitionEntry(entry);
    ASSERT_EQ(m_Master->addDSP(dsp, nullptr), audiokit::kOK);
    EXPECT_EQ(m_System->update(), audiokit::kOK);
    EXPECT_EQ(dsp->release(), audiokit::kOK);

    // An entry without a description names one of the kit's own units by type. These two entries
    // live on the stack, so they are not passed to ReleaseEffectDefinitionEntry.
    EffectDefinitionEntry mixer = {nullptr, true, audiokit::kDSPTypeMixer};
    audiokit::DSP* builtIn = CreateEffectDSP(mixer, *m_System, nullptr, nullptr, nullptr);
    ASSERT_NE(builtIn, nullptr);
    builtIn->release();
    EffectDefinitionEntry unsupported = {nullptr, true, 7};
    EXPECT_EQ(CreateEffectDSP(unsupported, *m_System, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(EffectUnits, ANullStateAnswers36AndAFailingEffectCallback80)
{
    AudioEffectDefinition definition = Definition("Failing");
    definition.reset = &Fails;
    EffectDefinitionEntry* entry = BuildEffectDescription(definition);
    // The bridge's description without a state behind it.
    audiokit::DSP* bare = nullptr;
    // Goes round CreateEffectDSP, which is what supplies the state, so the creation is refused and
    // no unit is handed back.
    EXPECT_EQ(m_System->createDSP(&entry->description->kit, &bare), audiokit::kErrInvalidHandle);
    EXPECT_EQ(bare, nullptr);

    audiokit::DSP* dsp = CreateEffectDSP(*entry, *m_System, nullptr, nullptr, nullptr);
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(dsp->reset(), audiokit::kErrUnsupported);
    dsp->release();

    AudioEffectDefinition refusing = Definition("Refusing");
    refusing.create = &Fails;
    EffectDefinitionEntry* refused = BuildEffectDescription(refusing);
    // When the effect's create callback fails, the caller gets null and the reference taken for
    // the unit is given back, leaving only the entry's.
    EXPECT_EQ(CreateEffectDSP(*refused, *m_System, nullptr, nullptr, nullptr), nullptr);
    // Nothing is left holding the description.
    EXPECT_EQ(refused->description->references.load(), 1);
    ReleaseEffectDefinitionEntry(refused);
    ReleaseEffectDefinitionEntry(entry);
}

// The side chain is cleared after each process, or before it when blocks were skipped.
TEST_F(EffectUnits, ASkippedSideChainTargetClearsStaleDataBeforeProcessing)
{
    AudioEffectDefinition definition = Definition("Ducker", kAudioEffectSideChainTarget);
    definition.process = &RecordSideChain;
    EffectDefinitionEntry* entry = BuildEffectDescription(definition);
    // Four stereo frames.
    float sideChain[8] = {};
    // The unit works on this very array, which lets the loop write a sample before each update and
    // look at it afterwards.
    audiokit::DSP* dsp = CreateEffectDSP(*entry, *m_System, nullptr, sideChain, nullptr);
    ASSERT_NE(dsp, nullptr);
    ASSERT_EQ(m_Master->addDSP(dsp, nullptr), audiokit::kOK);
    AudioHostState& host = GetAudioHostState();
    s_SideChainSeen.clear();

    // One block is 4 frames, so the clock normally advances by 4. From 8 to 16 a block was
    // skipped: the 0.5 counts as stale, is cleared before processing, and the effect sees 0. The
    // steps to 8 and 20 are regular, so 0.75 and 0.25 arrive. The first block sends 0 and gives
    // the same result whether cleared early or not.
    const struct
    {
        uint64_t clock;
        float sent;
    } blocks[] = {{4, 0.0f}, {8, 0.75f}, {16, 0.5f}, {20, 0.25f}};
    for (const auto& block : blocks)
    {
        // The clock has to be set before update, since the unit compares it while processing.
        host.dspClock.store(block.clock);
        sideChain[0] = block.sent;
        EXPECT_EQ(m_System->update(), audiokit::kOK);
        // Holds for the skipped block as well as the regular ones: whichever moment the clearing
        // happens, nothing is left for the next block.
        EXPECT_EQ(sideChain[0], 0.0f);
    }
    const std::vector<float> seen = {0.0f, 0.75f, 0.0f, 0.25f};
    EXPECT_EQ(s_SideChainSeen, seen);
    dsp->release();
    ReleaseEffectDefinitionEntry(entry);
    // The host state is shared by the whole process, so the clock is put back for later cases.
    host.dspClock.store(0);
}
