/*
 * Checks how a navigation tile goes from build settings to bytes. Settings and bounds become a
 * base configuration, the base is cut into one configuration per tile, and polygons in voxel units
 * are written to a blob that is read back through its header and layout offsets. The writer tests
 * share a two-quad mesh whose parameters they extend or spoil before writing. A successful write
 * must pass the store's own validation, and a refused one must leave the blob as it was. The last
 * test builds a bounding volume tree directly from items.
 */
#include "Runtime/Navigation/Building/NavMeshTileConfig.h"
#include "Runtime/Navigation/Building/NavMeshTileWriter.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The x range serves for z as well, so the build is square and one pair of numbers describes both
// axes.
NavMeshTileConfig MakeBase(float minX, float maxX, int tileSize, float cellSize)
{
    NavMeshBuildSettings s;
    s.cellSize = cellSize;
    s.tileSize = tileSize;
    const float bmin[3] = {minX, 0.0f, minX};
    const float bmax[3] = {maxX, 1.0f, maxX};
    return ComputeBaseTileConfig(s, bmin, bmax);
}

// Two quads in voxel units side by side: (0..4, 0..4) and (4..8, 0..4), the second's +x edge on the
// tile border (voxel-library side 2), the shared edge linking them.
struct QuadPair
{
    // Six vertices of three voxel coordinates each. Only vertices 4 and 5 have y = 2, so quad b
    // rises towards the tile border.
    std::vector<uint16_t> verts{0, 0, 0, 0, 0, 4, 4, 0, 4, 4, 0, 0, 8, 2, 4, 8, 2, 0};
    std::vector<uint16_t> polys;
    std::vector<uint32_t> flags{1, 8};
    std::vector<uint8_t> areas{0, 3};
    TileDataParams params;

    // The parameters point into this object's own vectors. They hold only while the vectors are
    // not resized, and a copied QuadPair would still point at the vectors of its source.
    QuadPair()
    {
        // Each polygon takes 2 * nvp = 12 entries: six vertex indices, then six neighbour entries,
        // one per edge. 0xFFFF fills the unused vertex slots and marks edges without a neighbour.
        const uint16_t N = 0xFFFF;
        // Quad a: 0,1,2,3; edge 2 (2->3) borders quad b.
        const uint16_t a[12] = {0, 1, 2, 3, N, N, N, N, 1, N, N, N};
        // Quad b: 3,2,4,5; edge 0 (3->2) borders a, edge 2 (4->5) lies on +x.
        const uint16_t b[12] = {3, 2, 4, 5, N, N, 0, N, 0x8002, N, N, N};
        polys.assign(a, a + 12);
        polys.insert(polys.end(), b, b + 12);
        params.verts = verts.data();
        params.vertCount = int(verts.size() / 3);
        params.polys = polys.data();
        params.polyFlags = flags.data();
        params.polyAreas = areas.data();
        params.polyCount = 2;
        params.nvp = 6;
        params.agentTypeID = 7;
        params.tileX = -1;
        params.tileZ = 2;
        // With cs 0.25 and ch 0.5 the voxel mesh ends at x = 10 + 8 * 0.25 = 12, exactly on bmax,
        // as the border edge of quad b needs.
        params.bmin[0] = 10, params.bmin[1] = 1, params.bmin[2] = 20;
        params.bmax[0] = 12, params.bmax[1] = 3, params.bmax[2] = 22;
        params.cs = 0.25f;
        params.ch = 0.5f;
        params.buildBvTree = true;
    }
};

const NavMeshTileHeader& HeaderOf(const dynamic_array<uint8_t>& blob)
{
    // The header sits at byte 0 of the blob. The reference dangles once the blob grows or goes
    // away.
    return *reinterpret_cast<const NavMeshTileHeader*>(blob.data());
}
} // namespace

