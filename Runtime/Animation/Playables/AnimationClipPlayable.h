#pragma once

#include "Runtime/Animation/Animator/AnimatorInfo.h"
#include "Runtime/Animation/Kinevra/Clip/ClipEvaluation.h"
#include "Runtime/Animation/Kinevra/Clip/ClipMotion.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <cstdint>

class AnimationClip;

// Where a state's exit time stops its events, set by the controller's state machine.
struct ClipExitRecord
{
    // In state cycles.
    float normalizedExitTime = 0;
    float offset = 0;
    // The limit is in seconds already, not scaled by the clip length.
    bool absolute = false;
};

// The leaf of every animation graph: plays one clip at the playable's time, writing its values through its
// bindings, its root motion and, for humanoids, its muscle pose, and reporting the stretch of clip time it
// covered for the clip's events.
class AnimationClipPlayable : public AnimationPlayable
{
public:
    // eventFlags: the state machine's message codes; bit 1 entered, bit 2 exited, 128 nothing special.
    static constexpr uint32_t kEventsEntered = 1;
    static constexpr uint32_t kEventsExited = 2;
    static constexpr uint32_t kEventsPlain = 128;

    AnimationClipPlayable() { SetTag(kAnimationClipPlayableTag); }
    ~AnimationClipPlayable() override;
    PlayableTypeName GetPlayableType() const override
    {
        return {"PlimoEngine.Animations", "AnimationClipPlayable"};
    }

    AnimationClip* GetClip() const;
    // A different clip asks for a rebind of this playable and of the binding root above it.
    void SetClip(AnimationClip* clip);
    Object* GetAsset() const override;
    void SetEventFlags(uint32_t flags) override { eventFlags = flags; }
    bool GetApplyFootIK() const { return applyFootIK; }
    void SetApplyFootIK(bool apply) { applyFootIK = apply; }
    bool GetRemoveStartOffset() const { return removeStartOffset; }
    void SetRemoveStartOffset(bool remove) { removeStartOffset = remove; }

    void SetTime(double time) override;
    double AdvanceTime(double delta) override;
    void CollectClips(dynamic_array<AnimationClip*>& clips) override;
    void CollectClipPlayables(dynamic_array<Playable*>& playables) override;
    void Bind(const AnimationBindingContext& context) override;
    void Unbind() override;
    void EvaluateRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                            AnimationPassOutputHolder& holder) override;
    void EvaluatePose(const AnimationBindingContext& context, const AnimationPassInput& input,
                      AnimationPassOutputHolder& holder) override;
    void GatherAnimationEvents(dynamic_array<AnimationEventRange>& ranges, float weight) override;

    const kinevra::ClipMuscleConstant* GetClipConstant() const { return m_Constant; }
    float GetClipPreviousTime() const { return m_PreviousClipTime; }
    float GetEvaluatedCycleTime() const { return m_CycleTime; }
    bool HasHumanCurves() const { return m_HasHumanCurves; }
    bool HasMotionCurves() const { return m_HasMotionCurves; }

    // Written directly by the controller's state machine.
    float speed = 1.0f;
    bool mirror = false;
    float cycleOffset = 0;
    // Unbound values are left to the blends' defaults; false writes the current values into them.
    bool writeDefaults = true;
    // 0 never advanced by a non-zero step, 1 the first such advance, 2 later.
    int32_t firstFrameState = 0;
    uint32_t eventFlags = kEventsPlain;
    const ClipExitRecord* exitRecord = nullptr;
    AnimatorStateInfo stateInfo{};
    bool applyFootIK = true;
    bool removeStartOffset = false;

private:
    kinevra::MuscleClipInput MakeClipInput(const AnimationBindingContext& context) const;
    const kinevra::ValueArray* UnboundSource(const AnimationBindingContext& context,
                                             const AnimationPassInput& input) const;
    void PredictTarget(const AnimationBindingContext& context, const kinevra::MuscleClipInput& clipInput,
                       const AnimationRootMotionRequest& request, kinevra::MotionDeltaRecord& record);
    void FreeBoundState();

    PPtr<AnimationClip> m_Clip;
    const kinevra::ClipMuscleConstant* m_Constant = nullptr;
    const AnimationClipBindingEntry* m_Bindings = nullptr;
    kinevra::ClipEvaluationCache* m_ClipMemory = nullptr;
    kinevra::ClipValueBuffer* m_ClipOutput = nullptr;
    kinevra::MotionDeltaRecord* m_SavedMotion = nullptr;
    float m_CycleTime = 0;
    float m_PreviousClipTime = 0;
    bool m_HasHumanCurves = false;
    bool m_HasMotionCurves = false;
};

namespace kinevra
{
// target relative to root: an axis whose root scale is below 1e-9 in magnitude divides to 0.
xform ExpressInRootSpace(const xform& root, const xform& target);
} // namespace kinevra
