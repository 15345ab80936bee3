/*
 * Passes the events of the encounter and of the character to the current behaviour, and swaps the
 * primary and secondary ones as the mode changes. Start hooks the character's controller,
 * destruction and death events; the first successful Join then hooks its item, armour and
 * condition events. A turn lasts from TakeTurn, which keeps the token, to EndTurn, which gives it
 * back. The weapon handlers call OfferWeapon or Rearm on the behaviour, whose base versions come
 * back to EquipBestWeapon here, so a behaviour can override the decision in between.
 */
#include "Game/AI/NpcUnit.h"

#include "Game/AI/CombatBehaviour.h"
#include "Game/AI/NpcBehaviour.h"
#include "Game/AI/SightTest.h"
#include "Game/Characters/CharacterAnimator.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/WeaponRig.h"
#include "Game/Combat/Firearm.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/ItemStore.h"
#include "Game/Items/StackItem.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/TurnToken.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// The lines above the character when it loses its weapon or its footing; shown after the hit's own text.
constexpr const char* kConditionALine = "Disarmed!";
constexpr const char* kConditionBLine = "Dazed!";
constexpr float kConditionLineDelay = 0.25f;

// The method is looked up by name at run time, so a misspelt name still compiles. The count is
// that of the handler's parameters: OnItemAdded takes a sender and an item, hence 2.
template <typename D>
Ref<D> Handler(Ref<NpcUnit> self, const char* method, int32_t arguments)
{
    return brenic::NewDelegate<D>(Ref<System::Object>(self),
                                  brenic::FindMethod(brenic::ClassOf<NpcUnit>(), method, arguments));
}

// A character without a status text shows no line.
void SayLater(Ref<NpcCharacter> character, const char* line)
{
    if (Exists(character->statusText))
        character->statusText->EnqueueDelayed(brenic::Strings::FromUtf8(line), 0, kConditionLineDelay);
}
} // namespace

void NpcUnit::Ctor()
{
    sightRange = 8.0f;
    viewAngle = 60.0f;
}

void NpcUnit::Start()
{
    character->add_ControllerChanged(Handler<Combatant::CombatantHandler>(this, "OnControllerChanged", 1));
    character->add_Destroyed(Handler<Combatant::CombatantHandler>(this, "OnCharacterDestroyed", 1));
    character->add_Died(Handler<Combatant::CombatantHandler>(this, "OnCharacterDied", 1));
    // Worked out once from degrees: 60 gives 0.5. A later change to viewAngle does not reach
    // CanSee, which reads only this cosine.
    viewCos = PE::Mathf::Cos(viewAngle * 3.14159265f / 180.0f);
}

void NpcUnit::OnControllerChanged(Ref<Combatant>)
{
    // Only the first registration subscribes, so that no event reaches the unit twice.
    const bool wasRegistered = registered;
    // Join is given the flag itself and may leave it false. Then nothing is subscribed, and the
    // next change of controller tries again.
    Join(registered);
    character->HideStatusIcon();
    if (wasRegistered || !registered)
        return;
    character->add_ItemAdded(Handler<Character::ItemHandler>(this, "OnItemAdded", 2));
    character->add_ItemRemoved(Handler<Character::ItemHandler>(this, "OnItemRemoved", 2));
    Ref<ItemStore> store = character->get_ItemStore();
    if (Exists(store))
        store->add_Changed(Handler<ItemStore::ChangeHandler>(this, "OnStoreChanged", 2));
    character->add_ArmourChanged(Handler<NpcCharacter::CharacterHandler>(this, "OnArmourChanged", 1));
    character->add_ConditionAChanged(Handler<NpcCharacter::NpcFlagHandler>(this, "OnConditionAChanged", 2));
    character->add_ConditionBChanged(Handler<Character::FlagHandler>(this, "OnConditionBChanged", 2));
}

void NpcUnit::OnCharacterDestroyed(Ref<Combatant>)
{
    Leave(registered);
}

void NpcUnit::OnCharacterDied(Ref<Combatant>)
{
    Leave(registered);
}

