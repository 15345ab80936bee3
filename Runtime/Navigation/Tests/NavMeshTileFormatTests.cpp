/*
 * Checks the tile format's validation and byte-order conversion on a small blob made by hand.
 * TileBlob holds the tile as separate arrays that a test can alter, and Bytes joins them into one
 * blob with counts to match. Faults in the records are therefore set before Bytes, while faults in
 * the length or the raw counts are made in the bytes afterwards.
 */
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

// Tile blobs made by hand: two triangles sharing an edge, the second with one detail vertex, and a
// bounding-volume tree of 2 x 2 nodes.

namespace
{
struct TileBlob
{
    NavMeshTileHeader header{};
    // The corners of a 2 x 2 square in xz: 0 at the origin, 1 at (0, 2), 2 at (2, 2) and 3 at (2,
    // 0).
    std::vector<float> verts{0, 0, 0, 0, 0, 2, 2, 0, 2, 2, 0, 0};
    std::vector<NavMeshPoly> polys;
    std::vector<NavMeshPolyDetail> details;
    std::vector<float> detailVerts{1.5f, 0.1f, 1.0f};
    std::vector<uint16_t> detailTris;
    std::vector<NavMeshBVNode> nodes;

    TileBlob()
    {
        NavMeshPoly a{};
        a.verts[0] = 0, a.verts[1] = 1, a.verts[2] = 2;
        a.neis[1] = 0x8002;
        // Edge 2 runs from corner 2 back to vertex 0, the diagonal both triangles share.
        // Neighbours are stored as index + 1, so 2 means polygon 1, and the 1 in b's first edge
        // means polygon 0.
        a.neis[2] = 2;
        a.vertCount = 3;
        a.flags = 1;
        NavMeshPoly b{};
        b.verts[0] = 0, b.verts[1] = 2, b.verts[2] = 3;
        b.neis[0] = 1;
        b.vertCount = 3;
        b.area = 2;
        b.flags = 4;
        polys = {a, b};
        // Vertex base, triangle base, vertex count, triangle count. Polygon a has one triangle and
        // no vertex of its own; b has the one detail vertex and triangles 1 to 3.
        details = {{0, 0, 0, 1}, {0, 1, 1, 3}};
        // Polygon b's fan round its detail vertex (corner 3).
        detailTris = {0, 1, 2, 0x15, 0, 1, 3, 1, 1, 2, 3, 1, 2, 0, 3, 1};
        // The boxes are in units of 1/6, so the tile's 2 units become 12. The root's -3 leads past
        // both leaves to node 3, the empty one that makes up two nodes for each polygon.
        nodes = {{{0, 0, 0}, {12, 1, 12}, -3}, {{0, 0, 0}, {12, 1, 12}, 0}, {{0, 0, 0}, {12, 1, 12}, 1}, {}};
        header.magic = kNavMeshTileMagic;
        header.version = kNavMeshTileVersion;
        header.x = 3;
        header.y = -1;
        header.bmax[0] = header.bmax[2] = 2;
        header.bvQuantFactor = 6;
    }

    // The counts are taken anew from the arrays on each call, so a test that shortens an array
    // still gets a blob whose length agrees with its header. Values set in the header's count
    // fields before the call are lost.
    std::vector<uint8_t> Bytes()
    {
        header.vertCount = int32_t(verts.size() / 3);
        header.polyCount = int32_t(polys.size());
        header.detailMeshCount = int32_t(details.size());
        header.detailVertCount = int32_t(detailVerts.size() / 3);
        header.detailTriCount = int32_t(detailTris.size() / 4);
        header.bvNodeCount = int32_t(nodes.size());
        std::vector<uint8_t> out;
        auto append = [&out](const void* data, size_t size)
        {
            const size_t at = out.size();
            out.resize(at + size);
            if (size != 0)
                std::memcpy(out.data() + at, data, size);
        };
        append(&header, sizeof(header));
        append(verts.data(), verts.size() * 4);
        append(polys.data(), polys.size() * sizeof(NavMeshPoly));
        append(details.data(), details.size() * sizeof(NavMeshPolyDetail));
        append(detailVerts.data(), detailVerts.size() * 4);
        append(detailTris.data(), detailTris.size() * 2);
        append(nodes.data(), nodes.size() * sizeof(NavMeshBVNode));
        return out;
    }
};

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Copied out, as the bytes at an offset are not a uint32_t object and need not be aligned for
    // one.
    uint32_t word;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}
} // namespace

