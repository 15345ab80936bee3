/*
 * Runs characters through items, effects, hits, equipment, movement and attacks, and checks mostly
 * the order of what they report. Scripted effects, recording weapons and the static CharacterLog
 * handlers all append lines to one shared log; a test acts, then compares Take() with the lines it
 * expects, which also empties the log for the next step. Fighter adds an inventory and 10 health
 * to a CharacterBody, and Player adds weapons and listeners to that. The descriptions at the end
 * let the handlers be found by name.
 */
#include "Game/Characters/Character.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Effects/StatusEffect.h"
#include "Game/Items/ConsumableItem.h"
#include "Game/Items/WearArmour.h"
#include "Game/Tests/Unit/CharacterBody.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/EncounterManager.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// The character's items, effects and hit reactions, and the player's character with its equipment,
// armour and health.

using brenic::Ref;
using Marrowtide::Character;
using Marrowtide::PlayerCharacter;
using Marrowtide::StatusEffect;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameCharacterTests
{
using Log = std::vector<std::string>;

Log& Heard()
{
    static Log heard;
    return heard;
}

// The swap leaves the shared log empty, so each expectation covers only what was written since the
// last Take. A test that skips a Take finds the older lines in its next comparison.
Log Take()
{
    Log taken;
    taken.swap(Heard());
    return taken;
}

// A component answers with the name of the game object it sits on. NewItem gives each item an
// object of its own, which is what makes the names in the log distinct.
std::string NameOf(Ref<PE::Component> component)
{
    return brenic::Strings::ToUtf8(component->get_name()).c_str();
}

// An effect whose tick answers as it is told, and which leaves its character when it ends.
class ScriptedEffect : public StatusEffect
{
    PLIMO_CLASS(ScriptedEffect, StatusEffect)
public:
    bool Tick(Ref<Character>) override
    {
        Heard().push_back("Tick " + NameOf(this));
        return active;
    }
    void End() override
    {
        // Logged before the removal, so that End stands ahead of the EffectRemoved line that
        // RemoveEffect causes. The owner has to be set by then; NewEffect does it.
        Heard().push_back("End " + NameOf(this));
        owner->RemoveEffect(this);
    }

    bool active;
    Ref<Character> owner;
};

// A weapon that says when it is equipped and unequipped, and where an attack comes from.
class RecordingWeapon : public M::Weapon
{
    PLIMO_CLASS(RecordingWeapon, M::Weapon)
public:
    void SetEquipped(Ref<Character>, bool value) override
    {
        Heard().push_back("SetEquipped " + NameOf(this) + (value ? " true" : " false"));
    }
    // Only writes down its arguments: no damage is dealt and neither target nor listener is
    // touched. %g drops trailing zeros, so a chance of 1.0f reads as 1 and 0.5f as 0.5 in the
    // expected lines.
    void Attack(Ref<M::Combatant>, Ref<M::IAttackListener>, int32_t bonus, int32_t zone, Vector3 origin,
                float hitChance, float critChance) override
    {
        char line[96];
        std::snprintf(line, sizeof line, "Attack %d %d from %g %g %g at %g %g", bonus, zone,
                      static_cast<double>(origin.x), static_cast<double>(origin.y),
                      static_cast<double>(origin.z), static_cast<double>(hitChance),
                      static_cast<double>(critChance));
        Heard().push_back(line);
    }
};

// Writes what the events carry.
class CharacterLog : public System::Object
{
    PLIMO_CLASS(CharacterLog, System::Object)
public:
    static void OnItem(Ref<Character>, Ref<M::Item> item) { Heard().push_back("Item " + NameOf(item)); }
    static void OnEffectAdded(Ref<Character>, Ref<StatusEffect> effect)
    {
        Heard().push_back("EffectAdded " + NameOf(effect));
    }
    static void OnEffectRemoved(Ref<Character>, Ref<StatusEffect> effect)
    {
        Heard().push_back("EffectRemoved " + NameOf(effect));
    }
    static void OnDamaged(Ref<M::Combatant>, M::DamageRecord record)
    {
        // The cast cuts off any fraction, so the tests use whole amounts.
        Heard().push_back("Damaged " + std::to_string(static_cast<int>(record.amount)));
    }
    static void OnDied(Ref<M::Combatant>) { Heard().push_back("Died"); }
    static void OnHealthChanged(Ref<M::Combatant>, float fraction)
    {
        // std::to_string writes six decimals: a fraction of 0.25 becomes 0.250000.
        Heard().push_back("HealthChanged " + std::to_string(fraction));
    }
    // With the weapon type the animator was last given.
    static void OnWeaponChanged(Ref<PlayerCharacter> player)
    {
        // Read inside the handler, so the line proves that the animator already had the new weapon
        // type when the event went out. Reading it after Equip returned could not show that order.
        const float shown =
            LastAnimatorFloat(player->animator->animatorComponent, M::CharacterAnimator::kWeaponTypeName);
        Heard().push_back("WeaponChanged showing " + std::to_string(static_cast<int>(shown)));
    }
    static void OnArmourChanged(Ref<PlayerCharacter>) { Heard().push_back("ArmourChanged"); }
    static void OnPointStarted(Ref<PlayerCharacter>) { Heard().push_back("PointStarted"); }
    static void OnPointReached(Ref<PlayerCharacter>) { Heard().push_back("PointReached"); }
    static void OnArrived(Ref<PlayerCharacter>) { Heard().push_back("Arrived"); }
};

// Makes a delegate without a target for a static CharacterLog method. The name has to be
// registered in the description of CharacterLog below, and the count has to include the sender:
// OnItem takes 2, OnDied 1.
template <typename D>
Ref<D> Handler(const char* method, int32_t arguments)
{
    return brenic::NewDelegate<D>(nullptr,
                                  brenic::FindMethod(brenic::ClassOf<CharacterLog>(), method, arguments));
}

template <typename C>
struct Fighter : CharacterBody<C>
{
    Ref<M::Inventory> inventory;

    explicit Fighter(const char* name = "Fighter") : CharacterBody<C>(name)
    {
        inventory = this->owner->template AddComponent<M::Inventory>();
        this->character->inventory = inventory;
        this->character->maxHealth = 10;
        // The log is shared by all tests, so whatever an earlier one left, or the setup wrote, is
        // dropped here.
        Take();
    }
    template <typename T>
    Ref<T> NewItem(const char* name)
    {
        // Made puts the object on the body's list, so it is destroyed with the body unless it is
        // already gone by then.
        return this->Made(NewObject(name))->template AddComponent<T>();
    }
    Ref<ScriptedEffect> NewEffect(const char* name, bool active)
    {
        Ref<ScriptedEffect> effect = NewItem<ScriptedEffect>(name);
        effect->active = active;
        effect->owner = this->character;
        return effect;
    }
};

TEST(Character, ItemsComeAndGoWithTheirEventsAndOnlyWhenHeld)
{
    Fighter<Character> fighter;
    // Adding and removing share one handler and write the same line; which event it was follows
    // from the call just before the Take.
    fighter.character->add_ItemAdded(Handler<Character::ItemHandler>("OnItem", 2));
    fighter.character->add_ItemRemoved(Handler<Character::ItemHandler>("OnItem", 2));
    Ref<M::Item> rope = fighter.NewItem<M::Item>("Rope");
    Ref<M::Item> stranger = fighter.NewItem<M::Item>("Stranger");

    fighter.character->AddItem(rope);
    EXPECT_EQ(Take(), Log{"Item Rope"});
    EXPECT_EQ(fighter.character->GetItemAt(0), rope);

    fighter.character->RemoveItem(stranger);
    EXPECT_EQ(Take(), Log{}) << "an item not held changes nothing";
    EXPECT_EQ(fighter.character->GetItems()->get_Count(), 1);
    // Index 3 is past the single item held: the answer is null, with no event and no exception.
    EXPECT_FALSE(fighter.character->TakeItemAt(3));
    EXPECT_EQ(Take(), Log{});

    EXPECT_EQ(fighter.character->TakeItemAt(0), rope);
    EXPECT_EQ(Take(), Log{"Item Rope"});
    EXPECT_EQ(fighter.character->GetItems()->get_Count(), 0);
}

// A heal of 0.4 rounds to no shown amount, but the unit is used all the same; the last unit leaves.
TEST(Character, HealingItemsShowOnlyWholeAmountsAndLeaveWithTheirLastUnit)
{
    Fighter<Character> fighter;
    Ref<PE::GameObject> above = fighter.Made(NewObject("Status text"));
    fighter.character->statusText = AddHeldTextQueue(above);
    fighter.character->damage = 5;
    struct Case
    {
        float potency;
        const char* shown;
    };
    // Each case starts with two units. The first use returns true and leaves one, the second
    // returns false because the stack is used up and gone from the inventory; false does not mean
    // that the heal failed.
    for (const Case c : {Case{0.4f, nullptr}, Case{2.5f, "+2"}})
    {
        Ref<M::ConsumableItem> salve = fighter.NewItem<M::ConsumableItem>("Salve");
        salve->stackable = true;
        salve->maxCount = 5;
        salve->count = 2;
        salve->potency = c.potency;
        fighter.character->AddItem(salve);
        // Both cases write to the same queue, so it is emptied to count only the texts of the two
        // uses that follow.
        fighter.character->statusText->queue->Clear();

        EXPECT_TRUE(fighter.character->UseItem(salve, 1)) << c.potency;
        EXPECT_EQ(salve->count, 1);
        EXPECT_TRUE(fighter.character->get_Inventory()->Contains(salve));
        EXPECT_FALSE(fighter.character->UseItem(salve, 1));
        EXPECT_FALSE(fighter.character->get_Inventory()->Contains(salve)) << "used up, it left";

        const std::vector<std::string> shown = QueuedTexts(fighter.character->statusText);
        if (c.shown == nullptr)
            EXPECT_TRUE(shown.empty()) << "0.4 rounds to nothing shown";
        else
        {
            // One text for each unit used. 2.5 shows as +2, not +3; the second text is counted but
            // not compared.
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0], c.shown);
        }
    }
}

