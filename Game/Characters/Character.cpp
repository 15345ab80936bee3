/*
 * Carries out what a character does by handing the work to its parts: turning, aiming and poses go
 * to the animator, carried things to the inventory, and hits are added to a damage count. Awake
 * ties the mover, the item store, the carried items and the held weapon to the character, while
 * SetController keys the mover and registers the character. The item and effect methods change
 * their list first and raise the event afterwards, so a handler finds the new state in place. The
 * table at the end files fields and methods by name, which the lookup in Awake depends on.
 */
#include "Game/Characters/Character.h"

#include "Game/Characters/CharacterAnimator.h"
#include "Game/Characters/CharacterAttachments.h"
#include "Game/Combat/ThrownExplosive.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
namespace
{
const Vector3 kAimHeight{0.0f, 1.0f, 0.0f};
} // namespace

void Character::Ctor()
{
    // AddEffect, TickEffects and the other effect methods use this list without a null check, so
    // it has to exist from construction on.
    effects = brenic::New<EffectList>();
    Combatant::Ctor();
}

void Character::add_ItemRemoved(Ref<ItemHandler> handler)
{
    AddHandler(ItemRemoved, handler);
}
void Character::remove_ItemRemoved(Ref<ItemHandler> handler)
{
    RemoveHandler(ItemRemoved, handler);
}
void Character::add_ItemAdded(Ref<ItemHandler> handler)
{
    AddHandler(ItemAdded, handler);
}
void Character::remove_ItemAdded(Ref<ItemHandler> handler)
{
    RemoveHandler(ItemAdded, handler);
}
void Character::add_EffectAdded(Ref<EffectHandler> handler)
{
    AddHandler(EffectAdded, handler);
}
void Character::remove_EffectAdded(Ref<EffectHandler> handler)
{
    RemoveHandler(EffectAdded, handler);
}
void Character::add_EffectRemoved(Ref<EffectHandler> handler)
{
    AddHandler(EffectRemoved, handler);
}
void Character::remove_EffectRemoved(Ref<EffectHandler> handler)
{
    RemoveHandler(EffectRemoved, handler);
}
void Character::add_ConditionBChanged(Ref<FlagHandler> handler)
{
    AddHandler(ConditionBChanged, handler);
}
void Character::remove_ConditionBChanged(Ref<FlagHandler> handler)
{
    RemoveHandler(ConditionBChanged, handler);
}

Vector3 Character::GetAimPoint()
{
    return Vector3::op_Addition(get_Position(), kAimHeight);
}

// Takes x and z from the point but the height from the character's own feet. With the feet at
// height 3, the point (4, 7, 2) gives (4, 4, 2): the 7 is dropped and one is added to the 3.
Vector3 Character::GetAimPointAt(Vector3 point)
{
    return Vector3::op_Addition(Vector3::New(point.x, get_Position().y, point.z), kAimHeight);
}

// A character without an animator shows nothing of what it does; the rules go on without it.
void Character::TurnTowards(Vector3 point)
{
    if (Exists(animator))
        animator->TurnFast(point);
}

void Character::TurnTowardsSlowly(Vector3 point)
{
    if (Exists(animator))
        animator->TurnSlow(point);
}

void Character::SetAiming(bool value)
{
    if (Exists(animator))
        animator->SetAim(value ? 1.0f : 0.0f);
}

void Character::SetVisible(bool value)
{
    Combatant::SetVisible(value);
    if (Exists(animator))
        animator->SetVisible(value);
    if (Exists(labels))
        labels->SetActive(value);
    // Set whether or not there is an animator or a label object, so the flag holds even for a
    // character with nothing to hide.
    hidden = !value;
}

void Character::ShowSpeech(Ref<System::String> words)
{
    if (Exists(speechBubble))
        speechBubble->SetText(words);
}

float Character::SideOf(Vector3 point)
{
    // The dot product with the right vector is positive for a point on the right. With right (1,
    // 0, 0), a character at x 2 and a point at x 5, d is 3 and the answer is -1. A d of zero,
    // which includes the character's own position, falls to 1.
    const float d = Vector3::Dot(get_Right(), Vector3::op_Subtraction(point, get_Position()));
    return -d >= 0.0f ? 1.0f : -1.0f;
}

int32_t Character::GetArmourPoints()
{
    return ShownPoints(GetArmour().x);
}

// The character's own parts are set up and the character is registered before the base class takes
// the controller. The mover and the attachments are optional; registering happens without them
// too.
void Character::SetController(Ref<System::Object> controller_)
{
    if (Exists(mover))
        mover->avoidanceKey = controller_;
    if (Exists(attachments))
        attachments->Init(this);
    Register(Ref<System::Object>(this));
    Combatant::SetController(controller_);
}

