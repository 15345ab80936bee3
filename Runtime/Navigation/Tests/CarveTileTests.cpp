/*
 * Carves shapes out of a flat 4 x 4 floor tile and inspects the blob that comes back: its area,
 * corners, neighbour entries, detail triangles and header. The floor's area is 16, so each
 * expected area is 16 less the part of the grown footprint lying on the floor. Most tests go
 * through a helper that carves, validates the result and only then lets it be read through its
 * layout; those needing another pose or radius call CarveTile directly. The result object owns the
 * returned buffer and frees it when the test ends.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/Carving/CarveTile.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const Quaternionf kNoTurn(0, 0, 0, 1);
const float kRadius = 0.2f;
const float kHeight = 2.0f;
const float kTileWeld = 0.25f / 64.0f;

// Extents are half sizes, and the bounds are the shape's own, without the agent radius. A box at
// (2, 0.5, 2) with extents (0.3, 0.5, 0.3) is bounded by (1.7, 0, 1.7) and (2.3, 1, 2.3). Type 0,
// the capsule, is round, so its larger horizontal extent counts in both x and z.
CarveShape UprightCarveShape(int32_t type, const Vector3f& center, const Vector3f& extents)
{
    CarveShape shape{};
    shape.shape = type;
    shape.center = center;
    shape.extents = extents;
    shape.axisX = Vector3f(1, 0, 0);
    shape.axisY = Vector3f(0, 1, 0);
    shape.axisZ = Vector3f(0, 0, 1);
    const Vector3f reach =
        type == 0 ? Vector3f(std::max(extents.x, extents.z), extents.y, std::max(extents.x, extents.z))
                  : extents;
    shape.boundsMin = center - reach;
    shape.boundsMax = center + reach;
    return shape;
}

// A carved blob read back through its header.
struct CarvedTile
{
    uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t status = -1;
    NavMeshTileHeader header{};
    NavMeshTileLayout layout{};
    // Frees the buffer under the AI memory label. Each object frees its own pointer, so results
    // are passed by reference; a copy would free the same buffer twice.
    ~CarvedTile() { FreeWithLabel(data, kMemAI); }
    // This and the accessors below need the layout filled in by CheckNavMeshTile; until then its
    // offsets are all 0.
    const Vector3f* Vertices() const { return reinterpret_cast<const Vector3f*>(data + layout.verts); }
    const NavMeshPoly& Poly(int i) const
    {
        return reinterpret_cast<const NavMeshPoly*>(data + layout.polys)[i];
    }
    const NavMeshPolyDetail& Detail(int i) const
    {
        return reinterpret_cast<const NavMeshPolyDetail*>(data + layout.detailMeshes)[i];
    }
    const uint16_t* Triangles() const { return reinterpret_cast<const uint16_t*>(data + layout.detailTris); }
    // Sums a triangle fan from corner 0 of each polygon, ignoring height. For a unit square with
    // (x, z) corners (0,0), (0,1), (1,1), (1,0), the two triangles give 0.5 each. The opposite
    // winding would give negative area, so a flipped polygon shows up as a wrong total.
    float Area() const
    {
        float area = 0;
        for (int p = 0; p < header.polyCount; ++p)
        {
            const NavMeshPoly& poly = Poly(p);
            const Vector3f& a = Vertices()[poly.verts[0]];
            for (int k = 1; k + 1 < poly.vertCount; ++k)
            {
                const Vector3f& b = Vertices()[poly.verts[k]];
                const Vector3f& c = Vertices()[poly.verts[k + 1]];
                area += 0.5f * ((b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z));
            }
        }
        return area;
    }
};

// Returns void because the fatal assertions need it. They leave only this function, not the
// calling test. Header and layout stay zeroed unless something was carved, so callers assert the
// status before reading.
void Carve(CarvedTile& out, const std::vector<uint8_t>& baked, const std::vector<CarveShape>& shapes)
{
    out.status = CarveTile(out.data, out.size, baked.data(), baked.size(), shapes.data(), int(shapes.size()),
                           Vector3f(0, 0, 0), kNoTurn, kHeight, kRadius, kTileWeld);
    if (out.status == kCarveTileCarved)
    {
        // Validation comes first because the accessors index straight into the bytes with no
        // checks of their own.
        ASSERT_FALSE(NavMeshStatusFailed(ValidateNavMeshTile(out.data, size_t(out.size))));
        ASSERT_EQ(CheckNavMeshTile(out.data, size_t(out.size), out.header, out.layout), kNavMeshTileValid);
    }
}

// A tile of 4 x 4 unit cells from (0, 0) to (4, 4) at height 0.
std::vector<uint8_t> Floor()
{
    return MakeGridTile(0, 0, 4, 4, 1, 0, true);
}
} // namespace

TEST(CarveTile, NothingToCutOrUnreadableData)
{
    struct Case
    {
        const char* name;
        std::vector<CarveShape> shapes;
        uint32_t magic;
        uint32_t version;
        int32_t status;
    };
    const CarveShape middle = UprightCarveShape(1, Vector3f(2, 0.5f, 2), Vector3f(0.3f, 0.5f, 0.3f));
    CarveShape other = middle;
    // A value that is neither the capsule's 0 nor the box's 1.
    other.shape = 7;
    // A capsule beside the floor: its grown box reaches over the +x side, its volume does not.
    const CarveShape beside = UprightCarveShape(0, Vector3f(4.55f, 0.5f, 2), Vector3f(0.3f, 1, 0.3f));
    const Case cases[] = {
        {"no shapes", {}, kNavMeshTileMagic, kNavMeshTileVersion, kCarveTileUnchanged},
        {"a shape value carving nothing",
         {other},
         kNavMeshTileMagic,
         kNavMeshTileVersion,
         kCarveTileUnchanged},
        {"a capsule beside the floor", {beside}, kNavMeshTileMagic, kNavMeshTileVersion, kCarveTileUnchanged},
        {"wrong magic", {middle}, 0x12345678, kNavMeshTileVersion, kCarveTileFailed},
        {"wrong version", {middle}, kNavMeshTileMagic, 15, kCarveTileFailed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> baked = Floor();
        // Overwrites the first two header words. Cases with the normal magic and version leave the
        // blob able to be carved, so there only the shapes decide the outcome.
        std::memcpy(baked.data(), &c.magic, 4);
        std::memcpy(baked.data() + 4, &c.version, 4);
        CarvedTile out;
        // The stale pointer and size prove that the outputs are cleared even when no tile is
        // produced. Left in place, this address would reach the destructor and be freed.
        out.data = reinterpret_cast<uint8_t*>(uintptr_t(1)); // overwritten on entry
        out.size = 99;
        out.status = CarveTile(out.data, out.size, baked.data(), baked.size(), c.shapes.data(),
                               int(c.shapes.size()), Vector3f(0, 0, 0), kNoTurn, kHeight, kRadius, kTileWeld);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.data, nullptr);
        EXPECT_EQ(out.size, 0);
    }
}

// A box in the middle of the floor leaves a hole of its footprint grown by the radius; the polygons it
// does not reach come through as they were.
TEST(CarveTile, ABoxCutsItsGrownFootprintOutOfTheFloor)
{
    const std::vector<uint8_t> baked = Floor();
    CarvedTile out;
    // The half size of 0.3 plus the radius of 0.2 makes 0.5, so the hole runs from 1.5 to 2.5 in x
    // and z.
    Carve(out, baked, {UprightCarveShape(1, Vector3f(2, 0.5f, 2), Vector3f(0.3f, 0.5f, 0.3f))});
    ASSERT_EQ(out.status, kCarveTileCarved);
    // A carved tile carries no bounding-volume nodes, which validation accepts as one of the two
    // allowed counts.
    EXPECT_EQ(out.header.bvNodeCount, 0);
    EXPECT_NEAR(out.Area(), 16.0f - 1.0f, 1e-3f) << "a hole of 1 x 1";
    NavMeshTileHeader bakedHeader;
    std::memcpy(&bakedHeader, baked.data(), sizeof(bakedHeader));
    // The first 20 bytes are the five fields ahead of the counts; the counts themselves may change
    // with carving.
    EXPECT_EQ(std::memcmp(&out.header, &bakedHeader, 20), 0) << "magic, version, tile and agent type";
    // 28 bytes cover both bounds, 12 each, and the 4-byte quantization factor stored after them.
    EXPECT_EQ(std::memcmp(out.header.bmin, bakedHeader.bmin, 28), 0) << "bounds and quantization";
    int untouched = 0;
    for (int p = 0; p < out.header.polyCount; ++p)
    {
        const NavMeshPoly& poly = out.Poly(p);
        EXPECT_EQ(poly.flags, 1u << poly.area);
        // No polygon keeps a corner inside the hole.
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const Vector3f& v = out.Vertices()[poly.verts[k]];
            // The margin of 0.49 instead of 0.5 lets corners lie on the hole's outline.
            EXPECT_FALSE(std::fabs(v.x - 2) < 0.49f && std::fabs(v.z - 2) < 0.49f) << v.x << " " << v.z;
            EXPECT_EQ(v.y, 0.0f);
        }
        // The baked polygons of the outer ring stay whole squares with their own detail fan.
        const NavMeshPolyDetail& detail = out.Detail(p);
        // Any four-sided polygon without detail vertices is held to this fan, so a cut piece of
        // that form has to match it too. The two triangles are 0 1 2 and 0 2 3, each followed by
        // its fourth value.
        if (poly.vertCount == 4 && detail.vertCount == 0)
        {
            const uint16_t* tri = out.Triangles() + 4 * detail.triBase;
            const uint16_t fan[8] = {0, 1, 2, 0x5, 0, 2, 3, 0x14};
            EXPECT_EQ(std::memcmp(tri, fan, sizeof(fan)), 0);
            ++untouched;
        }
    }
    // The hole reaches into the four middle cells only, which leaves the 12 cells of the outer
    // ring.
    EXPECT_GE(untouched, 12);
}

TEST(CarveTile, CutEdgesOnTheTileSidesBecomeBorderLinks)
{
    // A box across the +x side: the cut outline runs along x = 4.
    CarvedTile out;
    // The grown box spans x from 3.5 to 4.5 and z from 1.5 to 2.5. Only the half up to x = 4 lies
    // on the floor, hence the 0.5 taken from the area.
    Carve(out, Floor(), {UprightCarveShape(1, Vector3f(4, 0.5f, 2), Vector3f(0.3f, 0.5f, 0.3f))});
    ASSERT_EQ(out.status, kCarveTileCarved);
    EXPECT_NEAR(out.Area(), 16.0f - 0.5f, 1e-3f);
    int sideEdges = 0;
    for (int p = 0; p < out.header.polyCount; ++p)
    {
        const NavMeshPoly& poly = out.Poly(p);
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const Vector3f& a = out.Vertices()[poly.verts[k]];
            const Vector3f& b = out.Vertices()[poly.verts[(k + 1) % poly.vertCount]];
            // With the winding used here, a polygon inside the floor runs along its +x side
            // towards smaller z, so this picks the outward edges on that side.
            if (std::fabs(a.x - 4) < 0.01f && std::fabs(b.x - 4) < 0.01f && b.z < a.z)
            {
                // The border bit alone, with side bits of 0, is the code for the +x side.
                EXPECT_EQ(poly.neis[k], 0x8000) << a.z << " -> " << b.z;
                ++sideEdges;
            }
            // The hole's own walls stay walls.
            if (std::fabs(a.x - 3.5f) < 0.01f && std::fabs(b.x - 3.5f) < 0.01f)
                EXPECT_EQ(poly.neis[k], 0);
        }
    }
    // The cut leaves z from 0 to 1.5 and from 2.5 to 4 on this side, so there is at least one edge
    // in each part.
    EXPECT_GE(sideEdges, 2) << "the side on both ends of the hole";
}

TEST(CarveTile, ShapesArePlacedThroughTheSurfacePose)
{
    // The surface moved by (10, 0, 0) and the shape placed in the world at the floor's middle.
    const std::vector<uint8_t> baked = Floor();
    const CarveShape shape = UprightCarveShape(1, Vector3f(12, 0.5f, 2), Vector3f(0.3f, 0.5f, 0.3f));
    CarvedTile out;
    // Called directly because the helper fixes the pose at the origin. Taking the surface's 10
    // from the shape's 12 gives x = 2 on the tile, the same 1 x 1 hole as in the middle of an
    // unmoved floor.
    out.status = CarveTile(out.data, out.size, baked.data(), baked.size(), &shape, 1, Vector3f(10, 0, 0),
                           kNoTurn, kHeight, kRadius, kTileWeld);
    ASSERT_EQ(out.status, kCarveTileCarved);
    ASSERT_EQ(CheckNavMeshTile(out.data, size_t(out.size), out.header, out.layout), kNavMeshTileValid);
    EXPECT_NEAR(out.Area(), 15.0f, 1e-3f);
}

// Without agent radius a box over exactly one cell removes that polygon; its neighbours, touched along
// their sides only, keep their area, and polygons further away come through with their own detail.
TEST(CarveTile, ABoxOverOneCellRemovesItsPolygon)
{
    const std::vector<uint8_t> baked = Floor();
    const CarveShape cell = UprightCarveShape(1, Vector3f(1.5f, 0.5f, 1.5f), Vector3f(0.5f, 0.5f, 0.5f));
    CarvedTile out;
    // A radius of 0 keeps the footprint at exactly 1 to 2 in x and z, so its outline runs along
    // the cell's own edges.
    out.status = CarveTile(out.data, out.size, baked.data(), baked.size(), &cell, 1, Vector3f(0, 0, 0),
                           kNoTurn, kHeight, 0.0f, kTileWeld);
    ASSERT_EQ(out.status, kCarveTileCarved);
    ASSERT_FALSE(NavMeshStatusFailed(ValidateNavMeshTile(out.data, size_t(out.size))));
    ASSERT_EQ(CheckNavMeshTile(out.data, size_t(out.size), out.header, out.layout), kNavMeshTileValid);
    EXPECT_NEAR(out.Area(), 15.0f, 1e-3f);
    int whole = 0;
    for (int p = 0; p < out.header.polyCount; ++p)
    {
        const NavMeshPoly& poly = out.Poly(p);
        Vector3f centre(0, 0, 0);
        for (int k = 0; k < poly.vertCount; ++k)
            centre += out.Vertices()[poly.verts[k]];
        // The mean of a convex polygon's corners lies inside it, so any piece left in the removed
        // cell would be caught here.
        centre = centre * (1.0f / float(poly.vertCount));
        EXPECT_FALSE(centre.x > 1 && centre.x < 2 && centre.z > 1 && centre.z < 2)
            << "nothing left in the cell";
        whole += poly.vertCount == 4 ? 1 : 0;
    }
    // 16 cells less the removed one. A neighbour split or given extra corners along the shared
    // side would lower this count.
    EXPECT_EQ(whole, 15) << "every other cell stays one square";
}
