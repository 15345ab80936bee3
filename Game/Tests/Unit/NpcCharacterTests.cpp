/*
 * Builds a character in the Npc fixture, acts on it directly and compares its fields, its animator
 * values and the events it raised. The events reach static handlers that append short texts to one
 * shared log, which Take hands over and empties. The handlers are looked up by name through
 * reflection, so the description at the end of the code has to list them. Level-up rolls draw on
 * the global random generator, which the fixture seeds again for each character.
 */
#include "Game/Characters/NpcCharacter.h"
#include "Game/Effects/RootEffect.h"
#include "Game/Items/LootBag.h"
#include "Game/Tests/Unit/CharacterBody.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/TargetRegistry.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Non-player characters: level-ups, hit zones, armour and on-hit effects by the kind of hit, the two
// conditions, and the loot bag that takes their items when they fall.

using brenic::Ref;
using Marrowtide::NpcCharacter;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameNpcCharacterTests
{
using Log = std::vector<std::string>;

// The log is built on first use and lives until the process ends, so entries stay from one test to
// the next until something takes them.
Log& Heard()
{
    static Log heard;
    return heard;
}

// The swap leaves the shared log empty, so a second call answers just what was raised since the
// first.
Log Take()
{
    Log taken;
    taken.swap(Heard());
    return taken;
}

// The parameter types follow the delegates: the B event belongs to Character and the death event
// to Combatant, so those two handlers take the base types.
class NpcLog : public System::Object
{
    PLIMO_CLASS(NpcLog, System::Object)
public:
    static void OnArmourChanged(Ref<NpcCharacter>) { Heard().push_back("ArmourChanged"); }
    static void OnConditionA(Ref<NpcCharacter>, bool value) { Heard().push_back(value ? "A on" : "A off"); }
    static void OnConditionB(Ref<M::Character>, bool value) { Heard().push_back(value ? "B on" : "B off"); }
    static void OnDied(Ref<M::Combatant>) { Heard().push_back("Died"); }
};

template <typename D>
Ref<D> Handler(const char* method, int32_t arguments)
{
    // The handlers are static, hence the null target. The lookup goes by name and argument count,
    // and both have to match the described method.
    return brenic::NewDelegate<D>(nullptr, brenic::FindMethod(brenic::ClassOf<NpcLog>(), method, arguments));
}

struct Npc : CharacterBody<NpcCharacter>
{
    // Member initialisers run after the base constructor and before the body below, so owner is
    // there to take the component and the body can already assign it.
    Ref<M::Inventory> inventory = owner->AddComponent<M::Inventory>();

    Npc() : CharacterBody<NpcCharacter>("Guard")
    {
        character->inventory = inventory;
        character->maxHealth = 100;
        character->add_ArmourChanged(Handler<NpcCharacter::CharacterHandler>("OnArmourChanged", 1));
        character->add_ConditionAChanged(Handler<NpcCharacter::NpcFlagHandler>("OnConditionA", 2));
        character->add_ConditionBChanged(Handler<M::Character::FlagHandler>("OnConditionB", 2));
        character->add_Died(Handler<M::Combatant::CombatantHandler>("OnDied", 1));
        // A fixed seed gives the same run of rolls each time, whatever earlier tests drew from the
        // global generator.
        GetGlobalRandom().Seed(20261219);
        // Drops what the setup or an earlier test left in the log; the handlers are already
        // connected by now.
        Take();
    }
    template <typename T>
    Ref<T> New(const char* name)
    {
        return Made(NewObject(name))->template AddComponent<T>();
    }
    // Each roll changes exactly one statistic by one step.
    int Rolls(int32_t actionPoints, float health, float crit, float skill)
    {
        // Turns the four changes back into a number of rolls: one action point, 10 health, 0.05
        // critical chance or 0.25 skill each count as one. Two action points, 10 more health and
        // one skill step give 2 + 1 + 0 + 1 = 4. The arguments are the values before the rolls.
        const float steps = static_cast<float>(character->actionPoints - actionPoints) +
                            (character->maxHealth - health) / 10.0f + (character->critChance - crit) / 0.05f +
                            (character->skill - skill) / 0.25f;
        // The cast cuts off the fraction, so a sum that comes out as 4.9999 through float error
        // would read as 4; adding a half first makes it 5.
        return static_cast<int>(steps + 0.5f);
    }
};

TEST(NpcCharacter, LevelUpRollsOncePerLevelAndOncePerBonusRoll)
{
    Npc npc;
    npc.character->bonusRolls = 2;
    // Ten is the ceiling for action points, and a roll beyond it gives 20 health, which Rolls
    // would count as two. From 4, all seven rolls of this test would have to be action points to
    // get there.
    npc.character->actionPoints = 4;
    npc.character->LevelUp(0);
    EXPECT_EQ(npc.Rolls(4, 100, 0, 0), 2) << "no level still rolls the bonus rolls";
    EXPECT_EQ(npc.character->get_LevelPoints(), 0);
    // The two bonus rolls have already moved some of these values, so the next count needs a fresh
    // starting point.
    const int32_t points = npc.character->actionPoints;
    const float health = npc.character->maxHealth;
    const float crit = npc.character->critChance;
    const float skill = npc.character->skill;
    npc.character->LevelUp(3);
    // Three levels and the two bonus rolls make five. The level points come to 15, five for each
    // level, and the bonus rolls add none, as the call with no level showed.
    EXPECT_EQ(npc.Rolls(points, health, crit, skill), 5);
    EXPECT_EQ(npc.character->get_LevelPoints(), 15);
}

// Many rolls: action points stop at ten and then add health, skill stops once at or above 0.75 and then
// adds critical chance.
TEST(NpcCharacter, LevelUpsNeverTakeActionPointsAboveTenOrSkillPastItsLastStep)
{
    struct Case
    {
        float skill;
        float reached;
    };
    // 0.5 takes one step and stops at 0.75. 0.7 is still below the limit, so it takes a whole step
    // to 0.95, and 0 takes three steps. The second result is written as a float sum so that the
    // exact comparison meets the same rounding.
    for (const Case c : {Case{0.5f, 0.75f}, Case{0.7f, 0.7f + 0.25f}, Case{0.0f, 0.75f}})
    {
        Npc npc;
        npc.character->actionPoints = 7;
        npc.character->skill = c.skill;
        npc.character->LevelUp(200);
        EXPECT_EQ(npc.character->actionPoints, 10) << c.skill;
        EXPECT_EQ(npc.character->skill, c.reached) << c.skill;
        EXPECT_GT(npc.character->critChance, 0.0f);
        // Past ten, an action-point roll is 20 health: the health added is made of whole tens.
        const float added = npc.character->maxHealth - 100.0f;
        // The cast drops any part below ten, so both sides agree just for whole tens: 130 gives 13
        // and then 130, while 135 would also give 130 and fail.
        EXPECT_EQ(added, 10.0f * static_cast<float>(static_cast<int>(added / 10.0f)));
        EXPECT_EQ(npc.character->damage, 0.0f) << "added health is current health";
    }
}

TEST(NpcCharacter, ZonesScaleChanceUpToTheCeilingAndDamage)
{
    // Zones are counted from 0, so the second zone is index 1 and the third is index 2. A chance
    // of 1.0 times 1.2 is cut to 0.95, while 0.5 times 1.2 stays at 0.6.
    Npc npc;
    npc.character->hitZones->second->hitChanceFactor = 1.2f;
    npc.character->hitZones->third->damageFactor = 1.5f;
    EXPECT_EQ(npc.character->GetHitZones()->GetLength(), 4);
    EXPECT_EQ(npc.character->GetZoneHitChance(1, 1.0f), 0.95f) << "95 percent is the ceiling";
    EXPECT_EQ(npc.character->GetZoneHitChance(1, 0.5f), 0.6f);
    EXPECT_EQ(npc.character->GetZoneDamage(2, 10.0f), 15.0f);
    // These are the nearest indices outside the four zones 0 to 3. They leave the input unscaled,
    // and the chance of 1.0 is not cut to the 95 percent ceiling either.
    for (int32_t outside : {-1, 4})
    {
        EXPECT_EQ(npc.character->GetZoneHitChance(outside, 1.0f), 1.0f) << outside;
        EXPECT_EQ(npc.character->GetZoneDamage(outside, 10.0f), 10.0f) << outside;
    }
}

TEST(NpcCharacter, ArmourTakesOnlyKindOneHits)
{
    struct Case
    {
        int32_t kind;
        float damage;
        Log heard;
    };
    // Only kind 1 meets the vest: 5 of the 10 points get through and the armour change is
    // announced. The other kinds land in full and raise no event.
    for (const Case& c : {Case{0, 10, {}}, Case{1, 5, {"ArmourChanged"}}, Case{2, 10, {}}, Case{3, 10, {}}})
    {
        Npc npc;
        npc.character->EquipArmour(npc.New<M::WearArmour>("Vest"));
        npc.character->TakeHit(M::DamageRecord::New(10, 1, Vector3::New(0, 0, 1), c.kind));
        EXPECT_EQ(npc.character->damage, c.damage) << c.kind;
        EXPECT_EQ(Take(), c.heard) << c.kind;
    }
}

// The chance 1 always wins the draw; a miss brings nothing on.
TEST(NpcCharacter, DamagingHitsOfKindsTwoAndThreeBringOnTheirEffects)
{
    struct Case
    {
        int32_t kind;
        float amount;
        float chance;
        bool applied;
    };
    // The second case has a certain chance but no damage, the fourth has damage but no chance, and
    // the last is a damaging hit of a kind that has no effect here. Each lacks one of the needed
    // conditions.
    for (const Case c : {Case{2, 5, 1, true}, Case{2, 0, 1, false}, Case{3, 5, 1, true}, Case{3, 5, 0, false},
                         Case{1, 5, 1, false}})
    {
        Npc npc;
        Ref<M::RootEffect> snare = npc.New<M::RootEffect>("Snare");
        snare->durationTicks = 2;
        // Both kinds share one effect and one chance, so the cases tell whether an effect came on,
        // not which of the two fields it was taken from.
        npc.character->onHitEffectKind2 = snare;
        npc.character->onHitEffectKind3 = snare;
        npc.character->conditionChanceKind2 = c.chance;
        npc.character->conditionChanceKind3 = c.chance;
        npc.character->TakeHit(M::DamageRecord::New(c.amount, 1, Vector3::New(0, 0, 1), c.kind));
        EXPECT_EQ(npc.character->get_Effects()->get_Count(), c.applied ? 1 : 0) << c.kind << " " << c.amount;
        EXPECT_EQ(npc.character->get_ConditionB(), c.applied);
        // The applied effect has a game object of its own to clear up; it is destroyed at once so
        // that it does not run on into the next case.
        if (c.applied)
            PE::Object::DestroyImmediate(npc.character->get_Effects()->get_Item(0)->get_gameObject());
    }
}

TEST(NpcCharacter, ConditionsAnnounceOnlyChangesAndConditionBSetsTheMode)
{
    Npc npc;
    EXPECT_EQ(npc.character->get_Mode(), 1);
    npc.character->SetConditionB(true);
    npc.character->SetConditionB(true);
    EXPECT_EQ(npc.character->get_Mode(), 2);
    npc.character->SetConditionA(true);
    npc.character->SetConditionA(true);
    // Condition A is still on here and the mode goes back to 1 all the same, so the mode follows
    // condition B alone.
    npc.character->SetConditionB(false);
    EXPECT_EQ(npc.character->get_Mode(), 1);
    // The mode is set by hand while condition B is off, and the reset has to bring it back to 1.
    npc.character->set_Mode(2);
    npc.character->ResetMode();
    EXPECT_EQ(npc.character->get_Mode(), 1);
    // Five calls leave three entries, because repeating a value that is already set is silent.
    EXPECT_EQ(Take(), (Log{"B on", "A on", "B off"}));
}

TEST(NpcCharacter, TheDefaultWeaponIsShownWhileNoneIsEquippedOrAPoseIsOn)
{
    Npc npc;
    Ref<M::Weapon> fists = npc.New<M::Weapon>("Fists");
    // The two weapons carry different animation sets, so the float sent to the animator tells
    // which one is shown: 1 for the fists, 3 for the rifle.
    fists->animationSet = 1;
    Ref<M::Weapon> rifle = npc.New<M::Weapon>("Rifle");
    rifle->animationSet = 3;
    npc.character->defaultWeapon = fists;
    const char* type = M::CharacterAnimator::kWeaponTypeName;
    npc.character->EquipWeapon(rifle);
    EXPECT_EQ(LastAnimatorFloat(npc.Animator(), type), 3.0f);
    npc.character->SetActivityPose(true);
    EXPECT_EQ(LastAnimatorFloat(npc.Animator(), type), 1.0f);
    EXPECT_EQ(LastAnimatorBool(npc.Animator(), M::CharacterAnimator::kActivityPoseName), 1);
    // The rifle stays equipped under the pose, so ending the pose brings its 3 back without
    // equipping it again.
    npc.character->SetActivityPose(false);
    EXPECT_EQ(LastAnimatorFloat(npc.Animator(), type), 3.0f);
    npc.character->EquipWeapon(fists);
    EXPECT_FALSE(npc.character->weapon) << "the default weapon is never equipped";
    EXPECT_EQ(npc.character->GetCurrentWeapon(), fists);
    EXPECT_EQ(LastAnimatorFloat(npc.Animator(), type), 1.0f);
}

TEST(NpcCharacter, DeathHandsTheItemsToTheLootBagWhichBecomesATarget)
{
    Npc npc;
    Ref<M::TargetRegistry> registry = npc.New<M::TargetRegistry>("Registry");
    Ref<M::LootBag> bag = npc.New<M::LootBag>("Bag");
    npc.character->lootContainer = bag;
    Ref<M::Item> rope = npc.New<M::Item>("Rope");
    Ref<M::Item> lamp = npc.New<M::Item>("Lamp");
    npc.character->AddItem(rope);
    npc.character->AddItem(lamp);
    // The hit equals the maximum health of 100, so this one blow kills.
    npc.character->TakeHit(M::DamageRecord::New(100, 1, Vector3::New(0, 0, 1), 0));
    EXPECT_EQ(Take(), Log{"Died"});
    EXPECT_EQ(npc.character->GetItems()->get_Count(), 0);
    ASSERT_EQ(bag->get_Count(), 2);
    // The bag keeps the order in which the items were added to the character.
    EXPECT_EQ(bag->GetAt(0), rope);
    EXPECT_EQ(bag->GetAt(1), lamp);
    EXPECT_TRUE(bag->get_IsActive());
    EXPECT_TRUE(registry->targets->Contains(bag));
    EXPECT_EQ(AnimatorTriggerCount(npc.Animator(), M::CharacterAnimator::kDeathName), 1);
}
} // namespace GameNpcCharacterTests

using GameNpcCharacterTests::NpcLog;
// Handler finds the methods by these strings, so a renamed handler has to change here and in the
// Npc constructor as well.
PLIMO_DESCRIBE(NpcLog, kGameUnitTestImage, "GameNpcCharacterTests", "NpcLog")
{
    d.Method("OnArmourChanged", &NpcLog::OnArmourChanged);
    d.Method("OnConditionA", &NpcLog::OnConditionA);
    d.Method("OnConditionB", &NpcLog::OnConditionB);
    d.Method("OnDied", &NpcLog::OnDied);
}