// The behaviour receives ten times the frame time, so a frame of 0.02 s arrives as 0.2. The factor
// has to agree with how often IsThinkingFrame lets a frame through, or the behaviours' timers
// would run at the wrong speed.
void NpcUnit::Update()
{
    // A fallen unit's watch would see the one who felled it standing by and start a battle again.
    if (IsThinkingFrame(paused) && Exists(behaviour) && Exists(character) && character->IsAlive())
        behaviour->Tick(PE::Time::get_deltaTime() * 10.0f);
}

void NpcUnit::TakeTurn(Ref<TurnToken> token)
{
    // Stored before the behaviour is told, because OnTurn may call EndTurn at once and that needs
    // the token.
    turn = token;
    if (Exists(behaviour))
        behaviour->OnTurn(this);
}

void NpcUnit::OnModeChanged(int32_t mode)
{
    // Both slots hear of the mode before any switch below, so the secondary behaviour knows it by
    // the time it is attached. A separate default behaviour is not told.
    if (Exists(primaryBehaviour))
        primaryBehaviour->OnModeChanged(mode);
    if (Exists(secondaryBehaviour))
        secondaryBehaviour->OnModeChanged(mode);
    // A unit whose second behaviour is its fighting one fights with it in battle and goes back to its
    // first after: the first (a guard's watch, a robber's ambush) only starts the battle and never ends
    // a turn.
    if (!Exists(secondaryBehaviour) || !Exists(primaryBehaviour))
        return;
    // A switch happens only from the opposite slot. A unit running its default behaviour keeps it
    // in mode 2, and modes other than 1 and 2 switch nothing.
    if (mode == 2 && PE::Object::op_Equality(behaviour, primaryBehaviour))
        SetBehaviour(secondaryBehaviour);
    else if (mode == 1 && PE::Object::op_Equality(behaviour, secondaryBehaviour))
        SetBehaviour(primaryBehaviour);
}

void NpcUnit::OnPausedChanged(bool value)
{
    // Kept as well as relayed, since Update reads it to decide whether the behaviour ticks.
    paused = value;
    if (Exists(behaviour))
        behaviour->OnPausedChanged(value);
}

void NpcUnit::OnBattleEnded()
{
    // The token is not dropped here; a behaviour that wants to give up the turn calls EndTurn.
    if (turn && Exists(behaviour))
        behaviour->OnBattleEnded();
}

void NpcUnit::OnUnitSignal()
{
    if (Exists(behaviour))
        behaviour->OnUnitSignal();
}

void NpcUnit::SetDormant(bool dormant)
{
    set_IsDormant(dormant);
    if (Exists(behaviour))
        behaviour->OnDormantChanged(dormant);
}

bool NpcUnit::IsHostileTo(Ref<Unit>)
{
    // The other unit plays no part in the answer: hostility comes from the current behaviour, and
    // a dead character is not hostile to anyone.
    return Exists(behaviour) && behaviour->IsHostile() && Exists(character) && character->IsAlive();
}

bool NpcUnit::FightsOn(Ref<Unit> leader)
{
    if (!IsHostileTo(leader))
        return false;
    Ref<CombatBehaviour> fighter = brenic::As<CombatBehaviour>(Ref<System::Object>(behaviour));
    // Distance matters only to a CombatBehaviour. A hostile unit with another kind of behaviour
    // fights on wherever the player is.
    return !Exists(fighter) || fighter->IsPlayerWithinEngageRange();
}

void NpcUnit::SwitchBehaviour(int32_t kind)
{
    switch (kind)
    {
    case 0:
        SetBehaviour(defaultBehaviour);
        break;
    case 1:
        SetBehaviour(primaryBehaviour);
        break;
    case 2:
        SetBehaviour(secondaryBehaviour);
        break;
    default:
        break;
    }
}

void NpcUnit::SetBehaviour(Ref<NpcBehaviour> next)
{
    // An unset slot keeps the current behaviour rather than leaving the unit without one.
    if (PE::Object::op_Equality(next, behaviour) || !Exists(next))
        return;
    if (Exists(behaviour))
        behaviour->Detach(this);
    // The old behaviour detaches while it is still current, and the new one becomes current before
    // it attaches. Calls that Attach makes back into this unit therefore already reach the new
    // one.
    behaviour = next;
    next->Attach(this);
}