TEST(NavMeshTileFormat, BlobsPassOrFailTheStoresChecksWithTheirStatus)
{
    // Each broken case departs from the valid tile in one point, mostly by the smallest step over
    // a limit. Neighbour 3 would be polygon 2 of two; vertex base 1 plus one vertex passes the
    // single detail vertex; triangles 1 to 4 pass the last, which is 3; an escape of 5 from node 0
    // passes the four nodes.
    const struct
    {
        const char* name;
        // Applied to the arrays and header before they are joined; null leaves them as they are.
        std::function<void(TileBlob&)> change;
        // Applied to the joined bytes, for what Bytes would put right or cannot express. The
        // negative count sets the top byte of a little-endian word.
        std::function<void(std::vector<uint8_t>&)> damage;
        NavMeshStatus status;
    } kCases[] = {
        {"valid", nullptr, nullptr, kNavMeshSuccess},
        {"no tree", [](TileBlob& t) { t.nodes.clear(); }, nullptr, kNavMeshSuccess},
        {"wrong magic", [](TileBlob& t) { t.header.magic = 0x56414E44; }, nullptr,
         kNavMeshFailure | kNavMeshWrongMagic},
        {"version 15", [](TileBlob& t) { t.header.version = 15; }, nullptr,
         kNavMeshFailure | kNavMeshWrongVersion},
        {"one byte too long", nullptr, [](std::vector<uint8_t>& b) { b.push_back(0); }, kNavMeshFailure},
        {"shorter than a header", nullptr, [](std::vector<uint8_t>& b) { b.resize(30); }, kNavMeshFailure},
        {"negative count", nullptr, [](std::vector<uint8_t>& b) { b[32 + 3] = 0xFF; }, kNavMeshFailure},
        {"a detail mesh short", [](TileBlob& t) { t.details.pop_back(); }, nullptr, kNavMeshFailure},
        {"one node", [](TileBlob& t) { t.nodes.resize(1); }, nullptr, kNavMeshFailure},
        {"seven vertices", [](TileBlob& t) { t.polys[0].vertCount = 7; }, nullptr, kNavMeshFailure},
        {"two vertices", [](TileBlob& t) { t.polys[1].vertCount = 2; }, nullptr, kNavMeshFailure},
        {"vertex index out of range", [](TileBlob& t) { t.polys[1].verts[2] = 4; }, nullptr, kNavMeshFailure},
        {"neighbour beyond the tile", [](TileBlob& t) { t.polys[0].neis[2] = 3; }, nullptr, kNavMeshFailure},
        {"unknown border code", [](TileBlob& t) { t.polys[0].neis[1] = 0x8001; }, nullptr, kNavMeshFailure},
        {"detail vertices beyond", [](TileBlob& t) { t.details[1].vertBase = 1; }, nullptr, kNavMeshFailure},
        {"detail triangles beyond", [](TileBlob& t) { t.details[1].triCount = 4; }, nullptr, kNavMeshFailure},
        {"detail corner outside its run", [](TileBlob& t) { t.detailTris[0] = 3; }, nullptr, kNavMeshFailure},
        {"leaf beyond the polygons", [](TileBlob& t) { t.nodes[2].index = 2; }, nullptr, kNavMeshFailure},
        {"escape beyond the nodes", [](TileBlob& t) { t.nodes[0].index = -5; }, nullptr, kNavMeshFailure},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        TileBlob tile;
        if (c.change)
            c.change(tile);
        std::vector<uint8_t> bytes = tile.Bytes();
        if (c.damage)
            c.damage(bytes);
        // The whole status is compared, so a plain failure must not carry a detail bit such as the
        // wrong magic's.
        EXPECT_EQ(ValidateNavMeshTile(bytes.data(), bytes.size()), c.status);
    }
}

