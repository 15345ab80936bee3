/*
 * Drives an EncounterManager through setup, mode changes, frames and battles, and checks the exact
 * order of the calls it makes. Recording units and static event handlers append text lines to one
 * shared log, which a case drains and compares with an expected list. A fixture builds the manager
 * and its leader, adds members on request and destroys them again. Since the log runs on across
 * steps, a case must drain what its setup wrote before the step it wants to check.
 */
#include "Game/AI/Unit.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/EncounterManager.h"
#include "Game/World/TurnToken.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The encounter manager's modes, dormancy, battle order and turn cycle, seen from recording units.

using brenic::Ref;
using Marrowtide::EncounterManager;
using Marrowtide::TurnToken;
using Marrowtide::Unit;
namespace PE = PlimoEngine;

namespace GameEncounterTests
{
// One list serves the units and the event handlers, so the relative order of virtual calls and
// events can be compared. The handlers are static and have no instance that could hold it.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

std::string NameOf(Ref<PE::Object> object)
{
    return brenic::Strings::ToUtf8(object->get_name()).c_str();
}

// Writes every call it gets; ends its turn at once when told to.
class RecordingUnit : public Unit
{
    PLIMO_CLASS(RecordingUnit, Unit)
public:
    // The line is written before EndTurn because EndTurn starts the next unit's turn inside the
    // call. Logging afterwards would reverse the TakeTurn lines.
    void TakeTurn(Ref<TurnToken> token) override
    {
        Heard().push_back(NameOf(this) + " TakeTurn");
        if (endsTurn)
            token->EndTurn();
    }
    void OnModeChanged(int32_t mode) override
    {
        Heard().push_back(NameOf(this) + " Mode " + std::to_string(mode));
    }
    void OnPausedChanged(bool paused) override
    {
        Heard().push_back(NameOf(this) + " Paused " + std::to_string(paused));
    }
    void OnBattleEnded() override { Heard().push_back(NameOf(this) + " BattleEnded"); }
    // Still forwards to Unit, so recording adds a line without replacing the base behaviour.
    void SetDormant(bool dormant) override
    {
        Heard().push_back(NameOf(this) + " Dormant " + std::to_string(dormant));
        Unit::SetDormant(dormant);
    }
    // The answer ignores who is asking; a case sets the flag to decide whether a round finds a
    // hostile member.
    bool IsHostileTo(Ref<Unit>) override { return hostile; }

    bool hostile;
    bool endsTurn;
};

class EncounterLog : public System::Object
{
    PLIMO_CLASS(EncounterLog, System::Object)
public:
    static void OnModeChanged(Ref<EncounterManager>, int32_t mode)
    {
        Heard().push_back("ModeChanged " + std::to_string(mode));
    }
    static void OnTurnStarted(Ref<EncounterManager>, Ref<Unit> unit)
    {
        Heard().push_back("TurnStarted " + NameOf(unit));
    }
    static void OnTurnCount(Ref<EncounterManager>, int32_t count)
    {
        Heard().push_back("TurnCount " + std::to_string(count));
    }
};

// Builds a delegate with no target object, which suits the static handlers. The 2 is the parameter
// count: the manager plus the mode, unit or count. The name must match one registered in the
// description of EncounterLog at the end of the file.
template <typename D>
Ref<D> Handler(const char* method)
{
    return brenic::NewDelegate<D>(nullptr, brenic::FindMethod(brenic::ClassOf<EncounterLog>(), method, 2));
}

// A manager, its leader at the origin and members placed along x; the log starts empty after setup.
struct Encounter
{
    Ref<EncounterManager> manager = NewObject("Manager")->AddComponent<EncounterManager>();
    Ref<RecordingUnit> leader = NewUnit("Leader", 0);
    // Declared after leader because members initialise in declaration order and this list starts
    // with it. The destructor walks the list.
    brenic::HeldRefs<RecordingUnit> units{leader};

