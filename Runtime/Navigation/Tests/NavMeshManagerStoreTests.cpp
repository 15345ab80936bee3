/*
 * Places tiled navigation data in a manager and checks what comes back from the manager's store. A
 * test builds its data with TiledData, trades it to AddNavMeshData for a handle, asks for paths,
 * samples or corners, and then removes or destroys the data. A handle of 0 means the data was
 * refused, and the store pointer is null while no surface is placed. Removing data does not free
 * it, so the tests destroy it themselves, often while it is still placed.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Navigation data with tiles in the manager: each instance a surface of the tile store, paths, positions
// and corners from its search.

namespace
{
// Two tiles of 2 x 2 unit cells side by side, tiles 2 units wide.
NavMeshData* TiledData(bool damageSecond = false, float agentHeight = 2.0f)
{
    // The caller owns the result and ends it with Object::DestroyAndFree.
    NavMeshData* data = static_cast<NavMeshData*>(
        Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
    NavMeshBuildSettings settings;
    settings.agentHeight = agentHeight;
    settings.cellSize = 0.25f;
    // 8 cells of 0.25 make a tile 2 units wide, the width of the grids built below: tile 0 covers
    // x from 0 to 2 and tile 1 from 2 to 4.
    settings.tileSize = 8;
    data->SetBuildSettings(settings);
    for (int32_t x = 0; x < 2; ++x)
    {
        std::vector<uint8_t> blob = MakeGridTile(x, 0, 2, 2, 1, 0, true);
        // Byte 72 + 108 + 2 = 182 of the second blob is overwritten before AddTile gets it. Tile 0
        // stays good, so the load fails halfway and not at its start.
        if (damageSecond && x == 1)
            blob[72 + 9 * 12 + 2] = 9;
        data->AddTile(blob.data(), blob.size(), Hash128());
    }
    return data;
}

// The first value is the area mask: -1 has all bits set, so no area is left out.
const QueryFilter kEverything(-1, -1);
} // namespace

TEST(NavMeshManagerStore, TiledDataAnswersPathsPositionsAndCornersFromTheStore)
{
    NavMeshManager manager;
    NavMeshData* data = TiledData();
    // Placed at x = 100, the tiles cover x from 100 to 104 with their border at 102. The queries
    // below use world positions, so the placement has to be applied on the way in and out.
    const int32_t handle = manager.AddNavMeshData(data, Vector3f(100, 0, 0), Quaternionf(0, 0, 0, 1));
    ASSERT_NE(handle, 0);
    ASSERT_NE(manager.GetStore(), nullptr);
    EXPECT_EQ(manager.GetStore()->GetSurfaceCount(), 1u);

    NavMeshPath path;
    const int count =
        manager.CalculatePath(path, Vector3f(100.5f, 0, 0.5f), Vector3f(103.5f, 0, 1.5f), kEverything);
    ASSERT_GE(count, 3) << "across the tile border";
    EXPECT_EQ(path.status, kPathComplete);
    EXPECT_NE(path.meshVersion, 0u);
    Vector3f corners[8];
    // The corners include both ends of the path, so a path that was found gives at least 2.
    const int cornerCount = manager.CalculateCorners(corners, 8, path);
    ASSERT_GE(cornerCount, 2);
    EXPECT_EQ(corners[0], Vector3f(100.5f, 0, 0.5f));
    EXPECT_EQ(corners[cornerCount - 1], Vector3f(103.5f, 0, 1.5f));

    NavMeshHit hit;
    EXPECT_TRUE(manager.SamplePosition(hit, Vector3f(101.5f, 1.5f, 1.5f), kEverything, 2.0f));
    // The point is 1.5 above the mesh at y = 0, which is within the 2.0 allowed. The next sample
    // is 2.5 above and misses.
    EXPECT_NEAR(hit.distance, 1.5f, 1e-5f);
    // The mask is the bit of the area that was hit: 1 << 0 for area 0.
    EXPECT_EQ(hit.mask, 1);
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(101.5f, 2.5f, 1.5f), kEverything, 2.0f));
    // The same record held 1.5 from the hit before, so a miss has to write infinity and not leave
    // the old distance.
    EXPECT_TRUE(std::isinf(hit.distance));

    manager.RemoveNavMeshData(handle);
    EXPECT_EQ(manager.GetStore(), nullptr) << "released with its last surface";
    // Without a store the query answers 0 polygons; callers need not check for a store first.
    EXPECT_EQ(manager.CalculatePath(path, Vector3f(100.5f, 0, 0.5f), Vector3f(103.5f, 0, 1.5f), kEverything),
              0);
    Object::DestroyAndFree(data);
}

TEST(NavMeshManagerStore, ADamagedTileEndsTheLoadAndLeavesNothingInTheStore)
{
    NavMeshManager manager;
    NavMeshData* data = TiledData(true);
    // The capture must exist before the data is added, or it would miss the message.
    LogCapture log;
    EXPECT_EQ(manager.AddNavMeshData(data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)), 0);
    // Tiles are counted from 0, so #1 is the second one, the tile that was damaged.
    EXPECT_EQ(log.Count("Loading NavMesh tile #1 failed. Error code: 80000000"), 1);
    EXPECT_EQ(manager.GetStore(), nullptr) << "nothing left in the world";
    NavMeshPath path;
    // Both ends lie in tile 0, which was good. No path here shows that the tile loaded before the
    // failure was taken out again.
    EXPECT_EQ(manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 1.5f), kEverything), 0);
    Object::DestroyAndFree(data);
}

// The store adopts the data's tiles in place: data that goes first takes its instances with it.
TEST(NavMeshManagerStore, DataDestroyedWhilePlacedLeavesTheWorld)
{
    NavMeshManager manager;
    NavMeshData* data = TiledData();
    const int32_t handle = manager.AddNavMeshData(data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    ASSERT_NE(handle, 0);
    // The manager gets no call from the test; the destruction itself has to end the placement.
    Object::DestroyAndFree(data);
    EXPECT_FALSE(manager.IsValidNavMeshDataHandle(handle));
    EXPECT_EQ(manager.GetStore(), nullptr);
    NavMeshPath path;
    EXPECT_EQ(manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 1.5f), kEverything), 0);
}

// A link across the gap between two tiles of separate surfaces is a connection of the store, which
// the path crosses; removed, it takes the path with it.
TEST(NavMeshManagerStore, LinksBecomeConnectionsThatPathsCross)
{
    NavMeshManager manager;
    NavMeshData* left = TiledData();
    NavMeshData* right = TiledData();
    const Quaternionf identity(0, 0, 0, 1);
    ASSERT_NE(manager.AddNavMeshData(left, Vector3f(0, 0, 0), identity), 0);
    ASSERT_NE(manager.AddNavMeshData(right, Vector3f(10, 0, 0), identity), 0);
    NavMeshPath path;
    // The left data covers x from 0 to 4 and the right one from 10 to 14. The path runs through
    // the left row's 4 unit cells and stops at the one nearest the goal.
    EXPECT_EQ(manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(13.5f, 0, 0.5f), kEverything), 4);
    EXPECT_EQ(path.status, kPathPartial) << "no way across yet";

    // A link placed at x = 2 whose ends reach the two meshes.
    const NavMeshLinkData link{Vector3f(1.5f, 0, 0.5f), Vector3f(8.5f, 0, 0.5f), -1, 1, 0, 0, 0};
    // The placement is added to both ends: 1.5 + 2 = 3.5 lies on the left mesh and 8.5 + 2 = 10.5
    // on the right one.
    const int32_t handle = manager.AddLink(link, Vector3f(2, 0, 0), identity);
    ASSERT_NE(handle, 0);
    const int count =
        manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(13.5f, 0, 0.5f), kEverything);
    EXPECT_EQ(path.status, kPathComplete);
    // A connection stands in the path's polygon list beside the ordinary polygons, and the type
    // held in its reference tells it apart.
    bool crossed = false;
    for (int i = 0; i < count; ++i)
        crossed |= NavMeshRef::Type(path.polygons[size_t(i)]) == NavMeshRef::kTypeConnection;
    EXPECT_TRUE(crossed);
    manager.RemoveLink(handle);
    manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(13.5f, 0, 0.5f), kEverything);
    EXPECT_EQ(path.status, kPathPartial);
    Object::DestroyAndFree(left);
    Object::DestroyAndFree(right);
}

// The data loaded last sets the box a path's ends are mapped in: an end 1 above the mesh is on it for
// agents 2 high, and off it for agents half a unit high.
TEST(NavMeshManagerStore, PathEndsAreMappedWithinTheAgentsExtents)
{
    const Quaternionf identity(0, 0, 0, 1);
    for (const float height : {2.0f, 0.5f})
    {
        SCOPED_TRACE(height);
        // A new manager for each height, so the extents can come from this turn's data alone.
        NavMeshManager manager;
        NavMeshData* data = TiledData(false, height);
        ASSERT_NE(manager.AddNavMeshData(data, Vector3f(0, 0, 0), identity), 0);
        EXPECT_EQ(manager.GetQueryExtents(-1), Vector3f(0.5f, height, 0.5f));
        NavMeshPath path;
        const int count =
            manager.CalculatePath(path, Vector3f(0.5f, 1.0f, 0.5f), Vector3f(3.5f, 0, 1.5f), kEverything);
        // The start is 1 above the mesh. An extent of 2 reaches it, one of 0.5 does not, and then
        // the whole query gives 0.
        EXPECT_EQ(count > 0, height > 1.0f);
        Object::DestroyAndFree(data);
    }
}

// Query extents are radius, height, radius; link extents have the climb in place of the height.
TEST(NavMeshManagerStore, UnknownAgentTypesFallBackToTheExtentsOfTheDataLoadedLast)
{
    NavMeshManager manager;
    NavMeshData* first = TiledData();
    NavMeshData* last = TiledData();
    // Copied, changed and set back, so the settings not named here stay as TiledData made them.
    NavMeshBuildSettings settings = last->GetBuildSettings();
    settings.agentRadius = 0.3f;
    settings.agentHeight = 1.5f;
    settings.agentClimb = 0.2f;
    last->SetBuildSettings(settings);
    LogCapture log;
    // With no data placed the manager answers from defaults: radius 0.5, height 2.0 and climb 0.4.
    EXPECT_EQ(manager.GetQueryExtents(-1), Vector3f(0.5f, 2.0f, 0.5f)) << "before any data";
    EXPECT_EQ(manager.GetLinkExtents(-1), Vector3f(0.5f, 0.4f, 0.5f));
    ASSERT_NE(manager.AddNavMeshData(first, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)), 0);
    ASSERT_NE(manager.AddNavMeshData(last, Vector3f(10, 0, 0), Quaternionf(0, 0, 0, 1)), 0);
    EXPECT_EQ(manager.GetQueryExtents(-1), Vector3f(0.3f, 1.5f, 0.3f));
    EXPECT_EQ(manager.GetLinkExtents(-1), Vector3f(0.3f, 0.2f, 0.3f));
    // Checked before type 5 is asked for, since that request logs the message.
    EXPECT_EQ(log.Count("wasn't found"), 0) << "type -1 is no error";
    EXPECT_EQ(manager.GetQueryExtents(5), Vector3f(0.3f, 1.5f, 0.3f));
    EXPECT_EQ(log.Count("NavMeshBuildSettings for agent type ID: 5 wasn't found"), 1);
    Object::DestroyAndFree(first);
    Object::DestroyAndFree(last);
}

// A link baked with the data becomes a connection where it was baked, joining the tiles of other data
// when they arrive, carrying the data's owner, and leaving with the data.
TEST(NavMeshManagerStore, BakedLinksBecomeConnectionsOfTheirData)
{
    NavMeshManager manager;
    NavMeshData* left = TiledData();
    NavMeshData* right = TiledData();
    AutoOffMeshLinkData baked{};
    baked.m_Start = Vector3f(3.5f, 0, 0.5f);
    // x = 10.5 lies on the right data, which is placed later, so the link has nothing to join at
    // this end when the left data is added.
    baked.m_End = Vector3f(10.5f, 0, 0.5f);
    baked.m_Area = 0;
    baked.m_LinkDirection = 1;
    left->AddOffMeshLink(baked);
    const Quaternionf identity(0, 0, 0, 1);
    const int32_t leftHandle = manager.AddNavMeshData(left, Vector3f(0, 0, 0), identity);
    ASSERT_NE(leftHandle, 0);
    // The owner is set after the data was placed, and the connection must still report it.
    ASSERT_TRUE(manager.SetNavMeshDataOwner(leftHandle, 77));
    ASSERT_NE(manager.AddNavMeshData(right, Vector3f(10, 0, 0), identity), 0);

    NavMeshPath path;
    for (const bool backwards : {false, true})
    {
        SCOPED_TRACE(backwards);
        const Vector3f a(0.5f, 0, 0.5f), b(13.5f, 0, 0.5f);
        const int count = manager.CalculatePath(path, backwards ? b : a, backwards ? a : b, kEverything);
        EXPECT_EQ(path.status, kPathComplete);
        // Back to 0 for each direction, so 77 can come only from a connection on this path.
        int32_t owner = 0;
        for (int i = 0; i < count; ++i)
            if (NavMeshRef::Type(path.polygons[size_t(i)]) == NavMeshRef::kTypeConnection)
                manager.GetStore()->GetOffMeshConnectionUserID(path.polygons[size_t(i)], owner);
        EXPECT_EQ(owner, 77);
    }

    manager.RemoveNavMeshData(leftHandle);
    // The right data keeps the store alive, so the null connection below means the link went with
    // its own data and not with the store.
    ASSERT_NE(manager.GetStore(), nullptr);
    EXPECT_EQ(manager.GetStore()->GetFirstOffMeshConnection(), nullptr);
    Object::DestroyAndFree(left);
    Object::DestroyAndFree(right);
}

// A caller's corner room beyond what fits on the stack gives the same corners.
TEST(NavMeshManagerStore, CornersAreTheSameWhateverTheRoomGiven)
{
    NavMeshManager manager;
    NavMeshData* data = TiledData();
    ASSERT_NE(manager.AddNavMeshData(data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)), 0);
    NavMeshPath path;
    ASSERT_GT(manager.CalculatePath(path, Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 1.5f), kEverything), 0);
    std::vector<Vector3f> small(8), large(4000);
    // Room for 8 is enough for this path. Were it cut short, the two counts would differ.
    const int count = manager.CalculateCorners(small.data(), int(small.size()), path);
    ASSERT_GE(count, 2);
    ASSERT_EQ(manager.CalculateCorners(large.data(), int(large.size()), path), count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(small[size_t(i)], large[size_t(i)]);
    Object::DestroyAndFree(data);
}
