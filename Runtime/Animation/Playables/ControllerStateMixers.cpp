/*
 * Carries out a state machine's requests on the playables that show its states. Each motion set
 * has one state-machine mixer, whose inputs are the mixers of the current and next side; their
 * inputs in turn are the clip leaves, followed by one last fallback input. Leaf calls resolve
 * motion set, side and input anew through GetMixer, Side and Leaf, so rewiring between calls is
 * picked up. A missing or differently typed playable on the way makes setters do nothing and
 * getters return a neutral value.
 */
#include "Runtime/Animation/Playables/ControllerStateMixers.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinevra/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinevra/StateMachine/StateMachineConstants.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"

#include <cstring>

ControllerStateMixers::ControllerStateMixers(
    uint32_t motionSetCount, const dynamic_array<AnimationClip*>& clips,
    const dynamic_array<const kinevra::ClipMuscleConstant*>& constants)
    : m_Mixers(kMemAnimation), m_Clips(clips), m_Constants(constants)
{
    // The slots start as null, and until SetMixer fills one, requests for that motion set have no
    // effect.
    m_Mixers.resize_initialized(motionSetCount, nullptr);
}

void ControllerStateMixers::SetMixer(uint32_t motionSet, AnimationStateMachineMixerPlayable* mixer)
{
    if (motionSet < m_Mixers.size())
        m_Mixers[motionSet] = mixer;
}

AnimationStateMachineMixerPlayable* ControllerStateMixers::GetMixer(uint32_t motionSet) const
{
    return motionSet < m_Mixers.size() ? m_Mixers[motionSet] : nullptr;
}

AnimationMixerPlayable* ControllerStateMixers::Side(uint32_t motionSet, int32_t side) const
{
    AnimationStateMachineMixerPlayable* mixer = GetMixer(motionSet);
    if (mixer == nullptr)
        return nullptr;
    // While an interruption shows, the pose takes input 0 and the frozen current state moves to input 2.
    const int32_t index = side == kinevra::kNextSide ? 1 : (mixer->GetPoseIndex() == 0 ? 2 : 0);
    // The cast gives null when the input is empty or holds another kind of playable, and callers
    // treat that as an absent side.
    return dynamic_cast<AnimationMixerPlayable*>(mixer->WalkInput(index));
}

AnimationClipPlayable* ControllerStateMixers::Leaf(uint32_t motionSet, int32_t side, uint32_t input) const
{
    AnimationMixerPlayable* mixer = Side(motionSet, side);
    return mixer != nullptr
               ? dynamic_cast<AnimationClipPlayable*>(mixer->WalkInput(static_cast<int32_t>(input)))
               : nullptr;
}

float ControllerStateMixers::ClipLength(const AnimationClipPlayable& leaf) const
{
    // The leaf's own constant comes first. Otherwise the clip is searched in m_Clips, and its
    // index is used in m_Constants, so the two arrays have to stay parallel. With neither, the
    // length is 1, which makes normalized time and seconds the same number.
    const kinevra::ClipMuscleConstant* constant = leaf.GetClipConstant();
    if (constant == nullptr)
    {
        AnimationClip* clip = leaf.GetClip();
        for (size_t i = 0; clip != nullptr && i < m_Clips.size(); ++i)
            if (m_Clips[i] == clip)
                constant = m_Constants[i];
    }
    return constant != nullptr ? constant->m_StopTime - constant->m_StartTime : 1.0f;
}

