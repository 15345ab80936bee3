/*
 * Each test builds a small flat world, adds agents or obstacles, requests destinations and then
 * runs UpdateCrowd by hand with a fixed time step. Results are read from the agent records between
 * updates: desired speed and desired velocity first, then the velocity chosen by avoidance, then
 * the actual velocity and position. Expected numbers are worked out from the step, the
 * acceleration of 8 and the agent radius of 0.5, so a change to any of these shifts them. Each
 * world is local to its test or case, and only the job queue is shared.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Navigation/Crowd/ObstacleShapes.h"
#include "Runtime/Navigation/Tests/CrowdTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Steering, avoidance, integration and collision resolution as the crowd's update runs them.

namespace
{
// The job queue is created before the first test of the suite and destroyed after the last, so it
// outlives every world built in between.
class CrowdSteeringTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
};

// Only speed, acceleration, priority and flags are set; the rest keeps the defaults of
// CrowdAgentParams. With acceleration 8, a step of 0.02 can change the speed by 0.16.
CrowdAgentParams SteeringParams(float speed, uint8_t flags, uint8_t priority = 49)
{
    CrowdAgentParams params;
    params.maxSpeed = speed;
    params.maxAcceleration = 8.0f;
    params.priority = priority;
    params.flags = flags;
    return params;
}
} // namespace

TEST_F(CrowdSteeringTest, AStoppedAgentWantsNothingAndSlowsWithinItsAcceleration)
{
    CrowdTestWorld world(20, 1);
    const CrowdHandle agent = world.crowd.AddAgent(Vector3f(0.5f, 0, 0.5f), 0xFFFFFFFFu, 0,
                                                   SteeringParams(3.5f, kCrowdObstacleAvoidance));
    world.crowd.RequestAgentDestination(agent, Vector3f(19.5f, 0, 0.5f));
    // 40 updates are 0.8 seconds, while reaching 3.5 at 8 per second squared takes about 0.44, so
    // the agent is cruising well before its end when it is stopped.
    for (int i = 0; i < 40; ++i)
        world.crowd.UpdateCrowd(0.02f);
    // The reference is kept across the updates below, so each read sees the record as the last
    // update left it.
    const CrowdAgent& record = *world.crowd.GetAgent(agent);
    ASSERT_NEAR(Magnitude(record.velocity), 3.5f, 1e-4f);
    world.crowd.SetAgentStopped(agent, true);
    float speed = Magnitude(record.velocity);
    // Five steps of 0.16 bring 3.5 down to 2.7, so the agent is still moving at the last check and
    // the full drop is due each time.
    for (int i = 0; i < 5; ++i)
    {
        world.crowd.UpdateCrowd(0.02f);
        EXPECT_EQ(record.desiredSpeed, 0.0f);
        EXPECT_EQ(record.newVelocity, Vector3f(0, 0, 0));
        EXPECT_NEAR(Magnitude(record.velocity), speed - 0.02f * 8.0f, 1e-4f) << i;
        // Taking the new speed as the base checks each step on its own, without adding up rounding
        // errors.
        speed = Magnitude(record.velocity);
    }
}

TEST_F(CrowdSteeringTest, AutoBrakingSlowsDownBeforeTheEnd)
{
    // At full speed 3.5, 0.3 before its new end, radius 0.5, 60 updates per second.
    CrowdTestWorld world(20, 1);
    const CrowdHandle agent = world.crowd.AddAgent(Vector3f(0.5f, 0, 0.5f), 0xFFFFFFFFu, 0,
                                                   SteeringParams(3.5f, kCrowdAutoBraking));
    world.crowd.RequestAgentDestination(agent, Vector3f(19.5f, 0, 0.5f));
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 60; ++i)
        world.crowd.UpdateCrowd(dt);
    const CrowdAgent& record = *world.crowd.GetAgent(agent);
    ASSERT_NEAR(Magnitude(record.velocity), 3.5f, 1e-4f);
    ASSERT_TRUE(world.crowd.RequestAgentDestination(agent, record.position + Vector3f(0.3f, 0, 0)));
    world.crowd.UpdateCrowd(dt);
    EXPECT_TRUE((record.flags & kCrowdAgentBraking) != 0);
    // Stopping from 3.5 within 0.3 needs v^2 / (2d) = 12.25 / 0.6, about 20.4 per second squared,
    // which takes 0.34 off in one update and leaves about 3.16. The acceleration of 8 would allow
    // a drop of only 0.13.
    EXPECT_NEAR(record.desiredSpeed, 3.5f - dt * 12.25f / 0.6f, 1e-3f);
    // Slowing down is not limited by the acceleration.
    EXPECT_NEAR(Magnitude(record.velocity), record.desiredSpeed, 1e-3f);
    // RunUntilIdle returns -1 when the agent still has a path or a pending request after 100
    // updates, so a positive count proves that it arrived.
    const int updates = world.RunUntilIdle(agent, dt, 100);
    ASSERT_GT(updates, 0);
    EXPECT_EQ(record.velocity, Vector3f(0, 0, 0));
    EXPECT_EQ(record.walls.count, 0);
}

TEST_F(CrowdSteeringTest, SeparationPushesByPriority)
{
    // A walks along x; B stands 0.6 to its side, within 2.5 radii. The push, (1 - (0.6/1.25)^2) x 0.7
    // per unit of weight, goes into the desired velocity, then scaled by m^2 / |v|^2 when too long.
    struct Case
    {
        uint8_t priority;
        // With w the weighted push, the desired velocity is (1, -w) and its squared length 1 +
        // w^2. Scaling by 1 / (1 + w^2) gives z = -w / (1 + w^2): about -0.499 for w = 1.07744 and
        // -0.418 for w = 0.53872.
        float z;
    } cases[] = {
        {60, -1.07744f / (1.0f + 1.07744f * 1.07744f)}, // higher: weight 2
        {49, -0.53872f / (1.0f + 0.53872f * 0.53872f)}, // equal: weight 1
        {40, 0.0f},                                     // lower: not even a neighbour
    };
    for (const Case& c : cases)
    {
        CrowdTestWorld world(10, 2);
        const CrowdHandle a = world.crowd.AddAgent(Vector3f(0.5f, 0, 0.5f), 0xFFFFFFFFu, 0,
                                                   SteeringParams(1.0f, kCrowdObstacleAvoidance));
        // B gets no destination and stands on the +z side of A, which is why the expected pushes
        // are negative.
        world.crowd.AddAgent(Vector3f(0.5f, 0, 1.1f), 0xFFFFFFFFu, 0, SteeringParams(1.0f, 0, c.priority));
        world.crowd.RequestAgentDestination(a, Vector3f(9.5f, 0, 0.5f));
        world.crowd.UpdateCrowd(0.02f);
        const CrowdAgent& record = *world.crowd.GetAgent(a);
        EXPECT_NEAR(record.desiredVelocity.z, c.z, 1e-5f) << int(c.priority);
        EXPECT_EQ(record.neighbourCount, c.priority >= 49 ? 1 : 0);
    }
}

TEST_F(CrowdSteeringTest, CoincidentAgentsSeparateSidewaysBySlotOrder)
{
    // Three rows put z = 1.5 in the middle, leaving both agents room to move sideways.
    CrowdTestWorld world(10, 3);
    const CrowdAgentParams params = SteeringParams(1.0f, kCrowdObstacleAvoidance);
    const CrowdHandle first = world.crowd.AddAgent(Vector3f(0.5f, 0, 1.5f), 0xFFFFFFFFu, 0, params);
    const CrowdHandle second = world.crowd.AddAgent(Vector3f(0.5f, 0, 1.5f), 0xFFFFFFFFu, 0, params);
    world.crowd.RequestAgentDestination(first, Vector3f(9.5f, 0, 1.5f));
    world.crowd.RequestAgentDestination(second, Vector3f(9.5f, 0, 1.5f));
    world.crowd.UpdateCrowd(0.02f);
    const CrowdAgent& a = *world.crowd.GetAgent(first);
    const CrowdAgent& b = *world.crowd.GetAgent(second);
    // The lower slot goes to the right of its desired velocity (+x): towards -z.
    EXPECT_LT(a.position.z, 1.5f);
    EXPECT_GT(b.position.z, 1.5f);
    // The two sidesteps must mirror each other around z = 1.5, and the equal x shows that neither
    // agent got ahead.
    EXPECT_NEAR(a.position.z + b.position.z, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(a.position.x, b.position.x);
}

TEST_F(CrowdSteeringTest, AgentsSentHeadOnPassEachOther)
{
    CrowdTestWorld world(20, 4);
    const CrowdAgentParams params = SteeringParams(3.5f, kCrowdObstacleAvoidance | kCrowdAutoBraking);
    const CrowdHandle east = world.crowd.AddAgent(Vector3f(1, 0, 2), 0xFFFFFFFFu, 0, params);
    const CrowdHandle west = world.crowd.AddAgent(Vector3f(19, 0, 2), 0xFFFFFFFFu, 0, params);
    world.crowd.RequestAgentDestination(east, Vector3f(19, 0, 2));
    world.crowd.RequestAgentDestination(west, Vector3f(1, 0, 2));
    float closest = 100.0f;
    // 600 updates are 12 seconds; 18 units at 3.5 take a little over 5, which leaves time for the
    // detour.
    for (int i = 0; i < 600; ++i)
    {
        world.crowd.UpdateCrowd(0.02f);
        closest = std::min(
            closest, Magnitude(world.crowd.GetAgent(east)->position - world.crowd.GetAgent(west)->position));
    }
    // Two radii of 0.5 make 1.0; an overlap of up to 0.05 is tolerated.
    EXPECT_GE(closest, 1.0f - 0.05f);
    EXPECT_LT(Magnitude(world.crowd.GetAgent(east)->position - Vector3f(19, 0, 2)), 0.2f);
    EXPECT_LT(Magnitude(world.crowd.GetAgent(west)->position - Vector3f(1, 0, 2)), 0.2f);
}

TEST_F(CrowdSteeringTest, AgentsSteerAroundAMovingBoxAndArePushedOutOfIt)
{
    CrowdTestWorld world(20, 6);
    const CrowdHandle agent = world.crowd.AddAgent(
        Vector3f(1, 0, 3), 0xFFFFFFFFu, 0, SteeringParams(3.5f, kCrowdObstacleAvoidance | kCrowdAutoBraking));
    world.crowd.RequestAgentDestination(agent, Vector3f(19, 0, 3));
    const CrowdHandle box = world.crowd.AddCrowdObstacle();
    const Vector3f extents(0.75f, 1.0f, 0.75f);
    world.crowd.SetObstacleBox(box, extents, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    ASSERT_EQ(world.crowd.GetObstacle(box)->shape, kCrowdObstacleBox);
    EXPECT_EQ(world.crowd.GetObstacle(box)->boundsExtents, extents);
    // The box crosses the agent's line from z = 0.5 to z = 5.5 at 1 unit per second.
    Vector3f centre(10, 1, 0.5f);
    const Vector3f velocity(0, 0, 1);
    float deepest = 0.0f;
    for (int i = 0; i < 400; ++i)
    {
        // The obstacle is moved before the update, and the centre advances only after the depth
        // check, so agent and box are compared at the same moment.
        world.crowd.SetObstacleMotion(box, centre, velocity);
        world.crowd.UpdateCrowd(0.02f);
        const Vector3f p = world.crowd.GetAgent(agent)->position;
        Vector3f corners[kBoxCornerCount];
        ComputeBoxCorners(corners, centre, extents, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
        // Reset on each pass so that no depth carries over from the previous one.
        float depth = 0.0f;
        GetBoxPenetration(depth, corners, p, 0.5f, 0.0f, 2.0f);
        deepest = std::max(deepest, depth);
        centre = centre + velocity * 0.02f;
        // At 5.5 the grown box reaches down only to z = 4.25, so the line at z = 3 is free for the
        // agent to finish.
        centre.z = std::min(centre.z, 5.5f);
    }
    // The centre never enters the box grown by the agent's radius.
    EXPECT_LE(deepest, 0.0f) << "deepest";
    EXPECT_LT(Magnitude(world.crowd.GetAgent(agent)->position - Vector3f(19, 0, 3)), 0.2f);
    // A capsule has the bounds of its axis.
    world.crowd.SetObstacleCapsule(box, Vector3f(0.5f, 1.5f, 0.5f), Vector3f(0, 1, 0), Vector3f(1, 0, 0),
                                   Vector3f(0, 0, 1));
    EXPECT_EQ(world.crowd.GetObstacle(box)->shape, kCrowdObstacleCapsule);
    // The second axis passed is world x, so the 1.5 extent lies along x and the bounds become
    // (1.5, 0.5, 0.5).
    EXPECT_EQ(world.crowd.GetObstacle(box)->boundsExtents, Vector3f(1.5f, 0.5f, 0.5f));
}

TEST_F(CrowdSteeringTest, AvoidanceLevelZeroSamplesWithTheDefaultSet)
{
    // A walks +x towards B standing 2 ahead. Level 0 keeps the defaults (7, 3, 3) and picks another
    // velocity than the centre; a level whose depth is 0 takes the biased centre, 0.7 x desired turned
    // slightly right.
    struct Case
    {
        uint8_t level;
        bool sampled;
    } cases[] = {{0, true}, {1, false}};
    for (const Case& c : cases)
    {
        CrowdTestWorld world(10, 5);
        AvoidanceParams flat = world.crowd.GetAvoidanceParams(1);
        // Only the depth of level 1 changes; level 0 is left alone in both cases.
        flat.adaptiveDepth = 0;
        world.crowd.SetAvoidanceParams(1, flat);
        CrowdAgentParams params = SteeringParams(1.0f, kCrowdObstacleAvoidance);
        params.avoidanceType = c.level;
        const CrowdHandle a = world.crowd.AddAgent(Vector3f(1.5f, 0, 2.5f), 0xFFFFFFFFu, 0, params);
        world.crowd.AddAgent(Vector3f(3.5f, 0, 2.5f), 0xFFFFFFFFu, 0, SteeringParams(1.0f, 0));
        world.crowd.RequestAgentDestination(a, Vector3f(9.5f, 0, 2.5f));
        world.crowd.UpdateCrowd(0.02f);
        const CrowdAgent& record = *world.crowd.GetAgent(a);
        // B is 2 away, beyond the separation range of 1.25, so nothing bends the desired velocity.
        // Both expectations below build on this exact value.
        ASSERT_EQ(record.desiredVelocity, Vector3f(1, 0, 0)) << int(c.level);
        if (c.sampled)
            EXPECT_GT(Magnitude(record.newVelocity - Vector3f(0.7f, 0, -0.04f)), 0.1f)
                << record.newVelocity.x;
        else
        {
            // This is the velocity chosen before the acceleration limit, which would allow only
            // 0.16 after one update from rest. Negative z is to the right of +x.
            EXPECT_NEAR(record.newVelocity.x, 0.7f, 1e-6f);
            EXPECT_NEAR(record.newVelocity.z, -0.04f, 1e-6f);
        }
    }
}