void NpcUnit::SetStateData(Ref<System::Object> data)
{
    // Both slots get the same object whether or not they are current, so a route can be handed
    // over before its behaviour is attached. OnAssigned must not count on its unit being set.
    if (Exists(primaryBehaviour))
        primaryBehaviour->OnAssigned(data);
    if (Exists(secondaryBehaviour))
        secondaryBehaviour->OnAssigned(data);
}

void NpcUnit::EndTurn()
{
    // Forgotten first: the next turn starts inside EndTurn and may come back to this unit.
    Ref<TurnToken> held = turn;
    turn = nullptr;
    // With no turn held nothing happens, so a second call in a row does not end another unit's
    // turn.
    if (held)
        held->EndTurn();
}

bool NpcUnit::CanSee(PE::Vector3 point)
{
    // The view starts at the character's aim point but takes its direction from the eye.
    return CanSeeFrom(character->GetAimPoint(), eye->get_forward(), point, sightRange, viewCos);
}

Ref<Weapon> NpcUnit::ChooseBestWeapon(Ref<WeaponList> weapons)
{
    Ref<Weapon> best = character->defaultWeapon;
    if (character->conditionA)
        return best;
    // The default weapon sets the bar. With a default of 5, a blade of 8 and a firearm of 12
    // without ammunition, the blade wins: the firearm is skipped before the rating is raised. The
    // result is null when there is no default and nothing carried qualifies.
    float rating = Exists(best) ? best->GetExpectedDamage() : 0.0f;
    Ref<ItemStore> store = character->get_ItemStore();
    for (int32_t i = 0; i < weapons->get_Count(); ++i)
    {
        Ref<Weapon> weapon = weapons->get_Item(i);
        const float candidate = weapon->GetExpectedDamage();
        if (candidate <= rating)
            continue;
        Ref<Firearm> firearm = brenic::As<Firearm>(weapon);
        // Ammunition is counted in the item store and not in the firearm, so without a store no
        // firearm from the list is chosen.
        if (Exists(firearm) && !(Exists(store) && store->CountOf(firearm->ammoKind) > 0))
            continue;
        best = weapon;
        rating = candidate;
    }
    return best;
}

Ref<NpcUnit::WeaponList> NpcUnit::CarriedWeapons()
{
    // Carried weapons are those found among the character's child objects, not entries of the item
    // store. Each call builds a new list, so callers may keep or change theirs.
    Ref<WeaponList> weapons = brenic::New<WeaponList>();
    character->GetComponentsInChildren<Weapon>(weapons);
    return weapons;
}

void NpcUnit::EquipBestWeapon()
{
    // Under condition A the hand is emptied, although ChooseBestWeapon would answer with the
    // default weapon.
    if (character->conditionA)
        character->UnequipWeapon();
    else
        character->EquipWeapon(ChooseBestWeapon(CarriedWeapons()));
}

void NpcUnit::Notice(Ref<Character> player)
{
    // This call and the queries down to AcceptsKind require that a current behaviour has been set.
    behaviour->OnSelected(player);
}

Ref<PE::Object> NpcUnit::GetDialogue(Ref<SaveData> save)
{
    Ref<PE::Object> dialogue = behaviour->GetDialogue(save);
    // The behaviour is told only when it has a dialogue to give, and after the choice, so what it
    // does on opening cannot alter the dialogue returned.
    if (Exists(dialogue))
        behaviour->OnDialogueOpened(save->get_PlayerCharacter());
    return dialogue;
}

ExchangeInfo NpcUnit::GetExchangeInfo()
{
    return behaviour->GetExchangeInfo();
}

Ref<Item> NpcUnit::CompleteExchange(Ref<ItemList> items)
{
    return behaviour->Exchange(items);
}

int32_t NpcUnit::GetDemandedAmount()
{
    return behaviour->GetDemandedAmount();
}