TEST(NavMeshTileConfigTest, TilesAreClippedToTheBuildsVoxelRectangle)
{
    // cs 1: the build covers voxel columns -10..70 on both axes.
    const NavMeshTileConfig base = MakeBase(-10.0f, 70.0f, 64, 1.0f);
    const int border = base.borderSize;
    // x0 and x1 are the voxel columns left after clipping, without the border. Tile x covers
    // columns 64x to 64x + 64: tile 1 is 64..128 cut to 70, while tile 2 starts at 128 and tile -2
    // ends at -64, so neither keeps a column.
    struct Case
    {
        int x;
        bool built;
        int x0, x1;
    } cases[] = {
        {-1, true, -10, 0}, // columns -64..-1 clipped to -10
        {0, true, 0, 64},
        {1, true, 64, 70},
        {2, false, 0, 0},
        {-2, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        NavMeshTileConfig tile;
        ASSERT_EQ(c.built, ComputeTileConfig(tile, c.x, 0, base));
        if (!c.built)
            continue;
        // The border is added on both sides after the clipping, so even the 10-column tile -1 gets
        // it in full.
        EXPECT_EQ(c.x1 - c.x0 + 2 * border, tile.width);
        EXPECT_FLOAT_EQ(float(c.x0 - border), tile.bmin[0]);
        EXPECT_FLOAT_EQ(float(c.x1 + border), tile.bmax[0]);
        // Along z this is tile 0, which lies wholly inside -10..70 and keeps its 64 rows.
        EXPECT_EQ(64 + 2 * border, tile.height);
        EXPECT_FLOAT_EQ(base.bmin[1], tile.bmin[1]);
        EXPECT_FLOAT_EQ(base.bmax[1], tile.bmax[1]);
    }
}

TEST(NavMeshTileConfigTest, BaseConfigurationFollowsTheSettings)
{
    // The agent's height in cells is rounded down and its climb rounded up, which the rows show
    // wherever the division leaves a remainder.
    struct Case
    {
        const char* name;
        float cellSize, agentHeight, agentClimb, agentSlope, agentRadius, topY;
        float cs, ch, slope;
        int walkableHeight, walkableClimb, walkableRadius;
    } cases[] = {
        // ch = cs / 2.
        {"plain", 0.25f, 2.0f, 0.4f, 45.0f, 0.5f, 1.0f, 0.25f, 0.125f, 45.0f, 16, 4, 2},
        // Tiny cells clamp to 0.01; the agent then needs more than 255 cells, so ch spreads it over 255.
        {"agent taller than 255 cells", 0.001f, 2.0f, 0.4f, 0.0f, 0.0f, 1.0f, 0.01f, 2.4f / 255.0f, 0.1f, 212, 43,
         0},
        // A build taller than the span heights hold: ch spreads the range over 8191 cells.
        {"build taller than the span heights", 0.5f, 2.0f, 0.4f, 120.0f, 0.5f, 5000.0f, 0.5f,
         (5000.0f + 2.1f) / 8191.0f, 90.0f, 3, 1, 1},
        // A climb at least the height is kept one cell below it.
        {"climb below height", 0.5f, 1.0f, 1.0f, 45.0f, 0.5f, 1.0f, 0.5f, 0.25f, 45.0f, 4, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMeshBuildSettings s;
        s.cellSize = c.cellSize;
        s.agentHeight = c.agentHeight;
        s.agentClimb = c.agentClimb;
        s.agentSlope = c.agentSlope;
        s.agentRadius = c.agentRadius;
        s.minRegionArea = 2.0f;
        const float bmin[3] = {0, 0, 0};
        const float bmax[3] = {10, c.topY, 10};
        const NavMeshTileConfig cfg = ComputeBaseTileConfig(s, bmin, bmax);
        EXPECT_FLOAT_EQ(c.cs, cfg.cs);
        EXPECT_FLOAT_EQ(c.ch, cfg.ch);
        EXPECT_FLOAT_EQ(c.slope, cfg.walkableSlopeAngle);
        EXPECT_EQ(c.walkableHeight, cfg.walkableHeight);
        EXPECT_EQ(c.walkableClimb, cfg.walkableClimb);
        EXPECT_EQ(c.walkableRadius, cfg.walkableRadius);
        // The top of the bounds is raised by the agent's height plus 0.1. This raised range is the
        // one spread over the 8191 cells above: 5000 + 2.0 + 0.1.
        EXPECT_FLOAT_EQ(c.topY + c.agentHeight + 0.1f, cfg.bmax[1]);
        EXPECT_EQ(c.walkableRadius + 3, cfg.borderSize);
        // No tile size is set in this test, so 256 is the default of the settings.
        EXPECT_EQ(256 + 2 * cfg.borderSize, cfg.width);
        EXPECT_FLOAT_EQ(6.0f * cfg.cs, cfg.detailSampleDist);
        EXPECT_FLOAT_EQ(cfg.ch, cfg.detailSampleMaxError);
    }
}

TEST(NavMeshTileWriterTest, WrittenTilePassesTheStoresChecksWithConvertedNeighbours)
{
    for (bool detail : {false, true})
    {
        SCOPED_TRACE(detail);
        QuadPair q;
        // With detail: quad a has one extra vertex in the middle (a fan of four), quad b none.
        const std::vector<float> detailVerts{10, 1, 20, 10, 1, 21, 11, 1, 21, 11, 1, 20, 10.5f, 1.4f, 20.5f,
                                             11, 1, 21, 11, 1, 20, 12, 2, 21, 12, 2, 20};
        // Four numbers per polygon: first vertex, vertex count, first triangle, triangle count.
        // Quad a has vertices 0..4 and triangles 0..3, quad b vertices 5..8 and triangles 4..5.
        const std::vector<uint32_t> detailMeshes{0, 5, 0, 4, 5, 4, 4, 2};
        // Three vertex indices and a flag value per triangle. The indices count from the polygon's
        // own first vertex, so quad b starts again at 0.
        const std::vector<uint16_t> detailTris{0, 1, 4, 1, 1, 2, 4, 1, 2, 3, 4, 1, 3, 0, 4, 1,
                                               0, 1, 2, 5, 0, 2, 3, 20};
        if (detail)
        {
            q.params.detailMeshes = detailMeshes.data();
            q.params.detailVerts = detailVerts.data();
            q.params.detailVertsCount = 9;
            q.params.detailTris = detailTris.data();
            q.params.detailTriCount = 6;
        }
        dynamic_array<uint8_t> blob(kMemAI);
        ASSERT_TRUE(WriteTileData(q.params, blob));
        ASSERT_EQ(kNavMeshSuccess, ValidateNavMeshTile(blob.data(), blob.size()));

        const NavMeshTileHeader& h = HeaderOf(blob);
        EXPECT_EQ(-1, h.x);
        EXPECT_EQ(2, h.y);
        EXPECT_EQ(7, h.agentTypeID);
        // The corners of a polygon are not stored a second time as detail vertices: of the nine
        // passed in, only the middle one of quad a is written.
        EXPECT_EQ(detail ? 1 : 0, h.detailVertCount);
        EXPECT_EQ(detail ? 6 : 4, h.detailTriCount);
        // Two polygons give 4 nodes, one more than the 3 that a binary tree over two leaves fills.
        EXPECT_EQ(4, h.bvNodeCount);
        EXPECT_FLOAT_EQ(4.0f, h.bvQuantFactor);

        NavMeshTileLayout layout;
        ASSERT_TRUE(ComputeNavMeshTileLayout(h, layout));
        // The layout gives byte offsets from the start of the blob, hence the casts.
        const float* verts = reinterpret_cast<const float*>(blob.data() + layout.verts);
        // Vertex 4 = (8, 2, 4) voxels from bmin.
        EXPECT_FLOAT_EQ(12.0f, verts[12]);
        EXPECT_FLOAT_EQ(2.0f, verts[13]);
        EXPECT_FLOAT_EQ(21.0f, verts[14]);
        const NavMeshPoly* polys = reinterpret_cast<const NavMeshPoly*>(blob.data() + layout.polys);
        EXPECT_EQ(4, polys[0].vertCount);
        EXPECT_EQ(2, polys[0].neis[2]); // neighbour index + 1
        EXPECT_EQ(0, polys[0].neis[0]);
        // Quad a has index 0 and is stored as 1, because a stored 0 means that the edge has no
        // neighbour.
        EXPECT_EQ(1, polys[1].neis[0]);
        // The input 0x8002 keeps its border bit, while side 2 of the voxel library becomes side 0
        // of the store.
        EXPECT_EQ(0x8000, polys[1].neis[2]); // +x tile side
        EXPECT_EQ(8u, polys[1].flags);
        EXPECT_EQ(3, polys[1].area);
        const NavMeshPolyDetail* details =
            reinterpret_cast<const NavMeshPolyDetail*>(blob.data() + layout.detailMeshes);
        const uint16_t* tris = reinterpret_cast<const uint16_t*>(blob.data() + layout.detailTris);
        if (detail)
        {
            EXPECT_EQ(1, details[0].vertCount);
            // Bases count what is written, not what came in: quad a left one extra vertex, so quad
            // b starts at 1 instead of 5.
            EXPECT_EQ(1u, details[1].vertBase);
            EXPECT_EQ(4u, details[1].triBase);
            const float* dv = reinterpret_cast<const float*>(blob.data() + layout.detailVerts);
            EXPECT_FLOAT_EQ(1.4f, dv[1]);
        }
        else
        {
            // Fans with their outer edges flagged.
            EXPECT_EQ(2u, details[1].triBase);
            // Each edge has two flag bits, with 1 for an outer edge. Triangle 0, 1, 2 has outer
            // edges 0-1 and 1-2: 1 + 4 = 5. Triangle 0, 2, 3 has 2-3 and 3-0: 4 + 16 = 20. The
            // diagonal 0-2 stays unflagged in both.
            const uint16_t fan[8] = {0, 1, 2, 5, 0, 2, 3, 20};
            EXPECT_EQ(0, std::memcmp(fan, tris, sizeof(fan)));
        }
    }
}

TEST(NavMeshTileWriterTest, RefusesPolygonsTheBlobCannotHold)
{
    // Each row changes one field of otherwise valid parameters. The arrays keep their real sizes,
    // so the writer has to refuse by the counts and pointers before it reads any element.
    struct Case
    {
        const char* name;
        void (*spoil)(TileDataParams&);
    } cases[] = {
        {"seven vertices per polygon", [](TileDataParams& p) { p.nvp = 7; }},
        {"no vertices", [](TileDataParams& p) { p.vertCount = 0; }},
        {"too many vertices", [](TileDataParams& p) { p.vertCount = 65535; }},
        {"no vertex array", [](TileDataParams& p) { p.verts = nullptr; }},
        {"no polygons", [](TileDataParams& p) { p.polyCount = 0; }},
        {"no polygon array", [](TileDataParams& p) { p.polys = nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuadPair q;
        c.spoil(q.params);
        dynamic_array<uint8_t> blob(kMemAI);
        // A byte put in beforehand shows that a refusal neither clears the blob nor appends to it.
        blob.push_back(42);
        EXPECT_FALSE(WriteTileData(q.params, blob));
        ASSERT_EQ(1u, blob.size());
        EXPECT_EQ(42, blob[0]);
    }
}

TEST(NavMeshTileWriterTest, MoreExtraDetailVerticesThanTheBaseHoldsAreRefused)
{
    QuadPair q;
    std::vector<float> detailVerts(size_t(65540) * 3, 1.0f);
    // Quad a claims 4 + 65532 vertices, quad b 4 + 4: 65536 extra in all.
    const std::vector<uint32_t> detailMeshes{0, 65536, 0, 2, 65536, 8, 2, 2};
    const std::vector<uint16_t> detailTris(4 * 4, 0);
    q.params.detailMeshes = detailMeshes.data();
    q.params.detailVerts = detailVerts.data();
    q.params.detailVertsCount = 65544;
    q.params.detailTris = detailTris.data();
    q.params.detailTriCount = 4;
    dynamic_array<uint8_t> blob(kMemAI);
    EXPECT_FALSE(WriteTileData(q.params, blob));
    EXPECT_TRUE(blob.empty());
}

TEST(NavMeshTileWriterTest, HeaderOnlyTileIsAnEmptyValidTile)
{
    dynamic_array<uint8_t> blob(kMemAI);
    WriteHeaderOnlyTile(-3, 4, 9, blob);
    // 72 bytes is the header alone, with no section behind it.
    ASSERT_EQ(72u, blob.size());
    EXPECT_EQ(kNavMeshSuccess, ValidateNavMeshTile(blob.data(), blob.size()));
    const NavMeshTileHeader& h = HeaderOf(blob);
    EXPECT_EQ(kNavMeshTileMagic, h.magic);
    EXPECT_EQ(-3, h.x);
    EXPECT_EQ(4, h.y);
    EXPECT_EQ(9, h.agentTypeID);
    EXPECT_EQ(0, h.polyCount);
    EXPECT_EQ(0.0f, h.bvQuantFactor);
}

TEST(NavMeshTileWriterTest, BoundingVolumeTreeSplitsOnTheLongestAxisWithEscapes)
{
    // Makes a box one unit wide on each axis, with its low corner at (x0, 0, z0).
    auto item = [](uint16_t x0, uint16_t z0, int32_t index) {
        return NavMeshBVItem{{x0, 0, z0}, {uint16_t(x0 + 1), 1, uint16_t(z0 + 1)}, index};
    };
    // Spread along z, given out of order: the tree sorts them by z.
    std::vector<NavMeshBVItem> items{item(0, 30, 0), item(1, 0, 1), item(0, 20, 2), item(1, 10, 3)};
    std::vector<NavMeshBVNode> nodes(8);
    int counter = 0;
    // The boxes span 2 along x, 1 along y and 31 along z, so the split is along z. Sorted, the
    // items are 1, 3, 2, 0, and each half gets two. Nodes are written parent first, and the
    // counter ends at 2 * 4 - 1 = 7.
    BuildTileBVTree(items.data(), 0, 4, counter, nodes.data());
    ASSERT_EQ(7, counter);
    // Root, left inner (z 0, 10), leaves 1 and 3, right inner (z 20, 30), leaves 2 and 0.
    const int32_t indices[7] = {-7, -3, 1, 3, -3, 2, 0};
    // A leaf holds its item's index, an inner node the negated node count of its subtree. A walk
    // that misses node 1 (-3) goes on at 1 + 3 = 4, and one that misses the root (-7) is done.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(indices[i], nodes[i].index) << i;
    EXPECT_EQ(0, nodes[0].bmin[2]);
    EXPECT_EQ(31, nodes[0].bmax[2]);
    EXPECT_EQ(2, nodes[0].bmax[0]);
    // Node 4 is the right inner node, and its box starts at the lower of its two items, z 20.
    EXPECT_EQ(20, nodes[4].bmin[2]);
}
