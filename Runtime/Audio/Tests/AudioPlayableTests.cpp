#include "Runtime/Animation/Playables/DirectorScheduler.h"
#include "Runtime/Animation/Playables/GraphEvaluation.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Audio/Playables/AudioPlayables.h"
#include "Runtime/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kPlayableTestRate = 48000;

// Audio playables in a playing graph on game time, with one audio output, on the running kit of the
// sound tests. Apply evaluates the graph at a clock the case names and runs the output's stage-5 step.
class AudioPlayables : public soundtests::AudioSourceKit
{
protected:
    void SetUp() override
    {
        soundtests::AudioSourceKit::SetUp();
        if (DirectorScheduler::Get() == nullptr)
        {
            DirectorScheduler::Initialize();
            m_MadeDirector = true;
        }
        m_Graph = PlayableGraph::Create();
        m_Graph->SetTimeSource(kTimeSourceGameTime);
        m_Output = m_Graph->CreateOutput<AudioPlayableOutput>("Audio");
        m_Graph->Play();
        DirectorScheduler::Get()->ProcessCommands();
        audiokit::testing::SetReleaseObserver(&CountRelease);
        s_GroupReleases = 0;
    }
    void TearDown() override
    {
        audiokit::testing::SetReleaseObserver(nullptr);
        DirectorScheduler::Get()->ProcessCommands();
        PlayableGraph::Destroy(m_Graph);
        DirectorScheduler::Get()->ProcessCommands();
        if (m_MadeDirector)
            DirectorScheduler::Cleanup();
        soundtests::AudioSourceKit::TearDown();
    }

    static void CountRelease(const char* name)
    {
        if (std::strcmp(name, "AudioPlayable Group") == 0)
            ++s_GroupReleases;
    }

    // A mono tone clip of the rate and length given.
    AudioClip& Tone(int rate, double seconds)
    {
        std::vector<uint8_t> member;
        std::string error;
        EXPECT_TRUE(EncodeTone(440.0, seconds, rate, 1, "wav", member, error)) << error;
        SampleClip::Description description;
        description.frequency = rate;
        description.length = static_cast<float>(seconds);
        return NewClip(WriteResource("clip" + std::to_string(m_Clips.size()) + ".resS", MakeSampleBank({member})),
                       description);
    }
    AudioClipPlayable& ClipPlayable(AudioClip* clip, bool looped = false)
    {
        AudioClipPlayable& playable = *m_Graph->CreatePlayable<AudioClipPlayable>();
        playable.SetClip(clip);
        playable.SetLooped(looped);
        return playable;
    }
    AudioMixerPlayable& Mixer() { return *m_Graph->CreatePlayable<AudioMixerPlayable>(); }
    static void Feed(Playable& source, Playable& destination, float weight)
    {
        ASSERT_EQ(Playable::Connect(&source, &destination, 0, -1), ConnectResult::kConnected);
        destination.SetInputWeight(destination.GetInputCount() - 1, weight);
    }

    void Apply(uint64_t clock, double delta = 0.02)
    {
        m_Graph->AdvanceFrameNumber();
        m_Graph->Evaluate(kEvaluationNormal, clock, kPlayableTestRate, delta);
        m_Graph->NotifyOutputsChanged();
        PlayableOutput* output = m_Output;
        AudioPlayableOutput::OnApplyFMOD(&output, 1);
    }

    static audiokit::ChannelGroup* ParentOf(audiokit::ChannelGroup* group)
    {
        audiokit::ChannelGroup* parent = nullptr;
        EXPECT_EQ(group->getParentGroup(&parent), audiokit::kOK);
        return parent;
    }
    // The mix of the connection the group's head feeds its parent through: 0 while muted.
    static float OutputMix(audiokit::ChannelGroup* group)
    {
        audiokit::DSP* head = nullptr;
        audiokit::DSPConnection* connection = nullptr;
        EXPECT_EQ(group->getDSPHead(&head), audiokit::kOK);
        if (head->getOutput(0, nullptr, &connection) != audiokit::kOK)
            return -1.0f;
        float mix = -1.0f;
        connection->getMix(&mix);
        return mix;
    }
    static float KitVolume(const AudioClipPlayable& playable)
    {
        float volume = -1.0f;
        playable.GetChannel()->GetFMODChannel()->getVolume(&volume);
        return volume;
    }
    static uint64_t Delay(const AudioClipPlayable& playable, audiokit::DelayType type)
    {
        uint32_t high = 0;
        uint32_t low = 0;
        playable.GetChannel()->getDelay(type, &high, &low);
        return (static_cast<uint64_t>(high) << 32) | low;
    }

