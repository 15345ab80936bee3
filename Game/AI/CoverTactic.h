#pragma once

#include "Game/AI/CommandBrain.h"
#include "Game/Core/FloatRange.h"

// Moves behind a cover near the target that an ally already holds and shoots from there; without one it
// closes to range and looks for a better shot, keeping a drawn share of its range from the target.

namespace Marrowtide
{
class CoverZone;

class CoverTactic : public CommandBrain
{
    PLIMO_CLASS(CoverTactic, CommandBrain)
public:
    void Ctor();

    void Attach(brenic::Ref<CombatBehaviour> agent_, brenic::Ref<Character> character,
                brenic::Ref<Character> target) override;
    // Re-evaluates the cover; always true.
    bool BeginTurn(brenic::Ref<Character> character, brenic::Ref<Character> target) override;
    bool Decide(brenic::Ref<Character> character, brenic::Ref<Character> target, int32_t points) override;

    bool IsCoverTakenByAlly(brenic::Ref<CoverZone> candidate);
    // Of the covers an ally holds within reach of the target, the one whose spot lies most in line with
    // the unit on its side of the target.
    brenic::Ref<CoverZone> ChooseCover(PlimoEngine::Vector3 from, PlimoEngine::Vector3 target, float reach);
    // The average position of the allies out of their own range of the target; the unit's own without any.
    PlimoEngine::Vector3 GetAlliesGatherPoint(brenic::Ref<Character> character,
                                              brenic::Ref<Character> target);

    brenic::Ref<FloatRange> keepAwayRange;
    float keepAwayFactor;
    brenic::Ref<CoverZone> cover;
};
} // namespace Marrowtide
