/*
 * Starts navigation mesh builds in the background and checks when their results reach the data.
 * StartBuild returns an operation, WaitUntilDone polls it while the builder thread and the jobs
 * work, and NavMeshUpdateStage then applies the tiles and runs the callbacks on the test's thread.
 * Being done and being applied are thus separate steps, and tests look at the data on either side
 * of that call. Results are compared through the tiles' hashes, against a second data object built
 * in place from the same sources.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/WorkerJobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Navigation/Building/NavMeshBuildManager.h"
#include "Runtime/Navigation/Building/NavMeshBuilder.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

// Asynchronous builds: prepared on the builder thread, built on the job system, finished by the
// navigation manager's frame update.

namespace
{
class NavMeshBuildManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite()
    {
        // The manager goes before the job queue that its builds run on.
        DestroyNavMeshManager();
        DestroyJobSystemQueue();
    }
};

// The caller owns the object and frees it with Object::DestroyAndFree.
NavMeshData* NewBuildData()
{
    return static_cast<NavMeshData*>(
        Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
}

NavMeshBuildSource FloorBox(float x, float width)
{
    NavMeshBuildSource s{};
    s.transform.SetIdentity();
    // A box 1 high centred at -0.5 has its top at height 0. FloorBox(0, 8) covers x from -4 to 4
    // and FloorBox(2, 12) from -4 to 8, so the two give different tiles.
    s.transform.SetTranslate(Vector3f(x, -0.5f, 0));
    s.size = Vector3f(width, 1, 8);
    s.shape = kBuildSourceBox;
    return s;
}

NavMeshBuildSettings QuarterCells()
{
    NavMeshBuildSettings s;
    s.manualCellSize = 1;
    s.cellSize = 0.25f;
    s.manualTileSize = 1;
    // 16 cells of 0.25 make tiles of 4 units.
    s.tileSize = 16;
    return s;
}

const AABB kBounds(Vector3f(0, 0, 0), Vector3f(50, 50, 50));

// The tiles' hashes, which name their inputs.
std::set<std::string> Hashes(const NavMeshData& data)
{
    std::set<std::string> hashes;
    // The length is given because a hash may contain zero bytes, which would otherwise end the
    // string early. The set makes the comparison independent of the order of the tiles.
    for (const NavMeshTileData& tile : data.GetNavMeshTiles())
        hashes.insert(std::string(reinterpret_cast<const char*>(tile.m_Hash.bytes), 16));
    return hashes;
}

struct Completions
{
    std::vector<int> order;
    struct Entry
    {
        Completions* owner;
        int label;
    };
    // Sized once and never grown, because each callback keeps a pointer to its entry. A label must
    // lie within 0 to 7, and the Completions object must stay in place until the callbacks have
    // run.
    std::vector<Entry> entries = std::vector<Entry>(8);

    void Watch(NavMeshBuildOperation& operation, Object& target, int label)
    {
        entries[size_t(label)] = Entry{this, label};
        // The lambda captures nothing; the entry passed as user data leads it back to the list and
        // the label.
        operation.GetCompletionCallback().Set(
            [](Object*, void* user)
            {
                Entry& e = *static_cast<Entry*>(user);
                e.owner->order.push_back(e.label);
            },
            &target, &entries[size_t(label)], nullptr);
    }
};

NavMeshBuildOperation* StartBuild(NavMeshData& data, const std::vector<NavMeshBuildSource>& sources)
{
    // Callers may pass a temporary list that ends with the call while the build goes on, so the
    // operation must not rely on the sources afterwards. Each operation returned here is released
    // by its caller.
    NavMeshBuildDebugSettings debug{};
    return NavMeshBuildOperation::Create(data, QuarterCells(), sources.data(), sources.size(), kBounds,
                                         debug);
}

void WaitUntilDone(const NavMeshBuildOperation& operation)
{
    // Runs no frame update, so a build has to become done through the builder thread and the jobs
    // alone. There is no time limit.
    while (!operation.IsDone())
        Thread::Sleep(0.001);
}
} // namespace

TEST_F(NavMeshBuildManagerTest, BuildsApplyAtTheFrameUpdateAndALaterBuildOfTheSameDataCancelsTheEarlier)
{
    NavMeshData* data = NewBuildData();
    NavMeshData* expected = NewBuildData();
    // The callbacks are tied to this separate object, so they do not depend on the data being
    // built.
    NavMeshData* witness = NewBuildData();
    const std::vector<NavMeshBuildSource> narrow{FloorBox(0, 8)}, wide{FloorBox(2, 12)};
    ASSERT_TRUE(NavMeshBuilder::UpdateNavMeshData(expected, QuarterCells(), wide.data(), wide.size(), kBounds,
                                                  NavMeshBuildDebugSettings{}));
    ASSERT_FALSE(Hashes(*expected).empty());

    Completions completions;
    NavMeshBuildOperation* first = StartBuild(*data, narrow);
    completions.Watch(*first, *witness, 1);
    NavMeshBuildOperation* second = StartBuild(*data, wide);
    completions.Watch(*second, *witness, 2);
    // The earlier operation loses its target as soon as the later build starts, before any
    // waiting. It still becomes done and still calls back.
    EXPECT_EQ(nullptr, first->GetTarget()) << "cancelled";
    EXPECT_EQ(data, second->GetTarget());

    WaitUntilDone(*first);
    WaitUntilDone(*second);
    EXPECT_EQ(1.0f, first->GetProgress());
    EXPECT_EQ(1.0f, second->GetProgress());
    EXPECT_TRUE(data->GetNavMeshTiles().empty()) << "nothing is applied before the frame update";

    NavMeshUpdateStage();
    EXPECT_EQ((std::vector<int>{1, 2}), completions.order) << "both call back, in order";
    EXPECT_EQ(Hashes(*expected), Hashes(*data)) << "only the later build is applied";
    EXPECT_EQ(0u, GetNavMeshManager().GetBuildManager().GetPendingCount());

    // The builder's one thread is named and runs below normal priority.
    const WorkerJobQueue* queue = GetNavMeshManager().GetBuildManager().GetQueue();
    ASSERT_NE(nullptr, queue);
    EXPECT_STREQ("NavMesh Builder", queue->GetQueueName());
    ASSERT_EQ(1u, queue->GetThreadCount());
    EXPECT_STREQ("Worker Thread", queue->GetThread(0)->GetName());
    EXPECT_EQ(kBelowNormalPriority, queue->GetThread(0)->GetPriority());

    first->Release();
    second->Release();
    Object::DestroyAndFree(data);
    Object::DestroyAndFree(expected);
    Object::DestroyAndFree(witness);
}

TEST_F(NavMeshBuildManagerTest, DataDestroyedDuringABuildIsLeftAloneAndTheBuildStillCallsBack)
{
    NavMeshData* data = NewBuildData();
    NavMeshData* witness = NewBuildData();
    Completions completions;
    // Two boxes at x -4 to 4 and 16 to 24 give the build several tiles to work on while its data
    // go away.
    NavMeshBuildOperation* operation = StartBuild(*data, {FloorBox(0, 8), FloorBox(20, 8)});
    completions.Watch(*operation, *witness, 3);
    Object::DestroyAndFree(data);
    // Destroying the data clears the operation's target at once, so the frame update has nothing
    // to write to and only runs the callback.
    EXPECT_EQ(nullptr, operation->GetTarget());

    WaitUntilDone(*operation);
    NavMeshUpdateStage();
    EXPECT_EQ((std::vector<int>{3}), completions.order);
    operation->Release();
    Object::DestroyAndFree(witness);
}

TEST_F(NavMeshBuildManagerTest, ABuildInPlaceSupersedesAPendingBuildOfTheSameData)
{
    NavMeshData* data = NewBuildData();
    NavMeshData* expected = NewBuildData();
    const std::vector<NavMeshBuildSource> narrow{FloorBox(0, 8)}, wide{FloorBox(2, 12)};
    NavMeshBuildOperation* pending = StartBuild(*data, narrow);
    // Builds and applies within the call, while the earlier operation may still be running. That
    // operation loses its target, and the frame update below must not put the narrow floor's tiles
    // over the wide one's.
    ASSERT_TRUE(NavMeshBuilder::UpdateNavMeshData(data, QuarterCells(), wide.data(), wide.size(), kBounds,
                                                  NavMeshBuildDebugSettings{}));
    ASSERT_TRUE(NavMeshBuilder::UpdateNavMeshData(expected, QuarterCells(), wide.data(), wide.size(), kBounds,
                                                  NavMeshBuildDebugSettings{}));
    EXPECT_EQ(nullptr, pending->GetTarget());
    WaitUntilDone(*pending);
    NavMeshUpdateStage();
    EXPECT_EQ(Hashes(*expected), Hashes(*data)) << "the earlier build applies nothing over it";
    pending->Release();
    Object::DestroyAndFree(data);
    Object::DestroyAndFree(expected);
}

TEST_F(NavMeshBuildManagerTest, ProgressPolledDuringABuildOfManyTilesOnlyRisesWithinZeroToOne)
{
    NavMeshData* data = NewBuildData();
    // 40 x 8 units in tiles of 4: twenty tiles built one job each.
    NavMeshBuildOperation* operation = StartBuild(*data, {FloorBox(0, 40)});
    std::vector<float> seen;
    while (!operation->IsDone())
    {
        // Reads progress from this thread while the jobs raise it, so the number of samples
        // differs from run to run. The checks hold for however many there are.
        seen.push_back(operation->GetProgress());
        Thread::Sleep(0.0002);
    }
    // One more sample once the build is done, so the list is never empty, even if the build ended
    // before the first poll, and its last value must be exactly 1.
    seen.push_back(operation->GetProgress());
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_GE(seen[i], 0.0f) << i;
        EXPECT_LE(seen[i], 1.0f) << i;
        if (i > 0)
            EXPECT_GE(seen[i], seen[i - 1]) << i;
    }
    EXPECT_EQ(1.0f, seen.back());
    NavMeshUpdateStage();
    // 40 / 4 along x times 8 / 4 along z gives 10 x 2 = 20 tiles.
    EXPECT_EQ(20u, data->GetNavMeshTiles().size());
    EXPECT_EQ(1.0f, operation->GetProgress()) << "done stays done once applied";
    operation->Release();
    Object::DestroyAndFree(data);
}
