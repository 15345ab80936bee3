/*
 * Runs enemy tactics for single turns and checks what each one asks of its agent. The agent double
 * writes down requests to move or attack and carries out neither, so positions change only when a
 * test sets them. Fight builds the scene: two melee fighters 10 apart, the agent and its unit on
 * the first, a zone, and walkable ground unless a test declines it. Tests add walls, allies or a
 * firearm, then attach a tactic with Tactic, call BeginTurn where the turn's setup matters, and
 * call Decide. Expectations read the shared log together with Decide's result.
 */
#include "Game/AI/ActivityZone.h"
#include "Game/AI/ApproachTactic.h"
#include "Game/AI/CombatBehaviour.h"
#include "Game/AI/CoverTactic.h"
#include "Game/AI/NpcUnit.h"
#include "Game/AI/PlainTactic.h"
#include "Game/AI/SkirmishTactic.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Combat/CoverPointSet.h"
#include "Game/Combat/Firearm.h"
#include "Game/Combat/StrikeWeapon.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/ItemStore.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/WalkableGround.h"
#include "Game/World/CoverZone.h"
#include "Managed/PlimoEngine/Physics/Colliders.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The enemy tactics' decisions, told apart by what they ask of an agent that records it.

using brenic::Ref;
using Marrowtide::Character;
using Marrowtide::CoverZone;
using Marrowtide::NpcCharacter;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameTacticTests
{
// Shared by the tests through a function-local static, so Fight's constructor empties it. Tests
// that compare a later phase on its own clear it again themselves.
std::vector<std::string>& Asked()
{
    static std::vector<std::string> asked;
    return asked;
}

// Moves succeed for paths that have points, attacks always.
class TacticAgent : public Marrowtide::CombatBehaviour
{
    PLIMO_CLASS(TacticAgent, Marrowtide::CombatBehaviour)
public:
    // One step per point, so the points given to Decide are also the number of steps the fighter
    // can afford.
    int32_t StepsFor(int32_t points) override { return points; }
    bool MoveAlong(Ref<PointList> path) override
    {
        Asked().push_back("MoveAlong " + std::to_string(path->get_Count()));
        // An empty path counts as a failed move, which lets a tactic go on to its next choice. The
        // request is logged either way, as "MoveAlong 0".
        return path->get_Count() > 0;
    }
    bool Attack(Ref<Character>) override
    {
        Asked().push_back("Attack");
        return true;
    }
};

// Member order matters here: the initialisers below call Object, which appends to made, so made
// has to be declared before them. The agent and unit likewise need self to exist already.
struct Fight
{
    std::unique_ptr<WalkableGround> ground;
    brenic::HeldRefs<PE::GameObject> made;
    Ref<Marrowtide::PathPlanner> planner =
        Object("Planner", Vector3::New(0, 0, 0))->AddComponent<Marrowtide::PathPlanner>();
    Ref<NpcCharacter> self = Fighter("Self", Ground(0, 0));
    Ref<NpcCharacter> enemy = Fighter("Enemy", Ground(10, 0));
    Ref<TacticAgent> agent = self->get_gameObject()->AddComponent<TacticAgent>();
    Ref<Marrowtide::NpcUnit> unit = self->get_gameObject()->AddComponent<Marrowtide::NpcUnit>();
    Ref<Marrowtide::ActivityZone> zone =
        Object("Yard", Vector3::New(0, 0, 0))->AddComponent<Marrowtide::ActivityZone>();

    explicit Fight(bool walkable = true)
    {
        // Without ground no path can be found, which is how a test forces moves to fail.
        if (walkable)
            ground = std::make_unique<WalkableGround>(std::initializer_list<BoxRect>{{0, 0, 40}});
        // The unit gets its character before the agent is attached to it, so the agent never sees
        // a unit without one.
        unit->character = self;
        agent->NpcBehaviour::Attach(unit);
        agent->set_Zone(zone);
        agent->engageRange = 5;
        Asked().clear();
    }
    // The body runs before the members are destroyed, so the objects go while the ground still
    // exists. Objects already destroyed are skipped.
    ~Fight()
    {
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
    // Makes a fighter with 10 health and a melee weapon that reaches 1.5, costs 2 points and has
    // an accuracy of 1 at any skill. At the starting distance of 10 the enemy is out of reach.
    Ref<NpcCharacter> Fighter(const char* name, Vector3 at)
    {
        Ref<PE::GameObject> object = Object(name, at);
        // Before the character, which fills the store from its inventory when it wakes.
        object->AddComponent<Marrowtide::Inventory>();
        object->AddComponent<Marrowtide::ItemStore>();
        Ref<NpcCharacter> fighter = object->AddComponent<NpcCharacter>();
        fighter->maxHealth = 10;
        Ref<Marrowtide::StrikeWeapon> weapon = object->AddComponent<Marrowtide::StrikeWeapon>();
        weapon->melee = true;
        weapon->range = 1.5f;
        weapon->actionCost = 2;
        weapon->accuracyLow = weapon->accuracyHigh = 1;
        fighter->weapon = weapon;
        return fighter;
    }
    // Makes two objects with the same name and place: a zone entry and the fighter it points to.
    // The zone's list is how the tactics learn of the ally, so a Fighter alone would not count as
    // one.
    void Ally(const char* name, Vector3 at)
    {
        Ref<Marrowtide::ZonePerson> named = Object(name, at)->AddComponent<Marrowtide::ZonePerson>();
        named->person = Fighter(name, at);
        zone->zoneListeners->Add(named);
    }
    // The blocker is thin along x, the line between the two fighters, while the cover zone is 3 by
    // 3. An ally 0.5 away from the wall's centre therefore counts as sheltering there.
    Ref<CoverZone> Wall(float x, float z)
    {
        Ref<PE::GameObject> wall = Object("Wall", Ground(x, z));
        Ref<PE::BoxCollider> box = wall->AddComponent<PE::BoxCollider>();
        box->set_size(Vector3::New(0.5f, 2, 2));
        Ref<CoverZone> cover = wall->AddComponent<CoverZone>();
        cover->blocker = box;
        cover->size = PE::Vector2{3, 3};
        return cover;
    }
    // A firearm of range 20 whose chance is the given one anywhere; no rounds are carried.
    void ArmWithFirearm(float chance)
    {
        Ref<Marrowtide::Firearm> gun = self->get_gameObject()->AddComponent<Marrowtide::Firearm>();
        gun->range = 20;
        gun->actionCost = 2;
        gun->minDamage = gun->maxDamage = 5;
        // Both ends of each range are the same, so neither skill nor distance changes the chance.
        gun->nearAccuracy = Marrowtide::FloatRange::New(chance, chance);
        gun->farAccuracy = Marrowtide::FloatRange::New(chance, chance);
        // Replaces the melee weapon as the one in use; the strike weapon component stays on the
        // object.
        self->weapon = gun;
    }
    template <typename T>
    Ref<T> Tactic()
    {
        // Each call adds another component to the same fighter, so one test can run two tactics
        // side by side. Zone, walls, allies and weapon that Attach or the first turn should see
        // must be set up before.
        Ref<T> tactic = self->get_gameObject()->AddComponent<T>();
        tactic->Attach(agent, Ref<Character>(self), Ref<Character>(enemy));
        return tactic;
    }
};

TEST(CoverTactic, AMeleeFighterNeverTakesCoverAndAttacksInReachElseWalksUp)
{
    Fight fight;
    // This wall with an ally behind it would suit a shooter, so the empty cover below comes from
    // the weapon being melee and not from a lack of choice.
    fight.Wall(5, 0);
    fight.Ally("Ally", Ground(4.5f, 0));
    Ref<Marrowtide::CoverTactic> tactic = fight.Tactic<Marrowtide::CoverTactic>();
    EXPECT_GE(tactic->keepAwayFactor, 0.2f);
    EXPECT_LE(tactic->keepAwayFactor, 0.4f);
    EXPECT_TRUE(tactic->BeginTurn(fight.self, fight.enemy));
    EXPECT_FALSE(tactic->cover);
    EXPECT_TRUE(tactic->Decide(fight.self, fight.enemy, 10));
    ASSERT_EQ(Asked().size(), 1u);
    // Only the start of the text is compared, because the number of points depends on the path
    // found.
    EXPECT_EQ(Asked()[0].rfind("MoveAlong ", 0), 0u);
    // A distance of 1 is inside the reach of 1.5, so the same tactic now attacks instead of
    // walking.
    fight.enemy->set_Position(Ground(1, 0));
    EXPECT_TRUE(tactic->Decide(fight.self, fight.enemy, 10));
    EXPECT_EQ(Asked().back(), "Attack");
}

TEST(CoverTactic, ACoverIsChosenOnlyWhereAnAllyShelterAndOnTheFightersSideOfTheTarget)
{
    Fight fight;
    fight.ArmWithFirearm(0.5f);
    Ref<CoverZone> between = fight.Wall(5, 0);
    fight.Wall(5, 6);                          // nobody shelters there
    Ref<CoverZone> beyond = fight.Wall(14, 0); // sheltering an ally, but past the target
    fight.Ally("Behind", Ground(14.5f, 0));
    Ref<Marrowtide::CoverTactic> tactic = fight.Tactic<Marrowtide::CoverTactic>();
    // The wall at 14 shelters an ally but lies past the target at 10, and the two nearer walls
    // shelter nobody, so no candidate passes both conditions.
    EXPECT_FALSE(tactic->ChooseCover(Ground(0, 0), Ground(10, 0), 19.5f))
        << "only the far cover holds an ally";
    // Puts an ally by the wall at 5, the only change before the same question gets an answer.
    fight.Ally("Beside", Ground(4.5f, 1));
    EXPECT_EQ(tactic->ChooseCover(Ground(0, 0), Ground(10, 0), 19.5f), between);
    // The far wall does count as taken, which shows that its side of the target was what ruled it
    // out.
    EXPECT_TRUE(tactic->IsCoverTakenByAlly(beyond));
    // Its turn takes that cover and walks to the spot behind it.
    EXPECT_TRUE(tactic->BeginTurn(fight.self, fight.enemy));
    EXPECT_EQ(tactic->cover, between);
    EXPECT_TRUE(tactic->Decide(fight.self, fight.enemy, 10));
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0].rfind("MoveAlong ", 0), 0u);
}

