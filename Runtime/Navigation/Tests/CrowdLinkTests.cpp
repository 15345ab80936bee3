#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Tests/CrowdTestWorld.h"

#include <gtest/gtest.h>

// Crossing off-mesh connections: two rows of five unit cells, x 0..5 and x 8..13, joined by a link of
// length 4 from (4.5, 0, 0.5) to (8.5, 0, 0.5).

namespace
{
class CrowdLinkTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
};

struct LinkWorld : CrowdTestWorld
{
    // Tile (2, 0) of its own surface, placed back by 2: the two tiles are no grid neighbours.
    std::vector<uint8_t> farTile = MakeGridTile(2, 0, 5, 1, 1, 0, true);
    NavMeshPolyRef farRef = 0;
    NavMeshPolyRef link = 0;

    LinkWorld() : CrowdTestWorld(5, 1)
    {
        NavMeshBuildSettings settings;
        settings.cellSize = 0.25f;
        settings.tileSize = 20; // tiles of 5 units
        const int32_t surface = mesh.AddSurface(1, settings, Vector3f(-2, 0, 0), Quaternionf(0, 0, 0, 1));
        mesh.AddTile(farTile.data(), int32_t(farTile.size()), 0, surface, &farRef);
        OffMeshConnectionParams params{};
        params.start = Vector3f(4.5f, 0, 0.5f);
        params.end = Vector3f(8.5f, 0, 0.5f);
        params.up = Vector3f(0, 1, 0);
        params.costModifier = -1;
        params.bidirectional = 1;
        params.flags = 1;
        link = mesh.AddOffMeshConnection(params, 0.5f, 1.0f);
        crowd.InitQueries(&mesh, nullptr, 4096);
    }
    // Updates until the agent is on the link; the number of updates, -1 when it never gets there.
    int RunUntilOnLink(CrowdHandle agent, float dt, int maxUpdates)
    {
        for (int update = 1; update <= maxUpdates; ++update)
        {
            crowd.UpdateCrowd(dt);
            if (crowd.GetAgent(agent)->state == kCrowdAgentOnLink)
                return update;
        }
        return -1;
    }
};
} // namespace

TEST_F(CrowdLinkTest, ALinkOfLengthFourIsPastItsStartInTheSixthUpdateAndLeftInThe35th)
{
    LinkWorld world;
    ASSERT_NE(world.link, 0u);
    const CrowdHandle agent = world.Add(Vector3f(2.5f, 0, 0.5f));
    ASSERT_TRUE(world.crowd.RequestAgentDestination(agent, Vector3f(11.5f, 0, 0.5f)));
    const float dt = 1.0f / 60.0f;
    ASSERT_GT(world.RunUntilOnLink(agent, dt, 200), 0);
    const LinkTraversal& traversal = *world.crowd.GetLinkTraversal(agent);
    EXPECT_EQ(traversal.link, world.link);
    EXPECT_FLOAT_EQ(traversal.length, 4.0f);
    EXPECT_TRUE(world.crowd.AgentHasPath(agent));
    EXPECT_EQ(world.crowd.GetAgent(agent)->cornerCount, 0);
    // The update in which the traversal began counted as the first.
    int update = 1;
    for (; update < 5; ++update)
        world.crowd.UpdateCrowd(dt);
    EXPECT_LT(traversal.travelled, 0.6f);
    world.crowd.UpdateCrowd(dt);
    ++update;
    EXPECT_GT(traversal.travelled, 0.6f);
    for (; update < 34; ++update)
        world.crowd.UpdateCrowd(dt);
    EXPECT_EQ(world.crowd.GetAgent(agent)->state, kCrowdAgentOnLink);
    world.crowd.UpdateCrowd(dt);
    const CrowdAgent& record = *world.crowd.GetAgent(agent);
    EXPECT_EQ(record.state, kCrowdAgentWalking);
    EXPECT_EQ(world.crowd.GetLinkTraversal(agent)->link, 0u);
    EXPECT_GT(record.position.x, 8.4f);
    EXPECT_EQ(world.mesh.GetTileByRef(record.corridor.FirstPolygon()), world.mesh.GetTileByRef(world.farRef));
    ASSERT_GT(world.RunUntilIdle(agent, dt, 200), 0);
    EXPECT_LT(Magnitude(world.crowd.GetAgent(agent)->position - Vector3f(11.5f, 0, 0.5f)), 0.1f);
}

TEST_F(CrowdLinkTest, TheSecondAgentAtOneEntryWaitsUntilTheFirstHasCrossed)
{
    LinkWorld world;
    const CrowdHandle first = world.Add(Vector3f(3.5f, 0, 0.5f));
    const CrowdHandle second = world.Add(Vector3f(3.5f, 0, 0.5f));
    world.crowd.RequestAgentDestination(first, Vector3f(11.5f, 0, 0.5f));
    world.crowd.RequestAgentDestination(second, Vector3f(11.5f, 0, 0.5f));
    const float dt = 1.0f / 60.0f;
    ASSERT_GT(world.RunUntilOnLink(first, dt, 200), 0);
    EXPECT_EQ(world.crowd.GetAgent(second)->state, kCrowdAgentWaitingAtLink);
    // Waiting, it is not steered on.
    world.crowd.UpdateCrowd(dt);
    EXPECT_EQ(world.crowd.GetAgent(second)->state, kCrowdAgentWaitingAtLink);
    EXPECT_EQ(world.crowd.GetAgent(second)->desiredSpeed, 0.0f);
    ASSERT_GT(world.RunUntilOnLink(second, dt, 200), 0);
    EXPECT_EQ(world.crowd.GetAgent(first)->state, kCrowdAgentWalking);
}