    // With the default radii of 100 and 50, members placed a few units from the leader stay awake,
    // so no Dormant lines mix into cases about other things.
    explicit Encounter(float sleep = 100, float wake = 50)
    {
        manager->sleepRadius = sleep;
        manager->wakeRadius = wake;
        manager->add_ModeChanged(Handler<EncounterManager::ModeHandler>("OnModeChanged"));
        manager->add_TurnStarted(Handler<EncounterManager::UnitHandler>("OnTurnStarted"));
        manager->add_TurnCountAdvanced(Handler<EncounterManager::ModeHandler>("OnTurnCount"));
        // Setting the leader tells it the current mode, so a new Encounter already has "Leader
        // Mode 0" in the log.
        manager->SetLeader(leader);
        // The leader passes its turn on at once; otherwise a battle would stop at it before
        // reaching a member.
        leader->endsTurn = true;
    }
    ~Encounter()
    {
        // The engine's own comparison is used because a destroyed object counts as null there
        // while the reference itself is still set.
        for (Ref<RecordingUnit> unit : units)
            if (PE::Object::op_Inequality(unit, nullptr))
                PE::Object::DestroyImmediate(unit->get_gameObject());
        PE::Object::DestroyImmediate(manager->get_gameObject());
        // What a case left unread must not reach the next one.
        Heard().clear();
    }
    Ref<RecordingUnit> NewUnit(const char* name, float x)
    {
        Ref<RecordingUnit> unit = NewObject(name)->AddComponent<RecordingUnit>();
        unit->get_transform()->set_position(PE::Vector3::New(x, 0, 0));
        return unit;
    }
    // Both flags are set before AddMember, so the manager never meets a half-configured unit.
    // Members end their turns at once unless a case switches that off to halt the cycle at them.
    Ref<RecordingUnit> Member(const char* name, float x, bool hostile)
    {
        Ref<RecordingUnit> unit = NewUnit(name, x);
        unit->hostile = hostile;
        unit->endsTurn = true;
        units.push_back(unit);
        manager->AddMember(unit);
        return unit;
    }
    // Swapping with an empty list returns the lines and clears the log in one step, so the next
    // call yields just what was heard since.
    std::vector<std::string> Take()
    {
        std::vector<std::string> heard;
        heard.swap(Heard());
        return heard;
    }
};
} // namespace GameEncounterTests

using namespace GameEncounterTests;
using Log = std::vector<std::string>;

TEST(EncounterManager, ModeChangesReachLeaderThenMembersThenTheEvent)
{
    Encounter encounter;
    encounter.Member("A", 1, false);
    encounter.Member("B", 2, false);
    EXPECT_EQ(encounter.Take(), (Log{"Leader Mode 0", "A Mode 0", "B Mode 0"}))
        << "registration tells the mode";
    encounter.manager->SetMode(1);
    EXPECT_EQ(encounter.Take(), (Log{"Leader Mode 1", "A Mode 1", "B Mode 1", "ModeChanged 1"}));
    encounter.manager->SetMode(1);
    EXPECT_EQ(encounter.Take(), Log{}) << "the current mode calls nobody";
}

TEST(EncounterManager, PauseReachesMembersOnlyAndOnlyOnAChange)
{
    Encounter encounter;
    encounter.Member("A", 1, false);
    encounter.Take();
    // A new manager is already unpaused, so this is no change and calls nobody.
    encounter.manager->SetPaused(false);
    EXPECT_EQ(encounter.Take(), Log{});
    encounter.manager->SetPaused(true);
    encounter.manager->SetPaused(true);
    EXPECT_EQ(encounter.Take(), Log{"A Paused 1"});
}

// With radii 10 and 5, a member sleeps at a distance of 10 or more and wakes below 5. Edge goes 10
// (sleeps), 5 (still asleep), 4.99 (wakes), 8 (stays awake), so between the radii the previous
// state decides.
TEST(EncounterManager, DormancyHasHysteresisBetweenTheRadii)
{
    Encounter encounter(10, 5);
    Ref<RecordingUnit> edge = encounter.Member("Edge", 10, false);
    Ref<RecordingUnit> near = encounter.Member("Near", 3, false);
    // Height does not count.
    near->get_transform()->set_position(PE::Vector3::New(3, 40, 0));
    encounter.Take();
    RunFrames(1);
    EXPECT_EQ(encounter.Take(), Log{"Edge Dormant 1"}) << "exactly at the sleep radius sleeps";
    edge->get_transform()->set_position(PE::Vector3::New(5, 0, 0));
    RunFrames(1);
    EXPECT_EQ(encounter.Take(), Log{}) << "exactly at the wake radius stays asleep";
    // Placed along z this time, which shows that both ground axes count towards the distance.
    edge->get_transform()->set_position(PE::Vector3::New(0, 0, 4.99f));
    RunFrames(1);
    EXPECT_EQ(encounter.Take(), Log{"Edge Dormant 0"});
    edge->get_transform()->set_position(PE::Vector3::New(8, 0, 0));
    RunFrames(1);
    EXPECT_EQ(encounter.Take(), Log{}) << "inside the band an awake member stays awake";

    encounter.manager->SetPaused(true);
    edge->get_transform()->set_position(PE::Vector3::New(20, 0, 0));
    // Drops the Paused lines, so that the next check sees dormancy alone. At 20 Edge would fall
    // asleep if the test still ran.
    encounter.Take();
    RunFrames(2);
    EXPECT_EQ(encounter.Take(), Log{}) << "no test while paused";
}

