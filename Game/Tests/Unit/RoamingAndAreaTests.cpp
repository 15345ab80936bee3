/*
 * Steps the behaviours of roaming and guarding characters by hand and checks how they answer to
 * the player's position, his standing and the attitude towards him. Person builds one small scene;
 * Robber, Patrol, Guard and Worker wrap it and add a behaviour whose numbers are easy to reckon. A
 * test arranges the scene, normally attaches the behaviour through the unit, calls Tick with a
 * number of seconds, then reads back state, attitude, indicator colour, destination or
 * conversation partner. Preferences and the global random generator outlive a test, so Person
 * empties the former and reseeds the latter. Two scenes must not live at once.
 */
#include "Game/AI/ActivityZone.h"
#include "Game/AI/ActivityZoneIndex.h"
#include "Game/AI/Behaviours/RobberBehaviour.h"
#include "Game/AI/Behaviours/WanderBehaviour.h"
#include "Game/AI/Behaviours/WorkstationBehaviour.h"
#include "Game/AI/Behaviours/ZoneGuardBehaviour.h"
#include "Game/AI/Behaviours/ZonePatrolBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/AI/PlainTactic.h"
#include "Game/AI/ZoneMarkers.h"
#include "Game/Characters/ColorMarker.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Characters/StatusIndicator.h"
#include "Game/Combat/Weapon.h"
#include "Game/Flow/SaveData.h"
#include "Game/Items/Inventory.h"
#include "Game/Player/DialogueAsset.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Unit/CharacterBody.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/WalkableGround.h"
#include "Game/World/NavMover.h"
#include "Game/World/PatrolRoute.h"
#include "Game/World/PatrolZone.h"
#include "Game/World/PointLogger.h"
#include "Game/World/SmoothTurn.h"
#include "Game/World/StandingMarker.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

