/*
 * Runs navigation agents in a real navigation manager and checks their settings, their crowd
 * records and the transforms they write. The fixture feeds the manager a frame time and a
 * pre-update hook, both plain functions working on file-level variables, so a test steers a frame
 * by setting s_Delta and calling UpdateNavigation. Tests reach an agent from two ends: the
 * component with its Transform, and the crowd's record looked up through the agent's handle. Data
 * enter through LoadData, before or after the agents are made, since both orders have to work.
 * Some tests call WriteSimulationToTransform directly to test one write without stepping the
 * crowd.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Components/NavMeshRendererBounds.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/Navigation/Path/NavMeshPath.h"
#include "Runtime/Navigation/Settings/NavMeshProjectSettings.h"
#include "Runtime/Navigation/Tests/NavMeshTestTiles.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// The agent component in the process's navigation manager: its settings, its place in the crowd and the
// frame update that moves it.

namespace
{
const Quaternionf kNoTurn(0, 0, 0, 1);
// These outlive a single test because the manager's hooks are bare function pointers and cannot
// reach the fixture. SetUp resets the delta, the counter and the watched agent; s_XAtPreUpdate
// means something only after a frame run with s_Watched set.
float s_Delta = 0.02f;
int s_PreUpdates = 0;
float s_XAtPreUpdate = 0;
NavMeshAgent* s_Watched = nullptr;

float TestDelta()
{
    return s_Delta;
}

// Samples the watched agent's x at the moment the hook runs. A test compares it with the x after
// the frame to tell whether the hook ran before or after the agents were written.
void RecordPreUpdate()
{
    ++s_PreUpdates;
    if (s_Watched != nullptr)
        s_XAtPreUpdate = s_Watched->GetGameObject().QueryComponent<Transform>()->GetPosition().x;
}

class NavMeshAgentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
    void SetUp() override
    {
        // The dispatch may already exist, made by someone else in the process. Only an instance
        // made here is flagged, so TearDown destroys just that one.
        if (TransformChangeDispatch::Get() == nullptr)
        {
            TransformChangeDispatch::CreateInstance();
            m_OwnDispatch = true;
        }
        CreateNavMeshManager();
        SetPlayModeActive(true);
        s_Delta = 0.02f;
        s_PreUpdates = 0;
        // Cleared before the hook is installed: the agent of an earlier test is gone by now, and
        // RecordPreUpdate would follow a dangling pointer.
        s_Watched = nullptr;
        NavMeshManager::SetDeltaTimeFunction(&TestDelta);
        NavMeshManager::SetPreUpdateFunction(&RecordPreUpdate);
    }
    void TearDown() override
    {
        // The agents go first, while the manager they are registered with and the data they stand
        // on still exist; then the data, then the manager.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediateChecked(object, true);
        if (m_Data != nullptr)
            Object::DestroyAndFree(m_Data);
        DestroyNavMeshManager();
        // The hooks are set through static functions and do not belong to one manager instance, so
        // they are taken out separately.
        NavMeshManager::SetDeltaTimeFunction(nullptr);
        NavMeshManager::SetPreUpdateFunction(nullptr);
        SetPlayModeActive(false);
        if (m_OwnDispatch)
            TransformChangeDispatch::DestroyInstance();
    }
    // An agent on a new game object at the position.
    NavMeshAgent& MakeAgent(const Vector3f& at, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject* object = NewGameObjectWithComponents("Agent", "Transform", nullptr);
        // Position and scale have to be set before the component is added: the agent looks for its
        // place on the mesh as it is added, and tests check that place right after this call
        // returns.
        object->QueryComponent<Transform>()->SetPosition(at);
        object->QueryComponent<Transform>()->SetLocalScale(scale);
        m_Objects.push_back(object);
        return *static_cast<NavMeshAgent*>(AddComponent(*object, NavMeshAgent::GetClassTypeRecord()));
    }
    // Data of one tile of 10 x 10 unit cells at the origin, loaded into the manager.
    void LoadData(const Quaternionf& rotation = kNoTurn)
    {
        // Kept in the member at once, so that TearDown frees the data even when a later assertion
        // fails.
        m_Data = static_cast<NavMeshData*>(
            Object::CreateObjectOfType(NavMeshData::GetClassTypeRecord(), 0, kMemBaseObject));
        NavMeshBuildSettings settings;
        // 40 cells of 0.25 make a tile side of 10 units, the same as the 10 x 10 unit cells of the
        // tile made below.
        settings.cellSize = 0.25f;
        settings.tileSize = 40;
        m_Data->SetBuildSettings(settings);
        std::vector<uint8_t> blob = MakeGridTile(0, 0, 10, 10, 1, 0, true);
        m_Data->AddTile(blob.data(), blob.size(), Hash128());
        // A fatal assertion needs a function returning void, and it ends just this helper, not the
        // test that called it.
        ASSERT_NE(GetNavMeshManager().AddNavMeshData(m_Data, Vector3f(0, 0, 0), rotation), 0);
    }
    // Looks the record up in the crowd by the agent's handle. The pointer leads to the crowd's own
    // record, so a test that keeps it sees later changes; it must not be used once the agent has
    // left the crowd.
    const CrowdAgent* CrowdRecord(const NavMeshAgent& agent)
    {
        return GetNavMeshManager().GetCrowd()->GetAgent(agent.GetCrowdHandle());
    }

    std::vector<GameObject*> m_Objects;
    NavMeshData* m_Data = nullptr;
    bool m_OwnDispatch = false;
};
} // namespace

TEST_F(NavMeshAgentTest, DefaultsAndClamps)
{
    // No data are loaded, so the agent has no crowd record and the values come from the component
    // itself.
    NavMeshAgent& agent = MakeAgent(Vector3f(0, 0, 0));
    EXPECT_EQ(agent.GetRadius(), 0.5f);
    EXPECT_EQ(agent.GetHeight(), 2.0f);
    EXPECT_EQ(agent.GetSpeed(), 3.5f);
    EXPECT_EQ(agent.GetAngularSpeed(), 120.0f);
    EXPECT_EQ(agent.GetAcceleration(), 8.0f);
    EXPECT_EQ(agent.GetStoppingDistance(), 0.0f);
    EXPECT_EQ(agent.GetBaseOffset(), 0.0f);
    EXPECT_EQ(agent.GetAvoidancePriority(), 50);
    EXPECT_EQ(agent.GetObstacleAvoidanceType(), 4);
    EXPECT_EQ(agent.GetWalkableMask(), 0xFFFFFFFFu);
    EXPECT_EQ(agent.GetAgentTypeID(), 0);
    EXPECT_TRUE(agent.GetAutoTraverseOffMeshLink());
    EXPECT_TRUE(agent.GetAutoBraking());
    EXPECT_TRUE(agent.GetAutoRepath());
    EXPECT_EQ(agent.GetUpdateFlags(), 7);

    // Speed is held within 0 to 1e15, so a huge value such as 1e30 still ends as a finite limit.
    agent.SetSpeed(-1);
    EXPECT_EQ(agent.GetSpeed(), 0.0f);
    agent.SetSpeed(1e30f);
    EXPECT_EQ(agent.GetSpeed(), 1e15f);
    agent.SetAvoidancePriority(150);
    EXPECT_EQ(agent.GetAvoidancePriority(), 99);
    agent.SetAvoidancePriority(-5);
    EXPECT_EQ(agent.GetAvoidancePriority(), 0);
    // NaN compares false with everything, so a clamp made of plain comparisons can let it through.
    // Here it has to end as 0.
    agent.SetAcceleration(std::nanf(""));
    EXPECT_EQ(agent.GetAcceleration(), 0.0f);
    agent.SetStoppingDistance(-2);
    EXPECT_EQ(agent.GetStoppingDistance(), 0.0f);
    // Radius and height have a small positive floor instead of 0, so an agent keeps some size even
    // for zero or negative input.
    agent.SetRadius(0);
    EXPECT_EQ(agent.GetRadius(), 1e-5f);
    agent.SetHeight(-1);
    EXPECT_EQ(agent.GetHeight(), 1e-5f);
    // The crowd holds five avoidance sets: other values are brought into 0..4.
    agent.SetObstacleAvoidanceType(9);
    EXPECT_EQ(agent.GetObstacleAvoidanceType(), 4);
    agent.SetObstacleAvoidanceType(-3);
    EXPECT_EQ(agent.GetObstacleAvoidanceType(), 0);
}

// The stored size is fixed: 12 bytes of reference and 1 of enabled state pad to 16, and with the
// agent's 48 that makes 64. Adding, removing or reordering a stored field moves the offsets used
// here.
TEST_F(NavMeshAgentTest, TheStoredFormHolds48BytesAfterTheBehaviourAndAnAvoidanceTypeOutsideIsBroughtIn)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(0, 0, 0));
    agent.SetWalkableMask(0x5);
    dynamic_array<uint8_t> bytes = WriteObject(agent);
    // The behaviour part: the game object reference (4 + 8 bytes) and the enabled byte, aligned.
    ASSERT_EQ(bytes.size(), 16u + 48u);
    uint32_t mask = 0;
    // Counted from the end, the mask takes the last but one group of four bytes (offset 56 of 64)
    // and the avoidance type the last (offset 60).
    std::memcpy(&mask, bytes.data() + bytes.size() - 8, 4);
    EXPECT_EQ(mask, 0x5u);
    for (int32_t stored : {9, -2, 3})
    {
        // Patching the bytes goes round the setter, so this proves that reading clamps too: 9
        // becomes 4, -2 becomes 0 and 3 stays.
        std::memcpy(bytes.data() + bytes.size() - 4, &stored, 4);
        ReadObject(agent, bytes);
        EXPECT_EQ(agent.GetObstacleAvoidanceType(), stored < 0 ? 0 : stored > 4 ? 4 : stored) << stored;
    }
}

TEST_F(NavMeshAgentTest, WithoutACrowdAgentTheAnswersAreNeutralAndTheGuardsReport)
{
    LogCapture log;
    NavMeshAgent& agent = MakeAgent(Vector3f(1, 0, 1));
    EXPECT_TRUE(log.Contains("Failed to create agent because there is no valid NavMesh", kLogModeWarning));
    EXPECT_GE(agent.GetManagerIndex(), 0);
    EXPECT_FALSE(agent.IsOnNavMesh());
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite destination cannot be mistaken for a real point, as a zero vector could.
    EXPECT_EQ(agent.GetDestination(), Vector3f(inf, inf, inf));
    EXPECT_EQ(agent.GetVelocity(), Vector3f(0, 0, 0));
    EXPECT_FALSE(agent.HasPath());
    NavMeshPath path;
    // The path starts out with three polygons so that the check below fails if CopyPath merely
    // returns without clearing it.
    path.SetPolygonCount(3);
    agent.CopyPath(path);
    EXPECT_EQ(path.GetPolygonCount(), 0);
    EXPECT_EQ(path.status, kPathInvalid);
    EXPECT_FALSE(agent.SetDestination(Vector3f(2, 0, 2)));
    agent.Stop();
    agent.Resume();
    agent.SynchronizeSimulationIfMoved();
    // Each guarded method reports under its own name, so the four messages are looked up one by
    // one. Failing to create the agent, checked above, is only a warning.
    for (const char* name : {"SetDestination", "Stop", "Resume", "SynchronizeSimulationIfMoved"})
        EXPECT_TRUE(
            log.Contains(std::string("\"") + name +
                             "\" can only be called on an active agent that has been placed on a NavMesh.",
                         kLogModeError))
            << name;
}

TEST_F(NavMeshAgentTest, AnAgentEnabledBeforeDataEntersTheCrowdWhenTheyArriveWithItsScaledSize)
{
    // At this point the agent is registered with the manager but has no crowd record. LoadData
    // adds the data, and that is what brings waiting agents into the crowd.
    NavMeshAgent& agent = MakeAgent(Vector3f(2.5f, 0, 2.5f), Vector3f(2, 3, 1));
    agent.SetAvoidancePriority(0);
    EXPECT_FALSE(agent.IsOnNavMesh());
    LoadData();
    ASSERT_TRUE(agent.IsOnNavMesh());
    const CrowdAgent& record = *CrowdRecord(agent);
    // The radius 0.5 is multiplied by the x scale of 2, giving 1, and the height 2 by the y scale
    // of 3, giving 6. The z scale of 1 would have left the radius at 0.5.
    EXPECT_FLOAT_EQ(record.params.radius, 1.0f);
    EXPECT_FLOAT_EQ(record.params.height, 6.0f);
    // The crowd counts priority the other way round, as 99 minus the component's value: 0 is
    // stored as 99, and 99 as 0.
    EXPECT_EQ(record.params.priority, 99);
    EXPECT_EQ(record.params.flags,
              kCrowdObstacleAvoidance | kCrowdAutoTraverseLinks | kCrowdAutoBraking | kCrowdAutoRepath);
    // With the agent in the crowd, the setter also updates the existing record, so the reference
    // taken above shows the new value without a frame update.
    agent.SetAvoidancePriority(99);
    EXPECT_EQ(record.params.priority, 0);

    // Far from the mesh: refused once, with the agent's instance, and it stays registered.
    LogCapture log;
    // The mesh covers 0 to 10 on x and z, so (50, 0, 50) is far outside it. The capture starts
    // after the first agent's messages, which leaves exactly one entry to expect.
    NavMeshAgent& far = MakeAgent(Vector3f(50, 0, 50));
    EXPECT_FALSE(far.IsOnNavMesh());
    EXPECT_GE(far.GetManagerIndex(), 0);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message,
              "Failed to create agent because it is not close enough to the NavMesh");

    // The world going takes every agent out of the crowd; they stay registered.
    GetNavMeshManager().DestroyNavMesh();
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_GE(agent.GetManagerIndex(), 0);
}

// Registration needs no mesh data. The three agents take places 0, 1 and 2; removing the first
// fills place 0 with the last, so c moves from 2 to 0 while b stays at 1. An index read earlier is
// therefore stale after any agent unregisters.
TEST_F(NavMeshAgentTest, UnregisteringMovesTheLastAgentIntoTheFreedPlace)
{
    NavMeshAgent& a = MakeAgent(Vector3f(1, 0, 1));
    NavMeshAgent& b = MakeAgent(Vector3f(2, 0, 1));
    NavMeshAgent& c = MakeAgent(Vector3f(3, 0, 1));
    EXPECT_EQ(c.GetManagerIndex(), 2);
    a.SetEnabled(false);
    EXPECT_EQ(a.GetManagerIndex(), -1);
    EXPECT_EQ(c.GetManagerIndex(), 0);
    EXPECT_EQ(GetNavMeshManager().GetAgent(0), &c);
    EXPECT_EQ(GetNavMeshManager().GetAgent(1), &b);
    EXPECT_EQ(GetNavMeshManager().GetAgentCount(), 2);
}

TEST_F(NavMeshAgentTest, WriteGroupsAimAtTenAgentsAJobAndAtMost16)
{
    // The expected counts are the agents divided by 10, rounded down, plus 1, with 16 as the
    // ceiling: 149 gives 14 + 1 = 15, 150 gives 16, and 1000 would give 101 but stays at 16.
    const int counts[][2] = {{9, 1}, {10, 2}, {149, 15}, {150, 16}, {1000, 16}};
    for (const auto& c : counts)
        EXPECT_EQ(NavMeshManager::ComputeWriteGroupCount(c[0]), c[1]) << c[0];
}

TEST_F(NavMeshAgentTest, FittingWithoutARendererTakesTheDefaultSizeAndTheNearestAgentTypeFirstOfEquals)
{
    NavMeshProjectSettings* settings = static_cast<NavMeshProjectSettings*>(
        Object::CreateObjectOfType(NavMeshProjectSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    settings->ResetDefaults();
    SetGameManager(kNavMeshProjectSettings, settings);
    const int32_t bigID = 11;
    // Both added types get the same radius and height, so they are equally near to any agent and
    // just their order can decide between them.
    for (int32_t id : {bigID, 12})
    {
        NavMeshBuildSettings& entry = settings->AddSettings(id == bigID ? "Big" : "Same");
        entry.agentTypeID = id;
        entry.agentRadius = 1.0f;
        entry.agentHeight = 6.0f;
    }

    NavMeshAgent& agent = MakeAgent(Vector3f(0, 0, 0), Vector3f(2, 3, 1));
    // All three sizes are moved off their defaults first, so the checks show that fitting resets
    // them and does not leave them alone.
    agent.SetRadius(3);
    agent.SetHeight(7);
    agent.SetBaseOffset(1);
    agent.FitToRendererBounds();
    EXPECT_EQ(agent.GetRadius(), 0.5f);
    EXPECT_EQ(agent.GetHeight(), 2.0f);
    EXPECT_EQ(agent.GetBaseOffset(), 0.0f);
    // Scaled (1, 6): the two equal types are nearest, the earlier wins.
    EXPECT_EQ(agent.GetAgentTypeID(), bigID);

    // Unscaled (0.5, 2): the built-in type.
    NavMeshAgent& plain = MakeAgent(Vector3f(0, 0, 0));
    plain.FitToRendererBounds();
    EXPECT_EQ(plain.GetAgentTypeID(), settings->GetSettingsByIndex(0)->agentTypeID);
    // The settings are taken out of the manager slot before they are freed, so that the slot never
    // points at a destroyed object.
    SetGameManager(kNavMeshProjectSettings, nullptr);
    Object::DestroyAndFree(settings);
}

namespace
{
// Stands in for the renderers: every game object answers with the same bounds, or with none.
struct ScriptedRendererBounds
{
    // The query lambda captures nothing, so the scripted answer has to be static. One instance at
    // a time can therefore be in use.
    static inline bool answers = true;
    static inline AABB bounds;

    ScriptedRendererBounds(bool answer, const AABB& answered)
    {
        answers = answer;
        bounds = answered;
        SetNavMeshRendererBoundsQuery(
            [](const GameObject&, AABB& out)
            {
                // The bounds are written even when the answer is false. The \"no renderer\" case
                // relies on this: its bounds have a size, so an agent that ignored the return
                // value would be caught.
                out = bounds;
                return answers;
            });
    }
    ~ScriptedRendererBounds() { SetNavMeshRendererBoundsQuery(nullptr); }
};
} // namespace

// Added at run time, agents and obstacles size themselves after their object's renderer bounds: the agent
// stands its base on the bounds' top, as wide as their farther side from its centre; bounds of no size
// count as none.
TEST_F(NavMeshAgentTest, AgentsAndObstaclesAddedAtRunTimeFitTheirRenderersBounds)
{
    struct Case
    {
        const char* name;
        bool answers;
        AABB bounds;
        // For the sized case the bounds' maximum corner is (0.75, 2.5, 0.5): the radius is the
        // larger of its x and z, the base offset is its y, and the height is twice that. The other
        // two cases expect the defaults of 0.5, 2 and 0.
        float radius, height, baseOffset;
        Vector3f obstacleCenter, obstacleExtents;
    } cases[] = {
        {"sized bounds", true, AABB(Vector3f(0.25f, 1, -0.5f), Vector3f(0.5f, 1.5f, 1)), 0.75f, 5, 2.5f,
         Vector3f(0.25f, 1, -0.5f), Vector3f(0.5f, 1.5f, 1)},
        {"bounds of no size", true, AABB(Vector3f(3, 3, 3), Vector3f(0, 0, 0)), 0.5f, 2, 0,
         Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)},
        {"no renderer", false, AABB(Vector3f(3, 3, 3), Vector3f(1, 1, 1)), 0.5f, 2, 0, Vector3f(0, 0, 0),
         Vector3f(0.5f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so the query is replaced for each case and gone after
        // the last. It has to be in place before the components are added.
        ScriptedRendererBounds renderers(c.answers, c.bounds);
        // No fitting call follows: adding the component does it.
        NavMeshAgent& agent = MakeAgent(Vector3f(0, 0, 0));
        EXPECT_EQ(agent.GetRadius(), c.radius);
        EXPECT_EQ(agent.GetHeight(), c.height);
        EXPECT_EQ(agent.GetBaseOffset(), c.baseOffset);
        NavMeshObstacle& obstacle = *static_cast<NavMeshObstacle*>(
            AddComponent(agent.GetGameObject(), NavMeshObstacle::GetClassTypeRecord()));
        ASSERT_EQ(obstacle.GetShape(), NavMeshObstacle::kShapeBox);
        // The obstacle keeps its sizes to the thousandth.
        for (int axis = 0; axis < 3; ++axis)
        {
            // Indexes from the address of x, which relies on x, y and z lying next to each other
            // as three floats.
            EXPECT_NEAR((&obstacle.GetCenter().x)[axis], (&c.obstacleCenter.x)[axis], 1e-5f) << axis;
            EXPECT_NEAR((&obstacle.GetExtents().x)[axis], (&c.obstacleExtents.x)[axis], 1e-5f) << axis;
        }
    }
}

TEST_F(NavMeshAgentTest, AgentsOfOneHierarchyAreWrittenByOneJob)
{
    // 25 agents sorted by hierarchy: the even split of three groups would end the first group at 8, inside
    // the run 6..11 of one hierarchy; the second then takes half of the rest, ending after the pair 16..17.
    TransformHierarchy* h[25];
    TransformRef sorted[25];
    for (int i = 0; i < 25; ++i)
    {
        const bool shared = i >= 6 && i <= 11;
        const bool pair = i == 16 || i == 17;
        // These addresses are labels to be compared, with no object behind them, so they must not
        // be dereferenced. The single ones run from 16 to 400 and cannot meet 1000 or 2000. Equal
        // hierarchies are adjacent, but the values do not ascend: 208 follows the run of 1000.
        h[i] = reinterpret_cast<TransformHierarchy*>(uintptr_t(shared ? 1000 : pair ? 2000 : 16 * (i + 1)));
        sorted[i] = TransformRef{h[i], uint32_t(i)};
    }
    int32_t ends[16];
    // Each end is exclusive. 25 / 3 gives 8, moved on to 12 to clear the run; the 13 left over two
    // groups give 6, so the second ends at 18; the last takes the rest up to 25.
    ASSERT_EQ(NavMeshManager::SplitWriteGroups(sorted, 25, 3, ends), 3);
    EXPECT_EQ(ends[0], 12);
    EXPECT_EQ(ends[1], 18);
    EXPECT_EQ(ends[2], 25);
    // One hierarchy for all: one job takes everything.
    for (TransformRef& ref : sorted)
        ref.hierarchy = h[7];
    // The return value can be lower than the number of groups asked for, so a caller has to use it
    // and not the 3 it passed in.
    EXPECT_EQ(NavMeshManager::SplitWriteGroups(sorted, 25, 3, ends), 1);
    EXPECT_EQ(ends[0], 25);
}

TEST_F(NavMeshAgentTest, TheFrameRunsThePreUpdateFirstThenWalksAndWritesTheTransform)
{
    LoadData();
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 0, 0.5f));
    s_Watched = &agent;
    ASSERT_TRUE(agent.SetDestination(Vector3f(8.5f, 0, 0.5f)));
    Transform& transform = *agent.GetGameObject().QueryComponent<Transform>();

    // A frame of delta 0 moves nothing; an outside move made meanwhile stays queued.
    s_Delta = 0;
    for (int i = 0; i < 3; ++i)
        GetNavMeshManager().UpdateNavigation();
    // The hook runs on every frame, even when a delta of 0 leaves nothing to simulate.
    EXPECT_EQ(s_PreUpdates, 3);
    EXPECT_FLOAT_EQ(transform.GetPosition().x, 0.5f);
    transform.SetPosition(Vector3f(1.5f, 0, 0.5f));

    s_Delta = 0.02f;
    GetNavMeshManager().UpdateNavigation();
    // The hook saw exactly the place set from outside, so it ran before the agent's step was
    // written to the transform.
    EXPECT_EQ(s_XAtPreUpdate, 1.5f);
    const float after = transform.GetPosition().x;
    // The crowd started from where the transform was put, and the transform shows the crowd's place.
    EXPECT_GE(after, 1.5f);
    EXPECT_FLOAT_EQ(after, CrowdRecord(agent)->position.x);
    // 200 frames of 0.02 are 4 seconds, enough for the 7 units left at up to 3.5 a second. The
    // limit keeps the loop from running forever if the path is never finished.
    for (int i = 0; i < 200 && agent.HasPath(); ++i)
        GetNavMeshManager().UpdateNavigation();
    EXPECT_LT(Magnitude(transform.GetPosition() - Vector3f(8.5f, 0, 0.5f)), 0.1f);
    EXPECT_EQ(agent.GetPathStatus(), kPathComplete);
    NavMeshPath path;
    agent.CopyPath(path);
    EXPECT_EQ(path.GetPolygonCount(), 1);
    EXPECT_LT(Magnitude(path.targetPosition - Vector3f(8.5f, 0, 0.5f)), 1e-4f);
}

namespace
{
// A turn about the y axis, made from half the angle: pi/2 gives about (0, 0.7071, 0, 0.7071).
Quaternionf YawRotation(float radians)
{
    return Quaternionf(0, std::sin(radians * 0.5f), 0, std::cos(radians * 0.5f));
}

// Undoes YawRotation by doubling the half angle. It reads just y and w, so it is right only for
// rotations purely about y.
float YawOf(const Quaternionf& q)
{
    return 2.0f * std::atan2(q.y, q.w);
}
} // namespace

TEST_F(NavMeshAgentTest, TheBaseOffsetFollowsTheTransformsScale)
{
    LoadData();
    NavMeshAgent& agent = MakeAgent(Vector3f(2.5f, 0, 2.5f), Vector3f(2, 2, 2));
    Transform& transform = *agent.GetGameObject().QueryComponent<Transform>();
    agent.SetBaseOffset(1.0f);
    // The offset 1 is multiplied by the y scale of 2. The setter moves the transform at once,
    // without a frame update, while the crowd's record stays on the surface at 0.
    EXPECT_FLOAT_EQ(transform.GetPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(CrowdRecord(agent)->position.y, 0.0f);
    // The write-back puts the pivot where it already is: nothing to announce.
    const TransformRef access = transform.GetTransformAccess();
    // The return value holds the change flags, so 0 means that neither position nor rotation was
    // altered.
    EXPECT_EQ(agent.WriteSimulationToTransform(access, 0.02f), 0u);
    GetNavMeshManager().UpdateNavigation();
    EXPECT_FLOAT_EQ(transform.GetPosition().y, 2.0f);
    // A script's move of the transform reaches the crowd less the offset.
    transform.SetPosition(Vector3f(3.5f, 2, 2.5f));
    GetNavMeshManager().UpdateNavigation();
    EXPECT_NEAR(CrowdRecord(agent)->position.x, 3.5f, 1e-5f);
    EXPECT_FLOAT_EQ(CrowdRecord(agent)->position.y, 0.0f);
}

TEST_F(NavMeshAgentTest, TheHeadingTurnsTowardsTheVelocityWithinTheAngularSpeed)
{
    LoadData();
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 0, 0.5f));
    ASSERT_TRUE(agent.SetDestination(Vector3f(9.5f, 0, 0.5f)));
    // 40 frames of 0.02 are 0.8 seconds, and an acceleration of 8 reaches 3.5 in about 0.44. The
    // agent has then covered roughly 2 of its 9 units, too early to brake for the target.
    for (int i = 0; i < 40; ++i)
        GetNavMeshManager().UpdateNavigation();
    // Walking along +x at full speed.
    ASSERT_NEAR(CrowdRecord(agent)->velocity.x, 3.5f, 1e-4f);
    Transform& transform = *agent.GetGameObject().QueryComponent<Transform>();
    const TransformRef access = transform.GetTransformAccess();
    struct Case
    {
        float facing; // yaw; the velocity is at yaw pi/2
        float dt;
        // The turn is the smallest of three: 120 degrees a second times dt, the remaining angle
        // times 4.5 times dt, and the remaining angle. In the first case 1.5708 x 4.5 x 0.1 is
        // 0.71, so the rate wins with 0.2094; in the last, 0.01 x 4.5 x 1 is 0.045, so the
        // remaining 0.01 wins.
        float turn;
    } cases[] = {
        {0.0f, 0.1f, 120.0f / 360.0f * 2.0f * float(M_PI) * 0.1f}, // the rate limits: 0.2094
        {float(M_PI) / 2 - 0.01f, 0.1f, 0.01f * 4.5f * 0.1f},      // the remaining angle limits
        {float(M_PI) / 2 - 0.01f, 1.0f, 0.01f},                    // never past the velocity
    };
    for (const Case& c : cases)
    {
        // No frame runs between the cases, so the crowd's velocity stays the same and only the
        // facing and the time step differ.
        transform.SetRotation(YawRotation(c.facing));
        const uint32_t flags = agent.WriteSimulationToTransform(access, c.dt);
        EXPECT_NE(flags & kTransformRotationChanged, 0u);
        EXPECT_NEAR(YawOf(transform.GetRotation()) - c.facing, c.turn, 2e-5f) << c.facing << " " << c.dt;
    }
    // Standing still: the rotation stays as it is.
    agent.Stop();
    for (int i = 0; i < 40; ++i)
        GetNavMeshManager().UpdateNavigation();
    ASSERT_LT(SqrMagnitude(CrowdRecord(agent)->velocity), 0.001f);
    transform.SetRotation(YawRotation(0.3f));
    // Compared byte by byte in the hierarchy's local storage, which would also show a rotation
    // written back with a tiny rounding difference.
    const Quaternionf before = access.hierarchy->localTRS[access.index].q;
    EXPECT_EQ(agent.WriteSimulationToTransform(access, 0.1f) & kTransformRotationChanged, 0u);
    EXPECT_EQ(std::memcmp(&before, &access.hierarchy->localTRS[access.index].q, sizeof(before)), 0);
}

TEST_F(NavMeshAgentTest, OnATiltedSurfaceTheUpAxisFollowsAndTheHeadingStays)
{
    const float angle = float(M_PI) / 6.0f;
    // Tilts the mesh by 30 degrees about z, which turns its up axis to about (-0.5, 0.866, 0). The
    // agent is put 2.5 units along the tilted x axis, at about (2.165, 1.25, 2.5), so that it
    // starts on the surface.
    LoadData(Quaternionf(0, 0, std::sin(angle * 0.5f), std::cos(angle * 0.5f)));
    const Vector3f surfaceUp(-std::sin(angle), std::cos(angle), 0);
    NavMeshAgent& agent = MakeAgent(Vector3f(2.5f * std::cos(angle), 2.5f * std::sin(angle), 2.5f));
    ASSERT_TRUE(agent.IsOnNavMesh());
    Transform& transform = *agent.GetGameObject().QueryComponent<Transform>();
    transform.SetRotation(YawRotation(float(M_PI) / 4));
    const Vector3f oldForward = transform.TransformVector(Vector3f(0, 0, 1));
    // The agent has no destination and stands still, so any change of rotation comes from
    // following the surface and not from turning towards a velocity.
    agent.WriteSimulationToTransform(transform.GetTransformAccess(), 0.02f);
    const Vector3f up = transform.TransformVector(Vector3f(0, 1, 0));
    EXPECT_NEAR(Magnitude(up - surfaceUp), 0.0f, 1e-5f);
    // The expected heading is the old forward with its part along the surface's up axis removed,
    // brought back to length 1. A dot product of 1 with the new forward then means the same
    // direction.
    const Vector3f projected = Normalize(oldForward - surfaceUp * Dot(surfaceUp, oldForward));
    EXPECT_NEAR(Dot(transform.TransformVector(Vector3f(0, 0, 1)), projected), 1.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(transform.GetPosition() - CrowdRecord(agent)->position), 0.0f, 1e-5f);
}

TEST_F(NavMeshAgentTest, AnUpAxisOppositeToTheSurfaceStoresTheIdentity)
{
    LoadData();
    NavMeshAgent& agent = MakeAgent(Vector3f(2.5f, 0, 2.5f));
    Transform& transform = *agent.GetGameObject().QueryComponent<Transform>();
    transform.SetRotation(Quaternionf(1, 0, 0, 0)); // upside down
    const TransformRef access = transform.GetTransformAccess();
    // Between two opposite directions there is no single shortest turn, because any axis across
    // them would do, so this case has a fixed result. Only the rotation flag is set, as the
    // position already agrees.
    EXPECT_EQ(agent.WriteSimulationToTransform(access, 0.02f), uint32_t(kTransformRotationChanged));
    const Quaternionf stored = access.hierarchy->localTRS[access.index].q;
    EXPECT_EQ(stored, Quaternionf(0, 0, 0, 1));
    // A second write changes nothing, so the agent does not announce a change on every frame.
    EXPECT_EQ(agent.WriteSimulationToTransform(access, 0.02f), 0u);
}
