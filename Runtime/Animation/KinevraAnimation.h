#pragma once

#include "Runtime/Core/Modules/IAnimation.h"

// The animation module's answer to the engine's animation interface; one lives from the module's
// start-up to its shut-down. Objects that are no Animator (or no clip) get the answers of a module
// without the feature.
class KinevraAnimation final : public IAnimation
{
public:
    bool MatchBones(Object& animator, const uint32_t* boneHashes, int32_t count, uint16_t* indices) override;
    JobDoneFence* GetEvaluationFence(Object& animator) override;
    IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object* clip, void* target) override;
    void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator** evaluator) override;
};
