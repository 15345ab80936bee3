#pragma once

#include "Game/Characters/CharacterAnimator.h"
#include "Game/Characters/CharacterAttachments.h"
#include "Game/Characters/Combatant.h"
#include "Game/Combat/AttackListeners.h"
#include "Game/Combat/Weapon.h"
#include "Game/Effects/StatusEffect.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/ItemStore.h"
#include "Game/Effects/FloatingText.h"
#include "Game/Interface/TextBubble.h"
#include "Game/World/NavMover.h"

#include <cstdint>

// A humanoid combatant: the mover that walks it, the animator that shows it, the items it carries and the
// effects it is under. Every change to its items, effects and rooted state is announced, so that panels
// and units can follow.

namespace Marrowtide
{
class ThrownExplosive;

class Character : public Combatant
{
    PLIMO_CLASS(Character, Combatant)
public:
    using ItemHandler = System::Action<brenic::Ref<Character>, brenic::Ref<Item>>;
    using EffectHandler = System::Action<brenic::Ref<Character>, brenic::Ref<StatusEffect>>;
    using FlagHandler = System::Action<brenic::Ref<Character>, bool>;
    using CharacterMovedHandler = System::Action<brenic::Ref<Character>>;
    using EffectList = System::Collections::Generic::List<brenic::Ref<StatusEffect>>;

    void Ctor();

    void add_ItemRemoved(brenic::Ref<ItemHandler> handler);
    void remove_ItemRemoved(brenic::Ref<ItemHandler> handler);
    void add_ItemAdded(brenic::Ref<ItemHandler> handler);
    void remove_ItemAdded(brenic::Ref<ItemHandler> handler);
    void add_EffectAdded(brenic::Ref<EffectHandler> handler);
    void remove_EffectAdded(brenic::Ref<EffectHandler> handler);
    void add_EffectRemoved(brenic::Ref<EffectHandler> handler);
    void remove_EffectRemoved(brenic::Ref<EffectHandler> handler);
    // Raised when the rooted flag (condition B) switches.
    void add_ConditionBChanged(brenic::Ref<FlagHandler> handler);
    void remove_ConditionBChanged(brenic::Ref<FlagHandler> handler);
    // Every step of its mover, walking a path or following its agent.
    void add_Moved(brenic::Ref<CharacterMovedHandler> handler);
    void remove_Moved(brenic::Ref<CharacterMovedHandler> handler);
    void OnMoverMoved(brenic::Ref<NavMover> mover, PlimoEngine::Vector3 position);

    // One metre above its feet.
    PlimoEngine::Vector3 GetAimPoint() override;
    virtual PlimoEngine::Vector3 GetAimPointAt(PlimoEngine::Vector3 point);
    void TurnTowards(PlimoEngine::Vector3 point);
    void TurnTowardsSlowly(PlimoEngine::Vector3 point);
    void SetAiming(bool value);
    // Hides or shows its body and the texts over it.
    void SetVisible(bool value) override;
    // The words on the bubble over its head; empty words take the bubble down.
    void ShowSpeech(brenic::Ref<System::String> words);
    // 1 for a point on its left or straight ahead or behind, -1 on its right.
    float SideOf(PlimoEngine::Vector3 point);
    virtual brenic::Ref<Weapon> GetCurrentWeapon() { return nullptr; }
    // The skill the weapons' hit chances take.
    virtual float GetSkill() { return 0.0f; }
    // The level-ups a spawner gives a new unit; a character that does not grow ignores them.
    virtual void ApplyLevels(int32_t) {}
    // The armour left as the player is shown it: 0 without any, else at least 1.
    int32_t GetArmourPoints();

    // The mover keys its avoidance on the controller; the character becomes a target.
    void SetController(brenic::Ref<System::Object> controller_) override;
    void TakeHit(const DamageRecord& record) override;
    void Despawn();
    // Turns towards the target, has the current weapon attack from the attack origin and plays the fire
    // animation with the weapon timing its shots.
    virtual void Attack(brenic::Ref<Combatant> target, brenic::Ref<IAttackListener> listener, int32_t bonus,
                        int32_t zone, float hitChance, float critChance);
    // Sends the item at the point from its feet with the listener and chance, plays the throw cue and
    // uses one unit of it.
    void Throw(brenic::Ref<ThrownExplosive> item, brenic::Ref<IAttackListener> listener,
               PlimoEngine::Vector3 point, float chance);

    // Also when the item was merged into a held stack.
    void AddItem(brenic::Ref<Item> item);
    // Nothing, and no event, for an item not held.
    void RemoveItem(brenic::Ref<Item> item);
    // Answers the item's answer: false when it was used up, and then it has left the character.
    virtual bool UseItem(brenic::Ref<Item> item, int32_t units);
    brenic::Ref<Item> TakeItemAt(int32_t index);
    brenic::Ref<Item> GetItemAt(int32_t index);
    // The inventory's own list.
    brenic::Ref<Inventory::ItemList> GetItems();
    // A character placed without the reference takes the inventory on its game object.
    brenic::Ref<Inventory> get_Inventory();
    // The item store on the character's game object; null when it has none.
    brenic::Ref<ItemStore> get_ItemStore();

    void AddEffect(brenic::Ref<StatusEffect> effect);
    // EffectRemoved is raised whether or not the effect was attached.
    void RemoveEffect(brenic::Ref<StatusEffect> effect);
    // Once a turn: an effect that answers false ends, and ending takes it out of the list.
    void TickEffects();
    void ClearEffects();
    // The first attached effect of the same kind; null when there is none.
    brenic::Ref<StatusEffect> FindEffect(brenic::Ref<StatusEffect> effect);
    brenic::Ref<EffectList> get_Effects() { return effects; }

    // Raises ConditionBChanged only on a change.
    virtual void SetConditionB(bool value);
    bool get_ConditionB() { return conditionB; }

protected:
    // The hit's amount once the character's protection took its share.
    virtual float AbsorbHit(const DamageRecord& record) { return record.amount; }
    // After a hit that did not kill, with the amount that went through.
    virtual void AfterHit(const DamageRecord&, float) {}
    virtual PlimoEngine::Vector3 GetAttackOrigin() { return get_Position(); }

private:
    // Files the carried stacks in the item store, hands the carried items their owner and equips the held
    // weapon, before any script starts a fight.
    void Awake();

    brenic::Ref<ItemHandler> ItemRemoved;
    brenic::Ref<ItemHandler> ItemAdded;
    brenic::Ref<EffectHandler> EffectAdded;
    brenic::Ref<EffectHandler> EffectRemoved;

public:
    brenic::Ref<NavMover> mover;
    brenic::Ref<CharacterAnimator> animator;
    brenic::Ref<Inventory> inventory;
    brenic::Ref<CharacterAttachments> attachments;

private:
    brenic::Ref<EffectList> effects;

public:
    brenic::Ref<FloatingText> speechLine;
    // What it says in a conversation, over its head.
    brenic::Ref<TextBubble> speechBubble;
    // The texts standing over it (its name plate and speech bubble), hidden while it is (under the fog).
    brenic::Ref<PlimoEngine::GameObject> labels;

private:
    brenic::Ref<FlagHandler> ConditionBChanged;
    bool conditionB;
    brenic::Ref<CharacterMovedHandler> Moved;

    friend struct brenic::Describe<Character>;
};
} // namespace Marrowtide
