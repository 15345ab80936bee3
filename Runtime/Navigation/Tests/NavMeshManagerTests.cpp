/*
 * Checks how a manager numbers its links and how it answers queries on walkable rectangles, which
 * need no tiles. A link handle holds the slot in its low 16 bits and the slot's version in the
 * high 16, and 0 stands for no link. Removing a link moves its slot to a new version, which is
 * what makes old handles fail the validity check. The rectangle test follows data from placement
 * through removal and destruction.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <gtest/gtest.h>

namespace
{
// Owns one data object for the length of a test. A test that destroys the data itself must set the
// pointer to null, or the destructor would free it a second time.
struct DataObject
{
    NavMeshData* data = static_cast<NavMeshData*>(
        Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
    ~DataObject()
    {
        if (data != nullptr)
            Object::DestroyAndFree(data);
    }
};
} // namespace

// Handles here are version * 65536 + slot.
TEST(NavMeshManager, LinkSlotsAreReusedWithNewVersionsUpToTheLimit)
{
    NavMeshManager manager;
    const NavMeshLinkData link{Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, 1, 0, 0, 0};
    const Vector3f origin(0, 0, 0);
    const Quaternionf identity = Quaternionf::Identity();
    NavMeshLinkData notWalkable = link;
    notWalkable.area = 1;
    EXPECT_EQ(manager.AddLink(notWalkable, origin, identity), 0) << "area 1 is refused";

    // The first link makes the world and takes slot 0 at version 1; area 1 took no slot.
    const int32_t first = manager.AddLink(link, origin, identity);
    // Version 1, slot 0: 1 * 65536 + 0.
    EXPECT_EQ(first, 65536);
    EXPECT_TRUE(manager.HasMesh());
    // With the first link this makes 65536 live links in slots 0 to 65535, all that 16 bits can
    // number.
    for (int i = 1; i <= NavMeshManager::kMaxLinkCount; ++i)
        ASSERT_NE(manager.AddLink(link, origin, identity), 0) << i;
    {
        LogCapture capture;
        EXPECT_EQ(manager.AddLink(link, origin, identity), 0) << "the 65537th live link";
        EXPECT_EQ(capture.Count("Failed to allocate NavMeshLink. Exceeding maximum count of 65535"), 1);
    }
    // Slot 0 is now the one free slot, so the next link has to take it.
    manager.RemoveLink(first);
    const int32_t again = manager.AddLink(link, origin, identity);
    // 2 * 65536 + 0. The old handle names the same slot with version 1, so it no longer matches.
    EXPECT_EQ(again, 131072) << "slot 0 again, version 2";
    EXPECT_FALSE(manager.IsValidLinkHandle(first));
    EXPECT_TRUE(manager.IsValidLinkHandle(again));
    // Versions start at 1, so even slot 0 never gives the handle 0.
    EXPECT_FALSE(manager.IsValidLinkHandle(0));
}

// A slot's version lives in 16 bits of its handles: after 65535 removals it wraps to 1, never to 0,
// and every handle it hands out stays checkable.
TEST(NavMeshManager, LinkVersionsWrapWithinSixteenBitsSkippingZero)
{
    NavMeshManager manager;
    const NavMeshLinkData link{Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, 1, 0, 0, 0};
    const Quaternionf identity = Quaternionf::Identity();
    // A second live link keeps the world, and so the slots' versions, between removals.
    ASSERT_NE(manager.AddLink(link, Vector3f(5, 0, 0), identity), 0);
    int32_t handle = 0;
    // The link goes into the same slot on each turn. Turn 0 sees version 1 and turn 65534, the
    // last, sees 65535.
    for (int i = 0; i < 65535; ++i)
    {
        handle = manager.AddLink(link, Vector3f(0, 0, 0), identity);
        // From version 32768 on, the handle's top bit is set and the signed value is negative.
        // Without the cast the shift would carry the sign along, and for the same reason a handle
        // is tested against 0 and not for being positive.
        ASSERT_EQ(uint32_t(handle) >> 16, uint32_t(i + 1)) << i;
        manager.RemoveLink(handle);
    }
    EXPECT_EQ(uint32_t(handle) >> 16, 0xFFFFu);
    const int32_t wrapped = manager.AddLink(link, Vector3f(0, 0, 0), identity);
    // After 0xFFFF comes 1: version 0 in slot 0 would be the handle 0, which means no link.
    EXPECT_EQ(uint32_t(wrapped) >> 16, 1u);
    EXPECT_TRUE(manager.IsValidLinkHandle(wrapped));
    EXPECT_FALSE(manager.IsValidLinkHandle(handle));
}

TEST(NavMeshManager, QueriesWithoutPolygonsFindNothing)
{
    NavMeshManager manager;
    NavMeshPath path;
    const QueryFilter filter(-1, -1);
    Vector3f corners[4];
    // The count is set without any polygons being found, so the last check can tell whether the
    // failed query wrote to the record.
    path.SetPolygonCount(2);
    EXPECT_EQ(manager.CalculateCorners(corners, 4, path), 0);
    EXPECT_EQ(manager.CalculateCorners(corners, 1, path), 0);
    EXPECT_EQ(manager.CalculatePath(path, Vector3f(0, 0, 0), Vector3f(1, 0, 1), filter), 0);
    EXPECT_EQ(path.status, kPathInvalid);
    EXPECT_EQ(path.GetPolygonCount(), 2) << "untouched";
}

TEST(NavMeshManager, RectanglesAnswerQueriesWhilePlacedAndAlive)
{
    // Declared first and so destroyed last: data still placed at the end is freed while the
    // manager is alive.
    NavMeshManager manager;
    DataObject floor;
    DataObject ledge;
    const NavMeshWalkableRect floorRect{Vector3f(0, 0, 0), 5, 5, 0};
    const NavMeshWalkableRect ledgeRect{Vector3f(0, 3, 20), 2, 2, 4};
    floor.data->SetWalkableRects(&floorRect, 1);
    ledge.data->SetWalkableRects(&ledgeRect, 1);
    const Quaternionf identity = Quaternionf::Identity();
    // Both sets are moved by 100 in x, which puts the floor around (100, 0, 0) and the ledge
    // around (100, 3, 20).
    const int32_t floorHandle = manager.AddNavMeshData(floor.data, Vector3f(100, 0, 0), identity);
    manager.AddNavMeshData(ledge.data, Vector3f(100, 0, 0), identity);

    // The ledge's area 4 is left out by a mask without bit 4.
    NavMeshHit hit;
    EXPECT_TRUE(manager.SamplePosition(hit, Vector3f(100, 3, 21), QueryFilter(-1, -1), 1.0f));
    // The mask has the bit of the area hit, 1 << 4 = 16, and not the number 4.
    EXPECT_EQ(hit.mask, 1 << 4);
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(100, 3, 21), QueryFilter(~(1 << 4), -1), 1.0f));

    NavMeshPath path;
    Vector3f corners[4];
    // Both ends lie on the floor, so the path is that one rectangle. The start, 1 above it, is
    // still within the query box.
    ASSERT_EQ(manager.CalculatePath(path, Vector3f(101, 1, 1), Vector3f(99, 0, -2), QueryFilter(-1, -1)), 1);
    EXPECT_EQ(path.status, kPathComplete);
    // Nothing stands between two points of one rectangle, so the corners are the two ends.
    ASSERT_EQ(manager.CalculateCorners(corners, 4, path), 2);
    EXPECT_EQ(corners[0].y, 0.0f) << "snapped onto the rectangle";
    EXPECT_EQ(corners[1].z, -2.0f);
    EXPECT_EQ(manager.CalculateCorners(corners, 1, path), 0) << "no room for two corners";
    // An end farther than the query box from every rectangle: no path, the record untouched.
    EXPECT_EQ(manager.CalculatePath(path, Vector3f(101, 1, 1), Vector3f(100, 0, 60), QueryFilter(-1, -1)), 0);
    // Still the status of the path found before, so a result of 0 has to be read from the return
    // value and not from the status.
    EXPECT_EQ(path.status, kPathComplete);

    // Removed or destroyed data no longer answers, and a path on it has no corners.
    manager.RemoveNavMeshData(floorHandle);
    // The path still refers to the removed rectangle, so the corners cannot be worked out from it
    // and the answer is 0.
    EXPECT_EQ(manager.CalculateCorners(corners, 4, path), 0);
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(100, 0, 0), QueryFilter(-1, -1), 1.0f));
    Object::DestroyAndFree(ledge.data);
    // Keeps the destructor of the holder from freeing the data again.
    ledge.data = nullptr;
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(100, 3, 21), QueryFilter(-1, -1), 1.0f));
}
