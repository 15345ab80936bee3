/*
 * Brings the audio kit in line with graphs evaluated since the last pass. OnApplyFMOD takes a
 * batch of outputs, skips those with a zero audio clock and hands the others to Apply, which walks
 * the source's tree with the AudioPlayable callbacks. A tree marked for refresh is first regrouped
 * by two extra walks, then gets the usual update walk. Clock, sample rate and refresh mark are
 * reset afterwards, so they count for one pass.
 */
#include "Runtime/Audio/Playables/AudioPlayableOutput.h"

#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Playables/AudioPlayable.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

AudioSource* AudioPlayableOutput::GetTarget() const
{
    return PPtr<AudioSource>(m_Target);
}

void AudioPlayableOutput::SetTarget(const AudioSource* source)
{
    // Clearing the target stores ID 0 and, like setting one, asks for a refresh.
    SetTargetInstanceID(source != nullptr ? source->GetInstanceID() : 0);
}

void AudioPlayableOutput::Apply(audiokit::System* system)
{
    Playable* source = GetSourcePlayable();
    PlayableGraph* graph = GetGraph();
    // A source the latest evaluation did not prepare has nothing new to apply.
    if (source == nullptr || graph == nullptr || source->GetLastFrame() != graph->GetFrameNumber())
        return;
    // A graph on the manual time source counts as not playing, even while it and its source are in
    // the playing state.
    const bool playing = IsPlayModeActive() && graph->IsPlaying() && graph->GetTimeSource() != kTimeSourceManual &&
                         source->GetPlayState() == kPlayStatePlaying;
    AudioSource* target = GetTarget();
    AudioTraversalState state{target, system, source, nullptr, GetSourceInputPort(), 1.0f, 1.0f, true, false,
                              playing, m_AudioClock, m_SampleRate, nullptr};
    if (m_Refresh)
    {
        dynamic_array<audiokit::ChannelGroup*> discard(kMemTempAlloc);
        state.regroup = true;
        state.discard = &discard;
        if (target != nullptr)
            if (AudioManager* manager = GetAudioManagerPtr())
                manager->AddAudioSource(*target);
        AudioTraversal(&AudioPlayable::AssignChannelGroup, &AudioPlayable::FinishGroupAssignment, state);
        AudioTraversal(&AudioPlayable::AcquireConnectionStep, &AudioPlayable::ApplyAudioWeights, state);
        for (audiokit::ChannelGroup* group : discard)
            AUDIO_PLAYABLE_CALL(AUDIO_PLAYABLE_OUTPUT_PATH, 99, "discardGroups[i]->release()", group->release());
        state.regroup = false;
        // The list ends with this block, so the last walk must not carry a pointer to it.
        state.discard = nullptr;
    }
    AudioTraversal(&AudioPlayable::UpdateAudioStep, &AudioPlayable::ApplyAudioWeights, state);
}

void AudioPlayableOutput::OnApplyFMOD(PlayableOutput* const* outputs, size_t count)
{
    audiokit::System* system = AudioPlayableKitSystem();
    if (system == nullptr)
    {
        LogReport(kLogModeError, 0, "AudioPlayableOutput::OnApplyFMOD: Could not get FMOD System.");
        return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        AudioPlayableOutput& output = *static_cast<AudioPlayableOutput*>(outputs[i]);
        // A zero clock stands for an output that no evaluation prepared since the last pass.
        if (output.m_AudioClock != 0)
            output.Apply(system);
        output.m_AudioClock = 0;
        output.m_SampleRate = 0;
        output.m_Refresh = false;
    }
}
