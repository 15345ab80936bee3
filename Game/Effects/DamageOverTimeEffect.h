#pragma once

#include "Game/Effects/StatusEffect.h"
#include "Managed/PlimoEngine/Rendering/Material.h"

#include <cstdint>

// Changes its character's health every few seconds of exploration for a number of ticks, shows each gain
// above the character and the ticks left on its icon. Applied again while it lasts, it starts over.

namespace Marrowtide
{
class Combatant;

class DamageOverTimeEffect : public StatusEffect
{
    PLIMO_CLASS(DamageOverTimeEffect, StatusEffect)
public:
    static void Apply(brenic::Ref<DamageOverTimeEffect> prefab, brenic::Ref<Character> target);
    bool ApplyTo(brenic::Ref<Character> character) override;
    void Init(brenic::Ref<Character> character);
    // The icon shows the effect's picture and its full count.
    void SetIcon(brenic::Ref<StatusIcon> value) override;
    void Reset();
    void SetWorldState(brenic::Ref<EncounterManager> manager, int32_t value);
    // A negative amount is a hit on the character, a positive one a heal; only a gain shows as text.
    bool Tick(brenic::Ref<Character> character) override;
    void End() override;
    int32_t get_TicksDone() { return ticksDone; }
    float get_Timer() { return timer; }

    float amountPerTick;
    int32_t tickCount;
    float tickInterval;
    brenic::Ref<PlimoEngine::Texture> iconSprite;

private:
    // Counts only in exploration; a tick drops the time beyond its interval.
    void Update();
    void OnTargetRemoved(brenic::Ref<Combatant> removed);
    void ShowTicksLeft(int32_t left);

    brenic::Ref<Character> target;
    int32_t ticksDone;
    float timer;
    int32_t mode;

    friend struct brenic::Describe<DamageOverTimeEffect>;
};
} // namespace Marrowtide
