#include "Runtime/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The source component: defaults, the consistency check, joining the manager and play-on-awake.

namespace
{
using soundtests::AudioSourceKit;

AudioSource& NewBareSource()
{
    return *static_cast<AudioSource*>(
        Object::CreateObjectOfType(AudioSource::GetClassTypeRecord(), 0, kMemBaseObject));
}

void SetKeys(AnimationCurveFloat& curve, std::initializer_list<std::pair<float, float>> keys)
{
    curve.RemoveKeyRange(0, curve.GetKeyCount());
    for (const auto& [time, value] : keys)
        curve.AddKey(Keyframe<float>(time, value));
    curve.InvalidateCache();
}

// A fresh source is 3-D (its spatial blend curve holds 1); Reset empties the curves and the check fills
// the blend with 0, so a reset source is 2-D.
TEST(AudioSourceComponent, AFreshSourceIs3DAndAResetOne2D)
{
    AudioSource& source = NewBareSource();
    EXPECT_EQ(source.GetVolume(), 1.0f);
    EXPECT_EQ(source.GetPitch(), 1.0f);
    EXPECT_EQ(source.Priority, 128);
    EXPECT_EQ(source.MinDistance, 1.0f);
    EXPECT_EQ(source.MaxDistance, 500.0f);
    EXPECT_EQ(source.rolloffMode, AudioSource::kRolloffLogarithmic);
    EXPECT_TRUE(source.GetPlayOnAwake());
    EXPECT_TRUE(source.IsPaused());
    ASSERT_EQ(source.panLevelCustomCurve.GetKeyCount(), 1);
    EXPECT_EQ(source.panLevelCustomCurve.GetKey(0).value, 1.0f);
    ASSERT_EQ(source.reverbZoneMixCustomCurve.GetKeyCount(), 1);
    EXPECT_EQ(source.reverbZoneMixCustomCurve.GetKey(0).value, 1.0f);
    ASSERT_EQ(source.spreadCustomCurve.GetKeyCount(), 1);
    EXPECT_EQ(source.spreadCustomCurve.GetKey(0).value, 0.0f);
    EXPECT_EQ(source.rolloffCustomCurve.GetKeyCount(), 0);

    source.Priority = 7;
    source.SetPlayOnAwake(false);
    source.Reset();
    EXPECT_EQ(source.Priority, 128);
    EXPECT_TRUE(source.GetPlayOnAwake());
    ASSERT_EQ(source.panLevelCustomCurve.GetKeyCount(), 1);
    EXPECT_EQ(source.panLevelCustomCurve.GetKey(0).value, 0.0f);
    ASSERT_EQ(source.rolloffCustomCurve.GetKeyCount(), 2);
    EXPECT_EQ(source.rolloffCustomCurve.GetKey(0).value, 1.0f);
    EXPECT_EQ(source.rolloffCustomCurve.GetKey(1).time, 1.0f);
    EXPECT_EQ(source.rolloffCustomCurve.GetKey(1).value, 0.0f);
    Object::DestroyAndFree(&source);
}

// Stored values out of range are brought in, in the check's order; the maximum distance keeps a gap to
// the minimum that ApplyProperties alone would not.
TEST(AudioSourceComponent, TheConsistencyCheckClampsSettingsAndCurves)
{
    struct Case
    {
        const char* name;
        void (*change)(AudioSource&);
        void (*check)(const AudioSource&);
    };
    const Case cases[] = {
        {"priority 300", [](AudioSource& s) { s.Priority = 300; },
         [](const AudioSource& s) { EXPECT_EQ(s.Priority, 256); }},
        {"priority -1", [](AudioSource& s) { s.Priority = -1; },
         [](const AudioSource& s) { EXPECT_EQ(s.Priority, 0); }},
        {"doppler 9", [](AudioSource& s) { s.DopplerLevel = 9.0f; },
         [](const AudioSource& s) { EXPECT_EQ(s.DopplerLevel, 5.0f); }},
        {"distances 10 and 5",
         [](AudioSource& s)
         {
             s.MinDistance = 10.0f;
             s.MaxDistance = 5.0f;
         },
         [](const AudioSource& s)
         {
             EXPECT_EQ(s.MinDistance, 10.0f);
             EXPECT_EQ(s.MaxDistance, 10.0f + 1e-6f);
         }},
        {"negative minimum", [](AudioSource& s) { s.MinDistance = -3.0f; },
         [](const AudioSource& s) { EXPECT_EQ(s.MinDistance, 0.0f); }},
        {"single keys",
         [](AudioSource& s)
         {
             SetKeys(s.panLevelCustomCurve, {{0.0f, 1.5f}});
             SetKeys(s.spreadCustomCurve, {{0.0f, -0.5f}});
             SetKeys(s.reverbZoneMixCustomCurve, {{0.0f, 1.5f}});
             SetKeys(s.rolloffCustomCurve, {{0.0f, 2.0f}});
         },
         [](const AudioSource& s)
         {
             EXPECT_EQ(s.panLevelCustomCurve.GetKey(0).value, 1.0f);
             EXPECT_EQ(s.spreadCustomCurve.GetKey(0).value, 0.0f);
             EXPECT_FLOAT_EQ(s.reverbZoneMixCustomCurve.GetKey(0).value, 1.1f);
             EXPECT_EQ(s.rolloffCustomCurve.GetKey(0).value, 1.0f);
         }},
        {"curves of two keys are kept",
         [](AudioSource& s) {
             SetKeys(s.panLevelCustomCurve, {{0.0f, 3.0f}, {1.0f, -2.0f}});
         },
         [](const AudioSource& s)
         {
             EXPECT_EQ(s.panLevelCustomCurve.GetKey(0).value, 3.0f);
             EXPECT_EQ(s.panLevelCustomCurve.GetKey(1).value, -2.0f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource& source = NewBareSource();
        c.change(source);
        source.CheckConsistency();
        c.check(source);
        Object::DestroyAndFree(&source);
    }

    AudioSource& source = NewBareSource();
    source.SetPitch(5.0f);
    source.CheckConsistency();
    EXPECT_EQ(source.GetPitch(), 3.0f);
    // Applying the settings alone closes the gap between the distances without keeping one.
    source.MinDistance = 10.0f;
    source.MaxDistance = 5.0f;
    source.ApplyProperties();
    EXPECT_EQ(source.MaxDistance, 10.0f);
    Object::DestroyAndFree(&source);
}

class AudioSourceLifecycle : public AudioSourceKit
{
};

// Play-on-awake without a listener waits in the manager's list and plays on the first update after a
// listener appears.
TEST_F(AudioSourceLifecycle, PlayOnAwakeWaitsForAListener)
{
    AudioClip& clip = ToneClip();
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 2.0f), &clip, true);
    EXPECT_TRUE(source.IsPlayOnAwakePending());
    EXPECT_TRUE(source.m_ActiveNode.IsLinked());
    EXPECT_FALSE(source.IsPlaying());
    Frame();
    EXPECT_TRUE(source.IsPlayOnAwakePending());
    EXPECT_FALSE(source.GetMainChannel().IsValid());

    NewListener();
    Frame();
    EXPECT_FALSE(source.IsPlayOnAwakePending());
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.GetVelocityUpdateMode(), AudioSource::kVelocityUpdateDynamic);

    // With a listener present the source plays as it wakes.
    AudioSource& second = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &clip, true);
    EXPECT_FALSE(second.IsPlayOnAwakePending());
    EXPECT_TRUE(second.IsPlaying());
}