TEST(Character, EffectsTickInOrderAndTheInactiveOneEndsAlone)
{
    Fighter<Character> fighter;
    fighter.character->add_EffectAdded(Handler<Character::EffectHandler>("OnEffectAdded", 2));
    fighter.character->add_EffectRemoved(Handler<Character::EffectHandler>("OnEffectRemoved", 2));
    Ref<ScriptedEffect> first = fighter.NewEffect("First", true);
    Ref<ScriptedEffect> middle = fighter.NewEffect("Middle", false);
    Ref<ScriptedEffect> last = fighter.NewEffect("Last", true);
    for (Ref<ScriptedEffect> effect : {first, middle, last})
        fighter.character->AddEffect(effect);
    EXPECT_EQ(Take(), (Log{"EffectAdded First", "EffectAdded Middle", "EffectAdded Last"}));

    fighter.character->TickEffects();
    // Middle leaves the list while the list is being ticked, yet Last is still ticked, and just
    // once. A plain forward walk by index would step over Last after the removal.
    EXPECT_EQ(Take(), (Log{"Tick First", "Tick Middle", "End Middle", "EffectRemoved Middle", "Tick Last"}));
    ASSERT_EQ(fighter.character->get_Effects()->get_Count(), 2);
    EXPECT_EQ(fighter.character->get_Effects()->get_Item(1), Ref<StatusEffect>(last));

    // Removing what is not attached still tells the listeners.
    fighter.character->RemoveEffect(middle);
    EXPECT_EQ(Take(), Log{"EffectRemoved Middle"});
    EXPECT_EQ(fighter.character->get_Effects()->get_Count(), 2);

    // A same-named effect is found as the running one; another name is not.
    EXPECT_EQ(fighter.character->FindEffect(fighter.NewEffect("Last", true)), Ref<StatusEffect>(last));
    EXPECT_FALSE(fighter.character->FindEffect(fighter.NewEffect("Other", true)));

    // The base effect's end leaves it in the list: clearing still comes to an end.
    Ref<StatusEffect> plain = fighter.NewItem<StatusEffect>("Plain");
    fighter.character->AddEffect(plain);
    Take();
    fighter.character->ClearEffects();
    // First and Last take themselves out in End, while Plain stays and has to be removed by
    // ClearEffects. Each is announced once: as removing an absent effect is announced too, a
    // second removal of First would show up as an extra line.
    EXPECT_EQ(Take(), (Log{"End First", "EffectRemoved First", "End Last", "EffectRemoved Last",
                           "EffectRemoved Plain"}));
    EXPECT_EQ(fighter.character->get_Effects()->get_Count(), 0);
}

