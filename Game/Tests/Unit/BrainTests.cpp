/*
 * Tests how a computer-controlled fighter chooses between walking and attacking. A Fight sets up
 * walkable ground, two characters, a weapon and a brain whose agent carries nothing out: it writes
 * each request to a log and answers with a fixed rule. A test moves the enemy, gives a number of
 * points and calls Decide, then compares the log. Since the agent's answer steers what the brain
 * tries next, the log shows the order of its attempts as well as the final choice. Other tests
 * call the path, aggression and command queue methods directly.
 */
#include "Game/AI/CombatBehaviour.h"
#include "Game/AI/NpcUnit.h"
#include "Game/AI/SkirmisherBrain.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Combat/Firearm.h"
#include "Game/Combat/StrikeWeapon.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/ItemStore.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/WalkableGround.h"
#include "Platform/Brenic/ClassLibrary/Marshal.h"
#include "Platform/Brenic/Describe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The brains' decisions, told apart by what they ask of an agent that records it.

using brenic::Ref;
using Marrowtide::BattleCommand;
using Marrowtide::Character;
using Marrowtide::CommandBrain;
using Marrowtide::NpcCharacter;
using Marrowtide::SkirmisherBrain;
using Marrowtide::StrikeWeapon;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameBrainTests
{
// Writes each request; moves succeed for paths that have points, attacks always.
class RecordingAgent : public Marrowtide::CombatBehaviour
{
    // Goes with the PLIMO_DESCRIBE at the end of the file, which gives the class its name and
    // field list.
    PLIMO_CLASS(RecordingAgent, Marrowtide::CombatBehaviour)
public:
    // One point buys one step, so the number in the log is the points the brain had left for
    // walking.
    int32_t StepsFor(int32_t points) override
    {
        Log().push_back("StepsFor " + std::to_string(points));
        return points;
    }
    // Refusing an empty path is what sends the brain on to its next choice. The path is remembered
    // and logged even when it is refused.
    bool MoveAlong(Ref<PointList> path) override
    {
        lastPath = path;
        Log().push_back("MoveAlong " + std::to_string(path->get_Count()));
        return path->get_Count() > 0;
    }
    // Logs only whether there was a target, not which one.
    bool Attack(Ref<Character> attacked) override
    {
        Log().push_back(std::string("Attack ") + (attacked ? "enemy" : "none"));
        return true;
    }
    // Static, so it is shared by all agents and outlives each test; Fight clears it before use.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    // Holds the list itself and not a copy, so a test can check that a queued path arrives as the
    // same object.
    Ref<PointList> lastPath;
};

struct Fight
{
    // Members are built in the order written here. The weapon, agent and brain are added to self's
    // object, so self has to stand above them.
    WalkableGround ground{{0, 0, 40}};
    Ref<Marrowtide::PathPlanner> planner = NewObject("Planner")->AddComponent<Marrowtide::PathPlanner>();
    Ref<NpcCharacter> self = NewCharacter("Skirmisher", Ground(0, 0));
    Ref<NpcCharacter> enemy = NewCharacter("Enemy", Ground(10, 0));
    Ref<StrikeWeapon> weapon = self->get_gameObject()->AddComponent<StrikeWeapon>();
    Ref<RecordingAgent> agent = self->get_gameObject()->AddComponent<RecordingAgent>();
    Ref<SkirmisherBrain> brain = self->get_gameObject()->AddComponent<SkirmisherBrain>();

    Fight()
    {
        self->weapon = weapon;
        weapon->range = 6;
        weapon->actionCost = 2;
        weapon->accuracyLow = weapon->accuracyHigh = 0.5f;
        brain->Attach(agent, self, enemy);
        // The fraction may come out anywhere from 0.5 to 0.8. It is checked first and then fixed,
        // so that the distances in the tests are exact: 6 * 0.5 = 3.
        EXPECT_GE(brain->engageFraction, 0.5f);
        EXPECT_LE(brain->engageFraction, 0.8f);
        brain->engageFraction = 0.5f; // preferred distance 3
        // Last in the setup, so nothing logged by an earlier test or by the setup counts.
        RecordingAgent::Log().clear();
    }
    ~Fight()
    {
        // Destroying the characters' objects takes the weapon, agent and brain with them. The
        // ground goes after this body, when the members are destroyed.
        for (Ref<PE::Component> owner :
             {Ref<PE::Component>(self), Ref<PE::Component>(enemy), Ref<PE::Component>(planner)})
            PE::Object::DestroyImmediate(owner->get_gameObject());
    }
    static Ref<NpcCharacter> NewCharacter(const char* name, Vector3 position)
    {
        Ref<NpcCharacter> character = NewObject(name)->AddComponent<NpcCharacter>();
        character->set_Position(position);
        // The aggression test counts its shots against this health.
        character->maxHealth = 10;
        return character;
    }
    bool Decide(int32_t points) { return brain->Decide(self, enemy, points); }
    const std::vector<std::string>& Log() const { return RecordingAgent::Log(); }
};

TEST(SkirmisherBrain, OutOfRangeItWalksToTheFirstPointWithinRange)
{
    Fight fight;
    EXPECT_TRUE(fight.Decide(10));
    EXPECT_EQ(fight.Log(), (std::vector<std::string>{"MoveAlong 9"}));
    // The enemy is 10 away and the range is 6, so the walk has to cover more than 4 units, and its
    // last point must lie strictly inside the range.
    const Vector3 last = fight.agent->lastPath->get_Item(fight.agent->lastPath->get_Count() - 1);
    EXPECT_LT(Vector3::Distance(last, fight.enemy->get_Position()), 6.0f);
}

TEST(SkirmisherBrain, AMeleeWeaponInRangeAttacksAtOnce)
{
    Fight fight;
    fight.weapon->melee = true;
    fight.enemy->set_Position(Ground(5, 0));
    EXPECT_TRUE(fight.Decide(10));
    EXPECT_EQ(fight.Log(), (std::vector<std::string>{"Attack enemy"}));
    // 5 points at 2 an attack pay for two whole attacks; the odd point buys nothing.
    EXPECT_FLOAT_EQ(CommandBrain::AttacksAffordable(fight.weapon, 5), 2);
    fight.weapon->actionCost = 0;
    // A free attack counts as none affordable and is not a division by zero.
    EXPECT_FLOAT_EQ(CommandBrain::AttacksAffordable(fight.weapon, 5), 0);
}

TEST(SkirmisherBrain, TooCloseWithTwoAttacksItQueuesTheWayOutAndAttacksFirst)
{
    Fight fight;
    fight.enemy->set_Position(Ground(2, 0));
    // At distance 2 the enemy is inside the preferred 3. 4 points pay for two attacks, so one is
    // made now and the retreat waits in the queue.
    EXPECT_TRUE(fight.Decide(4));
    EXPECT_EQ(fight.Log(), (std::vector<std::string>{"Attack enemy"}));
    // The queued move runs at the next decision, whatever the points.
    EXPECT_TRUE(fight.Decide(0));
    ASSERT_EQ(fight.Log().size(), 2u);
    // A match at position 0 only checks the start of the line; the number of points on the path is
    // left open.
    EXPECT_EQ(fight.Log()[1].rfind("MoveAlong ", 0), 0u);
    const Vector3 last = fight.agent->lastPath->get_Item(fight.agent->lastPath->get_Count() - 1);
    // 3 + 0.5 = 3.5, with some room because the path ends on a point of the search and not exactly
    // on that distance.
    EXPECT_NEAR(Vector3::Distance(last, fight.enemy->get_Position()), 3.5f, 0.3f)
        << "the preferred distance and a half";
}

TEST(SkirmisherBrain, TooCloseWithOneAttackItWalksAwayInstead)
{
    Fight fight;
    fight.enemy->set_Position(Ground(2, 0));
    // 3 points pay for one attack only, so the retreat comes first and the attack is left out.
    EXPECT_TRUE(fight.Decide(3));
    ASSERT_EQ(fight.Log().size(), 1u);
    EXPECT_EQ(fight.Log()[0].rfind("MoveAlong ", 0), 0u);
    // An empty path would be logged as well, yet would move nobody.
    EXPECT_NE(fight.Log()[0], "MoveAlong 0");
}

TEST(SkirmisherBrain, BetweenPreferredAndRangeItLooksForABetterShotAndElseAttacks)
{
    Fight fight;
    fight.enemy->set_Position(Ground(5, 0));
    // The same accuracy everywhere: no point is better, so the empty path is refused and it attacks.
    EXPECT_TRUE(fight.Decide(7));
    // Three attacks use 6 of the 7 points, which leaves 1 for a step. The refused empty path then
    // leads to the attack.
    EXPECT_EQ(fight.Log(), (std::vector<std::string>{"StepsFor 1", "MoveAlong 0", "Attack enemy"}));
    // No step left after the affordable attacks: no search.
    EXPECT_TRUE(fight.Decide(6));
    // The log goes on from the first decision. 6 points are used up by three attacks, so StepsFor
    // gives 0 and no path is tried.
    EXPECT_EQ(fight.Log(), (std::vector<std::string>{"StepsFor 1", "MoveAlong 0", "Attack enemy",
                                                     "StepsFor 0", "Attack enemy"}));
}

// Health 10 against an expected 4 a shot needs 3 shots: no ammunition accepts 0.75, three rounds or more
// 0.25.
TEST(SkirmisherBrain, AFirearmAcceptsALowerChanceTheMoreShotsItsAmmunitionSpares)
{
    Fight fight;
    fight.weapon->melee = true;
    // A melee weapon needs no ammunition and gets the lowest threshold outright.
    EXPECT_FLOAT_EQ(fight.brain->GetAggression(fight.self, fight.enemy), 0.25f);
    fight.weapon->melee = false;
    // The weapon is now ranged but is no Firearm, so the cast made to read its ammunition fails.
    EXPECT_EQ(RaisedName([&] { fight.brain->GetAggression(fight.self, fight.enemy); }),
              "System.InvalidCastException")
        << "a ranged weapon that counts no ammunition";

    Ref<Marrowtide::Firearm> firearm = fight.self->get_gameObject()->AddComponent<Marrowtide::Firearm>();
    // The mean of 3 and 5 is 4; 10 / 4 = 2.5, rounded up to 3 shots.
    firearm->minDamage = 3;
    firearm->maxDamage = 5;
    firearm->ammoKind = 7;
    fight.self->weapon = firearm;
    fight.self->get_gameObject()->AddComponent<Marrowtide::Inventory>();
    Ref<Marrowtide::ItemStore> store = fight.self->get_gameObject()->AddComponent<Marrowtide::ItemStore>();
    EXPECT_TRUE(store->Init(fight.self));
    Ref<Marrowtide::StackItem> rounds = NewObject("Rounds")->AddComponent<Marrowtide::StackItem>();
    // Has to equal the firearm's ammoKind, or these rounds would not count as its ammunition.
    rounds->stockKind = 7;
    rounds->stackable = true;
    rounds->maxCount = 10;
    rounds->count = 0;
    store->Add(rounds);
    // The threshold falls from 0.75 by 0.5 times the share of the 3 shots in stock: one round
    // gives 0.75 - 0.5 / 3, about 0.583. From three rounds on it stays at 0.25, so six change
    // nothing.
    for (const auto& [count, wanted] : {std::pair{0, 0.75f}, {1, 0.75f - 0.5f / 3}, {3, 0.25f}, {6, 0.25f}})
    {
        // Changes the item already in the store, so the count has to be read anew at each call.
        rounds->count = count;
        EXPECT_FLOAT_EQ(fight.brain->GetAggression(fight.self, fight.enemy), wanted) << count << " rounds";
    }
    // The rounds have an object of their own, which the Fight's destructor does not reach.
    PE::Object::DestroyImmediate(rounds->get_gameObject());
}

TEST(CommandBrain, TheQueueDrainsOneCommandPerDecision)
{
    Fight fight;
    Ref<CommandBrain> brain = fight.brain;
    // False tells the caller that no command was waiting.
    EXPECT_FALSE(brain->ExecuteNext(fight.self, fight.enemy, 5));
    EXPECT_TRUE(fight.Log().empty()) << "an empty queue asks nothing of the agent";

    auto path = brenic::New<CommandBrain::PointList>();
    path->Add(Ground(1, 0));
    brain->EnqueueMove(path);
    brain->EnqueueAct(fight.enemy);
    EXPECT_TRUE(brain->ExecuteNext(fight.self, fight.enemy, 5));
    EXPECT_EQ(fight.agent->lastPath, path) << "the list itself";
    EXPECT_TRUE(brain->ExecuteNext(fight.self, fight.enemy, 5));
    // Commands leave in the order they were queued, one for each call.
    EXPECT_EQ(fight.Log(), (std::vector<std::string>{"MoveAlong 1", "Attack enemy"}));
    EXPECT_TRUE(brain->BeginTurn(fight.self, fight.enemy));
}

TEST(SkirmisherBrain, AFiringSpotIsTakenOnlyWhereTheShotIsGoodEnough)
{
    Fight fight;
    // Half a unit beyond three from the enemy, on the way back to the skirmisher.
    Ref<CommandBrain::PointList> path = fight.brain->PathToFiringSpot(fight.self, fight.enemy, 3, 0.25f);
    ASSERT_GT(path->get_Count(), 0);
    const Vector3 last = path->get_Item(path->get_Count() - 1);
    // The enemy stands at 10, so the spot is at 6.5 on the line between the two.
    EXPECT_NEAR(Vector3::Distance(last, fight.enemy->get_Position()), 3.5f, 0.01f);
    // The weapon offers 0.5 everywhere, and the spot must offer more than the value asked for, so
    // an equal value gives an empty path.
    EXPECT_EQ(fight.brain->PathToFiringSpot(fight.self, fight.enemy, 3, 0.5f)->get_Count(), 0)
        << "no point offers more than the weapon's accuracy";
}

TEST(CommandBrain, AGoodShotPathStopsAtTheStepLimitOrTheWantedValue)
{
    Fight fight;
    // Every point offers 0.5: wanting less stops after the first point, wanting more walks the limit.
    EXPECT_EQ(fight.brain->PathUntilGoodShot(fight.self, fight.enemy, 4, 0.4f)->get_Count(), 1);
    // A limit of 4 gives 5 points, one more than the limit, and a limit of -1 therefore gives
    // none.
    EXPECT_EQ(fight.brain->PathUntilGoodShot(fight.self, fight.enemy, 4, 0.6f)->get_Count(), 5);
    EXPECT_EQ(fight.brain->PathUntilGoodShot(fight.self, fight.enemy, -1, 0.6f)->get_Count(), 0);
    // The best-shot path keeps only points better than the value given, none here.
    EXPECT_EQ(fight.brain->PathUntilBestShot(fight.self, fight.enemy, 4, 0.5f, 1)->get_Count(), 0);
    // The first point beats 0.4 and sets the mark at 0.5. The later ones only equal it, so the
    // path keeps one point.
    EXPECT_EQ(fight.brain->PathUntilBestShot(fight.self, fight.enemy, 4, 0.4f, 1)->get_Count(), 1);
}

TEST(SkirmisherBrain, RingPointsAlternateAroundTheStartHalfAUnitApart)
{
    // The first argument is the centre and the second the start, so the radius is 2.
    Ref<CommandBrain::PointList> ring =
        SkirmisherBrain::RingPoints(Vector3::New(0, 0, 0), Vector3::New(2, 0, 0), 0.5f);
    // 2 pi 2 / 0.5 steps round the circle.
    ASSERT_EQ(ring->get_Count(), 25);
    const Vector3 start = ring->get_Item(0);
    EXPECT_FLOAT_EQ(start.x, 2);
    for (int32_t i = 0; i < ring->get_Count(); ++i)
        EXPECT_NEAR(ring->get_Item(i).get_magnitude(), 2.0f, 1e-4f);
    // The step of 0.5 is measured along the circle; the straight distance is slightly different,
    // hence the tolerance of 0.01.
    EXPECT_NEAR(Vector3::Distance(start, ring->get_Item(1)), 0.5f, 0.01f);
    EXPECT_NEAR(Vector3::Distance(start, ring->get_Item(2)), 0.5f, 0.01f);
    EXPECT_NEAR(ring->get_Item(1).z, -ring->get_Item(2).z, 1e-4f) << "one step either side";
    // Points 3 and 4 are two steps out on either side, so a search along the list meets the
    // nearest points first.
    EXPECT_NEAR(Vector3::Distance(start, ring->get_Item(3)), Vector3::Distance(start, ring->get_Item(4)),
                1e-4f);
    // Centre and start coincide, so the circle has no length and no steps.
    EXPECT_EQ(SkirmisherBrain::RingPoints(Vector3::New(1, 0, 1), Vector3::New(1, 0, 1), 0.5f)->get_Count(),
              0);
}

TEST(BattleCommand, RefusesToCrossToNativeCode)
{
    System::Object* raised = nullptr;
    try
    {
        // Asking for the native size is enough to make the marshaller examine the fields, and it
        // stops at the path.
        System::Runtime::InteropServices::Marshal::SizeOf(brenic::TypeObjectOf<BattleCommand>());
    }
    catch (const brenic::ManagedException& error)
    {
        raised = error.exception;
    }
    // Ends the test here if nothing was raised, before the message is read through the pointer.
    ASSERT_NE(raised, nullptr);
    char message[256];
    brenic::GetExceptionMessage(raised, message, sizeof message);
    // Compares only the beginning, so the explanation after the type name may vary.
    EXPECT_EQ(std::string(message).rfind("Cannot marshal field 'path' of type 'BattleCommand'", 0), 0u)
        << message;
}
} // namespace GameBrainTests

using GameBrainTests::RecordingAgent;
// Stands outside the namespace, so the class is first brought in by the using line above and its
// namespace is passed as text.
PLIMO_DESCRIBE(RecordingAgent, kGameUnitTestImage, "GameBrainTests", "RecordingAgent")
{
    d.Field("lastPath", &RecordingAgent::lastPath);
}
