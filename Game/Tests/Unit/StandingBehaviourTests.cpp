/*
 * Drives the behaviours of people out of combat by hand and checks the state, timer, destination
 * or dialogue that results. Scene builds one person, the player and the saved progress; Watchman
 * and Worker add a patrol or a zone behaviour to it. A case fills in the behaviour's fields, hands
 * it to the unit with SetBehaviour, and then calls Tick or an event method itself, so no frames
 * run and nobody really walks. Orders to walk are read from the mover's final destination, and
 * arrival is played by placing the person there. The route and the state helpers are also tested
 * on their own.
 */
#include "Game/AI/ActivityZone.h"
#include "Game/AI/Behaviours/BehaviourSteps.h"
#include "Game/AI/Behaviours/GuardPostBehaviour.h"
#include "Game/AI/Behaviours/PatrolBehaviour.h"
#include "Game/AI/Behaviours/ReturnPointBehaviour.h"
#include "Game/AI/Behaviours/StandingTalkBehaviours.h"
#include "Game/AI/Behaviours/StandoffBehaviour.h"
#include "Game/AI/Behaviours/ZoneBehaviour.h"
#include "Game/AI/ZoneMarkers.h"
#include "Game/AI/NpcUnit.h"
#include "Game/Characters/Creature.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Flow/SaveData.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/WalkableGround.h"
#include "Game/World/NavMover.h"
#include "Game/World/PatrolRoute.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/TurnToken.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Core/Math/Random.h"

#include <gtest/gtest.h>

#include <vector>

