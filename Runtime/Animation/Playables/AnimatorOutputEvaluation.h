#pragma once

#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/Animation/Playables/HandleNode.h"

// The loop by which an animator evaluates the playables fed into its outputs, once per pass: a single
// output at full weight writes the animator's result itself, several are evaluated one by one into a
// temporary output and blended into the result in list order.
struct AnimatorOutputEntry
{
    float weight;
    PlayableHandle playable;
};

// What the animator's bindings fix for the passes.
struct AnimatorEvaluationConstant
{
    const AnimationBindingContext* context = nullptr;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
    bool hasRootTransform = false;
    bool hasRootMotion = false;
    bool isHuman = false;
    bool singleHumanPose = false;
};

// One pass's state: the input handed to the playables and which values the animator binds in it.
struct AnimatorEvaluationState
{
    AnimationPassInput input;
    // Null: every value is bound.
    const kinevra::ValueArrayMask* bindingMask = nullptr;
    // The animator has an extra root-motion float value.
    bool extraValue = false;
    uint32_t reference = 0;
    uint8_t footIK = 0;
};

struct AnimatorEvaluationResult
{
    AnimationPassOutput* output = nullptr;
    uint32_t reference = 0;
};

struct AnimatorPassSteps
{
    using Prepare = void (*)(const AnimatorEvaluationConstant&, AnimationPlayable&);
    using Around = void (*)(const AnimatorEvaluationConstant&, AnimatorEvaluationState&,
                            AnimationPassOutput&);
    using Blend = void (*)(AnimatorEvaluationResult&, const AnimatorEvaluationConstant&,
                           AnimatorEvaluationState&, AnimationPassOutput&, float);
    using Evaluate = void (AnimationPlayable::*)(const AnimationBindingContext&, const AnimationPassInput&,
                                                 AnimationPassOutputHolder&);
    Prepare prepare;
    Around begin;
    Blend blend;
    Around end;
    Evaluate evaluate;
};

const AnimatorPassSteps& GetRootMotionPassSteps();
const AnimatorPassSteps& GetPosePassSteps();

void EvaluateAnimatorOutputs(const AnimatorEvaluationConstant& constant, const AnimatorOutputEntry* outputs,
                             size_t outputCount, AnimatorEvaluationState& state,
                             AnimatorEvaluationResult& result, const AnimatorPassSteps& steps);

// Binds what is stale or unbound, then walks the inputs; a playable already prepared that does not ask
// again keeps its inputs unvisited (the caller decides whether to walk at all).
void PreparePlayableTree(AnimationPlayable& playable, const AnimatorEvaluationConstant& constant);
bool PlayableNeedsPreparation(const AnimationPlayable& playable);

// Copies the default of every value the pass binds and the evaluation left unwritten.
void FillUnwrittenDefaults(const AnimatorEvaluationConstant& constant, const AnimatorEvaluationState& state,
                           AnimationPassOutput& target);
