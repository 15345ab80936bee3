/*
 * Tests off-mesh connections directly on a NavMesh store, with no manager: how their ends attach
 * to polygons as tiles come and go, how a path search crosses them, and how direction, width and
 * slot reuse behave. The tests start from a LinkedWorld, add the far tile where they need it, add
 * a connection and then read the link lists. A link belongs to the list of the polygon or
 * connection it leaves from, so the two directions are checked separately.
 */
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"

#include <gtest/gtest.h>

#include <vector>

// Off-mesh connections between grid tiles: a 2 x 2 block of unit cells at the origin and a single cell at
// x = 8 of a surface of its own.

namespace
{
// Polygon refs are built as tile ref | polygon index. Cells count along x first, then z, so in the
// 2 x 2 block the cell at column 1, row 0 is polygon 1 and the one above it in z is polygon 3. The
// single far cell is polygon 0, so its tile ref names it as it stands.
struct LinkedWorld
{
    NavMesh mesh;
    std::vector<uint8_t> block = MakeGridTile(0, 0, 2, 2, 1, 0, true);
    std::vector<uint8_t> far = MakeGridTile(0, 0, 1, 1, 1, 0, false);
    NavMeshBuildSettings settings;
    int32_t blockSurface = 0, farSurface = 0;
    NavMeshPolyRef blockTile = 0, farTile = 0;