// A pending play that fails (no clip, no filter) takes the source out of the manager's lists.
TEST_F(AudioSourceLifecycle, AFailedPlayOnAwakeLeavesTheList)
{
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), nullptr, true);
    EXPECT_TRUE(source.m_ActiveNode.IsLinked());
    NewListener();
    LogCapture capture;
    Frame();
    EXPECT_EQ(
        capture.Count("Only custom filters can be played. Please add a custom filter or an audioclip to "
                      "the audiosource (Speaker)."),
        1);
    EXPECT_FALSE(source.m_ActiveNode.IsLinked());
    EXPECT_FALSE(source.m_ScheduledNode.IsLinked());
    EXPECT_FALSE(source.IsPlayOnAwakePending());
}

std::vector<std::string> s_FixedStepCalls;
void RecordFixedStepCall(const char* call)
{
    s_FixedStepCalls.push_back(call);
}

// Sources follow the frame: the fixed step sends nothing and changes no cache.
TEST_F(AudioSourceLifecycle, TheFixedUpdateLeavesADynamicSourceAlone)
{
    AudioClip& clip = ToneClip();
    NewListener();
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 2.0f), &clip);
    source.Play(0.0);
    Frame();
    ASSERT_EQ(source.GetVelocityUpdateMode(), AudioSource::kVelocityUpdateDynamic);
    MoveTo(source, Vector3f(0.0f, 0.0f, 4.0f));
    s_FixedStepCalls.clear();
    audiokit::testing::SetChannelCallObserver(&RecordFixedStepCall);
    m_Manager->FixedUpdate();
    audiokit::testing::SetChannelCallObserver(nullptr);
    EXPECT_TRUE(s_FixedStepCalls.empty());
    EXPECT_FLOAT_EQ(source.GetParameterCache().distance, 2.0f);
    Frame();
    EXPECT_FLOAT_EQ(source.GetParameterCache().distance, 4.0f);
}

