#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/Effects/StatusIcon.h"

// A timed condition on a character (rooted, hurt over time): its icon, the scene's encounter manager found
// on first use, and the answers every effect shares. Two effects are of one kind when their game objects
// bear the same name, so a copy of a prefab matches the running copy it would otherwise stack on.

namespace Marrowtide
{
class Character;
class EncounterManager;

class StatusEffect : public GameBehaviour
{
    PLIMO_CLASS(StatusEffect, GameBehaviour)
public:
    brenic::Ref<StatusIcon> get_Icon() { return icon; }
    virtual void SetIcon(brenic::Ref<StatusIcon> value) { icon = value; }
    virtual void AttachIcon(brenic::Ref<StatusIcon> value) { icon = value; }
    // Refetched once the cached manager was destroyed; null when the scene has none.
    virtual brenic::Ref<EncounterManager> get_WorldState();
    virtual void OnHook() {}
    // Answers whether the effect goes on; the character ends it otherwise.
    virtual bool Tick(brenic::Ref<Character> target);
    virtual void End();
    // A null other raises NullReferenceException.
    virtual bool IsSameKind(brenic::Ref<StatusEffect> other);
    // The effect put on the character from this prefab, or the running one of its kind restarted. The
    // base applies nothing and answers false.
    virtual bool ApplyTo(brenic::Ref<Character> target);

protected:
    brenic::Ref<StatusIcon> icon;
    brenic::Ref<EncounterManager> worldState;

    friend struct brenic::Describe<StatusEffect>;
};
} // namespace Marrowtide