TEST(CoverTactic, WithNoChanceAndNoBetterPathTheTurnEndsYetASmallChanceStillShoots)
{
    for (float chance : {0.0f, 0.1f})
    {
        // No walkable ground: no path improves anything.
        Fight fight(false);
        fight.ArmWithFirearm(chance);
        Ref<Marrowtide::CoverTactic> cover = fight.Tactic<Marrowtide::CoverTactic>();
        Ref<Marrowtide::ApproachTactic> approach = fight.Tactic<Marrowtide::ApproachTactic>();
        // The aggression exceeds the hit chance in both passes, so the tactics look for a better
        // position before they consider shooting.
        EXPECT_GT(cover->GetAggression(fight.self, fight.enemy), chance);
        const bool acts = chance > 0.0f;
        EXPECT_EQ(cover->Decide(fight.self, fight.enemy, 10), acts) << chance;
        EXPECT_EQ(approach->Decide(fight.self, fight.enemy, 10), acts) << chance;
        // The cover tactic's entries come first, then the approach tactic's. With a chance of 0.1
        // each tries an empty path and then attacks; with 0 each stops after the failed move and
        // Decide returns false.
        const std::vector<std::string> expected =
            acts ? std::vector<std::string>{"MoveAlong 0", "Attack", "MoveAlong 0", "Attack"}
                 : std::vector<std::string>{"MoveAlong 0", "MoveAlong 0"};
        EXPECT_EQ(Asked(), expected) << chance;
    }
}

