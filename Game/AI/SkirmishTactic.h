#pragma once

#include "Game/AI/CommandBrain.h"
#include "Game/Core/FloatRange.h"

// Keeps moving between fallback points of the scene's point set, attacks what is in range and, when
// wounded below a drawn share of its health, queues the walk back to its point after attacking.

namespace Marrowtide
{
class SkirmishTactic : public CommandBrain
{
    PLIMO_CLASS(SkirmishTactic, CommandBrain)
public:
    void Ctor();

    void Attach(brenic::Ref<CombatBehaviour> agent_, brenic::Ref<Character> character,
                brenic::Ref<Character> target) override;
    // False while the target is beyond the engagement radius.
    bool BeginTurn(brenic::Ref<Character> character, brenic::Ref<Character> target) override;
    bool Decide(brenic::Ref<Character> character, brenic::Ref<Character> target, int32_t points) override;

    bool useFirstSet;
    brenic::Ref<FloatRange> retreatRange;
    PlimoEngine::Vector3 fallbackPoint;
    float retreatThreshold;

private:
    PlimoEngine::Vector3 PickFallbackPoint(brenic::Ref<Character> character, brenic::Ref<Character> target);
};
} // namespace Marrowtide