// Damage counts up towards maxHealth and is not capped there. With maxHealth 10 and damage 7, a
// hit of which 3 goes through reaches 10 and kills, since equality is enough. A character that is
// already dead ignores the hit, so Die is not run a second time from here.
void Character::TakeHit(const DamageRecord& record)
{
    if (!IsAlive())
        return;
    const float amount = AbsorbHit(record);
    damage += amount;
    if (damage >= maxHealth)
    {
        // A killing hit leaves here, so the hurt animation, the two events below and AfterHit
        // belong to hits that were survived.
        Die();
        return;
    }
    // A hit that was absorbed whole still plays the hurt animation, but without the sound.
    if (Exists(animator))
        animator->PlayHurt(amount > 0.0f, record.point);
    // Handlers get the record as it came in, with the amount before absorption; AfterHit is the
    // one given the amount that went through.
    RaiseDamaged(record);
    RaiseHealthChanged();
    AfterHit(record, amount);
}

void Character::Despawn()
{
    // The event comes first, so its handlers run while the character is still registered and its
    // game object has not been given up.
    RaiseDestroyed();
    Unregister(Ref<System::Object>(this));
    PE::Object::Destroy(Ref<PE::Object>(get_gameObject()));
}

// Needs a target and a current weapon, as neither is tested. The base GetCurrentWeapon answers
// null, so a character that attacks must come from a class that overrides it.
void Character::Attack(Ref<Combatant> target, Ref<IAttackListener> listener, int32_t bonus, int32_t zone,
                       float hitChance, float critChance)
{
    TurnTowards(target->get_Position());
    // The weapon must have its attack before the animation is started: without a weapon rig,
    // PlayAttack calls the weapon's OnFireEnd at once, within the same call.
    GetCurrentWeapon()->Attack(target, listener, bonus, zone, GetAttackOrigin(), hitChance, critChance);
    if (Exists(animator))
        animator->PlayAttack(GetCurrentWeapon());
}

void Character::Throw(Ref<ThrownExplosive> item, Ref<IAttackListener> listener, PE::Vector3 point,
                      float chance)
{
    TurnTowards(point);
    const PE::Vector3 from = get_Position();
    // The item is told the throw's start, goal and chance before it is launched from the aim
    // point. The rules thus measure from the feet, while the launch is given a point one metre
    // higher.
    item->Throw(listener, from, point, chance);
    item->Launch(this, GetAimPoint());
    if (Exists(animator) && Exists(animator->sounds))
        animator->sounds->Play(CharacterSoundSet::kThrow);
    // Comes last because using the unit may use the item up, and UseItem then takes it out of the
    // inventory.
    UseItem(Ref<Item>(item), 1);
}

// The component found is kept in the field, so later calls skip the search. The answer is still
// null when the game object has no inventory; Awake tests for that, but the item methods use the
// answer directly and need one to be there.
Ref<Inventory> Character::get_Inventory()
{
    // Placed without the reference, it takes the inventory on its game object.
    if (!Exists(inventory))
        inventory = GetComponent<Inventory>();
    return inventory;
}

void Character::AddItem(Ref<Item> item)
{
    get_Inventory()->Add(item);
    // The owner is set after the item is stored and before the event, so a handler sees an item
    // that is both held and owned.
    item->OnOwnerChanged(this);
    RaiseEvent(ItemAdded, Ref<Character>(this), item);
}

void Character::RemoveItem(Ref<Item> item)
{
    Ref<Inventory> held = get_Inventory();
    // This test keeps OnRemoved and the event from reaching an item that was never taken out.
    if (!held->Contains(item))
        return;
    held->Remove(item);
    item->OnRemoved();
    RaiseEvent(ItemRemoved, Ref<Character>(this), item);
}

// The item decides whether anything of it is left. RemoveItem does the clearing up on false, so a
// caller must not remove the item again.
bool Character::UseItem(Ref<Item> item, int32_t units)
{
    const bool remains = item->Use(this, units);
    if (!remains)
        RemoveItem(item);
    return remains;
}

Ref<Item> Character::TakeItemAt(int32_t index)
{
    Ref<Item> taken = get_Inventory()->TakeAt(index);
    // An empty answer from the inventory passes through as null without an event. Otherwise the
    // steps are those of RemoveItem, with the removal already done by TakeAt.
    if (taken)
    {
        taken->OnRemoved();
        RaiseEvent(ItemRemoved, Ref<Character>(this), taken);
    }
    return taken;
}