uint32_t ControllerStateMixers::GetLeafInputCount(uint32_t motionSet, int32_t side) const
{
    AnimationMixerPlayable* mixer = Side(motionSet, side);
    // The last input is the fallback and is not counted as a leaf: a side with 5 inputs reports 4
    // leaves, and one with a single input reports 0.
    const int32_t count = mixer != nullptr ? mixer->GetInputCount() - 1 : 0;
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

float ControllerStateMixers::GetLeafWeight(uint32_t motionSet, int32_t side, uint32_t input) const
{
    AnimationMixerPlayable* mixer = Side(motionSet, side);
    return mixer != nullptr ? mixer->GetInputWeight(static_cast<int32_t>(input)) : 0.0f;
}

void ControllerStateMixers::SetLeafWeight(uint32_t motionSet, int32_t side, uint32_t input, float weight)
{
    if (AnimationMixerPlayable* mixer = Side(motionSet, side))
        mixer->SetInputWeight(static_cast<int32_t>(input), weight);
}

void ControllerStateMixers::SetFallbackInUse(uint32_t motionSet, int32_t side, bool inUse)
{
    // Addresses the input that GetLeafInputCount leaves out. Its weight is either full or zero,
    // and the leaf weights are not touched.
    if (AnimationMixerPlayable* mixer = Side(motionSet, side))
        mixer->SetInputWeight(mixer->GetInputCount() - 1, inUse ? 1.0f : 0.0f);
}

// Writes inputs 0 and 1 directly and does not go through Side. While an interruption shows, the
// first weight therefore applies to the frozen pose on input 0 and not to the current state on
// input 2.
void ControllerStateMixers::SetSideWeights(uint32_t motionSet, float current, float next)
{
    if (AnimationStateMachineMixerPlayable* mixer = GetMixer(motionSet))
    {
        mixer->SetInputWeight(0, current);
        mixer->SetInputWeight(1, next);
    }
}

void ControllerStateMixers::ConnectLeaf(uint32_t motionSet, int32_t side, uint32_t input, uint32_t clipID)
{
    // An ID past the clip list clears the leaf's clip, so that it does not keep playing the
    // previous one.
    if (AnimationClipPlayable* leaf = Leaf(motionSet, side, input))
        leaf->SetClip(clipID < m_Clips.size() ? m_Clips[clipID] : nullptr);
}

void ControllerStateMixers::SetLeafSettings(uint32_t motionSet, int32_t side, uint32_t input,
                                            const kinevra::StateLeafSettings& settings)
{
    AnimationClipPlayable* leaf = Leaf(motionSet, side, input);
    if (leaf == nullptr)
        return;
    leaf->speed = settings.speed;
    leaf->mirror = settings.mirror;
    leaf->cycleOffset = settings.cycleOffset;
}

uint32_t ControllerStateMixers::GetLeafEvent(uint32_t motionSet, int32_t side, uint32_t input) const
{
    AnimationClipPlayable* leaf = Leaf(motionSet, side, input);
    return leaf != nullptr ? leaf->eventFlags : kinevra::kStateEventNone;
}

void ControllerStateMixers::SetLeafEvent(uint32_t motionSet, int32_t side, uint32_t input, uint32_t event)
{
    if (AnimationClipPlayable* leaf = Leaf(motionSet, side, input))
        leaf->SetEventFlags(event);
}

// Places a leaf at the time the state machine computed and records the state it plays for. The
// firstFrameState field goes from 0 to 1 on the first call and to 2 on the second, where it stays.
void ControllerStateMixers::SetLeafTime(uint32_t motionSet, int32_t side, uint32_t input,
                                        const kinevra::StateLeafTime& time)
{
    AnimationClipPlayable* leaf = Leaf(motionSet, side, input);
    if (leaf == nullptr)
        return;
    const float length = ClipLength(*leaf);
    // Normalized time is scaled to seconds and is not wrapped: 1.25 on a clip of 2 seconds gives
    // 2.5, so completed loops remain visible in the leaf's time.
    leaf->SetTime(static_cast<double>(time.normalizedTime * length));
    // A leaf whose time the state machine sets never advances itself: it has played from now on, so
    // that its clip's events are gathered.
    leaf->firstFrameState = leaf->firstFrameState == 0 ? 1 : 2;
    leaf->applyFootIK = time.ikOnFeet;
    leaf->writeDefaults = time.writeDefaultValues;
    // The state is dereferenced without a check, so a caller must supply one whenever the leaf
    // exists.
    const kinevra::StateConstant& state = *time.state;
    const float stateSpeed = state.m_Speed;
    const int32_t words[] = {static_cast<int32_t>(state.m_NameID), static_cast<int32_t>(state.m_PathID),
                             static_cast<int32_t>(state.m_FullPathID)};
    // The record is an array of 32-bit words with a fixed order that its readers depend on: three
    // state IDs, normalized time, duration, state speed, speed modifier, tag and loop flag.
    std::memcpy(&leaf->stateInfo.words[0], words, sizeof words);
    // Floats are stored by their bits and not converted: 1.0f becomes the word 1065353216, and a
    // reader has to copy the bits back the same way.
    std::memcpy(&leaf->stateInfo.words[3], &time.normalizedTime, sizeof(float));
    std::memcpy(&leaf->stateInfo.words[4], &time.duration, sizeof(float));
    std::memcpy(&leaf->stateInfo.words[5], &stateSpeed, sizeof(float));
    std::memcpy(&leaf->stateInfo.words[6], &time.speedModifier, sizeof(float));
    leaf->stateInfo.words[7] = static_cast<int32_t>(state.m_TagID);
    leaf->stateInfo.words[8] = state.m_Loop ? 1 : 0;
}

bool ControllerStateMixers::IsFrozen(uint32_t motionSet) const
{
    AnimationStateMachineMixerPlayable* mixer = GetMixer(motionSet);
    // Pose index 0 marks a shown interruption, the same test by which Side moves the current state
    // to input 2.
    return mixer != nullptr && mixer->GetPoseIndex() == 0;
}

void ControllerStateMixers::Freeze(uint32_t motionSet, bool ikOnFeet)
{
    if (AnimationStateMachineMixerPlayable* mixer = GetMixer(motionSet))
        mixer->UpdateInterruption(true, ikOnFeet);
}

void ControllerStateMixers::Rewire(uint32_t motionSet)
{
    if (AnimationStateMachineMixerPlayable* mixer = GetMixer(motionSet))
        mixer->EndTransition();
}

// Unlike the leaf methods, this takes a raw input index of the state-machine mixer and not a side,
// so the caller has to allow for an interruption itself.
void ControllerStateMixers::SyncLeafClips(uint32_t motionSet, int32_t input,
                                          const kinevra::StateConstant& state)
{
    AnimationStateMachineMixerPlayable* mixer = GetMixer(motionSet);
    AnimationMixerPlayable* side =
        mixer != nullptr ? dynamic_cast<AnimationMixerPlayable*>(mixer->WalkInput(input)) : nullptr;
    const kinevra::BlendTreeConstant* tree = kinevra::GetBlendTreeConstant(state, motionSet);
    if (side == nullptr || tree == nullptr)
        return;
    // Counts leaves separately from tree nodes, as nodes without a clip have no leaf. With node
    // clips none, 7, none, 3, leaf 0 gets clip 7 and leaf 1 gets clip 3.
    int32_t next = 0;
    for (uint32_t n = 0; n < tree->m_NodeCount && next < side->GetInputCount(); ++n)
    {
        const uint32_t clip = tree->m_NodeArray[n]->m_ClipID;
        if (clip == kinevra::kNoClip)
            continue;
        // The increment happens even when the input is not a clip leaf, which keeps later clips
        // paired with their own inputs.
        if (AnimationClipPlayable* leaf = dynamic_cast<AnimationClipPlayable*>(side->WalkInput(next++)))
            leaf->SetClip(clip < m_Clips.size() ? m_Clips[clip] : nullptr);
    }
}
