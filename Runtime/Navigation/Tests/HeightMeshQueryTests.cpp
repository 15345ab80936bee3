#include "Runtime/Core/Modules/ITerrainManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Navigation/HeightMesh/HeightMeshQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A square floor at height y over [x0, x1] x [z0, z1], as two triangles appended to the tile.
void AddFloor(HeightMeshData& tile, float x0, float x1, float z0, float z1, float y)
{
    const uint32_t base = uint32_t(tile.vertices.size());
    tile.vertices.push_back(Vector3f(x0, y, z0));
    tile.vertices.push_back(Vector3f(x1, y, z0));
    tile.vertices.push_back(Vector3f(x1, y, z1));
    tile.vertices.push_back(Vector3f(x0, y, z1));
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        tile.indices.push_back(base + i);
}

void FitBounds(HeightMeshData& tile)
{
    Vector3f mn = tile.vertices[0], mx = tile.vertices[0];
    for (const Vector3f& v : tile.vertices)
        for (int a = 0; a < 3; ++a)
        {
            mn[a] = std::fmin(mn[a], v[a]);
            mx[a] = std::fmax(mx[a], v[a]);
        }
    tile.bounds = AABB((mn + mx) * 0.5f, (mx - mn) * 0.5f);
}

HeightMeshBVNode Node(Vector3f mn, Vector3f mx, int32_t index, int32_t count)
{
    return HeightMeshBVNode{mn, mx, index, count};
}

// Two floors side by side: triangles 0-1 at y 1 over x [0, 10], triangles 2-3 at y 2 over x [20, 30]; with
// nodes, a root, then an interior node and a leaf per floor.
HeightMeshData TwoFloorTile(bool withNodes)
{
    HeightMeshData tile;
    AddFloor(tile, 0, 10, 0, 10, 1);
    AddFloor(tile, 20, 30, 0, 10, 2);
    FitBounds(tile);
    if (withNodes)
    {
        tile.nodes.push_back(Node(Vector3f(0, 1, 0), Vector3f(30, 2, 10), -5, 0));
        tile.nodes.push_back(Node(Vector3f(0, 1, 0), Vector3f(10, 1, 10), -2, 0));
        tile.nodes.push_back(Node(Vector3f(0, 1, 0), Vector3f(10, 1, 10), 0, 2));
        tile.nodes.push_back(Node(Vector3f(20, 2, 0), Vector3f(30, 2, 10), -2, 0));
        tile.nodes.push_back(Node(Vector3f(20, 2, 0), Vector3f(30, 2, 10), 2, 2));
    }
    return tile;
}

struct TerrainCall
{
    void* terrain;
    Vector3f placement;
    Vector3f point;
};

// A terrain module whose ground is flat at a fixed height over x >= 0 and that records every sample.
struct RecordingTerrain : ITerrainManager
{
    float groundHeight = 0;
    std::vector<TerrainCall> calls;
    bool SampleHeight(void* terrain, const Vector3f& placement, const Vector3f& point, float& height) override
    {
        calls.push_back({terrain, placement, point});
        if (point.x < 0)
            return false;
        height = groundHeight;
        return true;
    }
};

struct TerrainInstalled
{
    RecordingTerrain terrain;
    TerrainInstalled() { SetITerrainManager(&terrain); }
    ~TerrainInstalled() { SetITerrainManager(nullptr); }
};
} // namespace

TEST(HeightMeshQuery, StackedFloorsGiveTheHighestBelowTheAllowance)
{
    HeightMeshList meshes(kMemAI);
    meshes.push_back(HeightMeshData());
    AddFloor(meshes[0], -10, 10, -10, 10, 0);
    AddFloor(meshes[0], -10, 10, -10, 10, 3);
    FitBounds(meshes[0]);
    HeightMeshQuery query;
    query.AddSurface(7, &meshes, nullptr, 0.2f, 0.5f);

    const struct
    {
        float y, expected;
    } cases[] = {
        {5.0f, 3.0f},  // both floors below: the upper one
        {2.6f, 3.0f},  // the upper floor lies within the allowance above the point
        {2.0f, 0.0f},  // the upper floor is too high: the lower one
        {-0.4f, 0.0f}, // the lower floor within the allowance
    };
    for (const auto& c : cases)
    {
        Vector3f p(1.5f, c.y, -2.0f);
        EXPECT_TRUE(query.SetPositionHeight(p)) << c.y;
        EXPECT_EQ(p.y, c.expected) << c.y;
        EXPECT_EQ(p.x, 1.5f);
        EXPECT_EQ(p.z, -2.0f);
    }
    // Both floors above the allowance, and a point beside the tile: no height, the point stays.
    for (Vector3f p : {Vector3f(1, -1, 1), Vector3f(40, 5, 1), Vector3f(1, 5, -10.5f)})
    {
        const Vector3f before = p;
        EXPECT_FALSE(query.SetPositionHeight(p));
        EXPECT_EQ(p.y, before.y);
    }
}