// Disabling stops the source and takes it and its groups away; enabling and playing makes them again, as
// after a kit reload.
TEST_F(AudioSourceLifecycle, DisablingStopsAndReleasesTheGroups)
{
    AudioClip& clip = ToneClip();
    NewListener();
    AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &clip);
    source.Play(0.0);
    Frame();
    ASSERT_NE(source.GetDryGroup(), nullptr);
    ASSERT_NE(source.GetWetGroup(), nullptr);
    const SoundChannel old = source.GetMainChannel();
    source.SetEnabled(false);
    EXPECT_FALSE(old.IsValid());
    EXPECT_EQ(source.GetDryGroup(), nullptr);
    EXPECT_EQ(source.GetWetGroup(), nullptr);
    EXPECT_FALSE(source.m_ActiveNode.IsLinked());
    source.SetEnabled(true);
    source.Play(0.0);
    EXPECT_NE(source.GetDryGroup(), nullptr);
    EXPECT_TRUE(source.IsPlaying());

    // The kit reloads: the groups went with the old system, the next play makes new ones.
    m_Manager->ReloadFMOD();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.GetDryGroup(), nullptr);
    source.Play(0.0);
    Frame();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NE(source.GetDryGroup(), nullptr);
}
} // namespace

namespace
{
// What a channel group's head feeds.
audiokit::DSP* FedBy(audiokit::ChannelGroup* group)
{
    audiokit::DSP* head = nullptr;
    audiokit::DSP* output = nullptr;
    group->getDSPHead(&head);
    head->getOutput(0, &output, nullptr);
    return output;
}

// The source's dry group feeds its wet group, which feeds "FX_UseVol"; bypassing effects puts the dry
// group under the output directly, bypassing the listener's effects takes "NoFX_UseVol" as the output.
TEST_F(AudioSourceLifecycle, TheSourcesGroupsHangUnderTheirOutput)
{
    struct Case
    {
        const char* name;
        bool bypassEffects;
        bool bypassListenerEffects;
    };
    const Case cases[] = {
        {"plain", false, false}, {"bypass effects", true, false}, {"bypass listener effects", false, true}};
    AudioClip& clip = ToneClip();
    NewListener();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioSource& source = NewSource(Vector3f(0.0f, 0.0f, 0.0f), &clip);
        source.BypassEffects = c.bypassEffects;
        source.BypassListenerEffects = c.bypassListenerEffects;
        source.Play(0.0);
        audiokit::ChannelGroup* output = c.bypassListenerEffects ? m_Manager->GetChannelGroup_NoFX_UseVolume()
                                                                 : m_Manager->GetChannelGroup_FX_UseVolume();
        ASSERT_NE(source.GetWetGroup(), nullptr);
        EXPECT_EQ(FedBy(source.GetWetGroup()), output->Target());
        EXPECT_EQ(FedBy(source.GetDryGroup()),
                  c.bypassEffects ? output->Target() : source.GetWetGroup()->Target());
        audiokit::ChannelGroup* group = nullptr;
        source.GetMainChannel()->GetFMODChannel()->getChannelGroup(&group);
        EXPECT_EQ(group, source.GetDryGroup());
        source.Stop(true);
    }
}
} // namespace
