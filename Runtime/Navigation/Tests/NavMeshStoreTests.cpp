/*
 * Puts small hand-made grid tiles into a NavMesh and checks which blobs it accepts, how polygons
 * are linked, when references go stale and what the spatial queries find. A test builds a Store,
 * adds a surface and then tiles; AddTile gives back the reference of the tile's polygon 0, and
 * polygon n is that reference with n or-ed in. Grids number their polygons along x first, row by
 * row, in cells of one unit. LinksOf and Collector copy out what the store reports, so the checks
 * work on plain vectors.
 */
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The tile store on grid tiles made by hand: tiles adopted into surfaces, their links inside and across
// tile borders, salted references, and the spatial queries.

namespace
{
NavMeshBuildSettings GridSettings(int32_t agentType, int tileCells)
{
    NavMeshBuildSettings settings;
    settings.agentTypeID = agentType;
    settings.cellSize = 0.25f;
    // Counted in cells of 0.25, four to a unit: 2 grid cells give a tile size of 8, which is 2
    // units.
    settings.tileSize = tileCells * 4; // tiles of tileCells one-unit cells
    return settings;
}

// Collects what a query delivers, batch by batch.
struct Collector : NavMeshProcessCallback
{
    std::vector<NavMeshPolyRef> refs;
    std::vector<int> batches;
    void ProcessPolygons(const NavMeshTile*, const NavMeshPoly**, const NavMeshPolyRef* found,
                         int count) override
    {
        refs.insert(refs.end(), found, found + count);
        batches.push_back(count);
    }
};

// Follows the chain from the polygon's first link until GetLink returns null. The chain's order is
// kept and the tests rely on it: a link across a border comes before those inside the tile.
std::vector<NavMeshPolyLink> LinksOf(const NavMesh& mesh, NavMeshPolyRef ref)
{
    std::vector<NavMeshPolyLink> links;
    for (const NavMeshPolyLink* link = mesh.GetFirstLink(ref); link != nullptr;
         link = mesh.GetLink(link->next))
        links.push_back(*link);
    return links;
}

struct Store
{
    NavMesh mesh;
    // Keeps the tiles' bytes alive, because the store is not given ownership of them. Moving a
    // vector leaves its buffer in place, so the pointer passed to AddTile stays good.
    std::vector<std::vector<uint8_t>> blobs;
    int32_t Surface(int32_t agentType = 0, int tileCells = 2, Vector3f position = Vector3f(0, 0, 0),
                    Quaternionf rotation = Quaternionf(0, 0, 0, 1))
    {
        return mesh.AddSurface(4, GridSettings(agentType, tileCells), position, rotation);
    }
    NavMeshPolyRef Add(int32_t surface, std::vector<uint8_t> blob, NavMeshStatus expected = kNavMeshSuccess)
    {
        blobs.push_back(std::move(blob));
        NavMeshPolyRef ref = 0;
        EXPECT_EQ(mesh.AddTile(blobs.back().data(), int32_t(blobs.back().size()), 0, surface, &ref),
                  expected);
        return ref;
    }
    Store() { blobs.reserve(64); }
};
} // namespace

TEST(NavMeshStore, ADamagedOrLongBlobIsRefusedAndChangesNothing)
{
    Store store;
    std::vector<uint8_t> longer = MakeGridTile(0, 0, 2, 2, 1, 0, true);
    longer.push_back(0);
    store.Add(7, longer, kNavMeshFailure);
    std::vector<uint8_t> damaged = MakeGridTile(0, 0, 2, 2, 1, 0, true);
    // 72 bytes come before the vertices, the nine vertices take 12 bytes each and polygon 0 takes
    // 32; the second 16-bit index of polygon 1 is then at byte 214. Valid indices run from 0 to 8.
    damaged[72 + 9 * 12 + 32 + 2] = 9; // polygon 1's second vertex beyond the nine
    store.Add(7, damaged, kNavMeshFailure);
    EXPECT_EQ(store.mesh.GetSurfaceCount(), 0u);
    EXPECT_EQ(store.mesh.GetTileCapacity(), 0u);
    const NavMeshPolyRef ref = store.Add(store.Surface(), MakeGridTile(0, 0, 2, 2, 1, 0, true));
    EXPECT_TRUE(store.mesh.IsValidPolyRef(ref));
    // Polygon indices sit in the low bits, which are 0 in the tile's reference. A 2 by 2 grid has
    // polygons 0 to 3.
    EXPECT_TRUE(store.mesh.IsValidPolyRef(ref | 3));
    EXPECT_FALSE(store.mesh.IsValidPolyRef(ref | 4)) << "four polygons";
}