TEST(HeightMeshQuery, SlopesGiveTheHighestCornerInsideTheSampleSquare)
{
    // A ramp rising along x from 0 at x = 0 to 10 at x = 10.
    HeightMeshList meshes(kMemAI);
    meshes.push_back(HeightMeshData());
    HeightMeshData& tile = meshes[0];
    tile.vertices.push_back(Vector3f(0, 0, -5));
    tile.vertices.push_back(Vector3f(10, 10, -5));
    tile.vertices.push_back(Vector3f(10, 10, 5));
    tile.vertices.push_back(Vector3f(0, 0, 5));
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        tile.indices.push_back(i);
    FitBounds(tile);
    HeightMeshQuery query;
    query.AddSurface(1, &meshes, nullptr, 0.5f, 100.0f);
    Vector3f p(4, 50, 0);
    ASSERT_TRUE(query.SetPositionHeight(p));
    EXPECT_FLOAT_EQ(p.y, 4.5f);
    // Half the square hangs over the ramp's end: the clip keeps the part on it.
    p = Vector3f(10.25f, 50, 0);
    ASSERT_TRUE(query.SetPositionHeight(p));
    EXPECT_FLOAT_EQ(p.y, 10.0f);
}

TEST(HeightMeshQuery, NodeWalkMatchesTheFullScanAndSkipsMissedBranches)
{
    HeightMeshList withNodes(kMemAI), without(kMemAI);
    withNodes.push_back(TwoFloorTile(true));
    without.push_back(TwoFloorTile(false));
    HeightMeshQuery walked, scanned;
    walked.AddSurface(1, &withNodes, nullptr, 0.1f, 0.5f);
    scanned.AddSurface(1, &without, nullptr, 0.1f, 0.5f);
    for (Vector3f p : {Vector3f(5, 4, 5), Vector3f(25, 4, 5), Vector3f(15, 4, 5), Vector3f(25, 1.2f, 5),
                       Vector3f(5, 0.4f, 5), Vector3f(10.05f, 4, 5), Vector3f(45, 4, 5)})
    {
        Vector3f a = p, b = p;
        EXPECT_EQ(walked.SetPositionHeight(a), scanned.SetPositionHeight(b)) << p.x << " " << p.y;
        EXPECT_EQ(a.y, b.y) << p.x << " " << p.y;
    }

    // The walk tests only what the nodes lead to: an interior node whose box misses skips its leaf, so
    // the floor under it is not found, and a missed leaf passes on to the next node.
    HeightMeshData& tile = withNodes[0];
    tile.nodes[1].max.x = -1; // the left floor's interior node now misses every point
    Vector3f left(5, 4, 5), right(25, 4, 5);
    EXPECT_FALSE(walked.SetPositionHeight(left));
    EXPECT_EQ(left.y, 4.0f);
    ASSERT_TRUE(walked.SetPositionHeight(right));
    EXPECT_EQ(right.y, 2.0f);
    tile.nodes[1].max.x = 10;
    tile.nodes[2].max.x = -1; // a missed leaf: the walk goes on to the right branch
    EXPECT_FALSE(walked.SetPositionHeight(left));
    right = Vector3f(25, 4, 5);
    ASSERT_TRUE(walked.SetPositionHeight(right));
    EXPECT_EQ(right.y, 2.0f);
    // A missed root skips the whole tree.
    tile.nodes[2].max.x = 10;
    tile.nodes[0].max.x = -1;
    right = Vector3f(25, 4, 5);
    EXPECT_FALSE(walked.SetPositionHeight(right));
}

TEST(HeightMeshQuery, SurfacesAreAddedReplacedAndRemovedByID)
{
    HeightMeshList low(kMemAI), high(kMemAI);
    low.push_back(HeightMeshData());
    AddFloor(low[0], 0, 1, 0, 1, 0);
    FitBounds(low[0]);
    high.push_back(HeightMeshData());
    AddFloor(high[0], 0, 1, 0, 1, 2);
    FitBounds(high[0]);
    HeightmapList noHeightmaps(kMemAI);

    HeightMeshQuery query;
    Vector3f p(0.5f, 9, 0.5f);
    EXPECT_FALSE(query.SetPositionHeight(p));
    EXPECT_EQ(p.y, 9.0f);
    query.AddSurface(1, nullptr, nullptr, 1, 0);
    query.AddSurface(2, &low, &noHeightmaps, 1, 0);
    EXPECT_EQ(query.GetSurfaceCount(), 1u);
    low.clear();
    query.AddSurface(3, &low, nullptr, 1, 0); // empty lists: ignored
    EXPECT_EQ(query.GetSurfaceCount(), 1u);
    low.push_back(HeightMeshData());
    AddFloor(low[0], 0, 1, 0, 1, 0);
    FitBounds(low[0]);

    query.AddSurface(2, &high, nullptr, 0.1f, 0);
    EXPECT_TRUE(query.SetPositionHeight(p));
    EXPECT_EQ(p.y, 2.0f);
    query.RemoveSurface(99);
    EXPECT_EQ(query.GetSurfaceCount(), 1u);
    query.RemoveSurface(2);
    p.y = 9;
    EXPECT_FALSE(query.SetPositionHeight(p));
    EXPECT_EQ(p.y, 9.0f);
}