    static inline int s_GroupReleases = 0;
    PlayableGraph* m_Graph = nullptr;
    AudioPlayableOutput* m_Output = nullptr;
    bool m_MadeDirector = false;
};

// An audio playable that records what the walks hand it.
class ProbePlayable : public AudioPlayable
{
public:
    void SetChainWeight(float weight) override { chainWeight = weight; }
    float chainWeight = -1.0f;
};

struct WalkSeen
{
    float localWeight;
    float chainWeight;
    bool throughMixing;
    bool playing;
    const AudioPlayable* ancestor;
};
std::vector<std::pair<const AudioPlayable*, WalkSeen>> s_WalkSeen;
void RecordState(AudioPlayable& playable, const AudioTraversalState& state)
{
    s_WalkSeen.push_back({&playable, {state.localWeight, state.chainWeight, state.throughMixing, state.playing,
                                  state.ancestor}});
}
void NoStep(AudioPlayable&, const AudioTraversalState&) {}
} // namespace

// The walk multiplies the weights of playables of other kinds into the path below the nearest audio
// playable, and notes whether the path mixed; a paused input silences its branch; a port limits the root.
// An audio playable answers to its own class and to the core Playable class; a plain playable only to
// the class it is.
TEST_F(AudioPlayables, AnAudioPlayableIsOfItsOwnTypeAndOfPlayable)
{
    const PlayableTypeName kPlayable = {"PlimoEngine.Playables", "Playable"};
    const PlayableTypeName kClip = {"PlimoEngine.Audio", "AudioClipPlayable"};
    const PlayableTypeName kMixer = {"PlimoEngine.Audio", "AudioMixerPlayable"};
    const PlayableTypeName kOutput = {"PlimoEngine.Audio", "AudioPlayableOutput"};
    const Playable& clip = ClipPlayable(nullptr);
    const Playable& mixer = Mixer();
    const Playable& generic = *m_Graph->CreatePlayable<Playable>(kPlayableKindGeneric);
    const struct
    {
        const Playable* playable;
        const char* what;
        bool isPlayable, isClip, isMixer;
    } cases[] = {{&clip, "clip", true, true, false},
                 {&mixer, "mixer", true, false, true},
                 {&generic, "generic", true, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.playable->IsPlayableOfType(kPlayable), c.isPlayable);
        EXPECT_EQ(c.playable->IsPlayableOfType(kClip), c.isClip);
        EXPECT_EQ(c.playable->IsPlayableOfType(kMixer), c.isMixer);
        EXPECT_FALSE(c.playable->IsPlayableOfType(kOutput));
    }
}