// A stands at distance 0: that reaches the sleep radius of 0 but can never be below a wake radius
// of 0. Three frames give one line per member, so sleepers are not told again.
TEST(EncounterManager, BothRadiiAtZeroPutEveryMemberToSleepForGood)
{
    Encounter encounter(0, 0);
    encounter.Member("A", 0, false);
    encounter.Member("B", 30, false);
    encounter.Take();
    RunFrames(3);
    EXPECT_EQ(encounter.Take(), (Log{"A Dormant 1", "B Dormant 1"}));
}

// Members join as Far (9), Hostile (4), Near (-2), yet are called as Near, Hostile, Far. The
// distance of 2 decides, not the sign of x or the order of joining.
TEST(EncounterManager, BattleRunsLeaderThenMembersByDistanceRoundAfterRound)
{
    Encounter encounter;
    Ref<RecordingUnit> far = encounter.Member("Far", 9, false);
    Ref<RecordingUnit> hostile = encounter.Member("Hostile", 4, true);
    encounter.Member("Near", -2, false);
    // The first round's last member does not end its turn, so that the test stops the cycle there.
    far->endsTurn = false;
    encounter.manager->SetMode(1);
    // Exploration advances the turn count on its first frame; running and draining it here keeps
    // that line out of the battle log.
    RunFrames(1);
    encounter.Take();

    encounter.manager->StartBattle(Ref<System::Object>(hostile));
    EXPECT_EQ(encounter.manager->get_Initiator(), Ref<System::Object>(hostile));
    EXPECT_EQ(encounter.Take(),
              (Log{"Leader Mode 2", "Near Mode 2", "Hostile Mode 2", "Far Mode 2", "ModeChanged 2"}));
    // The first turn falls between frame 45 and frame 55, so a second is about fifty frames.
    // Checking on both sides leaves room for rounding.
    RunFrames(45);
    EXPECT_EQ(encounter.Take(), Log{}) << "the first turn waits a second";
    RunFrames(10);
    // The turns nest: Leader's EndTurn runs Near's TakeTurn, and so on down to Far. TurnStarted is
    // raised after TakeTurn returns, so the innermost unit, Far, is announced first and Leader
    // last.
    EXPECT_EQ(encounter.Take(),
              (Log{"Leader TakeTurn", "Near TakeTurn", "Hostile TakeTurn", "Far TakeTurn", "TurnStarted Far",
                   "TurnStarted Hostile", "TurnStarted Near", "TurnStarted Leader"}))
        << "each turn starts inside the previous one's end";
    EXPECT_EQ(encounter.manager->get_TurnToken()->get_Holder(), Ref<Unit>(far));

    far->endsTurn = true;
    hostile->endsTurn = false;
    const int32_t count = encounter.manager->get_TurnCount();
    // Far still holds the token, so the case ends its turn by hand. The new round runs inside this
    // call without another frame, and stops at Hostile, whose flag was just cleared.
    encounter.manager->get_TurnToken()->EndTurn();
    EXPECT_EQ(encounter.Take(),
              (Log{"TurnCount " + std::to_string(count + 1), "Leader TakeTurn", "Near TakeTurn",
                   "Hostile TakeTurn", "TurnStarted Hostile", "TurnStarted Near", "TurnStarted Leader"}))
        << "a hostile member starts a new round";

    // Removing the only hostile member ends the battle; the removed unit gets no further turn.
    encounter.manager->RemoveMember(hostile);
    // Hostile gets no Mode line, being removed before the mode changes. No BattleEnded lines
    // appear either, unlike after EndBattle.
    EXPECT_EQ(encounter.Take(), (Log{"Leader Mode 1", "Near Mode 1", "Far Mode 1", "ModeChanged 1"}));
    EXPECT_EQ(encounter.manager->get_TurnQueue()->get_Count(), 1);
}

TEST(EncounterManager, ARoundWithoutAHostileMemberEndsInExplorationWithoutACount)
{
    Encounter encounter;
    encounter.manager->SetMode(1);
    RunFrames(1);
    const int32_t count = encounter.manager->get_TurnCount();
    encounter.Take();
    encounter.manager->StartBattle(nullptr);
    RunFrames(55);
    // TurnStarted Leader comes last because the return to mode 1 happens inside the leader's own
    // EndTurn, before its TakeTurn has returned.
    EXPECT_EQ(encounter.Take(), (Log{"Leader Mode 2", "ModeChanged 2", "Leader TakeTurn", "Leader Mode 1",
                                     "ModeChanged 1", "TurnStarted Leader"}));
    EXPECT_EQ(encounter.manager->get_TurnCount(), count);
}

