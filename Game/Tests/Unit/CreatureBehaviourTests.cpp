#include "Game/AI/ActivityZone.h"
#include "Game/AI/CreatureCombatBehaviour.h"
#include "Game/AI/CreatureRoamBehaviour.h"
#include "Game/AI/IdleCreatureBehaviour.h"
#include "Game/AI/PathPlanner.h"
#include "Game/AI/StateUnit.h"
#include "Game/AI/ZoneCreature.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Effects/FloatingTextQueue.h"
#include "Game/Flow/SaveData.h"
#include "Game/Tests/Unit/CreatureFixture.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/WalkableGround.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/InteractableBase.h"
#include "Game/World/TurnToken.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Creatures in and out of a fight: the turn that walks within its points and strikes in reach, allies of a
// zone joining, the idle state, and the roamer that walks between spots and starts the fight it sees.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameCreatureBehaviourTests
{
// A creature on the ground with its unit and its three states: idle, roaming and fighting.
struct Fighter : CreatureRig<M::Creature>
{
    Ref<M::StateUnit> unit = owner->AddComponent<M::StateUnit>();
    Ref<M::IdleCreatureBehaviour> idle = owner->AddComponent<M::IdleCreatureBehaviour>();
    Ref<M::CreatureRoamBehaviour> roam = owner->AddComponent<M::CreatureRoamBehaviour>();
    Ref<M::CreatureCombatBehaviour> combat = owner->AddComponent<M::CreatureCombatBehaviour>();

    Fighter(const char* name, Vector3 at) : CreatureRig(name, at)
    {
        creature->mover->agent = owner->AddComponent<PE::AI::NavMeshAgent>();
        creature->mover->obstacle = owner->AddComponent<PE::AI::NavMeshObstacle>();
        // Out of agent mode the mover walks its points itself with the agent off, as its obstacle mode
        // leaves it; an enabled agent would be pushed by the crowd out of its own obstacle.
        creature->mover->agent->set_enabled(false);
        creature->mover->speed = 10;
        creature->attackRange = 1;
        creature->attackCost = 2;
        creature->turnActionPoints = 3;
        creature->hitChance = 1;
        creature->minDamage = creature->maxDamage = 4;
        unit->character = creature;
        unit->eye = owner->get_transform();
        unit->stateZero = idle;
        unit->stateOne = roam;
        unit->stateTwo = combat;
        combat->engageRange = 5;
        body->eventTimes = brenic::NewArrayOf<float>(1);
        (*body->eventTimes)[0] = 0.5f;
        creature->SetController(unit);
    }
    ~Fighter()
    {
        if (Exists(combat))
            combat->CancelInvoke();
    }
    // The turn is handed over; false once it was ended.
    Ref<M::TurnToken> GiveTurn()
    {
        Ref<M::TurnToken> token = brenic::New<M::TurnToken>();
        token->Give(unit);
        return token;
    }
    bool HoldsTurn() { return static_cast<bool>(unit->get_Turn()); }
};

// Walkable ground, the path service, the player saved as such, and a zone.
struct Field
{
    WalkableGround ground{{0, 0, 40}};
    brenic::HeldRefs<PE::GameObject> made;
    Ref<M::PathPlanner> planner = Object("Planner", Vector3::New(0, 0, 0))->AddComponent<M::PathPlanner>();
    Ref<M::SaveData> save = Object("Save", Vector3::New(0, 0, 0))->AddComponent<M::SaveData>();
    Ref<M::PlayerCharacter> player;
    Ref<M::ActivityZone> zone = Object("Zone", Ground(0, 0))->AddComponent<M::ActivityZone>();

    explicit Field(Vector3 playerAt)
    {
        Ref<PE::GameObject> hero = Object("Player", playerAt);
        Ref<M::NavMover> mover = hero->AddComponent<M::NavMover>();
        player = hero->AddComponent<M::PlayerCharacter>();
        player->mover = mover;
        player->maxHealth = 100;
        player->statusText = AddHeldTextQueue(hero);
        save->playerCharacter = player;
        GetGlobalRandom().Seed(3);
    }
    ~Field()
    {
        for (size_t i = made.size(); i-- > 0;)
            if (PE::Object::op_Implicit(made[i]))
                PE::Object::DestroyImmediate(made[i]);
    }
    Ref<PE::GameObject> Object(const char* name, Vector3 at)
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    void Name(Fighter& fighter)
    {
        Ref<M::ZoneCreature> named = fighter.owner->AddComponent<M::ZoneCreature>();
        named->creature = fighter.creature;
        zone->zoneListeners->Add(named);
        named->SetZone(zone);
    }
};

// Steps until the turn ends or the frames run out.
void RunUntilTurnEnds(Fighter& fighter, int frames)
{
    for (int i = 0; i < frames && fighter.HoldsTurn(); ++i)
        RunFrames(1);
}

TEST(CreatureCombatBehaviour, ThreePointsWalkThreePathPointsAndTheTurnEndsOnArrivalWithNone)
{
    Field field(Ground(6, 0));
    Fighter beast("Beast", Ground(0, 0));
    beast.combat->engageRange = 10;
    RunFrames(1);
    ASSERT_GE(field.planner->GetPathWithin(Ground(0, 0), Ground(6, 0), 1)->get_Count(), 10);
    beast.unit->SetStateByNumber(2);
    beast.GiveTurn();
    EXPECT_TRUE(beast.combat->IsInvoking(brenic::Strings::FromUtf8("Act"))) << "half a second in";
    EXPECT_EQ(beast.combat->get_ActionPoints(), 3);
    RunUntilTurnEnds(beast, 200);
    EXPECT_FALSE(beast.HoldsTurn());
    EXPECT_EQ(beast.combat->get_ActionPoints(), 0);
    EXPECT_NEAR(beast.creature->get_Position().x - WalkableGround::kOriginX, 1.5f, 1e-3f)
        << "three steps of 0.5";
    EXPECT_EQ(AnimatorTriggerCount(beast.Animator(), M::CharacterBody::kAttackName), 0);
}

// At 0.333 s frames the first action comes two frames after the turn switched the creature's carving off,
// while the mesh may still have its hole where the creature stands: it walks all the same.
TEST(CreatureCombatBehaviour, AtLongFramesTheFirstActionWalksFromWhereTheMeshIsStillCarvedOut)
{
    Field field(Ground(6, 0));
    Fighter beast("Beast", Ground(0, 0));
    beast.combat->engageRange = 10;
    beast.creature->mover->SetCarving(true);
    RunFrames(30);
    ASSERT_FALSE(M::PathPlanner::IsOnNavMesh(beast.creature->get_Position(), 0.1f)) << "its own hole";
    beast.unit->SetStateByNumber(2);
    beast.GiveTurn();
    for (int frame = 0; frame < 30 && beast.HoldsTurn(); ++frame)
        RunFrameOf(333333333);
    EXPECT_FALSE(beast.HoldsTurn());
    EXPECT_EQ(beast.combat->get_ActionPoints(), 0) << "its points were spent on steps";
    EXPECT_NEAR(beast.creature->get_Position().x - WalkableGround::kOriginX, 1.5f, 0.1f);
}

TEST(CreatureCombatBehaviour, InReachItStrikesWhenItCanPayAndTheTurnGoesOnOnlyWhileTheTargetLives)
{
    struct Case
    {
        const char* name;
        int32_t points;
        int strikes;
    } cases[] = {
        {"fewer points than a strike costs", 1, 0},
        {"points for one strike", 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Field field(Ground(0.8f, 0));
        Fighter beast("Beast", Ground(0, 0));
        beast.creature->turnActionPoints = c.points;
        RunFrames(1);
        beast.unit->SetStateByNumber(2);
        beast.GiveTurn();
        RunUntilTurnEnds(beast, 200);
        EXPECT_FALSE(beast.HoldsTurn());
        EXPECT_EQ(AnimatorTriggerCount(beast.Animator(), M::CharacterBody::kAttackName), c.strikes);
        EXPECT_FLOAT_EQ(field.player->damage, 4.0f * static_cast<float>(c.strikes));
        EXPECT_EQ(QueuedTexts(field.player->statusText).size(), c.strikes) << "the damage is shown";
    }
    // A killing strike's end acts no more; one that leaves the target standing acts a quarter second on.
    Field field(Ground(0.8f, 0));
    Fighter beast("Beast", Ground(0, 0));
    beast.unit->SetStateByNumber(2);
    beast.combat->OnAttackFinished(field.player);
    EXPECT_TRUE(beast.combat->IsInvoking(brenic::Strings::FromUtf8("Act")));
    beast.combat->CancelInvoke();
    field.player->damage = field.player->maxHealth;
    beast.combat->OnAttackFinished(field.player);
    EXPECT_FALSE(beast.combat->IsInvoking(brenic::Strings::FromUtf8("Act")));
    beast.combat->OnAttackFinished(nullptr);
    EXPECT_FALSE(beast.combat->IsInvoking(brenic::Strings::FromUtf8("Act")));
}

TEST(CreatureCombatBehaviour, AnEngagedAllyOfTheZoneNearbyBringsACreatureOutsideItsRangeIntoTheFight)
{
    Field field(Ground(0, 0));
    Fighter near("Near", Ground(3, 0));
    Fighter far("Far", Ground(7, 0));
    RunFrames(1);
    near.unit->SetStateByNumber(2);
    far.unit->SetStateByNumber(2);
    EXPECT_TRUE(near.combat->ShouldEngage());
    ASSERT_FALSE(far.combat->ShouldEngage());

    // Without a zone it has no allies: the turn ends at once.
    far.GiveTurn();
    EXPECT_FALSE(far.HoldsTurn());
    EXPECT_FALSE(far.combat->IsInvoking(brenic::Strings::FromUtf8("Act")));

    field.Name(near);
    field.Name(far);
    ASSERT_EQ(far.combat->GetAllies()->get_Count(), 1);
    EXPECT_EQ(far.combat->GetAllies()->get_Item(0), near.creature);
    far.GiveTurn();
    EXPECT_TRUE(far.HoldsTurn());
    EXPECT_TRUE(far.combat->IsInvoking(brenic::Strings::FromUtf8("Act")));
    far.combat->CancelInvoke();
    far.unit->EndTurn();

    // An ally farther away than the range counts for nothing, engaged or not.
    far.creature->set_Position(Ground(9, 0));
    far.GiveTurn();
    EXPECT_FALSE(far.HoldsTurn());
}

TEST(IdleCreatureBehaviour, BecomingCurrentStopsTheCreature)
{
    Field field(Ground(10, 0));
    Fighter beast("Beast", Ground(0, 0));
    RunFrames(1);
    ASSERT_TRUE(
        beast.creature->mover->FollowPath(field.planner->GetPathWithin(Ground(0, 0), Ground(5, 0), 1)));
    RunFrames(1);
    ASSERT_TRUE(beast.creature->mover->IsMoving());
    beast.unit->SetStateByNumber(0);
    EXPECT_EQ(beast.creature->mover->get_State(), 0);
}

// The zone's idle spots, one metre across, and a roamer that looks away from the player until turned.
struct Roaming
{
    Field field{Ground(0, -6)};
    Fighter beast{"Beast", Ground(0, 0)};
    Ref<M::EncounterManager> manager =
        field.Object("Manager", Vector3::New(0, 0, 0))->AddComponent<M::EncounterManager>();

    Ref<M::GizmoMarker> Spot(const char* name, float x, float z)
    {
        Ref<PE::GameObject> object = field.Object(name, Ground(x, z));
        object->get_transform()->set_parent(field.zone->get_transform());
        Ref<M::IdleSpot> spot = object->AddComponent<M::IdleSpot>();
        spot->gizmoRadius = 0.5f;
        return spot;
    }
    void Start()
    {
        field.Name(beast);
        field.zone->Initialise();
        beast.roam->waitTime = M::FloatRange::New(0.9f, 0.9f);
        RunFrames(1);
        beast.unit->SetStateByNumber(1);
    }
};

TEST(CreatureRoamBehaviour, WithoutIdleSpotsItStaysToPickOneAndStillStartsTheFightItSees)
{
    Roaming roaming;
    roaming.Start();
    EXPECT_EQ(roaming.beast.roam->get_Zone(), roaming.field.zone) << "the zone reached the roamer";
    RunFrames(30);
    EXPECT_EQ(roaming.beast.roam->get_State(), 0);
    EXPECT_EQ(roaming.manager->get_Mode(), 0) << "the player behind it is not seen";

    // Seen without a leader, nothing starts; with one, the battle starts with this unit as initiator.
    roaming.beast.owner->get_transform()->set_forward(Vector3::New(0, 0, -1));
    RunFrames(10);
    EXPECT_EQ(roaming.manager->get_Mode(), 0);
    Ref<M::Unit> leader = roaming.field.Object("Leader", Ground(0, -6))->AddComponent<M::Unit>();
    roaming.manager->SetLeader(leader);
    RunFrames(10);
    EXPECT_EQ(roaming.beast.roam->get_State(), 0);
    EXPECT_EQ(roaming.manager->get_Mode(), 2);
    EXPECT_EQ(roaming.manager->get_Initiator(), Ref<System::Object>(roaming.beast.unit));
    roaming.manager->CancelInvoke();
}

TEST(CreatureRoamBehaviour, AtASpotItWaitsTheDrawnTimeThenPicksTheSpotTheCountersGive)
{
    Roaming roaming;
    Ref<M::GizmoMarker> first = roaming.Spot("First", 2, 0);
    Ref<M::GizmoMarker> second = roaming.Spot("Second", 4, 0);
    roaming.Start();
    RunFrames(10);
    ASSERT_EQ(roaming.beast.roam->get_State(), 1);
    ASSERT_EQ(roaming.beast.roam->get_Spot(), first) << "the nearest of the spots passed over most";
    EXPECT_EQ(first->useCount, 0);
    EXPECT_EQ(second->useCount, 1);
    // The engine's agents do not walk: the creature is put inside the spot as if it had.
    roaming.beast.creature->set_Position(
        Vector3::op_Addition(first->get_Position(), Vector3::New(0.3f, 0, 0)));
    RunFrames(10);
    ASSERT_EQ(roaming.beast.roam->get_State(), 2) << "it reached the first spot";
    EXPECT_FLOAT_EQ(roaming.beast.roam->get_Timer(), 0.9f);
    // One thinking tick of 0.2 s at a time: the timer runs below zero on the fifth, the sixth moves on.
    for (int tick = 0; tick < 5; ++tick)
    {
        RunFrames(10);
        EXPECT_EQ(roaming.beast.roam->get_State(), 2) << tick;
    }
    RunFrames(10);
    EXPECT_EQ(roaming.beast.roam->get_State(), 1);
    EXPECT_EQ(roaming.beast.roam->get_Spot(), second);
}

TEST(StateUnit, AUnitWhoseBodyIsRemovedLeavesTheEncounter)
{
    Field field(Ground(10, 0));
    Ref<M::EncounterManager> manager =
        field.Object("Manager", Vector3::New(0, 0, 0))->AddComponent<M::EncounterManager>();
    auto beast = std::make_unique<Fighter>("Beast", Ground(0, 0));
    RunFrames(1);
    beast->creature->SetController(beast->unit);
    ASSERT_EQ(manager->get_Members()->get_Count(), 1);
    // As the body remover does: the game object goes, and no Destroyed event is raised.
    PE::Object::DestroyImmediate(beast->owner);
    EXPECT_EQ(manager->get_Members()->get_Count(), 0);
    beast.reset();
    RunFrames(1);
}

TEST(InteractableBase, BothPenaltiesAnswerTheSettingAndNothingShelters)
{
    Field field(Ground(0, 0));
    Ref<M::InteractableBase> obstacle =
        field.Object("Wall", Ground(1, 1))->AddComponent<M::InteractableBase>();
    EXPECT_FLOAT_EQ(obstacle->penalty, 1.0f);
    obstacle->penalty = 0.4f;
    EXPECT_FLOAT_EQ(obstacle->AccuracyPenalty(Ground(0, 0), Ground(2, 2)), 0.4f);
    EXPECT_FLOAT_EQ(obstacle->DamageReduction(Ground(0, 0), Ground(2, 2)), 0.4f);
    EXPECT_FALSE(obstacle->Shelters(Ground(1, 1)));
}
} // namespace GameCreatureBehaviourTests