// A tile without polygons is 72 bytes of header and valid.
TEST(NavMeshTileFormat, AnEmptyTileIsItsHeader)
{
    TileBlob tile;
    tile.verts.clear();
    tile.polys.clear();
    tile.details.clear();
    tile.detailVerts.clear();
    tile.detailTris.clear();
    tile.nodes.clear();
    std::vector<uint8_t> bytes = tile.Bytes();
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(ValidateNavMeshTile(bytes.data(), bytes.size()), kNavMeshSuccess);
    // With all counts at zero there is nothing to convert, which is still a success.
    EXPECT_TRUE(NavMeshDataSwapEndian(bytes.data(), bytes.size()));
}

// To the other byte order: arrays first, then the header; back: header first, then arrays.
TEST(NavMeshTileFormat, SwappingBothWaysRestoresTheBlob)
{
    TileBlob tile;
    const std::vector<uint8_t> original = tile.Bytes();
    std::vector<uint8_t> bytes = original;
    // The data conversion finds the arrays by the header's counts, so it needs the header in this
    // machine's order. That is why the header goes last on the way out and first on the way back.
    ASSERT_TRUE(NavMeshDataSwapEndian(bytes.data(), bytes.size()));
    ASSERT_TRUE(NavMeshHeaderSwapEndian(bytes.data()));
    EXPECT_EQ(WordAt(bytes, 0), 0x56414E44u);
    EXPECT_EQ(WordAt(bytes, 4), 0x10000000u);
    // Float 5 is vertex 1's z, which is 2 and so changes when its bytes are reversed.
    EXPECT_EQ(WordAt(bytes, 72 + 4 * 5), __builtin_bswap32(WordAt(original, 72 + 4 * 5))) << "vertex 1's z";
    // The four vertices take 48 bytes behind the 72 of the header.
    const size_t poly0 = 72 + 48;
    EXPECT_EQ(bytes[poly0 + 28], original[poly0 + 28]) << "the vertex count byte stays";
    EXPECT_EQ(bytes[poly0 + 0], original[poly0 + 1]);
    // The refused call must also leave the bytes alone, or the comparison with the original below
    // would fail.
    EXPECT_FALSE(NavMeshDataSwapEndian(bytes.data(), bytes.size())) << "the header is not in this order";
    ASSERT_TRUE(NavMeshHeaderSwapEndian(bytes.data()));
    ASSERT_TRUE(NavMeshDataSwapEndian(bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, original);

    // The header alone twice is the header again; a header of version 15 is left alone.
    ASSERT_TRUE(NavMeshHeaderSwapEndian(bytes.data()));
    ASSERT_TRUE(NavMeshHeaderSwapEndian(bytes.data()));
    EXPECT_EQ(bytes, original);
    tile.header.version = 15;
    std::vector<uint8_t> old = tile.Bytes();
    const std::vector<uint8_t> before = old;
    EXPECT_FALSE(NavMeshHeaderSwapEndian(old.data()));
    EXPECT_EQ(old, before);
}

// A longer blob is converted and reported; a shorter one is not touched, since its counts reach past it.
TEST(NavMeshTileFormat, SwappingABlobOfTheWrongLengthReportsIt)
{
    TileBlob tile;
    std::vector<uint8_t> longer = tile.Bytes();
    const size_t total = longer.size();
    longer.push_back(0xAB);
    const std::vector<uint8_t> before = longer;
    EXPECT_FALSE(NavMeshDataSwapEndian(longer.data(), longer.size()));
    // The header is left out of the comparison, as the data conversion changes the arrays alone.
    // The added byte belongs to no array and must keep its value.
    EXPECT_NE(std::memcmp(longer.data() + 72, before.data() + 72, total - 72), 0) << "converted";
    EXPECT_EQ(longer.back(), 0xAB);

    std::vector<uint8_t> shorter = tile.Bytes();
    // One byte less is enough: the last node would reach past the end.
    shorter.resize(total - 1);
    const std::vector<uint8_t> untouched = shorter;
    EXPECT_FALSE(NavMeshDataSwapEndian(shorter.data(), shorter.size()));
    EXPECT_EQ(shorter, untouched);
}
