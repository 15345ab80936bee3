/*
 * Follows a destination request from the call that makes it to the corridor it produces. A request
 * is projected onto the mesh and queued, then UpdateCrowd feeds the queue to a search that spends
 * a limited number of iterations per update. The finished path is merged into the agent's
 * corridor, which may have changed meanwhile. The last test drives the PathRequestRunner directly,
 * without a crowd.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Tests/CrowdTestWorld.h"

#include <gtest/gtest.h>

// Destination requests, the request queue and the sliced search that serves it.

namespace
{
class CrowdPathRequestTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
};
} // namespace

TEST_F(CrowdPathRequestTest, TwoRequestsInOneFrameKeepOneEntryWithTheLastPolygon)
{
    CrowdTestWorld world(5, 5);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 0.5f));
    ASSERT_TRUE(world.crowd.RequestAgentDestination(agent, Vector3f(4.5f, 0, 4.5f)));
    const NavMeshPolyRef first = world.crowd.GetAgent(agent)->destinationPolygon;
    ASSERT_TRUE(world.crowd.RequestAgentDestination(agent, Vector3f(3.5f, 0, 4.5f)));
    // The second request overwrites the first in place, so repeated requests from one agent do not
    // lengthen the queue.
    EXPECT_EQ(world.crowd.GetPathRequestQueueLength(), 1);
    const CrowdAgent& record = *world.crowd.GetAgent(agent);
    // The destination polygon changes at once, while the reported destination lags behind until an
    // update starts the search.
    EXPECT_NE(record.destinationPolygon, first);
    // The projected destination keeps its first value until the search starts.
    EXPECT_EQ(world.crowd.GetAgentDestination(agent), Vector3f(4.5f, 0, 4.5f));
    world.crowd.UpdateCrowd(0.02f);
    EXPECT_EQ(record.corridor.LastPolygon(), record.destinationPolygon);
    EXPECT_EQ(world.crowd.GetAgentDestination(agent), Vector3f(3.5f, 0, 4.5f));
    // A target nowhere near the mesh is refused and the path stays.
    EXPECT_FALSE(world.crowd.RequestAgentDestination(agent, Vector3f(3.5f, 0, 90)));
    // A refused request still clears the destination polygon, yet the corridor from the earlier
    // request stays usable.
    EXPECT_EQ(record.destinationPolygon, 0u);
    EXPECT_GT(record.corridor.PathCount(), 1);
}

TEST_F(CrowdPathRequestTest, ATargetOnThePathsLastPolygonMovesWithoutASearch)
{
    CrowdTestWorld world(5, 1);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 0.5f));
    world.crowd.RequestAgentDestination(agent, Vector3f(4.2f, 0, 0.5f));
    world.crowd.UpdateCrowd(0.02f);
    const CrowdAgent& record = *world.crowd.GetAgent(agent);
    ASSERT_EQ(record.corridor.PathCount(), 5);
    // Both 4.2 and 4.8 lie in the cell from x = 4 to 5, already the last of the five polygons, so
    // only the target point has to move. The remaining distance is reset to -1 because the old
    // value no longer fits.
    ASSERT_TRUE(world.crowd.RequestAgentDestination(agent, Vector3f(4.8f, 0, 0.5f)));
    EXPECT_EQ(world.crowd.GetPathRequestQueueLength(), 0);
    EXPECT_EQ(record.requestState, kCrowdRequestNone);
    EXPECT_FLOAT_EQ(record.corridor.target.x, 4.8f);
    EXPECT_EQ(record.remainingDistance, -1.0f);
}

TEST_F(CrowdPathRequestTest, ABudgetOf100ServesA250IterationSearchOverThreeUpdatesAndHoldsTheQueue)
{
    // One row of 250 cells: the search expands one polygon per iteration.
    CrowdTestWorld world(250, 1, 100);
    const CrowdHandle far = world.Add(Vector3f(0.5f, 0, 0.5f));
    const CrowdHandle behind = world.Add(Vector3f(1.5f, 0, 0.5f));
    world.crowd.RequestAgentDestination(far, Vector3f(249.5f, 0, 0.5f));
    world.crowd.RequestAgentDestination(behind, Vector3f(3.5f, 0, 0.5f));
    world.crowd.UpdateCrowd(0.02f);
    const CrowdAgent& farRecord = *world.crowd.GetAgent(far);
    const CrowdAgent& behindRecord = *world.crowd.GetAgent(behind);
    EXPECT_EQ(farRecord.requestState, kCrowdRequestSearching);
    // Until the search is done the corridor holds just the agent's own polygon; no partial path is
    // handed over.
    EXPECT_EQ(farRecord.corridor.PathCount(), 1);
    // The second request needs only a few iterations but still waits, since the running search is
    // finished before the next entry is taken.
    EXPECT_EQ(behindRecord.requestState, kCrowdRequestQueued);
    world.crowd.UpdateCrowd(0.02f);
    EXPECT_EQ(farRecord.requestState, kCrowdRequestSearching);
    EXPECT_EQ(behindRecord.requestState, kCrowdRequestQueued);
    world.crowd.UpdateCrowd(0.02f);
    EXPECT_EQ(farRecord.requestState, kCrowdRequestNone);
    EXPECT_EQ(farRecord.corridor.PathCount(), 250);
    EXPECT_EQ(farRecord.corridor.pathState, kCorridorValid);
}

TEST_F(CrowdPathRequestTest, ANeighbourPolygonIsPutInFrontOfTheFoundPath)
{
    CrowdTestWorld world(250, 1, 100);
    const CrowdHandle agent = world.Add(Vector3f(1.5f, 0, 0.5f));
    // Roughly 200 cells at 100 iterations per update keep the search running past the first
    // update, which leaves time to displace the agent.
    world.crowd.RequestAgentDestination(agent, Vector3f(200.5f, 0, 0.5f));
    world.crowd.UpdateCrowd(0.02f);
    const CrowdAgent& record = *world.crowd.GetAgent(agent);
    const NavMeshPolyRef start = record.corridor.FirstPolygon();
    // Pushed back one cell while its search runs.
    world.crowd.MoveAgentTo(agent, 0, Vector3f(0.5f, 0, 0.5f));
    // The move has put the new polygon in front of the old one. The search still runs from the old
    // start, so its result has to be joined to this corridor.
    ASSERT_EQ(record.corridor.PathCount(), 2);
    const NavMeshPolyRef pushedTo = record.corridor.FirstPolygon();
    EXPECT_NE(pushedTo, start);
    world.crowd.UpdateCrowd(0.02f);
    world.crowd.UpdateCrowd(0.02f);
    ASSERT_EQ(record.requestState, kCrowdRequestNone);
    // Three or more polygons prove that the found path arrived, because the displaced corridor
    // alone had two. Its first two entries must remain connected neighbours.
    ASSERT_GE(record.corridor.PathCount(), 3);
    EXPECT_EQ(record.corridor.path[0], pushedTo);
    EXPECT_EQ(record.corridor.path[1], start);
}

TEST_F(CrowdPathRequestTest, TheRunnerDropsAnUntakenResultAndMarksOutOfNodesPaths)
{
    CrowdTestWorld world(250, 1);
    NavMeshQuery query(&world.mesh, 64);
    NavMeshPolyRef from = 0, to = 0;
    Vector3f a, b;
    const QueryFilter filter(-1, -1);
    query.FindNearestPoly(Vector3f(0.5f, 0, 0.5f), Vector3f(1, 1, 1), filter, &from, &a);
    query.FindNearestPoly(Vector3f(9.5f, 0, 0.5f), Vector3f(1, 1, 1), filter, &to, &b);

    PathRequestRunner runner;
    ASSERT_TRUE(runner.Init(&world.mesh, 4096, 32));
    const uint32_t id = runner.StartPathRequest(from, to, a, b, filter);
    EXPECT_EQ(id, 1u);
    // The runner handles one request at a time; while it is busy, a new one gets the ID 0, which
    // means refused.
    EXPECT_EQ(runner.StartPathRequest(from, to, a, b, filter), 0u);
    int used = 0;
    runner.UpdatePathRequest(100, &used);
    EXPECT_TRUE(NavMeshStatusSucceeded(runner.GetStatus()));
    // A finished result is kept for two further updates in case someone collects it. The third
    // drops it and frees the runner, after which the old ID no longer fetches anything.
    runner.UpdatePathRequest(100, &used);
    runner.UpdatePathRequest(100, &used);
    EXPECT_EQ(runner.GetRequestID(), id);
    runner.UpdatePathRequest(100, &used);
    EXPECT_EQ(runner.GetRequestID(), 0u);
    NavMeshPolyRef buffer[32];
    int count = 0;
    Vector3f end;
    uint32_t version = 7;
    EXPECT_EQ(runner.TakePathResult(id, buffer, &count, &end, &version, 32), kNavMeshFailure);

    // Eight nodes cannot reach 9 cells away: a partial path that must be looked at again.
    PathRequestRunner small;
    // The start and target cells are ten polygons apart counting both ends, more than eight nodes
    // can hold, so the search ends successfully but with the out-of-nodes detail set.
    ASSERT_TRUE(small.Init(&world.mesh, 8, 32));
    const uint32_t next = small.StartPathRequest(from, to, a, b, filter);
    small.UpdatePathRequest(100, &used);
    ASSERT_TRUE(NavMeshStatusSucceeded(small.GetStatus()));
    ASSERT_TRUE(NavMeshStatusDetail(small.GetStatus(), kNavMeshOutOfNodes));
    EXPECT_EQ(small.TakePathResult(next, buffer, &count, &end, &version, 32), kNavMeshSuccess);
    // Version 0 makes the corridor that receives this path count as outdated, which is how a
    // partial path gets examined again.
    EXPECT_EQ(version, 0u);
    EXPECT_GT(count, 0);
    // Taking the result releases the runner immediately, without the waiting updates seen above.
    EXPECT_EQ(small.GetRequestID(), 0u);
}