// People who roam or keep others out: the wanderer and the robber, the patrol and the guard of a
// restricted area, the worker at his stations, and the index of the scene's zones.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameRoamingTests
{
// Both ends of the range are the same, so whatever is drawn from it is exactly this value and the
// tests can count seconds or coins without allowing for chance.
Ref<M::FloatRange> Fixed(float value)
{
    return M::FloatRange::New(value, value);
}

Ref<System::String> Text(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

// The indicator is given these two colours, and Alarmed and Calm compare against them. They are
// not opposites: both answer false if the indicator shows some third colour, so a test should ask
// for the one it means.
const PE::Color kCalm{0, 1, 0, 1};
const PE::Color kAlarm{1, 0, 0, 1};

// A person facing +z at the ground's origin with an indicator, the saved progress naming the player at
// (0, -20) behind him, the player's unit, and the preferences emptied.
struct Person
{
    WalkableGround ground{{0, 0, 40}};
    brenic::HeldRefs<PE::GameObject> made;
    CharacterBody<M::NpcCharacter> body{"Person"};
    // The members from here to the indicator are initialised from body, so body has to stay
    // declared above them.
    Ref<M::NpcCharacter> self = body.character;
    Ref<M::NpcUnit> unit = body.owner->AddComponent<M::NpcUnit>();
    Ref<M::StatusIndicator> indicator = body.owner->AddComponent<M::StatusIndicator>();
    Ref<M::SaveData> save;
    Ref<M::PlayerCharacter> player;
    Ref<M::PlayerUnit> leader;

    // Builds the scene in dependency order: the person's own parts first, then the saved progress,
    // then the player, who is tied to his unit by SetController and entered in the saved progress
    // last. A behaviour that asks the saved progress for the player therefore finds a complete
    // one.
    Person()
    {
        // Runs before the components below are added, so nothing that an earlier test stored can
        // reach them.
        PE::PlayerPrefs::DeleteAll();
        body.owner->AddComponent<M::Inventory>();
        self->mover->agent = body.owner->AddComponent<PE::AI::NavMeshAgent>();
        self->mover->agent->set_enabled(false);
        self->mover->obstacle = body.owner->AddComponent<PE::AI::NavMeshObstacle>();
        self->maxHealth = 100;
        self->reachRadius = 1.0f;
        unit->character = self;
        unit->eye = body.owner->get_transform();
        indicator->target = body.owner->AddComponent<M::ColorMarker>();
        indicator->normalColor = kCalm;
        indicator->alertColor = kAlarm;
        At(0, 0);
        save = Object("Save", Ground(0, 0))->AddComponent<M::SaveData>();
        leader = Object("Leader", Ground(0, 0))->AddComponent<M::PlayerUnit>();
        // Twenty behind a person who faces +z, the player is out of the way until a test moves
        // him. Tests that never call PlayerAt rely on this distance.
        Ref<PE::GameObject> hero = Object("Player", Ground(0, -20));
        hero->AddComponent<M::Inventory>();
        player = hero->AddComponent<M::PlayerCharacter>();
        player->mover = hero->AddComponent<M::NavMover>();
        player->maxHealth = 100;
        player->SetController(leader);
        save->playerCharacter = player;
        // A fixed seed makes random choices repeat from run to run. A test that needs a particular
        // draw must seed again after this constructor has finished.
        GetGlobalRandom().Seed(9);
    }
    ~Person()
    {
        // Goes from the newest object to the oldest, counting down with an unsigned index: the
        // test happens before the decrement, so an empty list ends at once and index 0 is still
        // visited. The check on each entry skips objects that a test has already destroyed.
        for (size_t i = made.size(); i-- > 0;)
            if (PE::Object::op_Implicit(made[i]))
                PE::Object::DestroyImmediate(made[i]);
        PE::PlayerPrefs::DeleteAll();
    }
    // Each object made here is also entered in the list that the destructor clears, so a test
    // should create its extra objects through this method instead of calling NewObject itself.
    Ref<PE::GameObject> Object(const char* name, Vector3 at)
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    void At(float x, float z) { body.owner->get_transform()->set_position(Ground(x, z)); }
    void PlayerAt(float x, float z) { player->get_transform()->set_position(Ground(x, z)); }
    // Puts the person straight at the mover's destination, so a test can reach the arrival step
    // without simulating the walk. It only makes sense after a Tick has chosen where to go.
    void Arrive() { body.owner->get_transform()->set_position(self->mover->GetFinalDestination()); }
    Vector3 Heading() { return self->mover->GetFinalDestination(); }
    bool Alarmed() { return PE::Color::op_Equality(indicator->get_color(), kAlarm); }
    bool Calm() { return PE::Color::op_Equality(indicator->get_color(), kCalm); }
    // Reads the conversation from the player's side: the partner stays set until something clears
    // it, so a test that expects a second conversation has to reset it first.
    bool Talked() { return leader->partner == self; }
    Ref<M::Weapon> Weapon(const char* name, float damage)
    {
        Ref<M::Weapon> weapon = Object(name, Ground(0, 0))->AddComponent<M::Weapon>();
        // Equal minimum and maximum leave no spread in the damage, which keeps comparisons of
        // strength repeatable.
        weapon->minDamage = weapon->maxDamage = damage;
        return weapon;
    }
    // The player's tradeable wealth, in one item.
    void PlayerWorth(int32_t value)
    {
        Ref<M::Item> purse = Object("Purse", Ground(0, 0))->AddComponent<M::Item>();
        purse->unitValue = value;
        player->AddItem(purse);
    }
    template <typename T>
    Ref<T> Spot(const char* name, float x, float z)
    {
        Ref<T> spot = Object(name, Ground(x, z))->AddComponent<T>();
        spot->gizmoRadius = 0.5f;
        return spot;
    }
};

// Two runs, one per starting damage. With 5 damage at 2 healed a second the values go 5, 3, 1 and
// then 0, since the last step is cut off at zero instead of reaching -1. Only that third Tick
// moves him from resting to choosing.
TEST(WanderBehaviour, WholeHeStartsOutHostileAndWoundedHeHealsTwoASecondToFullFirst)
{
    for (float damage : {0.0f, 5.0f})
    {
        SCOPED_TRACE(damage);
        Person p;
        Ref<M::WanderBehaviour> wanderer = p.body.owner->AddComponent<M::WanderBehaviour>();
        wanderer->route = p.Object("Route", Ground(0, 0))->AddComponent<M::PatrolRoute>();
        wanderer->route->loop = true;
        wanderer->route->points = brenic::NewArrayOf<Vector3>(2);
        (*wanderer->route->points)[0] = Vector3::New(4, 0, 0);
        (*wanderer->route->points)[1] = Vector3::New(-4, 0, 0);
        wanderer->waitTime = Fixed(1);
        p.self->damage = damage;
        p.unit->SetBehaviour(wanderer);
        EXPECT_TRUE(p.Alarmed()) << "always hostile";
        if (damage == 0.0f)
        {
            EXPECT_EQ(wanderer->get_State(), M::WanderBehaviour::kChoose);
            wanderer->Tick(1);
            EXPECT_EQ(wanderer->get_State(), M::WanderBehaviour::kWalking);
            EXPECT_NEAR(p.Heading().x, wanderer->get_Target().x, 1e-3f);
            // The unhurt run ends here; what follows is about resting and applies only to damage
            // 5.
            continue;
        }
        ASSERT_EQ(wanderer->get_State(), M::WanderBehaviour::kResting);
        for (float left : {3.0f, 1.0f})
        {
            wanderer->Tick(1);
            EXPECT_FLOAT_EQ(p.self->damage, left);
            EXPECT_EQ(wanderer->get_State(), M::WanderBehaviour::kResting);
        }
        wanderer->Tick(1);
        EXPECT_EQ(p.self->damage, 0.0f) << "healed to exactly full, not beyond";
        EXPECT_EQ(wanderer->get_State(), M::WanderBehaviour::kChoose);
        // The player appears only after the healing is over, so the fight cannot be mixed up with
        // the resting steps.
        p.PlayerAt(0, 3);
        wanderer->Tick(1);
        EXPECT_EQ(p.self->attitude, -1) << "seen: the fight starts";
    }
}

// A robber with a fixed wealth threshold of 30 and courage 1, armed for 5.
struct Robber
{
    Person p;
    Ref<M::RobberBehaviour> robber = p.body.owner->AddComponent<M::RobberBehaviour>();
    Ref<M::ActivityZone> zone = p.Object("Zone", Ground(0, 0))->AddComponent<M::ActivityZone>();

    Robber()
    {
        robber->wealthThresholdRange = Fixed(30);
        robber->courageRange = Fixed(1);
        robber->idleTime = Fixed(2);
        robber->set_Zone(zone);
        robber->friendlyDialogue = p.Object("Friendly", Ground(0, 0))->AddComponent<M::DialogueAsset>();
        robber->hostileDialogue = p.Object("Demand", Ground(0, 0))->AddComponent<M::DialogueAsset>();
        p.self->defaultWeapon = p.Weapon("Cudgel", 5);
    }
    // Kept out of the constructor so that a test can first settle the player's wealth, health and
    // weapon, or the zone's spots, and have them in place when the behaviour starts.
    void Attach() { p.unit->SetBehaviour(robber); }
    void PlayerArmed(float damage) { p.player->defaultWeapon = p.Weapon("Blade", damage); }
};

// The threshold is 30, so 29 gives a demand of 0 and 35 gives 35 - 30 = 5. The demand depends on
// wealth alone: the strong player with 35 is left in peace although the amount is still 5.
// Hostility needs both the wealth and the favourable comparison of strength.
TEST(RobberBehaviour, HeConfrontsOnlyAPlayerRichEnoughAndWeakEnoughAndDemandsTheSurplus)
{
    const struct
    {
        const char* name;
        int32_t worth;
        float playerHealth, playerWeapon;
        bool hostile;
        int32_t demand;
    } cases[] = {
        {"29, however weak", 29, 1, 1, false, 0},
        {"35 and weak", 35, 10, 1, true, 5},
        {"35 and strong", 35, 100, 50, false, 5},
        {"35 and unarmed", 35, 100, 0, true, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Robber r;
        r.p.PlayerWorth(c.worth);
        // A weapon value of 0 in the table means no weapon is assigned at all, not a weapon that
        // does no damage.
        if (c.playerWeapon > 0)
            r.PlayerArmed(c.playerWeapon);
        // Health is given as what remains of the maximum of 100, so a health of 10 becomes a
        // damage of 90.
        r.p.player->damage = 100 - c.playerHealth;
        r.Attach();
        EXPECT_EQ(r.robber->get_WealthThreshold(), 30);
        EXPECT_EQ(r.robber->IsHostile(), c.hostile);
        EXPECT_EQ(r.robber->GetDemandedAmount(), c.demand);
        EXPECT_EQ(r.p.unit->GetDialogue(r.p.save),
                  Ref<PE::Object>(c.hostile ? r.robber->hostileDialogue : r.robber->friendlyDialogue));
        // The answers above are read while the player is still 20 behind, so they do not depend on
        // his being seen. Only now, 3 ahead, can Tick act on him.
        r.p.PlayerAt(0, 3);
        r.robber->Tick(1);
        EXPECT_EQ(r.p.Talked(), c.hostile) << "a demand in a conversation";
        EXPECT_EQ(r.p.self->attitude, 0) << "no fight";
    }
}

// The player has no purse and a weapon of 50, so both tests would spare him. An attitude of -1
// bypasses them in Tick, and no demand is made, while IsHostile goes on answering from wealth and
// strength.
TEST(RobberBehaviour, AlreadyFightingHeStartsTheFightOnSightWithoutTheTests)
{
    Robber r;
    r.PlayerArmed(50);
    r.Attach();
    // Set after Attach, so that the attitude under test is the one in force when Tick runs.
    r.p.self->attitude = -1;
    EXPECT_FALSE(r.robber->IsHostile()) << "his answer still weighs the strengths";
    r.p.PlayerAt(0, 3);
    r.robber->Tick(1);
    EXPECT_FALSE(r.p.Talked());
    EXPECT_EQ(r.p.self->attitude, -1);
    EXPECT_TRUE(r.p.leader->partner != r.p.self);
}

TEST(RobberBehaviour, ReachingHisSpotHeForgetsItAndWithoutSpotsHeStaysAtTheStartWatchingOut)
{
    {
    Robber r;
    Ref<M::IdleSpot> corner = r.p.Spot<M::IdleSpot>("Corner", 4, 0);
    r.zone->spotsC->Add(corner);
    r.Attach();
    r.robber->Tick(1);
    ASSERT_EQ(r.robber->get_State(), M::RobberBehaviour::kWalking);
    EXPECT_EQ(r.robber->get_Spot(), Ref<M::GizmoMarker>(corner));
    // Arrival is noticed by the next Tick, not at the moment of arriving: that Tick starts the
    // idling and drops the spot. The idle time is 2 seconds, so three further Ticks of one second
    // are enough to bring him back to choosing.
    r.p.Arrive();
    r.robber->Tick(1);
    EXPECT_EQ(r.robber->get_State(), M::RobberBehaviour::kIdling);
    EXPECT_FALSE(r.robber->get_Spot()) << "forgotten";
    for (int i = 0; i < 3; ++i)
        r.robber->Tick(1);
    EXPECT_EQ(r.robber->get_State(), M::RobberBehaviour::kChoose);
    }
    // One scene at a time: the behaviours find the saved progress by type.
    Robber bare;
    bare.Attach();
    bare.p.self->attitude = -1;
    bare.p.PlayerAt(0, 3);
    bare.robber->Tick(1);
    // With no spot to pick he cannot leave the choosing state, so an unchanged state here is the
    // expected result and not a sign that Tick did nothing.
    EXPECT_EQ(bare.robber->get_State(), M::RobberBehaviour::kChoose);
    EXPECT_NEAR(bare.p.Heading().x, Ground(0, 0).x, 1e-3f) << "going nowhere";
    EXPECT_EQ(bare.p.self->attitude, -1) << "the alarm still runs: the fight started";
}

// A zone with neither part must still answer: it contains not even its own position, asks for 0,
// has an area name of length 0 rather than a null one, and offers its own position as the next
// spot.
TEST(PatrolZone, WithoutAreaOrRouteItKeepsNothingOutAndPointsAtItself)
{
    Person p;
    Ref<M::PatrolZone> zone = p.Object("Patrol", Ground(3, 4))->AddComponent<M::PatrolZone>();
    EXPECT_FALSE(zone->Contains(Ground(3, 4).x, 4));
    EXPECT_EQ(zone->GetRequiredReputation(), 0);
    EXPECT_EQ(zone->GetAreaName()->GetLength(), 0);
    const Vector3 next = zone->NextSpot();
    EXPECT_NEAR(next.x, Ground(3, 4).x, 1e-4f);
    EXPECT_NEAR(next.z, 4, 1e-4f);
}

// A patroller waiting at his post with a gate area 4 by 4 around (0, 6) that asks for standing 3.
struct Patrol
{
    Person p;
    Ref<M::ZonePatrolBehaviour> patrol;
    Ref<M::PatrolZone> patrolZone = p.Object("Patrol", Ground(0, 0))->AddComponent<M::PatrolZone>();
    Ref<M::StandingMarker> gate = p.Object("Gate", Ground(0, 6))->AddComponent<M::StandingMarker>();
    Ref<M::ActivityZone> zone = p.Object("Zone", Ground(0, 0))->AddComponent<M::ActivityZone>();

    Patrol()
    {
        // The gate stands at (0, 6) and is 4 deep, so it reaches from z = 4 to z = 8. The tests
        // below use z = 5 for inside and z = 3 for outside, both straight ahead of the patroller;
        // a change of size or place would upset them.
        gate->threshold = 3;
        gate->width = 4;
        gate->depth = 4;
        patrolZone->area = gate;
        patrol = p.body.owner->AddComponent<M::ZonePatrolBehaviour>();
        patrol->patrolZone = patrolZone;
        // Far longer than the few seconds any test ticks, so he does not leave his post halfway
        // through.
        patrol->waitTime = Fixed(100);
        patrol->set_Zone(zone);
        patrol->friendlyDialogue = p.Object("Friendly", Ground(0, 0))->AddComponent<M::DialogueAsset>();
        patrol->warningDialogue = p.Object("Warning", Ground(0, 0))->AddComponent<M::DialogueAsset>();
        // His start-up fixes the view cone.
        RunFrames(1);
        // The frame above has to come first, and the fields have to be set before that frame. The
        // Tick that follows takes him from the start into waiting, the state from which the tests
        // begin.
        p.unit->SetBehaviour(patrol);
        patrol->Tick(1);
    }
};

// He turns only to a player who is near enough but outside his view. At (5, 1) the player is about
// 5.1 away and almost at a right angle to the gaze, so he turns; at 11 behind the distance rules
// it out, and in front there is no need.
TEST(ZonePatrolBehaviour, WaitingHeTurnsToAPlayerCloseBehindHimButNotToOneInFront)
{
    const struct
    {
        const char* name;
        float x, z;
        bool turns;
    } cases[] = {{"5 behind", 0, -5, true}, {"in front", 1, 5, false}, {"beside, outside the cone", 5, 1, true},
                 {"behind, beyond sight", 0, -11, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Patrol w;
        // Standing 5 exceeds the required 3. Without it the player at (1, 5), who is inside the
        // gate area, would be fought.
        w.p.save->set_Standing(5);
        ASSERT_EQ(w.patrol->get_State(), M::ZonePatrolBehaviour::kWaiting);
        w.p.PlayerAt(c.x, c.z);
        w.patrol->Tick(1);
        EXPECT_EQ(w.p.body.animator->turner->get_TurnAmount() != 0.0f, c.turns);
    }
}

TEST(ZonePatrolBehaviour, ASeenPlayerIsFoughtInsideTheForbiddenAreaAndWarnedOnceOutsideIt)
{
    {
        Patrol inside;
        inside.p.PlayerAt(0, 5);
        inside.patrol->Tick(1);
        EXPECT_EQ(inside.p.self->attitude, -1) << "a fight at once";
        EXPECT_FALSE(inside.p.Talked()) << "without a warning";
    }

    Patrol outside;
    outside.p.PlayerAt(0, 3);
    outside.patrol->Tick(1);
    EXPECT_TRUE(outside.p.Talked());
    EXPECT_TRUE(outside.p.save->IsCurrentContact(Text("Gate")));
    EXPECT_EQ(outside.p.unit->GetDialogue(outside.p.save), Ref<PE::Object>(outside.patrol->warningDialogue));
    // Stands for the end of the conversation. Without it Talked would stay true from the first
    // warning and the next check could not tell whether a second one was given.
    outside.p.leader->partner = nullptr;
    outside.patrol->Tick(1);
    EXPECT_FALSE(outside.p.Talked()) << "still the last warned area";
    // The saved progress keeps the name of the latest contact, and the patroller compares his area
    // with that. Putting another name there makes the gate due for a warning again, with the
    // player still on the same spot.
    outside.p.save->SetCurrentContact(Text("Mill"));
    outside.patrol->Tick(1);
    EXPECT_TRUE(outside.p.Talked()) << "another area's warning came between";
    EXPECT_EQ(outside.p.self->attitude, 0);
}

// Each run grants only one of the two permissions, which shows that either is enough. Standing 3
// is exactly the requirement, so the comparison includes equality.
TEST(ZonePatrolBehaviour, TheRequiredStandingOrAFlaggedNameAllowsTheArea)
{
    for (bool flagged : {false, true})
    {
        SCOPED_TRACE(flagged ? "flagged" : "standing 3");
        Patrol w;
        if (flagged)
            w.p.save->FlagName(Text("Gate"));
        else
            w.p.save->set_Standing(3);
        w.p.PlayerAt(0, 5);
        w.patrol->Tick(1);
        EXPECT_EQ(w.p.self->attitude, 0);
        EXPECT_FALSE(w.p.Talked());
        EXPECT_EQ(w.p.unit->GetDialogue(w.p.save), Ref<PE::Object>(w.patrol->friendlyDialogue));
    }
}

// The mark lies 3 ahead with radius 1. A player at (6, 3) is 6 from it and keeps his standing of
// 5; one at (0.5, 3) is 0.5 from it, drops to 4, is fought and loses the flag on the gate's name.
// The mark is removed in both cases.
TEST(ZonePatrolBehaviour, ASeenAlarmMarkIsUsedUpAndCatchesOnlyAPlayerWithinItsRadius)
{
    const struct
    {
        const char* name;
        float x, z;
        int32_t standing, attitude;
    } cases[] = {{"player away from the mark", 6, 3, 5, 0}, {"player at the mark", 0.5f, 3, 4, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Patrol w;
        // Standing and flag both allow the gate, so a fight can come only from the mark.
        w.p.save->set_Standing(5);
        w.p.save->FlagName(Text("Gate"));
        M::AlarmMark mark;
        mark.Ctor(Ground(0, 3), 1.0f, 10.0f);
        w.zone->alarms->Add(mark);
        w.p.PlayerAt(c.x, c.z);
        w.patrol->Tick(1);
        EXPECT_EQ(w.zone->alarms->get_Count(), 0);
        EXPECT_EQ(w.p.save->get_Standing(), c.standing);
        EXPECT_EQ(w.p.self->attitude, c.attitude);
        EXPECT_EQ(w.p.save->IsFlagged(Text("Gate")), c.attitude == 0) << "a catch takes the leave back";
    }
}

TEST(ZonePatrolBehaviour, RollPermissionSucceedsWithTheShareOfTheMissingStanding)
{
    // The roll's draw is the next value of the seeded generator: seeds on either side of 0.6.
    uint32_t below = 0, above = 0;
    // Zero means that no seed has been found yet, which is why the search starts at 1. Draws
    // between 0.59 and 0.61 are passed over, so rounding around the limit cannot decide the
    // outcome.
    for (uint32_t seed = 1; seed < 200 && (!below || !above); ++seed)
    {
        GetGlobalRandom().Seed(seed);
        const float draw = PE::Random::get_value();
        if (draw < 0.59f)
            below = seed;
        else if (draw > 0.61f)
            above = seed;
    }
    ASSERT_TRUE(below && above);
    for (bool lucky : {true, false})
    {
        Patrol w;
        w.p.save->set_Standing(3);
        // Standing 3 of a required 5 gives a share of 0.6: a draw below it succeeds, flags the
        // gate's name and sets the attitude to 1, and a draw above it sets -1. Either way the
        // question is settled and he is no longer undecided.
        w.gate->threshold = 5;
        EXPECT_TRUE(w.patrol->IsUndecided());
        // Must come directly before the roll, because building the Patrol seeds the generator
        // itself and any draw in between would use up the chosen value.
        GetGlobalRandom().Seed(lucky ? below : above);
        EXPECT_EQ(w.patrol->RollPermission(), lucky);
        EXPECT_EQ(w.p.self->attitude, lucky ? 1 : -1);
        EXPECT_EQ(w.p.save->IsFlagged(Text("Gate")), lucky);
        EXPECT_FALSE(w.patrol->IsUndecided());
    }
    // Required 0: 1 / 0 is infinite, so any positive standing passes and 0 (not a number) or less fails.
    const struct
    {
        int32_t standing;
        bool granted;
    } free[] = {{1, true}, {0, false}, {-1, false}};
    for (const auto& f : free)
        for (uint32_t seed : {below, above})
        {
            Patrol w;
            w.gate->threshold = 0;
            w.p.save->set_Standing(f.standing);
            GetGlobalRandom().Seed(seed);
            EXPECT_EQ(w.patrol->RollPermission(), f.granted) << f.standing;
        }
}

// A zone guard in a zone, the gate asking for standing 3, engaging within 6.
struct Guard
{
    Person p;
    Ref<M::ZoneGuardBehaviour> guard = p.body.owner->AddComponent<M::ZoneGuardBehaviour>();
    Ref<M::PatrolZone> patrolZone = p.Object("Patrol", Ground(0, 0))->AddComponent<M::PatrolZone>();
    Ref<M::StandingMarker> gate = p.Object("Gate", Ground(0, 4))->AddComponent<M::StandingMarker>();
    Ref<M::ActivityZone> zone = p.Object("Zone", Ground(0, 0))->AddComponent<M::ActivityZone>();

    Guard()
    {
        // Centred on (0, 4) and 4 deep, this gate covers z = 2 to z = 6, unlike the patroller's.
        // Its middle is 4 from the guard and so within his range of 6.
        gate->threshold = 3;
        gate->width = 4;
        gate->depth = 4;
        patrolZone->area = gate;
        guard->patrolZone = patrolZone;
        guard->engageRange = 6;
        guard->set_Zone(zone);
        Ref<M::PlainTactic> tactic = p.body.owner->AddComponent<M::PlainTactic>();
        guard->mainTactic = guard->fallbackTactic = tactic;
    }
    void Attach() { p.unit->SetBehaviour(guard); }
};

// Hostility has two independent sources: standing below 3 while inside the area, or a negative
// attitude wherever the player is. Without a patrol zone the first source is gone, so the same
// player at standing 2 is ignored.
TEST(ZoneGuardBehaviour, HostileToAPlayerInsideTheAreaBelowItsStandingAndEngagingWithHisZone)
{
    const struct
    {
        const char* name;
        float x, z;
        int32_t standing, attitude;
        bool withZone, hostile;
    } cases[] = {
        {"inside, standing 2", 0, 4, 2, 0, true, true},  {"inside, standing 3", 0, 4, 3, 0, true, false},
        {"outside, standing 2", 0, -3, 2, 0, true, false}, {"outside, attitude -1", 0, -3, 5, -1, true, true},
        {"no patrol zone, inside", 0, 4, 2, 0, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Guard g;
        if (!c.withZone)
            g.guard->patrolZone = nullptr;
        g.p.save->set_Standing(c.standing);
        g.p.PlayerAt(c.x, c.z);
        g.Attach();
        // Comes after Attach so that the value from the table is the one that the answers below
        // are based on.
        g.p.self->attitude = c.attitude;
        EXPECT_EQ(g.guard->IsHostile(), c.hostile);
        EXPECT_EQ(g.guard->ShouldEngage(), c.hostile) << "the player is within 6";
        // Read after ShouldEngage, since a guard who engages is listed among the zone's members
        // and one who does not must be absent.
        EXPECT_EQ(g.zone->members->Contains(Ref<M::Character>(g.p.self)), c.hostile);
    }
    // A member close by draws in a guard who would not engage himself; leaving takes him out.
    Guard g;
    // Standing 5 and a player left 20 away give this guard no reason of his own, so only the
    // member 2 away can draw him in.
    g.p.save->set_Standing(5);
    g.Attach();
    Ref<M::NpcCharacter> other = g.p.Object("Other", Ground(2, 0))->AddComponent<M::NpcCharacter>();
    g.zone->AddMember(other);
    EXPECT_TRUE(g.guard->ShouldEngage());
    EXPECT_EQ(g.p.self->attitude, -1);
    // Entering him outright makes sure that there is something for Detach to remove, whatever
    // joining the fight did to the list.
    g.zone->AddMember(g.p.self);
    g.guard->Detach(g.p.unit);
    EXPECT_FALSE(g.zone->members->Contains(Ref<M::Character>(g.p.self)));
}

// Standing 5 would satisfy the gate, yet he turns on the player all the same, so this check goes
// by place and distance only. It returns false even when it has just changed the attitude, so the
// caller has to look at the attitude, not at the answer.
TEST(ZoneGuardBehaviour, OutOfAFightHeTurnsOnAPlayerHeFindsInsideTheAreaWithinHisRange)
{
    const struct
    {
        const char* name;
        float x, z;
        int32_t attitude;
    } cases[] = {{"inside within range", 0, 4, -1}, {"inside, out of range", 0, 4, 0}, {"outside", 0, -3, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Guard g;
        // Picks out the second row: the player stays 4 away inside the area, and shrinking the
        // range to 2 is what puts him out of reach.
        if (c.attitude == 0 && c.z == 4)
            g.guard->engageRange = 2;
        g.p.save->set_Standing(5);
        g.p.PlayerAt(c.x, c.z);
        g.Attach();
        EXPECT_FALSE(g.guard->ExplorationCheck()) << "the answer it started with";
        EXPECT_EQ(g.p.self->attitude, c.attitude);
        EXPECT_EQ(g.p.Alarmed(), c.attitude < 0);
    }
}

// A worker hostile at standing 0 and below, with one work spot at (0, 6).
struct Worker
{
    Person p;
    Ref<M::WorkstationBehaviour> worker = p.body.owner->AddComponent<M::WorkstationBehaviour>();
    Ref<M::ActivityZone> zone = p.Object("Zone", Ground(0, 0))->AddComponent<M::ActivityZone>();
    Ref<M::RestSpot> bench = p.Spot<M::RestSpot>("Bench", 0, 6);

    Worker()
    {
        zone->searchSpots->Add(bench);
        worker->set_Zone(zone);
        worker->workTime = Fixed(4);
        worker->noticeRange = 3;
        worker->attackRange = 1;
    }
    void Attach() { p.unit->SetBehaviour(worker); }
    int Pose() { return LastAnimatorBool(p.body.Animator(), M::CharacterAnimator::kActivityPoseName); }
};

// The limit itself counts as hostile: 0 at threshold 0 is, 1 is not, and -3 at threshold -2 is. An
// attitude of -1 makes him hostile even when the standing would not. The alert flag and the
// indicator must agree with the answer as soon as he is attached.
TEST(WorkstationBehaviour, AtOrBelowHisThresholdTheWorkerIsHostile)
{
    const struct
    {
        int32_t threshold, standing, attitude;
        bool hostile;
    } cases[] = {{0, 0, 0, true}, {0, 1, 0, false}, {0, 1, -1, true}, {-2, -3, 0, true}};
    for (const auto& c : cases)
    {
        Worker w;
        w.worker->reputationThreshold = c.threshold;
        w.p.save->set_Standing(c.standing);
        w.p.self->attitude = c.attitude;
        w.Attach();
        EXPECT_EQ(w.worker->IsHostile(), c.hostile) << c.threshold << " " << c.standing << " " << c.attitude;
        EXPECT_EQ(w.worker->get_Alerted(), c.hostile);
        EXPECT_EQ(w.p.Alarmed(), c.hostile);
    }
}

TEST(WorkstationBehaviour, AHostileWorkerNoticesAClosePlayerOnlyWalkingOrWorkingAndAStandingChangeEndsTheChase)
{
    {
    Worker w;
    // Two away is within the notice range of 3 but beyond the attack range of 1, so he can notice
    // the player without the fight starting at once.
    w.p.PlayerAt(0, 2);
    w.Attach();
    w.worker->OnSelected(w.p.player);
    w.worker->Tick(1);
    EXPECT_EQ(w.worker->get_State(), M::WorkstationBehaviour::kWatching) << "watching: no notice";
    // Moving the player away ends the watching; bringing him back afterwards shows that the
    // choosing step does not notice him either, and that it takes one more Tick, in the walking
    // state, to start the chase.
    w.p.PlayerAt(0, -20);
    w.worker->Tick(1);
    ASSERT_EQ(w.worker->get_State(), M::WorkstationBehaviour::kChoose);
    w.p.PlayerAt(0, 2);
    w.worker->Tick(1);
    EXPECT_EQ(w.worker->get_State(), M::WorkstationBehaviour::kWalking) << "choosing: no notice";
    w.worker->Tick(1);
    EXPECT_EQ(w.worker->get_State(), M::WorkstationBehaviour::kChasing) << "walking: he notices";
    w.worker->Tick(1);
    EXPECT_NEAR(w.p.Heading().z, 2, 1e-3f) << "after the player";
    // The standing rises above the threshold of 0, and the chase ends inside this very call: no
    // Tick lies between it and the checks.
    w.p.save->ChangeStanding(2);
    EXPECT_EQ(w.worker->get_State(), M::WorkstationBehaviour::kChoose) << "called off";
    EXPECT_TRUE(w.p.Calm());
    }
    Worker at;
    // Starting on the work spot itself lets the first Tick go straight to work. The player is then
    // placed 2 away, inside notice range, and later 0.5 away, inside attack range.
    at.p.At(0, 6);
    at.Attach();
    at.worker->Tick(1);
    ASSERT_EQ(at.worker->get_State(), M::WorkstationBehaviour::kWorking);
    at.p.PlayerAt(0, 4);
    at.worker->Tick(1);
    EXPECT_EQ(at.worker->get_State(), M::WorkstationBehaviour::kChasing) << "working: he notices";
    EXPECT_EQ(at.Pose(), 0);
    at.p.PlayerAt(0, 5.5f);
    at.worker->Tick(1);
    EXPECT_EQ(at.p.self->attitude, -1) << "within attack range: the fight";
}

// With 4 seconds of work, one second passes before the pause and two after it, which makes 3; a
// further 1.5 brings 4.5 and ends the work. Losing the count at the pause would leave only 3.5 and
// keep him working. A work time of 0 sets no limit at all. The pose is dropped during the pause
// and taken up again afterwards.
TEST(WorkstationBehaviour, AWorkTimeOfZeroKeepsHimAtWorkAndAPauseKeepsTheTimeLeft)
{
    for (float time : {0.0f, 4.0f})
    {
        SCOPED_TRACE(time);
        Worker w;
        w.p.save->set_Standing(5);
        w.worker->workTime = Fixed(time);
        w.p.At(0, 6);
        w.Attach();
        w.worker->Tick(1);
        ASSERT_EQ(w.worker->get_State(), M::WorkstationBehaviour::kWorking);
        EXPECT_EQ(w.Pose(), 1);
        w.worker->Tick(1);
        w.worker->OnPausedChanged(true);
        EXPECT_EQ(w.Pose(), 0);
        w.worker->OnPausedChanged(false);
        EXPECT_EQ(w.Pose(), 1);
        for (int i = 0; i < 2; ++i)
            w.worker->Tick(1);
        if (time == 0.0f)
            EXPECT_EQ(w.worker->get_State(), M::WorkstationBehaviour::kWorking) << "nothing moves him";
        else
        {
            EXPECT_EQ(w.worker->get_State(), M::WorkstationBehaviour::kWorking) << "3 of 4 seconds worked";
            w.worker->Tick(1.5f);
            EXPECT_EQ(w.worker->get_State(), M::WorkstationBehaviour::kChoose);
            EXPECT_EQ(w.Pose(), 0);
        }
    }
}

// The reach is the 1 set on the person, so 1.5 is too far and 0.5 is near enough. StartChase does
// not ask for hostility: at standing 5 he still follows the player to z = 4.
TEST(WorkstationBehaviour, AGreetingNeedsThePlayerWithinHisReachAndAChaseCanBeStartedOutright)
{
    Worker w;
    w.p.save->set_Standing(5);
    w.Attach();
    w.p.PlayerAt(0, 1.5f);
    w.worker->Greet();
    EXPECT_FALSE(w.p.Talked()) << "beyond his reach of 1";
    w.p.PlayerAt(0, 0.5f);
    w.worker->Greet();
    EXPECT_TRUE(w.p.Talked());
    w.worker->StartChase();
    EXPECT_EQ(w.worker->get_State(), M::WorkstationBehaviour::kChasing);
    w.p.PlayerAt(0, 4);
    w.worker->Tick(1);
    EXPECT_NEAR(w.p.Heading().z, 4, 1e-3f) << "even at peace, once told to";
}

// The offset from the logger to the target is (14, 2, 10) - (10, 0, 10) = (4, 2, 0), and the
// logger's scale of 2 halves it to (2, 1, 0). A plain difference of positions would fail here.
TEST(PointLogger, ItWritesTheTargetInItsOwnSpaceAndNothingWithoutOne)
{
    Person p;
    Ref<PE::GameObject> origin = p.Object("Origin", Vector3::New(10, 0, 10));
    origin->get_transform()->set_localScale(Vector3::New(2, 2, 2));
    Ref<M::PointLogger> logger = origin->AddComponent<M::PointLogger>();
    LogCapture log;
    logger->LogTarget();
    EXPECT_TRUE(log.Entries().empty()) << "no target";
    logger->target = p.Object("Target", Vector3::New(14, 2, 10))->AddComponent<M::PatrolZone>();
    logger->LogTarget();
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].message.find("(2, 1, 0)"), std::string::npos) << log.Entries()[0].message;
}

TEST(ActivityZoneIndex, ItReadiesTheZonesInListOrderAndFindsTheFirstHoldingAPoint)
{
    Person p;
    Ref<M::ActivityZone> wide = p.Object("Wide", Vector3::New(500, 0, 500))->AddComponent<M::ActivityZone>();
    wide->width = 20;
    wide->depth = 20;
    Ref<M::ActivityZone> small = p.Object("Small", Vector3::New(505, 0, 505))->AddComponent<M::ActivityZone>();
    small->width = 2;
    small->depth = 2;
    Ref<M::ActivityZoneIndex> index = p.Object("Index", Ground(0, 0))->AddComponent<M::ActivityZoneIndex>();
    RunFrames(1);
    ASSERT_TRUE(index->zones);
    // The test does not assume which zone comes first. It reads both places from the index and
    // expects the earlier one for (505, 505), which lies in both; (495, 495) lies only in the wide
    // one. A missing zone would give a negative place and stop the test.
    const int32_t first = index->zones->IndexOf(wide);
    const int32_t second = index->zones->IndexOf(small);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(index->FindZone(505, 505), first < second ? wide : small) << "the first of the list";
    EXPECT_EQ(index->FindZone(495, 495), wide);
    EXPECT_FALSE(index->FindZone(520, 500)) << "the upper edge is outside";
}
} // namespace GameRoamingTests