// People out of a fight: the guard at his post, the talkers, the actor walking off, the one standing in
// the way, the watchman on his route, and the route itself.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameStandingBehaviourTests
{
// Counts the times it was asked to leave play.
class LeavingCharacter : public M::NpcCharacter
{
    PLIMO_CLASS(LeavingCharacter, M::NpcCharacter)
public:
    // Counts without calling the base, so the character stays where he is and can be asked again.
    // The return point case relies on this when it expects a second departure from the same
    // person.
    void OnDied() override { ++left; }
    int32_t left;
};

// A person facing +z at the ground's origin, the saved progress naming the player, and the player's unit.
struct Scene
{
    WalkableGround ground{{0, 0, 40}};
    // Members are initialised in the order they are declared, and Object() appends to this list,
    // so it must stand above each member that is built through Object().
    brenic::HeldRefs<PE::GameObject> made;
    Ref<PE::GameObject> owner = Object("Person", Ground(0, 0));
    Ref<LeavingCharacter> character = owner->AddComponent<LeavingCharacter>();
    Ref<M::NavMover> mover = owner->AddComponent<M::NavMover>();
    Ref<M::NpcUnit> unit = owner->AddComponent<M::NpcUnit>();
    Ref<M::SaveData> save = Object("Save", Ground(0, 0))->AddComponent<M::SaveData>();
    Ref<M::PlayerCharacter> player;
    Ref<M::PlayerUnit> leader = Object("Leader", Ground(0, 0))->AddComponent<M::PlayerUnit>();

    // Wires by hand the references between components that the behaviours read. The person has 100
    // health and a reach of 1, which the distances in the cases below are chosen around.
    Scene()
    {
        mover->agent = owner->AddComponent<PE::AI::NavMeshAgent>();
        // The mover's agent mode turns it on again; off, it does not meet its own obstacle.
        mover->agent->set_enabled(false);
        mover->obstacle = owner->AddComponent<PE::AI::NavMeshObstacle>();
        character->mover = mover;
        character->maxHealth = 100;
        character->reachRadius = 1.0f;
        unit->character = character;
        unit->eye = owner->get_transform();
        // The person faces +z, so a player at z = -20 is both far off and behind him. A case that
        // needs the player seen has to move him to the front first.
        Ref<PE::GameObject> hero = Object("Player", Ground(0, -20));
        player = hero->AddComponent<M::PlayerCharacter>();
        player->mover = hero->AddComponent<M::NavMover>();
        player->maxHealth = 100;
        player->SetController(leader);
        save->playerCharacter = player;
        // A fixed seed makes the random draws the same on each run, which matters to the case that
        // lets boredom build up from draws.
        GetGlobalRandom().Seed(5);
    }
    ~Scene()
    {
        // Goes backwards, so that what was made last is destroyed first. The test before the
        // decrement keeps the unsigned index from wrapping, also when the list is empty. Objects
        // that are already destroyed convert to false and are skipped.
        for (size_t i = made.size(); i-- > 0;)
            if (PE::Object::op_Implicit(made[i]))
                PE::Object::DestroyImmediate(made[i]);
    }
    // Makes an object, keeps it in the list for the destructor and places it. Whatever a case
    // creates through here needs no cleanup of its own.
    Ref<PE::GameObject> Object(const char* name, Vector3 at)
    {
        made.push_back(NewObject(name));
        made.back()->get_transform()->set_position(at);
        return made.back();
    }
    void PlayerAt(float x, float z) { player->get_transform()->set_position(Ground(x, z)); }
    void PersonAt(float x, float z) { owner->get_transform()->set_position(Ground(x, z)); }
    // Where the person was last told to go. After a stop this equals his own position, which is
    // how the cases tell a stopped person from one still under way.
    Vector3 Heading() { return mover->GetFinalDestination(); }
};

// Compares along the ground only: height is left out, and x and z may differ by a thousandth.
void ExpectAt(Vector3 actual, Vector3 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// A range whose two ends are equal, so a random draw from it can give just this value and the
// timers can be compared exactly.
Ref<M::FloatRange> Fixed(float value)
{
    return M::FloatRange::New(value, value);
}

TEST(BehaviourSteps, SetStateRemembersOnlyARealChangeAndRestoreFallsBackToTheStart)
{
    // The third row passes remember as true on purpose: going from 3 to 3 must keep the previous
    // state 1. Were it stored regardless, the previous state would become 3 and the way back would
    // be lost.
    struct Case
    {
        const char* name;
        int32_t state, previous, next;
        bool remember;
        int32_t wantState, wantPrevious;
    } sets[] = {
        {"a change remembered", 2, 0, 3, true, 3, 2},
        {"a change not remembered", 2, 0, 3, false, 3, 0},
        {"the same state changes nothing", 3, 1, 3, true, 3, 1},
    };
    for (const Case& c : sets)
    {
        SCOPED_TRACE(c.name);
        // Copies, because SetState changes both variables in place and the table is constant.
        int32_t state = c.state, previous = c.previous;
        M::BehaviourSteps::SetState(state, previous, c.next, c.remember);
        EXPECT_EQ(state, c.wantState);
        EXPECT_EQ(previous, c.wantPrevious);
    }
    // Restoring from 3 with 2 remembered gives 2. Restoring from 2 with 2 remembered would lead
    // nowhere, so the result is the start state 0 instead; from 0 with 0 it stays 0.
    struct Restore
    {
        int32_t state, previous, want;
    } restores[] = {{3, 2, 2}, {2, 2, 0}, {0, 0, 0}};
    for (const Restore& r : restores)
    {
        int32_t state = r.state;
        M::BehaviourSteps::RestoreState(state, r.previous);
        EXPECT_EQ(state, r.want) << r.state << " after " << r.previous;
    }
}

TEST(GuardPostBehaviour, AtHisPostHeHoldsOnTheFirstTickAndGlancesOnTheSecond)
{
    Scene scene;
    // The post is 0.3 away with a radius of 0.5, so the guard counts as being there already and
    // the walking state is passed over.
    Ref<M::GizmoMarker> post = scene.Object("Post", Ground(0.3f, 0))->AddComponent<M::GizmoMarker>();
    post->gizmoRadius = 0.5f;
    Ref<M::GuardPostBehaviour> guard = scene.owner->AddComponent<M::GuardPostBehaviour>();
    guard->post = post;
    guard->lookInterval = Fixed(3);
    guard->lookAngle = Fixed(40);
    scene.unit->SetBehaviour(guard);
    // The first tick only settles the state and leaves the timer at 0. The second finds the timer
    // run out, glances and draws 3; the third takes its one second off, leaving 2.
    guard->Tick(1);
    EXPECT_EQ(guard->get_State(), M::GuardPostBehaviour::kHolding);
    EXPECT_EQ(guard->timer, 0.0f) << "no draw yet";
    guard->Tick(1);
    EXPECT_EQ(guard->timer, 3.0f) << "the first glance draws the next interval";
    guard->Tick(1);
    EXPECT_EQ(guard->timer, 2.0f);
}

TEST(GuardPostBehaviour, WalkingToHisPostHeResendsOnlyWhenTheMoverHeadsElsewhere)
{
    Scene scene;
    // Five units away with a radius of 0.5, so the first tick has to send him walking.
    Ref<M::GizmoMarker> post = scene.Object("Post", Ground(5, 0))->AddComponent<M::GizmoMarker>();
    post->gizmoRadius = 0.5f;
    Ref<M::GuardPostBehaviour> guard = scene.owner->AddComponent<M::GuardPostBehaviour>();
    guard->post = post;
    guard->lookInterval = Fixed(2);
    scene.unit->SetBehaviour(guard);
    guard->Tick(1);
    ASSERT_EQ(guard->get_State(), M::GuardPostBehaviour::kWalking);
    ExpectAt(scene.Heading(), Ground(5, 0), "sent to the post");
    // Redirects the mover behind the guard's back. The new goal is 0.3 from the post and still
    // inside its radius, so the guard must not send his own order again.
    scene.mover->MoveTo(Ground(5.3f, 0));
    guard->Tick(1);
    ExpectAt(scene.Heading(), Ground(5.3f, 0), "a point within the post's radius is left alone");
    // Now the goal is 0.6 from the post, outside the radius of 0.5, so the next tick replaces it
    // with the post itself.
    scene.mover->MoveTo(Ground(5.6f, 0));
    guard->Tick(1);
    ExpectAt(scene.Heading(), Ground(5, 0), "a point beyond it is corrected");
    // 0.2 short of the post is close enough to arrive. Arriving draws the interval in the same
    // tick, unlike a guard who starts at his post and has a timer of 0 after the first one.
    scene.PersonAt(4.8f, 0);
    guard->Tick(1);
    EXPECT_EQ(guard->get_State(), M::GuardPostBehaviour::kHolding);
    EXPECT_EQ(guard->timer, 2.0f);
    // Paused while holding leaves the mover alone; only walking is stopped.
    guard->state = M::GuardPostBehaviour::kWalking;
    // Gives the mover a goal away from the person, who stands at 4.8. Otherwise the check that he
    // was stopped could pass without any stop.
    scene.mover->MoveTo(Ground(5, 0));
    guard->OnDormantChanged(true);
    ExpectAt(scene.Heading(), scene.character->get_Position(), "stopped");
}

TEST(GuardPostBehaviour, AHostileGuardStartsTheFightWithAPlayerHeSeesAndAnUndecidedOneDoesNot)
{
    Scene scene;
    Ref<M::EncounterManager> manager = scene.Object("Encounter", Ground(0, 0))->AddComponent<M::EncounterManager>();
    manager->SetLeader(scene.leader);
    scene.character->SetController(scene.unit);
    Ref<M::GuardPostBehaviour> guard = scene.owner->AddComponent<M::GuardPostBehaviour>();
    scene.unit->SetBehaviour(guard);
    // Three units straight ahead, in plain view. This first tick shows that seeing the player is
    // not enough while the attitude is undecided.
    scene.PlayerAt(0, 3);
    guard->Tick(1);
    EXPECT_NE(manager->get_Mode(), 2) << "undecided: no fight";
    // From here on he is hostile and only the player's side changes: the same three units, first
    // behind him and then in front, so the difference in outcome comes from what he can see.
    scene.character->attitude = -1;
    scene.PlayerAt(0, -3);
    guard->Tick(1);
    EXPECT_NE(manager->get_Mode(), 2) << "hostile, but the player is behind him";
    scene.PlayerAt(0, 3);
    guard->Tick(1);
    // Mode 2 is the fight, and the initiator is the guard's unit rather than his character or his
    // behaviour.
    EXPECT_EQ(manager->get_Mode(), 2);
    EXPECT_EQ(manager->get_Initiator(), Ref<System::Object>(scene.unit));
    manager->CancelInvoke();
}

TEST(ReputationTalkBehaviour, TheHighDialogueNeedsAStandingAboveTheThreshold)
{
    Scene scene;
    Ref<M::ReputationTalkBehaviour> talker = scene.owner->AddComponent<M::ReputationTalkBehaviour>();
    talker->highDialogue = scene.Object("High", Ground(0, 0))->AddComponent<M::DialogueAsset>();
    talker->lowDialogue = scene.Object("Low", Ground(0, 0))->AddComponent<M::DialogueAsset>();
    // The comparison is strict: a standing of 2 against a threshold of 2 still gets the low
    // dialogue, and 3 is the first to get the high one.
    talker->reputationThreshold = 2;
    scene.unit->SetBehaviour(talker);
    struct Case
    {
        int32_t standing;
        bool high;
    } cases[] = {{1, false}, {2, false}, {3, true}};
    for (const Case& c : cases)
    {
        // The behaviour stays attached while the standing changes, so the dialogue has to be
        // chosen anew when it is asked for and not once on attaching.
        scene.save->set_Standing(c.standing);
        Ref<PE::Object> wanted = c.high ? Ref<PE::Object>(talker->highDialogue) : Ref<PE::Object>(talker->lowDialogue);
        EXPECT_EQ(scene.unit->GetDialogue(scene.save), wanted) << "standing " << c.standing;
    }
}

TEST(ReturnPointBehaviour, ATapStopsHimUntilThePlayerWalksAwayAndHeLeavesAtThePointOrWhenDormant)
{
    Scene scene;
    Ref<M::ReturnPointBehaviour> actor = scene.owner->AddComponent<M::ReturnPointBehaviour>();
    actor->point = Ground(6, 0);
    scene.unit->SetBehaviour(actor);
    actor->Tick(1);
    ExpectAt(scene.Heading(), Ground(6, 0), "walking off");
    // Tapped with the player at (0, 2), two units off. What ends the watch is how far the player
    // has moved from this spot, not his distance from the actor: at (0.9, 2) he is already about
    // 2.2 from the actor, yet the watch goes on.
    scene.PlayerAt(0, 2);
    actor->OnSelected(scene.player);
    ExpectAt(scene.Heading(), scene.character->get_Position(), "stopped");
    scene.PlayerAt(0.9f, 2);
    actor->Tick(1);
    EXPECT_TRUE(actor->get_Watching()) << "0.9 away";
    // An event that would normally send him on his way again. While he watches it must leave the
    // mover alone, or he would walk off in the middle of the encounter.
    actor->OnPausedChanged(false);
    ExpectAt(scene.Heading(), scene.character->get_Position(), "resuming play does not send him while he watches");
    scene.PlayerAt(1.0f, 2);
    // A move of 1.0 ends the watch, but this tick does no more than that. The order to walk goes
    // out on the next one, so a case that checks the destination needs two ticks.
    actor->Tick(1);
    EXPECT_FALSE(actor->get_Watching());
    ExpectAt(scene.Heading(), scene.character->get_Position(), "that tick does nothing else");
    actor->Tick(1);
    ExpectAt(scene.Heading(), Ground(6, 0), "walking again");
    // 0.15 past the point and so within the 0.2 that counts as arrived. Being beyond the point
    // makes no difference.
    scene.PersonAt(6.15f, 0);
    actor->Tick(1);
    EXPECT_EQ(scene.character->left, 1) << "within 0.2 of the point";
    // Waking up must not make him leave; only going dormant does, and that needs no arrival. The
    // count goes from 1 to 2 because the test character stays in play after his first departure.
    actor->OnDormantChanged(false);
    EXPECT_EQ(scene.character->left, 1);
    actor->OnDormantChanged(true);
    EXPECT_EQ(scene.character->left, 2);
}

TEST(StandoffBehaviour, HurtTwiceHeCostsTheStandingOnceAcrossAttachmentsAndEndsEveryTurn)
{
    Scene scene;
    Ref<M::StandoffBehaviour> standoff = scene.owner->AddComponent<M::StandoffBehaviour>();
    standoff->reputationPenalty = -2;
    // One penalty takes the standing from 1 to -1. If the second hit counted as well it would be
    // -3, so the check after both hits tells the two apart.
    scene.save->set_Standing(1);
    scene.unit->SetBehaviour(standoff);
    const M::DamageRecord hit = M::DamageRecord::New(5, 0, Ground(0, 0), 0);
    scene.character->TakeHit(hit);
    scene.character->TakeHit(hit);
    EXPECT_EQ(scene.save->get_Standing(), -1);
    EXPECT_TRUE(standoff->get_Penalized());
    // The mark that the penalty was paid belongs to the behaviour and outlives detaching.
    // Attaching again must respect it, or the third hit would lower the standing once more.
    standoff->Detach(scene.unit);
    standoff->Attach(scene.unit);
    scene.character->TakeHit(hit);
    EXPECT_EQ(scene.save->get_Standing(), -1) << "not subscribed again";
    for (int turn = 0; turn < 2; ++turn)
    {
        // The unit must have no turn left once Give returns, which means the behaviour ended it
        // from within that call. The second round shows that this is not done for the first turn
        // only.
        Ref<M::TurnToken> token = brenic::New<M::TurnToken>();
        token->Give(scene.unit);
        EXPECT_FALSE(scene.unit->get_Turn()) << "turn " << turn;
    }
}

// A route at (10, 0) on the ground with points one unit apart along x.
Ref<M::PatrolRoute> Route(Scene& scene, int32_t count, bool loop)
{
    // The points are offsets from the route's own position, so index i ends up at x = 10 + i in
    // the world.
    Ref<M::PatrolRoute> route = scene.Object("Route", Ground(10, 0))->AddComponent<M::PatrolRoute>();
    route->loop = loop;
    // A count of 0 gives an empty array rather than none, which the empty loop case depends on.
    route->points = brenic::NewArrayOf<Vector3>(count);
    for (int32_t i = 0; i < count; ++i)
        (*route->points)[i] = Vector3::New(static_cast<float>(i), 0, 0);
    return route;
}

TEST(PatrolRoute, LoopAndBackAndForthHandOutTheirPointsInTurn)
{
    Scene scene;
    struct Case
    {
        // The index moves on before the point is read, so a new route starts with point 1 and not
        // 0. The loop goes 1, 2, 0, 1; back and forth goes 1, 2, 1, 0, 1, 2, turning at the ends
        // without handing out an end point twice.
        bool loop;
        std::vector<int> order;
    } cases[] = {{true, {1, 2, 0, 1}}, {false, {1, 2, 1, 0, 1, 2}}};
    for (const Case& c : cases)
    {
        Ref<M::PatrolRoute> route = Route(scene, 3, c.loop);
        for (size_t i = 0; i < c.order.size(); ++i)
            ExpectAt(route->NextPoint(), Ground(10.0f + static_cast<float>(c.order[i]), 0),
                     c.loop ? "loop" : "back and forth");
    }
    Ref<M::PatrolRoute> empty = Route(scene, 0, true);
    // An index that fits no point of an empty route. It must come back as 4, which shows that the
    // call neither advances nor resets it when there is nothing to hand out.
    empty->index = 4;
    ExpectAt(empty->NextPoint(), Ground(10, 0), "an empty loop answers its position");
    EXPECT_EQ(empty->index, 4);
    EXPECT_TRUE(PE::Color::op_Equality(empty->GetGizmoColor(), PE::Color::get_red()));
}

TEST(PatrolRoute, SnapToNearestComparesTheOffsetsAndTakesTheFirstOfEquals)
{
    Scene scene;
    Ref<M::PatrolRoute> route = Route(scene, 3, true);
    // The argument is compared with the offsets 0, 1 and 2 and not with the world positions 10, 11
    // and 12, for which the first point would win both times. At 1.5 points 1 and 2 are both 0.5
    // away and the lower index is kept; at 1.9 point 2 is nearer, 0.1 against 0.9.
    route->SnapToNearest(Vector3::New(1.5f, 0, 0));
    EXPECT_EQ(route->index, 1) << "1 and 2 are equally near";
    route->SnapToNearest(Vector3::New(1.9f, 0, 0));
    EXPECT_EQ(route->index, 2);
}

// A patrol on a looping route of three points. The scene is declared first because both the route
// and the behaviour are built from it.
struct Watchman
{
    Scene scene;
    Ref<M::PatrolRoute> route = Route(scene, 3, true);
    Ref<M::PatrolBehaviour> patrol = scene.owner->AddComponent<M::PatrolBehaviour>();

    Watchman()
    {
        patrol->route = route;
        patrol->waitTime = Fixed(2);
        patrol->lookInterval = Fixed(1);
        patrol->lookAngle = Fixed(30);
        patrol->reputationThreshold = 3;
    }
    // Kept apart from the constructor, because attaching picks the first state: a case that needs
    // damage must set it before calling this.
    void Attach() { scene.unit->SetBehaviour(patrol); }
};

TEST(PatrolBehaviour, AttachedWholeHeWalksAtOnceAndWoundedHeRecoversFirst)
{
    Watchman whole;
    whole.Attach();
    EXPECT_EQ(whole.patrol->get_State(), M::PatrolBehaviour::kStart);
    whole.patrol->Tick(1);
    EXPECT_EQ(whole.patrol->get_State(), M::PatrolBehaviour::kWalking);
    // Point 1 of the route at x = 10, since the index advances from 0 before it is read.
    ExpectAt(whole.scene.Heading(), Ground(11, 0), "the route's next point");

    Watchman wounded;
    // Damage 3 heals by 2 in a tick of one second. The first tick leaves 1 and he keeps
    // recovering; the second uses up the rest and returns him to the start state, from which the
    // usual tick sends him walking.
    wounded.scene.character->damage = 3;
    wounded.Attach();
    EXPECT_EQ(wounded.patrol->get_State(), M::PatrolBehaviour::kRecovering);
    wounded.patrol->Tick(1);
    EXPECT_FLOAT_EQ(wounded.scene.character->damage, 1.0f) << "2 a second";
    EXPECT_EQ(wounded.patrol->get_State(), M::PatrolBehaviour::kRecovering);
    wounded.patrol->Tick(1);
    EXPECT_EQ(wounded.patrol->get_State(), M::PatrolBehaviour::kStart);
    wounded.patrol->Tick(1);
    EXPECT_EQ(wounded.patrol->get_State(), M::PatrolBehaviour::kWalking);
}

TEST(PatrolBehaviour, AConversationTurnsHimOnlyWithinReachAndHeWatchesUntilThePlayerMovesAway)
{
    Watchman watchman;
    watchman.Attach();
    watchman.patrol->Tick(1);
    ASSERT_EQ(watchman.patrol->get_State(), M::PatrolBehaviour::kWalking);
    // 1.5 away against a reach of 1, so the conversation leaves his round undisturbed. At 0.5 the
    // same call turns him and stops him.
    watchman.scene.PlayerAt(0, -1.5f);
    watchman.patrol->OnDialogueOpened(watchman.scene.player);
    EXPECT_EQ(watchman.patrol->get_State(), M::PatrolBehaviour::kWalking) << "1.5 away, reach 1";
    watchman.scene.PlayerAt(0, -0.5f);
    watchman.patrol->OnDialogueOpened(watchman.scene.player);
    EXPECT_EQ(watchman.patrol->get_State(), M::PatrolBehaviour::kWatching);
    ExpectAt(watchman.scene.Heading(), watchman.scene.character->get_Position(), "stopped walking");
    // Again the player's move since the conversation opened is what counts: 0.9 along x keeps him
    // watching and 1.0 lets him go back to the state he was in.
    watchman.scene.PlayerAt(0.9f, -0.5f);
    watchman.patrol->Tick(1);
    EXPECT_EQ(watchman.patrol->get_State(), M::PatrolBehaviour::kWatching);
    watchman.scene.PlayerAt(1.0f, -0.5f);
    watchman.patrol->Tick(1);
    EXPECT_EQ(watchman.patrol->get_State(), M::PatrolBehaviour::kWalking);
    // The destination must be 11 again. Had he asked the route for another point on resuming, it
    // would be 12 and a conversation would make him skip part of his round.
    watchman.patrol->Tick(1);
    ExpectAt(watchman.scene.Heading(), Ground(11, 0), "the same point is sent again");
}

TEST(PatrolBehaviour, AStandingAboveTheThresholdMakesHimHostileAndASeenPlayerStartsTheFight)
{
    Watchman watchman;
    watchman.Attach();
    watchman.scene.PlayerAt(0, 3);
    // Equal to the threshold of 3, which is not yet hostile, so a tick with the player in full
    // view changes nothing.
    watchman.scene.save->set_Standing(3);
    EXPECT_FALSE(watchman.patrol->IsHostile()) << "at the threshold";
    watchman.patrol->Tick(1);
    EXPECT_EQ(watchman.scene.character->attitude, 0);
    watchman.scene.save->set_Standing(4);
    // Hostility is worked out from the standing and holds before any tick, while the attitude is
    // still 0. It takes the tick that sees the player to turn the attitude to -1.
    EXPECT_TRUE(watchman.patrol->IsHostile());
    watchman.patrol->Tick(1);
    EXPECT_EQ(watchman.scene.character->attitude, -1) << "the player's unit started the fight";
}

TEST(PatrolBehaviour, ASeenAlarmMarkStartsAFightOnlyWithThePlayerCloseToItAndIsUsedUpEitherWay)
{
    struct Case
    {
        const char* name;
        float playerX, playerZ;
        int32_t attitude;
    } cases[] = {
        {"player 0.5 from the mark", 0.5f, 4, -1},
        {"player far away", 0, -20, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new watchman for each row, since a tick uses up the mark and may change the attitude.
        Watchman watchman;
        Ref<M::ActivityZone> zone = watchman.scene.Object("Zone", Ground(0, 0))->AddComponent<M::ActivityZone>();
        // The zone and its marks are in place before attaching and before the first tick, which is
        // the one that looks for them.
        watchman.patrol->set_Zone(zone);
        M::AlarmMark behind;
        behind.Ctor(Ground(0, -4), 1.0f, 5.0f);
        M::AlarmMark seen;
        seen.Ctor(Ground(0, 4), 1.0f, 5.0f);
        // The mark behind him goes in first and the one in front second. After the tick the
        // remaining one is read at index 0, and its position shows that the mark removed was the
        // one he could see.
        zone->alarms->Add(behind);
        zone->alarms->Add(seen);
        // The standing is not raised in this case, so seeing the player is no reason to fight by
        // itself. It is the mark, with the player 0.5 from it, that makes the difference.
        watchman.scene.PlayerAt(c.playerX, c.playerZ);
        watchman.Attach();
        watchman.patrol->Tick(1);
        EXPECT_EQ(watchman.scene.character->attitude, c.attitude);
        // Has to stop the case on failure, because the next check reads entry 0.
        ASSERT_EQ(zone->alarms->get_Count(), 1) << "the seen mark is gone";
        ExpectAt(zone->alarms->get_Item(0).position, Ground(0, -4), "the unseen one stays");
    }
}

TEST(PatrolBehaviour, PausedWhileWaitingTheMoverIsLeftAloneAndWhileWalkingItStopsUntilTheNextTick)
{
    Watchman watchman;
    watchman.Attach();
    watchman.patrol->Tick(1);
    watchman.patrol->OnPausedChanged(true);
    ExpectAt(watchman.scene.Heading(), watchman.scene.character->get_Position(), "walking: stopped");
    // The state is still walking after the pause, so one tick is enough to send the same point 11
    // out again. The route was not advanced by the pause.
    watchman.patrol->Tick(1);
    ExpectAt(watchman.scene.Heading(), Ground(11, 0), "sent again");
    // 0.1 from the point counts as arrived, and the tick turns walking into waiting.
    watchman.scene.PersonAt(11.1f, 0);
    watchman.patrol->Tick(1);
    ASSERT_EQ(watchman.patrol->get_State(), M::PatrolBehaviour::kWaiting);
    // A destination the patrol would never choose. If pausing touched the mover while he waits, it
    // would no longer read (3, 3).
    watchman.scene.mover->MoveTo(Ground(3, 3));
    watchman.patrol->OnPausedChanged(true);
    ExpectAt(watchman.scene.Heading(), Ground(3, 3), "waiting: untouched");
}

// A worker in a zone with two idle spots along x and one work spot, each of radius 0.5.
struct Worker
{
    // The zone, the spots and the behaviour below are all made through the scene, so it has to be
    // declared first.
    Scene scene;
    Ref<M::ActivityZone> zone = scene.Object("Zone", Ground(0, 0))->AddComponent<M::ActivityZone>();
    Ref<M::IdleSpot> idleNear = Spot<M::IdleSpot>("IdleNear", 0, 0);
    Ref<M::IdleSpot> idleFar = Spot<M::IdleSpot>("IdleFar", 4, 0);
    Ref<M::RestSpot> work = Spot<M::RestSpot>("Work", 0, 6);
    Ref<M::ZoneBehaviour> worker = scene.owner->AddComponent<M::ZoneBehaviour>();

    Worker()
    {
        // The zone keeps idle spots and work spots in separate lists, and the behaviour picks its
        // list by what he is about to do.
        zone->spotsC->Add(idleNear);
        zone->spotsC->Add(idleFar);
        zone->searchSpots->Add(work);
        // Set before Attach, which already needs the zone: a wounded worker looks for his work
        // spot at that moment.
        worker->set_Zone(zone);
        worker->waitTime = Fixed(2);
        worker->workTime = Fixed(3);
        worker->lookInterval = Fixed(1);
        worker->lookAngle = Fixed(20);
    }
    // Makes a marker of the given type with a radius of 0.5, the distance within which he counts
    // as being at it.
    template <typename T>
    Ref<T> Spot(const char* name, float x, float z)
    {
        Ref<T> spot = scene.Object(name, Ground(x, z))->AddComponent<T>();
        spot->gizmoRadius = 0.5f;
        return spot;
    }
    void Attach() { scene.unit->SetBehaviour(worker); }
    // Puts him where the mover was sent, as a walk there would.
    void Arrive() { scene.owner->get_transform()->set_position(scene.Heading()); }
};

TEST(ZoneBehaviour, AtAnIdleSpotHeWaitsAtOnceAndOnlyBoredomPastThreeQuartersSendsHimToWork)
{
    Worker w;
    w.Attach();
    // He stands at the origin, inside the radius of the near idle spot, so one tick goes straight
    // to waiting and draws the full time of 2.
    w.worker->Tick(1);
    EXPECT_EQ(w.worker->get_State(), M::ZoneBehaviour::kWaiting) << "no walk to the spot he stands at";
    EXPECT_EQ(w.worker->get_Timer(), 2.0f);
    ExpectAt(w.scene.Heading(), w.scene.character->get_Position(), "not sent anywhere");
    // Each finished wait adds a draw; at most 0.75 he tries another idle spot, above it he goes to work.
    bool working = false;
    // The draws are random, so the number of waits is not fixed. Twenty rounds are the limit, and
    // the check after the loop fails if he has not gone to work by then.
    for (int wait = 0; wait < 20 && !working; ++wait)
    {
        // Lets him choose an idle spot and puts him there until he waits again, with a full timer.
        while (w.worker->get_State() != M::ZoneBehaviour::kWaiting)
        {
            w.worker->Tick(1);
            w.Arrive();
        }
        // Two ticks take the timer from 2 to 0, but he is still waiting then. Only the third tick
        // ends the wait, adds to the boredom and decides what comes next.
        w.worker->Tick(1);
        w.worker->Tick(1);
        ASSERT_EQ(w.worker->get_Timer(), 0.0f);
        w.worker->Tick(1);
        const float boredom = w.worker->get_Boredom();
        if (boredom <= 0.75f)
            ASSERT_EQ(w.worker->get_State(), M::ZoneBehaviour::kChoose) << "boredom " << boredom;
        else
        {
            ASSERT_EQ(w.worker->get_State(), M::ZoneBehaviour::kWalking) << "boredom " << boredom;
            EXPECT_EQ(w.worker->get_TargetSpot(), Ref<M::GizmoMarker>(w.work));
            working = true;
        }
    }
    ASSERT_TRUE(working);
    // Changed after he has set out and before he arrives. The timer then shows 2.5 and not 3, so
    // the work time is drawn on arrival.
    w.worker->workTime = Fixed(2.5f);
    w.Arrive();
    w.worker->Tick(1);
    EXPECT_EQ(w.worker->get_State(), M::ZoneBehaviour::kWorking);
    EXPECT_FLOAT_EQ(w.worker->get_Timer(), 2.5f);
    // 2.5 goes to 1.5, then 0.5, and the third tick uses it up. By then the boredom is back at 0,
    // so he starts over with idle spots.
    for (int i = 0; i < 3; ++i)
        w.worker->Tick(1);
    EXPECT_EQ(w.worker->get_State(), M::ZoneBehaviour::kChoose) << "the work is done";
    EXPECT_EQ(w.worker->get_Boredom(), 0.0f);
}

TEST(ZoneBehaviour, TappedAtWorkHeWatchesAndResumesWithTheTimeThatWasLeft)
{
    Worker w;
    // Placed at the work spot and wounded before attaching, so he starts out working, with the
    // full work time of 3 and no walk.
    w.scene.PersonAt(0, 6);
    w.scene.character->damage = 50;
    w.Attach();
    ASSERT_EQ(w.worker->get_State(), M::ZoneBehaviour::kWorking) << "wounded, he starts at the work spot";
    // One second heals 2 of the 50 damage and takes one second off the work time, which leaves 48
    // and 2.
    w.worker->Tick(1);
    EXPECT_FLOAT_EQ(w.scene.character->damage, 48.0f) << "working heals him while wounded";
    EXPECT_FLOAT_EQ(w.worker->get_Timer(), 2.0f);
    w.scene.PlayerAt(0, 4);
    w.worker->OnSelected(w.scene.player);
    EXPECT_EQ(w.worker->get_State(), M::ZoneBehaviour::kWatching);
    w.scene.PlayerAt(0.9f, 4);
    w.worker->Tick(1);
    EXPECT_EQ(w.worker->get_State(), M::ZoneBehaviour::kWatching);
    w.scene.PlayerAt(1.0f, 4);
    // Two ticks pass while he watches, this one included. The timer still reads 2 afterwards, so
    // he picks up his work where he left it.
    w.worker->Tick(1);
    EXPECT_EQ(w.worker->get_State(), M::ZoneBehaviour::kWorking);
    EXPECT_FLOAT_EQ(w.worker->get_Timer(), 2.0f) << "the watch took none of his work time";
}

TEST(ZoneBehaviour, AWorkTimeOfZeroKeepsHimAtWork)
{
    Worker w;
    // Zero stands for no end, not for work that is over at once. The damage of 1 is healed by the
    // first tick, so it is not the wound that keeps him there for the other four.
    w.worker->workTime = Fixed(0);
    w.scene.PersonAt(0, 6);
    w.scene.character->damage = 1;
    w.Attach();
    for (int i = 0; i < 5; ++i)
        w.worker->Tick(1);
    EXPECT_EQ(w.worker->get_State(), M::ZoneBehaviour::kWorking);
}

TEST(ZoneBehaviour, HeTakesAStoryEntryOfTheDirectorAndTalksAboutItUntilItsFlagIsSet)
{
    Worker w;
    w.worker->dialogue = w.scene.Object("Own", Ground(0, 0))->AddComponent<M::DialogueAsset>();
    Ref<M::GameFlow> director = w.scene.Object("Flow", Ground(0, 0))->AddComponent<M::GameFlow>();
    Ref<M::StoryEntry> entry = w.scene.Object("Entry", Ground(0, 0))->AddComponent<M::StoryEntry>();
    entry->id = brenic::Strings::FromUtf8("well");
    entry->dialogue = w.scene.Object("Story", Ground(0, 0))->AddComponent<M::DialogueAsset>();
    // Attaching takes an entry out of this list, so it must be filled before Attach. Once taken,
    // the entry is gone from the list and belongs to this worker.
    director->spares = brenic::New<M::GameFlow::SpareList>();
    director->spares->Add(Ref<PE::Object>(entry));
    // The flag is kept in the player preferences, which outlast a test. A value left by an earlier
    // run would make the story look told already; the same key is deleted again at the end.
    PE::PlayerPrefs::DeleteKey(entry->FirstFlagKey());
    w.Attach();
    EXPECT_EQ(w.worker->get_StoryEntry(), entry);
    EXPECT_EQ(director->spares->get_Count(), 0) << "no other worker gets it";
    EXPECT_EQ(w.scene.unit->GetDialogue(w.scene.save), Ref<PE::Object>(entry->dialogue));
    // With the flag set he falls back to his own dialogue, although nothing was attached anew: the
    // flag is looked up when the dialogue is asked for.
    PE::PlayerPrefs::SetInt(entry->FirstFlagKey(), 1);
    EXPECT_EQ(w.scene.unit->GetDialogue(w.scene.save), Ref<PE::Object>(w.worker->dialogue));
    PE::PlayerPrefs::DeleteKey(entry->FirstFlagKey());
}

TEST(AttitudeTalkBehaviour, OnlyAHostileAttitudeOffersTheHostileDialogue)
{
    Scene scene;
    Ref<M::AttitudeTalkBehaviour> talker = scene.owner->AddComponent<M::AttitudeTalkBehaviour>();
    talker->hostileDialogue = scene.Object("Hostile", Ground(0, 0))->AddComponent<M::DialogueAsset>();
    talker->friendlyDialogue = scene.Object("Friendly", Ground(0, 0))->AddComponent<M::DialogueAsset>();
    scene.unit->SetBehaviour(talker);
    scene.character->attitude = -1;
    EXPECT_EQ(scene.unit->GetDialogue(scene.save), Ref<PE::Object>(talker->hostileDialogue));
    // An undecided attitude of 0 counts as friendly here; there is no third dialogue for it.
    scene.character->attitude = 0;
    EXPECT_EQ(scene.unit->GetDialogue(scene.save), Ref<PE::Object>(talker->friendlyDialogue));
}

TEST(IdleBehaviour, PausedOrMadeDormantTheCharacterStops)
{
    Scene scene;
    Ref<M::IdleBehaviour> idle = scene.owner->AddComponent<M::IdleBehaviour>();
    scene.unit->SetBehaviour(idle);
    // The scene leaves the agent switched off, so it is turned on here before the mover is given
    // orders.
    scene.mover->SetAgentMode(true);
    for (int dormant = 0; dormant < 2; ++dormant)
    {
        // Sent away anew in both rounds, since the stop in the first one has already brought the
        // destination back to the person.
        scene.mover->MoveTo(Ground(3, 3));
        if (dormant)
            idle->OnDormantChanged(true);
        else
            idle->OnPausedChanged(true);
        ExpectAt(scene.Heading(), scene.character->get_Position(), dormant ? "dormant" : "paused");
    }
}
} // namespace GameStandingBehaviourTests

using GameStandingBehaviourTests::LeavingCharacter;
// Describes the test class to the runtime under its namespace and name. It stands outside the
// namespace, which is why the class is brought in by the using line above.
PLIMO_DESCRIBE(LeavingCharacter, kGameUnitTestImage, "GameStandingBehaviourTests", "LeavingCharacter")
{
    d.Field("left", &LeavingCharacter::left);
}
