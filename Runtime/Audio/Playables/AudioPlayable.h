#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Audio/Manager/AudioKitCall.h"
#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class AudioPlayable;
class AudioSource;

// The log lines of the audio playables name these sources and their fixed line numbers, whatever our
// own files and lines.
#define AUDIO_PLAYABLE_PATH "Runtime/Audio/Director/AudioPlayable"
#define AUDIO_PLAYABLE_OUTPUT_PATH "Runtime/Audio/Director/AudioPlayableOutput"
#define AUDIO_CLIP_PLAYABLE_PATH "Runtime/Audio/Director/AudioClipPlayable"
#define AUDIO_MIXER_PLAYABLE_PATH "Runtime/Audio/Director/AudioMixerPlayable"
#define AUDIO_PLAYABLE_CALL(path, line, text, expression) LogAudioKitFailure((expression), path, line, text)

// What a walk over an output's tree carries from a playable to its inputs.
struct AudioTraversalState
{
    AudioSource* target;
    audiokit::System* system;
    Playable* playable;
    // The nearest audio playable above, null at the root.
    AudioPlayable* ancestor;
    // The one input to follow, -1 for all.
    int32_t port;
    // The product of the connection weights below the nearest audio ancestor.
    float localWeight;
    // The weight given to the playable's group as its audibility.
    float chainWeight;
    // The path passed a node with more than one input since the nearest audio ancestor.
    bool throughMixing;
    bool regroup;
    bool playing;
    uint64_t audioClock;
    uint32_t sampleRate;
    // Groups a regroup gave up, released once the whole tree has moved; null outside a regroup.
    dynamic_array<audiokit::ChannelGroup*>* discard;
};

typedef void (*AudioTraversalCallback)(AudioPlayable& playable, const AudioTraversalState& state);
// Calls pre on every audio playable before its inputs and post after them; playables of other kinds are
// walked through, their weights multiplied into the path.
void AudioTraversal(AudioTraversalCallback pre, AudioTraversalCallback post, const AudioTraversalState& state);

// The user data of a group made for playables says whether the playables in it must re-attach.
enum : uintptr_t
{
    kChannelGroupRefreshCleared = 0,
    kChannelGroupRefreshRequired = 1,
};

// A playable whose sound goes through a kit channel group: its own, or its nearest audio ancestor's
// when nothing is mixed in between.
class AudioPlayable : public Playable
{
public:
    AudioPlayable() : Playable(kPlayableKindAudio) {}

    // Audio playables never call scripts.
    bool CanRunMultithreaded() override { return true; }
    // Their own class, and the core "Playable" class too.
    bool IsPlayableOfType(const PlayableTypeName& type) const override;
    void Release() override;
    // Takes the subtree's sound out of the groups it used, releasing those it made.
    void DisconnectOutput(int32_t index) override;

    virtual void AttachToGroup(audiokit::System* /*system*/) {}
    virtual void UpdateAudio(audiokit::System* /*system*/, AudioSource* /*target*/, bool /*playing*/,
                             uint64_t /*audioClock*/, uint32_t /*sampleRate*/)
    {
    }
    virtual void AcquireConnection(audiokit::System* /*system*/) {}
    virtual void ResetConnection(audiokit::System* /*system*/) {}
    virtual void DetachFromGroup(audiokit::System* /*system*/) {}
    virtual void SetChainWeight(float weight) = 0;

    audiokit::ChannelGroup* GetChannelGroup() const { return m_ChannelGroup; }
    bool OwnsChannelGroup() const { return m_OwnsGroup; }
    bool AudibilityApplies() const { return m_AudibilityApplies; }

    // The callbacks of the output's walks.
    static void AssignChannelGroup(AudioPlayable& playable, const AudioTraversalState& state);
    static void FinishGroupAssignment(AudioPlayable& playable, const AudioTraversalState& state);
    static void ApplyAudioWeights(AudioPlayable& playable, const AudioTraversalState& state);
    static void AcquireConnectionStep(AudioPlayable& playable, const AudioTraversalState& state);
    static void UpdateAudioStep(AudioPlayable& playable, const AudioTraversalState& state);

protected:
    audiokit::ChannelGroup* m_ChannelGroup = nullptr;
    bool m_OwnsGroup = false;
    bool m_AudibilityApplies = false;

private:
    static void DetachFromGroupStep(AudioPlayable& playable, const AudioTraversalState& state);
    static void ReleaseDetachedGroup(AudioPlayable& playable, const AudioTraversalState& state);
};

// The running kit's system, null without an audio manager or with audio off.
audiokit::System* AudioPlayableKitSystem();
// Sets the mix of the connection from the group's head to what it feeds: 0 mutes the group's output.
void SetGroupOutputMix(audiokit::ChannelGroup* group, float mix);