TEST_F(AudioPlayables, TheWalkCarriesLocalAndChainWeightsAndThroughMixing)
{
    struct Case
    {
        const char* tree;
        int port;
        // Expected for the probe named leaf: local, chain, through-mixing, playing.
        float local;
        float chain;
        bool through;
        bool playing;
    };
    const Case cases[] = {
        // root(audio) -0.25-> leaf, root -0.75-> other
        {"two audio inputs", -1, 0.25f, 0.25f, true, true},
        // root -0.5-> generic -0.4-> leaf
        {"generic with one input", -1, 0.2f, 0.2f, false, true},
        // root -0.5-> generic {-0.4-> leaf, -0.6-> other}
        {"generic with two inputs", -1, 0.2f, 0.2f, true, true},
        // root {-0.5-> generic -1.0-> leaf, -0.5-> other}: the mix above the generic counts
        {"mix above a generic", -1, 0.5f, 0.5f, true, true},
        // root -1-> generic(paused) -0.5-> leaf
        {"paused generic", -1, 0.5f, 0.5f, false, false},
        // root {-0.3-> other, -0.7-> leaf}, only port 1 followed
        {"port 1 of two", 1, 0.7f, 0.7f, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tree);
        ProbePlayable& root = *m_Graph->CreatePlayable<ProbePlayable>();
        ProbePlayable& leaf = *m_Graph->CreatePlayable<ProbePlayable>();
        ProbePlayable& other = *m_Graph->CreatePlayable<ProbePlayable>();
        Playable& generic = *m_Graph->CreatePlayable<Playable>(kPlayableKindGeneric);
        const std::string tree = c.tree;
        if (tree == "two audio inputs")
        {
            Feed(leaf, root, 0.25f);
            Feed(other, root, 0.75f);
        }
        else if (tree == "generic with one input" || tree == "paused generic")
        {
            Feed(generic, root, tree == "paused generic" ? 1.0f : 0.5f);
            Feed(leaf, generic, tree == "paused generic" ? 0.5f : 0.4f);
            if (tree == "paused generic")
                generic.SetPlayState(kPlayStatePaused);
        }
        else if (tree == "generic with two inputs")
        {
            Feed(generic, root, 0.5f);
            Feed(leaf, generic, 0.4f);
            Feed(other, generic, 0.6f);
        }
        else if (tree == "mix above a generic")
        {
            Feed(generic, root, 0.5f);
            Feed(other, root, 0.5f);
            Feed(leaf, generic, 1.0f);
        }
        else
        {
            Feed(other, root, 0.3f);
            Feed(leaf, root, 0.7f);
        }
        s_WalkSeen.clear();
        const AudioTraversalState state{nullptr, &Kit(), &root, nullptr, c.port, 1.0f,   1.0f,
                                        true,    false,  true,  1,     kPlayableTestRate, nullptr};
        AudioTraversal(&RecordState, &NoStep, state);
        const WalkSeen* seen = nullptr;
        for (const auto& entry : s_WalkSeen)
            if (entry.first == &leaf)
                seen = &entry.second;
        ASSERT_NE(seen, nullptr);
        EXPECT_FLOAT_EQ(seen->localWeight, c.local);
        EXPECT_FLOAT_EQ(seen->chainWeight, c.chain);
        EXPECT_EQ(seen->throughMixing, c.through);
        EXPECT_EQ(seen->playing, c.playing);
        EXPECT_EQ(seen->ancestor, &root);
        if (c.port == 1)
        {
            EXPECT_EQ(s_WalkSeen.size(), 2u) << "only the root and the followed input";
        }
        for (Playable* p : {static_cast<Playable*>(&root), static_cast<Playable*>(&leaf),
                            static_cast<Playable*>(&other), &generic})
            m_Graph->DestroyPlayable(p->GetHandle());
        m_Graph->ProcessPendingDestruction();
    }
}

