#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/SceneManagement/AsyncOperations.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"

#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Navigation as game code asks it, on data built at run time from box sources: each box's top is a
// walkable rectangle until the tile store arrives. The data is placed well away from anything else.

using brenic::Ref;
namespace PE = PlimoEngine;
namespace AI = PlimoEngine::AI;

namespace ManagedNavigationTests
{
int& PreUpdates()
{
    static int count = 0;
    return count;
}

class NavigationScripts : public System::Object
{
    PLIMO_CLASS(NavigationScripts, System::Object)
public:
    static void Tick() { ++PreUpdates(); }
};

PE::Vector3 V3(float x, float y, float z)
{
    return PE::Vector3::New(x, y, z);
}

PE::Quaternion Identity()
{
    return PE::Quaternion{0, 0, 0, 1};
}

// Quarter-unit cells hold the boxes' edges exactly; the voxel surface lies a cell (0.125) above a
// box's top and the build erodes the ground by the agent's radius (0.5).
const float kBuildCellSize = 0.25f;

// A box source at the point whose walkable top, half a unit up, is size wide.
AI::NavMeshBuildSource BoxAt(float x, float z, float size, int32_t area = 0)
{
    AI::NavMeshBuildSource source{};
    source.m_Transform = PE::Matrix4x4{};
    source.m_Transform.m00 = source.m_Transform.m11 = source.m_Transform.m22 = source.m_Transform.m33 = 1.0f;
    source.m_Transform.m03 = x;
    source.m_Transform.m13 = -0.5f * kBuildCellSize;
    source.m_Transform.m23 = z;
    source.m_Size = V3(size + 1.0f, 1, size + 1.0f);
    source.m_Shape = 2;
    source.m_Area = area;
    return source;
}

// Data built from the list and placed at x = 3000.
struct PlacedData
{
    Ref<AI::NavMeshData> data;
    AI::NavMeshDataInstance instance;
    explicit PlacedData(Ref<AI::NavMeshBuilder::SourceList> sources)
    {
        AI::NavMeshBuildSettings settings = AI::NavMesh::GetSettingsByID(0);
        settings.set_manualCellSize(true);
        settings.set_cellSize(kBuildCellSize);
        data = AI::NavMeshBuilder::BuildNavMeshData(
            settings, sources, PE::Bounds::New(V3(0, 0, 0), V3(1000, 100, 1000)), V3(0, 0, 0), Identity());
        instance = AI::NavMesh::AddNavMeshData(data, V3(3000, 0, 0), Identity());
    }
    ~PlacedData()
    {
        instance.Remove();
        PE::Object::DestroyImmediate(data);
    }
};

bool Same(PE::Vector3 a, PE::Vector3 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace ManagedNavigationTests

PLIMO_DESCRIBE(ManagedNavigationTests::NavigationScripts, kBindingTestImage, "BindingTests",
               "NavigationScripts")
{
    d.Method("Tick", &ManagedNavigationTests::NavigationScripts::Tick);
}

namespace ManagedNavigationTests
{
TEST(ManagedNavigation, SamplingFindsTheNearestWalkablePointOrNothing)
{
    Ref<AI::NavMeshBuilder::SourceList> sources = brenic::New<AI::NavMeshBuilder::SourceList>();
    sources->Add(BoxAt(0, 0, 10));
    PlacedData placed(sources);
    ASSERT_TRUE(placed.instance.get_valid());

    AI::NavMeshHit hit{};
    ASSERT_TRUE(AI::NavMesh::SamplePosition(V3(3000, 3, 1), hit, 5.0f, -1));
    EXPECT_TRUE(Same(hit.get_position(), V3(3000, 0.5f, 1)));
    EXPECT_EQ(hit.m_Distance, 2.5f);
    EXPECT_EQ(hit.m_Mask, 1);
    EXPECT_EQ(hit.m_Hit, 1);
    ASSERT_TRUE(AI::NavMesh::SamplePosition(V3(3008, 0.5f, 0), hit, 5.0f, -1));
    EXPECT_TRUE(Same(hit.get_position(), V3(3005, 0.5f, 0))) << "the nearest edge";

    // Farther than maxDistance, or only in areas the mask leaves out: the not-found values.
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& query : {std::make_pair(V3(3000, 10, 0), -1), std::make_pair(V3(3000, 3, 0), ~1)})
    {
        EXPECT_FALSE(AI::NavMesh::SamplePosition(query.first, hit, 5.0f, query.second));
        EXPECT_TRUE(Same(hit.m_Position, V3(inf, inf, inf)));
        EXPECT_TRUE(Same(hit.m_Normal, V3(0, 0, 0)));
        EXPECT_EQ(hit.m_Distance, inf);
        EXPECT_EQ(hit.m_Mask, 0);
        EXPECT_EQ(hit.m_Hit, 0);
    }
}

TEST(ManagedNavigation, PathsCacheTheirCornersUntilTheyChange)
{
    Ref<AI::NavMeshBuilder::SourceList> sources = brenic::New<AI::NavMeshBuilder::SourceList>();
    sources->Add(BoxAt(0, 0, 10));
    sources->Add(BoxAt(30, 0, 10));
    PlacedData placed(sources);
    Ref<AI::NavMeshPath> path = brenic::New<AI::NavMeshPath>();

    // Both ends in one rectangle: complete, from end to end.
    ASSERT_TRUE(AI::NavMesh::CalculatePath(V3(2998, 0.5f, 0), V3(3002, 0.5f, 1), -1, path));
    EXPECT_EQ(path->get_status(), AI::NavMeshPathStatus::PathComplete);
    Ref<brenic::Array<PE::Vector3>> corners = path->get_corners();
    ASSERT_EQ(corners->GetLength(), 2);
    EXPECT_TRUE(Same(corners->Data()[0], V3(2998, 0.5f, 0)));
    EXPECT_TRUE(Same(corners->Data()[1], V3(3002, 0.5f, 1)));
    EXPECT_TRUE(path->get_corners() == corners) << "the same array on the second read";
    path->ClearCorners();
    Ref<brenic::Array<PE::Vector3>> cleared = path->get_corners();
    EXPECT_FALSE(cleared == corners);
    EXPECT_EQ(cleared->GetLength(), 0);

    // The target on another rectangle: partial, ending on the start's edge nearest the target.
    ASSERT_TRUE(AI::NavMesh::CalculatePath(V3(3000, 0.5f, 0), V3(3030, 0.5f, 0), -1, path));
    EXPECT_EQ(path->get_status(), AI::NavMeshPathStatus::PathPartial);
    corners = path->get_corners();
    ASSERT_EQ(corners->GetLength(), 2);
    EXPECT_TRUE(Same(corners->Data()[1], V3(3005, 0.5f, 0)));

    // A failed query still dropped the corners it found on the path before.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(AI::NavMesh::CalculatePath(V3(nan, 0, 0), V3(3000, 0.5f, 0), -1, path));
    EXPECT_FALSE(static_cast<bool>(path->m_corners));
    EXPECT_EQ(path->get_corners()->GetLength(), 0);
    EXPECT_FALSE(AI::NavMesh::CalculatePath(V3(3000, 0.5f, 0), V3(3100, 0.5f, 0), -1, path))
        << "off the mesh";

    EXPECT_EQ(
        RaisedBy([&] { AI::NavMesh::CalculatePath(V3(3000, 0.5f, 0), V3(3001, 0.5f, 0), -1, nullptr); }).type,
        "System.NullReferenceException");

    // The finaliser gives the record back and clears the pointer; running it again frees nothing twice.
    path->Finalize();
    EXPECT_EQ(path->m_Ptr, nullptr);
    path->Finalize();
    EXPECT_EQ(path->get_status(), AI::NavMeshPathStatus::PathInvalid);
}

TEST(ManagedNavigation, BuildsReadTheSourceListWithinItsArray)
{
    // Capacity beyond the count: the entries past it are not sources.
    Ref<AI::NavMeshBuilder::SourceList> sources = brenic::New<AI::NavMeshBuilder::SourceList>();
    for (float x : {0.0f, 100.0f, 200.0f, 300.0f})
        sources->Add(BoxAt(x, 0, 10));
    sources->_size = 1;
    AI::NavMeshHit hit{};
    {
        PlacedData placed(sources);
        EXPECT_TRUE(AI::NavMesh::SamplePosition(V3(3000, 0.5f, 0), hit, 1.0f, -1));
        EXPECT_FALSE(AI::NavMesh::SamplePosition(V3(3100, 0.5f, 0), hit, 1.0f, -1));
    }
    // A count beyond the array is cut to the array.
    sources->_size = 1000;
    {
        LogCapture capture;
        PlacedData placed(sources);
        EXPECT_TRUE(AI::NavMesh::SamplePosition(V3(3300, 0.5f, 0), hit, 1.0f, -1));
        EXPECT_TRUE(capture.Entries().empty()) << "nothing past the array was taken for a source";
    }
    sources->_size = 4;

    // The asynchronous form is done once its thread and tile jobs are, with progress 1.
    Ref<AI::NavMeshData> data = AI::NavMeshData::New(0);
    Ref<PE::AsyncOperation> operation = AI::NavMeshBuilder::UpdateNavMeshDataAsync(
        data, AI::NavMesh::GetSettingsByID(0), sources, PE::Bounds::New(V3(0, 0, 0), V3(1000, 100, 1000)));
    ASSERT_TRUE(static_cast<bool>(operation));
    while (!operation->get_isDone())
        Thread::Sleep(0.001);
    EXPECT_EQ(operation->get_progress(), 1.0f);
    PE::Object::DestroyImmediate(data);
}

TEST(ManagedNavigation, AgentsObstaclesSettingsLinksAndThePreUpdateHook)
{
    NavMeshAgent& agentNative = NewComponent<NavMeshAgent>("Walker");
    Ref<AI::NavMeshAgent> agent =
        Ref<AI::NavMeshAgent>::FromObject(static_cast<System::Object*>(Wrapper(&agentNative)));
    Ref<AI::NavMeshPath> first = agent->get_path();
    Ref<AI::NavMeshPath> second = agent->get_path();
    ASSERT_TRUE(static_cast<bool>(first));
    EXPECT_FALSE(first == second) << "every read is a new path";
    EXPECT_NE(first->m_Ptr, second->m_Ptr);
    {
        LogCapture capture;
        EXPECT_FALSE(agent->SetDestination(V3(1, 0, 1)));
        EXPECT_TRUE(capture.Contains(
            "\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh."));
    }
    agent->set_avoidancePriority(12);
    EXPECT_EQ(agent->get_avoidancePriority(), 12);
    DestroyImmediate(agentNative.GetGameObjectPtr());

    // An unregistered agent type reads the defaults.
    const AI::NavMeshBuildSettings settings = AI::NavMesh::GetSettingsByID(987654);
    EXPECT_EQ(settings.get_agentTypeID(), -1);
    EXPECT_EQ(settings.m_AgentRadius, 0.5f);
    EXPECT_EQ(settings.m_AgentHeight, 2.0f);
    EXPECT_EQ(settings.m_AgentSlope, 45.0f);
    EXPECT_EQ(settings.m_AgentClimb, 0.4f);
    EXPECT_EQ(settings.m_MinRegionArea, 2.0f);
    EXPECT_EQ(settings.m_CellSize, 1.0f / 6.0f);
    EXPECT_EQ(settings.m_TileSize, 256);
    EXPECT_EQ(settings.m_ManualCellSize + settings.m_ManualTileSize + settings.m_AccuratePlacement, 0);

    // Links: area 1 is never added; another area is until removed. Owners of live handles are kept.
    Ref<AI::NavMeshBuilder::SourceList> sources = brenic::New<AI::NavMeshBuilder::SourceList>();
    sources->Add(BoxAt(0, 0, 10));
    PlacedData placed(sources);
    AI::NavMeshLinkData link{};
    link.set_endPosition(V3(1, 0, 0));
    link.set_area(1);
    const AI::NavMeshLinkInstance refused = AI::NavMesh::AddLink(link, V3(3000, 0, 0), Identity());
    EXPECT_EQ(refused.get_id(), 0);
    EXPECT_FALSE(refused.get_valid());
    link.set_area(3);
    const AI::NavMeshLinkInstance added = AI::NavMesh::AddLink(link, V3(3000, 0, 0), Identity());
    EXPECT_TRUE(added.get_valid());
    {
        LogCapture capture;
        added.set_owner(Ref<PE::Object>(placed.data));
        placed.instance.set_owner(nullptr);
        EXPECT_TRUE(capture.Entries().empty());
        refused.set_owner(nullptr);
        EXPECT_EQ(capture.Entries().size(), 1u) << "one error for a rejected handle";
    }
    added.Remove();
    EXPECT_FALSE(added.get_valid());

    // The engine's pre-update call runs the handlers when there are any.
    PreUpdates() = 0;
    AI::NavMesh::onPreUpdate = nullptr;
    AI::NavMesh::Internal_CallOnNavMeshPreUpdate();
    EXPECT_EQ(PreUpdates(), 0);
    AI::NavMesh::onPreUpdate = brenic::NewDelegate<AI::NavMesh::OnNavMeshPreUpdate>(
        nullptr, brenic::FindMethod(brenic::ClassOf<NavigationScripts>(), "Tick", 0));
    AI::NavMesh::Internal_CallOnNavMeshPreUpdate();
    EXPECT_EQ(PreUpdates(), 1);
    AI::NavMesh::onPreUpdate = nullptr;
}
} // namespace ManagedNavigationTests
