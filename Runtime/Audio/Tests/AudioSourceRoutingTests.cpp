#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Audio/Effects/EffectHost.h"
#include "Runtime/Audio/Mixer/AudioMixerGroup.h"
#include "Runtime/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Audio/Tests/FilterStandIns.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Serialization/Plugins/NativePluginEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

// Where a source's groups hang, which units its groups carry, and when it leaves the manager.

namespace
{
// A plug-in library offering one spatializer and one ambisonic decoder.
AudioEffectDefinition s_RoutingPlugins[2];
// The library hands out an array of pointers, not of definitions. It is static, so the pointer
// given to the caller stays valid after the call returns.
AudioEffectDefinition* s_RoutingPluginList[2] = {&s_RoutingPlugins[0], &s_RoutingPlugins[1]};
int32_t RoutingPluginLibrary(void** definitions)
{
    *definitions = s_RoutingPluginList;
    // Must match the length of the pointer list above.
    return 2;
}

// The decoder's one parameter starts at the number of decoders made so far; the values set are kept.
int s_DecodersMade = 0;
// Storage for the live parameter values, one slot per decoder. The slots are reused in a ring, so
// a ninth decoder would share the slot of the first.
float s_DecoderValue[8] = {};
AudioEffectParameterDefinition s_DecoderParameter = {};
int32_t DecoderCreate(AudioEffectState* state)
{
    // The slot is chosen before the count goes up and the value is written after it: the first
    // decoder gets slot 0 and value 1, the second slot 1 and value 2. Fresh decoders can thus be
    // told apart by their value alone.
    float* value = &s_DecoderValue[s_DecodersMade % 8];
    ++s_DecodersMade;
    *value = static_cast<float>(s_DecodersMade);
    // Points into the static array, so the state owns nothing that would have to be freed.
    state->effectData = value;
    return 0;
}
// The index is ignored because the definition declares a single parameter.
int32_t DecoderSet(AudioEffectState* state, int32_t, float value)
{
    *static_cast<float*>(state->effectData) = value;
    return 0;
}
int32_t DecoderGet(AudioEffectState* state, int32_t, float* value, char*)
{
    *value = *static_cast<float*>(state->effectData);
    return 0;
}

// What the decoder hears on the kit's mixer thread: blocks, and the channels in and out of the last.
std::atomic<int> s_DecoderBlocks{0};
std::atomic<int> s_DecoderInChannels{0};
std::atomic<int> s_DecoderOutChannels{0};
int32_t DecoderProcess(AudioEffectState*, float* in, float* out, uint32_t length, int32_t inChannels,
                       int32_t outChannels)
{
    // Samples are interleaved. Each output channel gets the first input channel of the same frame:
    // with 4 channels in and 2 out, frame 3 reads in[12] and writes out[6] and out[7].
    for (uint32_t f = 0; f < length; ++f)
        for (int32_t c = 0; c < outChannels; ++c)
            out[f * outChannels + c] = in[f * inChannels];
    // Both channel counts are stored before the block counter goes up, so a test that sees the
    // counter above 0 also reads counts from a block that was really processed.
    s_DecoderInChannels.store(inChannels);
    s_DecoderOutChannels.store(outChannels);
    s_DecoderBlocks.fetch_add(1);
    return 0;
}

std::vector<std::string> s_ReleasedGroups;
// The observer is a plain function pointer and cannot capture anything, hence the file-level list.
// Names are copied into strings, so the list does not depend on how long the pointer lives.
void CountReleasedGroups(const char* name)
{
    s_ReleasedGroups.push_back(name);
}

class AudioSourceRouting : public soundtests::AudioSourceKit
{
protected:
    void SetUp() override
    {
        // The kit comes up before the bridge is installed; TearDown goes the other way round.
        soundtests::AudioSourceKit::SetUp();
        m_Bridge.Install();
    }
    void TearDown() override
    {
        // Game objects go first, while the clips and mixer groups their sources may point to still
        // exist.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectImmediateChecked(gameObject, true);
        // The kit's own TearDown runs later and must not find pointers to destroyed objects here.
        m_GameObjects.clear();
        // MixerGroup() stores each group ahead of its mixer, so a group is destroyed before the
        // mixer it refers to.
        for (Object* object : m_Assets)
            Object::DestroyAndFree(object);
        m_Bridge.Uninstall();
        // The list is global. A library left in it would reach the next test, and those that
        // expect a warning about a missing plug-in need it empty.
        GetNativePluginList().clear();
        audiokit::testing::SetReleaseObserver(nullptr);
        soundtests::AudioSourceKit::TearDown();
    }
    // Fills both definitions anew, adds the library to the global list and refreshes the registry.
    // Call it once per test, as a second call would add the library again, and select a plug-in by
    // one of the two names given here.
    void OfferPlugins()
    {
        const char* names[2] = {"Test Spatializer", "Test Decoder"};
        const uint64_t flags[2] = {kAudioEffectSpatializer, 1u << 2};
        for (int i = 0; i < 2; ++i)
        {
            // Clears whatever an earlier test left, so the spatializer at index 0 ends up with no
            // callbacks and no parameters.
            s_RoutingPlugins[i] = {};
            s_RoutingPlugins[i].structureSize = sizeof(AudioEffectDefinition);
            s_RoutingPlugins[i].parameterStructureSize = sizeof(AudioEffectParameterDefinition);
            s_RoutingPlugins[i].flags = flags[i];
            std::snprintf(s_RoutingPlugins[i].name, sizeof(s_RoutingPlugins[i].name), "%s", names[i]);
        }
        std::snprintf(s_DecoderParameter.name, sizeof(s_DecoderParameter.name), "Gain");
        // The minimum stays 0 from the static initialisation, so the range 0 to 100 has room for
        // the start values 1, 2 and so on.
        s_DecoderParameter.maximum = 100.0f;
        s_RoutingPlugins[1].parameterCount = 1;
        s_RoutingPlugins[1].parameterDefinitions = &s_DecoderParameter;
        s_RoutingPlugins[1].create = &DecoderCreate;
        s_RoutingPlugins[1].setFloatParameter = &DecoderSet;
        s_RoutingPlugins[1].getFloatParameter = &DecoderGet;
        s_RoutingPlugins[1].process = &DecoderProcess;
        // Restarts the numbering, so the first decoder of a test starts at 1 whatever ran before.
        s_DecodersMade = 0;
        NativePluginEntry library = {};
        library.audioEffectDefinitions = &RoutingPluginLibrary;
        // The library has to be in the list before the refresh for its definitions to be found.
        GetNativePluginList().push_back(library);
        EffectDefinitionEntry* const* entries = nullptr;
        m_Manager->GetEffectRegistry().Refresh(false, entries);
    }
    // A failed query is reported but does not end the test; the group itself must not be null.
    static audiokit::ChannelGroup* ParentOf(audiokit::ChannelGroup* group)
    {
        audiokit::ChannelGroup* parent = nullptr;
        EXPECT_EQ(group->getParentGroup(&parent), audiokit::kOK);
        return parent;
    }
    // The unit right below the group's head: the one added last.
    static audiokit::DSP* FirstUnitOf(audiokit::ChannelGroup* group)
    {
        audiokit::DSP* head = nullptr;
        audiokit::DSP* unit = nullptr;
        group->getDSPHead(&head);
        head->getInput(0, &unit, nullptr);
        return unit;
    }
    // Makes a group tied to a new mixer and sets up nothing else, which is the state without a
    // runtime group that the routing test needs. The fixture owns both objects until TearDown.
    AudioMixerGroup& MixerGroup()
    {
        auto* mixer = static_cast<AudioMixer*>(
            Object::CreateObjectOfType(AudioMixer::GetClassTypeRecord(), 0, kMemBaseObject));
        auto* group = static_cast<AudioMixerGroup*>(
            Object::CreateObjectOfType(AudioMixerGroup::GetClassTypeRecord(), 0, kMemBaseObject));
        group->SetAudioMixer(mixer);
        m_Assets.push_back(group);
        m_Assets.push_back(mixer);
        return *group;
    }

