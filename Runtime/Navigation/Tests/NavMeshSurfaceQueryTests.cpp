/*
 * Runs NavMeshQuery on one hand-made grid tile at a time and checks path corners, ray hits, wall
 * segments, moves over the surface, nearest polygons and neighbourhoods. A GridWorld is built
 * first, a query is then made on its mesh, and polygons are named by or-ing their index into
 * world.tile. Cells are one unit wide, so expected distances and fractions can be worked out by
 * hand. Several calls are repeated with room for fewer results than there are, and the count then
 * stops at that room.
 */
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Corners, ray casts, wall segments and the filtered nearest polygon on grid tiles of unit cells.

namespace
{
struct GridWorld
{
    NavMesh mesh;
    std::vector<uint8_t> blob;
    NavMeshPolyRef tile = 0;
    QueryFilter filter{1, -1};

    // damage edits the bytes before AddTile reads them, so a test can change one polygon of an
    // otherwise regular grid. The blob is a member so that it outlasts the constructor, as the
    // mesh does not own it.
    GridWorld(int cols, int rows, void (*damage)(std::vector<uint8_t>&) = nullptr)
        : blob(MakeGridTile(0, 0, cols, rows, 1, 0, true))
    {
        if (damage != nullptr)
            damage(blob);
        NavMeshBuildSettings settings;
        settings.cellSize = 0.25f;
        // The longer side in units times four cells of 0.25, so the whole grid fits in one tile.
        settings.tileSize = 4 * std::max(cols, rows);
        const int32_t surface = mesh.AddSurface(1, settings, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        EXPECT_EQ(mesh.AddTile(blob.data(), int32_t(blob.size()), 0, surface, &tile), kNavMeshSuccess);
    }
};
} // namespace

TEST(NavMeshSurfaceQueries, CornersPullTheStringRoundTheBend)
{
    GridWorld world(2, 2);
    NavMeshQuery query(&world.mesh, 64);
    Vector3f corners[8];
    uint8_t flags[8];
    NavMeshPolyRef refs[8];
    int count = 0;
    const NavMeshPolyRef one[] = {world.tile | 0};
    EXPECT_EQ(query.FindCorners(Vector3f(0.2f, 0, 0.2f), Vector3f(0.8f, 0, 0.7f), one, 1, corners, flags,
                                refs, &count, 8),
              kNavMeshSuccess);
    ASSERT_EQ(count, 2);
    // 1 marks the start and 2 the end. When both fall on one point, the single corner that is left
    // carries 2.
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 2);
    EXPECT_EQ(query.FindCorners(Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f), one, 1, corners, flags,
                                refs, &count, 8),
              kNavMeshSuccess);
    ASSERT_EQ(count, 1) << "start and end at one point";
    EXPECT_EQ(flags[0], 2);

    // Cell (0,0) to (1,0) to (1,1): the straight line would leave the first portal, so the path turns
    // at the grid's centre.
    const NavMeshPolyRef bend[] = {world.tile | 0, world.tile | 1, world.tile | 3};
    // At x = 1 the straight line has z = 1.7, while the portal between cells 0 and 1 ends at z =
    // 1.
    EXPECT_EQ(query.FindCorners(Vector3f(0.2f, 0, 0.9f), Vector3f(1.2f, 0, 1.9f), bend, 3, corners, flags,
                                refs, &count, 8),
              kNavMeshSuccess);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(corners[1], Vector3f(1, 0, 1));
    EXPECT_EQ(refs[1], world.tile | 3) << "the cell the path goes on in";
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(corners[2], Vector3f(1.2f, 0, 1.9f));
    EXPECT_EQ(flags[2], 2);
    EXPECT_EQ(query.FindCorners(Vector3f(0.2f, 0, 0.9f), Vector3f(1.2f, 0, 1.9f), bend, 3, corners, flags,
                                refs, &count, 2),
              kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 2);
    const NavMeshPolyRef broken[] = {world.tile | 0, world.tile | 3};
    EXPECT_EQ(query.FindCorners(Vector3f(0.2f, 0, 0.2f), Vector3f(1.5f, 0, 1.5f), broken, 2, corners, flags,
                                refs, &count, 8),
              kNavMeshFailure | kNavMeshInvalidParam)
        << "no portal between diagonal cells";
}