    LinkedWorld()
    {
        settings.cellSize = 0.25f;
        // 8 cells of 0.25 make a tile 2 units wide, the width of the block, so a tile at column 1
        // of this surface starts at x = 2.
        settings.tileSize = 8;
        blockSurface = mesh.AddSurface(1, settings, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        EXPECT_EQ(mesh.AddTile(block.data(), int32_t(block.size()), 0, blockSurface, &blockTile),
                  kNavMeshSuccess);
        farSurface = mesh.AddSurface(1, settings, Vector3f(8, 0, 0), Quaternionf(0, 0, 0, 1));
    }
    // The constructor leaves the far surface empty. Tests that need ground at x = 8 call this
    // before adding their connection, so that its second end finds a polygon at once.
    void AddFar()
    {
        EXPECT_EQ(mesh.AddTile(far.data(), int32_t(far.size()), 0, farSurface, &farTile), kNavMeshSuccess);
    }

    static OffMeshConnectionParams Params(Vector3f start, Vector3f end, float width = 0,
                                          bool bidirectional = true)
    {
        OffMeshConnectionParams params{};
        params.start = start;
        params.end = end;
        params.up = Vector3f(0, 1, 0);
        params.width = width;
        // With -1 the connection has no price of its own: the path test reads a traversal cost of
        // 1 for it, and 3.5 once a modifier of 3.5 is set.
        params.costModifier = -1;
        params.bidirectional = bidirectional ? 1 : 0;
        params.flags = 1;
        params.areaAndLinkType = 0;
        return params;
    }
    size_t LinkCount(NavMeshPolyRef ref) const
    {
        size_t count = 0;
        // Links are chained by index; the walk ends when GetLink gives null for the last next
        // value.
        for (const NavMeshPolyLink* link = mesh.GetFirstLink(ref); link != nullptr;
             link = mesh.GetLink(link->next))
            ++count;
        return count;
    }
    // Looks only in the list of the first polygon, so a two-way join takes two calls with the
    // arguments exchanged.
    bool LinksTo(NavMeshPolyRef from, NavMeshPolyRef to) const
    {
        for (const NavMeshPolyLink* link = mesh.GetFirstLink(from); link != nullptr;
             link = mesh.GetLink(link->next))
            if (link->ref == to)
                return true;
        return false;
    }
};
} // namespace

TEST(NavMeshConnections, APointConnectionJoinsItsEndsAndCarriesAPathAcross)
{
    LinkedWorld world;
    world.AddFar();
    // Read after both tiles are in, so the later difference of 1 belongs to the connection alone.
    const uint32_t changes = world.mesh.GetChangeCounter();
    const NavMeshPolyRef link = world.mesh.AddOffMeshConnection(
        LinkedWorld::Params(Vector3f(1.5f, 0, 0.5f), Vector3f(8.5f, 0, 0.5f)), 0.5f, 1);
    EXPECT_EQ(NavMeshRef::Type(link), NavMeshRef::kTypeConnection);
    EXPECT_EQ(world.mesh.GetChangeCounter(), changes + 1);
    const OffMeshConnection* connection = world.mesh.GetOffMeshConnection(link);
    ASSERT_NE(connection, nullptr);
    // The start (1.5, 0, 0.5) lies in column 1, row 0 of the block, hence polygon 1.
    EXPECT_EQ(connection->ends[0].connectedPolygon, world.blockTile | 1);
    EXPECT_EQ(connection->ends[1].connectedPolygon, world.farTile);
    EXPECT_TRUE(world.LinksTo(world.blockTile | 1, link));
    EXPECT_TRUE(world.LinksTo(world.farTile, link));

    // The search crosses it; its cost modifier prices the stretch that starts on it.
    NavMeshQuery query(&world.mesh, 64);
    QueryFilter filter(1, -1);
    ASSERT_EQ(query.StartFindPath(world.blockTile, world.farTile, Vector3f(0.5f, 0, 0.5f),
                                  Vector3f(8.5f, 0, 0.5f), filter),
              kNavMeshInProgress);
    EXPECT_EQ(query.StepFindPath(100, nullptr), kNavMeshSuccess);
    int count = 0;
    query.FinishFindPath(&count);
    NavMeshPolyRef path[8];
    query.CopyFoundPath(path, &count, 8);
    // The four are the block's cell 0 with the start point, its cell 1 where the connection
    // begins, the connection itself and the far cell.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(path[2], link);
    EXPECT_EQ(path[3], world.farTile);
    EXPECT_EQ(NavMeshQuery::GetTraversalCost(world.mesh, filter.areaCosts, link), 1.0f);
    world.mesh.SetOffMeshConnectionCostModifier(link, 3.5f);
    EXPECT_EQ(NavMeshQuery::GetTraversalCost(world.mesh, filter.areaCosts, link), 3.5f);
    // A negative modifier is not kept as given: -7 reads back as -1, the value that stands for no
    // modifier.
    world.mesh.SetOffMeshConnectionCostModifier(link, -7);
    EXPECT_EQ(world.mesh.GetOffMeshConnection(link)->costModifier, -1.0f);

    Vector3f corners[8];
    uint8_t flags[8];
    NavMeshPolyRef refs[8];
    ASSERT_EQ(query.FindCorners(Vector3f(0.5f, 0, 0.5f), Vector3f(8.5f, 0, 0.5f), path, 4, corners, flags,
                                refs, &count, 8),
              kNavMeshSuccess);
    bool entered = false;
    for (int i = 0; i < count; ++i)
    {
        entered |= flags[i] == 4 && refs[i] == link;
        if (i > 0)
            EXPECT_NE(corners[i], corners[i - 1]) << "no corner twice";
    }
    EXPECT_TRUE(entered) << "a corner where the connection is entered";
    EXPECT_EQ(corners[count - 1], Vector3f(8.5f, 0, 0.5f));

    // Removing the far tile unlinks that end; removing the connection frees its slot.
    ASSERT_EQ(world.mesh.RemoveTile(world.farTile, world.farSurface, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_EQ(world.mesh.GetOffMeshConnection(link)->ends[1].connectedPolygon, 0u);
    // What is left is the link to the block's polygon; the connection outlives the tile under its
    // other end.
    EXPECT_EQ(world.LinkCount(link), 1u);
    ASSERT_EQ(world.mesh.RemoveOffMeshConnection(link), kNavMeshSuccess);
    EXPECT_FALSE(world.LinksTo(world.blockTile | 1, link));
    EXPECT_EQ(world.mesh.GetOffMeshConnection(link), nullptr);
    // The ref stays dead after its slot is freed, so removing it twice is reported as a bad
    // parameter.
    EXPECT_EQ(world.mesh.RemoveOffMeshConnection(link), kNavMeshFailure | kNavMeshInvalidParam);
}

TEST(NavMeshConnections, AnEndOutOfReachWaitsForATileUnderIt)
{
    LinkedWorld world;
    // 0.6 beyond the block in x with a reach of 0.5.
    const NavMeshPolyRef link = world.mesh.AddOffMeshConnection(
        LinkedWorld::Params(Vector3f(1.5f, 0, 0.5f), Vector3f(2.6f, 0, 0.5f + 0.0f)), 0.5f, 1);
    // An end without ground is no error: the connection exists, with polygon 0 at that end and one
    // link in place of two.
    EXPECT_EQ(world.mesh.GetOffMeshConnection(link)->ends[1].connectedPolygon, 0u);
    EXPECT_EQ(world.LinkCount(link), 1u);
    // A one-unit tile of the block's surface right of it (column 1 of a 2-cell grid) arrives under the end.
    std::vector<uint8_t> next = MakeGridTile(1, 0, 2, 2, 1, 0, true);
    NavMeshPolyRef nextTile = 0;
    ASSERT_EQ(world.mesh.AddTile(next.data(), int32_t(next.size()), 0, world.blockSurface, &nextTile),
              kNavMeshSuccess);
    // The new tile covers x from 2 to 4, so the end at 2.6 falls in its first cell, polygon 0.
    // Adding a tile therefore has to look again at connections already in the mesh.
    EXPECT_EQ(world.mesh.GetOffMeshConnection(link)->ends[1].connectedPolygon, nextTile | 0);
    EXPECT_EQ(world.LinkCount(link), 2u);
}

TEST(NavMeshConnections, AOneWayConnectionIsEnteredOnlyFromItsStart)
{
    LinkedWorld world;
    world.AddFar();
    const NavMeshPolyRef link = world.mesh.AddOffMeshConnection(
        LinkedWorld::Params(Vector3f(1.5f, 0, 0.5f), Vector3f(8.5f, 0, 0.5f), 0, false), 0.5f, 1);
    EXPECT_TRUE(world.LinksTo(world.blockTile | 1, link));
    // The far polygon has no link into the connection, so a search starting there cannot enter it,
    // while the connection still leads out to that polygon.
    EXPECT_FALSE(world.LinksTo(world.farTile, link));
    EXPECT_TRUE(world.LinksTo(link, world.farTile));
}

// Width 2 across the block's two rows at x = 1.5: each end meets two cells, each with its part.
TEST(NavMeshConnections, ASegmentConnectionLinksEveryPolygonItsEndsCross)
{
    LinkedWorld world;
    world.AddFar();
    const NavMeshPolyRef link = world.mesh.AddOffMeshConnection(
        LinkedWorld::Params(Vector3f(1.5f, 0, 1.0f), Vector3f(8.5f, 0, 1.0f), 2.0f), 0.5f, 1);
    int atStart = 0;
    for (const NavMeshPolyLink* l = world.mesh.GetFirstLink(link); l != nullptr;
         l = world.mesh.GetLink(l->next))
        if (l->edge == 0)
        {
            ++atStart;
            EXPECT_TRUE(l->ref == (world.blockTile | 1) || l->ref == (world.blockTile | 3));
            // bmin and bmax give the covered part of the end segment on a scale of 0 to 255. The
            // segment runs over z from 0 to 2 and the rows meet at its middle, 127.5, stored as
            // 127. Either row may own the lower half, depending on the segment's direction.
            EXPECT_TRUE((l->bmin == 0 && l->bmax == 127) || (l->bmin == 127 && l->bmax == 255))
                << int(l->bmin) << " " << int(l->bmax);
        }
    EXPECT_EQ(atStart, 2);

    // The far end's segment runs the other way, so the mirrored parameter keeps the crossing on its side.
    Vector3f start, end;
    // On the 2-wide segment z = 0.25 lies 0.125 of the way from one side. Counted from the
    // opposite side at the far end that is 0.875, which is z = 0.25 again; unmirrored it would
    // come out at 1.75.
    ASSERT_EQ(world.mesh.GetOffMeshConnectionEndPointsNear(world.blockTile | 1, link, world.farTile,
                                                           Vector3f(1.5f, 0, 0.25f), start, end),
              kNavMeshSuccess);
    EXPECT_NEAR(start.z, 0.25f, 1e-5f);
    EXPECT_NEAR(end.z, 0.25f, 1e-5f);
    EXPECT_NEAR(end.x, 8.5f, 1e-5f);
}

TEST(NavMeshConnections, AReusedSlotWrapsItsSaltToOne)
{
    LinkedWorld world;
    NavMeshPolyRef link = world.mesh.AddOffMeshConnection(
        LinkedWorld::Params(Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 1.5f)), 0.5f, 1);
    EXPECT_EQ(NavMeshRef::Salt(link), 1u);
    // With one connection alive at a time, the freed slot is taken again and its salt grows by one
    // per round: 1 + 65534 = 65535, or 0xFFFF.
    for (int i = 0; i < 65534; ++i)
    {
        world.mesh.RemoveOffMeshConnection(link);
        link = world.mesh.AddOffMeshConnection(
            LinkedWorld::Params(Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 1.5f)), 0.5f, 1);
    }
    EXPECT_EQ(NavMeshRef::Salt(link), 0xFFFFu);
    world.mesh.RemoveOffMeshConnection(link);
    const NavMeshPolyRef wrapped = world.mesh.AddOffMeshConnection(
        LinkedWorld::Params(Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 1.5f)), 0.5f, 1);
    // One more round would give 0 in 16 bits; that value is passed over and the salt restarts at
    // 1.
    EXPECT_EQ(NavMeshRef::Salt(wrapped), 1u);
    EXPECT_NE(world.mesh.GetOffMeshConnection(wrapped), nullptr);
    EXPECT_NE(world.mesh.GetChangeCounter(), 0u);
}