// The groups of a regroup: a clip under the output has its own group under the target's dry group; a
// mixer of two clips has three, the clips' under the mixer's, whose group gets the audibility factor; a
// single input shares its mixer's group; a new target takes the root group along at the next apply.
TEST_F(AudioPlayables, ARegroupGivesGroupsWhereSoundIsMixed)
{
    // Sources that played have their groups.
    AudioSource& first = NewSource();
    AudioSource& second = NewSource();
    first.SetupGroups();
    second.SetupGroups();
    AudioClip& tone = Tone(48000, 1.0);

    AudioClipPlayable& lone = ClipPlayable(&tone);
    m_Output->SetSourcePlayable(&lone);
    m_Output->SetTarget(&first);
    Apply(1024);
    ASSERT_NE(lone.GetChannelGroup(), nullptr);
    EXPECT_TRUE(lone.OwnsChannelGroup());
    char name[64] = {};
    lone.GetChannelGroup()->getName(name, sizeof(name));
    EXPECT_STREQ(name, "AudioPlayable Group");
    EXPECT_EQ(ParentOf(lone.GetChannelGroup()), first.GetDryGroup());

    AudioMixerPlayable& mixer = Mixer();
    AudioClipPlayable& a = ClipPlayable(&tone);
    AudioClipPlayable& b = ClipPlayable(&tone);
    Feed(a, mixer, 0.25f);
    Feed(b, mixer, 0.75f);
    m_Output->SetSourcePlayable(&mixer);
    Apply(2048);
    EXPECT_TRUE(mixer.OwnsChannelGroup());
    EXPECT_TRUE(a.OwnsChannelGroup());
    EXPECT_TRUE(b.OwnsChannelGroup());
    EXPECT_EQ(ParentOf(a.GetChannelGroup()), mixer.GetChannelGroup());
    EXPECT_EQ(ParentOf(b.GetChannelGroup()), mixer.GetChannelGroup());
    EXPECT_EQ(ParentOf(mixer.GetChannelGroup()), first.GetDryGroup());
    EXPECT_TRUE(mixer.AudibilityApplies());
    for (audiokit::ChannelGroup* group : {mixer.GetChannelGroup(), a.GetChannelGroup(), b.GetChannelGroup()})
        EXPECT_FLOAT_EQ(OutputMix(group), 1.0f);

    // A new target moves the root group, not before the next apply.
    audiokit::ChannelGroup* root = mixer.GetChannelGroup();
    m_Output->SetTarget(&second);
    EXPECT_EQ(ParentOf(root), first.GetDryGroup());
    Apply(3072);
    EXPECT_EQ(mixer.GetChannelGroup(), root);
    EXPECT_EQ(ParentOf(root), second.GetDryGroup());

    // Without a target the root plays into the manager's group for sound without effects.
    m_Output->SetTarget(nullptr);
    Apply(4096);
    EXPECT_EQ(ParentOf(root), m_Manager->GetChannelGroup_NoFX_UseVolume());

    AudioMixerPlayable& single = Mixer();
    AudioClipPlayable& only = ClipPlayable(&tone);
    Feed(only, single, 1.0f);
    m_Output->SetSourcePlayable(&single);
    Apply(5120);
    EXPECT_TRUE(single.OwnsChannelGroup());
    EXPECT_FALSE(only.OwnsChannelGroup());
    EXPECT_EQ(only.GetChannelGroup(), single.GetChannelGroup());
    EXPECT_FALSE(single.AudibilityApplies());
}

// A regroup mutes every group that changes hands and unmutes each owned group only after its inputs, in
// the second walk; groups a regroup gives up are released.
TEST_F(AudioPlayables, GroupsStayMutedUntilTheirSubtreeIsBuilt)
{
    AudioClip& tone = Tone(48000, 1.0);
    AudioMixerPlayable& mixer = Mixer();
    AudioClipPlayable& a = ClipPlayable(&tone);
    AudioClipPlayable& b = ClipPlayable(&tone);
    Feed(a, mixer, 0.5f);
    Feed(b, mixer, 0.5f);
    m_Output->SetSourcePlayable(&mixer);

    AudioTraversalState state{nullptr, &Kit(), &mixer, nullptr, -1,    1.0f, 1.0f,
                              true,    true,   true,   1024,    kPlayableTestRate, nullptr};
    dynamic_array<audiokit::ChannelGroup*> discard(kMemTempAlloc);
    state.discard = &discard;
    AudioTraversal(&AudioPlayable::AssignChannelGroup, &AudioPlayable::FinishGroupAssignment, state);
    for (AudioPlayable* p : {static_cast<AudioPlayable*>(&mixer), static_cast<AudioPlayable*>(&a),
                             static_cast<AudioPlayable*>(&b)})
    {
        ASSERT_NE(p->GetChannelGroup(), nullptr);
        EXPECT_FLOAT_EQ(OutputMix(p->GetChannelGroup()), 0.0f);
        void* mark = reinterpret_cast<void*>(7);
        p->GetChannelGroup()->getUserData(&mark);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(mark), kChannelGroupRefreshCleared);
    }
    AudioTraversal(&AudioPlayable::AcquireConnectionStep, &AudioPlayable::ApplyAudioWeights, state);
    for (AudioPlayable* p : {static_cast<AudioPlayable*>(&mixer), static_cast<AudioPlayable*>(&a),
                             static_cast<AudioPlayable*>(&b)})
        EXPECT_FLOAT_EQ(OutputMix(p->GetChannelGroup()), 1.0f);

    // Cut to one input: b's group goes with it, and a, no longer mixed, gives its group up at the next
    // apply and joins the mixer's.
    const int before = s_GroupReleases;
    audiokit::ChannelGroup* given = a.GetChannelGroup();
    ASSERT_TRUE(mixer.SetInputCount(1));
    EXPECT_EQ(b.GetChannelGroup(), nullptr);
    EXPECT_EQ(s_GroupReleases - before, 1);
    Apply(2048);
    EXPECT_FALSE(a.OwnsChannelGroup());
    EXPECT_EQ(a.GetChannelGroup(), mixer.GetChannelGroup());
    EXPECT_NE(a.GetChannelGroup(), given);
    EXPECT_EQ(s_GroupReleases - before, 2);
    EXPECT_FALSE(mixer.AudibilityApplies());
    EXPECT_FLOAT_EQ(OutputMix(mixer.GetChannelGroup()), 1.0f);
}

