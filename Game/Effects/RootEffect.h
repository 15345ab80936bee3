#pragma once

#include "Game/Characters/Character.h"
#include "Game/Effects/StatusEffect.h"

#include <cstdint>

// Holds a character in place for a number of its turns: while it lasts the character's rooted flag
// (condition B) is on. Applied from a prefab; applied again while it lasts, it only starts counting anew.

namespace Marrowtide
{
class Combatant;

class RootEffect : public StatusEffect
{
    PLIMO_CLASS(RootEffect, StatusEffect)
public:
    // A copy of the prefab on the target's character, or the running one of its kind reset. False, and
    // nothing done, for a target without a character.
    static bool Apply(brenic::Ref<RootEffect> prefab, brenic::Ref<PlimoEngine::Component> target);
    bool ApplyTo(brenic::Ref<Character> character) override;
    void Init(brenic::Ref<Character> character);
    void Reset() { ticksDone = 0; }
    // True while fewer ticks than durationTicks were counted: a duration of 0 or 1 ends at the first.
    bool Tick(brenic::Ref<Character> character) override;
    void End() override;
    int32_t get_TicksDone() { return ticksDone; }
    brenic::Ref<Character> get_Target() { return target; }

    int32_t durationTicks;

private:
    void OnTargetRemoved(brenic::Ref<Combatant> removed);

    int32_t ticksDone;
    brenic::Ref<Character> target;

    friend struct brenic::Describe<RootEffect>;
};
} // namespace Marrowtide