TEST(EncounterManager, RemovalDuringBattleKeepsItGoingWhileAnotherMemberIsHostile)
{
    Encounter encounter;
    Ref<RecordingUnit> first = encounter.Member("First", 1, true);
    Ref<RecordingUnit> second = encounter.Member("Second", 2, true);
    encounter.manager->StartBattle(nullptr);
    encounter.manager->RemoveMember(first);
    EXPECT_EQ(encounter.manager->get_Mode(), 2);
    // No frame has run, so the queue is filled by StartBattle itself. It holds Second alone, which
    // shows that the leader is not queued with the members.
    EXPECT_EQ(encounter.manager->get_TurnQueue()->get_Count(), 1);
    EXPECT_EQ(encounter.manager->get_TurnQueue()->get_Item(0), Ref<Unit>(second));
}

TEST(EncounterManager, EndBattleTellsTheLeaderFirstAndOnlyInBattle)
{
    Encounter encounter;
    encounter.Member("A", 1, true);
    encounter.manager->EndBattle();
    encounter.Take();
    EXPECT_EQ(encounter.Take(), Log{});
    encounter.manager->StartBattle(nullptr);
    encounter.Take();
    encounter.manager->EndBattle();
    // Everyone hears BattleEnded before anyone hears the new mode, and the event follows last.
    EXPECT_EQ(encounter.Take(),
              (Log{"Leader BattleEnded", "A BattleEnded", "Leader Mode 1", "A Mode 1", "ModeChanged 1"}));
}

TEST(EncounterManager, ExplorationStepsAtOnceThenEveryFiveSecondsWhileUnpaused)
{
    Encounter encounter;
    encounter.manager->SetMode(1);
    encounter.Take();
    RunFrames(1);
    EXPECT_EQ(encounter.Take(), Log{"TurnCount 1"});
    // These bring the total to 246 frames, just short of five seconds at about fifty a second; the
    // next ten cross it.
    RunFrames(245);
    EXPECT_EQ(encounter.Take(), Log{});
    RunFrames(10);
    EXPECT_EQ(encounter.Take(), Log{"TurnCount 2"});
    encounter.manager->SetPaused(true);
    // More than five seconds' worth of frames, so a timer still running while paused would show up
    // as a further count.
    RunFrames(300);
    EXPECT_EQ(encounter.Take(), Log{});
}

// Works without the fixture, so it destroys its objects itself. The first manager is gone before
// the second exists, so the lookup has one candidate at a time.
TEST(Unit, TheCachedManagerIsFetchedAgainOnceDestroyed)
{
    Ref<RecordingUnit> unit = NewObject("Lone")->AddComponent<RecordingUnit>();
    Ref<EncounterManager> first = NewObject("First manager")->AddComponent<EncounterManager>();
    EXPECT_EQ(unit->get_Manager(), first);
    PE::Object::DestroyImmediate(first->get_gameObject());
    Ref<EncounterManager> second = NewObject("Second manager")->AddComponent<EncounterManager>();
    EXPECT_EQ(unit->get_Manager(), second);
    PE::Object::DestroyImmediate(second->get_gameObject());
    // Compared through the engine's operator, which also treats a reference to a destroyed object
    // as null.
    EXPECT_TRUE(PE::Object::op_Equality(unit->get_Manager(), nullptr));
    PE::Object::DestroyImmediate(unit->get_gameObject());
}

using GameEncounterTests::EncounterLog;
using GameEncounterTests::RecordingUnit;
PLIMO_DESCRIBE(RecordingUnit, kGameUnitTestImage, "GameEncounterTests", "RecordingUnit")
{
    d.Field("hostile", &RecordingUnit::hostile).Field("endsTurn", &RecordingUnit::endsTurn);
}
// Handler finds these methods by the text given here, so renaming one means changing its string in
// the Encounter constructor too.
PLIMO_DESCRIBE(EncounterLog, kGameUnitTestImage, "GameEncounterTests", "EncounterLog")
{
    d.Method("OnModeChanged", &EncounterLog::OnModeChanged);
    d.Method("OnTurnStarted", &EncounterLog::OnTurnStarted);
    d.Method("OnTurnCount", &EncounterLog::OnTurnCount);
}