// Cutting a subtree off releases the groups it owned and leaves the ancestor's shared group audible.
TEST_F(AudioPlayables, DisconnectingASubtreeReleasesItsGroups)
{
    AudioClip& tone = Tone(48000, 1.0);
    AudioMixerPlayable& top = Mixer();
    AudioMixerPlayable& inner = Mixer();
    AudioClipPlayable& a = ClipPlayable(&tone);
    AudioClipPlayable& b = ClipPlayable(&tone);
    Feed(inner, top, 1.0f);
    Feed(a, inner, 0.5f);
    Feed(b, inner, 0.5f);
    m_Output->SetSourcePlayable(&top);
    Apply(1024);
    ASSERT_EQ(inner.GetChannelGroup(), top.GetChannelGroup());
    ASSERT_FALSE(inner.OwnsChannelGroup());
    ASSERT_TRUE(a.OwnsChannelGroup());
    ASSERT_TRUE(a.IsScheduled());

    const int before = s_GroupReleases;
    Playable::DetachInput(top, 0);
    EXPECT_EQ(s_GroupReleases - before, 2);
    for (AudioPlayable* p : {static_cast<AudioPlayable*>(&inner), static_cast<AudioPlayable*>(&a),
                             static_cast<AudioPlayable*>(&b)})
    {
        EXPECT_EQ(p->GetChannelGroup(), nullptr);
        EXPECT_FALSE(p->OwnsChannelGroup());
    }
    EXPECT_TRUE(a.GetChannel()->m_Paused);
    EXPECT_FLOAT_EQ(OutputMix(top.GetChannelGroup()), 1.0f);
}

