/*
 * Drives a crowd on small grid meshes and inspects its agent records between updates. Agents are
 * addressed by handles that are checked on each lookup, while destinations requested through them
 * take effect in UpdateCrowd. The tests cover handle reuse, growth of the agent storage, the split
 * into batches, and what stopping, refiltering or removing an agent does to its corridor.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Navigation/Tests/CrowdTestWorld.h"

#include <gtest/gtest.h>

#include <cstring>

// The crowd's slots and handles, its batches and the agent operations around a walking agent.

namespace
{
// The job queue is created once before the first test of the suite and destroyed after the last,
// so tests share it but build their own crowd.
class CrowdManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
};
} // namespace

TEST_F(CrowdManagerTest, HandlesCarryKindSlotAndSaltAndGoStaleAfterRemovalAndReuse)
{
    CrowdTestWorld world(5, 5);
    const CrowdHandle first = world.Add(Vector3f(0.5f, 0, 0.5f));
    ASSERT_NE(first, 0u);
    EXPECT_EQ(CrowdHandleKindOf(first), kCrowdHandleAgent);
    EXPECT_EQ(CrowdHandleSlot(first), 0u);
    EXPECT_EQ(CrowdHandleSalt(first), 1u);
    // The kind sits in the low four bits, and slot and salt end below bit 52, so the top twelve
    // bits must stay clear.
    EXPECT_EQ(first >> 52, 0u);

    // After removal the old handle has to fail softly in each call: null, false or a zero vector.
    world.crowd.RemoveAgent(first);
    EXPECT_EQ(world.crowd.GetAgent(first), nullptr);
    EXPECT_FALSE(world.crowd.RequestAgentDestination(first, Vector3f(4.5f, 0, 4.5f)));
    EXPECT_FALSE(world.crowd.AgentHasPath(first));
    EXPECT_EQ(world.crowd.GetAgentDestination(first), Vector3f(0, 0, 0));

    // The freed slot is taken again under a new salt; the old handle still names nothing.
    const CrowdHandle reused = world.Add(Vector3f(1.5f, 0, 0.5f));
    EXPECT_EQ(CrowdHandleSlot(reused), 0u);
    EXPECT_EQ(CrowdHandleSalt(reused), 2u);
    EXPECT_EQ(world.crowd.GetAgent(first), nullptr);
    // Removing through the stale handle must not hit the new occupant of slot 0; the salt, 1
    // against 2, tells them apart.
    world.crowd.RemoveAgent(first);
    EXPECT_NE(world.crowd.GetAgent(reused), nullptr);
    // An obstacle handle never names an agent.
    EXPECT_EQ(world.crowd.GetAgent((reused & ~CrowdHandle(0xF)) | kCrowdHandleObstacle), nullptr);
    // The salt wraps from 0xFFFF to 1 and skips 0, the same value a slot's first handle carries.
    EXPECT_EQ(NextCrowdSalt(0xFFFF), 1u);
}

TEST_F(CrowdManagerTest, AFifthAgentDoublesTheRoomAndRebuildsTheGridKeepingEarlierHandles)
{
    CrowdTestWorld world(5, 5);
    EXPECT_EQ(world.crowd.GetAgentCapacity(), 4);
    // The grid capacity follows the agent capacity: 8 * (4 + 4) = 64 for room for four, 8 * (8 +
    // 4) = 96 once it has doubled.
    EXPECT_EQ(world.crowd.GetNeighbourGridCapacity(), 8 * (4 + 4));
    const int rebuilds = world.crowd.GetNeighbourGridRebuilds();
    CrowdHandle handles[5];
    for (int i = 0; i < 5; ++i)
        handles[i] = world.Add(Vector3f(0.5f + float(i % 5), 0, 0.5f));
    EXPECT_EQ(world.crowd.GetAgentCapacity(), 8);
    // Five additions cause a single rebuild, because just the fifth exceeds the room; the first
    // four leave the grid as it is.
    EXPECT_EQ(world.crowd.GetNeighbourGridRebuilds(), rebuilds + 1);
    EXPECT_EQ(world.crowd.GetNeighbourGridCapacity(), 8 * (8 + 4));
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_NE(world.crowd.GetAgent(handles[i]), nullptr) << i;
        EXPECT_FLOAT_EQ(world.crowd.GetAgent(handles[i])->position.x, 0.5f + float(i));
    }
}

// The cases fit ten agents to a batch, rounded up: 10 give 1, 11 give 2, 45 give 5. A thousand
// agents would need 100 batches but are capped at 8 with one worker and 16 with seven. Without
// workers there is one batch.
TEST_F(CrowdManagerTest, BatchCountsFollowWorkersAndAgents)
{
    struct Case
    {
        int agents, workers, batches;
    } cases[] = {{45, 1, 5}, {3, 1, 1}, {45, 0, 1}, {10, 1, 1}, {11, 1, 2}, {1000, 1, 8}, {1000, 7, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(CrowdManager::ComputeBatchCount(c.agents, c.workers), c.batches)
            << c.agents << " agents, " << c.workers << " workers";
}

TEST_F(CrowdManagerTest, NoAgentWithoutAMeshOrAwayFromIt)
{
    CrowdManager empty;
    empty.Initialize(4);
    EXPECT_EQ(empty.AddAgent(Vector3f(0, 0, 0), 0xFFFFFFFFu, 0, CrowdAgentParams()), 0u);
    // The mesh spans 0 to 2 in x and z. A point at z = 50 is 48 away and out of reach; z = 9 at
    // height 5 is 7 away and 5 up, inside the search box.
    CrowdTestWorld world(2, 2);
    // Radius 0.5 searches (10, 7.5, 10) around the point.
    EXPECT_EQ(world.Add(Vector3f(1, 0, 50)), 0u);
    EXPECT_NE(world.Add(Vector3f(1, 5, 9)), 0u);
}

TEST_F(CrowdManagerTest, AnUpdateWithoutActiveAgentsChangesNothing)
{
    CrowdTestWorld world(5, 5);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 0.5f));
    const CrowdHandle obstacle = world.crowd.AddCrowdObstacle();
    world.crowd.SetObstacleMotion(obstacle, Vector3f(2, 0, 2), Vector3f(1, 0, 0));
    world.crowd.RequestAgentDestination(agent, Vector3f(4.5f, 0, 4.5f));
    world.crowd.RemoveAgent(agent);
    // Read after the removal, so an unchanged ID shows that the removed agent's pending
    // destination never started a search.
    const uint32_t request = world.crowd.GetPathRequestRunner().GetRequestID();
    world.crowd.UpdateCrowd(0.1f);
    EXPECT_EQ(world.crowd.GetPathRequestQueueLength(), 0);
    EXPECT_EQ(world.crowd.GetPathRequestRunner().GetRequestID(), request);
}

TEST_F(CrowdManagerTest, AWalkingAgentReachesItsDestinationAndStandsWithoutAPath)
{
    CrowdTestWorld world(5, 5);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 0.5f));
    ASSERT_TRUE(world.crowd.RequestAgentDestination(agent, Vector3f(4.5f, 0, 3.5f)));
    EXPECT_EQ(world.crowd.GetAgentDestination(agent), Vector3f(4.5f, 0, 3.5f));
    // One update is enough to serve this short request, so the agent already has a path and walks
    // when the counting below starts.
    world.crowd.UpdateCrowd(0.02f);
    EXPECT_TRUE(world.crowd.AgentHasPath(agent));
    EXPECT_EQ(world.crowd.GetAgent(agent)->state, kCrowdAgentWalking);
    const int updates = world.RunUntilIdle(agent, 0.02f, 400);
    ASSERT_GT(updates, 0);
    const CrowdAgent& record = *world.crowd.GetAgent(agent);
    EXPECT_LT(Magnitude(record.position - Vector3f(4.5f, 0, 3.5f)), 0.1f);
    EXPECT_EQ(record.corridor.PathCount(), 1);
    EXPECT_EQ(record.corridor.pathState, kCorridorValid);
    // A straight line of 5 units at 3.5 per second is about 72 updates of 0.02 s; braking over the last
    // unit (speed falling with the square root of the distance left) takes about twice as long as
    // running it, less the arrival's snap.
    EXPECT_NEAR(updates, 81, 4);
    // The actual velocity is what the last updates moved it.
    EXPECT_LT(Magnitude(record.previousPosition), 3.6f);
}

TEST_F(CrowdManagerTest, AStoppedAgentStandsUntilResumed)
{
    CrowdTestWorld world(5, 1);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 0.5f));
    world.crowd.RequestAgentDestination(agent, Vector3f(4.5f, 0, 0.5f));
    world.crowd.SetAgentStopped(agent, true);
    for (int i = 0; i < 10; ++i)
        world.crowd.UpdateCrowd(0.02f);
    // The request survives the stop: after resuming, the agent moves on without being given its
    // destination again.
    EXPECT_FLOAT_EQ(world.crowd.GetAgent(agent)->position.x, 0.5f);
    world.crowd.SetAgentStopped(agent, false);
    for (int i = 0; i < 10; ++i)
        world.crowd.UpdateCrowd(0.02f);
    EXPECT_GT(world.crowd.GetAgent(agent)->position.x, 0.6f);
}

TEST_F(CrowdManagerTest, AMaskOnlyChangeLeavesASimpleCorridorAlone)
{
    CrowdTestWorld world(5, 1);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 0.5f));
    // Walking to a target on its own polygon, then standing on it: one polygon, no corners.
    world.crowd.RequestAgentDestination(agent, Vector3f(0.9f, 0, 0.5f));
    ASSERT_GT(world.RunUntilIdle(agent, 0.02f, 50), 0);
    const CrowdAgent& record = *world.crowd.GetAgent(agent);
    // Having arrived, the agent still reports the walking state; standing shows in its single
    // polygon and missing corners, not in kCrowdAgentIdle.
    EXPECT_EQ(record.state, kCrowdAgentWalking);
    ASSERT_EQ(record.corridor.PathCount(), 1);
    ASSERT_EQ(record.cornerCount, 0);
    const uint32_t version = record.corridor.meshVersion;
    // A version of 0 marks a corridor for re-examination, so it has to be non-zero here for the
    // comparison after the filter change to mean anything.
    ASSERT_NE(version, 0u);
    world.crowd.SetAgentFilter(agent, 0x3, 0);
    EXPECT_EQ(record.corridor.meshVersion, version);
    EXPECT_EQ(uint32_t(world.crowd.GetAgentFilter(agent)->areaMask), 0x3u);
    EXPECT_EQ(record.corridor.pathState, kCorridorValid);

    // A longer corridor is re-examined as if the mesh had changed.
    world.crowd.RequestAgentDestination(agent, Vector3f(4.5f, 0, 0.5f));
    world.crowd.UpdateCrowd(0.02f);
    ASSERT_GT(record.corridor.PathCount(), 1);
    // The path now spans several polygons that the new mask might exclude, so the version is reset
    // to 0 and the corridor gets checked again.
    world.crowd.SetAgentFilter(agent, 0x1, 0);
    EXPECT_EQ(record.corridor.meshVersion, 0u);
}

TEST_F(CrowdManagerTest, ATypeChangeLeavesTheAgentIdleOnTheNewTypesPolygon)
{
    CrowdTestWorld world(5, 1);
    // The second surface lies 0.2 higher than the first, which lets the last check tell from the
    // height alone that the agent was moved over.
    std::vector<uint8_t> other = MakeGridTile(0, 0, 5, 1, 1, 0.2f, true);
    NavMeshPolyRef otherTile = 0;
    world.AddSurface(other, 7, otherTile);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 0.5f));
    world.crowd.RequestAgentDestination(agent, Vector3f(4.5f, 0, 0.5f));
    world.crowd.UpdateCrowd(0.02f);
    ASSERT_TRUE(world.crowd.AgentHasPath(agent));
    // Polygons of the old type mean nothing on the new one, so the path is dropped, the remaining
    // distance becomes -1 and the corridor shrinks to one polygon without the valid bit.
    world.crowd.SetAgentFilter(agent, 0xFFFFFFFFu, 7);
    const CrowdAgent& record = *world.crowd.GetAgent(agent);
    EXPECT_EQ(record.state, kCrowdAgentIdle);
    EXPECT_EQ(record.remainingDistance, -1.0f);
    ASSERT_EQ(record.corridor.PathCount(), 1);
    EXPECT_NE(record.corridor.path[0], 0u);
    EXPECT_EQ(world.mesh.GetTileByRef(record.corridor.path[0]), world.mesh.GetTileByRef(otherTile));
    EXPECT_EQ(record.corridor.pathState & kCorridorValid, 0);
    EXPECT_FLOAT_EQ(record.corridor.position.y, 0.2f);
}