Ref<Item> Character::GetItemAt(int32_t index)
{
    return get_Inventory()->GetAt(index);
}

Ref<Inventory::ItemList> Character::GetItems()
{
    return get_Inventory()->get_Items();
}

Ref<ItemStore> Character::get_ItemStore()
{
    return GetComponent<ItemStore>();
}

// Does not look for an effect already attached, so adding the same one twice lists it twice.
// FindEffect lets a caller check for one of the same kind first.
void Character::AddEffect(Ref<StatusEffect> effect)
{
    effects->Add(effect);
    RaiseEvent(EffectAdded, Ref<Character>(this), effect);
}

void Character::RemoveEffect(Ref<StatusEffect> effect)
{
    const int32_t at = effects->IndexOf(effect);
    if (at >= 0)
        effects->RemoveAt(at);
    RaiseEvent(EffectRemoved, Ref<Character>(this), effect);
}

// The index moves on only when the slot still holds the effect just handled. With A, B, C and B
// ending at index 1, its removal moves C into slot 1; the index stays at 1 and C gets its tick
// instead of being skipped. The count is read afresh each round, so an effect appended during the
// walk is ticked in the same pass.
void Character::TickEffects()
{
    Ref<Character> self(this);
    int32_t i = 0;
    while (i < effects->get_Count())
    {
        // This reference keeps the effect alive through End, even when End takes it off the list.
        Ref<StatusEffect> effect = effects->get_Item(i);
        if (effect->Tick(self))
        {
            ++i;
            continue;
        }
        effect->End();
        // An effect that ends without leaving the list would be asked forever.
        if (i < effects->get_Count() && effects->get_Item(i) == effect)
            ++i;
    }
}

void Character::ClearEffects()
{
    // Works from the front until the list is empty, since End can change the list and make any
    // stored index or count stale. Effects appended meanwhile are ended too.
    while (effects->get_Count() > 0)
    {
        Ref<StatusEffect> first = effects->get_Item(0);
        first->End();
        // One whose end leaves it attached (the base effect's) is taken off here, or this would not stop.
        if (effects->get_Count() > 0 && effects->get_Item(0) == first)
            RemoveEffect(first);
    }
}

// Asks the attached effects in list order and returns the attached one, not the one passed in,
// which serves only as a sample of the kind.
Ref<StatusEffect> Character::FindEffect(Ref<StatusEffect> effect)
{
    for (int32_t i = 0; i < effects->get_Count(); ++i)
        if (effects->get_Item(i)->IsSameKind(effect))
            return effects->get_Item(i);
    return nullptr;
}

void Character::SetConditionB(bool value)
{
    if (value == conditionB)
        return;
    // Stored before the event, so a handler that reads get_ConditionB gets the new value.
    conditionB = value;
    RaiseEvent(ConditionBChanged, Ref<Character>(this), value);
}

void Character::add_Moved(Ref<CharacterMovedHandler> handler)
{
    AddHandler(Moved, handler);
}

void Character::remove_Moved(Ref<CharacterMovedHandler> handler)
{
    RemoveHandler(Moved, handler);
}

// Passes the mover's event on as the character's own, dropping the mover and position; a handler
// reads the position from the character.
void Character::OnMoverMoved(Ref<NavMover>, PE::Vector3)
{
    RaiseEvent(Moved, Ref<Character>(this));
}

void Character::Awake()
{
    Ref<Character> self(this);
    // The handler is found by its name and its count of two parameters, so a change to either in
    // OnMoverMoved has to be made here as well.
    if (Exists(mover))
        mover->add_Moved(brenic::NewDelegate<NavMover::MovedHandler>(
            Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<Character>(), "OnMoverMoved", 2)));
    Ref<Inventory> held = get_Inventory();
    Ref<ItemStore> store = get_ItemStore();
    if (Exists(store) && Exists(held))
        store->Init(self);
    if (Exists(held))
    {
        // Items placed in the inventory beforehand did not come through AddItem, so they get their
        // owner here, without an ItemAdded event. Empty entries are passed over.
        Ref<Inventory::ItemList> items = held->get_Items();
        for (int32_t i = 0; i < items->get_Count(); ++i)
            if (Exists(items->get_Item(i)))
                items->get_Item(i)->OnOwnerChanged(self);
    }
    // The weapon placed in its hand is equipped and shown.
    Ref<Weapon> weapon = GetCurrentWeapon();
    // A character without a weapon is fine here, unlike in Attack.
    if (Exists(weapon))
    {
        weapon->SetEquipped(self, true);
        if (Exists(animator))
            animator->ShowWeapon(weapon);
    }
}
} // namespace Marrowtide