    filterstandins::Bridge m_Bridge;
    // Objects made by the tests that belong to no game object, in the order in which they are to
    // be destroyed.
    std::vector<Object*> m_Assets;
};

// The dry group feeds the wet group, or the output itself with BypassEffects; the output is a fixed
// group chosen by BypassListenerEffects, also for a mixer group whose mixer has no group of its own.
TEST_F(AudioSourceRouting, GroupsHangUnderTheirOutputAsTheFlagsSay)
{
    NewListener();
    struct Case
    {
        const char* name;
        bool bypassEffects;
        bool bypassListenerEffects;
        bool mixerGroup;
    };
    const Case cases[] = {
        {"plain", false, false, false},
        {"bypassing effects", true, false, false},
        {"bypassing the listener's effects", false, true, false},
        {"a mixer group without its runtime", false, false, true},
        {"a mixer group, bypassing both", true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new source for each case, so no groups or flags carry over from the one before.
        AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &ToneClip());
        source.BypassEffects = c.bypassEffects;
        source.BypassListenerEffects = c.bypassListenerEffects;
        if (c.mixerGroup)
            source.SetOutputAudioMixerGroup(&MixerGroup());
        source.Play(0.0);
        // The mixer group plays no part in the expected output; BypassListenerEffects alone
        // decides it.
        audiokit::ChannelGroup* output = c.bypassListenerEffects ? m_Manager->GetChannelGroup_NoFX_UseVolume()
                                                                 : m_Manager->GetChannelGroup_FX_UseVolume();
        ASSERT_NE(source.GetDryGroup(), nullptr);
        EXPECT_EQ(ParentOf(source.GetWetGroup()), output);
        // Without BypassEffects the chain is dry, wet, output. With it both groups are siblings
        // under the output, so the wet group and its effects are skipped.
        EXPECT_EQ(ParentOf(source.GetDryGroup()), c.bypassEffects ? output : source.GetWetGroup());
        // Routing again changes nothing.
        source.UpdateParentGroup();
        EXPECT_EQ(ParentOf(source.GetDryGroup()), c.bypassEffects ? output : source.GetWetGroup());
        source.Stop(true);
    }
}

// A filter script added while the source plays joins the wet group at once.
TEST_F(AudioSourceRouting, AFilterAddedWhilePlayingJoinsTheWetGroup)
{
    NewListener();
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &ToneClip());
    source.Play(0.0);
    Frame();
    // The animator stands for a script component: only the filter matters here.
    m_Bridge.filtersOnDemand = [](Object& component) { return component.Is<Animator>(); };
    // No frame and no new play follow before the check, so adding the component must by itself put
    // the filter into the group.
    Component* added = AddComponent(source.GetGameObject(), Animator::GetClassTypeRecord());
    ASSERT_NE(added, nullptr);
    ASSERT_NE(m_Bridge.Filter(*added), nullptr);
    audiokit::DSP* dsp = m_Bridge.Filter(*added)->GetDSP();
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(FirstUnitOf(source.GetWetGroup()), dsp);
    m_Bridge.filtersOnDemand = nullptr;
    source.Stop(true);
}

