#pragma once

#include "Runtime/Animation/Playables/AnimationPlayable.h"

#include <atomic>

namespace kinevra
{
struct ValueArrayWeight;
}

// Blends its weighted inputs into one pose: weights below a sum of 1 are completed with the defaults.
class AnimationMixerPlayable : public AnimationPlayable
{
public:
    ~AnimationMixerPlayable() override;
    PlayableTypeName GetPlayableType() const override
    {
        return {"PlimoEngine.Animations", "AnimationMixerPlayable"};
    }

    void EvaluateRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                            AnimationPassOutputHolder& output) override;
    void EvaluatePose(const AnimationBindingContext& context, const AnimationPassInput& input,
                      AnimationPassOutputHolder& output) override;
    void Bind(const AnimationBindingContext& context) override;
    void Unbind() override;

private:
    enum class Pass
    {
        kRootMotion,
        kPose,
    };
    void Mix(Pass pass, const AnimationBindingContext& context, const AnimationPassInput& input,
             AnimationPassOutputHolder& output);
    // The blend buffers, made for the context's layout on first need and kept, so frames allocate nothing.
    bool PrepareScratch(const AnimationBindingContext& context);
    void FreeScratch();

    AnimationPassOutput* m_Scratch = nullptr;
    kinevra::ValueArrayWeight* m_Weights = nullptr;
    const kinevra::ValueArrayConstant* m_ScratchConstant = nullptr;
    bool m_ScratchMotion = false;
    bool m_ScratchHuman = false;
    bool m_ScratchSingle = false;
};

// The mixer under each controller layer. Normal layout: input 0 the current state, 1 the next state, 2 the
// interruption pose; while an interruption shows: 0 the pose, 1 the next state, 2 the previous current.
class AnimationStateMachineMixerPlayable : public AnimationMixerPlayable
{
public:
    Playable* GetStateMixer(bool current) const;
    Playable* GetInterruptionPose() const;
    // Makes the next state current; rewiring never flags a topology change.
    void EndTransition();
    void BeginInterruption(bool reportFootIK);
    void UpdateInterruption(bool interrupted, bool reportFootIK);
    // Event gathering on job threads reads it while the main thread rewires between jobs.
    int32_t GetPoseIndex() const { return m_PoseIndex.load(std::memory_order_acquire); }

private:
    void Rewire(int32_t index, Playable* source);

    std::atomic<int32_t> m_PoseIndex{2};
};