TEST(Character, SideOfCountsStraightAheadAndBehindAsLeft)
{
    Fighter<Character> fighter;
    // At the origin facing +z, its right is +x.
    const std::pair<Vector3, float> cases[] = {{Vector3::New(0, 0, 5), 1.0f},
                                               {Vector3::New(0, 3, -5), 1.0f},
                                               {Vector3::New(-3, 0, 1), 1.0f},
                                               {Vector3::New(3, 0, 1), -1.0f}};
    for (auto [point, side] : cases)
        EXPECT_EQ(fighter.character->SideOf(point), side) << point.x << " " << point.z;
    fighter.character->set_Position(Vector3::New(2, 0.5f, 1));
    // The aim point lies 1 above the position: 0.5 becomes 1.5. GetAimPointAt takes x and z from
    // the given point but keeps the character's own aim height, so the 9 is dropped.
    EXPECT_TRUE(Vector3::op_Equality(fighter.character->GetAimPoint(), Vector3::New(2, 1.5f, 1)));
    EXPECT_TRUE(Vector3::op_Equality(fighter.character->GetAimPointAt(Vector3::New(7, 9, 3)),
                                     Vector3::New(7, 1.5f, 3)));
}

// A miss still plays the hurt reaction and reports; the killing hit plays none.
TEST(Character, EveryHitThatDoesNotKillPlaysTheHurtReaction)
{
    Fighter<Character> fighter;
    fighter.character->add_Damaged(Handler<M::Combatant::DamageHandler>("OnDamaged", 2));
    const char* hurt = M::CharacterAnimator::kHurtName;
    // Damage runs 0, 4, 10 against a maximum of 10. The third hit reaches the maximum and kills,
    // so the trigger count stays at 2 and no Damaged 6 is written.
    fighter.character->TakeHit(M::DamageRecord::New(0, 1, Vector3::New(0, 0, 1), 0));
    EXPECT_EQ(AnimatorTriggerCount(fighter.Animator(), hurt), 1);
    fighter.character->TakeHit(M::DamageRecord::New(4, 1, Vector3::New(0, 0, 1), 0));
    EXPECT_EQ(AnimatorTriggerCount(fighter.Animator(), hurt), 2);
    fighter.character->TakeHit(M::DamageRecord::New(6, 1, Vector3::New(0, 0, 1), 0));
    EXPECT_EQ(AnimatorTriggerCount(fighter.Animator(), hurt), 2);
    EXPECT_EQ(Take(), (Log{"Damaged 0", "Damaged 4"}));
}

