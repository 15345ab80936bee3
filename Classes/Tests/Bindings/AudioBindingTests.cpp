/*
 * Tests the audio bindings against native sources, clips, mixers, snapshots and playables without
 * needing any sound to be heard. Each test creates its native objects with the helpers below,
 * passes their managed wrappers to the bindings, and reads the result back through a getter, the
 * native object, the log or the raised exception. Much of the checking concerns order: whether a
 * warning is logged before a missing object raises, and whether a handle is checked before it is
 * used. Tests destroy the objects they create, and the one that switches audio off puts the
 * earlier state back.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Platform/Brenic/ClassRecord.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Mixer/AudioMixer.h"
#include "Runtime/Audio/Playables/AudioPlayables.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Creates a named engine object that belongs to no game object. Nothing here frees it, so the test
// has to pass it to DestroyImmediate.
template <typename T>
T& NewAsset(const char* name)
{
    T& object = *static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
    object.SetName(name);
    return object;
}

// Each source sits on a game object of its own, and the tests remove it by destroying that game
// object.
AudioSource& NewSource(const char* name)
{
    GameObject& gameObject = NewGameObject(name);
    return *static_cast<AudioSource*>(AddComponent(gameObject, AudioSource::GetClassTypeRecord()));
}

// Ties the graph to a scope, so it is destroyed even when a failed ASSERT leaves the test early.
struct AudioGraph
{
    PlayableGraph* graph = PlayableGraph::Create();
    ~AudioGraph() { PlayableGraph::Destroy(graph); }
};
} // namespace

// Walks one source through volume, clip and playback calls, then destroys it and checks how the
// same calls fail.
TEST(AudioBindings, SourceSettingsClipsAndPlayback)
{
    auto getVolume = BINDING("PlimoEngine.AudioSource::get_volume()", float (*)(ScriptingObjectPtr));
    auto setVolume =
        BINDING("PlimoEngine.AudioSource::set_volume(System.Single)", void (*)(ScriptingObjectPtr, float));
    auto setLoop =
        BINDING("PlimoEngine.AudioSource::set_loop(System.Boolean)", void (*)(ScriptingObjectPtr, bool));
    auto getTime = BINDING("PlimoEngine.AudioSource::get_time()", float (*)(ScriptingObjectPtr));
    auto getClip = BINDING("PlimoEngine.AudioSource::get_clip()", ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto setClip = BINDING("PlimoEngine.AudioSource::set_clip(PlimoEngine.AudioClip)",
                           void (*)(ScriptingObjectPtr, ScriptingObjectPtr));
    auto play =
        BINDING("PlimoEngine.AudioSource::Play(System.UInt64)", void (*)(ScriptingObjectPtr, uint64_t));
    auto stop = BINDING("PlimoEngine.AudioSource::Stop()", void (*)(ScriptingObjectPtr));
    auto isPlaying = BINDING("PlimoEngine.AudioSource::get_isPlaying()", bool (*)(ScriptingObjectPtr));
    auto length = BINDING("PlimoEngine.AudioClip::get_length()", float (*)(ScriptingObjectPtr));

    AudioSource& source = NewSource("Speaker");
    ScriptingObjectPtr self = Wrapper(&source);
    // Volume is clamped to 0 through 1 when set: 2.5 is stored as 1 and -1 as 0. Values inside the
    // range, both ends included, come back unchanged.
    const struct
    {
        float set;
        float stored;
    } volumes[] = {{0.5f, 0.5f}, {2.5f, 1.0f}, {-1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& v : volumes)
    {
        setVolume(self, v.set);
        EXPECT_EQ(getVolume(self), v.stored) << v.set;
    }
    setLoop(self, true);
    EXPECT_TRUE(source.GetLoop());
    EXPECT_EQ(getTime(self), 0.0f);

    AudioClip& clip = NewAsset<AudioClip>("Bell");
    // The clip holds no samples; its length is set by hand so that the getter has a known value to
    // return.
    clip.SetLength(2.5f);
    EXPECT_EQ(length(Wrapper(&clip)), 2.5f);
    EXPECT_EQ(getClip(self), nullptr);
    setClip(self, Wrapper(&clip));
    EXPECT_EQ(getClip(self), Wrapper(&clip));

    {
        // Without a running kit nothing plays, silently.
        LogCapture capture;
        // A delay of zero must not bring up the deprecation warning tested further down.
        play(self, 0);
        EXPECT_TRUE(capture.Entries().empty());
        EXPECT_FALSE(isPlaying(self));
    }
    // Assigning the clip the source already has must keep it, a case a setter could confuse with
    // replacing one clip by another.
    setClip(self, Wrapper(&clip));
    EXPECT_EQ(getClip(self), Wrapper(&clip));
    AudioClip& other = NewAsset<AudioClip>("Gong");
    setClip(self, Wrapper(&other));
    EXPECT_EQ(getClip(self), Wrapper(&other));
    // Null is a valid clip and empties the source rather than raising.
    setClip(self, nullptr);
    EXPECT_EQ(getClip(self), nullptr);
    {
        LogCapture capture;
        // Any delay other than zero logs the warning, here with the source as its context. The
        // source has no clip at this point, so the warning does not depend on having something to
        // play.
        play(self, 44100);
        EXPECT_TRUE(capture.Contains(
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
            kLogModeWarning));
        EXPECT_EQ(capture.Entries().at(0).instanceID, source.GetInstanceID());
    }
    stop(self);
    EXPECT_FALSE(isPlaying(self));

    // A destroyed source raises, after the delay warning with instance ID 0.
    DestroyImmediate(source.GetGameObjectPtr());
    LogCapture capture;
    // The wrapper is still held although its source is gone. One entry together with an exception
    // shows that the warning is written before the source is looked up; swapping those steps would
    // lose the warning.
    const Raised raised = RaisedBy([&] { play(self, 100); });
    EXPECT_EQ(raised.type, "System.NullReferenceException");
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].instanceID, 0);
    EXPECT_EQ(RaisedBy([&] { getVolume(nullptr); }).type, "System.NullReferenceException");
    DestroyImmediate(&clip);
    DestroyImmediate(&other);
}

// Infinite and NaN pitches are turned away with a warning before the source is looked up, so they
// behave the same for a live, destroyed or null source.
TEST(AudioBindings, PitchesThatAreNoNumbersAreReportedAndNeverRaise)
{
    auto setPitch =
        BINDING("PlimoEngine.AudioSource::set_pitch(System.Single)", void (*)(ScriptingObjectPtr, float));
    AudioSource& source = NewSource("Pitched");
    ScriptingObjectPtr self = Wrapper(&source);
    const int32_t id = source.GetInstanceID();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const char* const kInfinite = "Attempt to set pitch to infinite value from script ignored!";
    const char* const kNaN = "Attempt to set pitch to NaN value from script ignored!";

    // Gives the source a known pitch, so the loop can tell a refused value from one that was
    // stored.
    setPitch(self, 1.5f);
    EXPECT_EQ(source.GetPitch(), 1.5f);
    struct Case
    {
        float pitch;
        const char* message;
    };
    // Both infinities share one message, while NaN has its own and needs its own test, as it
    // compares unequal even to itself.
    const Case cases[] = {{inf, kInfinite}, {-inf, kInfinite}, {nan, kNaN}};
    for (const Case& c : cases)
    {
        LogCapture capture;
        setPitch(self, c.pitch);
        ASSERT_EQ(capture.Entries().size(), 1u) << c.message;
        EXPECT_EQ(capture.Entries()[0].message, c.message);
        EXPECT_EQ(capture.Entries()[0].mode, kLogModeWarning);
        EXPECT_EQ(capture.Entries()[0].instanceID, id);
        EXPECT_EQ(source.GetPitch(), 1.5f);
    }

    DestroyImmediate(source.GetGameObjectPtr());
    // Covers a wrapper whose source was destroyed as well as no wrapper at all.
    for (ScriptingObjectPtr gone : {self, static_cast<ScriptingObjectPtr>(nullptr)})
    {
        LogCapture capture;
        // Nothing is raised although there is no source, because the value is refused first.
        EXPECT_EQ(RaisedBy([&] { setPitch(gone, inf); }).type, "");
        EXPECT_EQ(RaisedBy([&] { setPitch(gone, nan); }).type, "");
        ASSERT_EQ(capture.Entries().size(), 2u);
        // With no source to name, the warning carries instance ID 0 where the live source above
        // gave its own.
        EXPECT_EQ(capture.Entries()[0].instanceID, 0);
        EXPECT_EQ(capture.Entries()[1].message, kNaN);
        // A finite pitch passes the value check and reaches the lookup, which is where the missing
        // source raises.
        EXPECT_EQ(RaisedBy([&] { setPitch(gone, 1.0f); }).type, "System.NullReferenceException");
    }
}

// Forces audio off and checks that volume and snapshot calls are ignored quietly, yet a null
// snapshot still raises.
TEST(AudioBindings, ListenerVolumeAndSnapshotTransitionWhileAudioIsDisabled)
{
    auto setVolume = BINDING("PlimoEngine.AudioListener::set_volume(System.Single)", void (*)(float));
    auto transition = BINDING("PlimoEngine.Audio.AudioMixerSnapshot::TransitionTo(System.Single)",
                              void (*)(ScriptingObjectPtr, float));
    // With audio switched off the volume goes nowhere and nothing fails.
    AudioManager* manager = GetAudioManagerPtr();
    // Having no manager counts as audio being disabled. The value is only used for the restore at
    // the end, which is skipped in that case.
    const bool wasDisabled = manager == nullptr || manager->IsAudioDisabled();
    if (manager != nullptr)
        manager->SetDisableAudio(true);
    // There is nothing to read back; the call only has to return normally.
    setVolume(0.5f);

    AudioMixer& mixer = NewAsset<AudioMixer>("Mixer");
    AudioMixerSnapshot& snapshot = NewAsset<AudioMixerSnapshot>("Calm");
    // The snapshot needs its mixer, so that an ignored transition is due to the disabled audio and
    // not to a missing mixer.
    snapshot.SetAudioMixer(&mixer);
    {
        LogCapture capture;
        transition(Wrapper(&snapshot), 1.0f);
        EXPECT_TRUE(capture.Entries().empty());
        // Still 0, so the transition was dropped rather than noted down for later.
        EXPECT_EQ(mixer.GetTargetSnapshot(), 0);
    }
    // The null check comes before the check for disabled audio; the other way round this call
    // would return silently.
    EXPECT_EQ(RaisedBy([&] { transition(nullptr, 1.0f); }).type, "System.NullReferenceException");
    DestroyImmediate(&snapshot);
    DestroyImmediate(&mixer);
    // The manager is shared with other tests, so it gets back the state found at the start.
    if (manager != nullptr)
        manager->SetDisableAudio(wasDisabled);
}

// Builds one graph with a clip playable, two mixers and an audio output, checking that each setter
// is seen by its getter and that default handles are refused.
TEST(AudioPlayableBindings, ClipAndMixerPlayablesAndTheAudioOutput)
{
    // Structures the managed signature takes by reference, marked with &, arrive as plain
    // pointers. The function pointer type has to match that, since the lookup by string cannot
    // check it.
    auto create =
        BINDING("PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_InternalCreateAudioClipPlayable("
                "PlimoEngine.Playables.PlayableGraph&,PlimoEngine.AudioClip,System.Boolean,"
                "PlimoEngine.Playables.PlayableHandle&)",
                bool (*)(PlayableGraphHandle*, ScriptingObjectPtr, bool, PlayableHandle*));
    auto getClip = BINDING("PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_GetClipInternal("
                           "PlimoEngine.Playables.PlayableHandle&)",
                           ScriptingObjectPtr(*)(PlayableHandle*));
    auto setClip = BINDING("PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_SetClipInternal("
                           "PlimoEngine.Playables.PlayableHandle&,PlimoEngine.AudioClip)",
                           void (*)(PlayableHandle*, ScriptingObjectPtr));
    auto getLooped = BINDING("PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_GetLoopedInternal("
                             "PlimoEngine.Playables.PlayableHandle&)",
                             bool (*)(PlayableHandle*));
    auto setLooped = BINDING("PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_SetLoopedInternal("
                             "PlimoEngine.Playables.PlayableHandle&,System.Boolean)",
                             void (*)(PlayableHandle*, bool));
    auto isPlaying = BINDING("PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_GetIsPlayingInternal("
                             "PlimoEngine.Playables.PlayableHandle&)",
                             bool (*)(PlayableHandle*));
    auto getStart = BINDING("PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_GetStartDelayInternal("
                            "PlimoEngine.Playables.PlayableHandle&)",
                            double (*)(PlayableHandle*));
    auto setStart = BINDING("PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_SetStartDelayInternal("
                            "PlimoEngine.Playables.PlayableHandle&,System.Double)",
                            void (*)(PlayableHandle*, double));
    auto getPause = BINDING("PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_GetPauseDelayInternal("
                            "PlimoEngine.Playables.PlayableHandle&)",
                            double (*)(PlayableHandle*));
    auto setPause = BINDING("PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_SetPauseDelayInternal("
                            "PlimoEngine.Playables.PlayableHandle&,System.Double)",
                            void (*)(PlayableHandle*, double));
    auto validateType = BINDING("PlimoEngine.Audio.AudioClipPlayable::INTERNAL_CALL_ValidateType("
                                "PlimoEngine.Playables.PlayableHandle&)",
                                bool (*)(PlayableHandle*));
    auto createMixer =
        BINDING("PlimoEngine.Audio.AudioMixerPlayable::INTERNAL_CALL_CreateAudioMixerPlayableInternal("
                "PlimoEngine.Playables.PlayableGraph&,System.Int32,System.Boolean,"
                "PlimoEngine.Playables.PlayableHandle&)",
                bool (*)(PlayableGraphHandle*, int32_t, bool, PlayableHandle*));
    auto getNormalize =
        BINDING("PlimoEngine.Audio.AudioMixerPlayable::INTERNAL_CALL_GetAutoNormalizeInternal("
                "PlimoEngine.Playables.PlayableHandle&)",
                bool (*)(PlayableHandle*));
    auto setNormalize =
        BINDING("PlimoEngine.Audio.AudioMixerPlayable::INTERNAL_CALL_SetAutoNormalizeInternal("
                "PlimoEngine.Playables.PlayableHandle&,System.Boolean)",
                void (*)(PlayableHandle*, bool));
    auto createOutput =
        BINDING("PlimoEngine.Playables.AudioPlayableGraphExtensions::"
                "INTERNAL_CALL_InternalCreateAudioOutput(PlimoEngine.Playables.PlayableGraph&,"
                "System.String,PlimoEngine.Playables.PlayableOutputHandle&)",
                bool (*)(PlayableGraphHandle*, ScriptingStringPtr, PlayableOutputHandle*));
    auto getTarget = BINDING("PlimoEngine.Audio.AudioPlayableOutput::INTERNAL_CALL_InternalGetTarget("
                             "PlimoEngine.Playables.PlayableOutputHandle&)",
                             ScriptingObjectPtr(*)(PlayableOutputHandle*));
    auto setTarget = BINDING("PlimoEngine.Audio.AudioPlayableOutput::INTERNAL_CALL_InternalSetTarget("
                             "PlimoEngine.Playables.PlayableOutputHandle&,PlimoEngine.AudioSource)",
                             void (*)(PlayableOutputHandle*, ScriptingObjectPtr));

    // The graph is destroyed when the fixture leaves scope, after the source and clip have been
    // destroyed at the end of the test.
    AudioGraph fixture;
    PlayableGraphHandle graph = fixture.graph->GetHandle();
    AudioClip& clip = NewAsset<AudioClip>("Loop");
    PlayableHandle clipHandle{nullptr, 0};
    // The binding returns success and hands over the new playable through the last argument, so
    // the handle is only meaningful when this is true.
    ASSERT_TRUE(create(&graph, Wrapper(&clip), true, &clipHandle));
    EXPECT_EQ(getClip(&clipHandle), Wrapper(&clip));
    EXPECT_TRUE(getLooped(&clipHandle));
    setLooped(&clipHandle, false);
    EXPECT_FALSE(getLooped(&clipHandle));
    EXPECT_FALSE(isPlaying(&clipHandle));
    // Both delays are exact in binary, so they can be compared for equality after the round trip.
    setStart(&clipHandle, 0.25);
    setPause(&clipHandle, 3.5);
    EXPECT_EQ(getStart(&clipHandle), 0.25);
    EXPECT_EQ(getPause(&clipHandle), 3.5);
    setClip(&clipHandle, nullptr);
    EXPECT_EQ(getClip(&clipHandle), nullptr);
    // Removing the clip leaves the playable and its type as they were.
    EXPECT_TRUE(validateType(&clipHandle));

    PlayableHandle mixerHandle{nullptr, 0};
    ASSERT_TRUE(createMixer(&graph, 2, false, &mixerHandle));
    // A valid handle to a mixer is not enough: the check is for the clip playable type, not merely
    // for a live playable.
    EXPECT_FALSE(validateType(&mixerHandle));
    EXPECT_FALSE(getNormalize(&mixerHandle));
    setNormalize(&mixerHandle, true);
    EXPECT_TRUE(getNormalize(&mixerHandle));
    // Playables are numbered in the order they were created, so the clip is 0 and this mixer is 1.
    // The requested two inputs already exist with nothing connected to them.
    EXPECT_EQ(fixture.graph->GetPlayable(1)->GetInputCount(), 2);
    // A negative count raises after the playable was made: it stays in the graph.
    PlayableHandle negative{nullptr, 0};
    const Raised raised = RaisedBy([&] { createMixer(&graph, -1, true, &negative); });
    EXPECT_EQ(raised.type, "System.ArgumentException");
    EXPECT_EQ(raised.message, "Playable Input Count cannot be a negative number.");
    // Clip, first mixer and the mixer whose call raised make three. The handle was also filled in
    // before the exception, so a caller that catches it still holds a valid playable.
    EXPECT_EQ(fixture.graph->GetPlayableCount(), 3u);
    EXPECT_TRUE(negative.IsValid());

    PlayableOutputHandle output{nullptr, 0};
    ASSERT_TRUE(createOutput(&graph, Text("Music"), &output));
    // The output keeps a hash of its name, computed over the five characters without the
    // terminator.
    EXPECT_EQ(fixture.graph->GetOutput(0)->GetNameHash(), ComputeCRC32("Music", 5));
    // A new output has no target until one is set.
    EXPECT_EQ(getTarget(&output), nullptr);
    AudioSource& source = NewSource("Out");
    setTarget(&output, Wrapper(&source));
    EXPECT_EQ(getTarget(&output), Wrapper(&source));
    setTarget(&output, nullptr);
    // Read from the native output, because a null result from the getter could also mean a target
    // that no longer exists. An ID of 0 shows that the target was really cleared.
    EXPECT_EQ(static_cast<AudioPlayableOutput*>(fixture.graph->GetOutput(0))->GetTargetInstanceID(), 0);

    // The handle checks come first.
    PlayableHandle defaultHandle{nullptr, 0};
    // The exception type depends on the kind of handle: a default playable handle gives an
    // argument error, while default graph and output handles give an invalid operation.
    EXPECT_EQ(RaisedBy([&] { getLooped(&defaultHandle); }).type, "System.ArgumentException");
    PlayableGraphHandle defaultGraph{nullptr, 0};
    // The other arguments are usable, so the default graph is the only thing that can raise here.
    EXPECT_EQ(RaisedBy([&] { createOutput(&defaultGraph, Text("x"), &output); }).type,
              "System.InvalidOperationException");
    PlayableOutputHandle defaultOutput{nullptr, 0};
    EXPECT_EQ(RaisedBy([&] { getTarget(&defaultOutput); }).type, "System.InvalidOperationException");
    DestroyImmediate(source.GetGameObjectPtr());
    DestroyImmediate(&clip);
}

// The wrapper class must follow the native type. Code that casts a wrapper to its specific managed
// class relies on this, and a wrapper of a more general class would break it.
TEST(AudioBindings, AudioObjectsAreWrappedByTheirOwnClasses)
{
    AudioSource& source = NewSource("Wrapped");
    AudioClip& clip = NewAsset<AudioClip>("Wrapped");
    AudioMixerSnapshot& snapshot = NewAsset<AudioMixerSnapshot>("Wrapped");
    EXPECT_EQ(ScriptingObjectGetClass(Wrapper(&source)), brenic::ClassOf<PlimoEngine::AudioSource>());
    EXPECT_EQ(ScriptingObjectGetClass(Wrapper(&clip)), brenic::ClassOf<PlimoEngine::AudioClip>());
    // The snapshot class lives in the nested Audio namespace, unlike the source and clip, so its
    // lookup has to use that namespace too.
    EXPECT_EQ(ScriptingObjectGetClass(Wrapper(&snapshot)),
              brenic::ClassOf<PlimoEngine::Audio::AudioMixerSnapshot>());
    DestroyImmediate(source.GetGameObjectPtr());
    DestroyImmediate(&clip);
    DestroyImmediate(&snapshot);
}