using Marrowtide::Character;
// The names are plain strings that the compiler does not check against the members, so renaming a
// member means changing its entry too. The fields marked kFieldPublic are the ones the class
// declares public.
PLIMO_DESCRIBE(Character, kMarrowtideImage, "", "Character")
{
    d.Field("ItemRemoved", &Character::ItemRemoved)
        .Field("ItemAdded", &Character::ItemAdded)
        .Field("EffectAdded", &Character::EffectAdded)
        .Field("EffectRemoved", &Character::EffectRemoved)
        .Field("mover", &Character::mover, brenic::kFieldPublic)
        .Field("animator", &Character::animator, brenic::kFieldPublic)
        .Field("inventory", &Character::inventory, brenic::kFieldPublic)
        .Field("attachments", &Character::attachments, brenic::kFieldPublic)
        .Field("effects", &Character::effects)
        .Field("speechLine", &Character::speechLine, brenic::kFieldPublic)
        .Field("speechBubble", &Character::speechBubble, brenic::kFieldPublic)
        .Field("labels", &Character::labels, brenic::kFieldPublic)
        .Field("ConditionBChanged", &Character::ConditionBChanged)
        .Field("conditionB", &Character::conditionB)
        .Field("Moved", &Character::Moved);
    d.Method("add_ItemRemoved", &Character::add_ItemRemoved);
    d.Method("remove_ItemRemoved", &Character::remove_ItemRemoved);
    d.Method("add_ItemAdded", &Character::add_ItemAdded);
    d.Method("remove_ItemAdded", &Character::remove_ItemAdded);
    d.Method("add_EffectAdded", &Character::add_EffectAdded);
    d.Method("remove_EffectAdded", &Character::remove_EffectAdded);
    d.Method("add_EffectRemoved", &Character::add_EffectRemoved);
    d.Method("remove_EffectRemoved", &Character::remove_EffectRemoved);
    d.Method("add_ConditionBChanged", &Character::add_ConditionBChanged);
    d.Method("remove_ConditionBChanged", &Character::remove_ConditionBChanged);
    d.Method("add_Moved", &Character::add_Moved);
    d.Method("remove_Moved", &Character::remove_Moved);
    // Awake looks this entry up by name to subscribe to the mover.
    d.Method("OnMoverMoved", &Character::OnMoverMoved);
    d.Method("GetAimPoint", &Character::GetAimPoint);
    d.Method("GetAimPointAt", &Character::GetAimPointAt);
    d.Method("TurnTowards", &Character::TurnTowards);
    d.Method("TurnTowardsSlowly", &Character::TurnTowardsSlowly);
    d.Method("SetAiming", &Character::SetAiming);
    d.Method("SetVisible", &Character::SetVisible);
    d.Method("ShowSpeech", &Character::ShowSpeech);
    d.Method("SideOf", &Character::SideOf);
    d.Method("GetCurrentWeapon", &Character::GetCurrentWeapon);
    d.Method("GetSkill", &Character::GetSkill);
    d.Method("ApplyLevels", &Character::ApplyLevels);
    d.Method("GetArmourPoints", &Character::GetArmourPoints);
    d.Method("SetController", &Character::SetController);
    d.Method("TakeHit", &Character::TakeHit);
    d.Method("Despawn", &Character::Despawn);
    d.Method("Attack", &Character::Attack);
    d.Method("Throw", &Character::Throw);
    d.Method("AddItem", &Character::AddItem);
    d.Method("RemoveItem", &Character::RemoveItem);
    d.Method("UseItem", &Character::UseItem);
    d.Method("TakeItemAt", &Character::TakeItemAt);
    d.Method("GetItemAt", &Character::GetItemAt);
    d.Method("GetItems", &Character::GetItems);
    d.Method("get_Inventory", &Character::get_Inventory);
    d.Method("get_ItemStore", &Character::get_ItemStore);
    d.Method("AddEffect", &Character::AddEffect);
    d.Method("RemoveEffect", &Character::RemoveEffect);
    d.Method("TickEffects", &Character::TickEffects);
    d.Method("ClearEffects", &Character::ClearEffects);
    d.Method("FindEffect", &Character::FindEffect);
    d.Method("get_Effects", &Character::get_Effects);
    d.Method("SetConditionB", &Character::SetConditionB);
    d.Method("get_ConditionB", &Character::get_ConditionB);
}
