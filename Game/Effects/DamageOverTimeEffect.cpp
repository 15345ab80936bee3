/*
 * Runs a repeating health change on one character by listening to that character and to the
 * encounter manager. Apply is the way in: it either copies the prefab and has Init subscribe the
 * copy, or restarts the one already running. From then on Update gathers time, Tick spends it, and
 * End undoes what Init set up. The mode is held as a copy that SetWorldState refreshes, so Update
 * doesn't ask the manager.
 */
#include "Game/Effects/DamageOverTimeEffect.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Effects/StatusIcon.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// The mode in which no unit is engaged in a fight.
constexpr int32_t kExploration = 1;

// The method is found by name and parameter count at run time, so a rename has to reach this
// string and the description at the end too. Init and End each build their own delegate, so
// unsubscribing relies on two delegates of the same object and method comparing as equal.
Ref<Combatant::CombatantHandler> RemovedHandler(Ref<DamageOverTimeEffect> self)
{
    return brenic::NewDelegate<Combatant::CombatantHandler>(
        Ref<System::Object>(self),
        brenic::FindMethod(brenic::ClassOf<DamageOverTimeEffect>(), "OnTargetRemoved", 1));
}

Ref<EncounterManager::ModeHandler> ModeHandler(Ref<DamageOverTimeEffect> self)
{
    return brenic::NewDelegate<EncounterManager::ModeHandler>(
        Ref<System::Object>(self),
        brenic::FindMethod(brenic::ClassOf<DamageOverTimeEffect>(), "SetWorldState", 2));
}

Ref<System::String> Decimal(int32_t value)
{
    return brenic::Strings::FromUtf8(std::to_string(value).c_str());
}
} // namespace

// A restart touches only the running copy's count, timer and icon; its subscriptions stay, so
// nothing is subscribed twice. A match of another type is left alone and no copy is made.
void DamageOverTimeEffect::Apply(Ref<DamageOverTimeEffect> prefab, Ref<Character> target)
{
    Ref<StatusEffect> existing = target->FindEffect(prefab);
    if (!existing)
        CopyOf(prefab)->Init(target);
    else if (Ref<DamageOverTimeEffect> running = brenic::As<DamageOverTimeEffect>(existing))
        running->Reset();
}

bool DamageOverTimeEffect::ApplyTo(Ref<Character> character)
{
    Apply(this, character);
    return true;
}

void DamageOverTimeEffect::Init(Ref<Character> character)
{
    target = character;
    Ref<EncounterManager> manager = get_WorldState();
    // Read once here because the event only reports later changes.
    mode = manager->get_Mode();
    manager->add_ModeChanged(ModeHandler(this));
    character->add_Destroyed(RemovedHandler(this));
    character->AddEffect(this);
}

void DamageOverTimeEffect::SetIcon(Ref<StatusIcon> value)
{
    StatusEffect::SetIcon(value);
    value->SetPicture(iconSprite);
    value->SetCaption(Decimal(tickCount));
}

void DamageOverTimeEffect::Reset()
{
    ticksDone = 0;
    timer = 0.0f;
    ShowTicksLeft(tickCount);
}

void DamageOverTimeEffect::SetWorldState(Ref<EncounterManager>, int32_t value)
{
    mode = value;
}

// Returns whether ticks remain: with a tickCount of 3 the calls return true, true, false and the
// icon shows 2, 1, 0. The count is checked after the change, so even a tickCount of 0 gives one
// tick.
bool DamageOverTimeEffect::Tick(Ref<Character> character)
{
    float applied;
    if (amountPerTick < 0.0f)
    {
        // Through the hit, so that damage over time kills as any hit does; a negative heal never would.
        character->TakeHit(DamageRecord::New(-amountPerTick, 0, character->get_Position(), 0));
        applied = amountPerTick;
    }
    else
        applied = character->Heal(amountPerTick);
    // Rounded first, so a gain of 0.3 shows nothing and one of 2.4 shows +2. A hit leaves applied
    // negative and fails the same test.
    const int32_t shown = PE::Mathf::RoundToInt(applied);
    if (shown > 0 && Exists(character->statusText))
        character->statusText->Enqueue(brenic::Strings::FromUtf8(("+" + std::to_string(shown)).c_str()), 0);
    ++ticksDone;
    ShowTicksLeft(tickCount - ticksDone);
    return ticksDone < tickCount;
}

void DamageOverTimeEffect::End()
{
    Ref<DamageOverTimeEffect> self(this);
    // Both handlers go before the base class ends the effect; one left on the target would call
    // End again when the target is destroyed.
    target->remove_Destroyed(RemovedHandler(self));
    Ref<EncounterManager> manager = get_WorldState();
    if (Exists(manager))
        manager->remove_ModeChanged(ModeHandler(self));
    target->RemoveEffect(self);
    StatusEffect::End();
}

void DamageOverTimeEffect::Update()
{
    // Outside exploration the timer keeps its value: 0.7 seconds gathered before a fight still
    // count after it.
    if (mode != kExploration)
        return;
    timer += PE::Time::get_deltaTime();
    if (timer <= tickInterval)
        return;
    const bool goesOn = Tick(target);
    // A tick that killed a character clearing its effects has ended this one already.
    if (!target->get_Effects()->Contains(this))
        return;
    if (!goesOn)
        End();
    else
        timer = 0.0f;
}

void DamageOverTimeEffect::OnTargetRemoved(Ref<Combatant>)
{
    End();
}

void DamageOverTimeEffect::ShowTicksLeft(int32_t left)
{
    if (Exists(icon))
        icon->SetCaption(Decimal(left));
}
} // namespace Marrowtide

using Marrowtide::DamageOverTimeEffect;
PLIMO_DESCRIBE(DamageOverTimeEffect, kMarrowtideImage, "", "DamageOverTimeEffect")
{
    d.Field("amountPerTick", &DamageOverTimeEffect::amountPerTick, brenic::kFieldPublic)
        .Field("tickCount", &DamageOverTimeEffect::tickCount, brenic::kFieldPublic)
        .Field("tickInterval", &DamageOverTimeEffect::tickInterval, brenic::kFieldPublic)
        .Field("iconSprite", &DamageOverTimeEffect::iconSprite, brenic::kFieldPublic)
        .Field("target", &DamageOverTimeEffect::target)
        .Field("ticksDone", &DamageOverTimeEffect::ticksDone)
        .Field("timer", &DamageOverTimeEffect::timer)
        .Field("mode", &DamageOverTimeEffect::mode);
    d.Method("Apply", &DamageOverTimeEffect::Apply);
    d.Method("ApplyTo", &DamageOverTimeEffect::ApplyTo);
    d.Method("Init", &DamageOverTimeEffect::Init);
    d.Method("SetIcon", &DamageOverTimeEffect::SetIcon);
    d.Method("Reset", &DamageOverTimeEffect::Reset);
    d.Method("SetWorldState", &DamageOverTimeEffect::SetWorldState);
    d.Method("Tick", &DamageOverTimeEffect::Tick);
    d.Method("End", &DamageOverTimeEffect::End);
    d.Method("get_TicksDone", &DamageOverTimeEffect::get_TicksDone);
    d.Method("get_Timer", &DamageOverTimeEffect::get_Timer);
    d.Method("OnTargetRemoved", &DamageOverTimeEffect::OnTargetRemoved);
}