TEST(NavMeshSurfaceQueries, RaysStopAtWallsAndAtPolygonsTheFilterExcludes)
{
    // Cell 2 of the row carries flags 2, which the filter leaves out.
    GridWorld world(5, 1,
                    [](std::vector<uint8_t>& b)
                    {
                        const uint32_t flags = 2;
                        // A row of five cells has 6 by 2 vertices of 12 bytes, which follow the
                        // first 72 bytes; then come two polygons of 32, and the flags lie 24 bytes
                        // into polygon 2. The filter's mask is 1, so flags of 2 share no bit with
                        // it.
                        std::memcpy(b.data() + 72 + 12 * 12 + 2 * 32 + 24, &flags, 4);
                    });
    NavMeshQuery query(&world.mesh, 64);
    NavMeshQuery::RayHit hit;
    NavMeshPolyRef visited[8];
    int count = 0;
    ASSERT_EQ(query.Raycast(world.tile, Vector3f(0.2f, 0, 0.5f), Vector3f(0.8f, 0, 0.5f), world.filter, hit,
                            visited, &count, 8),
              kNavMeshSuccess);
    EXPECT_EQ(hit.t, 1.0f);
    EXPECT_EQ(hit.lastPolygon, world.tile);
    EXPECT_EQ(hit.nextPolygon, world.tile);
    EXPECT_NEAR(hit.pathCost, 0.6f, 1e-6f);
    ASSERT_EQ(count, 1);

    // Out of the row's side at z = 1: the first edge crossed is a wall facing back in.
    query.Raycast(world.tile, Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 3.0f), world.filter, hit, visited,
                  &count, 8);
    // The ray is 2.5 long and meets the side at z = 1 after 0.5: 0.5 / 2.5 = 0.2.
    EXPECT_NEAR(hit.t, 0.2f, 1e-6f);
    EXPECT_EQ(hit.nextPolygon, 0u);
    EXPECT_EQ(hit.normal, Vector3f(0, 0, -1));

    // Along the row: cell 2 is left out, so the ray stops where it would enter it.
    query.Raycast(world.tile, Vector3f(0.5f, 0, 0.5f), Vector3f(4.5f, 0, 0.5f), world.filter, hit, visited,
                  &count, 8);
    // Cell 2 begins at x = 2, which is 1.5 along a ray of length 4: 1.5 / 4 = 0.375. Cells 0 and 1
    // are the two visited.
    EXPECT_NEAR(hit.t, 0.375f, 1e-6f);
    EXPECT_EQ(hit.lastPolygon, world.tile | 1);
    EXPECT_EQ(hit.nextPolygon, 0u);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(query.Raycast(0, Vector3f(0, 0, 0), Vector3f(1, 0, 0), world.filter, hit, visited, &count, 8),
              kNavMeshFailure | kNavMeshInvalidParam);
}

TEST(NavMeshSurfaceQueries, WallSegmentsAreTheEdgesWithoutAPassableNeighbour)
{
    GridWorld world(3, 3);
    NavMeshQuery query(&world.mesh, 64);
    float segments[6 * 8];
    NavMeshPolyRef refs[8];
    int count = 0;
    // Without a refs array, walls alone are listed. With one, open edges come too and carry their
    // neighbour's reference, while walls carry 0, so the corner cell below gives four segments. A
    // segment takes six floats, for its two end points.
    EXPECT_EQ(query.GetWallSegments(world.tile | 4, world.filter, segments, nullptr, &count, 8),
              kNavMeshSuccess);
    EXPECT_EQ(count, 0) << "an open interior cell";
    EXPECT_EQ(query.GetWallSegments(world.tile | 0, world.filter, segments, refs, &count, 8),
              kNavMeshSuccess);
    ASSERT_EQ(count, 4);
    int walls = 0;
    for (int i = 0; i < count; ++i)
        walls += refs[i] == 0 ? 1 : 0;
    EXPECT_EQ(walls, 2) << "the two sides on the tile's border";
    EXPECT_EQ(query.GetWallSegments(world.tile | 0, world.filter, segments, refs, &count, 3),
              kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 3);
}

