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
    ~DataObject() { Object::DestroyAndFree(data); }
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