TEST_F(CrowdLinkTest, AFastApproachTriggersFartherThanTheReach)
{
    LinkWorld world;
    const CrowdHandle agent = world.Add(Vector3f(0.5f, 0, 0.5f), 120.0f);
    world.crowd.RequestAgentDestination(agent, Vector3f(11.5f, 0, 0.5f));
    // Speeds 30, 60, 90: the third update ends 1.3 from the entry with 2.7 units to go in a step.
    const float dt = 0.03f;
    for (int i = 0; i < 2; ++i)
        world.crowd.UpdateCrowd(dt);
    EXPECT_EQ(world.crowd.GetLinkTraversal(agent)->approachStart, Vector3f(0, 0, 0));
    // At 7.2 units a step it crosses the whole link within the update that triggered it.
    world.crowd.UpdateCrowd(dt);
    EXPECT_NEAR(world.crowd.GetLinkTraversal(agent)->approachStart.x, 3.2f, 1e-4f);
    EXPECT_GT(Magnitude(world.crowd.GetLinkTraversal(agent)->approachStart - Vector3f(4.5f, 0, 0.5f)),
              1.125f);
    EXPECT_EQ(world.mesh.GetTileByRef(world.crowd.GetAgent(agent)->corridor.FirstPolygon()),
              world.mesh.GetTileByRef(world.farRef));
}

TEST_F(CrowdLinkTest, AStoppedAgentStaysOnTheLinkAndGoesOnWhenResumed)
{
    LinkWorld world;
    const CrowdHandle agent = world.Add(Vector3f(3.5f, 0, 0.5f));
    world.crowd.RequestAgentDestination(agent, Vector3f(11.5f, 0, 0.5f));
    ASSERT_GT(world.RunUntilOnLink(agent, 0.02f, 200), 0);
    world.crowd.SetAgentStopped(agent, true);
    const Vector3f at = world.crowd.GetAgent(agent)->position;
    for (int i = 0; i < 100; ++i)
        world.crowd.UpdateCrowd(0.02f);
    EXPECT_EQ(world.crowd.GetAgent(agent)->state, kCrowdAgentOnLink);
    EXPECT_EQ(world.crowd.GetAgent(agent)->position, at);
    world.crowd.SetAgentStopped(agent, false);
    ASSERT_GT(world.RunUntilIdle(agent, 0.02f, 400), 0);
    EXPECT_LT(Magnitude(world.crowd.GetAgent(agent)->position - Vector3f(11.5f, 0, 0.5f)), 0.1f);
}

TEST_F(CrowdLinkTest, RemovingAnAgentOnALinkFreesTheLink)
{
    LinkWorld world;
    const CrowdHandle first = world.Add(Vector3f(3.5f, 0, 0.5f));
    const CrowdHandle second = world.Add(Vector3f(3.5f, 0, 0.5f));
    world.crowd.RequestAgentDestination(first, Vector3f(11.5f, 0, 0.5f));
    world.crowd.RequestAgentDestination(second, Vector3f(11.5f, 0, 0.5f));
    ASSERT_GT(world.RunUntilOnLink(first, 0.02f, 200), 0);
    world.crowd.SetAgentStopped(first, true);
    world.crowd.RemoveAgent(first);
    EXPECT_GT(world.RunUntilOnLink(second, 0.02f, 3), 0);
}

TEST_F(CrowdLinkTest, AnEntryCornerAtTheAgentIsKeptAndEndsTheCorners)
{
    LinkWorld world;
    NavMeshQuery query(&world.mesh, 256);
    const QueryFilter filter(-1, -1);
    NavMeshPolyRef from = 0, to = 0;
    Vector3f a, b;
    query.FindNearestPoly(Vector3f(4.5f, 0, 0.5f), Vector3f(0.1f, 1, 0.1f), filter, &from, &a);
    query.FindNearestPoly(Vector3f(11.5f, 0, 0.5f), Vector3f(0.1f, 1, 0.1f), filter, &to, &b);
    query.StartFindPath(from, to, a, b, filter);
    query.StepFindPath(1000, nullptr);
    int count = 0;
    query.FinishFindPath(&count);
    NavMeshPolyRef path[16];
    query.CopyFoundPath(path, &count, 16);
    ASSERT_GE(count, 3);
    ASSERT_EQ(path[1], world.link);

    AgentCorridor corridor;
    corridor.mesh = &world.mesh;
    ResetCorridor(corridor, from, Vector3f(4.495f, 0, 0.5f));
    SetCorridorPath(corridor, b, query, path, count, false);
    Vector3f positions[4];
    uint8_t flags[4];
    NavMeshPolyRef polygons[4];
    int corners = 0;
    FindCorridorCorners(corridor, positions, flags, polygons, &corners, 4, query);
    ASSERT_EQ(corners, 1);
    EXPECT_EQ(flags[0] & kCornerOffMeshEntry, kCornerOffMeshEntry);
    EXPECT_EQ(polygons[0], world.link);
    EXPECT_EQ(positions[0], Vector3f(4.5f, 0, 0.5f));
}