// Disabling lets both groups go; the next play makes them again.
TEST_F(AudioSourceRouting, DisableReleasesTheGroupsAndPlayMakesThemAgain)
{
    NewListener();
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &ToneClip());
    source.Play(0.0);
    ASSERT_NE(source.GetDryGroup(), nullptr);
    s_ReleasedGroups.clear();
    // Observed only around the disabling, so groups released at other times are not counted.
    audiokit::testing::SetReleaseObserver(&CountReleasedGroups);
    source.SetEnabled(false);
    audiokit::testing::SetReleaseObserver(nullptr);
    EXPECT_EQ(source.GetDryGroup(), nullptr);
    EXPECT_EQ(source.GetWetGroup(), nullptr);
    // Exactly 1 catches a group that is never released as well as one released twice.
    EXPECT_EQ(std::count(s_ReleasedGroups.begin(), s_ReleasedGroups.end(), "ASrcDryGroup"), 1);
    EXPECT_EQ(std::count(s_ReleasedGroups.begin(), s_ReleasedGroups.end(), "ASrcWetGroup"), 1);
    source.SetEnabled(true);
    source.Play(0.0);
    ASSERT_NE(source.GetDryGroup(), nullptr);
    EXPECT_EQ(ParentOf(source.GetDryGroup()), source.GetWetGroup());
    EXPECT_EQ(ParentOf(source.GetWetGroup()), m_Manager->GetChannelGroup_FX_UseVolume());
}

