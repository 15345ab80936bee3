/*
 * Feeds navigation data through the writer, the reader and the tile store and checks what comes
 * out. Input starts either as a JSON description, which ReadWrittenNavMeshData parses, writes to
 * memory and loads back, or as a NavMeshTileSource, which BuildNavMeshTile turns into a blob for
 * AddTile. Several checks look straight into the blob, so PolyOf, kFirstPoly and the fixed byte
 * offsets depend on its order: header, vertices of 12 bytes each, then polygon records. A change
 * to that layout has to be carried into them. Objects returned by the helpers belong to the test,
 * which ends them with Object::DestroyAndFree.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/NavMeshTileBuilder.h"
#include "Tools/DataWriter/Tests/DataWriterTestTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Navigation data from readable polygons: tile blobs in the engine's format, written through the engine's
// own transfer and read back into rectangles; damaged tiles are skipped with a message.

namespace
{
// A 4 x 2 quad beside a triangle sharing its right edge, then a second tile of one triangle at height 1.
const char kGroundDescription[] = R"({"objects": [
  {"localIdentifier": 5, "classID": 238, "className": "NavMeshData", "navMeshData": {
    "name": "Ground", "agentTypeID": 3, "position": [1, 2, 3], "rotation": [0, 0.6, 0, 0.8],
    "tiles": [
      {"vertices": [[0, 0, 0], [0, 0, 2], [4, 0, 2], [4, 0, 0], [6, 0, 1]],
       "polygons": [{"vertices": [0, 1, 2, 3]}, {"vertices": [3, 2, 4], "area": 2}]},
      {"x": 1, "vertices": [[10, 1, 0], [10, 1, 2], [12, 1, 0]], "polygons": [{"vertices": [0, 1, 2]}]}
    ]}}
]})";

// Returns an empty object that the caller must destroy. The static_cast is sound because the
// object is created from NavMeshData's own type record.
NavMeshData* NewNavMeshData()
{
    // This runs on every call, and some tests call it several times, so registration has to
    // tolerate being repeated.
    RegisterDataWriterTestTypes();
    return static_cast<NavMeshData*>(
        Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
}

// The object written from the description, read as the player reads it.
NavMeshData* ReadWrittenNavMeshData(const char* json)
{
    // The steps depend on each other: parse, write to bytes, open those bytes as a file, then read
    // one object out. The checks are EXPECT and not ASSERT because gtest's ASSERT macros need a
    // function returning void, so a failed step is reported and the later ones still run.
    DataDescription description;
    std::string error;
    EXPECT_TRUE(ParseDataDescription(json, description, error)) << error;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_TRUE(WriteDataDescription(description, bytes));
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    EXPECT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);
    NavMeshData* data = NewNavMeshData();
    bool found = false;
    // The object is looked up by local identifier 5, so a description passed to this helper must
    // give its NavMeshData that identifier.
    EXPECT_TRUE(file->ReadObject(5, 0, false, nullptr, &found, *data));
    EXPECT_TRUE(found);
    // Equal layouts mean the stored types match the running ones, so the read above is the direct
    // one and not a conversion. The type-tree path is exercised separately by
    // ReadObjectByTypeTree.
    for (const SerializedObjectEntry& entry : file->GetObjects())
        EXPECT_EQ(file->GetTypes()[entry.typeIndex].conversionState, kTypeEqualsRunningLayout);
    // The file is released while bytes, which its reader was built on, is still in scope. The
    // returned object is used after both are gone.
    file->Release();
    return data;
}

// Copies polygon number index out of a tile blob. The offset skips the header and vertCount
// vertices of three floats; for the first ground tile, polygon 1 starts at header + 5 * 12 + one
// record. Nothing is range-checked, so the blob must already be known to hold that polygon.
NavMeshPoly PolyOf(const dynamic_array<uint8_t>& blob, int index)
{
    NavMeshPoly poly;
    std::memcpy(&poly,
                blob.data() + sizeof(NavMeshTileHeader) +
                    12 * reinterpret_cast<const NavMeshTileHeader*>(blob.data())->vertCount +
                    sizeof(NavMeshPoly) * size_t(index),
                sizeof(poly));
    return poly;
}
} // namespace

TEST(NavMeshTileBuilderTest, PolygonsRoundTripThroughTheWriterAndTheReader)
{
    // Capturing starts before the read so that the final check for an empty log covers loading,
    // rectangle building and both rewrites.
    LogCapture log;
    NavMeshData* data = ReadWrittenNavMeshData(kGroundDescription);
    EXPECT_STREQ(data->GetName(), "Ground");
    EXPECT_EQ(data->GetAgentTypeID(), 3);
    EXPECT_EQ(data->GetBuildSettings().agentTypeID, 3);
    EXPECT_EQ(data->GetPosition(), Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(data->GetRotation().y, 0.6f);
    EXPECT_FLOAT_EQ(data->GetRotation().w, 0.8f);
    // The bounds span both tiles: x runs 0 to 12, y 0 to 1 and z 0 to 2, which puts the centre at
    // (6, 0.5, 1).
    EXPECT_EQ(data->GetSourceBounds().m_Center, Vector3f(6, 0.5f, 1));

    ASSERT_EQ(data->GetNavMeshTiles().size(), 2u);
    // This refers into data's own tile, so it may only be used until data is destroyed at the end
    // of the test.
    const dynamic_array<uint8_t>& blob = data->GetNavMeshTiles()[0].m_MeshData;
    NavMeshTileHeader header;
    NavMeshTileLayout layout;
    ASSERT_EQ(CheckNavMeshTile(blob.data(), blob.size(), header, layout), kNavMeshTileValid);
    EXPECT_EQ(header.agentTypeID, 3);
    EXPECT_EQ(header.polyCount, 2);
    EXPECT_EQ(header.detailMeshCount, 2);
    // A polygon of n vertices gives n - 2 detail triangles: two for the quad and one for the
    // triangle.
    EXPECT_EQ(header.detailTriCount, 3);
    EXPECT_EQ(header.bvNodeCount, 0);
    EXPECT_FLOAT_EQ(header.bmax[0], 6.0f);
    // The quad's edge from (4,0,2) to (4,0,0) is the triangle's first edge the other way round.
    const NavMeshPoly quad = PolyOf(blob, 0), triangle = PolyOf(blob, 1);
    // A neighbour is stored as its polygon index plus one, leaving 0 for an edge with none. The
    // quad's edge 2 therefore holds 2 for polygon 1, its outer edge 0 holds 0, and the triangle's
    // edge 0 holds 1 for polygon 0.
    EXPECT_EQ(quad.neis[2], 2);
    EXPECT_EQ(quad.neis[0], 0);
    EXPECT_EQ(triangle.neis[0], 1);
    // The flag bit is derived from the area: the triangle has area 2, so bit 2 is set.
    EXPECT_EQ(triangle.flags, 1u << 2);
    EXPECT_EQ(quad.vertCount, 4);

    // Each polygon answers as the rectangle of its vertices at their mean height.
    const dynamic_array<NavMeshWalkableRect>& rects = data->GetWalkableRects();
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].center, Vector3f(2, 0, 1));
    EXPECT_EQ(rects[0].halfWidth, 2.0f);
    EXPECT_EQ(rects[0].halfDepth, 1.0f);
    EXPECT_EQ(rects[0].area, 0);
    EXPECT_EQ(rects[1].area, 2);
    // The second tile's triangle spans x 10 to 12 and z 0 to 2 at height 1. The centre is that of
    // the enclosing rectangle, not the triangle's centroid.
    EXPECT_EQ(rects[2].center, Vector3f(11, 1, 1));

    // The type-tree reader and a second write give the same object back.
    dynamic_array<uint8_t> bytes = WriteObject(*data);
    NavMeshData* byTree = NewNavMeshData();
    ReadObjectByTypeTree(*byTree, *data, bytes);
    const dynamic_array<uint8_t> again = WriteObject(*byTree);
    // Sizes must match before the memcmp, which reads bytes.size() bytes from both buffers.
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(byTree->GetWalkableRects().size(), 3u);
    Object::DestroyAndFree(data);
    Object::DestroyAndFree(byTree);
    EXPECT_TRUE(log.Entries().empty());
}

// The tile in each case has four vertices, 0 to 3, laid out clockwise from above. The cases sit
// just outside the limits: 2 and 7 vertices against 3 to 6, and area 32 against 31. The last one,
// 0, 2, 1, is a proper triangle wound the wrong way.
TEST(NavMeshTileBuilderTest, PolygonsTheFormatCannotHoldAreRefusedWithTheirReason)
{
    const struct
    {
        const char* polygon;
        const char* reason;
    } kCases[] = {
        {R"({"vertices": [0, 1]})", "polygon 0 needs 3 to 6 vertices"},
        {R"({"vertices": [0, 1, 2, 3, 0, 1, 2]})", "polygon 0 needs 3 to 6 vertices"},
        {R"({"vertices": [0, 1, 7]})", "polygon 0 names vertex 7, which the tile does not have"},
        {R"({"vertices": [0, 1, 2], "area": 32})", "polygon 0 has an area outside 0..31"},
        {R"({"vertices": [0, 2, 1]})", "polygon 0 is not convex and clockwise seen from above"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.polygon);
        const std::string json = std::string(R"({"objects": [{"localIdentifier": 5, "classID": 238,
            "className": "NavMeshData", "navMeshData": {"tiles": [{"vertices": [[0, 0, 0], [0, 0, 2], [4, 0, 2],
            [4, 0, 0]], "polygons": [)") +
                                 c.polygon + "]}]}}]}";
        DataDescription description;
        std::string error;
        EXPECT_FALSE(ParseDataDescription(json, description, error));
        // The whole message is compared, including the prefix that leads a user to the object by
        // its local identifier and to the tile by its index.
        EXPECT_EQ(error, std::string("object 5: tile 0: ") + c.reason);
    }
}

namespace
{
// The first tile of the ground, damaged by the case.
std::vector<uint8_t> GroundTile()
{
    // Uses the same five vertices and two polygons as the first described tile, except that both
    // areas are 0. Undamaged, it would give two rectangles, which is the number the damage cases
    // count down from.
    NavMeshTileSource source;
    source.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(4, 0, 2), Vector3f(4, 0, 0),
                       Vector3f(6, 0, 1)};
    source.polygons = {{{0, 1, 2, 3}, 0}, {{3, 2, 4}, 0}};
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(BuildNavMeshTile(source, blob, error)) << error;
    return blob;
}

// Overwrites four bytes in the machine's own byte order. The blob must reach at least offset + 4,
// since the size is not checked.
void PutWord(std::vector<uint8_t>& blob, size_t offset, int32_t value)
{
    std::memcpy(blob.data() + offset, &value, 4);
}

// Byte offset of the first polygon record, valid only for GroundTile with its five vertices. The
// second record follows 32 bytes later.
const size_t kFirstPoly = sizeof(NavMeshTileHeader) + 5 * 12;
} // namespace

// A damaged bundle never reads past a tile: a tile that fails its checks gives no rectangles, a polygon
// that leaves its tile is skipped, and each is reported.
TEST(NavMeshTileBuilderTest, DamagedTilesAreRefusedOrTheirBadPolygonsSkipped)
{
    const struct
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; kFirstPoly is a
        // namespace constant and needs no capture.
        void (*damage)(std::vector<uint8_t>&);
        // Rectangles left after the damage: 0 when the whole tile is refused, 1 when only one of
        // its two polygons is dropped.
        size_t rects;
        const char* message;
    } kCases[] = {
        {"wrong magic", [](std::vector<uint8_t>& b) { b[0] ^= 1; }, 0, "tile 0 skipped: wrong magic"},
        {"version 15", [](std::vector<uint8_t>& b) { PutWord(b, 4, 15); }, 0,
         "tile 0 skipped: wrong version"},
        {"one byte too long", [](std::vector<uint8_t>& b) { b.push_back(0); }, 0,
         "tile 0 skipped: size does not match its counts"},
        {"one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }, 0,
         "tile 0 skipped: size does not match its counts"},
        {"shorter than its header", [](std::vector<uint8_t>& b) { b.resize(40); }, 0,
         "tile 0 skipped: size does not match its counts"},
        {"huge counts",
         [](std::vector<uint8_t>& b)
         {
             // Both counts are positive, so the sign check does not catch them; the size
             // comparison has to. The wrapping case after this is sharper: 12 * 0x40000000 is
             // exactly 3 * 2^32, so in 32 bits the product would come out as 60, the true size of
             // five vertices. The size must be computed in wider arithmetic.
             PutWord(b, 20, 0x7FFFFFFF);
             PutWord(b, 24, 0x7FFFFFFF);
         },
         0, "tile 0 skipped: size does not match its counts"},
        // 12 bytes times this vertex count wrap round to the real vertices' bytes in 32 bits.
        {"wrapping counts", [](std::vector<uint8_t>& b) { PutWord(b, 24, 5 + 0x40000000); }, 0,
         "tile 0 skipped: size does not match its counts"},
        {"negative count", [](std::vector<uint8_t>& b) { PutWord(b, 36, -1); }, 0,
         "tile 0 skipped: negative counts"},
        {"vertex index out of range", [](std::vector<uint8_t>& b) { b[kFirstPoly + 2] = 5; }, 1,
         "tile 0: 1 polygons with vertices outside the tile skipped"},
        {"seven vertices", [](std::vector<uint8_t>& b) { b[kFirstPoly + 28] = 7; }, 1,
         "tile 0: 1 polygons with vertices outside the tile skipped"},
        {"two vertices", [](std::vector<uint8_t>& b) { b[kFirstPoly + 32 + 28] = 2; }, 1,
         "tile 0: 1 polygons with vertices outside the tile skipped"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> blob = GroundTile();
        c.damage(blob);
        LogCapture log;
        NavMeshData* data = NewNavMeshData();
        // The name is set before the tile is added because the expected message quotes it.
        data->SetName("Damaged");
        data->AddTile(blob.data(), blob.size(), Hash128());
        EXPECT_EQ(data->GetWalkableRects().size(), c.rects);
        EXPECT_TRUE(log.Contains(std::string("NavMeshData 'Damaged': ") + c.message, kLogModeError));
        // The damaged tile is kept as it was read, and a write and read of it refuses it again.
        dynamic_array<uint8_t> bytes = WriteObject(*data);
        NavMeshData* read = NewNavMeshData();
        // Damage must survive serialization unchanged: the reader gets the same bad bytes and has
        // to reach the same rectangle count by itself.
        ReadObject(*read, bytes);
        EXPECT_EQ(read->GetWalkableRects().size(), c.rects);
        Object::DestroyAndFree(data);
        Object::DestroyAndFree(read);
    }
}

// An empty tile is no tile; a tile of no polygons is valid and gives nothing.
TEST(NavMeshTileBuilderTest, EmptyTilesGiveNoRectanglesAndNoMessages)
{
    LogCapture log;
    NavMeshData* data = NewNavMeshData();
    data->AddTile(nullptr, 0, Hash128());
    std::vector<uint8_t> blob;
    std::string error;
    ASSERT_TRUE(BuildNavMeshTile(NavMeshTileSource(), blob, error)) << error;
    // With no vertices and no polygons, nothing follows the header, so this is the smallest blob
    // the builder makes.
    EXPECT_EQ(blob.size(), sizeof(NavMeshTileHeader));
    data->AddTile(blob.data(), blob.size(), Hash128());
    // Both tiles are kept in the list, the one without bytes included, so a tile's index still
    // matches the order of adding.
    EXPECT_EQ(data->GetNavMeshTiles().size(), 2u);
    EXPECT_TRUE(data->GetWalkableRects().empty());
    EXPECT_TRUE(log.Entries().empty());
    Object::DestroyAndFree(data);
}

// Two tiles of a grid of 2-unit tiles: edges on a tile's sides carry the border code of their side, so
// the tile store links them across.
TEST(NavMeshTileBuilderTest, TileSidesCarryBorderCodesWhenTheTileSizeIsGiven)
{
    // Tile (1, 0) of size 2 covers x 2 to 4 and z 0 to 2, so the quad fills it and all four edges
    // lie on its sides. The y here is the grid row along world z, not a height.
    NavMeshTileSource source;
    source.x = 1;
    source.y = 0;
    source.tileWorldSize = 2;
    source.vertices = {Vector3f(2, 0, 0), Vector3f(2, 0, 2), Vector3f(4, 0, 2), Vector3f(4, 0, 0)};
    source.polygons = {{{0, 1, 2, 3}, 0}};
    std::vector<uint8_t> blob;
    std::string error;
    ASSERT_TRUE(BuildNavMeshTile(source, blob, error)) << error;
    NavMeshPoly poly;
    std::memcpy(&poly, blob.data() + sizeof(NavMeshTileHeader) + 4 * 12, sizeof(poly));
    // Edge i runs from vertex i to the next one, so edge 0 goes from (2,0,0) to (2,0,2). A border
    // code is 0x8000 plus the side: 0 for +x, 2 for +z, 4 for -x and 6 for -z. The high bit keeps
    // it apart from a neighbour's index plus one.
    EXPECT_EQ(poly.neis[0], 0x8004) << "x = 2, the tile's -x side";
    EXPECT_EQ(poly.neis[1], 0x8002) << "z = 2, +z";
    EXPECT_EQ(poly.neis[2], 0x8000) << "x = 4, +x";
    EXPECT_EQ(poly.neis[3], 0x8006) << "z = 0, -z";
    source.tileWorldSize = 0;
    // The same blob is built into again. Reading the new polygon at the same offset relies on the
    // builder replacing the old contents and not appending to them.
    ASSERT_TRUE(BuildNavMeshTile(source, blob, error));
    std::memcpy(&poly, blob.data() + sizeof(NavMeshTileHeader) + 4 * 12, sizeof(poly));
    EXPECT_EQ(poly.neis[0], 0) << "no tile size, no sides";
    EXPECT_EQ(ValidateNavMeshTile(blob.data(), blob.size()), kNavMeshSuccess);
}

// Written tiles side by side join in the tile store, and a search crosses from one into the other.
TEST(NavMeshTileBuilderTest, WrittenNeighbourTilesJoinInTheStore)
{
    // Declared before the store and the query, so the tile bytes outlive both.
    std::vector<std::vector<uint8_t>> blobs;
    for (int32_t x = 0; x < 2; ++x)
    {
        NavMeshTileSource source;
        source.x = x;
        source.tileWorldSize = 2;
        const float x0 = 2.0f * float(x);
        source.vertices = {Vector3f(x0, 0, 0), Vector3f(x0, 0, 2), Vector3f(x0 + 2, 0, 2),
                           Vector3f(x0 + 2, 0, 0)};
        source.polygons = {{{0, 1, 2, 3}, 0}};
        blobs.emplace_back();
        std::string error;
        ASSERT_TRUE(BuildNavMeshTile(source, blobs.back(), error)) << error;
    }
    NavMesh store;
    NavMeshBuildSettings settings;
    // A cell of 0.25 times 8 cells gives tiles of 2 units, which must agree with the tileWorldSize
    // the blobs were built with.
    settings.cellSize = 0.25f;
    settings.tileSize = 8;
    const int32_t surface = store.AddSurface(2, settings, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    NavMeshPolyRef left = 0, right = 0;
    // The reference handed back also serves as the reference of the tile's only polygon: it goes
    // straight into the search as an end point and is compared with a path entry below.
    ASSERT_EQ(store.AddTile(blobs[0].data(), int32_t(blobs[0].size()), 0, surface, &left), kNavMeshSuccess);
    ASSERT_EQ(store.AddTile(blobs[1].data(), int32_t(blobs[1].size()), 0, surface, &right), kNavMeshSuccess);
    NavMeshQuery query(&store, 16);
    const QueryFilter filter(1, -1);
    // The search is started, stepped, finished and then copied out, in that order. Starting
    // reports only that it is in progress; the path length is known after FinishFindPath.
    ASSERT_EQ(query.StartFindPath(left, right, Vector3f(1, 0, 1), Vector3f(3, 0, 1), filter),
              kNavMeshInProgress);
    EXPECT_EQ(query.StepFindPath(100, nullptr), kNavMeshSuccess);
    int count = 0;
    query.FinishFindPath(&count);
    NavMeshPolyRef path[4];
    EXPECT_EQ(query.CopyFoundPath(path, &count, 4), kNavMeshSuccess);
    // Two entries mean the path steps directly from the left quad to the right one, which needs
    // the link across the shared side at x = 2.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(path[1], right);
}

// Whole navigation data: agent measures, baked links and height meshes go into the stored form, and a
// tile can be written in a version the store refuses.
TEST(NavMeshTileBuilderTest, LinksHeightMeshesAndTileVersionsAreWritten)
{
    const char json[] = R"({"objects": [
  {"localIdentifier": 5, "classID": 238, "className": "NavMeshData", "navMeshData": {
    "name": "Gap", "agentRadius": 0.3, "agentHeight": 1.5, "agentClimb": 0.2,
    "tiles": [{"vertices": [[0, 0, 0], [0, 0, 2], [2, 0, 2]], "polygons": [{"vertices": [0, 1, 2]}]},
              {"version": 15, "vertices": [[5, 0, 0], [5, 0, 2], [7, 0, 2]], "polygons": [{"vertices": [0, 1, 2]}]}],
    "offMeshLinks": [{"start": [1, 0, 1], "end": [6, 0, 1], "area": 2, "linkType": 1, "direction": 0}],
    "heightMeshes": [{"vertices": [[0, 0.5, 0], [0, 0.5, 2], [2, 0.5, 2]], "indices": [0, 1, 2]}]}}
]})";
    LogCapture log;
    NavMeshData* data = ReadWrittenNavMeshData(json);
    EXPECT_EQ(data->GetBuildSettings().agentRadius, 0.3f);
    EXPECT_EQ(data->GetBuildSettings().agentHeight, 1.5f);
    EXPECT_EQ(data->GetBuildSettings().agentClimb, 0.2f);
    ASSERT_EQ(data->GetNavMeshTiles().size(), 2u);
    NavMeshTileHeader header;
    // The header is copied out directly, without CheckNavMeshTile, because that check refuses
    // version 15. The tile still counts among the stored tiles.
    std::memcpy(&header, data->GetNavMeshTiles()[1].m_MeshData.data(), sizeof(header));
    EXPECT_EQ(header.version, 15u);
    ASSERT_EQ(data->GetOffMeshLinks().size(), 1u);
    const AutoOffMeshLinkData& link = data->GetOffMeshLinks()[0];
    EXPECT_EQ(link.m_End, Vector3f(6, 0, 1));
    EXPECT_EQ(link.m_Area, 2);
    EXPECT_EQ(link.m_LinkType, 1);
    EXPECT_EQ(link.m_LinkDirection, 0);
    ASSERT_EQ(data->GetHeightMeshes().size(), 1u);
    const HeightMeshData& mesh = data->GetHeightMeshes()[0];
    EXPECT_EQ(mesh.indices.size(), 3u);
    // One triangle needs just one tree node, holding a count of 1. The bounds centre is the middle
    // of x 0 to 2 and z 0 to 2 at height 0.5.
    ASSERT_EQ(mesh.nodes.size(), 1u);
    EXPECT_EQ(mesh.nodes[0].count, 1);
    EXPECT_EQ(mesh.bounds.m_Center, Vector3f(1, 0.5f, 1));
    Object::DestroyAndFree(data);

    DataDescription description;
    std::string error;
    // The mesh has a single vertex, so 0 is its only valid index, and 1 and 2 must make the parse
    // fail.
    EXPECT_FALSE(ParseDataDescription(
        R"({"objects": [{"localIdentifier": 5, "classID": 238, "className": "NavMeshData", "navMeshData": {
            "tiles": [], "heightMeshes": [{"vertices": [[0, 0, 0]], "indices": [0, 1, 2]}]}}]})",
        description, error));
    EXPECT_NE(error.find("indices name its vertices"), std::string::npos) << error;
}

// Boxes baked through the run-time builder: a floor of tiles the store accepts, the block in its middle
// cut out, with the settings recorded; a box without its size is refused.
TEST(NavMeshTileBuilderTest, DescribedBoxesAreBakedIntoTiles)
{
    const char json[] = R"({"objects": [
  {"localIdentifier": 5, "classID": 238, "className": "NavMeshData", "navMeshData": {
    "name": "Baked", "cellSize": 0.25, "tileSize": 32,
    "boxes": [{"center": [0, -0.5, 0], "size": [20, 1, 20]}, {"center": [0, 1, 0], "size": [4, 2, 4], "area": 1}]}}
]})";
    // The floor box is 1 high and centred at y = -0.5, so its top lies at 0, and the block stands
    // on it from 0 to 2.
    NavMeshData* data = ReadWrittenNavMeshData(json);
    EXPECT_EQ(data->GetBuildSettings().cellSize, 0.25f);
    // 32 cells of 0.25 make a tile of 8 units. The floor runs from -10 to 10, and -10 / 8 and 10 /
    // 8 round down to -2 and 1, giving four tiles an axis and 16 in all.
    EXPECT_EQ(data->GetBuildSettings().tileSize, 32);
    // 20 units at 8 units a tile: tiles -2..1 on both axes.
    ASSERT_EQ(data->GetNavMeshTiles().size(), 16u);
    size_t polygons = 0;
    for (const NavMeshTileData& tile : data->GetNavMeshTiles())
    {
        EXPECT_EQ(kNavMeshSuccess, ValidateNavMeshTile(tile.m_MeshData.data(), tile.m_MeshData.size()));
        NavMeshTileHeader header;
        std::memcpy(&header, tile.m_MeshData.data(), sizeof(header));
        polygons += size_t(header.polyCount);
        EXPECT_TRUE(tile.m_Hash.IsValid()) << "baked tiles carry their inputs' hash";
    }
    // Plain square tiles could manage with one polygon each, 16 in total. The block spans -2 to 2
    // on both axes and so takes a corner from the four tiles meeting at the origin; an L shape
    // cannot be one convex polygon, so the total must be higher.
    EXPECT_GT(polygons, 16u);
    Object::DestroyAndFree(data);

    DataDescription description;
    std::string error;
    EXPECT_FALSE(ParseDataDescription(
        R"({"objects": [{"localIdentifier": 5, "classID": 238, "className": "NavMeshData", "navMeshData": {
            "boxes": [{"center": [0, 0, 0]}]}}]})",
        description, error));
    // Only part of the message is matched, which leaves the text around it free to change.
    EXPECT_NE(error.find("box 0 needs a \"center\" and a \"size\""), std::string::npos) << error;
}