TEST(NavMeshStore, ARemovedTilesReferencesStopValidatingAndItsSlotComesBackSalted)
{
    Store store;
    const int32_t surface = store.Surface();
    std::vector<uint8_t> blob = MakeGridTile(0, 0, 2, 2, 1, 0, false);
    NavMeshPolyRef first = 0;
    ASSERT_EQ(store.mesh.AddTile(blob.data(), int32_t(blob.size()), 0, surface, &first), kNavMeshSuccess);
    EXPECT_EQ(NavMeshRef::Salt(first), 1u);
    uint8_t* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(store.mesh.RemoveTile(first, surface, &data, &size), kNavMeshSuccess);
    EXPECT_EQ(data, blob.data()) << "a blob the store does not own goes back";
    EXPECT_EQ(size, int32_t(blob.size()));
    EXPECT_FALSE(store.mesh.IsValidPolyRef(first));
    EXPECT_EQ(store.mesh.RemoveTile(first, surface, nullptr, nullptr),
              kNavMeshFailure | kNavMeshInvalidParam);
    NavMeshPolyRef again = 0;
    ASSERT_EQ(store.mesh.AddTile(blob.data(), int32_t(blob.size()), 0, surface, &again), kNavMeshSuccess);
    // The slot is used again with the next salt, which is what tells the new reference from the
    // one removed before.
    EXPECT_EQ(NavMeshRef::Tile(again), NavMeshRef::Tile(first));
    EXPECT_EQ(NavMeshRef::Salt(again), 2u);
    // 65533 more removals reach 0xFFFF; the next one wraps to 1, never 0.
    for (int i = 0; i < 65533; ++i)
    {
        store.mesh.RemoveTile(again, surface, nullptr, nullptr);
        store.mesh.AddTile(blob.data(), int32_t(blob.size()), 0, surface, &again);
    }
    EXPECT_EQ(NavMeshRef::Salt(again), 0xFFFFu);
    store.mesh.RemoveTile(again, surface, nullptr, nullptr);
    store.mesh.AddTile(blob.data(), int32_t(blob.size()), 0, surface, &again);
    // Skipping 0 keeps a live reference from being 0, the value a query returns for no polygon.
    EXPECT_EQ(NavMeshRef::Salt(again), 1u);
}

