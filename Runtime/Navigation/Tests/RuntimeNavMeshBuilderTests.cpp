/*
 * Runs navmesh builds on boxes, scripted meshes and a scripted terrain, and checks the tiles,
 * hashes, log messages and reference counts they leave. BuildWorld keeps one data object and its
 * sources across updates, so a second Update meets the tiles of the first. Tests of the steps
 * inside a build call PrepareSources on a job, and ScheduleTileBuilds after it where tiles matter.
 * The geometry hooks are global state: ScriptedMeshes installs the mesh hooks,
 * ScriptedTerrainPatches adds the terrain hook to them, and the destructor of ScriptedMeshes
 * clears them all.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Threads/ThreadSharedData.h"
#include "Runtime/Navigation/Building/NavMeshSourceGeometry.h"
#include "Runtime/Navigation/Building/RuntimeNavMeshBuilder.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace
{
// The size is the full edge length, not half of it: a box centred at y -0.5 with height 1 has its
// top at 0.
NavMeshBuildSource BuilderBox(const Vector3f& center, const Vector3f& size, int area = 0)
{
    NavMeshBuildSource s{};
    s.transform.SetIdentity();
    s.transform.SetTranslate(center);
    s.size = size;
    s.shape = kBuildSourceBox;
    s.area = area;
    return s;
}

// Cells of 0.25 and tiles of 16 cells: four units a tile.
NavMeshBuildSettings SmallTiles()
{
    // Tile borders fall on multiples of 4, since 16 x 0.25 = 4. The expected tile coordinates in
    // the tests rest on these numbers.
    NavMeshBuildSettings s;
    s.manualCellSize = 1;
    s.cellSize = 0.25f;
    s.manualTileSize = 1;
    s.tileSize = 16;
    return s;
}

// Owns its NavMeshData from construction to destruction. A copy would share the pointer and
// destroy it twice, so worlds are used in place.
struct BuildWorld
{
    NavMeshData* data = static_cast<NavMeshData*>(
        Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
    std::vector<NavMeshBuildSource> sources;
    // Centre and extent, so this reaches from -50 to 50 on each axis and cuts off none of the
    // sources used here.
    AABB bounds{Vector3f(0, 0, 0), Vector3f(50, 50, 50)};

    BuildWorld() { sources.push_back(BuilderBox(Vector3f(0, -0.5f, 0), Vector3f(8, 1, 8))); }
    ~BuildWorld() { Object::DestroyAndFree(data); }

    // Passes the same data object each time, which is what lets a later build keep tiles whose
    // inputs are unchanged.
    bool Update()
    {
        return RunNavMeshBuild(data, SmallTiles(), sources.data(), sources.size(), bounds);
    }

    // The tiles by coordinates and hash.
    std::set<std::pair<std::pair<int, int>, std::vector<uint8_t>>> Tiles() const
    {
        std::set<std::pair<std::pair<int, int>, std::vector<uint8_t>>> tiles;
        for (const NavMeshTileData& tile : data->GetNavMeshTiles())
        {
            // A failed check here is reported by the test that called Tiles, so each listing of
            // the tiles also validates their blobs before the header is read.
            EXPECT_EQ(kNavMeshSuccess, ValidateNavMeshTile(tile.m_MeshData.data(), tile.m_MeshData.size()));
            const NavMeshTileHeader* h = reinterpret_cast<const NavMeshTileHeader*>(tile.m_MeshData.data());
            // The hash is part of the entry, so a rebuilt tile with new inputs shows up as a
            // different entry at the same coordinates.
            tiles.insert({{h->x, h->y}, std::vector<uint8_t>(tile.m_Hash.bytes, tile.m_Hash.bytes + 16)});
        }
        return tiles;
    }
};
} // namespace

TEST(RuntimeNavMeshBuilderTest, UpdatesRebuildOnlyTilesWhoseInputsChanged)
{
    BuildWorld w;
    // The 8 x 8 floor from -4 to 4 covers tiles -1 and 0 on both axes; a small block stands on (0, 0).
    w.sources.push_back(BuilderBox(Vector3f(2, 0.5f, 2), Vector3f(1, 1, 1), 1));
    ASSERT_TRUE(w.Update());
    const auto first = w.Tiles();
    ASSERT_EQ(4u, first.size());

    // Identical inputs: nothing changes.
    ASSERT_TRUE(w.Update());
    EXPECT_EQ(first, w.Tiles());

    // The block moves to tile (-1, -1): those two tiles are rebuilt, the other two kept.
    w.sources[1].transform.SetTranslate(Vector3f(-2, 0.5f, -2));
    ASSERT_TRUE(w.Update());
    const auto second = w.Tiles();
    ASSERT_EQ(first.size(), second.size());
    // Collects entries of the second build that the first did not have. A tile that vanished would
    // not appear here, which is why the sizes are compared first.
    std::set<std::pair<int, int>> changed;
    for (const auto& tile : second)
        if (first.count(tile) == 0)
            changed.insert(tile.first);
    EXPECT_EQ((std::set<std::pair<int, int>>{{-1, -1}, {0, 0}}), changed);

    // No sources: every tile goes.
    w.sources.clear();
    // A build without sources still succeeds and has to remove the tiles of earlier builds.
    ASSERT_TRUE(w.Update());
    EXPECT_TRUE(w.data->GetNavMeshTiles().empty());
}

TEST(RuntimeNavMeshBuilderTest, TilesAreListedFromTheBuildsBox)
{
    // Tile size 256 at cell size 1/6 is 42.67 units wide: x from -1 to 1 reaches tiles -1 and 0.
    NavMeshBuildSettings s;
    RuntimeNavMeshBuilder job;
    const NavMeshBuildSource box = BuilderBox(Vector3f(0, 0, 10), Vector3f(2, 1, 2));
    PrepareSources(job, &box, 1, Vector3f(0, 0, 0), Quaternionf::Identity(),
                   AABB(Vector3f(0, 0, 0), Vector3f(50, 50, 50)));
    NavMeshData* data = static_cast<NavMeshData*>(
        Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
    ScheduleTileBuilds(*data, job, ValidateNavMeshBuildSettings(s), AABB(Vector3f(0, 0, 0), Vector3f(50, 50, 50)));
    // The list is flat, two numbers a tile: (-1, 0) and (0, 0). On z the box runs from 9 to 11,
    // well inside tile 0, which ends at 42.67.
    ASSERT_EQ(4u, job.tileCoords.size());
    EXPECT_EQ(-1, job.tileCoords[0]);
    EXPECT_EQ(0, job.tileCoords[1]);
    EXPECT_EQ(0, job.tileCoords[2]);
    EXPECT_EQ(0, job.tileCoords[3]);
    Object::DestroyAndFree(data);
}

TEST(RuntimeNavMeshBuilderTest, HashesFollowTheInputs)
{
    // Each call uses a new job and new data, so equal hashes come from equal inputs and not from
    // tiles kept from before. The hash is read after the data is destroyed, as the results belong
    // to the job.
    auto hashOf = [](const NavMeshBuildSource& source) {
        RuntimeNavMeshBuilder job;
        PrepareSources(job, &source, 1, Vector3f(0, 0, 0), Quaternionf::Identity(),
                       AABB(Vector3f(0, 0, 0), Vector3f(50, 50, 50)));
        NavMeshData* data = static_cast<NavMeshData*>(
            Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
        ScheduleTileBuilds(*data, job, ValidateNavMeshBuildSettings(SmallTiles()),
                           AABB(Vector3f(0, 0, 0), Vector3f(50, 50, 50)));
        Object::DestroyAndFree(data);
        return job.results.empty() ? Hash128() : job.results[0].m_Hash;
    };
    const NavMeshBuildSource box = BuilderBox(Vector3f(1, 0, 1), Vector3f(1, 1, 1));
    // Just the height differs, 1.5 against 1. The footprint stays the same, so the hash must take
    // in more than the tiles covered.
    NavMeshBuildSource bigger = box;
    bigger.size.y = 1.5f;
    const Hash128 h = hashOf(box);
    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(h, hashOf(box));
    EXPECT_NE(h, hashOf(bigger));
}

TEST(RuntimeNavMeshBuilderTest, UnusableSourcesAndDataAreRefused)
{
    BuildWorld w;
    LogCapture log;
    // The floor is source 0, so these two are reported as indices 1 and 2. They are skipped one by
    // one while the floor still builds.
    w.sources.push_back(BuilderBox(Vector3f(0, 0, 0), Vector3f(2, 2, 2), 32));
    w.sources.push_back(BuilderBox(Vector3f(0, 0, 0), Vector3f(2, 2, 2), -1));
    ASSERT_TRUE(w.Update());
    EXPECT_TRUE(log.Contains("RuntimeNavMeshBuilder. Source area out of range at index: 1"));
    EXPECT_TRUE(log.Contains("RuntimeNavMeshBuilder. Source area out of range at index: 2"));
    EXPECT_FALSE(w.data->GetNavMeshTiles().empty());

    // Missing data fails the whole build, unlike a bad source, which is logged and left out.
    EXPECT_FALSE(RunNavMeshBuild(nullptr, SmallTiles(), w.sources.data(), w.sources.size(), w.bounds));
}

namespace
{
// A mesh as the geometry hooks give it: an 8 x 8 quad at height 0, centred on the origin.
struct QuadGeometry : ThreadSharedData
{
    QuadGeometry() : ThreadSharedData(kMemAI) {}
};

// Its state is static because the hook lambdas capture nothing. One instance may live at a time,
// as a second would overwrite the quad pointer of the first.
struct ScriptedMeshes
{
    static inline QuadGeometry* quad = nullptr;
    static inline bool readable = true;

    ScriptedMeshes()
    {
        quad = PLIMO_NEW(QuadGeometry, kMemAI)();
        // Statics outlive a test, so a false left by an earlier one is reset here. A test that
        // wants an unreadable mesh sets it after construction.
        readable = true;
        NavMeshGeometryHooks hooks;
        hooks.acquireMesh = [](int32_t meshID, NavMeshSourceMesh& out)
        {
            if (meshID != 77)
                return false;
            out.readable = readable;
            out.name = "Floor";
            out.bounds = AABB(Vector3f(0, 0, 0), Vector3f(4, 0, 4));
            // The reference taken here is for the receiver to release. It is taken for an
            // unreadable mesh too, so a count back at 1, the fixture's own, shows that a refused
            // mesh was let go as well.
            quad->AddRef();
            out.geometry = quad;
            return true;
        };
        hooks.readTriangles =
            [](const ThreadSharedData&, dynamic_array<Vector3f>& positions, dynamic_array<int32_t>& triangles)
        {
            // In this order both triangles face up: for 0, 1, 2 the edges (0, 0, 8) and (8, 0, 8)
            // have the cross product (0, 64, 0).
            for (const Vector3f& p :
                 {Vector3f(-4, 0, -4), Vector3f(-4, 0, 4), Vector3f(4, 0, 4), Vector3f(4, 0, -4)})
                positions.push_back(p);
            for (int32_t i : {0, 1, 2, 0, 2, 3})
                triangles.push_back(i);
        };
        SetNavMeshGeometryHooks(hooks);
    }
    ~ScriptedMeshes()
    {
        // The hooks go before the quad is released, so none of them can hand out a freed object.
        SetNavMeshGeometryHooks(NavMeshGeometryHooks());
        quad->Release();
    }
};

NavMeshBuildSource MeshSource(int32_t meshID, const Vector3f& scale)
{
    NavMeshBuildSource s{};
    s.transform.SetScale(scale);
    s.shape = kBuildSourceMesh;
    s.sourceObjectID = meshID;
    return s;
}

// The tile blobs by coordinates.
std::map<std::pair<int, int>, std::vector<uint8_t>> Blobs(const NavMeshData& data)
{
    // Whole blobs are compared where two worlds have different inputs, and so different hashes,
    // but should give the same tiles.
    std::map<std::pair<int, int>, std::vector<uint8_t>> blobs;
    for (const NavMeshTileData& tile : data.GetNavMeshTiles())
    {
        const NavMeshTileHeader* h = reinterpret_cast<const NavMeshTileHeader*>(tile.m_MeshData.data());
        blobs[{h->x, h->y}] = std::vector<uint8_t>(tile.m_MeshData.begin(), tile.m_MeshData.end());
    }
    return blobs;
}
} // namespace

TEST(RuntimeNavMeshBuilderTest, MeshSourcesBuildFromTheirGeometryAndAMirroredMeshAsTheUnmirrored)
{
    ScriptedMeshes meshes;
    BuildWorld plain, mirrored;
    plain.sources = {MeshSource(77, Vector3f(1, 1, 1))};
    // A scale of -1 on x maps the quad onto itself but reverses its triangles, which would face
    // down if the build kept their order.
    mirrored.sources = {MeshSource(77, Vector3f(-1, 1, 1))};
    ASSERT_TRUE(plain.Update());
    ASSERT_TRUE(mirrored.Update());
    const auto blobs = Blobs(*plain.data);
    ASSERT_EQ(4u, blobs.size());
    for (const auto& tile : blobs)
    {
        const NavMeshTileHeader* h = reinterpret_cast<const NavMeshTileHeader*>(tile.second.data());
        EXPECT_GT(h->polyCount, 0) << "tile " << tile.first.first << ", " << tile.first.second;
    }
    EXPECT_EQ(blobs, Blobs(*mirrored.data)) << "the mirrored winding is turned back";
    EXPECT_NE(plain.Tiles(), mirrored.Tiles()) << "their inputs differ";
    EXPECT_EQ(1, ScriptedMeshes::quad->GetRefCount()) << "the build let go of the geometry";
}

TEST(RuntimeNavMeshBuilderTest, MissingAndUnreadableMeshesAreReportedAndLeftOut)
{
    ScriptedMeshes meshes;
    ScriptedMeshes::readable = false;
    BuildWorld w;
    // Mesh 77 is found but unreadable and is reported by name; 78 is unknown to the hook and is
    // reported by its index.
    w.sources = {MeshSource(77, Vector3f(1, 1, 1)), MeshSource(78, Vector3f(1, 1, 1))};
    LogCapture log;
    ASSERT_TRUE(w.Update());
    EXPECT_TRUE(log.Contains("RuntimeNavMeshBuilder. Source Mesh does not allow read access: Floor"));
    EXPECT_TRUE(log.Contains("RuntimeNavMeshBuilder. Source Mesh missing at index: 1"));
    EXPECT_TRUE(w.data->GetNavMeshTiles().empty());
    EXPECT_EQ(1, ScriptedMeshes::quad->GetRefCount());
}

namespace
{
// The terrain module as the hooks give it: terrain data 90 has one patch, the 8 x 8 quad of
// ScriptedMeshes relative to the terrain, and the world box it was asked about is kept.
struct ScriptedTerrainPatches
{
    static inline AABB askedBox;
    static inline Vector3f askedPosition;

    // The parameter is there for the order: the mesh hooks must be installed first, since this
    // copies the current hooks and adds one. It has no cleanup of its own and relies on the
    // ScriptedMeshes destructor.
    explicit ScriptedTerrainPatches(ScriptedMeshes&)
    {
        NavMeshGeometryHooks hooks = GetNavMeshGeometryHooks();
        hooks.collectTerrainPatches = [](int32_t dataID, const Vector3f& position, const AABB& worldBox,
                                         dynamic_array<NavMeshTerrainPatch>& out)
        {
            if (dataID != 90)
                return false;
            askedBox = worldBox;
            askedPosition = position;
            NavMeshTerrainPatch patch;
            ScriptedMeshes::quad->AddRef();
            patch.geometry = ScriptedMeshes::quad;
            patch.worldBounds = AABB(position, Vector3f(4, 0, 4));
            out.push_back(patch);
            return true;
        };
        SetNavMeshGeometryHooks(hooks);
    }
};

NavMeshBuildSource TranslatedAt(NavMeshBuildSource s, const Vector3f& position, int area)
{
    s.transform.SetTranslate(position);
    s.area = area;
    return s;
}
} // namespace

TEST(RuntimeNavMeshBuilderTest, ATerrainBuildsAsMeshSourcesOfItsPatchesInsideTheBuildsWorldBox)
{
    ScriptedMeshes meshes;
    ScriptedTerrainPatches patches(meshes);
    NavMeshBuildSource terrain{};
    terrain.shape = kBuildSourceTerrain;
    terrain.sourceObjectID = 90;
    BuildWorld fromTerrain, fromMesh;
    // Moved by 4, the quad covers 0 to 8 on x and z. Matching blobs then show that the terrain's
    // position and area reach its patches.
    fromTerrain.sources = {TranslatedAt(terrain, Vector3f(4, 0, 4), 2)};
    fromMesh.sources = {TranslatedAt(MeshSource(77, Vector3f(1, 1, 1)), Vector3f(4, 0, 4), 2)};
    ASSERT_TRUE(fromTerrain.Update());
    ASSERT_TRUE(fromMesh.Update());
    EXPECT_EQ(Vector3f(4, 0, 4), ScriptedTerrainPatches::askedPosition);
    const auto blobs = Blobs(*fromTerrain.data);
    ASSERT_FALSE(blobs.empty());
    EXPECT_EQ(Blobs(*fromMesh.data), blobs) << "the patch is the mesh source of the same triangles";
    EXPECT_EQ(1, ScriptedMeshes::quad->GetRefCount()) << "the build let go of the patch";

    // The terrain system is asked about the asset's bounds in world space, the asset's placement applied.
    RuntimeNavMeshBuilder job;
    const NavMeshBuildSource placed = TranslatedAt(terrain, Vector3f(0, 0, 0), 0);
    PrepareSources(job, &placed, 1, Vector3f(10, 0, 0), Quaternionf(0, 0.70710678f, 0, 0.70710678f),
                   AABB(Vector3f(1, 0, 0), Vector3f(2, 3, 4)));
    ASSERT_EQ(1u, job.sources.size());
    EXPECT_EQ(kBuildSourceMesh, job.sources[0].shape);
    const AABB& box = ScriptedTerrainPatches::askedBox;
    // A quarter turn about y takes the centre (1, 0, 0) to (0, 0, -1), and the placement at x 10
    // makes it (10, 0, -1). The extents on x and z swap: (2, 3, 4) becomes (4, 3, 2).
    const float expected[6] = {10, 0, -1, 4, 3, 2};
    const float got[6] = {box.m_Center.x, box.m_Center.y, box.m_Center.z,
                          box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(expected[i], got[i], 1e-4f) << i;

    // Unknown terrain data, or no terrain system: nothing is added.
    RuntimeNavMeshBuilder unknown;
    NavMeshBuildSource other = placed;
    other.sourceObjectID = 91;
    PrepareSources(unknown, &other, 1, Vector3f(0, 0, 0), Quaternionf::Identity(), AABB());
    EXPECT_TRUE(unknown.sources.empty());
}
