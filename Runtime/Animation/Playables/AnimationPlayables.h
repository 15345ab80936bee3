#pragma once

#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationOffsetPlayable.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/Animation/Playables/AnimationPosePlayable.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Core/Containers/DynamicArray.h"

#include <atomic>
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <cstdint>

class Animator;

// Sends a graph's pose to an animator.
class AnimationPlayableOutput : public PlayableOutput
{
public:
    explicit AnimationPlayableOutput(uint32_t nameHash) : PlayableOutput(nameHash, kPlayableKindAnimation) {}
    PlayableTypeName GetPlayableOutputType() const override
    {
        return {"PlimoEngine.Animations", "AnimationPlayableOutput"};
    }
    // The animator's state step, then its pose step, at the stages its update mode asks for.
    void CollectBatchCallbacks(dynamic_array<OutputBatchCallback>& callbacks) override;
    void OnTopologyChanged() override { UpdateRegistration(); }
    // The animator checks the tree it plays each frame, and rebinds one whose shape changed. Binding
    // reaches objects and scripts: off the main thread the check waits for the state step of its stage.
    void OnPrepareFrame(const PlayableFrameInfo& frame) override;
    void RunPendingCheck();
    void OnDestroy() override;

    // A new source or port re-registers the output, so that its animator's entry reads the new source.
    bool SetSourcePlayable(Playable* playable) override;
    void SetSourceInputPort(int32_t port) override;

    Animator* GetTarget() const;
    void SetTarget(Animator* animator);
    // For the target while it is being destroyed: forgets it without looking it up (its own output list
    // goes with it), as a look-up then could load objects while the instance map is held.
    void ForgetDestroyedTarget();
    // Registers with the target's output list exactly while there is a target and a live source.
    void UpdateRegistration();
    void Unregister();
    // The director stages of the state and the pose step for an update mode.
    static void GetBatchStages(int32_t updateMode, bool playing, int32_t& stateStage, int32_t& poseStage);

private:
    PPtr<Animator> m_Target;
    PPtr<Animator> m_Registered;
    std::atomic<bool> m_CheckPending{false};
};
