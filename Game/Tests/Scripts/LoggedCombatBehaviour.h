#pragma once

#include "Game/AI/CombatBehaviour.h"

// A combat behaviour that writes how its attacks went and the sound its weapon played, and ends the run
// once its attack is over.
class LoggedCombatBehaviour : public Marrowtide::CombatBehaviour
{
    PLIMO_CLASS(LoggedCombatBehaviour, Marrowtide::CombatBehaviour)
public:
    void OnAttackResolved(int32_t outcome, brenic::Ref<Marrowtide::Combatant>,
                          const Marrowtide::DamageRecord& record) override;
    void OnAttackFinished(brenic::Ref<Marrowtide::Combatant>) override;
    // The foe these scenes give it, which has no saved progress to name it.
    void Face(brenic::Ref<Marrowtide::Character> foe) { player = foe; }
};
