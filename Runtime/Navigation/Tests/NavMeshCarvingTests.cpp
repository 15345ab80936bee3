/*
 * Drives the navigation manager through a GoogleTest fixture to check which tiles get a carve job
 * when box obstacles appear, move or leave, and what the store shows afterwards. The manager tests
 * bake small grid floors, add them as surfaces, place carvers and run an obstacle update. From
 * there either the manager's combined update carries the jobs through, or PrepareAndList prepares,
 * schedules and completes them by hand and returns what was prepared. Carved and baked tiles are
 * told apart by the address of their blob. The last test needs no manager and checks only the sort
 * order of shapes.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Navigation/Carving/NavMeshCarving.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Carving in the navigation manager: which tiles get jobs, and what the store shows after them.

namespace
{
const Quaternionf kCarvingIdentity(0, 0, 0, 1);
// A fixed step, handed to the manager through CarvingTestDelta, keeps the tests independent of a
// real clock.
float s_CarvingDelta = 0.1f;
float CarvingTestDelta()
{
    return s_CarvingDelta;
}

// Floors of 4 x 4 unit cells per tile along x, agent radius 0.25.
struct CarvingData
{
    // Owned by the struct: created before the constructor body fills it and destroyed with it.
    NavMeshData* data = static_cast<NavMeshData*>(
        Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
    explicit CarvingData(int tiles)
    {
        NavMeshBuildSettings settings;
        // The touching-box test derives its numbers from this radius: 4 + 1.415 * 0.25 = 4.35375
        // for the grown tile side.
        settings.agentRadius = 0.25f;
        settings.agentHeight = 2.0f;
        settings.cellSize = 0.25f;
        data->SetBuildSettings(settings);
        for (int32_t x = 0; x < tiles; ++x)
        {
            // Tile x spans 4x to 4x + 4 in world units, so three tiles make a floor from 0 to 12.
            std::vector<uint8_t> blob = MakeGridTile(x, 0, 4, 4, 1, 0, true);
            data->AddTile(blob.data(), blob.size(), Hash128());
        }
    }
    ~CarvingData() { Object::DestroyAndFree(data); }
    // ShowsBaked and ShowsCarved compare this address, not the bytes behind it.
    const uint8_t* Baked(int tile) const { return data->GetNavMeshTiles()[size_t(tile)].m_MeshData.data(); }
};

class NavMeshCarvingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dispatcher and the job queue may already exist in the process. The two flags
        // remember which were made here, so that TearDown destroys only those.
        if (TransformChangeDispatch::Get() == nullptr)
        {
            TransformChangeDispatch::CreateInstance();
            m_OwnDispatch = true;
        }
        if (GetJobQueue() == nullptr)
        {
            CreateJobSystemQueue();
            m_OwnQueue = true;
        }
        CreateNavMeshManager();
        // With play mode off, carved tiles show as soon as UpdateObstaclesAndCarving returns; the
        // one test that plays switches it on itself.
        SetPlayModeActive(false);
        NavMeshManager::SetDeltaTimeFunction(&CarvingTestDelta);
    }
    void TearDown() override
    {
        // Carvers go while the manager still exists, and the manager goes before the queue and the
        // dispatcher, the reverse of SetUp.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediateChecked(object, true);
        DestroyNavMeshManager();
        // The function is static state that would outlast the fixture, so it is taken out again.
        NavMeshManager::SetDeltaTimeFunction(nullptr);
        if (m_OwnQueue)
            DestroyJobSystemQueue();
        if (m_OwnDispatch)
            TransformChangeDispatch::DestroyInstance();
    }
    // Extents are half sizes: the default at (2, 0.5, 2) gives a box from 1.75 to 2.25 in x and z,
    // and from 0 to 1 in y.
    NavMeshObstacle& MakeCarver(const Vector3f& at, const Vector3f& extents = Vector3f(0.25f, 0.5f, 0.25f))
    {
        GameObject* object = NewGameObjectWithComponents("Carver", "Transform", nullptr);
        object->QueryComponent<Transform>()->SetPosition(at);
        m_Objects.push_back(object);
        NavMeshObstacle& obstacle =
            *static_cast<NavMeshObstacle*>(AddComponent(*object, NavMeshObstacle::GetClassTypeRecord()));
        obstacle.SetShape(NavMeshObstacle::kShapeBox);
        obstacle.SetCenter(Vector3f(0, 0, 0));
        obstacle.SetExtents(extents);
        obstacle.SetCarving(true);
        return obstacle;
    }
    static NavMeshManager& Manager() { return GetNavMeshManager(); }
    static NavMeshCarving& Carving() { return *Manager().GetCarving(); }
    // Whether the store shows the baked blob of the tile; false for a carved or missing tile.
    static bool ShowsBaked(int32_t surface, int tile, const CarvingData& data)
    {
        const NavMeshTile* shown = Manager().GetStore()->GetTileByRef(Manager().GetTileRef(surface, tile));
        return shown != nullptr && shown->data == data.Baked(tile);
    }
    // Not the plain negation of ShowsBaked: a missing tile makes both false, so a lost tile cannot
    // pass for a carved one.
    static bool ShowsCarved(int32_t surface, int tile, const CarvingData& data)
    {
        const NavMeshTile* shown = Manager().GetStore()->GetTileByRef(Manager().GetTileRef(surface, tile));
        return shown != nullptr && shown->data != data.Baked(tile);
    }
    // The jobs the next preparation makes, as (surface, tile, shape count), then completed.
    static std::vector<std::vector<int32_t>> PrepareAndList()
    {
        Carving().PrepareCarveJobs();
        std::vector<std::vector<int32_t>> jobs;
        for (size_t i = 0; i < Carving().GetJobCount(); ++i)
        {
            const NavMeshCarving::CarveJob& job = Carving().GetJob(i);
            // A shape count of 0 stands for a tile whose last hole has gone and which returns to
            // its baked blob.
            jobs.push_back({job.surfaceID, job.tileIndex, int32_t(job.shapes.size())});
        }
        Carving().ScheduleCarveJobs();
        Carving().CompleteCarveJobs();
        return jobs;
    }

    std::vector<GameObject*> m_Objects;
    bool m_OwnDispatch = false;
    bool m_OwnQueue = false;
};
} // namespace

TEST_F(NavMeshCarvingTest, ARestingCarverIsCutOutAndTheBakedTileReturnsWhenItLeaves)
{
    CarvingData floor(2);
    const int32_t surface = Manager().AddNavMeshData(floor.data, Vector3f(0, 0, 0), kCarvingIdentity);
    ASSERT_NE(surface, 0);
    ASSERT_NE(Manager().GetCarving(), nullptr);
    EXPECT_TRUE(PrepareAndList().empty()) << "no carver, nothing dirty";
    EXPECT_TRUE(ShowsBaked(surface, 0, floor));

    NavMeshObstacle& carver = MakeCarver(Vector3f(2, 0.5f, 2));
    Manager().UpdateObstaclesAndCarving();
    EXPECT_NE(Manager().GetObstacleEntry(0).carvingHandle, -1);
    EXPECT_EQ(Manager().GetObstacleEntry(0).crowdHandle, 0u) << "a carved obstacle is not avoided";
    EXPECT_TRUE(ShowsCarved(surface, 0, floor));
    EXPECT_TRUE(ShowsBaked(surface, 1, floor));
    // A path around the hole: a sample at its middle lands outside it.
    NavMeshHit hit;
    ASSERT_TRUE(Manager().SamplePosition(hit, Vector3f(2, 0, 2), QueryFilter(-1, -1), 2.0f));
    // The hole reaches 0.25 of box plus 0.25 of agent radius, 0.5 from the centre; 0.49 leaves
    // some tolerance. The larger of the two axis distances is taken because the hole is square.
    EXPECT_GE(std::max(std::fabs(hit.position.x - 2), std::fabs(hit.position.z - 2)), 0.49f);

    // Nothing changed: no job.
    EXPECT_TRUE(PrepareAndList().empty());
    // No obstacle update follows: disabling the carver is enough to mark the tile it had cut.
    carver.SetEnabled(false);
    EXPECT_EQ(PrepareAndList(), (std::vector<std::vector<int32_t>>{{surface, 0, 0}})) << "the hole goes";
    EXPECT_TRUE(ShowsBaked(surface, 0, floor));
}

TEST_F(NavMeshCarvingTest, JobsFollowChangedBoxesInSurfaceThenTileOrder)
{
    CarvingData first(3), second(1);
    const int32_t a = Manager().AddNavMeshData(first.data, Vector3f(0, 0, 0), kCarvingIdentity);
    const int32_t b = Manager().AddNavMeshData(second.data, Vector3f(0, 0, 10), kCarvingIdentity);
    // The expected lists below name surface a first, which relies on its lower id.
    ASSERT_LT(a, b);
    // A new carver marks only its new box: tile 0 of the first surface.
    NavMeshObstacle& carver = MakeCarver(Vector3f(1, 0.5f, 1));
    // Only the obstacle half of the update runs, so the jobs are left for PrepareAndList to make.
    Manager().UpdateObstacles();
    EXPECT_EQ(PrepareAndList(), (std::vector<std::vector<int32_t>>{{a, 0, 1}}));
    // Moved inside the tile: one job with the new shape, as its old and new boxes lie there.
    carver.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(2, 0.5f, 2));
    carver.SetExtents(Vector3f(0.3f, 0.5f, 0.3f));
    carver.UpdateMovementState(0.1f);
    // The three steps are spelled out here because the job's shape has to be read between
    // preparing and scheduling.
    Carving().PrepareCarveJobs();
    ASSERT_EQ(Carving().GetJobCount(), 1u);
    EXPECT_EQ(Carving().GetJob(0).shapes[0].center, Vector3f(2, 0.5f, 2));
    Carving().ScheduleCarveJobs();
    Carving().CompleteCarveJobs();
    EXPECT_TRUE(ShowsCarved(a, 0, first));

    // A long carver over both surfaces' tiles: jobs in surface order, then tile order.
    MakeCarver(Vector3f(6, 0.5f, 7), Vector3f(6, 0.5f, 3.5f));
    Manager().UpdateObstacles();
    // The long box covers x from 0 to 12 and z from 3.5 to 10.5. It meets the three tiles of a,
    // which end at z = 4, and the tile of b, which starts at z = 10. Tile 0 lists two shapes
    // because the first carver still stands at (2, 0.5, 2).
    EXPECT_EQ(PrepareAndList(),
              (std::vector<std::vector<int32_t>>{{a, 0, 2}, {a, 1, 1}, {a, 2, 1}, {b, 0, 1}}));
}

TEST_F(NavMeshCarvingTest, DirtySurfacesAndTouchingBoxes)
{
    CarvingData floor(1);
    const int32_t surface = Manager().AddNavMeshData(floor.data, Vector3f(0, 0, 0), kCarvingIdentity);
    // Far from the tile: carved nowhere, so marking the surface dirty makes no job.
    MakeCarver(Vector3f(40, 0.5f, 2));
    Manager().UpdateObstacles();
    EXPECT_TRUE(PrepareAndList().empty());
    Carving().MarkSurfaceDirty(surface);
    EXPECT_TRUE(PrepareAndList().empty());
    // A box whose side lies exactly on the grown tile side, 4 + 1.415 r.
    const float side = 4.0f + 1.415f * 0.25f;
    // Centre side + 0.5 less half size 0.5 puts the near face exactly on the grown side, so this
    // asks whether mere contact counts as overlap.
    MakeCarver(Vector3f(side + 0.5f, 0.5f, 2), Vector3f(0.5f, 0.5f, 0.5f));
    Manager().UpdateObstacles();
    EXPECT_EQ(PrepareAndList(), (std::vector<std::vector<int32_t>>{{surface, 0, 1}}));
}

TEST_F(NavMeshCarvingTest, WhilePlayingResultsShowAtTheNextNavigationStage)
{
    SetPlayModeActive(true);
    CarvingData floor(1);
    const int32_t surface = Manager().AddNavMeshData(floor.data, Vector3f(0, 0, 0), kCarvingIdentity);
    MakeCarver(Vector3f(2, 0.5f, 2));
    Manager().UpdateObstaclesAndCarving();
    EXPECT_TRUE(ShowsBaked(surface, 0, floor)) << "the job runs during the rest of the frame";
    Manager().UpdateNavigation();
    EXPECT_TRUE(ShowsCarved(surface, 0, floor));
    // SetUp resets this for the fixture's own tests, but other tests in the process do not pass
    // through it.
    SetPlayModeActive(false);
}

TEST(CarveShapeOrder, PositionXThenZThenYThenLargerExtentsFirst)
{
    auto shape = [](float x, float y, float z, float extent)
    {
        // Zeroing the remaining fields leaves position and extents as the only things that can
        // decide the order.
        CarveShape s{};
        s.center = Vector3f(x, y, z);
        s.extents = Vector3f(extent, extent, extent);
        return s;
    };
    std::vector<CarveShape> shapes = {shape(1, 0, 0, 1), shape(0, 0, 1, 1), shape(0, 1, 0, 1),
                                      shape(0, 0, 0, 1), shape(0, 0, 0, 2)};
    // Going by x first moves (1, 0, 0) from the front to the end. Among equal x, z outranks y, so
    // (0, 1, 0) with z = 0 comes before (0, 0, 1).
    std::sort(shapes.begin(), shapes.end(), CompareCarveShapes);
    const Vector3f order[] = {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1),
                              Vector3f(1, 0, 0)};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(shapes[i].center, order[i]) << i;
    EXPECT_EQ(shapes[0].extents.x, 2.0f) << "the larger of two at one position first";
}