// Without a kit system the step logs once per frame, whatever the number of outputs; an output whose
// source the latest evaluation did not prepare loses its pending regroup.
TEST_F(AudioPlayables, ApplyWithoutKitOrWithoutPreparedSource)
{
    AudioClip& tone = Tone(48000, 1.0);
    AudioClipPlayable& clip = ClipPlayable(&tone);
    m_Output->SetSourcePlayable(&clip);
    AudioPlayableOutput* second = m_Graph->CreateOutput<AudioPlayableOutput>("Second");
    {
        LogCapture capture;
        SetGameManager(kAudioManager, nullptr);
        m_Graph->AdvanceFrameNumber();
        m_Graph->Evaluate(kEvaluationNormal, 1024, kPlayableTestRate, 0.02);
        PlayableOutput* outputs[] = {m_Output, second};
        AudioPlayableOutput::OnApplyFMOD(outputs, 2);
        SetGameManager(kAudioManager, m_Manager);
        EXPECT_EQ(capture.Count("AudioPlayableOutput::OnApplyFMOD: Could not get FMOD System."), 1);
        EXPECT_EQ(clip.GetChannelGroup(), nullptr);
    }

    m_Output->SetTarget(nullptr);
    ASSERT_TRUE(m_Output->IsRefreshRequested());
    m_Graph->AdvanceFrameNumber();
    m_Graph->Evaluate(kEvaluationNormal, 2048, kPlayableTestRate, 0.02);
    m_Graph->AdvanceFrameNumber();
    PlayableOutput* output = m_Output;
    AudioPlayableOutput::OnApplyFMOD(&output, 1);
    EXPECT_FALSE(m_Output->IsRefreshRequested());
    EXPECT_EQ(m_Output->GetAudioClock(), 0u);
    EXPECT_EQ(clip.GetChannelGroup(), nullptr);
    EXPECT_TRUE(clip.GetChannel().IsNull());
}

// Scheduling from the local time: the channel starts 2048 output samples after the clock, that much
// further into the clip; delays are local time, so they shrink with the speed; a pause delay ends the
// channel on the clock and pauses the playable when the time reaches it.
TEST_F(AudioPlayables, AClipIsScheduledOnTheDSPClockFromItsLocalTime)
{
    AudioClip& tone = Tone(44100, 3.0);
    AudioClipPlayable& clip = ClipPlayable(&tone);
    clip.SetTime(1.5);
    clip.UpdateAudio(&Kit(), nullptr, true, 1000, kPlayableTestRate);
    ASSERT_TRUE(clip.GetChannel().IsValid());
    EXPECT_TRUE(clip.IsScheduled());
    EXPECT_EQ(clip.GetChannel()->m_Buffer.position, 66150u + 1881u);
    EXPECT_EQ(Delay(clip, audiokit::kDelayDSPClockStart), 1000u + 2048u);
    EXPECT_FALSE(clip.GetChannel()->m_Paused);
    // Without a target the channel plays flat and dry.
    EXPECT_EQ(clip.GetChannel()->m_Buffer.panLevel, 0.0f);
    EXPECT_EQ(clip.GetChannel()->m_Buffer.pan, 0.0f);
    EXPECT_EQ(clip.GetChannel()->m_Buffer.reverb.room, -10000);

    // A seek stops the channel; the next update starts a new one at the new time.
    SoundChannel old = clip.GetChannel();
    clip.SetTime(0.5);
    clip.UpdateAudio(&Kit(), nullptr, true, 5000, kPlayableTestRate);
    EXPECT_FALSE(old.IsValid());
    ASSERT_TRUE(clip.GetChannel().IsValid());
    EXPECT_EQ(clip.GetChannel()->m_Buffer.position, 22050u + 1881u);

    // A start delay of 1 s at speed 2 is 0.5 s of the clock.
    AudioClipPlayable& fast = ClipPlayable(&tone);
    PlayableFrameInfo frame{};
    frame.effectiveSpeed = 2.0f;
    frame.effectivePlayState = kPlayStatePlaying;
    fast.PrepareFrame(frame);
    fast.SetStartDelay(1.0);
    fast.UpdateAudio(&Kit(), nullptr, true, 1000, kPlayableTestRate);
    ASSERT_TRUE(fast.GetChannel().IsValid());
    EXPECT_EQ(Delay(fast, audiokit::kDelayDSPClockStart), 1000u + 24000u);
    EXPECT_EQ(fast.GetChannel()->m_Buffer.position, 0u);

    AudioClipPlayable& pausing = ClipPlayable(&tone);
    pausing.SetPauseDelay(0.2);
    pausing.UpdateAudio(&Kit(), nullptr, true, 1000, kPlayableTestRate);
    ASSERT_TRUE(pausing.GetChannel().IsValid());
    EXPECT_EQ(Delay(pausing, audiokit::kDelayDSPClockEnd), 1000u + 9600u);
    EXPECT_DOUBLE_EQ(pausing.AdvanceTime(0.3), 0.2);
    EXPECT_EQ(pausing.GetPlayState(), kPlayStatePaused);
    EXPECT_EQ(pausing.GetPauseDelay(), 0.0);

    // Stopping while scheduled ends the channel at the clock of the update.
    pausing.UpdateAudio(&Kit(), nullptr, false, 7000, kPlayableTestRate);
    EXPECT_EQ(Delay(pausing, audiokit::kDelayDSPClockEnd), 7000u);
    EXPECT_FALSE(pausing.IsScheduled());
}