// The spatializer's two warnings, and where its unit sits: after the filters in the wet group only when
// SpatializePostEffects is set and effects are not bypassed.
TEST_F(AudioSourceRouting, TheSpatializerIsMadeWherePossibleAndPlacedByItsFlags)
{
    NewListener();
    // The name is chosen while no library offers it, which is what leads to the first warning. The
    // choice stays in force for the rest of the test.
    m_Manager->SetSpatializerPlugin("Test Spatializer");
    {
        AudioSource& source = NewSource();
        LogCapture capture;
        source.SetSpatialize(true);
        EXPECT_EQ(
            capture.Count("Audio source failed to initialize audio spatializer. An audio spatializer is "
                          "specified in the audio project settings, but the associated plugin was not "
                          "found or initialized properly. Please make sure that the selected spatializer "
                          "is compatible with the target."),
            1);
        EXPECT_EQ(source.GetSpatializerDSP(), nullptr);
    }
    OfferPlugins();
    {
        AudioSource& source = NewSource();
        // Armed after the source is made, so the failure hits the creation of the spatializer. The
        // plug-in is now known but its unit cannot be made, which gives the second, differently
        // worded warning.
        audiokit::testing::FailNextCall(audiokit::testing::kCallCreateDSP, audiokit::kErrMemory);
        LogCapture capture;
        source.SetSpatialize(true);
        EXPECT_EQ(capture.Count("Audio source failed to initialize audio spatializer. Please check that the "
                                "project audio settings and make sure that the selected spatializer is "
                                "compatible with the target."),
                  1);
        EXPECT_EQ(source.GetSpatializerDSP(), nullptr);
    }
    struct Case
    {
        const char* name;
        bool postEffects;
        bool bypassEffects;
        bool inWetGroup;
    };
    const Case cases[] = {
        {"pre-effects", false, false, false},
        {"post-effects", true, false, true},
        {"post-effects, bypassed", true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &ToneClip());
        // With a filter present the order in the wet group means something: the spatializer is the
        // first unit only if it was added after the filter.
        m_Bridge.AddFilter(*source.GetGameObject().QueryComponent<Transform>());
        source.SpatializePostEffects = c.postEffects;
        source.BypassEffects = c.bypassEffects;
        source.SetSpatialize(true);
        source.Play(0.0);
        audiokit::DSP* spatializer = source.GetSpatializerDSP();
        ASSERT_NE(spatializer, nullptr);
        ASSERT_NE(source.GetSpatializerData(), nullptr);
        // The first element of an identity matrix is 1; a matrix left at zero would fail here.
        EXPECT_EQ(source.GetSpatializerData()->listenerMatrix[0], 1.0f);
        EXPECT_EQ(FirstUnitOf(c.inWetGroup ? source.GetWetGroup() : source.GetDryGroup()), spatializer);
        // Post-effects the unit hears the dry group through a connection whose mix can be set.
        if (c.inWetGroup)
        {
            // 0.25 has an exact float form, so the value read back can be compared for equality.
            AudioSource::SetDSPInputMix(spatializer, 0.25f);
            audiokit::DSPConnection* input = nullptr;
            ASSERT_EQ(spatializer->getInput(0, nullptr, &input), audiokit::kOK);
            float mix = 0.0f;
            input->getMix(&mix);
            EXPECT_EQ(mix, 0.25f);
        }
        // Switched off while the source still plays, so the unit has to go at once and not at the
        // stop.
        source.SetSpatialize(false);
        EXPECT_EQ(source.GetSpatializerDSP(), nullptr);
        source.Stop(true);
    }
}

// While every channel of a source is virtual its spatializer is switched off, if the project says so;
// one real channel switches it on again.
TEST_F(AudioSourceRouting, EffectsSleepWhileAllChannelsAreVirtual)
{
    AudioConfiguration configuration = m_Manager->GetRequestedConfiguration();
    // With a single real voice, two playing sources are enough to force one of them to be virtual.
    // The reload comes before the plug-ins are offered and before any source exists.
    configuration.realVoiceCount = 1;
    m_Manager->SetRequestedConfiguration(configuration);
    m_Manager->ReloadFMOD();
    OfferPlugins();
    m_Manager->SetSpatializerPlugin("Test Spatializer");
    NewListener();
    for (const bool virtualize : {true, false})
    {
        SCOPED_TRACE(virtualize);
        m_Manager->SetVirtualizeEffects(virtualize);
        AudioSource& loud = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &ToneClip());
        AudioSource& quiet = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &ToneClip());
        // Looping keeps both sources from ending by themselves during the four frames below.
        loud.SetLoop(true);
        quiet.SetLoop(true);
        // Clip and position are the same for both, so priority decides: the source with 0 takes
        // the one real voice and the one with 256 becomes virtual.
        loud.Priority = 0;
        quiet.Priority = 256;
        quiet.SetSpatialize(true);
        ASSERT_NE(quiet.GetSpatializerDSP(), nullptr);
        loud.Play(0.0);
        quiet.Play(0.0);
        Frame();
        Frame();
        bool active = false;
        quiet.GetSpatializerDSP()->getActive(&active);
        // The virtual source's unit sleeps in the first pass and stays awake in the second, where
        // the setting is off.
        EXPECT_EQ(active, !virtualize);
        // Frees the only real voice, which the quiet source can then take.
        loud.Stop(true);
        Frame();
        Frame();
        quiet.GetSpatializerDSP()->getActive(&active);
        EXPECT_TRUE(active);
        quiet.Stop(true);
    }
}

