#pragma once

#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationOffsetPlayable.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/Animation/Playables/AnimationPosePlayable.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Core/Containers/DynamicArray.h"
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
    // The animator's state and pose steps are its batch work; none is registered until it has them.
    void CollectBatchCallbacks(dynamic_array<OutputBatchCallback>&) override {}
    void OnTopologyChanged() override { UpdateRegistration(); }
    void OnDestroy() override;

    Animator* GetTarget() const;
    void SetTarget(Animator* animator);
    // For the target while it is being destroyed: forgets it without looking it up (its own output list
    // goes with it), as a look-up then could load objects while the instance map is held.
    void ForgetDestroyedTarget();
    // Registers with the target's output list exactly while there is a target and a live source.
    void UpdateRegistration();

private:
    PPtr<Animator> m_Target;
    PPtr<Animator> m_Registered;
};
