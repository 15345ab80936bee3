/*
 * Drives a mover through frames of known length and compares the events it raises, in order, with
 * the expected ones. The mover either walks a queue of points by itself or hands its target to a
 * navigation agent. Static handlers write each event as a string into one shared list, which the
 * cases read and clear between steps. Most cases make a walker, run one frame so that its start
 * code is done, attach the handlers and only then give an order. The planner cases also need
 * walkable ground and a planner in the scene.
 */
#include "Game/AI/PathPlanner.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/WalkableGround.h"
#include "Game/World/NavMover.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// A character walked through its queue a point a frame at most, or handed to its navigation agent.

using brenic::Ref;
using Marrowtide::NavMover;
using Marrowtide::PathPlanner;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameNavMoverTests
{
// One list serves the handlers of all the cases, so what an earlier case left in it must be
// cleared before anything is compared.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// The handlers are static and are found by name through the class description at the end of the
// file. A handler missing from that description cannot be looked up.
class MoverLog : public System::Object
{
    PLIMO_CLASS(MoverLog, System::Object)
public:
    static void OnState(Ref<NavMover>, int32_t state) { Heard().push_back("State " + std::to_string(state)); }
    static void OnStarted(Ref<NavMover>) { Heard().push_back("Started"); }
    static void OnReached(Ref<NavMover>) { Heard().push_back("Reached"); }
    static void OnArrived(Ref<NavMover>) { Heard().push_back("Arrived"); }
    static void OnMoved(Ref<NavMover>, Vector3) { Heard().push_back("Moved"); }
};

// The target is null because the methods are static. The argument count is part of the lookup and
// must match the method: 2 for OnState and OnMoved, 1 for the others.
template <typename D>
Ref<D> Handler(const char* method, int arguments)
{
    return brenic::NewDelegate<D>(nullptr,
                                  brenic::FindMethod(brenic::ClassOf<MoverLog>(), method, arguments));
}

struct Walker
{
    Ref<PE::GameObject> owner;
    Ref<NavMover> mover;

    // The mover has neither agent nor obstacle until AddAgent is called, and a speed of 10 unless
    // the case sets another.
    explicit Walker(const char* name = "Walker", Vector3 at = Vector3::get_zero()) : owner(NewObject(name))
    {
        owner->get_transform()->set_position(at);
        mover = owner->AddComponent<NavMover>();
        mover->speed = 10.0f;
    }
    ~Walker() { PE::Object::DestroyImmediate(owner); }

    // Clearing the list last means that a case sees just the events raised after this call.
    void Listen()
    {
        mover->add_StateChanged(Handler<NavMover::StateHandler>("OnState", 2));
        mover->add_PointStarted(Handler<NavMover::MoverHandler>("OnStarted", 1));
        mover->add_PointReached(Handler<NavMover::MoverHandler>("OnReached", 1));
        mover->add_Arrived(Handler<NavMover::MoverHandler>("OnArrived", 1));
        mover->add_Moved(Handler<NavMover::MovedHandler>("OnMoved", 2));
        Heard().clear();
    }
    // Adding the components is not enough here: the mover's own fields are set by hand to point at
    // them.
    Ref<PE::AI::NavMeshAgent> AddAgent()
    {
        mover->agent = owner->AddComponent<PE::AI::NavMeshAgent>();
        mover->obstacle = owner->AddComponent<PE::AI::NavMeshObstacle>();
        return mover->agent;
    }
};

// The points lie on the x axis at height 0, whatever the height of the mover that gets them.
Ref<NavMover::PointList> Line(std::initializer_list<float> xs)
{
    auto path = brenic::New<NavMover::PointList>();
    for (float x : xs)
        path->Add(Vector3::New(x, 0, 0));
    return path;
}

void ExpectNear(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// In nanoseconds, so 250,000,000 is a frame of 0.25 s.
constexpr uint64_t kQuarterSecond = 250000000;

TEST(NavMover, ALongFrameWalksPastOnePointAtMost)
{
    Walker walker;
    RunFrames(1);
    walker.Listen();
    ASSERT_TRUE(walker.mover->FollowPath(Line({0.5f, 1.0f, 1.5f})));
    // The first of the three points becomes the current target at once, which leaves two waiting.
    // The final destination is still the last point of the queue.
    EXPECT_EQ(walker.mover->GetQueuedCount(), 2.0f);
    ExpectNear(walker.mover->GetFinalDestination(), Vector3::New(1.5f, 0, 0));
    // Each point is 0.05 s away at 10 m/s, a frame is 0.25 s.
    std::vector<std::string> frames;
    for (int i = 0; i < 4; ++i)
    {
        RunFrameOf(kQuarterSecond);
        std::string frame;
        for (const std::string& heard : Heard())
            frame += heard + ";";
        frames.push_back(frame);
        Heard().clear();
        if (i < 2)
        {
            EXPECT_EQ(walker.mover->get_SpeedFraction(), 1.0f);
            EXPECT_TRUE(walker.mover->IsMoving());
        }
    }
    // At 10 m/s the frame could cover 2.5 m, five times the distance between points, yet it passes
    // just the first one. Started is told for the point that comes next and not for the first
    // point of a path.
    EXPECT_EQ(frames[0], "State 1;Reached;Started;Moved;") << "the state came before the first frame";
    EXPECT_EQ(frames[1], "Reached;Started;Moved;");
    // On the last point the state goes back to 0 before Arrived is told, and no Moved follows. The
    // frame after that is silent.
    EXPECT_EQ(frames[2], "Reached;State 0;Arrived;");
    EXPECT_EQ(frames[3], "");
    ExpectNear(walker.mover->get_Position(), Vector3::New(1.5f, 0, 0));
    EXPECT_FALSE(walker.mover->IsMoving());
    EXPECT_EQ(walker.mover->get_SpeedFraction(), 0.0f);
    // The mover goes on facing along the walk after it has stopped.
    ExpectNear(walker.mover->get_Forward(), Vector3::New(1, 0, 0));
}

TEST(NavMover, ATargetReachedExactlyAtTheEndOfTheFrameIsLerpedOntoNotSnapped)
{
    Walker walker;
    // 2 m/s for 0.25 s is 0.5 m, exactly the distance to the point.
    walker.mover->speed = 2.0f;
    RunFrames(1);
    walker.Listen();
    ASSERT_TRUE(walker.mover->FollowPath(Line({0.5f})));
    Heard().clear();
    RunFrameOf(kQuarterSecond);
    // A step equal to the remaining distance does not count as reaching the point. The mover
    // already stands on it, but stays in state 1 and tells Reached, State 0 and Arrived in the
    // next frame.
    EXPECT_EQ(Heard(), std::vector<std::string>({"Moved"}));
    ExpectNear(walker.mover->get_Position(), Vector3::New(0.5f, 0, 0));
    EXPECT_EQ(walker.mover->get_State(), 1);
    Heard().clear();
    RunFrames(1);
    EXPECT_EQ(Heard(), std::vector<std::string>({"Reached", "State 0", "Arrived"}));
}

TEST(NavMover, AMoverWithoutAPositiveSpeedStandsStillWhileWalking)
{
    for (float speed : {0.0f, -1.0f})
    {
        Walker walker("Walker", Vector3::New(1, 0, 0));
        walker.mover->speed = speed;
        RunFrames(1);
        walker.Listen();
        // The path is accepted and the state becomes 1 even though the speed allows no step.
        // Clearing the list afterwards drops that State 1, so the two frames must add nothing.
        ASSERT_TRUE(walker.mover->FollowPath(Line({3.0f})));
        Heard().clear();
        RunFrames(2);
        EXPECT_TRUE(Heard().empty());
        EXPECT_EQ(walker.mover->get_State(), 1);
        EXPECT_EQ(walker.mover->get_SpeedFraction(), 0.0f);
        ExpectNear(walker.mover->get_Position(), Vector3::New(1, 0, 0));
    }
}

TEST(NavMover, QueueOperations)
{
    Walker walker("Walker", Vector3::New(0, 2, 0));
    RunFrames(1);
    walker.Listen();
    // An empty path is refused before anything changes, so no state is told.
    EXPECT_FALSE(walker.mover->FollowPath(Line({})));
    EXPECT_TRUE(Heard().empty());
    ExpectNear(walker.mover->GetFinalDestination(), Vector3::New(0, 2, 0));
    // an empty queue gives the own position
    ExpectNear(walker.mover->PopPoint(), Vector3::New(0, 2, 0));
    ASSERT_TRUE(walker.mover->FollowPath(Line({4, 5})));
    // points keep the mover's height
    ExpectNear(walker.mover->get_Destination(), Vector3::New(4, 2, 0));
    // ClearPath drops the current target along with the queue, which is why IsMoving is false
    // straight away.
    walker.mover->ClearPath();
    EXPECT_TRUE(walker.mover->IsQueueEmpty());
    EXPECT_FALSE(walker.mover->IsMoving());
    EXPECT_EQ(Heard(), std::vector<std::string>({"State 1"})) << "ClearPath tells no one";
}

// Members are made in order, the ground before the planner, and the destructor body removes the
// planner while the ground still exists. The planner is not handed to the mover; it just has to be
// in the scene.
struct Planned
{
    WalkableGround ground{{{0, 0, 10}}};
    Ref<PathPlanner> planner = NewObject("Planner")->AddComponent<PathPlanner>();
    ~Planned() { PE::Object::DestroyImmediate(planner->get_gameObject()); }
};

TEST(NavMover, MoveToWalksAPlannedPathFromTheCurrentTarget)
{
    Planned planned;
    // Start snaps the mover onto the mesh.
    Walker walker("Walker", Vector3::op_Addition(Ground(0, 0), Vector3::New(0, 0.6f, 0)));
    RunFrames(1);
    ExpectNear(walker.mover->get_Position(), Ground(0, 0));
    walker.Listen();

    // A refused target leaves the mover as it was: no event, state 0 and an empty queue.
    EXPECT_FALSE(walker.mover->MoveTo(Ground(40, 0))) << "off the mesh";
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(walker.mover->get_State(), 0);
    EXPECT_TRUE(walker.mover->IsQueueEmpty());

    ASSERT_TRUE(walker.mover->MoveTo(Ground(2, 0)));
    // The planned path has a point every 0.5 units: 0.5, 1, 1.5 and 2. The first becomes the
    // target and the other three wait.
    ExpectNear(walker.mover->get_Destination(), Ground(0.5f, 0));
    EXPECT_EQ(walker.mover->GetQueuedCount(), 3.0f);
    // From the target point (0.5, 0) straight along z, not diagonally from the character.
    ASSERT_TRUE(walker.mover->MoveTo(Ground(0.5f, 2)));
    ExpectNear(walker.mover->get_Destination(), Ground(0.5f, 0.5f));
    ExpectNear(walker.mover->GetFinalDestination(), Ground(0.5f, 2));
    // The second order tells State 1 again although the state was 1 already, so listeners must
    // cope with repeats.
    EXPECT_EQ(Heard(), std::vector<std::string>({"State 1", "State 1"}));
}

TEST(NavMover, StartSpreadsTheAvoidancePriorityOfMoversThatShareAName)
{
    Planned planned;
    struct Case
    {
        const char* name;
        int32_t groupSize;
        int32_t priorities[3];
    };
    // The base is 50 and each further mover of the same name gets one more. A group size of 2
    // wraps the third back to 50; a group size of 0 means no wrapping, so it gets 52.
    const Case cases[] = {{"Pair", 2, {50, 51, 50}}, {"Solo", 0, {50, 51, 52}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        brenic::HeldRefs<PE::GameObject> owners;
        brenic::HeldRefs<PE::AI::NavMeshAgent> agents;
        for (int i = 0; i < 3; ++i)
        {
            Ref<PE::GameObject> owner = NewObject(c.name);
            owners.push_back(owner);
            Ref<NavMover> mover = owner->AddComponent<NavMover>();
            mover->agent = owner->AddComponent<PE::AI::NavMeshAgent>();
            mover->agent->set_avoidancePriority(50);
            mover->spreadAvoidance = true;
            mover->avoidanceGroupSize = c.groupSize;
            // Each mover gets a key object of its own, so the spread does not depend on sharing
            // one.
            mover->avoidanceKey = brenic::New<System::Object>();
            agents.push_back(mover->agent);
        }
        // The priorities are given out in this first frame, so the fields above must be set before
        // it.
        RunFrames(1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(agents[i]->get_avoidancePriority(), c.priorities[i]);
        for (size_t i = 0; i < owners.size(); ++i)
            PE::Object::DestroyImmediate(owners[i]);
    }
}

TEST(NavMover, AgentMode)
{
    Walker walker;
    Ref<PE::AI::NavMeshAgent> agent = walker.AddAgent();
    walker.mover->obstacle->set_enabled(false);
    RunFrames(1);
    walker.Listen();

    // Path mode: the mode it has already does not stop it.
    ASSERT_TRUE(walker.mover->FollowPath(Line({5})));
    // Setting the mode it already has returns without effect; otherwise this call would end the
    // walk and the state would be 0.
    walker.mover->SetAgentMode(false);
    EXPECT_EQ(walker.mover->get_State(), 1);

    // A real change of mode stops the walk first, then turns the agent on and keeps the obstacle
    // off, so the two are not on together.
    walker.mover->SetAgentMode(true);
    EXPECT_EQ(Heard(), std::vector<std::string>({"State 1", "State 0"}));
    EXPECT_TRUE(agent->get_enabled());
    EXPECT_FALSE(walker.mover->obstacle->get_enabled());
    // In agent mode a path is refused and none of its points reach the queue.
    EXPECT_FALSE(walker.mover->FollowPath(Line({1, 2})));
    EXPECT_TRUE(walker.mover->IsQueueEmpty());

    // Off the mesh the agent does not move: a speed fraction of 0 raises no Moved.
    Heard().clear();
    // In agent mode MoveTo succeeds even with no mesh below, unlike the planned path, which is
    // refused when the target is off the mesh.
    EXPECT_TRUE(walker.mover->MoveTo(Vector3::New(3, 0, 0)));
    ExpectNear(walker.mover->get_Destination(), Vector3::New(3, 0, 0));
    RunFrames(2);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(walker.mover->get_SpeedFraction(), 0.0f);
    EXPECT_FALSE(walker.mover->IsMoving());

    // Stopping swaps the two components: the agent goes off and the obstacle comes on.
    walker.mover->Stop();
    EXPECT_FALSE(agent->get_enabled());
    EXPECT_TRUE(walker.mover->obstacle->get_enabled());
    // the own position with the agent off
    ExpectNear(walker.mover->GetFinalDestination(), Vector3::get_zero());
    // With the agent already off, Stop only sets the state.
    walker.mover->obstacle->set_enabled(false);
    Heard().clear();
    walker.mover->Stop();
    EXPECT_FALSE(walker.mover->obstacle->get_enabled());
    EXPECT_EQ(Heard(), std::vector<std::string>({"State 0"}));

    walker.mover->SetSpeed(3.5f);
    EXPECT_EQ(walker.mover->speed, 3.5f);
    // Stop has turned the agent off already and the obstacle was turned off by hand, so the
    // obstacle coming on again is the work of this change of mode.
    walker.mover->SetAgentMode(false);
    EXPECT_FALSE(agent->get_enabled());
    EXPECT_TRUE(walker.mover->obstacle->get_enabled());
}

TEST(NavMover, AMissingAgentRaisesInTheCaller)
{
    Walker walker;
    // The flag is set directly, with no agent behind it. The null reference must reach whoever
    // called, both from an order and from a plain query.
    walker.mover->useAgent = true;
    EXPECT_EQ(RaisedName([&] { walker.mover->MoveTo(Vector3::get_zero()); }),
              "System.NullReferenceException");
    EXPECT_EQ(RaisedName([&] { walker.mover->IsMoving(); }), "System.NullReferenceException");
}
} // namespace GameNavMoverTests

using GameNavMoverTests::MoverLog;
// The strings here are the names that the handler lookup searches for, so renaming a method means
// changing both places.
PLIMO_DESCRIBE(MoverLog, kGameUnitTestImage, "GameNavMoverTests", "MoverLog")
{
    d.Method("OnState", &MoverLog::OnState);
    d.Method("OnStarted", &MoverLog::OnStarted);
    d.Method("OnReached", &MoverLog::OnReached);
    d.Method("OnArrived", &MoverLog::OnArrived);
    d.Method("OnMoved", &MoverLog::OnMoved);
}