bool NpcUnit::AcceptsKind(int32_t kind)
{
    return behaviour->AcceptsGift(kind);
}

Ref<System::Object> NpcUnit::SecondSlotQuery()
{
    // Both second-slot calls go to the primary behaviour, even while another one is current.
    return primaryBehaviour->SecondSlotQuery();
}

void NpcUnit::SecondSlotCommand(Ref<System::Object> value)
{
    primaryBehaviour->SecondSlotCommand(value);
}

void NpcUnit::OnItemAdded(Ref<Character>, Ref<Item> item)
{
    if (!Exists(behaviour))
        return;
    if (Ref<Weapon> weapon = brenic::As<Weapon>(item))
    {
        // A weapon without ammunition is passed over for now; the search at the end of this method
        // offers it once a matching stack arrives.
        if (weapon->HasAmmo())
            behaviour->OfferWeapon(item);
        return;
    }
    if (brenic::As<WearArmour>(item))
    {
        behaviour->OfferArmour(item);
        return;
    }
    Ref<StackItem> ammunition = brenic::As<StackItem>(item);
    if (!ammunition)
        return;
    Ref<Weapon> current = character->GetCurrentWeapon();
    Ref<WeaponList> weapons = CarriedWeapons();
    for (int32_t i = 0; i < weapons->get_Count(); ++i)
    {
        Ref<Firearm> firearm = brenic::As<Firearm>(weapons->get_Item(i));
        // The weapon in hand is left out, since offering it would only compare it with itself. The
        // first other firearm that uses the added kind is offered and ends the search.
        if (Exists(firearm) && Ref<Weapon>(firearm) != current && firearm->ammoKind == ammunition->stockKind)
        {
            behaviour->OfferWeapon(Ref<Item>(firearm));
            return;
        }
    }
}

void NpcUnit::OnItemRemoved(Ref<Character>, Ref<Item> item)
{
    if (item == Ref<Item>(character->GetCurrentWeapon()))
    {
        // The removed weapon leaves the hand before a replacement is chosen. Removed armour is
        // just taken off, with no search for another piece.
        character->UnequipWeapon();
        if (Exists(behaviour))
            behaviour->Rearm();
    }
    else if (item == Ref<Item>(character->armour))
        character->UnequipArmour();
}

void NpcUnit::OnStoreChanged(Ref<ItemStore>, Ref<StackItem> item)
{
    Ref<Firearm> firearm = brenic::As<Firearm>(character->GetCurrentWeapon());
    // Only the kind used by the firearm in hand matters, and only once that firearm has nothing
    // left to fire. Any other change to the store keeps the weapon equipped.
    if (!Exists(firearm) || firearm->ammoKind != item->stockKind || firearm->HasAmmo())
        return;
    character->UnequipWeapon();
    if (Exists(behaviour))
        behaviour->Rearm();
}

void NpcUnit::OnArmourChanged(Ref<NpcCharacter>)
{
    Ref<WearArmour> armour = character->armour;
    // Armour is spent when wear reaches durability: 50 less 50 leaves 0 and removes it, 50 less 49
    // leaves 1 and keeps it.
    if (!Exists(armour) || armour->durability - armour->wear > 0.0f)
        return;
    // The local reference keeps the piece at hand for Discard, as its removal can lead to
    // OnItemRemoved, which takes the armour off the character.
    character->RemoveItem(Ref<Item>(armour));
    armour->Discard();
}

void NpcUnit::OnConditionAChanged(Ref<NpcCharacter>, bool value)
{
    if (value)
    {
        SayLater(character, kConditionALine);
        Ref<CharacterAnimator> animator = character->animator;
        if (Exists(animator) && Exists(animator->weaponRig))
            animator->weaponRig->EjectWeapon(character->get_Position());
        // While conditionA is set, the base Rearm ends in EquipBestWeapon emptying the hand. Once
        // the condition passes, the best carried weapon is offered and not simply equipped, which
        // leaves the decision to the behaviour.
        if (Exists(behaviour))
            behaviour->Rearm();
    }
    else if (Exists(behaviour))
        behaviour->OfferWeapon(Ref<Item>(ChooseBestWeapon(CarriedWeapons())));
}

