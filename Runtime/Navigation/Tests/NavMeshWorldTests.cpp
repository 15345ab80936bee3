/*
 * Runs the navigation manager through the life of its world. Most tests load data made of small
 * grid tiles, which brings up a store and a crowd, then ask the manager for paths, samples or tile
 * references and take the data away again. Surface IDs returned by a load tie these steps
 * together, with 0 standing for a failed one. Tile counts and the store's change counter reveal
 * what a call really touched. The world goes when its last data or managed link goes, while the
 * crowd object stays.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// The world's life in the manager: creation and teardown, loading and unloading data, scene entries and
// the services run-time building and carving use.

namespace
{
const Quaternionf kIdentity(0, 0, 0, 1);
const QueryFilter kAnyArea(-1, -1);

// Owns one data object and destroys it at the end of the scope. The tests declare it after the
// manager, so it goes first, while the manager may still have it loaded.
struct WorldData
{
    NavMeshData* data = static_cast<NavMeshData*>(
        Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
    // Tiles of 2 x 2 unit cells along x; a tile's version can be spoiled.
    explicit WorldData(int tiles = 2, int badVersionTile = -1)
    {
        NavMeshBuildSettings settings;
        // 8 voxels of 0.25 make a tile 2 units wide, so tile x covers 2x to 2x + 2 along x.
        settings.cellSize = 0.25f;
        settings.tileSize = 8;
        data->SetBuildSettings(settings);
        for (int32_t x = 0; x < tiles; ++x)
        {
            std::vector<uint8_t> blob = MakeGridTile(x, 0, 2, 2, 1, 0, true);
            if (x == badVersionTile)
            {
                // The version is the four bytes at offset 4 of the blob. The rest of the tile
                // stays as it was, so the version alone makes the load fail.
                const uint32_t version = 15;
                std::memcpy(blob.data() + 4, &version, 4);
            }
            data->AddTile(blob.data(), blob.size(), Hash128());
        }
    }
    ~WorldData()
    {
        // A test that destroys the data itself sets the pointer to null, which prevents a second
        // destruction here.
        if (data != nullptr)
            Object::DestroyAndFree(data);
    }
};

int CountStoreTiles(const NavMesh& store)
{
    // Goes over the whole capacity, since free slots can lie between used ones. A slot without a
    // header is free.
    int count = 0;
    for (uint32_t i = 0; i < store.GetTileCapacity(); ++i)
        count += store.GetTile(i)->header != nullptr ? 1 : 0;
    return count;
}
} // namespace

// A tile of the wrong version ends the load with one message and takes back what the load had added; the
// world stays only for what else is in it.
TEST(NavMeshWorld, AWrongVersionTileFailsTheLoadAndLeavesNothingBehind)
{
    const NavMeshLinkData link{Vector3f(20, 0, 0), Vector3f(21, 0, 0), -1, 1, 0, 0, 0};
    for (const bool otherContent : {false, true})
    {
        SCOPED_TRACE(otherContent);
        NavMeshManager manager;
        // The spoiled tile is the middle one of three, so the load has already added tile 0 when
        // it fails and has something to take back.
        WorldData good(1), bad(3, 1);
        int32_t goodID = 0;
        if (otherContent)
        {
            goodID = manager.AddNavMeshData(good.data, Vector3f(0, 0, 0), kIdentity);
            ASSERT_NE(goodID, 0);
        }
        // Capturing starts after the good load, so the counts below cover the failing one only.
        LogCapture log;
        EXPECT_EQ(manager.AddNavMeshData(bad.data, Vector3f(10, 0, 0), kIdentity), 0);
        EXPECT_EQ(log.Count("Loading NavMesh failed - wrong format. Please rebake the NavMesh."), 1);
        EXPECT_EQ(log.Entries().size(), 1u) << "and nothing else";
        // Without other content the world that the failed load brought up is gone again.
        EXPECT_EQ(manager.HasMesh(), otherContent);
        if (otherContent)
        {
            EXPECT_EQ(manager.GetStore()->GetSurfaceCount(), 1u) << "the failed surface is gone";
            EXPECT_EQ(CountStoreTiles(*manager.GetStore()), 1) << "its first tile too";
            EXPECT_TRUE(manager.IsValidNavMeshDataHandle(goodID));
        }
        // The data may now go without the store reading its bytes.
        Object::DestroyAndFree(bad.data);
        // Keeps the destructor of WorldData from destroying the object again.
        bad.data = nullptr;
        // Both points lie where the first tile of the bad data would be, x 10 to 12. No path there
        // means that nothing of it is left to search.
        NavMeshPath path;
        EXPECT_EQ(manager.CalculatePath(path, Vector3f(10.5f, 0, 0.5f), Vector3f(11.5f, 0, 1.5f), kAnyArea),
                  0);
    }
    // A managed link keeps the world just as data does.
    NavMeshManager manager;
    WorldData bad(2, 1);
    // The link is added first and brings up the world without any data.
    ASSERT_NE(manager.AddLink(link, Vector3f(0, 0, 0), kIdentity), 0);
    LogCapture log;
    EXPECT_EQ(manager.AddNavMeshData(bad.data, Vector3f(0, 0, 0), kIdentity), 0);
    EXPECT_TRUE(manager.HasMesh());
}

TEST(NavMeshWorld, TheSameDataTwiceIsTwoInstancesWithTilesOfTheirOwn)
{
    NavMeshManager manager;
    WorldData data;
    const int32_t first = manager.AddNavMeshData(data.data, Vector3f(0, 0, 0), kIdentity);
    const int32_t second = manager.AddNavMeshData(data.data, Vector3f(0, 0, 10), kIdentity);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    // Two tiles for each instance: the blobs are not shared in the store.
    EXPECT_EQ(CountStoreTiles(*manager.GetStore()), 4);
    dynamic_array<int32_t> surfaces(kMemTempAlloc);
    manager.CollectSurfaces(data.data, surfaces);
    EXPECT_EQ(surfaces.size(), 2u);

    // The counter is taken before the call because equal tile counts alone would not show a
    // removal followed by a reload.
    const uint32_t changes = manager.GetStore()->GetChangeCounter();
    manager.RemoveNavMeshData(first + second + 1000);
    EXPECT_EQ(manager.GetStore()->GetChangeCounter(), changes) << "an unknown ID changes nothing";

    manager.RemoveNavMeshData(first);
    EXPECT_EQ(CountStoreTiles(*manager.GetStore()), 2);
    NavMeshPath path;
    // From x 0.5 to 3.5 the path crosses the border at x = 2, so the tiles of the second instance
    // must still be joined to each other.
    EXPECT_GT(manager.CalculatePath(path, Vector3f(0.5f, 0, 10.5f), Vector3f(3.5f, 0, 11.5f), kAnyArea), 0);
    EXPECT_EQ(path.status, kPathComplete) << "the second instance is whole";
    // The same stretch at the first instance's place finds nothing, as the remaining tiles are 10
    // units away along z.
    EXPECT_EQ(manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 1.5f), kAnyArea), 0);
}

TEST(NavMeshWorld, AManagedLinkKeepsTheWorldAfterTheLastDataUntilItGoes)
{
    NavMeshManager manager;
    WorldData data;
    const int32_t surface = manager.AddNavMeshData(data.data, Vector3f(0, 0, 0), kIdentity);
    const NavMeshLinkData link{Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.5f), -1, 1, 0, 0, 0};
    const int32_t handle = manager.AddLink(link, Vector3f(0, 0, 0), kIdentity);
    ASSERT_NE(handle, 0);
    // The owner given here comes back as the userID of the connection in the store.
    EXPECT_TRUE(manager.SetLinkOwner(handle, 9));
    ASSERT_NE(manager.GetStore()->GetFirstOffMeshConnection(), nullptr);
    EXPECT_EQ(manager.GetStore()->GetFirstOffMeshConnection()->userID, 9);
    // The link was placed on these tiles but does not depend on them: it stays managed, and so the
    // world stays.
    manager.RemoveNavMeshData(surface);
    EXPECT_TRUE(manager.HasMesh());
    manager.RemoveLink(handle);
    EXPECT_FALSE(manager.HasMesh());
}

// Data without tiles still is an instance: its baked links are placed and join the tiles of other data.
TEST(NavMeshWorld, DataWithoutTilesPlacesItsBakedLinks)
{
    NavMeshManager manager;
    // The two single tiles cover x 0..2 and 10..12, with a gap that only the baked link can cross.
    // The third data has no tiles at all.
    WorldData left(1), right(1), links(0);
    AutoOffMeshLinkData baked{};
    baked.m_Start = Vector3f(1.5f, 0, 0.5f);
    baked.m_End = Vector3f(10.5f, 0, 0.5f);
    baked.m_LinkDirection = 1;
    // The link has to be in the data before they are added to the manager, as the load is what
    // places it.
    links.data->AddOffMeshLink(baked);
    ASSERT_NE(manager.AddNavMeshData(left.data, Vector3f(0, 0, 0), kIdentity), 0);
    ASSERT_NE(manager.AddNavMeshData(right.data, Vector3f(10, 0, 0), kIdentity), 0);
    const int32_t linkSurface = manager.AddNavMeshData(links.data, Vector3f(0, 0, 0), kIdentity);
    ASSERT_NE(linkSurface, 0);
    EXPECT_TRUE(manager.IsValidNavMeshDataHandle(linkSurface));
    NavMeshPath path;
    ASSERT_GT(manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(11.5f, 0, 1.5f), kAnyArea), 0);
    EXPECT_EQ(path.status, kPathComplete);
    // With the instance its link goes too, and the same request now ends partial on the left tile.
    manager.RemoveNavMeshData(linkSurface);
    manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(11.5f, 0, 1.5f), kAnyArea);
    EXPECT_EQ(path.status, kPathPartial);
}

TEST(NavMeshWorld, TheCrowdIsMadeWithTheWorldAndATeardownResetsItsBudgets)
{
    NavMeshManager manager;
    EXPECT_EQ(manager.GetCrowd(), nullptr);
    WorldData data;
    const int32_t surface = manager.AddNavMeshData(data.data, Vector3f(0, 0, 0), kIdentity);
    ASSERT_NE(manager.GetCrowd(), nullptr);
    // Held by reference across the teardown below, which works because the manager keeps the same
    // crowd object.
    const CrowdManager& crowd = *manager.GetCrowd();
    EXPECT_EQ(crowd.GetAgentCapacity(), 4);
    EXPECT_EQ(crowd.GetObstacleCapacity(), 4);
    EXPECT_NE(crowd.GetQuery(), nullptr);
    EXPECT_EQ(crowd.GetHeightQuery(), manager.GetHeightMeshQuery());
    // Only the sampling of the lower levels differs from the defaults.
    const uint8_t sampling[5][3] = {{7, 3, 3}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int level = 0; level < 5; ++level)
    {
        const AvoidanceParams& params = crowd.GetAvoidanceParams(level);
        EXPECT_EQ(params.velocityBias, 0.7f);
        EXPECT_EQ(params.weightTimeOfImpact, 2.0f);
        EXPECT_EQ(params.adaptiveDivisions, sampling[level][0]) << level;
        EXPECT_EQ(params.adaptiveRings, sampling[level][1]) << level;
        EXPECT_EQ(params.adaptiveDepth, sampling[level][2]) << level;
    }
    EXPECT_EQ(crowd.GetAvoidancePredictionTime(), 2.0f);
    EXPECT_EQ(crowd.GetPathfindingIterationsPerUpdate(), 100);
    // The setters of the manager reach the crowd at once, without an update in between.
    manager.SetAvoidancePredictionTime(5.0f);
    manager.SetPathfindingIterationsPerUpdate(7);
    EXPECT_EQ(crowd.GetAvoidancePredictionTime(), 5.0f);
    EXPECT_EQ(crowd.GetPathfindingIterationsPerUpdate(), 7);

    // Removing the only data tears the world down. The two changed budgets must then read 2.0 and
    // 100 again, not 5.0 and 7.
    manager.RemoveNavMeshData(surface);
    EXPECT_FALSE(manager.HasMesh());
    EXPECT_EQ(manager.GetCrowd(), &crowd) << "the crowd outlives the world";
    EXPECT_EQ(crowd.GetQuery(), nullptr) << "but not its query into it";
    EXPECT_EQ(manager.GetAvoidancePredictionTime(), 2.0f);
    EXPECT_EQ(manager.GetPathfindingIterationsPerUpdate(), 100);
}

// Path records as scripts hold them: a NaN end leaves a computed path as it was, an unreachable target
// ends the path partial at the point nearest it, and new or cleared paths have no corners.
TEST(NavMeshWorld, PathRecordsAcrossBadEndsUnreachableTargetsAndClearing)
{
    NavMeshManager manager;
    // Tiles at x 0..2 and 10..12 with no link between them, so a target on the right one cannot be
    // reached from the left.
    WorldData left(1), right(1);
    ASSERT_NE(manager.AddNavMeshData(left.data, Vector3f(0, 0, 0), kIdentity), 0);
    ASSERT_NE(manager.AddNavMeshData(right.data, Vector3f(10, 0, 0), kIdentity), 0);
    NavMeshPath path;
    Vector3f corners[4];
    EXPECT_EQ(manager.CalculateCorners(corners, 4, path), 0) << "a new path";

    ASSERT_GT(manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(11.5f, 0, 1.0f), kAnyArea), 0);
    EXPECT_EQ(path.status, kPathPartial);
    // The target (11.5, 1.0) is replaced by the closest point the path can get to: x stops at the
    // tile's edge, 2, and z stays 1.
    EXPECT_NEAR(path.targetPosition.x, 2.0f, 1e-5f) << "the left tile's edge nearest the target";
    EXPECT_NEAR(path.targetPosition.z, 1.0f, 1e-5f);

    // A full copy, so that the failed call can be compared field by field.
    const NavMeshPath before = path;
    EXPECT_EQ(manager.CalculatePath(path, Vector3f(NAN, 0, 0.5f), Vector3f(1.5f, 0, 1.5f), kAnyArea), 0);
    EXPECT_EQ(path.status, before.status);
    EXPECT_EQ(path.meshVersion, before.meshVersion);
    ASSERT_EQ(path.GetPolygonCount(), before.GetPolygonCount());
    EXPECT_EQ(std::memcmp(path.polygons.data(), before.polygons.data(),
                          sizeof(NavMeshPolyRef) * path.polygons.size()),
              0);
    EXPECT_EQ(path.sourcePosition, before.sourcePosition);
    EXPECT_EQ(path.targetPosition, before.targetPosition);

    // Dropping the polygons leaves the status alone, which is why it is still partial below.
    path.SetPolygonCount(0);
    EXPECT_EQ(manager.CalculateCorners(corners, 4, path), 0) << "a cleared path";
    EXPECT_EQ(path.status, kPathPartial);
}

// Run-time building rebuilds the data's tile list; the instance keeps the tiles whose blobs survive.
TEST(NavMeshWorld, SyncKeepsSurvivingTilesAndLoadsTheAddedOnes)
{
    NavMeshManager manager;
    WorldData data(3);
    const int32_t surface = manager.AddNavMeshData(data.data, Vector3f(0, 0, 0), kIdentity);
    ASSERT_NE(surface, 0);
    // Taken before the removal, to recognise the tile later by its reference under another index.
    const NavMeshPolyRef third = manager.GetTileRef(surface, 2);

    dynamic_array<int32_t> removed(kMemTempAlloc), added(kMemTempAlloc);
    removed.push_back(1);
    // The instance drops the tile before the data do. The indices in the removed list are those of
    // the old tile list and would name other tiles after the update.
    manager.RemoveTiles(surface, removed);
    EXPECT_EQ(manager.GetTileRef(surface, 1), 0u);
    dynamic_array<NavMeshTileData> newTiles(kMemTempAlloc);
    newTiles.emplace_back();
    const std::vector<uint8_t> blob = MakeGridTile(3, 0, 2, 2, 1, 0, true);
    newTiles.back().m_MeshData.assign(blob.data(), blob.data() + blob.size());
    // The list goes from 0, 1, 2 to old 0, old 2 and the new tile: survivors close up and
    // additions go to the end. The added list receives the new tile's index, 2.
    data.data->UpdateTiles(removed, newTiles, added);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], 2);
    NavMeshBuildSettings settings = data.data->GetBuildSettings();
    // Only the indices in the added list need loading. Tiles of the instance that survived are
    // matched to their new indices.
    manager.SyncNavMeshData(surface, settings, added);

    EXPECT_EQ(manager.GetTileRef(surface, 1), third) << "the third tile moved to index 1 and stayed loaded";
    EXPECT_NE(manager.GetTileRef(surface, 2), 0u);
    // The store holds the tiles made for x 0, 2 and 3.
    EXPECT_EQ(CountStoreTiles(*manager.GetStore()), 3);
}

TEST(NavMeshWorld, RestoringTheBakedTileThatIsShownChangesNothing)
{
    NavMeshManager manager;
    WorldData data(1);
    const int32_t surface = manager.AddNavMeshData(data.data, Vector3f(0, 0, 0), kIdentity);
    const NavMeshPolyRef shown = manager.GetTileRef(surface, 0);
    const uint32_t changes = manager.GetStore()->GetChangeCounter();
    // The baked tile is already in the store, so this must not reload it: a reload would change
    // its reference and leave paths that hold the old one stale.
    manager.RestoreBakedTile(surface, 0);
    EXPECT_EQ(manager.GetTileRef(surface, 0), shown);
    EXPECT_EQ(manager.GetStore()->GetChangeCounter(), changes);

    // Removed for carving, the baked tile comes back.
    manager.RemoveCarvedTile(surface, 0);
    EXPECT_EQ(manager.GetTileRef(surface, 0), 0u);
    manager.RestoreBakedTile(surface, 0);
    // Only checked to be present, as a tile that was taken out and put back need not get its old
    // reference.
    EXPECT_NE(manager.GetTileRef(surface, 0), 0u);

    dynamic_array<NavMeshTileRecord> records(kMemTempAlloc);
    manager.GetTileList(records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].surfaceID, surface);
    EXPECT_EQ(records[0].boundsMax.x, 2.0f);
    // A surface ID without an instance gives null.
    EXPECT_EQ(manager.GetBakedTile(surface + 1, 0), nullptr);
}

// Scenes naming the same data share its instance; the data leave with the last scene naming them.
TEST(NavMeshWorld, SceneEntriesShareInstancesRetryFailedLoadsAndFollowMerges)
{
    NavMeshManager manager;
    WorldData shared, bad(2, 1);
    // The first scene loads the data and the second only adds its name to the same surface.
    manager.AddSceneNavMeshData(1, shared.data);
    manager.AddSceneNavMeshData(2, shared.data);
    const int32_t surface = manager.GetSceneSurfaceID(1);
    ASSERT_NE(surface, 0);
    EXPECT_EQ(manager.GetSceneSurfaceID(2), surface);
    EXPECT_EQ(CountStoreTiles(*manager.GetStore()), 2) << "loaded once";
    // Scene 2 still names the data, so the instance outlives its first scene.
    manager.RemoveSceneNavMeshData(1);
    EXPECT_TRUE(manager.IsValidNavMeshDataHandle(surface));
    manager.RemoveSceneNavMeshData(2);
    EXPECT_FALSE(manager.IsValidNavMeshDataHandle(surface));

    manager.AddSceneNavMeshData(3, nullptr);
    EXPECT_EQ(manager.GetSceneSurfaceID(3), 0) << "no data, no entry";

    // A failed load is tried again by the next scene; here it fails again, with a message each time.
    LogCapture log;
    // Scene 4 leaves no instance behind for scene 5 to share, so the second call loads, and logs,
    // again.
    manager.AddSceneNavMeshData(4, bad.data);
    manager.AddSceneNavMeshData(5, bad.data);
    EXPECT_EQ(log.Count("Loading NavMesh failed - wrong format. Please rebake the NavMesh."), 2);

    // Merged into scene 7, scene 6's data leave with scene 7.
    manager.AddSceneNavMeshData(6, shared.data);
    const int32_t merged = manager.GetSceneSurfaceID(6);
    // The merge hands the entry of scene 6 to scene 7. The removal of scene 6 that follows has
    // nothing left to take away.
    manager.MergeSceneNavMeshData(6, 7);
    manager.RemoveSceneNavMeshData(6);
    EXPECT_TRUE(manager.IsValidNavMeshDataHandle(merged));
    manager.RemoveSceneNavMeshData(7);
    EXPECT_FALSE(manager.IsValidNavMeshDataHandle(merged));

    // Data destroyed while a scene names them take their entries along.
    manager.AddSceneNavMeshData(8, shared.data);
    Object::DestroyAndFree(shared.data);
    // The object is already destroyed, so the destructor of WorldData must not see it.
    shared.data = nullptr;
    EXPECT_EQ(manager.GetSceneSurfaceID(8), 0);
    // The failed scenes 4 and 5 hold no instance either, so nothing keeps the world.
    EXPECT_FALSE(manager.HasMesh());
}

// Loaded tiles stay where they were placed: a new position reaches them only through a new instance.
TEST(NavMeshWorld, APositionChangeMovesOnlyLaterInstances)
{
    NavMeshManager manager;
    WorldData data(1);
    manager.AddSceneNavMeshData(1, data.data);
    // The data are loaded at this point, and the tile stays at x 0..2.
    data.data->SetPosition(Vector3f(50, 0, 0));
    NavMeshHit hit;
    EXPECT_TRUE(manager.SamplePosition(hit, Vector3f(1, 0, 1), kAnyArea, 0.5f));
    // Scene 1 was the only one naming the data, so this really unloads them. With another scene
    // left, adding it again would share the old instance at the old place.
    manager.RemoveSceneNavMeshData(1);
    manager.AddSceneNavMeshData(1, data.data);
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(1, 0, 1), kAnyArea, 0.5f));
    EXPECT_TRUE(manager.SamplePosition(hit, Vector3f(51, 0, 1), kAnyArea, 0.5f));
}

// A sampled point is lifted onto the data's height mesh; the distance is the one to the mesh polygon.
TEST(NavMeshWorld, SampledPositionsTakeTheHeightMeshesHeight)
{
    NavMeshManager manager;
    WorldData data(1);
    HeightMeshData ground;
    // One level triangle at y 0.25 over the corners (0, 0), (0, 2) and (2, 0) in x and z. It
    // covers the half of the tile where x + z is at most 2.
    ground.vertices.push_back(Vector3f(0, 0.25f, 0));
    ground.vertices.push_back(Vector3f(0, 0.25f, 2));
    ground.vertices.push_back(Vector3f(2, 0.25f, 0));
    for (uint32_t i : {0u, 1u, 2u})
        ground.indices.push_back(i);
    // The box is given as centre and half size, here x and z from 0 to 2 with no height.
    ground.bounds = AABB(Vector3f(1, 0.25f, 1), Vector3f(1, 0, 1));
    ground.nodes.push_back(HeightMeshBVNode{Vector3f(0, 0.25f, 0), Vector3f(2, 0.25f, 2), 0, 1});
    // Added before the load, so the new instance has its height mesh from the start.
    data.data->AddHeightMesh(ground);
    ASSERT_NE(manager.AddNavMeshData(data.data, Vector3f(0, 0, 0), kIdentity), 0);
    NavMeshHit hit;
    ASSERT_TRUE(manager.SamplePosition(hit, Vector3f(0.5f, 1.5f, 0.5f), kAnyArea, 2.0f));
    // Measured down to the polygon at y 0. To the lifted point at 0.25 it would be 1.25.
    EXPECT_NEAR(hit.distance, 1.5f, 1e-5f);
    EXPECT_NEAR(hit.position.y, 0.25f, 1e-5f);
    // Outside the height mesh the polygon's own height stands.
    ASSERT_TRUE(manager.SamplePosition(hit, Vector3f(1.5f, 1.5f, 1.5f), kAnyArea, 2.0f));
    EXPECT_EQ(hit.position.y, 0.0f);
}
