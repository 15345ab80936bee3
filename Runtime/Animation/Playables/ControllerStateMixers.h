#pragma once

#include "Runtime/Animation/Kinevra/StateMachine/StateMachineEvaluation.h"
#include "Runtime/Core/Containers/DynamicArray.h"

class AnimationClip;
class AnimationClipPlayable;
class AnimationMixerPlayable;
class AnimationStateMachineMixerPlayable;

// A controller layer's state mixers as its state machine sees them: per motion set, the state-machine
// mixer whose current side is input 0 (input 2 while an interruption pose shows) and whose next side is
// input 1, each a mixer of clip playables with a fallback pose last.
class ControllerStateMixers final : public kinevra::StateMachineMixers
{
public:
    // clips and constants are indexed by a leaf's clip ID and outlive this record.
    ControllerStateMixers(uint32_t motionSetCount, const dynamic_array<AnimationClip*>& clips,
                          const dynamic_array<const kinevra::ClipMuscleConstant*>& constants);

    void SetMixer(uint32_t motionSet, AnimationStateMachineMixerPlayable* mixer);
    AnimationStateMachineMixerPlayable* GetMixer(uint32_t motionSet) const;
    uint32_t GetMotionSetCount() const { return static_cast<uint32_t>(m_Mixers.size()); }

    uint32_t GetLeafInputCount(uint32_t motionSet, int32_t side) const override;
    float GetLeafWeight(uint32_t motionSet, int32_t side, uint32_t input) const override;
    void SetLeafWeight(uint32_t motionSet, int32_t side, uint32_t input, float weight) override;
    void SetFallbackInUse(uint32_t motionSet, int32_t side, bool inUse) override;
    void SetSideWeights(uint32_t motionSet, float current, float next) override;
    void ConnectLeaf(uint32_t motionSet, int32_t side, uint32_t input, uint32_t clipID) override;
    void SetLeafSettings(uint32_t motionSet, int32_t side, uint32_t input,
                         const kinevra::StateLeafSettings& settings) override;
    uint32_t GetLeafEvent(uint32_t motionSet, int32_t side, uint32_t input) const override;
    void SetLeafEvent(uint32_t motionSet, int32_t side, uint32_t input, uint32_t event) override;
    void SetLeafTime(uint32_t motionSet, int32_t side, uint32_t input,
                     const kinevra::StateLeafTime& time) override;
    bool IsFrozen(uint32_t motionSet) const override;
    void Freeze(uint32_t motionSet, bool ikOnFeet) override;
    void Rewire(uint32_t motionSet) override;
    // The clips of the state's leaves on the state mixer at that input of the motion set's state-machine
    // mixer, for a memory that did not come from this graph's own steps.
    void SyncLeafClips(uint32_t motionSet, int32_t input, const kinevra::StateConstant& state);

private:
    AnimationMixerPlayable* Side(uint32_t motionSet, int32_t side) const;
    AnimationClipPlayable* Leaf(uint32_t motionSet, int32_t side, uint32_t input) const;
    float ClipLength(const AnimationClipPlayable& leaf) const;

    dynamic_array<AnimationStateMachineMixerPlayable*> m_Mixers;
    const dynamic_array<AnimationClip*>& m_Clips;
    const dynamic_array<const kinevra::ClipMuscleConstant*>& m_Constants;
};