// The texts over a character (its plate and speech bubble) hide and show with it.
TEST(Character, SetVisibleShowsTheBodyAndItsLabelsAndMakesItPickable)
{
    Fighter<Character> fighter;
    Ref<PE::GameObject> labels = NewObject("Labels");
    fighter.character->labels = labels;
    // Sets a known state first, so the checks do not depend on how a new character starts out.
    fighter.character->SetVisible(true);
    EXPECT_TRUE(fighter.animator->get_Visible());
    EXPECT_FALSE(fighter.character->hidden);
    EXPECT_TRUE(labels->get_activeSelf());
    fighter.character->SetVisible(false);
    EXPECT_FALSE(fighter.character->get_Visible());
    EXPECT_FALSE(fighter.animator->get_Visible());
    EXPECT_TRUE(fighter.character->hidden);
    EXPECT_FALSE(labels->get_activeSelf());
    fighter.character->SetVisible(true);
    EXPECT_TRUE(labels->get_activeSelf());
    // The labels were made without Made and are no child of the body, so nothing else destroys
    // them. The checks above are EXPECT and not ASSERT: a failed one still gets here.
    PE::Object::DestroyImmediate(labels);
}

// Bare hands are weapon type 1, the axe 2 and the bow 3.
struct Player : Fighter<PlayerCharacter>
{
    // Member initialisers run after the Fighter base is complete, which Weapon needs, as it goes
    // through NewItem to the body's list. They run before the constructor body, whose Take then
    // clears the log.
    Ref<RecordingWeapon> axe = Weapon("Axe", 2);
    Ref<RecordingWeapon> bow = Weapon("Bow", 3);

