/*
 * Tests how an agent learns what is around it. Agents and obstacles go into a hash grid as boxes
 * over unit cells, a box query returns their handles, and the collection step filters these by
 * priority, heading and time to contact into a short sorted list. The fixture refills its grid on
 * each collection, so tests may change agents in between. The wall cache is separate: it gathers
 * nearby mesh borders around a centre point, and the last test follows it through the updates of a
 * real crowd.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Navigation/Crowd/Steering/NeighbourCollection.h"
#include "Runtime/Navigation/Crowd/Steering/WallSegmentCache.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Tests/CrowdTestWorld.h"

#include <gtest/gtest.h>

#include <vector>

// The neighbour hash grid, the neighbour lists it feeds and the wall cache around each agent.

namespace
{
// The slot is also the agent's index in the fixture's vector, which is how a handle found in the
// grid leads back to its agent.
CrowdHandle GridAgentHandle(uint32_t slot)
{
    return MakeCrowdHandle(kCrowdHandleAgent, slot, 1);
}

// Agents in slots of their own, all active with avoidance on, and the grid they are inserted in.
struct NeighbourFixture
{
    std::vector<CrowdAgent> agents;
    std::vector<CrowdObstacle> obstacles;
    NeighbourHashGrid grid;
    float horizon = 2.0f;

    NeighbourFixture() { InitNeighbourGrid(grid, 256); }
    // The returned reference is good only until the next call, as the vector may move its agents
    // when it grows.
    CrowdAgent& Add(const Vector3f& position, uint8_t priority = 49, float maxSpeed = 1.0f)
    {
        CrowdAgent agent;
        agent.position = position;
        agent.params.radius = 0.5f;
        agent.params.maxSpeed = maxSpeed;
        agent.params.priority = priority;
        agent.params.flags = kCrowdObstacleAvoidance;
        agent.state = kCrowdAgentWalking;
        agent.flags = kCrowdAgentActive;
        agents.push_back(agent);
        return agents.back();
    }
    void Fill()
    {
        // Without this, a second call would insert the agents again and leave their old boxes in
        // the grid.
        ClearNeighbourGrid(grid);
        for (size_t i = 0; i < agents.size(); ++i)
        {
            const Vector3f& p = agents[i].position;
            // The half size of 0.5 matches the radius set in Add.
            InsertNeighbourBox(grid, GridAgentHandle(uint32_t(i)), p.x - 0.5f, p.z - 0.5f, p.x + 0.5f,
                               p.z + 0.5f);
        }
    }
    // The neighbour slots of agent i, nearest first.
    std::vector<uint32_t> Collect(size_t i)
    {
        Fill();
        CollectNeighbours(agents[i], int32_t(i),
                          NeighbourContext{&grid, agents.data(), obstacles.data(), horizon});
        std::vector<uint32_t> slots;
        for (int k = 0; k < agents[i].neighbourCount; ++k)
            slots.push_back(CrowdHandleSlot(agents[i].neighbours[k].handle));
        return slots;
    }
};
} // namespace

TEST(NeighbourGridTest, SizesBucketsFromTheItemCapacity)
{
    // The bucket count is half the power of two at or above the capacity, but at least 4: 17 goes
    // to 32 and gives 16, 5 goes to 8 and gives 4.
    struct Case
    {
        int32_t capacity;
        size_t buckets;
    } cases[] = {{0, 4}, {5, 4}, {16, 8}, {17, 16}, {64, 32}};
    for (const Case& c : cases)
    {
        NeighbourHashGrid grid;
        InitNeighbourGrid(grid, c.capacity);
        EXPECT_EQ(grid.items.size(), size_t(c.capacity));
        EXPECT_EQ(grid.buckets.size(), c.buckets) << c.capacity;
        // The bounds start inverted, low at 65535 and high at -65535, so the first insertion sets
        // both ends.
        EXPECT_EQ(grid.boundsMinX, 65535);
        EXPECT_EQ(grid.boundsMaxZ, -65535);
    }
}

TEST(NeighbourGridTest, ASingleCellIsAnsweredFromItsChainOnly)
{
    NeighbourHashGrid grid;
    InitNeighbourGrid(grid, 8); // 4 buckets: cells (0, 0) and (4, 0) share one
    InsertNeighbourBox(grid, GridAgentHandle(1), 0.2f, 0.2f, 0.8f, 0.8f);
    InsertNeighbourBox(grid, GridAgentHandle(2), 4.2f, 0.2f, 4.8f, 0.8f);
    CrowdHandle found[8];
    // Both items hang in the same bucket, so the chain has to be filtered by cell for only the
    // first to come back.
    ASSERT_EQ(QueryNeighbourBox(grid, 0.1f, 0.1f, 0.9f, 0.9f, found, 8), 1);
    EXPECT_EQ(found[0], GridAgentHandle(1));
    // Outside the cells ever used nothing is walked.
    EXPECT_EQ(QueryNeighbourBox(grid, 10.1f, 0.1f, 10.9f, 0.9f, found, 8), 0);
}

TEST(NeighbourGridTest, ABoxOfThreeByTwoCellsWalksTheSpiralInside)
{
    NeighbourHashGrid grid;
    InitNeighbourGrid(grid, 64);
    // One item per cell, slot = 10 x + z; one more item covering every cell.
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 3; ++x)
            InsertNeighbourBox(grid, GridAgentHandle(uint32_t(10 * x + z)), x + 0.5f, z + 0.5f, x + 0.5f,
                               z + 0.5f);
    // This box has an item in each of the six cells, but the query must report its handle once.
    InsertNeighbourBox(grid, GridAgentHandle(99), 0.5f, 0.5f, 2.5f, 1.5f);
    CrowdHandle found[16];
    const int n = QueryNeighbourBox(grid, 0.5f, 0.5f, 2.5f, 1.5f, found, 16);
    // Centre (1, 0), a walk of 9 cells: +x, +z, -x, -x, -z, -z, +x, +x; the three at z = -1 are skipped.
    // In a cell the later insertion heads the chain.
    const std::vector<uint32_t> expected = {99, 10, 20, 21, 11, 1, 0};
    // The walk visits (1,0), (2,0), (2,1), (1,1), (0,1) and (0,0), which gives 10, 20, 21, 11, 1
    // and 0 behind the covering item 99.
    ASSERT_EQ(n, int(expected.size()));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(CrowdHandleSlot(found[i]), expected[size_t(i)]) << i;
    // The walk ends as soon as the room is full.
    EXPECT_EQ(QueryNeighbourBox(grid, 0.5f, 0.5f, 2.5f, 1.5f, found, 3), 3);
    EXPECT_EQ(CrowdHandleSlot(found[2]), 20u);
}

TEST(NeighbourGridTest, InsertionStopsSilentlyWhenTheItemsRunOut)
{
    NeighbourHashGrid grid;
    InitNeighbourGrid(grid, 3);
    // Cells are filled in order until the items run out, so (1, 1) is the one left out. The box
    // stays in the grid for the other three.
    InsertNeighbourBox(grid, GridAgentHandle(1), 0.5f, 0.5f, 1.5f, 1.5f); // 4 cells, room for 3
    InsertNeighbourBox(grid, GridAgentHandle(2), 5.5f, 5.5f, 5.5f, 5.5f);
    EXPECT_EQ(grid.itemCount, 3);
    CrowdHandle found[4];
    EXPECT_EQ(QueryNeighbourBox(grid, 1.2f, 1.2f, 1.4f, 1.4f, found, 4), 0); // the fourth cell
    // The second box found no free item, so it cannot be found anywhere.
    EXPECT_EQ(QueryNeighbourBox(grid, 5.2f, 5.2f, 5.8f, 5.8f, found, 4), 0);
    EXPECT_EQ(QueryNeighbourBox(grid, 0.2f, 0.2f, 0.4f, 0.4f, found, 4), 1);
}

TEST(NeighbourCollectionTest, PrioritiesDecideWhoListsWhom)
{
    // An agent lists those whose priority number is at least its own. Agent 0 with 50 skips the
    // 40, while agent 3 with 60 has nobody to list.
    NeighbourFixture f;
    f.Add(Vector3f(0, 0, 0), 50);
    f.Add(Vector3f(1.5f, 0, 0), 40);  // lower
    f.Add(Vector3f(-1.5f, 0, 0), 50); // equal
    f.Add(Vector3f(0, 0, 1.2f), 60);  // higher
    EXPECT_EQ(f.Collect(0), (std::vector<uint32_t>{3, 2}));
    // Nearest first: 1.5, then about 1.92, then 3.0 units. The last is (3.0 - 1.0) / 1 = 2.0
    // seconds away, just on the horizon.
    EXPECT_EQ(f.Collect(1), (std::vector<uint32_t>{0, 3, 2}));
    EXPECT_EQ(f.Collect(2), (std::vector<uint32_t>{0, 3}));
    EXPECT_TRUE(f.Collect(3).empty());
}

TEST(NeighbourCollectionTest, TimeToContactAtTheHorizonCountsBeyondItDoesNot)
{
    // (distance - both radii) / (max speed 1 + its speed 0): 2 at 3 units, 2.1 at 3.1 units.
    NeighbourFixture f;
    f.Add(Vector3f(0.5f, 0, 0.5f));
    f.Add(Vector3f(3.5f, 0, 0.5f));
    f.Add(Vector3f(0.5f, 0, 3.6f));
    ASSERT_EQ(f.Collect(0), (std::vector<uint32_t>{1}));
    EXPECT_FLOAT_EQ(f.agents[0].neighbours[0].timeToContact, 2.0f);
}

TEST(NeighbourCollectionTest, AMovingAgentDropsThoseClearlyBehindIt)
{
    NeighbourFixture f;
    f.Add(Vector3f(0, 0, 0));
    f.Add(Vector3f(-1.5f, 0, 0)); // 1.5 behind, beyond both radii
    f.Add(Vector3f(-0.8f, 0, 0)); // behind, but within both radii
    f.Add(Vector3f(1.5f, 0, 0));
    EXPECT_EQ(f.Collect(0).size(), 3u); // standing: all around
    // The heading comes from the desired velocity, not from the actual one. Agent 1 drops out,
    // while agent 2 is also behind but overlaps and must stay listed.
    f.agents[0].desiredVelocity = Vector3f(0.2f, 0, 0);
    EXPECT_EQ(f.Collect(0), (std::vector<uint32_t>{2, 3}));
    // Below 0.1 the desired velocity gives no heading.
    f.agents[0].desiredVelocity = Vector3f(0.09f, 0, 0);
    EXPECT_EQ(f.Collect(0).size(), 3u);
}

TEST(NeighbourCollectionTest, KeepsTheEightSoonestAndSkipsLinksAndUnavoidingAgents)
{
    NeighbourFixture f;
    // At speed 3.5 even the farthest agent, 4 units away, is (4 - 1) / 3.5 = 0.86 seconds off. All
    // ten are inside the horizon, so only the limit of eight drops slots 1 and 2.
    f.Add(Vector3f(0, 0, 0), 49, 3.5f);
    for (int i = 1; i <= 10; ++i)
        f.Add(Vector3f(0.3f * float(11 - i) + 1.0f, 0, 0));
    const std::vector<uint32_t> slots = f.Collect(0);
    EXPECT_EQ(slots, (std::vector<uint32_t>{10, 9, 8, 7, 6, 5, 4, 3}));
    for (int k = 1; k < f.agents[0].neighbourCount; ++k)
        EXPECT_LE(f.agents[0].neighbours[k - 1].timeToContact, f.agents[0].neighbours[k].timeToContact);

    // It is the collecting agent itself that is on a link. The eight neighbours of the call before
    // must be gone, not merely left unrefreshed.
    f.agents[0].state = kCrowdAgentOnLink;
    EXPECT_TRUE(f.Collect(0).empty());
    f.agents[0].state = kCrowdAgentWalking;
    f.agents[0].params.flags = 0;
    EXPECT_TRUE(f.Collect(0).empty());
}

TEST(NeighbourCollectionTest, ReportsAHandleOfUnknownKind)
{
    NeighbourFixture f;
    f.Add(Vector3f(0, 0, 0));
    f.Fill();
    // Inserted after Fill and collected directly, because Collect would refill the grid and lose
    // this entry.
    InsertNeighbourBox(f.grid, MakeCrowdHandle(5, 0, 1), -0.5f, -0.5f, 0.5f, 0.5f);
    LogCapture log;
    CollectNeighbours(f.agents[0], 0, NeighbourContext{&f.grid, f.agents.data(), nullptr, f.horizon});
    // The grid also returns the agent's own handle, which does not count as a neighbour.
    EXPECT_EQ(f.agents[0].neighbourCount, 0);
    EXPECT_TRUE(log.Contains("CollectNeighbourObstacles. Unknown neighbour type 5", kLogModeError));
}

TEST(NeighbourCollectionTest, ObstaclesAreListedWithTheirFootprintAsRadius)
{
    NeighbourFixture f;
    f.Add(Vector3f(0, 0, 0));
    CrowdObstacle obstacle;
    obstacle.shape = kCrowdObstacleBox;
    obstacle.position = Vector3f(3.5f, 0, 0);
    // The radius is the half diagonal in x and z: the root of 0.36 + 0.64 is 1. The height of 1
    // plays no part.
    obstacle.boundsExtents = Vector3f(0.6f, 1, 0.8f); // radius 1
    f.obstacles.push_back(obstacle);
    f.Fill();
    InsertNeighbourBox(f.grid, MakeCrowdHandle(kCrowdHandleObstacle, 0, 1), 2.9f, -0.8f, 4.1f, 0.8f);
    CollectNeighbours(f.agents[0], 0,
                      NeighbourContext{&f.grid, f.agents.data(), f.obstacles.data(), f.horizon});
    ASSERT_EQ(f.agents[0].neighbourCount, 1);
    EXPECT_EQ(CrowdHandleKindOf(f.agents[0].neighbours[0].handle), kCrowdHandleObstacle);
    EXPECT_FLOAT_EQ(f.agents[0].neighbours[0].timeToContact, 2.0f); // (3.5 - 1 - 0.5) / 1
}

TEST(WallSegmentCacheTest, HoldsTheEightNearestWallsInOrder)
{
    CrowdTestWorld world(10, 1);
    const QueryFilter filter(-1, 0);
    NavMeshQuery query(nullptr, 0);
    ASSERT_FALSE(NavMeshStatusFailed(query.Init(&world.mesh, 256)));
    NavMeshPolyRef polygon = 0;
    Vector3f at(5.5f, 0, 0.5f);
    // The point is both input and output, so from here on it is the position on the mesh.
    query.FindNearestPoly(at, Vector3f(1, 1, 1), filter, &polygon, &at);
    ASSERT_NE(polygon, 0u);
    WallSegmentCache cache;
    RefreshWallCache(cache, polygon, at, query, filter, 3.0f);
    // Within 3 units there are more walls than eight: two at the own cell, four at the cells next
    // to it and more beyond. The cache keeps the nearest.
    ASSERT_EQ(cache.count, 8);
    EXPECT_EQ(cache.polygon, polygon);
    EXPECT_EQ(cache.centre, at);
    EXPECT_FLOAT_EQ(cache.segments[0].distanceSq, 0.25f); // the sides of its own cell
    EXPECT_FLOAT_EQ(cache.segments[1].distanceSq, 0.25f);
    for (int i = 1; i < cache.count; ++i)
        EXPECT_LE(cache.segments[i - 1].distanceSq, cache.segments[i].distanceSq);
    // Openings between cells are no walls: every segment runs along x.
    for (int i = 0; i < cache.count; ++i)
        EXPECT_EQ(cache.segments[i].p.z, cache.segments[i].q.z);

    // Polygon 0 empties the cache. The centre at FLT_MAX is far from any real position, so the
    // next distance check counts as a move.
    RefreshWallCache(cache, 0, at, query, filter, 3.0f);
    EXPECT_EQ(cache.count, 0);
    EXPECT_EQ(cache.polygon, 0u);
    EXPECT_EQ(cache.centre.x, FLT_MAX);
}

TEST(WallSegmentCacheTest, TheCrowdRefreshesItOnlyAfterAMoveAndEmptiesItNearTheGoal)
{
    // The job queue has to exist before the world and outlast it; the inner block ends the world's
    // life before the queue is destroyed.
    CreateJobSystemQueue();
    {
        CrowdTestWorld world(30, 1);
        CrowdAgentParams params;
        params.maxSpeed = 2.0f;
        params.flags = kCrowdObstacleAvoidance | kCrowdAutoBraking;
        const CrowdHandle handle = world.crowd.AddAgent(Vector3f(0.5f, 0, 0.5f), 0xFFFFFFFFu, 0, params);
        ASSERT_TRUE(world.crowd.RequestAgentDestination(handle, Vector3f(20.5f, 0, 0.5f)));
        world.crowd.UpdateCrowd(0.05f);
        // 0.5 + 0.5 * 2.0 * 2.0 = 2.5 units, from the radius, the horizon of 2 and the top speed
        // of 2.
        const float range = 0.5f + 0.5f * 2.0f * 2.0f; // radius + half the horizon's run
        int refreshes = 0;
        bool emptiedNearGoal = false;
        // The limit of 800 only keeps a stuck agent from looping forever; the walk itself needs
        // about 200 updates.
        for (int update = 0; update < 800 && world.crowd.AgentHasPath(handle); ++update)
        {
            // Stage 2 sees the agent as the previous update left it.
            const CrowdAgent& agent = *world.crowd.GetAgent(handle);
            // These are copies because the update below changes the agent behind the reference.
            const Vector3f position = agent.position;
            const Vector3f centre = agent.walls.centre;
            const NavMeshPolyRef cachedPolygon = agent.walls.polygon;
            const NavMeshPolyRef polygon = agent.corridor.FirstPolygon();
            const bool goalCorner = agent.cornerCount > 0 && (agent.cornerFlags[0] & kCornerEnd) != 0;
            const float toGoal = Magnitude(agent.cornerPositions[0] - position);
            world.crowd.UpdateCrowd(0.05f);
            const WallSegmentCache& walls = agent.walls;
            if (goalCorner && toGoal < range)
            {
                EXPECT_EQ(walls.count, 0) << update;
                emptiedNearGoal = true;
                continue;
            }
            // A move counts from a quarter of the range: 2.5 / 4 = 0.625 units, compared as
            // squares.
            const bool moved = SqrMagnitude(centre - position) > range * range / 16.0f;
            // A refresh sets the centre to the current position, so a changed centre shows that
            // one took place.
            const bool refreshed = !(walls.centre == centre);
            EXPECT_EQ(refreshed, moved || cachedPolygon != polygon) << update;
            refreshes += refreshed ? 1 : 0;
        }
        EXPECT_TRUE(emptiedNearGoal);
        // 20 units at 0.1 per update: a refresh for each cell entered or 0.625 walked, not every update.
        EXPECT_GT(refreshes, 20);
        EXPECT_LT(refreshes, 100);
    }
    DestroyJobSystemQueue();
}