TEST(HeightMeshQuery, ZeroSampleHalfSizeSamplesTheSmallestSquare)
{
    // A sliver of floor that ends 0.0005 short of the point: only a square of half-size 0.001 reaches it.
    HeightMeshList meshes(kMemAI);
    meshes.push_back(HeightMeshData());
    AddFloor(meshes[0], 0, 0.9995f, 0, 1, 0.25f);
    FitBounds(meshes[0]);
    HeightMeshQuery query;
    query.AddSurface(1, &meshes, nullptr, 0.0f, 1.0f);
    Vector3f p(1.0f, 1.0f, 0.5f);
    ASSERT_TRUE(query.SetPositionHeight(p));
    EXPECT_EQ(p.y, 0.25f);
    query.AddSurface(1, &meshes, nullptr, 0.0001f, 1.0f);
    p.y = 1.0f;
    EXPECT_TRUE(query.SetPositionHeight(p));
}

TEST(HeightMeshQuery, TerrainsAreSampledThroughTheTerrainModule)
{
    HeightMeshList meshes(kMemAI);
    meshes.push_back(HeightMeshData());
    AddFloor(meshes[0], 0, 10, 0, 10, 1.0f);
    FitBounds(meshes[0]);
    HeightmapList heightmaps(kMemAI);
    heightmaps.push_back(HeightmapData{Vector3f(3, 4, 5), 0x7FFFFF01}); // no object has this ID

    // Without the module terrains know nothing.
    {
        HeightMeshQuery query;
        query.AddSurface(1, nullptr, &heightmaps, 1, 0.5f);
        Vector3f p(1, 5, 1);
        EXPECT_FALSE(query.SetPositionHeight(p));
        EXPECT_EQ(p.y, 5.0f);
    }

    TerrainInstalled installed;
    RecordingTerrain& terrain = installed.terrain;
    HeightMeshQuery query;
    query.AddSurface(1, &meshes, &heightmaps, 1, 0.5f);

    const struct
    {
        float pointY, groundHeight, expected;
        const char* what;
    } cases[] = {
        {2.0f, 0.0f, 1.0f, "the mesh is nearer"},
        {2.0f, 1.5f, 1.5f, "the terrain is nearer"},
        {2.0f, 1.0f, 1.0f, "both equal"},
        {3.0f, 5.0f, 1.0f, "the terrain lies above the point: only the mesh"},
        {0.8f, 0.5f, 1.0f, "the mesh within the allowance is nearer than the terrain below"},
    };
    for (const auto& c : cases)
    {
        terrain.groundHeight = c.groundHeight;
        terrain.calls.clear();
        Vector3f p(2, c.pointY, 2);
        ASSERT_TRUE(query.SetPositionHeight(p)) << c.what;
        EXPECT_EQ(p.y, c.expected) << c.what;
        ASSERT_EQ(terrain.calls.size(), 1u);
        EXPECT_EQ(terrain.calls[0].terrain, nullptr) << "an unresolved terrain is passed on as none";
        EXPECT_EQ(terrain.calls[0].placement.x, 3.0f);
        EXPECT_EQ(terrain.calls[0].point.y, c.pointY + 0.5f);
    }
    // A tie between mesh and terrain goes to the terrain: distances 0.5 each side of the point.
    HeightMeshList tieMeshes(kMemAI);
    tieMeshes.push_back(HeightMeshData());
    AddFloor(tieMeshes[0], 0, 10, 0, 10, 2.25f);
    FitBounds(tieMeshes[0]);
    HeightMeshQuery tie;
    tie.AddSurface(1, &tieMeshes, &heightmaps, 1, 1.0f);
    terrain.groundHeight = 1.25f;
    Vector3f p(2, 1.75f, 2);
    ASSERT_TRUE(tie.SetPositionHeight(p));
    EXPECT_EQ(p.y, 1.25f);

    // Only the terrain answers: off the mesh.
    terrain.groundHeight = -3.0f;
    p = Vector3f(20, 0, 2);
    ASSERT_TRUE(query.SetPositionHeight(p));
    EXPECT_EQ(p.y, -3.0f);
    // Neither answers.
    p = Vector3f(-20, 0, 2);
    EXPECT_FALSE(query.SetPositionHeight(p));
    EXPECT_EQ(p.y, 0.0f);
}
