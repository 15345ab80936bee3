/*
 * Runs the tile builder on small scenes of boxes and checks the blob that comes out. A test
 * changes the sources of a TileBuild, which starts with the floor alone, then calls Build and
 * reads the result through Header, AreaCounts or VertexInside. These three look straight into the
 * blob, so they need a finished Build first.
 */
#include "Runtime/Navigation/Building/NavMeshBuildSources.h"
#include "Runtime/Navigation/Building/NavMeshTileBuild.h"
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
RuntimeBuildSource TileBox(const Vector3f& center, const Vector3f& size, int area, int shape = kBuildSourceBox,
                           const Vector3f& scale = Vector3f(1, 1, 1))
{
    RuntimeBuildSource s{};
    s.transform.SetIdentity();
    s.transform.SetTranslate(center);
    s.transform.Scale(scale);
    s.size = size;
    s.area = uint8_t(area);
    s.shape = uint8_t(shape);
    // The size is scaled without its sign, so a mirrored box still has its minimum below its
    // maximum. The bounds hold for boxes without rotation, the only kind made here.
    const Vector3f half(std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                        std::fabs(size.z * scale.z) * 0.5f);
    s.boundsMin = Vector3f(center.x - half.x, center.y - half.y, center.z - half.z);
    s.boundsMax = Vector3f(center.x + half.x, center.y + half.y, center.z + half.z);
    return s;
}

// One tile of 0.25-unit cells over the 20 x 20 floor box whose top is at y = 0.
struct TileBuild
{
    std::vector<RuntimeBuildSource> sources;
    dynamic_array<uint8_t> blob{kMemAI};

    TileBuild() { sources.push_back(TileBox(Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20), 0)); }

    void Build(int32_t x = -1, int32_t z = -1)
    {
        InstallNavMeshBuildAllocator();
        NavMeshTileBuildInput input;
        input.settings.cellSize = 0.25f;
        // 64 cells of 0.25 make a tile 16 units wide, less than the floor's 20, so one tile does
        // not hold the whole floor.
        input.settings.tileSize = 64;
        input.settings.agentTypeID = 3;
        const float bmin[3] = {-10, -1, -10};
        const float bmax[3] = {10, 2, 10};
        input.base = ComputeBaseTileConfig(input.settings, bmin, bmax);
        // The input only points into the vector, so sources must not change until BuildTile
        // returns.
        input.sources = sources.data();
        input.sourceCount = sources.size();
        BuildTile(input, x, z, blob);
    }

    // The reference points into the blob and must not be kept across another Build.
    const NavMeshTileHeader& Header() const { return *reinterpret_cast<const NavMeshTileHeader*>(blob.data()); }

    // Polygons of the tile by area index, and whether any vertex lies within the given xz box (and
    // above y).
    std::vector<int> AreaCounts() const
    {
        std::vector<int> counts(32, 0);
        NavMeshTileLayout layout;
        ComputeNavMeshTileLayout(Header(), layout);
        const NavMeshPoly* polys = reinterpret_cast<const NavMeshPoly*>(blob.data() + layout.polys);
        for (int i = 0; i < Header().polyCount; ++i)
        {
            // Each polygon's flags are the single bit of its area: area 3 must have flags 8. This
            // is an EXPECT because the fatal ASSERT macros cannot be used in a function that
            // returns a value.
            EXPECT_EQ(1u << polys[i].area, polys[i].flags);
            ++counts[polys[i].area];
        }
        return counts;
    }

    // All limits are exclusive, so a vertex exactly on the box's edge does not count. Only polygon
    // vertices are searched, not those of the detail meshes.
    bool VertexInside(float minX, float maxX, float minZ, float maxZ, float minY) const
    {
        NavMeshTileLayout layout;
        ComputeNavMeshTileLayout(Header(), layout);
        const float* v = reinterpret_cast<const float*>(blob.data() + layout.verts);
        for (int i = 0; i < Header().vertCount; ++i, v += 3)
            if (v[0] > minX && v[0] < maxX && v[2] > minZ && v[2] < maxZ && v[1] > minY)
                return true;
        return false;
    }
};
} // namespace