TEST(SkirmishTactic, OnlyAWoundedFighterQueuesItsRetreatAndNoTurnIsTakenBeyondTheRadius)
{
    Fight fight;
    Ref<Marrowtide::CoverPointSet> points =
        fight.Object("Points", Ground(0, 0))->AddComponent<Marrowtide::CoverPointSet>();
    points->coverOffsets = brenic::NewArrayOf<Vector3>(0);
    // The single offset leaves one candidate, so the fallback point is known: 8 to the left of the
    // ground's origin. The points have to exist before the tactic is attached, since it holds its
    // fallback point right after that.
    points->flankOffsets = brenic::NewArrayOf<Vector3>(1);
    (*points->flankOffsets)[0] = Vector3::New(-8, 0, 0);
    Ref<Marrowtide::SkirmishTactic> tactic = fight.Tactic<Marrowtide::SkirmishTactic>();
    EXPECT_NEAR(tactic->fallbackPoint.x, WalkableGround::kOriginX - 8, 1e-3f);
    EXPECT_FALSE(tactic->BeginTurn(fight.self, fight.enemy)) << "the target is 10 away, the radius 5";
    fight.enemy->set_Position(Ground(1, 0));
    EXPECT_TRUE(tactic->BeginTurn(fight.self, fight.enemy));
    tactic->retreatThreshold = 0.5f;

    // At full health: two attacks in a row.
    EXPECT_TRUE(tactic->Decide(fight.self, fight.enemy, 4));
    EXPECT_TRUE(tactic->Decide(fight.self, fight.enemy, 4));
    EXPECT_EQ(Asked(), (std::vector<std::string>{"Attack", "Attack"}));
    // At 0.3 of its health it attacks, then walks back at the next decision.
    Asked().clear();
    // Damage 7 of 10 leaves 0.3 of the health, below the threshold of 0.5 set above.
    fight.self->damage = 7;
    EXPECT_TRUE(tactic->Decide(fight.self, fight.enemy, 4));
    EXPECT_TRUE(tactic->Decide(fight.self, fight.enemy, 4));
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_EQ(Asked()[0], "Attack");
    EXPECT_EQ(Asked()[1].rfind("MoveAlong ", 0), 0u);
    // The walk has to have points: the retreat heads for the fallback point and is not a failed
    // move.
    EXPECT_NE(Asked()[1], "MoveAlong 0");
    // A queued retreat does not outlive the turn.
    tactic->Decide(fight.self, fight.enemy, 4);
    // The decision just before attacked and queued another retreat. Starting a turn must drop it,
    // otherwise the next entry would be a walk instead of an attack.
    tactic->BeginTurn(fight.self, fight.enemy);
    Asked().clear();
    // Two points pay for exactly one attack.
    EXPECT_TRUE(tactic->Decide(fight.self, fight.enemy, 2));
    EXPECT_EQ(Asked(), (std::vector<std::string>{"Attack"}));
}

TEST(PlainTactic, OnlyRunsWhatOthersQueued)
{
    Fight fight;
    Ref<Marrowtide::PlainTactic> tactic = fight.Tactic<Marrowtide::PlainTactic>();
    EXPECT_TRUE(tactic->BeginTurn(fight.self, fight.enemy));
    // With nothing queued the tactic does nothing, even with the points to act.
    EXPECT_FALSE(tactic->Decide(fight.self, fight.enemy, 10));
    tactic->EnqueueAct(fight.enemy);
    EXPECT_TRUE(tactic->Decide(fight.self, fight.enemy, 10));
    // The queued act was used up by the decision before, so one request leads to one attack.
    EXPECT_FALSE(tactic->Decide(fight.self, fight.enemy, 10));
    EXPECT_EQ(Asked(), (std::vector<std::string>{"Attack"}));
}
} // namespace GameTacticTests

using GameTacticTests::TacticAgent;
PLIMO_DESCRIBE(TacticAgent, kGameUnitTestImage, "GameTacticTests", "TacticAgent")
{
}
