/*
 * Roots a character for a counted number of ticks. Apply either starts a copy of the prefab
 * through Init or resets the one already running. Init and End mirror each other: effect list,
 * condition flag and the subscription to the target's removal are set up in one and undone in the
 * other. The removal event also leads to End.
 */
#include "Game/Effects/RootEffect.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/World/EncounterManager.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
Ref<Combatant::CombatantHandler> RemovedHandler(Ref<RootEffect> self)
{
    // Each call makes a new delegate. Unsubscribing in End still works because delegates are equal
    // when object and method are the same. The method is found by name and parameter count, so its
    // registration below must match.
    return brenic::NewDelegate<Combatant::CombatantHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<RootEffect>(), "OnTargetRemoved", 1));
}
} // namespace

bool RootEffect::Apply(Ref<RootEffect> prefab, Ref<PE::Component> target)
{
    if (!Exists(target))
        return false;
    Ref<Character> character = target->GetComponent<Character>();
    if (!Exists(character))
        return false;
    // An effect found that is not a RootEffect is left as it is, and the result is still true.
    Ref<StatusEffect> existing = character->FindEffect(prefab);
    if (!existing)
        CopyOf(prefab)->Init(character);
    else if (Ref<RootEffect> running = brenic::As<RootEffect>(existing))
        running->Reset();
    return true;
}

bool RootEffect::ApplyTo(Ref<Character> character)
{
    return Apply(this, character);
}

void RootEffect::Init(Ref<Character> character)
{
    // Kept for End, which undoes everything on this character; Init therefore has to run before
    // End.
    target = character;
    character->add_Destroyed(RemovedHandler(this));
    character->AddEffect(this);
    character->SetConditionB(true);
}

bool RootEffect::Tick(Ref<Character>)
{
    ++ticksDone;
    // With durationTicks at 3 the first two ticks return true and the third false. A Reset after
    // the second allows two more true ones.
    return ticksDone < durationTicks;
}

void RootEffect::End()
{
    target->RemoveEffect(this);
    target->SetConditionB(false);
    // Unsubscribed so that a later removal of the character does not call End a second time.
    target->remove_Destroyed(RemovedHandler(this));
    // The base part runs last, once the target has been released from the effect.
    StatusEffect::End();
}

void RootEffect::OnTargetRemoved(Ref<Combatant>)
{
    End();
}
} // namespace Marrowtide

using Marrowtide::RootEffect;
PLIMO_DESCRIBE(RootEffect, kMarrowtideImage, "", "RootEffect")
{
    d.Field("durationTicks", &RootEffect::durationTicks, brenic::kFieldPublic)
        .Field("ticksDone", &RootEffect::ticksDone)
        .Field("target", &RootEffect::target);
    d.Method("Apply", &RootEffect::Apply);
    d.Method("ApplyTo", &RootEffect::ApplyTo);
    d.Method("Init", &RootEffect::Init);
    d.Method("Reset", &RootEffect::Reset);
    d.Method("Tick", &RootEffect::Tick);
    d.Method("End", &RootEffect::End);
    d.Method("get_TicksDone", &RootEffect::get_TicksDone);
    d.Method("get_Target", &RootEffect::get_Target);
    d.Method("OnTargetRemoved", &RootEffect::OnTargetRemoved);
}
