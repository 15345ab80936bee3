/*
 * Exercises the sliced path search, its node pool and its open list. A small world holds a row of
 * five connected cells and a separate island on another surface, and its helper drives a query
 * through the required order: start, step while in progress, finish, copy the path. Polygons are
 * addressed by combining the tile reference with the cell index. The node tests use the pool and
 * queue directly, without a mesh.
 */
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"

#include <gtest/gtest.h>

#include <vector>

// The path search over grid tiles: a row of five unit cells, searched in slices.

namespace
{
struct RowWorld
{
    NavMesh mesh;
    std::vector<uint8_t> row = MakeGridTile(0, 0, 5, 1, 1, 0, true);
    std::vector<uint8_t> island = MakeGridTile(0, 0, 1, 1, 1, 0, false);
    int32_t surface = 0;
    NavMeshPolyRef tile = 0;
    NavMeshPolyRef islandTile = 0;
    QueryFilter filter{-1, -1};

    RowWorld()
    {
        NavMeshBuildSettings settings;
        // 20 cells of 0.25 units make a tile 5 units wide, which the row of five unit cells fills
        // exactly.
        settings.cellSize = 0.25f;
        settings.tileSize = 20;
        surface = mesh.AddSurface(1, settings, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        EXPECT_EQ(mesh.AddTile(row.data(), int32_t(row.size()), 0, surface, &tile), kNavMeshSuccess);
        // A lone cell of its own surface, 3 units past the row's far end.
        const int32_t apart = mesh.AddSurface(1, settings, Vector3f(8, 0, 0), Quaternionf(0, 0, 0, 1));
        EXPECT_EQ(mesh.AddTile(island.data(), int32_t(island.size()), 0, apart, &islandTile),
                  kNavMeshSuccess);
    }

    // Runs a whole search and returns the status of the final copy only, replacing those of the
    // earlier calls. Details such as a partial result therefore have to be still reported by
    // CopyFoundPath for the tests to see them.
    NavMeshStatus Search(NavMeshQuery& query, NavMeshPolyRef from, NavMeshPolyRef to, const Vector3f& a,
                         const Vector3f& b, std::vector<NavMeshPolyRef>& path, int maxPath = 16)
    {
        NavMeshStatus status = query.StartFindPath(from, to, a, b, filter);
        // A start that already succeeded or failed takes no step. Otherwise the large iteration
        // limit lets this small search end in one call.
        if (NavMeshStatusInProgress(status))
            status = query.StepFindPath(65535, nullptr);
        int count = 0;
        query.FinishFindPath(&count);
        // The buffer is at least maxPath long, as the copy may write that many entries; count then
        // holds the number copied and trims it.
        path.assign(size_t(std::max(count, maxPath)), 0);
        status = query.CopyFoundPath(path.data(), &count, maxPath);
        path.resize(size_t(count));
        return status;
    }
};
} // namespace

TEST(NavMeshQuerySearch, AStartAndEndInOnePolygonIsAPathOfOne)
{
    RowWorld world;
    NavMeshQuery query(&world.mesh, 64);
    // Both points lie in cell 2, which spans x from 2 to 3, so the start itself reports success
    // and no step is needed before finishing.
    EXPECT_EQ(query.StartFindPath(world.tile | 2, world.tile | 2, Vector3f(2.2f, 0, 0.5f),
                                  Vector3f(2.8f, 0, 0.5f), world.filter),
              kNavMeshSuccess);
    int count = 0;
    EXPECT_EQ(query.FinishFindPath(&count), kNavMeshSuccess);
    EXPECT_EQ(count, 1);
    NavMeshPolyRef path[4];
    EXPECT_EQ(query.CopyFoundPath(path, &count, 4), kNavMeshSuccess);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(path[0], world.tile | 2);
}

TEST(NavMeshQuerySearch, APathAlongTheRowFillsItsBufferAndReportsWhenFull)
{
    RowWorld world;
    NavMeshQuery query(&world.mesh, 64);
    const struct
    {
        int maxPath;
        int count;
        // The path has five polygons. A buffer of exactly five receives them all and is still
        // reported as too small, because a full buffer counts as such; only with room for six is
        // the flag clear. The status is a success in each case.
        bool tooSmall;
    } kCases[] = {{3, 3, true}, {5, 5, true}, {6, 5, false}};
    for (const auto& c : kCases)
    {
        std::vector<NavMeshPolyRef> path;
        const NavMeshStatus status =
            world.Search(query, world.tile | 0, world.tile | 4, Vector3f(0.5f, 0, 0.5f),
                         Vector3f(4.5f, 0, 0.5f), path, c.maxPath);
        EXPECT_TRUE(NavMeshStatusSucceeded(status)) << c.maxPath;
        ASSERT_EQ(int(path.size()), c.count) << c.maxPath;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(path[size_t(i)], world.tile | NavMeshPolyRef(i));
        EXPECT_EQ(NavMeshStatusDetail(status, kNavMeshBufferTooSmall), c.tooSmall) << c.maxPath;
        EXPECT_FALSE(NavMeshStatusDetail(status, kNavMeshPartialResult));
    }
}

// The island is of another surface: the search runs out and ends where the row came closest.
TEST(NavMeshQuerySearch, AnUnreachableEndGivesAPartialPathToTheNearestPolygon)
{
    RowWorld world;
    NavMeshQuery query(&world.mesh, 64);
    std::vector<NavMeshPolyRef> path;
    const NavMeshStatus status = world.Search(query, world.tile | 1, world.islandTile,
                                              Vector3f(1.5f, 0, 0.5f), Vector3f(8.5f, 0, 0.5f), path);
    EXPECT_TRUE(NavMeshStatusDetail(status, kNavMeshPartialResult));
    // From cell 1 the path runs through 2 and 3 to 4, four polygons. Cell 4 ends at x = 5 and is
    // the closest the row gets to the target at 8.5.
    ASSERT_EQ(path.size(), 4u);
    EXPECT_EQ(path.back(), world.tile | 4);
}

TEST(NavMeshQuerySearch, APoolOfOneNodeGivesThePartialPathOfTheStart)
{
    RowWorld world;
    // The start takes the only node, so no neighbour can be added and the search ends with the
    // start as its best polygon.
    NavMeshQuery query(&world.mesh, 1);
    std::vector<NavMeshPolyRef> path;
    const NavMeshStatus status = world.Search(query, world.tile | 0, world.tile | 4, Vector3f(0.5f, 0, 0.5f),
                                              Vector3f(4.5f, 0, 0.5f), path);
    EXPECT_TRUE(NavMeshStatusDetail(status, kNavMeshOutOfNodes));
    EXPECT_TRUE(NavMeshStatusDetail(status, kNavMeshPartialResult));
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path[0], world.tile | 0);
}