void NpcUnit::OnConditionBChanged(Ref<Character>, bool value)
{
    // Only the onset is announced. Unlike condition A, this one leaves the weapon alone.
    if (value)
        SayLater(character, kConditionBLine);
}
Ref<TurnToken> NpcUnit::get_Turn()
{
    return turn;
}

void NpcUnit::set_Turn(Ref<TurnToken> value)
{
    // Replaces the token without calling OnTurn and without ending a turn already held, unlike
    // TakeTurn and EndTurn.
    turn = value;
}

Ref<NpcBehaviour> NpcUnit::get_Behaviour()
{
    return behaviour;
}
} // namespace Marrowtide

using Marrowtide::NpcUnit;
PLIMO_DESCRIBE(NpcUnit, kMarrowtideImage, "", "NpcUnit")
{
    d.Field("character", &NpcUnit::character, brenic::kFieldPublic)
        .Field("eye", &NpcUnit::eye, brenic::kFieldPublic)
        .Field("sightRange", &NpcUnit::sightRange, brenic::kFieldPublic)
        .Field("viewAngle", &NpcUnit::viewAngle, brenic::kFieldPublic)
        .Field("primaryBehaviour", &NpcUnit::primaryBehaviour, brenic::kFieldPublic)
        .Field("secondaryBehaviour", &NpcUnit::secondaryBehaviour, brenic::kFieldPublic)
        .Field("defaultBehaviour", &NpcUnit::defaultBehaviour, brenic::kFieldPublic)
        .Field("behaviour", &NpcUnit::behaviour)
        .Field("viewCos", &NpcUnit::viewCos)
        .Field("paused", &NpcUnit::paused)
        .Field("turn", &NpcUnit::turn)
        .Field("registered", &NpcUnit::registered);
    d.Method("SwitchBehaviour", &NpcUnit::SwitchBehaviour);
    d.Method("SetBehaviour", &NpcUnit::SetBehaviour);
    d.Method("SetStateData", &NpcUnit::SetStateData);
    d.Method("EndTurn", &NpcUnit::EndTurn);
    d.Method("CanSee", &NpcUnit::CanSee);
    d.Method("ChooseBestWeapon", &NpcUnit::ChooseBestWeapon);
    d.Method("EquipBestWeapon", &NpcUnit::EquipBestWeapon);
    d.Method("Notice", &NpcUnit::Notice);
    d.Method("GetDialogue", &NpcUnit::GetDialogue);
    d.Method("GetExchangeInfo", &NpcUnit::GetExchangeInfo);
    d.Method("CompleteExchange", &NpcUnit::CompleteExchange);
    d.Method("GetDemandedAmount", &NpcUnit::GetDemandedAmount);
    d.Method("AcceptsKind", &NpcUnit::AcceptsKind);
    d.Method("SecondSlotQuery", &NpcUnit::SecondSlotQuery);
    d.Method("SecondSlotCommand", &NpcUnit::SecondSlotCommand);
    d.Method("get_Turn", &NpcUnit::get_Turn);
    d.Method("set_Turn", &NpcUnit::set_Turn);
    // The event handlers from here on are looked up by these names in Start and
    // OnControllerChanged, so a name has to change in both places together.
    d.Method("OnControllerChanged", &NpcUnit::OnControllerChanged);
    d.Method("OnCharacterDestroyed", &NpcUnit::OnCharacterDestroyed);
    d.Method("OnCharacterDied", &NpcUnit::OnCharacterDied);
    d.Method("OnItemAdded", &NpcUnit::OnItemAdded);
    d.Method("OnItemRemoved", &NpcUnit::OnItemRemoved);
    d.Method("OnStoreChanged", &NpcUnit::OnStoreChanged);
    d.Method("OnArmourChanged", &NpcUnit::OnArmourChanged);
    d.Method("OnConditionAChanged", &NpcUnit::OnConditionAChanged);
    d.Method("OnConditionBChanged", &NpcUnit::OnConditionBChanged);
}