    Player() : Fighter<PlayerCharacter>("Player")
    {
        character->defaultWeapon = Weapon("Hands", 1);
        character->add_WeaponChanged(Handler<PlayerCharacter::PlayerHandler>("OnWeaponChanged", 1));
        character->add_ArmourChanged(Handler<PlayerCharacter::PlayerHandler>("OnArmourChanged", 1));
        Take();
    }
    Ref<RecordingWeapon> Weapon(const char* name, int32_t animationSet)
    {
        Ref<RecordingWeapon> weapon = NewItem<RecordingWeapon>(name);
        // The number that the animator's weapon type parameter takes on, and so the one in the
        // WeaponChanged lines.
        weapon->animationSet = animationSet;
        return weapon;
    }
};

TEST(PlayerCharacter, ASecondWeaponUnequipsTheFirstAndEachChangeIsAnnounced)
{
    Player player;
    player.character->Equip(player.axe);
    EXPECT_EQ(Take(), (Log{"SetEquipped Axe true", "WeaponChanged showing 2"}));
    player.character->Equip(player.bow);
    // A swap is two changes. The axe goes first, which leaves the bare hands showing 1, then the
    // bow comes and shows 3, so listeners hear WeaponChanged twice. The default weapon gets no
    // SetEquipped call of its own.
    EXPECT_EQ(Take(), (Log{"SetEquipped Axe false", "WeaponChanged showing 1", "SetEquipped Bow true",
                           "WeaponChanged showing 3"}));
    EXPECT_FALSE(player.character->IsEquipped(player.axe));
    EXPECT_TRUE(player.character->IsEquipped(player.bow));
    EXPECT_EQ(player.character->GetCurrentWeapon(), Ref<M::Weapon>(player.bow));

    player.character->Unequip(player.bow);
    EXPECT_EQ(Take(), (Log{"SetEquipped Bow false", "WeaponChanged showing 1"})) << "bare hands again";
    EXPECT_EQ(player.character->GetCurrentWeapon(), player.character->defaultWeapon);
    player.character->Unequip(player.bow);
    player.character->Equip(player.NewItem<M::Item>("Rope"));
    EXPECT_EQ(Take(), Log{}) << "nothing to unequip, and a rope is no equipment";
}