namespace
{
// A link of length 0 across a seam: the far surface (x 5..10, its ground 0.05 lower) touches the near
// row at x = 5 without being stitched to it, and the link enters at the near row's edge point (5, 0, 0.5)
// and leaves at that same point onto the far surface.
struct SeamWorld : CrowdTestWorld
{
    std::vector<uint8_t> farTile = MakeGridTile(2, 0, 5, 1, 1, -0.05f, true);
    NavMeshPolyRef farRef = 0;
    NavMeshPolyRef link = 0;

    SeamWorld() : CrowdTestWorld(5, 1)
    {
        // The exit point lies on the near row too, so its end is attached while only the far surface
        // is there; the raised entry reaches the near row, nearer than the far one, once that comes back.
        const int32_t nearSurface = int32_t(mesh.GetTileByRef(tileRef)->surfaceID);
        mesh.RemoveTile(tileRef, nearSurface, nullptr, nullptr);
        NavMeshBuildSettings settings;
        settings.cellSize = 0.25f;
        settings.tileSize = 20;
        const int32_t surface = mesh.AddSurface(1, settings, Vector3f(-5, 0, 0), Quaternionf(0, 0, 0, 1));
        mesh.AddTile(farTile.data(), int32_t(farTile.size()), 0, surface, &farRef);
        OffMeshConnectionParams params{};
        params.start = Vector3f(5, 0.3f, 0.5f);
        params.end = Vector3f(5, 0, 0.5f);
        params.up = Vector3f(0, 1, 0);
        params.costModifier = -1;
        params.flags = 1;
        link = mesh.AddOffMeshConnection(params, 0.5f, 0.2f);
        mesh.AddTile(tile.data(), int32_t(tile.size()), 0, nearSurface, &tileRef);
        crowd.InitQueries(&mesh, nullptr, 4096);
    }
};
} // namespace

TEST_F(CrowdLinkTest, ALinkOfLengthZeroEndsInTheUpdateItBeganOnTheCorridorAtItsEnd)
{
    SeamWorld world;
    ASSERT_NE(world.link, 0u);
    const OffMeshConnection& connection = *world.mesh.GetOffMeshConnection(world.link);
    ASSERT_EQ(world.mesh.GetTileByRef(connection.ends[0].connectedPolygon),
              world.mesh.GetTileByRef(world.tileRef));
    ASSERT_EQ(world.mesh.GetTileByRef(connection.ends[1].connectedPolygon),
              world.mesh.GetTileByRef(world.farRef));
    ASSERT_EQ(connection.ends[0].segmentStart, connection.ends[1].position);

    const CrowdHandle agent = world.Add(Vector3f(2.5f, 0, 0.5f));
    ASSERT_TRUE(world.crowd.RequestAgentDestination(agent, Vector3f(7.5f, -0.05f, 0.5f)));
    const float dt = 1.0f / 60.0f;
    const NavMeshTile* farTile = world.mesh.GetTileByRef(world.farRef);
    int update = 1;
    for (; update <= 200; ++update)
    {
        world.crowd.UpdateCrowd(dt);
        ASSERT_NE(world.crowd.GetAgent(agent)->state, kCrowdAgentOnLink) << "update " << update;
        if (world.crowd.GetLinkTraversal(agent)->approachStart != Vector3f(0, 0, 0))
            break;
    }
    ASSERT_LE(update, 200) << "the link was never taken";
    // Begun and ended in this update: the link is free and the agent walks on the far surface, placed at
    // the link end rather than beyond it or at a non-finite point (the corridor move keeps the end's
    // height, as it only follows x and z).
    const CrowdAgent& record = *world.crowd.GetAgent(agent);
    const LinkTraversal& traversal = *world.crowd.GetLinkTraversal(agent);
    EXPECT_EQ(traversal.link, 0u);
    EXPECT_EQ(traversal.length, 0.0f);
    EXPECT_EQ(record.state, kCrowdAgentWalking);
    EXPECT_EQ(world.mesh.GetTileByRef(record.corridor.FirstPolygon()), farTile);
    EXPECT_EQ(record.position, Vector3f(5, 0, 0.5f));
    EXPECT_EQ(record.position, record.corridor.position);
    ASSERT_GT(world.RunUntilIdle(agent, dt, 200), 0);
    EXPECT_LT(Magnitude(world.crowd.GetAgent(agent)->position - Vector3f(7.5f, -0.05f, 0.5f)), 0.1f);
}