// Past the end of a clip that does not loop nothing plays, and the next update tries again; a looping
// clip wraps. Local times scripts may set saturate instead of wrapping the sample position.
TEST_F(AudioPlayables, LocalTimesOutsideTheClip)
{
    AudioClip& tone = Tone(44100, 1.0);
    const uint32_t length = tone.GetSampleCount();
    ASSERT_EQ(length, 44100u);
    struct Case
    {
        double time;
        bool looped;
        bool plays;
        uint32_t position;
    };
    const uint32_t lead = 1881;
    const Case cases[] = {
        {2.0, false, false, 0},
        {1.5, true, true, (66150u + lead) % 44100u},
        {-5.0, false, true, lead},
        {1e12, false, false, 0},
        {1e12, true, true, std::numeric_limits<uint32_t>::max() % 44100u},
        {std::numeric_limits<double>::quiet_NaN(), false, true, lead},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.time) + (c.looped ? " looped" : ""));
        AudioClipPlayable& clip = ClipPlayable(&tone, c.looped);
        clip.SetTime(c.time);
        clip.UpdateAudio(&Kit(), nullptr, true, 1000, kPlayableTestRate);
        EXPECT_EQ(clip.GetChannel().IsValid(), c.plays);
        EXPECT_EQ(clip.IsScheduled(), c.plays);
        if (c.plays)
        {
            EXPECT_EQ(clip.GetChannel()->m_Buffer.position, c.position);
        }
    }

    // No clip: nothing, and the playable stays unscheduled until it has one.
    AudioClipPlayable& empty = ClipPlayable(nullptr);
    empty.UpdateAudio(&Kit(), nullptr, true, 1000, kPlayableTestRate);
    EXPECT_FALSE(empty.IsScheduled());
    empty.SetClip(&tone);
    empty.UpdateAudio(&Kit(), nullptr, true, 2000, kPlayableTestRate);
    EXPECT_TRUE(empty.IsScheduled());
}

// Pausing the application or the playable stops the channel; a clip playable takes no inputs.
TEST_F(AudioPlayables, AClipStopsWhenPausedAndRefusesInputs)
{
    AudioClip& tone = Tone(48000, 1.0);
    AudioClipPlayable& clip = ClipPlayable(&tone);
    AudioClipPlayable& other = ClipPlayable(&tone);
    EXPECT_EQ(Playable::Connect(&other, &clip, 0, -1), ConnectResult::kRefused);
    EXPECT_EQ(clip.GetInputCount(), 0);

    for (int how = 0; how < 2; ++how)
    {
        clip.UpdateAudio(&Kit(), nullptr, true, 1000, kPlayableTestRate);
        ASSERT_TRUE(clip.GetChannel().IsValid());
        if (how == 0)
            clip.OnApplicationPause(true);
        else
            clip.OnPlayStateChanged(kPlayStatePaused);
        EXPECT_FALSE(clip.GetChannel().IsValid()) << how;
        EXPECT_FALSE(clip.IsScheduled()) << how;
    }
}