TEST(PlayerCharacter, ArmourWearsWithEveryHitAndSaysSoAlsoWhenTheHitKills)
{
    Player player;
    player.character->add_Died(Handler<M::Combatant::CombatantHandler>("OnDied", 1));
    player.character->add_Damaged(Handler<M::Combatant::DamageHandler>("OnDamaged", 2));
    Ref<M::WearArmour> vest = player.NewItem<M::WearArmour>("Vest");
    player.character->Equip(vest);
    EXPECT_EQ(Take(), Log{"ArmourChanged"});
    // Only a preview: no wear and no event, as the log after the hit holds a single ArmourChanged.
    EXPECT_EQ(player.character->PreviewDamage(4), 2.0f) << "half of it is taken";

    player.character->TakeHit(M::DamageRecord::New(4, 1, Vector3::New(0, 0, 1), 0));
    EXPECT_EQ(player.character->damage, 2.0f);
    EXPECT_EQ(Take(), (Log{"ArmourChanged", "Damaged 4"})) << "the record keeps the amount before armour";
    // The 2 that the vest kept off the body is now its wear, and the points stand at 48.
    EXPECT_EQ(player.character->GetArmour().y, 2.0f);
    EXPECT_EQ(player.character->GetArmourPoints(), 48);

    // The player has taken 2 of 10. About half of 40 still comes through, well over the 8 that are
    // left. ArmourChanged is written ahead of Died, and a killing hit gives no Damaged line.
    player.character->TakeHit(M::DamageRecord::New(40, 1, Vector3::New(0, 0, 1), 0));
    EXPECT_EQ(Take(), (Log{"ArmourChanged", "Died"}));
    EXPECT_EQ(AnimatorTriggerCount(player.Animator(), M::CharacterAnimator::kDeathName), 1);

    player.character->Unequip(vest);
    EXPECT_EQ(Take(), Log{"ArmourChanged"});
    EXPECT_EQ(player.character->GetArmourPoints(), 0);
}

TEST(PlayerCharacter, RestoredHealthSetsTheDamageFromTheFraction)
{
    Player player;
    player.character->add_HealthChanged(Handler<M::Combatant::HealthHandler>("OnHealthChanged", 2));
    // Writing the fields raises no event; the two HealthChanged lines below come from
    // RestoreHealth and SetMaxHealth.
    player.character->maxHealth = 100;
    player.character->damage = 100;
    EXPECT_EQ(player.character->GetHealthPoints(), 0);
    // A quarter of 100 is health, so the damage becomes 75.
    player.character->RestoreHealth(100, 0.25f);
    EXPECT_EQ(player.character->damage, 75.0f);
    EXPECT_EQ(player.character->GetHealthPoints(), 25);
    // The damage of 75 stays while the maximum grows: (150 - 75) / 150 gives the second fraction,
    // 0.5. Raising the maximum therefore raises the health as well.
    player.character->SetMaxHealth(150);
    EXPECT_EQ(Take(), (Log{"HealthChanged 0.250000", "HealthChanged 0.500000"}));
}

TEST(PlayerCharacter, UnequippedItemsLeaveOutWhatIsEquipped)
{
    Player player;
    Ref<M::Item> rope = player.NewItem<M::Item>("Rope");
    player.character->AddItem(player.axe);
    player.character->AddItem(rope);
    player.character->AddItem(player.bow);
    // The axe was added first and remains in the inventory while equipped, so the list has to skip
    // it and keep the others in the order of adding: rope, then bow.
    player.character->Equip(player.axe);
    Ref<PlayerCharacter::ItemList> free = player.character->GetUnequippedItems();
    ASSERT_EQ(free->get_Count(), 2);
    EXPECT_EQ(free->get_Item(0), rope);
    EXPECT_EQ(free->get_Item(1), Ref<M::Item>(player.bow));
}
TEST(PlayerCharacter, TellsItsMoversEventsAsItsOwn)
{
    Player player;
    player.character->add_PointStarted(Handler<PlayerCharacter::PlayerHandler>("OnPointStarted", 1));
    player.character->add_PointReached(Handler<PlayerCharacter::PlayerHandler>("OnPointReached", 1));
    player.character->add_Arrived(Handler<PlayerCharacter::PlayerHandler>("OnArrived", 1));
    // One frame passes before the path is given, so that the components have started.
    RunFrames(1);
    auto path = brenic::New<M::NavMover::PointList>();
    // Short on purpose of the test: 0.2 units at the mover's speed of 10 take 0.02 seconds, so
    // that five frames are enough to arrive.
    path->Add(Vector3::New(0.1f, 0, 0));
    path->Add(Vector3::New(0.2f, 0, 0));
    ASSERT_TRUE(player.character->mover->FollowPath(path));
    RunFrames(5);
    // PointStarted is heard only for the second point, between the two reached ones; setting off
    // for the first is not announced. Arrived follows the last PointReached.
    EXPECT_EQ(Take(), (Log{"PointReached", "PointStarted", "PointReached", "Arrived"}));
}

