#pragma once

#include "Runtime/Animation/Playables/AnimationPlayable.h"

// Replays a pose captured from the output of a pass.
class AnimationPosePlayable : public AnimationPlayable
{
public:
    ~AnimationPosePlayable() override;

    void EvaluateRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                            AnimationPassOutputHolder& output) override;
    void EvaluatePose(const AnimationBindingContext& context, const AnimationPassInput& input,
                      AnimationPassOutputHolder& output) override;
    // Captures only when a capture was requested, once per request.
    void CapturePoses(const AnimationBindingContext& context, const AnimationPassOutput* output) override;
    void Bind(const AnimationBindingContext& context) override;
    void Unbind() override;

    const AnimationPassOutput* GetCapturedOutput() const { return m_Captured; }

    bool captureRequested = false;
    bool reportFootIK = false;

private:
    AnimationPassOutput* m_Captured = nullptr;
};