TEST(NavMeshQuerySearch, ATileRemovedBetweenStepsFailsTheStep)
{
    RowWorld world;
    NavMeshQuery query(&world.mesh, 64);
    ASSERT_EQ(query.StartFindPath(world.tile | 0, world.tile | 4, Vector3f(0.5f, 0, 0.5f),
                                  Vector3f(4.5f, 0, 0.5f), world.filter),
              kNavMeshInProgress);
    // A single iteration leaves the search unfinished, so the query still holds references into
    // the tile that is removed next.
    EXPECT_EQ(query.StepFindPath(1, nullptr), kNavMeshInProgress);
    ASSERT_EQ(world.mesh.RemoveTile(world.tile, world.surface, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_EQ(query.StepFindPath(100, nullptr), kNavMeshFailure);
    // Preset to a nonzero value to show that a failed finish writes zero and does not leave the
    // count untouched.
    int count = 5;
    EXPECT_EQ(query.FinishFindPath(&count), kNavMeshFailure);
    EXPECT_EQ(count, 0);
}

TEST(NavMeshQuerySearch, BadStartsFailAtOnce)
{
    RowWorld world;
    NavMeshQuery query(&world.mesh, 64);
    EXPECT_EQ(query.StartFindPath(0, world.tile, Vector3f(0, 0, 0), Vector3f(0, 0, 0), world.filter),
              kNavMeshFailure | kNavMeshInvalidParam);
    // The row has cells 0 to 4, so index 9 names no polygon even though its tile exists; it is
    // refused the same way as a zero reference.
    EXPECT_EQ(
        query.StartFindPath(world.tile | 9, world.tile, Vector3f(0, 0, 0), Vector3f(0, 0, 0), world.filter),
        kNavMeshFailure | kNavMeshInvalidParam);
    // The references are valid here and the filter alone stops the search, so the failure comes
    // without the invalid-parameter flag.
    QueryFilter none(0, -1);
    EXPECT_EQ(query.StartFindPath(world.tile, world.tile | 1, Vector3f(0, 0, 0), Vector3f(0, 0, 0), none),
              kNavMeshFailure);
}

TEST(NavMeshNodes, APoolFindsItsNodesAndMakesNoneWhenFull)
{
    // Room for three nodes: 11, 12 and 13 fill it, and 14 gets null until Clear forgets the old
    // ones. Callers must check GetNode for null.
    NavMeshNodePool pool(3, 2);
    ASSERT_TRUE(pool.IsReady());
    NavMeshNode* a = pool.GetNode(11);
    NavMeshNode* b = pool.GetNode(12);
    NavMeshNode* c = pool.GetNode(13);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pool.GetNode(11), a) << "an existing node comes back";
    EXPECT_EQ(pool.FindNode(12), b);
    EXPECT_EQ(pool.GetNode(14), nullptr) << "full";
    EXPECT_EQ(pool.FindNode(14), nullptr);
    pool.Clear();
    EXPECT_EQ(pool.FindNode(11), nullptr);
    EXPECT_NE(pool.GetNode(14), nullptr);
    EXPECT_NE(NavMeshNodePool::HashRef(1), NavMeshNodePool::HashRef(2));
}

// Equal totals keep their order: a node never moves above one of the same total.
TEST(NavMeshNodes, TheOpenListPopsTheLeastTotalFirstAndKeepsTies)
{
    NavMeshNode nodes[5] = {};
    const float totals[5] = {3, 1, 2, 1, 0.5f};
    NavMeshNodeQueue open(6);
    for (int i = 0; i < 5; ++i)
    {
        nodes[i].total = totals[i];
        open.Push(&nodes[i]);
    }
    // The queue holds pointers and cannot notice a changed total, so Modify must follow the
    // change. Node 0 drops from 3 to 0.25 and moves to the front.
    nodes[0].total = 0.25f;
    open.Modify(&nodes[0]);
    std::vector<NavMeshNode*> order;
    while (!open.Empty())
        order.push_back(open.Pop());
    // The totals in this order are 0.25, 0.5, 1, 1 and 2; nodes 1 and 3 tie and come out in the
    // order they were pushed.
    EXPECT_EQ(order, (std::vector<NavMeshNode*>{&nodes[0], &nodes[4], &nodes[1], &nodes[3], &nodes[2]}));
}
