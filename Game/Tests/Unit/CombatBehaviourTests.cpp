/*
 * Drives an enemy's fighting behaviour step by step and checks which tactic it draws, when it
 * acts, and when it heals, throws, falls back or ends its turn. Enemy builds the scene: an armed
 * unit with four counting tactics and a player 3 away. A case normally sets its fields and then
 * calls Attach, because the tactic is drawn there at random. TakeTurn schedules the first action
 * and frames of 0.02 seconds bring it on; the healing and throwing cases cancel it and call their
 * step directly. SeedWhere fixes chance and has to run right before the call whose draws it
 * chooses.
 */
#include "Game/AI/ActivityZone.h"
#include "Game/AI/CombatBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/AI/PlainTactic.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Combat/StrikeWeapon.h"
#include "Game/Combat/ThrownExplosive.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/ConsumableItem.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/CoverZone.h"
#include "Game/Effects/FloatingTextQueue.h"
#include "Game/World/TurnToken.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// An enemy's fight: the tactic drawn, the turn's pacing, healing, throwing and the end of its turn.

using brenic::Ref;
using Marrowtide::CombatBehaviour;
using Marrowtide::CommandBrain;
using Marrowtide::NpcCharacter;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameCombatBehaviourTests
{
// Counts its attachments and the times it is asked to act; it never acts.
class CountingTactic : public CommandBrain
{
    PLIMO_CLASS(CountingTactic, CommandBrain)
public:
    // The base call keeps the normal attachment. The count lets a case tell a first attachment
    // from a repeated one.
    void Attach(Ref<CombatBehaviour> agent_, Ref<Marrowtide::Character> character,
                Ref<Marrowtide::Character> target) override
    {
        CommandBrain::Attach(agent_, character, target);
        ++attached;
    }
    // Notes the points it was offered and declines, so it spends none itself and a case can count
    // how often it was consulted.
    bool Decide(Ref<Marrowtide::Character>, Ref<Marrowtide::Character>, int32_t points) override
    {
        ++asked;
        lastPoints = points;
        return false;
    }
    // These fields have no initialisers; the cases count from the zeros a new component starts
    // with.
    int32_t attached;
    int32_t lastPoints;
    int32_t asked;
};

// The foe is given, as the scenes' saved progress would name it.
class FacingBehaviour : public CombatBehaviour
{
    PLIMO_CLASS(FacingBehaviour, CombatBehaviour)
public:
    // Writes the inherited player field directly. Enemy calls it in its constructor, ahead of
    // Attach, which notes the player's position.
    void Face(Ref<Marrowtide::Character> foe) { player = foe; }
    // Returns a reference so that a case can also set the urge, as the throwing case does to rule
    // out chance.
    float& Urge() { return throwUrge; }
    Vector3 LastPlayerPosition() { return lastPlayerPosition; }
    Ref<CommandBrain> Tactic() { return tactic; }
};

// Derives from GuardBehaviour and not from FacingBehaviour, so it needs its own way to the
// inherited player field.
class FacingGuard : public Marrowtide::GuardBehaviour
{
    PLIMO_CLASS(FacingGuard, Marrowtide::GuardBehaviour)
public:
    void Face(Ref<Marrowtide::Character> foe) { player = foe; }
};

// The first seed from 1 whose first draws satisfy the test.
uint32_t SeedWhere(const std::function<bool(float, float)>& wanted)
{
    // There is no upper limit: a condition that no seed meets would keep this running for ever.
    // Accepted ranges should stay wide, as 0.1 to 0.3 is, so that a few seeds are enough.
    for (uint32_t seed = 1;; ++seed)
    {
        GetGlobalRandom().Seed(seed);
        const float first = PE::Random::get_value();
        const float second = PE::Random::get_value();
        if (wanted(first, second))
        {
            // The two draws above have moved the generator on. Seeding again winds it back, so the
            // next draw made by the code under test equals first and the one after it second. Any
            // other draw in between would shift them.
            GetGlobalRandom().Seed(seed);
            return seed;
        }
    }
}

struct Enemy
{
    // The initialisers below run in this order: made has to exist before Object adds to it, and
    // owner before components are added to it.
    brenic::HeldRefs<PE::GameObject> made;
    Ref<PE::GameObject> owner = Object("Enemy", Vector3::New(0, 0, 0));
    Ref<NpcCharacter> character = owner->AddComponent<NpcCharacter>();
    Ref<Marrowtide::NavMover> mover = owner->AddComponent<Marrowtide::NavMover>();
    Ref<Marrowtide::StrikeWeapon> weapon = owner->AddComponent<Marrowtide::StrikeWeapon>();
    Ref<Marrowtide::NpcUnit> unit = owner->AddComponent<Marrowtide::NpcUnit>();
    Ref<FacingBehaviour> behaviour = owner->AddComponent<FacingBehaviour>();
    // The four tactics are components of one class on one object, so the cases tell them apart by
    // reference.
    Ref<CountingTactic> mainTactic = owner->AddComponent<CountingTactic>();
    Ref<CountingTactic> alternativeTactic = owner->AddComponent<CountingTactic>();
    Ref<CountingTactic> rangedTactic = owner->AddComponent<CountingTactic>();
    Ref<CountingTactic> fallbackTactic = owner->AddComponent<CountingTactic>();
    // Stands 3 away, within the engage range of 10 set below, so a hostile unit engages unless a
    // case moves the player.
    Ref<NpcCharacter> player = Character("Player", Vector3::New(3, 0, 0));

    // Leaves the unit without a behaviour. A case can still change aggression, weapon or positions
    // before it calls Attach, where they take effect on the draw.
    Enemy()
    {
        character->maxHealth = 100;
        character->mover = mover;
        character->weapon = weapon;
        character->statusText = AddHeldTextQueue(owner);
        weapon->melee = true;
        weapon->actionCost = 2;
        // Worth carrying: the unit arms the character with it.
        weapon->minDamage = weapon->maxDamage = 5;
        unit->character = character;
        behaviour->alwaysHostile = true;
        behaviour->engageRange = 10;
        behaviour->mainTactic = mainTactic;
        behaviour->alternativeTactic = alternativeTactic;
        behaviour->rangedTactic = rangedTactic;
        behaviour->fallbackTactic = fallbackTactic;
        behaviour->Face(player);
    }
    ~Enemy()
    {
        // Pending actions are cancelled before the objects go, so none is left waiting on a
        // destroyed behaviour.
        behaviour->CancelInvoke();
        for (Ref<PE::GameObject> object : made)
            if (PE::Object::op_Implicit(object))
                PE::Object::DestroyImmediate(object);
    }
    Ref<PE::GameObject> Object(const char* name, Vector3 at)
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    Ref<NpcCharacter> Character(const char* name, Vector3 at)
    {
        Ref<NpcCharacter> made_ = Object(name, at)->AddComponent<NpcCharacter>();
        // Health is a maximum with damage counted against it: at 100 damage the character is dead.
        // The cases set damage directly to wound or kill.
        made_->maxHealth = 100;
        made_->statusText = AddHeldTextQueue(made_->get_gameObject());
        return made_;
    }
    void Attach() { unit->SetBehaviour(behaviour); }
    // A new fight with the same behaviour.
    void Reattach()
    {
        // Goes to the behaviour itself and not through SetBehaviour. Attach sets the fight up
        // again, so a case that wants an urge of its own sets it afterwards.
        behaviour->Detach(unit);
        behaviour->Attach(unit);
    }
    template <typename T>
    Ref<T> Carried(const char* name)
    {
        Ref<PE::GameObject> object = Object(name, Vector3::New(0, 0, 0));
        // Being a child of the owner is the only link made between the item and the enemy; no slot
        // or list is filled.
        object->get_transform()->set_parent(owner->get_transform());
        return object->AddComponent<T>();
    }
};

TEST(CombatBehaviour, TheTacticIsDrawnByAggressionAndTheWeapon)
{
    // Traced with sample draws: at aggression 0.3, 0.2 gives the fallback and 0.5 the main tactic.
    // At 0.8 with a weapon that is not melee, 0.4 gives the ranged tactic, while 0.6 leads to a
    // second draw, where 0.9 gives the alternative and 0.6 the main one. The ranges keep clear of
    // values the expectation does not cover.
    struct Case
    {
        float aggression;
        bool melee;
        std::function<bool(float, float)> draws;
        const char* expected;
    } cases[] = {
        {0.3f, true, [](float a, float) { return a < 0.3f && a > 0.1f; }, "fallback"},
        {0.3f, true, [](float a, float) { return a >= 0.3f && a < 0.7f; }, "main"},
        {0.8f, false, [](float a, float) { return a < 0.5f && a > 0.3f; }, "ranged"},
        {0.8f, false, [](float a, float b) { return a >= 0.5f && b > 0.8f; }, "alternative"},
        {0.8f, false, [](float a, float b) { return a >= 0.5f && b <= 0.8f && b > 0.4f; }, "main"},
        // A melee weapon skips the ranged draw: the first draw decides.
        {0.8f, true, [](float a, float) { return a > 0.8f; }, "alternative"},
    };
    for (const Case& c : cases)
    {
        Enemy enemy;
        enemy.behaviour->aggression = c.aggression;
        // A chance of one half splits the first draw: below 0.5 takes the ranged tactic, from 0.5
        // on a second draw decides. This applies only when the weapon is not melee.
        enemy.behaviour->rangedTacticChance = 0.5f;
        enemy.weapon->melee = c.melee;
        // Seeded after the enemy is built and just before Attach, so building the scene cannot use
        // up the chosen draws.
        const uint32_t seed = SeedWhere(c.draws);
        enemy.Attach();
        const std::map<std::string, Ref<CountingTactic>> named = {{"main", enemy.mainTactic},
                                                                  {"alternative", enemy.alternativeTactic},
                                                                  {"ranged", enemy.rangedTactic},
                                                                  {"fallback", enemy.fallbackTactic}};
        EXPECT_EQ(enemy.behaviour->Tactic(), Ref<CommandBrain>(named.at(c.expected)))
            << c.expected << " at aggression " << c.aggression << ", seed " << seed;
        EXPECT_EQ(named.at(c.expected)->attached, 1);
        EXPECT_EQ(enemy.behaviour->Urge(), 0);
        EXPECT_EQ(enemy.behaviour->LastPlayerPosition().x, 3);
    }
}

TEST(CombatBehaviour, TheFirstActionComesHalfASecondIntoTheTurnWithTheTurnsPoints)
{
    Enemy enemy;
    enemy.character->actionPoints = 4;
    enemy.Attach();
    enemy.unit->TakeTurn(nullptr);
    EXPECT_EQ(enemy.behaviour->actionPoints, 9) << "the character's points and the bonus of 5";
    // 20 frames are 0.4 seconds and 30 are 0.6, so the action at half a second has to fall between
    // the two checks.
    RunFrames(20);
    EXPECT_TRUE(enemy.mainTactic->asked == 0);
    RunFrames(10);
    ASSERT_EQ(enemy.mainTactic->asked, 1);
    EXPECT_EQ(enemy.mainTactic->lastPoints, 9);

    // The battle's end cancels what is pending.
    enemy.unit->TakeTurn(nullptr);
    enemy.behaviour->OnBattleEnded();
    // 40 frames are 0.8 seconds, well past the half second, so an unchanged count shows that the
    // action was cancelled and not merely late.
    RunFrames(40);
    EXPECT_EQ(enemy.mainTactic->asked, 1);
}

TEST(CombatBehaviour, ATurnItDoesNotEngageEndsAtOnceWithoutSpendingPoints)
{
    Enemy enemy;
    enemy.Attach();
    // Set by hand after Attach. An engaged turn sets the points anew, as the case above shows, so
    // an unchanged 3 means the turn never got that far.
    enemy.behaviour->actionPoints = 3;
    enemy.behaviour->alwaysHostile = false;
    enemy.unit->TakeTurn(nullptr);
    EXPECT_FALSE(enemy.behaviour->IsInvoking());
    EXPECT_EQ(enemy.behaviour->actionPoints, 3);
    enemy.behaviour->alwaysHostile = true;
    // Hostile again, but 30 away against a range of 10: hostility alone does not make it engage.
    enemy.player->set_Position(Vector3::New(30, 0, 0));
    enemy.unit->TakeTurn(nullptr);
    EXPECT_FALSE(enemy.behaviour->IsInvoking()) << "the player is beyond its reach";
    // An attitude below 0 is hostile too.
    enemy.behaviour->alwaysHostile = false;
    enemy.character->attitude = -1;
    EXPECT_TRUE(enemy.behaviour->IsHostile());
}

TEST(CombatBehaviour, ItHealsOnlyWhenMoreIsMissingThanTheItemHealsAndTheDrawAllows)
{
    Enemy enemy;
    Ref<Marrowtide::ConsumableItem> potion = enemy.Carried<Marrowtide::ConsumableItem>("Potion");
    // Heals 20 of a maximum of 100, a share of 0.2, which is weighed against the share of health
    // that is missing.
    potion->potency = 20;
    potion->actionCost = 1;
    potion->stackable = true;
    potion->maxCount = 5;
    potion->set_Count(2);
    enemy.Attach();
    enemy.unit->TakeTurn(nullptr);
    // Drops the turn's own first action, so that the pending call seen further down can only come
    // from the heal.
    enemy.behaviour->CancelInvoke();
    enemy.character->damage = 10;
    // Several seeds give different draws; with less missing than the potion heals, the draw must
    // not matter.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u})
    {
        GetGlobalRandom().Seed(seed);
        EXPECT_FALSE(enemy.behaviour->TryHeal()) << "0.1 missing, 0.2 healed";
    }
    // 80 of 100 missing is a share of 0.8: a draw of 0.9 refuses the heal and a draw of 0.5 allows
    // it.
    enemy.character->damage = 80;
    SeedWhere([](float a, float) { return a > 0.8f; });
    EXPECT_FALSE(enemy.behaviour->TryHeal()) << "a draw of at least the missing share";
    SeedWhere([](float a, float) { return a < 0.8f; });
    const int32_t points = enemy.behaviour->actionPoints;
    ASSERT_TRUE(enemy.behaviour->TryHeal());
    EXPECT_EQ(enemy.behaviour->actionPoints, points - 1);
    EXPECT_EQ(potion->get_Count(), 1);
    EXPECT_TRUE(enemy.behaviour->IsInvoking());
    // 45 frames are 0.9 seconds and 55 are 1.1, which brackets the one second.
    RunFrames(45);
    EXPECT_TRUE(enemy.mainTactic->asked == 0);
    RunFrames(10);
    EXPECT_EQ(enemy.mainTactic->asked, 1) << "a second after the heal";
}

TEST(CombatBehaviour, TheUrgeToThrowGrowsWhileThePlayerKeepsToOneSpotAndNoAllyIsInTheBlast)
{
    Enemy enemy;
    Ref<Marrowtide::ThrownExplosive> grenade = enemy.Carried<Marrowtide::ThrownExplosive>("Grenade");
    grenade->blastRadius = 2;
    grenade->maxThrowRange = 10;
    grenade->actionCost = 2;
    // Moved before Attach, so the first TryThrow finds the player on the spot already noted.
    enemy.player->set_Position(Vector3::New(5, 0, 0));
    enemy.Attach();
    enemy.unit->TakeTurn(nullptr);
    enemy.behaviour->CancelInvoke();
    // Draws of at least the urge: no throw, only the bookkeeping.
    SeedWhere([](float a, float b) { return a >= 0.5f && b >= 0.5f; });
    EXPECT_FALSE(enemy.behaviour->TryThrow());
    EXPECT_FLOAT_EQ(enemy.behaviour->Urge(), 0.25f);
    EXPECT_FALSE(enemy.behaviour->TryThrow());
    EXPECT_FLOAT_EQ(enemy.behaviour->Urge(), 0.5f);
    // A move of 3 makes the urge start over: it reads 0.25 after the next call, not 0.75, and the
    // new spot is noted.
    enemy.player->set_Position(Vector3::New(8, 0, 0));
    SeedWhere([](float a, float) { return a >= 0.5f; });
    EXPECT_FALSE(enemy.behaviour->TryThrow());
    EXPECT_FLOAT_EQ(enemy.behaviour->Urge(), 0.25f);
    EXPECT_EQ(enemy.behaviour->LastPlayerPosition().x, 8);

    // Sheltered by a cover, the urge jumps to certainty; an ally by the player still stops the throw.
    Ref<Marrowtide::CoverZone> cover =
        enemy.Object("Cover", Vector3::New(8, 0, 0))->AddComponent<Marrowtide::CoverZone>();
    enemy.Object("Planner", Vector3::New(0, 0, 0))->AddComponent<Marrowtide::PathPlanner>();
    enemy.Reattach();
    enemy.unit->TakeTurn(nullptr);
    enemy.behaviour->CancelInvoke();
    Ref<Marrowtide::ActivityZone> zone =
        enemy.Object("Yard", Vector3::New(0, 0, 0))->AddComponent<Marrowtide::ActivityZone>();
    // Stands 1 from the player at (8, 0, 0), inside the blast radius of 2.
    Ref<NpcCharacter> ally = enemy.Character("Ally", Vector3::New(9, 0, 0));
    Ref<Marrowtide::ZonePerson> named =
        enemy.Object("Named", Vector3::New(0, 0, 0))->AddComponent<Marrowtide::ZonePerson>();
    // The ally is not given to the behaviour directly. The zone's listener refers to the person,
    // and set_Zone makes that zone the behaviour's own.
    named->person = ally;
    zone->zoneListeners->Add(named);
    enemy.behaviour->set_Zone(zone);
    // No seed is needed at an urge of 1, as chance no longer decides. The ally is what stops the
    // throw, and the urge is raised even so.
    EXPECT_FALSE(enemy.behaviour->TryThrow());
    EXPECT_FLOAT_EQ(enemy.behaviour->Urge(), 1.0f);
    // The player within the blast of the thrower is not thrown at either.
    ally->set_Position(Vector3::New(20, 0, 0));
    enemy.player->set_Position(Vector3::New(1.5f, 0, 0));
    // The cover moves along with the player, who therefore stays sheltered.
    cover->set_Position(Vector3::New(1.5f, 0, 0));
    enemy.Reattach();
    enemy.behaviour->Urge() = 1;
    enemy.unit->TakeTurn(nullptr);
    enemy.behaviour->CancelInvoke();
    EXPECT_FALSE(enemy.behaviour->TryThrow());
    // The ally still counts through the zone after the reattachment; only the distance took that
    // person out of the blast.
    EXPECT_EQ(enemy.behaviour->GetAllies()->get_Count(), 1);
    EXPECT_EQ(enemy.behaviour->actionPoints, enemy.behaviour->GetTurnActionPoints()) << "nothing was spent";
}

// A unit left with no weapon (none carried, no default one) must not throw: it draws as a close fighter,
// asks no tactic, makes no attack and hands its turn on.
TEST(CombatBehaviour, AnUnarmedUnitDrawsAsACloseFighterAndEndsItsTurnWithoutAnAttack)
{
    Enemy enemy;
    // Both steps come before Attach: the component is destroyed so that the unit cannot arm the
    // character with it, and the character's own reference is cleared.
    PE::Object::DestroyImmediate(enemy.weapon);
    enemy.character->weapon = nullptr;
    enemy.behaviour->aggression = 0.8f;
    // At a chance of 1, a ranged draw would settle on the ranged tactic. Ending up with the
    // alternative shows that this draw was skipped, as it is for a melee weapon.
    enemy.behaviour->rangedTacticChance = 1.0f;
    SeedWhere([](float a, float) { return a > 0.8f; });
    EXPECT_EQ(RaisedName([&] { enemy.Attach(); }), "");
    ASSERT_FALSE(PE::Object::op_Implicit(enemy.character->GetCurrentWeapon()));
    EXPECT_EQ(enemy.behaviour->Tactic(), Ref<CommandBrain>(enemy.alternativeTactic)) << "no ranged draw";
    Ref<Marrowtide::TurnToken> token = brenic::New<Marrowtide::TurnToken>();
    // A real token gives the turn here, unlike TakeTurn(nullptr) in other cases, because get_Turn
    // is what shows whether the turn was handed on.
    EXPECT_EQ(RaisedName([&] { token->Give(enemy.unit); }), "");
    // Waits for at most 60 frames, 1.2 seconds, so a turn that is never handed on fails the next
    // check instead of looping for ever.
    for (int frame = 0; frame < 60 && static_cast<bool>(enemy.unit->get_Turn()); ++frame)
        RunFrames(1);
    EXPECT_FALSE(static_cast<bool>(enemy.unit->get_Turn())) << "the turn was handed on";
    EXPECT_EQ(enemy.alternativeTactic->asked, 0);
    EXPECT_EQ(RaisedName([&] { EXPECT_FALSE(enemy.behaviour->Attack(enemy.player)); }), "");
}

TEST(CombatBehaviour, AfterAnAttackItActsAQuarterSecondLaterAndNotAtAllOnceThePlayerIsDead)
{
    Enemy enemy;
    enemy.Attach();
    // No turn is begun first; this call alone schedules the next action.
    enemy.behaviour->OnAttackFinished(nullptr);
    // 10 frames are 0.2 seconds and 15 are 0.3, which brackets the quarter second.
    RunFrames(10);
    EXPECT_TRUE(enemy.mainTactic->asked == 0);
    RunFrames(5);
    EXPECT_EQ(enemy.mainTactic->asked, 1);
    enemy.player->damage = 100;
    enemy.behaviour->OnAttackFinished(nullptr);
    EXPECT_FALSE(enemy.behaviour->IsInvoking());
}

TEST(CombatBehaviour, AWoundedEnemyFallsBackOnceAndAHitWhileNotEngagedTurnsItHostile)
{
    Enemy enemy;
    enemy.behaviour->aggression = 0;
    // Accepts any draws, so it simply sets the first seed and makes the case repeatable.
    SeedWhere([](float, float) { return true; });
    enemy.Attach();
    ASSERT_EQ(enemy.behaviour->Tactic(), Ref<CommandBrain>(enemy.mainTactic));
    // Writing the damage does not make the behaviour react; RaiseDamaged announces the hit, and
    // the behaviour then looks at its health.
    enemy.character->damage = 60;
    const Marrowtide::DamageRecord record = Marrowtide::DamageRecord::New(1, 1, Vector3::New(0, 0, 0), 0);
    enemy.character->RaiseDamaged(record);
    EXPECT_EQ(enemy.behaviour->Tactic(), Ref<CommandBrain>(enemy.fallbackTactic)) << "any draw is below 1";
    EXPECT_EQ(enemy.fallbackTactic->attached, 1);
    enemy.character->RaiseDamaged(record);
    EXPECT_EQ(enemy.fallbackTactic->attached, 1) << "not attached again";

    // Takes away both grounds for hostility, the flag and a negative attitude, so the -1 checked
    // below has to come from the hit.
    enemy.behaviour->alwaysHostile = false;
    enemy.character->attitude = 0;
    enemy.character->RaiseDamaged(record);
    EXPECT_EQ(enemy.character->attitude, -1);
}

TEST(CombatBehaviour, HitResultsShowTheMissOrTheEvenRoundedDamageOfALivingTarget)
{
    Enemy enemy;
    auto shown = [&]
    {
        // The newest text is the last in the queue; an empty queue gives an empty string instead
        // of reading past its start.
        const std::vector<std::string> texts = QueuedTexts(enemy.player->statusText);
        return texts.empty() ? std::string() : texts.back();
    };
    // Halves go to the even neighbour, and it takes both values to show it: rounding halves up
    // would give 3 for 2.5, and cutting off the fraction would give 3 for 3.5.
    CombatBehaviour::ShowHitResult(1, enemy.player, 2.5f);
    EXPECT_EQ(shown(), "2");
    CombatBehaviour::ShowHitResult(2, enemy.player, 3.5f);
    EXPECT_EQ(shown(), "4");
    // Kind 0 is a miss and leaves the damage of 7 unused; kinds 1 and 2 show the number.
    CombatBehaviour::ShowHitResult(0, enemy.player, 7);
    EXPECT_EQ(shown(), "Miss");
    const size_t count = QueuedTexts(enemy.player->statusText).size();
    enemy.player->damage = 100;
    CombatBehaviour::ShowHitResult(1, enemy.player, 5);
    EXPECT_EQ(QueuedTexts(enemy.player->statusText).size(), count) << "nothing for the dead";
    // A target that shows no texts takes its hits and misses all the same.
    enemy.player->damage = 0;
    enemy.player->statusText = nullptr;
    for (int32_t kind : {0, 1, 2})
        EXPECT_EQ(RaisedName([&] { CombatBehaviour::ShowHitResult(kind, enemy.player, 5); }), "") << kind;
}
TEST(GuardBehaviour, AGuardTurnsHostileWithTheStandingAndEngagingAlertsTheGuardsOfItsZone)
{
    Enemy enemy;
    Ref<FacingGuard> guard = enemy.owner->AddComponent<FacingGuard>();
    EXPECT_EQ(guard->actionPointBonus, 5);
    guard->engageRange = 10;
    guard->reputationThreshold = 3;
    guard->mainTactic = enemy.mainTactic;
    guard->Face(enemy.player);
    // The guard becomes the unit's behaviour; Enemy's own FacingBehaviour stays unattached in this
    // case.
    enemy.unit->SetBehaviour(guard);
    EXPECT_FALSE(guard->IsHostile()) << "no saved progress, no grudge";
    Ref<Marrowtide::SaveData> save = enemy.Object("Progress", Vector3::New(0, 0, 0))->AddComponent<Marrowtide::SaveData>();
    // The standing has to exceed the threshold of 3: at 3 the guard keeps the peace, at 4 it is
    // hostile.
    save->set_Standing(3);
    EXPECT_FALSE(guard->IsHostile());
    save->set_Standing(4);
    EXPECT_TRUE(guard->IsHostile());
    EXPECT_TRUE(guard->ShouldEngage()) << "with no zone to join it engages all the same";

    Ref<Marrowtide::ActivityZone> zone = enemy.Object("Yard", Vector3::New(0, 0, 0))->AddComponent<Marrowtide::ActivityZone>();
    guard->set_Zone(zone);
    // ShouldEngage is more than a question: when the answer is yes it enters the guard's character
    // among the zone's alerted members, hence the count of 1.
    EXPECT_TRUE(guard->ShouldEngage());
    EXPECT_EQ(zone->members->get_Count(), 1);
    // Peaceful again and the player far away: an alerted member within its reach still makes it engage.
    save->set_Standing(0);
    enemy.player->set_Position(Vector3::New(40, 0, 0));
    // Engaging had put the guard itself on this list. Emptying it leaves no alerted member as a
    // reason to engage.
    zone->members->Clear();
    EXPECT_FALSE(guard->ShouldEngage());
    guard->set_Zone(nullptr);
    EXPECT_FALSE(guard->ShouldEngage()) << "without a zone nobody alerts it";
    guard->set_Zone(zone);
    // From the guard at the origin to (0, 5, 6) is the square root of 61, about 7.8, within the
    // range of 10.
    Ref<NpcCharacter> mate = enemy.Character("Mate", Vector3::New(0, 5, 6));
    zone->AddMember(mate);
    EXPECT_TRUE(guard->ShouldEngage());
    // Joining the fight for a mate makes the guard hostile through its attitude, although the
    // standing is back at 0.
    EXPECT_EQ(enemy.character->attitude, -1);
    // Leaving the fight leaves the zone's alerted members.
    zone->AddMember(enemy.character);
    // Detach takes the guard's character off the list, and the mate's entry is the one that
    // remains.
    guard->Detach(enemy.unit);
    EXPECT_EQ(zone->members->get_Count(), 1);
}
} // namespace GameCombatBehaviourTests

using GameCombatBehaviourTests::CountingTactic;
using GameCombatBehaviourTests::FacingBehaviour;
// Stands outside the namespace, so the using declarations above bring the class names in. The
// three counters are registered by name and bound to their members.
PLIMO_DESCRIBE(CountingTactic, kGameUnitTestImage, "GameCombatBehaviourTests", "CountingTactic")
{
    d.Field("attached", &CountingTactic::attached)
        .Field("lastPoints", &CountingTactic::lastPoints)
        .Field("asked", &CountingTactic::asked);
}
// Empty because the class declares no fields of its own; its accessors only reach inherited ones.
PLIMO_DESCRIBE(FacingBehaviour, kGameUnitTestImage, "GameCombatBehaviourTests", "FacingBehaviour")
{
}
using GameCombatBehaviourTests::FacingGuard;
// Lists no fields either, as Face writes the inherited player.
PLIMO_DESCRIBE(FacingGuard, kGameUnitTestImage, "GameCombatBehaviourTests", "FacingGuard")
{
}