// With a target the channel joins the source's update list: the source's volume and the walk's weight
// both reach the kit channel.
TEST_F(AudioPlayables, ATargetSourceUpdatesTheChannelsOfItsTree)
{
    NewListener();
    AudioSource& source = NewSource();
    source.SetupGroups();
    source.SetVolume(0.5f);
    AudioClip& tone = Tone(48000, 1.0);
    AudioMixerPlayable& mixer = Mixer();
    AudioClipPlayable& a = ClipPlayable(&tone, true);
    AudioClipPlayable& b = ClipPlayable(&tone, true);
    Feed(a, mixer, 0.25f);
    Feed(b, mixer, 0.75f);
    m_Output->SetSourcePlayable(&mixer);
    m_Output->SetTarget(&source);
    Apply(m_Manager->GetDSPClock());
    ASSERT_TRUE(a.GetChannel().IsValid());
    UntilLoaded(a.GetChannel()->GetSound());
    Frame();
    ASSERT_NE(a.GetChannel()->GetFMODChannel(), nullptr);
    EXPECT_FLOAT_EQ(KitVolume(a), 0.5f * 0.25f);
    EXPECT_FLOAT_EQ(KitVolume(b), 0.5f * 0.75f);
    audiokit::ChannelGroup* group = nullptr;
    a.GetChannel()->GetFMODChannel()->getChannelGroup(&group);
    EXPECT_EQ(group, a.GetChannelGroup());
}

// The mixer's unit: made on the first attachment and placed once however often it is attached; the
// walk's weight reaches its output connection; releasing without an audio manager leaves the kit alone.
TEST_F(AudioPlayables, TheMixerUnitCarriesTheWeight)
{
    AudioMixerPlayable& created = Mixer();
    ASSERT_TRUE(created.SetInputCount(3));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(created.GetInput(i).source, nullptr);
        EXPECT_EQ(created.GetInput(i).weight, 0.0f);
    }
    EXPECT_FALSE(created.GetAutoNormalize());
    ASSERT_TRUE(created.SetInputCount(0));

    AudioClip& tone = Tone(48000, 1.0);
    AudioMixerPlayable& top = Mixer();
    AudioMixerPlayable& inner = Mixer();
    AudioClipPlayable& other = ClipPlayable(&tone);
    AudioClipPlayable& a = ClipPlayable(&tone);
    AudioClipPlayable& b = ClipPlayable(&tone);
    Feed(inner, top, 0.3f);
    Feed(other, top, 0.7f);
    Feed(a, inner, 0.5f);
    Feed(b, inner, 0.5f);
    m_Output->SetSourcePlayable(&top);
    Apply(1024);
    ASSERT_NE(inner.GetDSP(), nullptr);
    ASSERT_NE(inner.GetConnection(), nullptr);
    float mix = 0.0f;
    inner.GetConnection()->getMix(&mix);
    EXPECT_FLOAT_EQ(mix, 0.3f);
    top.SetInputWeight(0, 0.6f);
    Apply(2048);
    inner.GetConnection()->getMix(&mix);
    EXPECT_FLOAT_EQ(mix, 0.6f);

    // Attached again, the unit leaves its chain first: one unit below the head, fed by both clip groups.
    audiokit::DSP* unit = inner.GetDSP();
    inner.AttachToGroup(&Kit());
    inner.AttachToGroup(&Kit());
    EXPECT_EQ(inner.GetDSP(), unit);
    audiokit::DSP* head = nullptr;
    inner.GetChannelGroup()->getDSPHead(&head);
    int count = 0;
    head->getNumInputs(&count);
    EXPECT_EQ(count, 1);
    audiokit::DSP* below = nullptr;
    head->getInput(0, &below, nullptr);
    EXPECT_EQ(below, unit);
    unit->getNumInputs(&count);
    EXPECT_EQ(count, 2);

    int unitReleases = 0;
    static int* s_UnitReleases = nullptr;
    s_UnitReleases = &unitReleases;
    audiokit::testing::SetReleaseObserver([](const char* name) {
        if (std::strcmp(name, "Mixer") == 0)
            ++*s_UnitReleases;
    });
    SetGameManager(kAudioManager, nullptr);
    inner.Release();
    SetGameManager(kAudioManager, m_Manager);
    EXPECT_EQ(unitReleases, 0);
    EXPECT_EQ(inner.GetDSP(), nullptr);
    top.Release();
    EXPECT_EQ(unitReleases, 1);
    // The unit left behind goes with the kit.
    unit->release();
}