TEST(NavMeshSurfaceQueries, TheNearestPolygonPrefersTheOneBelow)
{
    GridWorld world(2, 1);
    NavMeshQuery query(&world.mesh, 64);
    NavMeshPolyRef ref = 0;
    Vector3f point;
    // 0.2 above cell 0, 0.05 from cell 1 sideways: cell 1 is nearer in 3-D, cell 0 lies below.
    query.FindNearestPoly(Vector3f(0.95f, 0.2f, 0.5f), Vector3f(1, 1, 1), world.filter, &ref, &point);
    EXPECT_EQ(ref, world.tile | 0);
    EXPECT_EQ(point, Vector3f(0.95f, 0, 0.5f));
    // This filter admits no flag at all. The 7 put into ref has to turn into 0, so a miss is
    // written out and does not leave the old value standing.
    QueryFilter none(0, -1);
    ref = 7;
    query.FindNearestPoly(Vector3f(0.95f, 0.2f, 0.5f), Vector3f(1, 1, 1), none, &ref, &point);
    EXPECT_EQ(ref, 0u);
}

TEST(NavMeshSurfaceQueries, MovesOverTheSurfaceReachTheirEndOrTheWall)
{
    GridWorld world(3, 1);
    NavMeshQuery query(&world.mesh, 64);
    Vector3f result;
    NavMeshPolyRef visited[8];
    int count = 0;
    EXPECT_EQ(query.MoveOverSurface(world.tile, Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 0.5f),
                                    world.filter, result, visited, &count, 8),
              kNavMeshSuccess);
    EXPECT_EQ(result, Vector3f(1.5f, 0, 0.5f));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(visited[0], world.tile);
    EXPECT_EQ(visited[1], world.tile | 1);
    // Beyond the row's side: the nearest wall point within reach.
    query.MoveOverSurface(world.tile, Vector3f(0.5f, 0, 0.5f), Vector3f(0.7f, 0, 1.6f), world.filter, result,
                          visited, &count, 8);
    // The target lies 0.6 past the wall at z = 1; the wall point straight back from it keeps x =
    // 0.7.
    EXPECT_NEAR(result.x, 0.7f, 1e-6f);
    EXPECT_NEAR(result.z, 1.0f, 1e-6f);
    EXPECT_EQ(count, 1);
    query.MoveOverSurface(world.tile, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), world.filter, result,
                          visited, &count, 1);
    EXPECT_EQ(count, 1) << "visited cut to one";
}

TEST(NavMeshSurfaceQueries, TheNeighbourhoodTakesPolygonsWithinTheRadius)
{
    GridWorld world(3, 3);
    NavMeshQuery query(&world.mesh, 64);
    NavMeshPolyRef refs[16], parents[16];
    int count = 0;
    EXPECT_EQ(query.CollectNeighbourPolygons(world.tile | 4, Vector3f(1.5f, 0, 1.5f), 0.6f, world.filter,
                                             refs, parents, &count, 16),
              kNavMeshSuccess);
    // The edge neighbours begin 0.5 from the centre, within the radius of 0.6; the corner cells
    // begin at about 0.71.
    EXPECT_EQ(count, 5) << "the centre cell and its four edge neighbours; the corners are farther";
    EXPECT_EQ(refs[0], world.tile | 4);
    // The start polygon comes first and is the parent of the cell listed after it.
    EXPECT_EQ(parents[1], world.tile | 4);
    // A radius of 2 reaches all nine cells, so it is the room for 3 that cuts the list short.
    EXPECT_EQ(query.CollectNeighbourPolygons(world.tile | 4, Vector3f(1.5f, 0, 1.5f), 2.0f, world.filter,
                                             refs, parents, &count, 3),
              kNavMeshSuccess | kNavMeshBufferTooSmall);
    EXPECT_EQ(count, 3);
}