// Each playback of an ambisonic clip gets a decoder of its own, which takes the parameter values read
// from the first; without a decoder plug-in the play warns.
TEST_F(AudioSourceRouting, AmbisonicPlaybacksKeepTheDecodersParameters)
{
    NewListener();
    SampleClip::Description description;
    description.ambisonic = true;
    AudioClip& clip = NewClip(ToneResource("ambisonic.resS"), description);
    {
        AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &clip);
        LogCapture capture;
        source.Play(0.0);
        EXPECT_EQ(
            capture.Count("Audio source is playing an ambisonic audio clip, but an ambisonic decoder could "
                          "not be created successfully. Make sure an ambisonic decoder is selected in the "
                          "audio settings."),
            1);
        source.Stop(true);
    }
    // Also sets the decoder count back to 0, which the comparison with the playback number below
    // relies on.
    OfferPlugins();
    m_Manager->SetAmbisonicDecoderPlugin("Test Decoder");
    // One source serves both playbacks, because the parameter values are kept with the source; a
    // new source would take them from its own first decoder.
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &clip);
    for (int playback = 1; playback <= 2; ++playback)
    {
        SCOPED_TRACE(playback);
        source.Play(0.0);
        ASSERT_TRUE(source.GetMainChannel().IsValid());
        audiokit::DSP* decoder = source.GetMainChannel()->m_AmbisonicDecoder;
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(s_DecodersMade, playback);
        float value = 0.0f;
        const audiokit::Result got = decoder->getParameter(0, &value, nullptr, 0);
        EXPECT_EQ(got, audiokit::kOK);
        // The second decoder is created with the value 2, so reading 1 here shows that the first
        // decoder's value was written into it.
        EXPECT_EQ(value, 1.0f);
        ASSERT_NE(source.GetAmbisonicData(), nullptr);
        ASSERT_EQ(source.GetAmbisonicData()->parameters.size(), 1u);
        EXPECT_EQ(source.GetAmbisonicData()->parameters[0], 1.0f);
        // The last element of a 4x4 transform without projection is 1, so this tells a filled
        // matrix from a zeroed one.
        EXPECT_EQ(source.GetAmbisonicData()->spatial.sourceMatrix[15], 1.0f);
        // The decoder sits on the playback's own channel, between the clip and the source's groups, and
        // turns the clip's channels into the mix's.
        audiokit::Channel* channel = source.GetMainChannel()->GetFMODChannel();
        ASSERT_NE(channel, nullptr);
        int units = 0;
        EXPECT_EQ(channel->getNumDSPs(&units), audiokit::kOK);
        EXPECT_EQ(units, 1);
        // Reset so that blocks heard during the previous playback cannot satisfy the check below.
        s_DecoderBlocks.store(0);
        FramesFor(4096);
        EXPECT_GT(s_DecoderBlocks.load(), 0);
        int outputChannels = 0;
        m_Manager->GetFMODSystem()->getSoftwareFormat(nullptr, nullptr, &outputChannels, nullptr, nullptr,
                                                      nullptr);
        // These are read after the block counter was seen above 0, so they come from this playback
        // or a later block of it.
        EXPECT_EQ(s_DecoderInChannels.load(), clip.GetChannels());
        EXPECT_EQ(s_DecoderOutChannels.load(), outputChannels);
        source.Stop(true);
    }
}
} // namespace