TEST(NavMeshTileBuildTest, FloorTileIsAValidBlobOfAreaZero)
{
    TileBuild b;
    b.Build();
    ASSERT_EQ(kNavMeshSuccess, ValidateNavMeshTile(b.blob.data(), b.blob.size()));
    EXPECT_EQ(-1, b.Header().x);
    EXPECT_EQ(-1, b.Header().y);
    EXPECT_EQ(3, b.Header().agentTypeID);
    ASSERT_GT(b.Header().polyCount, 0);
    // Two nodes a polygon: n leaves, n - 1 inner nodes and one more.
    EXPECT_EQ(2 * b.Header().polyCount, b.Header().bvNodeCount);
    EXPECT_EQ(b.Header().polyCount, b.AreaCounts()[0]);
    // The floor's top, within a voxel.
    EXPECT_NEAR(0.0f, b.Header().bmin[1] + 0.5f * (b.Header().bmax[1] - b.Header().bmin[1]), 3.0f);
}

TEST(NavMeshTileBuildTest, NotWalkableBoxCutsTheFloorAndHasNoTop)
{
    TileBuild b;
    // A 4 x 4 "Not Walkable" box on the tile's corner of the floor (tile -1, -1 covers -10..6).
    b.sources.push_back(TileBox(Vector3f(-4, 0.5f, -4), Vector3f(4, 1, 4), 1));
    b.Build();
    ASSERT_EQ(kNavMeshSuccess, ValidateNavMeshTile(b.blob.data(), b.blob.size()));
    ASSERT_GT(b.Header().polyCount, 0);
    // No vertex inside the box's footprint (the floor under it is gone, its top made nothing).
    EXPECT_FALSE(b.VertexInside(-5.9f, -2.1f, -5.9f, -2.1f, -10.0f));
    // The box's top is at y = 1, so a surface on it would show up above 0.5.
    EXPECT_FALSE(b.VertexInside(-100, 100, -100, 100, 0.5f));
}

TEST(NavMeshTileBuildTest, ModifierBoxesRaiseAreasOnly)
{
    struct Case
    {
        const char* name;
        int floorArea, modifierArea;
        // Only zero or not zero matters: 1 stands for at least one polygon, since the builder may
        // split the area into more.
        int expectedModifierPolys; // polygons of the modifier's area
    } cases[] = {
        {"area 3 over area 0", 0, 3, 1},
        {"area 2 over area 3", 3, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TileBuild b;
        b.sources[0].area = uint8_t(c.floorArea);
        // The box reaches from y = -0.5 to 0.5, so the floor's top at 0 passes through it. It
        // covers just 4 x 4 units, which is why the floor's own area must survive in both cases.
        b.sources.push_back(TileBox(Vector3f(-4, 0, -4), Vector3f(4, 1, 4), c.modifierArea, kBuildSourceModifierBox));
        b.Build();
        ASSERT_EQ(kNavMeshSuccess, ValidateNavMeshTile(b.blob.data(), b.blob.size()));
        const std::vector<int> counts = b.AreaCounts();
        if (c.expectedModifierPolys > 0)
            EXPECT_GT(counts[c.modifierArea], 0);
        else
            EXPECT_EQ(0, counts[c.modifierArea]);
        EXPECT_GT(counts[c.floorArea], 0);
    }
}

TEST(NavMeshTileBuildTest, MirroredBoxGivesTheSameSurface)
{
    TileBuild plain;
    plain.Build();
    TileBuild mirrored;
    // The box is symmetric, so mirroring x leaves its volume as it was but reverses the winding of
    // its triangles. Taken as they come, the top would face down and not count as ground.
    mirrored.sources[0] = TileBox(Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20), 0, kBuildSourceBox, Vector3f(-1, 1, 1));
    mirrored.Build();
    ASSERT_EQ(kNavMeshSuccess, ValidateNavMeshTile(mirrored.blob.data(), mirrored.blob.size()));
    EXPECT_EQ(plain.Header().polyCount, mirrored.Header().polyCount);
    EXPECT_EQ(plain.Header().vertCount, mirrored.Header().vertCount);
    EXPECT_FLOAT_EQ(plain.Header().bmin[1], mirrored.Header().bmin[1]);
}

TEST(NavMeshTileBuildTest, TilesNoTriangleReachesAreHeaderOnly)
{
    struct Case
    {
        const char* name;
        int32_t x, z;
        bool dropFloor;
    } cases[] = {
        {"no sources", -1, -1, true},
        {"outside the build", 5, 5, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TileBuild b;
        if (c.dropFloor)
            b.sources.clear();
        b.Build(c.x, c.z);
        // The size is checked first and ends the test on failure, as Header reads the blob without
        // a check of its own.
        ASSERT_EQ(72u, b.blob.size());
        EXPECT_EQ(kNavMeshSuccess, ValidateNavMeshTile(b.blob.data(), b.blob.size()));
        EXPECT_EQ(c.x, b.Header().x);
        EXPECT_EQ(0, b.Header().polyCount);
    }
}
