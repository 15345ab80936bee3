/*
 * Exercises the corridor functions directly on hand-made paths, then steps a crowd over grid
 * floors and checks what each update leaves in the agents' records. Each test builds its own data
 * and worlds; only the job queue is shared, made once for the suite. The crowd tests hold
 * references to agent records and read them again after later updates, so the exact number of
 * UpdateCrowd calls is part of what they check.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Tests/CrowdTestWorld.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// Corridors: splicing, corners, and the repair, shortening and re-requesting the crowd does with them.

namespace
{
class AgentCorridorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
};

// Copied into a standard vector so that the test macros can compare and print paths.
std::vector<NavMeshPolyRef> Refs(const dynamic_array<NavMeshPolyRef>& path)
{
    return std::vector<NavMeshPolyRef>(path.begin(), path.end());
}

// The polygon of the cell holding the point.
NavMeshPolyRef PolygonAt(const NavMesh& mesh, float x, float z)
{
    NavMeshQuery query(&mesh, 0);
    NavMeshPolyRef ref = 0;
    Vector3f point;
    // The tests pass cell centres, half a unit from each cell edge, so a reach of 0.1 in x and z
    // stays clear of neighbouring cells.
    query.FindNearestPoly(Vector3f(x, 0, z), Vector3f(0.1f, 1, 0.1f), QueryFilter(-1, -1), &ref, &point);
    return ref;
}
} // namespace

// The path up to the furthest polygon it shares with the list is replaced by the list up to that
// polygon. For A B C D and X Y C the shared one is C, giving X Y C followed by D. The reversed
// form reads the list from its back, so C Y X gives the same result. The returned flag reports
// that a shared polygon was found, not that the contents differ: A B with the list A stays A B and
// still returns true.
TEST_F(AgentCorridorTest, PathPrefixSplicing)
{
    enum : NavMeshPolyRef
    {
        // Starts at 1 because 0 stands for no polygon in a corridor.
        A = 1,
        B,
        C,
        D,
        X,
        Y,
        Z
    };
    struct Case
    {
        bool reversed;
        std::vector<NavMeshPolyRef> path, list, expected;
        bool changed;
    } cases[] = {
        {false, {A, B, C, D}, {X, Y, C}, {X, Y, C, D}, true},
        {true, {A, B, C, D}, {C, Y, X}, {X, Y, C, D}, true},
        {false, {A, B, C, D}, {X, Y, Z}, {A, B, C, D}, false},
        {true, {A, B, C, D}, {X, Y, Z}, {A, B, C, D}, false},
        {false, {}, {A}, {}, false},
        // The furthest shared polygon decides; the path may shrink.
        {false, {A, B, C, D}, {A, X, D}, {A, X, D}, true},
        {true, {A, B}, {A}, {A, B}, true},
        // A longer prefix grows the path.
        {false, {C, D}, {X, Y, Z, A, B, C}, {X, Y, Z, A, B, C, D}, true},
    };
    for (const Case& c : cases)
    {
        dynamic_array<NavMeshPolyRef> path(kMemAI);
        path.assign(c.path.data(), c.path.data() + c.path.size());
        const bool changed = c.reversed ? ReplacePathPrefixReversed(path, c.list.data(), int(c.list.size()))
                                        : ReplacePathPrefix(path, c.list.data(), int(c.list.size()));
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(Refs(path), c.expected);
    }
}

TEST_F(AgentCorridorTest, CornersNearTheAgentAreDroppedButAnOffMeshEntryIsKeptAndEndsTheList)
{
    CrowdTestWorld world(3, 3);
    NavMeshQuery query(&world.mesh, 64);
    AgentCorridor corridor;
    corridor.mesh = &world.mesh;
    // Around a corner: (0.5, 0.5) -> (2.5, 0.5) -> (2.5, 2.5) through the cells of row 0 and column 2.
    const NavMeshPolyRef path[] = {PolygonAt(world.mesh, 0.5f, 0.5f), PolygonAt(world.mesh, 1.5f, 0.5f),
                                   PolygonAt(world.mesh, 2.5f, 0.5f), PolygonAt(world.mesh, 2.5f, 1.5f),
                                   PolygonAt(world.mesh, 2.5f, 2.5f)};
    // The reset puts the corridor on the first polygon at the start position; the path and target
    // are then laid over it.
    ResetCorridor(corridor, path[0], Vector3f(0.5f, 0, 0.5f));
    SetCorridorPath(corridor, Vector3f(2.5f, 0, 2.5f), query, path, 5, false);
    Vector3f positions[4];
    uint8_t flags[4];
    NavMeshPolyRef polygons[4];
    int count = 0;
    FindCorridorCorners(corridor, positions, flags, polygons, &count, 4, query);
    // Must hold before the last corner is read at count - 1.
    ASSERT_GE(count, 1);
    EXPECT_EQ(flags[count - 1] & kCornerEnd, kCornerEnd);
    EXPECT_EQ(positions[count - 1], Vector3f(2.5f, 0, 2.5f));
    // Standing within 0.01 of the first corner (height ignored) drops it.
    const Vector3f first = positions[0];
    if (count > 1)
    {
        // The offset is about 0.007 along the ground, under the 0.01 limit, while the 3.0 of
        // height would exceed it if height counted.
        corridor.position = first + Vector3f(0.005f, 3.0f, 0.005f);
        int again = 0;
        FindCorridorCorners(corridor, positions, flags, polygons, &again, 4, query);
        EXPECT_EQ(again, count - 1);
    }
    const Vector3f ends[] = {Vector3f(2.5f, 0, 0.5f), Vector3f(2.5f, 0, 2.5f)};
    const uint8_t endFlags[] = {0, kCornerEnd};
    // Two legs of length 2 add up to 4. With only the first corner passed, the last flag is not
    // the end flag, so the distance is unknown and comes back infinite.
    EXPECT_FLOAT_EQ(ComputeRemainingDistance(Vector3f(0.5f, 0, 0.5f), 2, endFlags, ends, corridor), 4.0f);
    EXPECT_EQ(ComputeRemainingDistance(Vector3f(0.5f, 0, 0.5f), 1, endFlags, ends, corridor),
              std::numeric_limits<float>::infinity());
    // With no corners, the result matches the straight line to the corridor's target, from z = 1.5
    // to 2.5.
    EXPECT_FLOAT_EQ(ComputeRemainingDistance(Vector3f(2.5f, 0, 1.5f), 0, endFlags, ends, corridor), 1.0f);
}

TEST_F(AgentCorridorTest, AFilteredFirstPolygonWithNothingNearResetsAndRequestsAgainInTheSameUpdate)
{
    CrowdTestWorld world(5, 1);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 0.5f));
    world.crowd.RequestAgentDestination(agent, Vector3f(4.5f, 0, 0.5f));
    world.crowd.UpdateCrowd(0.02f);
    // No polygon passes mask 2 (the cells carry flags 1).
    world.crowd.SetAgentFilter(agent, 0x2, 0);
    world.crowd.UpdateCrowd(0.02f);
    const CrowdAgent& record = *world.crowd.GetAgent(agent);
    EXPECT_EQ(record.state, kCrowdAgentIdle);
    // A reset that finds no polygon still leaves one entry, holding 0, so the path is not empty.
    EXPECT_EQ(record.corridor.PathCount(), 1);
    EXPECT_EQ(record.corridor.path[0], 0u);
    EXPECT_EQ(record.corridor.pathState, 0);
    // It asked for its destination again, and nothing of its type is near it either.
    EXPECT_EQ(record.destinationPolygon, 0u);
    // A cleared flag shows that the repeated request was dealt with within this update and is not
    // waiting for the next.
    EXPECT_EQ(record.flags & kCrowdAgentReplan, 0);
    // Once the mask passes again it stands idle on its polygon until it is given a destination.
    world.crowd.SetAgentFilter(agent, 0x1, 0);
    world.crowd.UpdateCrowd(0.02f);
    EXPECT_NE(record.corridor.path[0], 0u);
    EXPECT_EQ(record.corridor.pathState, kCorridorValid);
    EXPECT_EQ(record.state, kCrowdAgentIdle);
}

TEST_F(AgentCorridorTest, ANinthPolygonFailingIsRepairedOnlyOnceAmongTheFirstEight)
{
    CrowdTestWorld world(20, 3);
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 1.5f), 3.5f);
    world.crowd.RequestAgentDestination(agent, Vector3f(19.5f, 0, 1.5f));
    world.crowd.UpdateCrowd(0.02f);
    const CrowdAgent& record = *world.crowd.GetAgent(agent);
    ASSERT_EQ(record.corridor.PathCount(), 20);
    const NavMeshPolyRef ninth = record.corridor.path[8];
    const NavMeshTile* tile = nullptr;
    const NavMeshPoly* poly = nullptr;
    ASSERT_EQ(world.mesh.GetTileAndPolyByRef(ninth, &tile, &poly), kNavMeshSuccess);
    // Without flags the polygon passes no include mask. The mesh is edited in place and the crowd
    // is not told, so it can only notice by checking its path.
    const_cast<NavMeshPoly*>(poly)->flags = 0;
    // The index falls as the agent walks and polygons leave the front of the path; -1 means the
    // polygon is no longer on it.
    auto indexOfNinth = [&]
    {
        for (int i = 0; i < record.corridor.PathCount(); ++i)
            if (record.corridor.path[size_t(i)] == ninth)
                return i;
        return -1;
    };
    world.crowd.UpdateCrowd(0.02f);
    EXPECT_EQ(indexOfNinth(), 8);
    // At most 400 updates, or 8 seconds of simulated time. The loop also ends if the polygon
    // vanishes early, and the check for index 7 then fails.
    for (int guard = 0; indexOfNinth() >= 8 && guard < 400; ++guard)
        world.crowd.UpdateCrowd(0.02f);
    ASSERT_EQ(indexOfNinth(), 7) << record.corridor.PathCount();
    world.crowd.UpdateCrowd(0.02f);
    EXPECT_EQ(indexOfNinth(), -1);
    // The repaired path still ends at the destination; the rows on either side leave a way round
    // the closed cell.
    EXPECT_EQ(record.corridor.LastPolygon(), PolygonAt(world.mesh, 19.5f, 1.5f));
    EXPECT_EQ(record.state, kCrowdAgentWalking);
}

TEST_F(AgentCorridorTest, TopologyIsOptimisedAfterHalfASecondOnlyOneAgentPerUpdate)
{
    CrowdTestWorld world(20, 1);
    const CrowdHandle a = world.Add(Vector3f(0.5f, 0, 0.5f), 0.01f);
    const CrowdHandle b = world.Add(Vector3f(1.5f, 0, 0.5f), 0.01f);
    // An eighth of a second is exact in binary, so the timers add up without rounding and can be
    // compared for equality.
    const float dt = 0.125f;
    world.crowd.RequestAgentDestination(a, Vector3f(19.5f, 0, 0.5f));
    world.crowd.UpdateCrowd(dt);
    // Asking one update later keeps b's timer 0.125 behind a's. After four updates they read 0.5
    // and 0.375. The fifth takes a to 0.625, above the interval, and resets it; the sixth does the
    // same for b.
    world.crowd.RequestAgentDestination(b, Vector3f(19.5f, 0, 0.5f));
    world.crowd.UpdateCrowd(dt);
    const CrowdAgent& ra = *world.crowd.GetAgent(a);
    const CrowdAgent& rb = *world.crowd.GetAgent(b);
    world.crowd.UpdateCrowd(dt);
    world.crowd.UpdateCrowd(dt);
    // Exactly 0.5 s is not yet above the interval.
    EXPECT_EQ(ra.topologyTimer, 0.5f);
    EXPECT_EQ(rb.topologyTimer, 0.375f);
    world.crowd.UpdateCrowd(dt);
    EXPECT_EQ(ra.topologyTimer, 0.0f);
    EXPECT_EQ(rb.topologyTimer, 0.5f);
    world.crowd.UpdateCrowd(dt);
    EXPECT_EQ(rb.topologyTimer, 0.0f);
    EXPECT_EQ(ra.topologyTimer, dt);

    // Two polygons never count.
    CrowdTestWorld shortWorld(2, 1);
    const CrowdHandle c = shortWorld.Add(Vector3f(0.5f, 0, 0.5f), 0.01f);
    shortWorld.crowd.RequestAgentDestination(c, Vector3f(1.5f, 0, 0.5f));
    // Eight updates make a full second, twice the interval, yet the timer of a two-polygon path
    // stays at 0.
    for (int i = 0; i < 8; ++i)
        shortWorld.crowd.UpdateCrowd(dt);
    EXPECT_EQ(shortWorld.crowd.GetAgent(c)->topologyTimer, 0.0f);
}
