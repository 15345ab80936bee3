#pragma once

#include "Game/AI/CommandBrain.h"
#include "Game/Core/FloatRange.h"

// Closes to weapon range, may step closer for a better chance while keeping a drawn share of its range
// from the target, then attacks.

namespace Marrowtide
{
class ApproachTactic : public CommandBrain
{
    PLIMO_CLASS(ApproachTactic, CommandBrain)
public:
    void Ctor();

    void Attach(brenic::Ref<CombatBehaviour> agent_, brenic::Ref<Character> character,
                brenic::Ref<Character> target) override;
    bool Decide(brenic::Ref<Character> character, brenic::Ref<Character> target, int32_t points) override;

    brenic::Ref<FloatRange> keepAwayRange;
    float keepAwayFactor;
};
} // namespace Marrowtide
