#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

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

TEST(NavMeshManager, LinkSlotsAreReusedWithNewVersionsUpToTheLimit)
{
    NavMeshManager manager;
    DataObject object;
    const NavMeshLinkData link{Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1, 1, 0, 0, 0};
    const Vector3f origin(0, 0, 0);
    const Quaternionf identity = Quaternionf::Identity();
    EXPECT_EQ(manager.AddLink(link, origin, identity), 0) << "no mesh yet";
    ASSERT_NE(manager.AddNavMeshData(object.data, origin, identity), 0);

    const int32_t first = manager.AddLink(link, origin, identity);
    EXPECT_EQ(first, 1 << 16) << "slot 0, version 1";
    for (int i = 1; i < NavMeshManager::kMaxLinkCount; ++i)
        ASSERT_NE(manager.AddLink(link, origin, identity), 0) << i;
    {
        LogCapture capture;
        EXPECT_EQ(manager.AddLink(link, origin, identity), 0);
        EXPECT_TRUE(capture.Contains("Failed to allocate NavMeshLink. Exceeding maximum count of 65535",
                                     kLogModeError));
    }
    manager.RemoveLink(first);
    const int32_t again = manager.AddLink(link, origin, identity);
    EXPECT_EQ(again, 2 << 16) << "slot 0 again, version 2";
    EXPECT_FALSE(manager.IsValidLinkHandle(first));
    EXPECT_TRUE(manager.IsValidLinkHandle(again));
    EXPECT_FALSE(manager.IsValidLinkHandle(0x0001FFFF)) << "no slot 65535";
}

TEST(NavMeshManager, QueriesWithoutPolygonsFindNothing)
{
    NavMeshManager manager;
    NavMeshPath path;
    const QueryFilter filter(-1, -1);
    Vector3f corners[4];
    path.SetPolygonCount(2);
    EXPECT_EQ(manager.CalculateCorners(corners, 4, path), 0);
    EXPECT_EQ(manager.CalculateCorners(corners, 1, path), 0);
    EXPECT_EQ(manager.CalculatePath(path, Vector3f(0, 0, 0), Vector3f(1, 0, 1), filter), 0);
    EXPECT_EQ(path.status, kPathInvalid);
    EXPECT_EQ(path.GetPolygonCount(), 2) << "untouched";
}

TEST(NavMeshManager, RectanglesAnswerQueriesWhilePlacedAndAlive)
{
    NavMeshManager manager;
    DataObject floor;
    DataObject ledge;
    const NavMeshWalkableRect floorRect{Vector3f(0, 0, 0), 5, 5, 0};
    const NavMeshWalkableRect ledgeRect{Vector3f(0, 3, 20), 2, 2, 4};
    floor.data->SetWalkableRects(&floorRect, 1);
    ledge.data->SetWalkableRects(&ledgeRect, 1);
    const Quaternionf identity = Quaternionf::Identity();
    const int32_t floorHandle = manager.AddNavMeshData(floor.data, Vector3f(100, 0, 0), identity);
    manager.AddNavMeshData(ledge.data, Vector3f(100, 0, 0), identity);

    // The ledge's area 4 is left out by a mask without bit 4.
    NavMeshHit hit;
    EXPECT_TRUE(manager.SamplePosition(hit, Vector3f(100, 3, 21), QueryFilter(-1, -1), 1.0f));
    EXPECT_EQ(hit.mask, 1 << 4);
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(100, 3, 21), QueryFilter(~(1 << 4), -1), 1.0f));

    NavMeshPath path;
    Vector3f corners[4];
    ASSERT_EQ(manager.CalculatePath(path, Vector3f(101, 1, 1), Vector3f(99, 0, -2), QueryFilter(-1, -1)), 1);
    EXPECT_EQ(path.status, kPathComplete);
    ASSERT_EQ(manager.CalculateCorners(corners, 4, path), 2);
    EXPECT_EQ(corners[0].y, 0.0f) << "snapped onto the rectangle";
    EXPECT_EQ(corners[1].z, -2.0f);
    EXPECT_EQ(manager.CalculateCorners(corners, 1, path), 0) << "no room for two corners";
    // An end farther than the query box from every rectangle: no path, the record untouched.
    EXPECT_EQ(manager.CalculatePath(path, Vector3f(101, 1, 1), Vector3f(100, 0, 60), QueryFilter(-1, -1)), 0);
    EXPECT_EQ(path.status, kPathComplete);

    // Removed or destroyed data no longer answers, and a path on it has no corners.
    manager.RemoveNavMeshData(floorHandle);
    EXPECT_EQ(manager.CalculateCorners(corners, 4, path), 0);
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(100, 0, 0), QueryFilter(-1, -1), 1.0f));
    Object::DestroyAndFree(ledge.data);
    ledge.data = nullptr;
    EXPECT_FALSE(manager.SamplePosition(hit, Vector3f(100, 3, 21), QueryFilter(-1, -1), 1.0f));
}