// The player's character attacks from its feet, a non-player character from its aim point; both turn to
// the target and play the fire animation with the current weapon.
TEST(Character, AttacksComeFromTheOwnPositionOrTheAimPoint)
{
    Player player;
    player.character->Equip(player.axe);
    CharacterBody<M::NpcCharacter> npc("Npc");
    // The club is on the player's list, not the npc's. The npc is declared later and so destroyed
    // first, which keeps the club alive as long as its user. With nothing equipped, the npc
    // attacks with this default weapon.
    npc.character->defaultWeapon = player.Weapon("Club", 1);
    Ref<M::Combatant> target = player.NewItem<M::Combatant>("Target");
    target->set_Position(Vector3::New(0, 0, 4));
    // Drops the lines that equipping the axe wrote, leaving the log to the two attacks.
    Take();
    EXPECT_EQ(RaisedName([&] { player.character->Attack(target, nullptr, 2, 1, 0.5f, 0.25f); }), "");
    EXPECT_EQ(RaisedName([&] { npc.character->Attack(target, nullptr, 3, 0, 1.0f, 0.0f); }), "");
    // Both stand at the origin: the player's attack starts there, the npc's 1 higher at its aim
    // point. The null listener is passed on without an exception.
    EXPECT_EQ(Take(), (Log{"Attack 2 1 from 0 0 0 at 0.5 0.25", "Attack 3 0 from 0 1 0 at 1 0"}));
    EXPECT_EQ(AnimatorTriggerCount(player.Animator(), "Fire"), 1);
    EXPECT_EQ(AnimatorTriggerCount(npc.Animator(), "Fire"), 1);
}
} // namespace GameCharacterTests

using GameCharacterTests::CharacterLog;
using GameCharacterTests::RecordingWeapon;
using GameCharacterTests::ScriptedEffect;
PLIMO_DESCRIBE(ScriptedEffect, kGameUnitTestImage, "GameCharacterTests", "ScriptedEffect")
{
    d.Field("active", &ScriptedEffect::active).Field("owner", &ScriptedEffect::owner);
}
// Empty because the weapon adds no fields and its methods are reached as overrides, not looked up
// by name.
PLIMO_DESCRIBE(RecordingWeapon, kGameUnitTestImage, "GameCharacterTests", "RecordingWeapon")
{
}
// Each name passed to Handler must be registered here; a new handler in CharacterLog needs its own
// line before a test can subscribe it.
PLIMO_DESCRIBE(CharacterLog, kGameUnitTestImage, "GameCharacterTests", "CharacterLog")
{
    d.Method("OnItem", &CharacterLog::OnItem);
    d.Method("OnEffectAdded", &CharacterLog::OnEffectAdded);
    d.Method("OnEffectRemoved", &CharacterLog::OnEffectRemoved);
    d.Method("OnDamaged", &CharacterLog::OnDamaged);
    d.Method("OnDied", &CharacterLog::OnDied);
    d.Method("OnHealthChanged", &CharacterLog::OnHealthChanged);
    d.Method("OnWeaponChanged", &CharacterLog::OnWeaponChanged);
    d.Method("OnArmourChanged", &CharacterLog::OnArmourChanged);
    d.Method("OnPointStarted", &CharacterLog::OnPointStarted);
    d.Method("OnPointReached", &CharacterLog::OnPointReached);
    d.Method("OnArrived", &CharacterLog::OnArrived);
}