TEST(NavMeshStore, NeighbouringTilesOfOneSurfaceLinkAcrossTheirBorder)
{
    Store store;
    const int32_t surface = store.Surface();
    const NavMeshPolyRef left = store.Add(surface, MakeGridTile(0, 0, 2, 2, 1, 0, true));
    // Polygon 1 (column 1, row 0) links inside the tile to 0 and 3 only, border edge 2 still open.
    std::vector<NavMeshPolyLink> links = LinksOf(store.mesh, left | 1);
    // Edges go round the cell: 0 faces lower x, 1 higher z, 2 higher x and 3 lower z. Side 255
    // marks a link inside the tile.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].ref, left | 0);
    EXPECT_EQ(links[0].edge, 0);
    EXPECT_EQ(links[0].side, 255);
    EXPECT_EQ(links[1].ref, left | 3);

    const NavMeshPolyRef right = store.Add(surface, MakeGridTile(1, 0, 2, 2, 1, 0, true));
    links = LinksOf(store.mesh, left | 1);
    ASSERT_EQ(links.size(), 3u);
    // The new link heads the chain. Side 0 is the border towards higher x, as the left tile sees
    // it; the right tile sees the same border as 4. From bmin 0 to bmax 255 the whole edge is
    // shared.
    EXPECT_EQ(links[0].ref, right | 0);
    EXPECT_EQ(links[0].edge, 2);
    EXPECT_EQ(links[0].side, 0);
    EXPECT_EQ(links[0].bmin, 0);
    EXPECT_EQ(links[0].bmax, 255);
    links = LinksOf(store.mesh, right | 2);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].ref, left | 3);
    EXPECT_EQ(links[0].side, 4);
    NavMeshPolyRef neighbours[8];
    // Two slots for each of the four edges, so edge e starts at 2 * e. Edge 3 lies at z = 0 with
    // no tile beyond it and gets 0.
    ASSERT_EQ(store.mesh.GetPolyGeometry(left | 1, nullptr, neighbours, 2), 4);
    EXPECT_EQ(neighbours[2 * 2], right | 0);
    EXPECT_EQ(neighbours[2 * 1], left | 3);
    EXPECT_EQ(neighbours[2 * 3], 0u);

    // The same tile under another surface joins nothing.
    const int32_t other = store.Surface();
    const NavMeshPolyRef apart = store.Add(other, MakeGridTile(1, 0, 2, 2, 1, 0, true));
    EXPECT_EQ(LinksOf(store.mesh, apart | 0).size(), 2u);
    EXPECT_EQ(LinksOf(store.mesh, left | 1).size(), 3u);

    // Removing the right tile takes the links into it away.
    ASSERT_EQ(store.mesh.RemoveTile(right, surface, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_EQ(LinksOf(store.mesh, left | 1).size(), 2u);
    EXPECT_EQ(LinksOf(store.mesh, left | 3).size(), 2u);
}

// Tiles of different heights join only within the surface's cell size (0.25).
TEST(NavMeshStore, BorderEdgesJoinWithinTheCellSizeInHeight)
{
    for (const auto& [height, links] : {std::pair{0.2f, 3u}, std::pair{0.3f, 2u}})
    {
        Store store;
        const int32_t surface = store.Surface();
        const NavMeshPolyRef low = store.Add(surface, MakeGridTile(0, 0, 2, 2, 1, 0, false));
        store.Add(surface, MakeGridTile(1, 0, 2, 2, 1, height, false));
        // Polygon 1 has two links inside its tile. The third appears if the step fits the cell
        // size, as 0.2 does and 0.3 does not.
        EXPECT_EQ(LinksOf(store.mesh, low | 1).size(), links) << "the next tile " << height << " higher";
    }
}

TEST(NavMeshStore, QueriesVisitTheSurfacesOfTheirAgentTypeInBatches)
{
    Store store;
    const int32_t first = store.Surface(0, 9);
    const int32_t second = store.Surface(3, 9);
    store.Add(first, MakeGridTile(0, 0, 8, 9, 1, 0, true));
    store.Add(second, MakeGridTile(0, 0, 2, 2, 1, 0, false));
    // -1 asks for all agent types: 72 polygons from the 8 by 9 tile and 4 from the 2 by 2 one. No
    // surface has type 9.
    const struct
    {
        int32_t agentType;
        size_t polys;
    } kCases[] = {{-1, 76}, {0, 72}, {3, 4}, {9, 0}};
    for (const auto& c : kCases)
    {
        Collector everything;
        store.mesh.QueryPolygons(c.agentType, Vector3f(4, 0, 4.5f), Vector3f(5, 1, 5), everything);
        EXPECT_EQ(everything.refs.size(), c.polys) << "agent type " << c.agentType;
    }
    Collector batches;
    store.mesh.QueryPolygons(0, Vector3f(4, 0, 4.5f), Vector3f(5, 1, 5), batches);
    // The 72 polygons come in groups of at most 32, so the last call brings the 8 left over.
    EXPECT_EQ(batches.batches, (std::vector<int>{32, 32, 8}));
}

// Without a tree every polygon's bounds are tested, inclusively: a box touching a shared edge finds both.
TEST(NavMeshStore, ATileWithoutATreeIsSearchedPolygonByPolygon)
{
    for (bool tree : {false, true})
    {
        Store store;
        const int32_t surface = store.Surface();
        const NavMeshPolyRef tile = store.Add(surface, MakeGridTile(0, 0, 2, 2, 1, 0, tree));
        Collector touching;
        // A box without width at x = 1, where cell 0 ends and cell 1 begins. Its z runs from 0.4
        // to 0.6, which keeps the second row out.
        store.mesh.QueryPolygons(0, Vector3f(1.0f, 0, 0.5f), Vector3f(0, 0, 0.1f), touching);
        ASSERT_EQ(touching.refs.size(), 2u) << (tree ? "tree" : "no tree");
        EXPECT_EQ(touching.refs[0], tile | 0);
        EXPECT_EQ(touching.refs[1], tile | 1);
    }
}

TEST(NavMeshStore, NearestPolygonsAndTheirPointsFollowTheSurfacesPlacement)
{
    Store store;
    const int32_t surface = store.Surface();
    const NavMeshPolyRef tile = store.Add(surface, MakeGridTile(0, 0, 2, 2, 1, 0, true));
    Vector3f point(-7, -7, -7);
    EXPECT_EQ(store.mesh.FindNearestPoly(0, Vector3f(10, 0, 10), Vector3f(1, 1, 1), &point), 0u);
    EXPECT_EQ(point, Vector3f(-7, -7, -7)) << "untouched";
    // On the shared edge both polygons are as near: the one delivered first wins.
    EXPECT_EQ(store.mesh.FindNearestPoly(0, Vector3f(1, 0.5f, 0.5f), Vector3f(1, 1, 1), &point), tile | 0);
    EXPECT_EQ(point, Vector3f(1, 0, 0.5f));
    EXPECT_EQ(store.mesh.GetTileByRef(tile)->hasTransform, 0u);

    // Turned a quarter about y and moved: the tile's (0.5, 0, 0.5) lies at (10.5, 0, -0.5).
    const float half = std::sqrt(0.5f);
    // half is the sine and cosine of 45 degrees, half the quarter turn. A tile point's z becomes
    // its x, its negated x becomes its z, and then 10 is added to x.
    const int32_t turned = store.Surface(0, 2, Vector3f(10, 0, 0), Quaternionf(0, half, 0, half));
    const NavMeshPolyRef placed = store.Add(turned, MakeGridTile(0, 0, 2, 2, 1, 0, true));
    EXPECT_EQ(store.mesh.GetTileByRef(placed)->hasTransform, 1u);
    const NavMeshPolyRef found =
        store.mesh.FindNearestPoly(0, Vector3f(10.5f, 1, -0.5f), Vector3f(0.2f, 2, 0.2f), &point);
    EXPECT_EQ(found, placed | 0);
    EXPECT_NEAR(point.x, 10.5f, 1e-5f);
    EXPECT_NEAR(point.y, 0.0f, 1e-5f);
    EXPECT_NEAR(point.z, -0.5f, 1e-5f);
}

TEST(NavMeshStore, ASegmentCollectsThePolygonsItCrossesUpToTheCapacity)
{
    Store store;
    const int32_t surface = store.Surface(0, 3);
    const NavMeshPolyRef tile = store.Add(surface, MakeGridTile(0, 0, 3, 1, 1, 0, true));
    NavMeshPolyRef refs[3];
    float ranges[6];
    int count = 0;
    store.mesh.FindPolygonsOverlappingSegment(0, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), 1, refs,
                                              ranges, &count, 3);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(refs[1], tile | 1);
    // Two values for each polygon, entry and exit as fractions of the segment, which starts at x =
    // 0.5 and is 2 long. Cell 1 spans x from 1 to 2: 0.5 / 2 = 0.25 and 1.5 / 2 = 0.75.
    EXPECT_NEAR(ranges[2], 0.25f, 1e-6f);
    EXPECT_NEAR(ranges[3], 0.75f, 1e-6f);
    EXPECT_NEAR(ranges[0], 0.0f, 1e-6f);
    store.mesh.FindPolygonsOverlappingSegment(0, Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), 1, refs,
                                              ranges, &count, 2);
    EXPECT_EQ(count, 2);
}
