#pragma once

#include "Game/AI/CommandBrain.h"
#include "Game/Core/FloatRange.h"

// A ranged fighter's brain: it closes in to its weapon's range, keeps a preferred distance drawn once per
// agent as a fraction of that range, and looks for a spot with a better shot before attacking.

namespace Marrowtide
{
class SkirmisherBrain : public CommandBrain
{
    PLIMO_CLASS(SkirmisherBrain, CommandBrain)
public:
    void Ctor();

    // Draws the engagement fraction.
    void set_Agent(brenic::Ref<CombatBehaviour> agent_) override;
    bool Decide(brenic::Ref<Character> self, brenic::Ref<Character> enemy, int32_t points) override;

    brenic::Ref<PointList> PathToKeepDistance(PlimoEngine::Vector3 from, PlimoEngine::Vector3 to,
                                              float distance);
    brenic::Ref<PointList> PathToFiringSpot(brenic::Ref<Character> self, brenic::Ref<Character> enemy,
                                            float range, float minValue);
    // Points of the circle around the centre through the start, spacing apart along it: the start, then
    // alternately one step further either side.
    static brenic::Ref<PointList> RingPoints(PlimoEngine::Vector3 centre, PlimoEngine::Vector3 start,
                                             float spacing);

    brenic::Ref<FloatRange> engageRange;
    float engageFraction;
};
} // namespace Marrowtide
