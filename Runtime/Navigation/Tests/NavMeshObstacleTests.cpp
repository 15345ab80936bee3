/*
 * Drives obstacle components by hand, one frame at a time, and through the global manager. The
 * fixture sets up the transform dispatch, the manager, play mode and a fixed time step, and takes
 * them down after the objects are gone. Changes raise flags on an obstacle, and an update turns
 * them into a new shape version, so most tests here compare flags and versions before and after a
 * frame. Old records are written from small layout structs and read back into a live component
 * through their type tree.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The obstacle component: its shape in world space, its stored forms, the moving and resting states,
// and the manager's registry that mirrors obstacles in the crowd.

namespace
{
// Seconds for each manager update. It is at file scope because the manager takes a plain function,
// which has no object to read it from.
float s_ObstacleDelta = 0.1f;

float ObstacleTestDelta()
{
    return s_ObstacleDelta;
}

// Stored forms of older versions, as a file of theirs holds them.
struct ObstacleVersion1Layout
{
    // The component's own type name, so the record is taken for one of its older forms.
    static const char* GetTypeString() { return "NavMeshObstacle"; }
    float m_Radius = 0.4f;
    float m_Height = 1.8f;
    bool m_Carve = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_Carve, "m_Carve");
        // The bool before it takes a single byte, so the record is padded after it.
        transfer.Align();
    }
};
// Version 2 stores a shape and a full size. The three sizes differ, so axes that were mixed up
// would show in the result.
struct ObstacleVersion2Layout
{
    static const char* GetTypeString() { return "NavMeshObstacle"; }
    int32_t m_Shape = 1;
    Vector3f m_Size{2, 4, 6};
    Vector3f m_Center{0, 0, 0};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Shape, "m_Shape");
        transfer.Transfer(m_Size, "m_Size");
        transfer.Transfer(m_Center, "m_Center");
    }
};
// A version 3 record with nothing but the shape, here a number that no known shape has. The fields
// it lacks keep the values the component had.
struct ObstacleShapeLayout
{
    static const char* GetTypeString() { return "NavMeshObstacle"; }
    int32_t m_Shape = 5;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(m_Shape, "m_Shape");
    }
};

// Loads a move threshold of exactly 0 through a version 3 record, with the other fields left out.
struct ObstacleThresholdLayout
{
    static const char* GetTypeString() { return "NavMeshObstacle"; }
    int32_t m_Shape = 1;
    float m_MoveThreshold = 0.0f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(m_Shape, "m_Shape");
        transfer.Transfer(m_MoveThreshold, "m_MoveThreshold");
    }
};

// Gives each test its own manager and destroys the objects the test made.
class NavMeshObstacleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Another part of the test program may have made the dispatch already. It is then used as
        // it is, and m_OwnDispatch stays false so that TearDown leaves it in place.
        if (TransformChangeDispatch::Get() == nullptr)
        {
            TransformChangeDispatch::CreateInstance();
            m_OwnDispatch = true;
        }
        CreateNavMeshManager();
        SetPlayModeActive(true);
        // Put back for each test, since the variable outlives the fixture.
        s_ObstacleDelta = 0.1f;
        NavMeshManager::SetDeltaTimeFunction(&ObstacleTestDelta);
    }
    void TearDown() override
    {
        // The objects go first: their components leave the manager's registry as they are
        // destroyed, so the manager and the dispatch must still be there.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediateChecked(object, true);
        DestroyNavMeshManager();
        NavMeshManager::SetDeltaTimeFunction(nullptr);
        SetPlayModeActive(false);
        if (m_OwnDispatch)
            TransformChangeDispatch::DestroyInstance();
    }
    // The object belongs to the fixture, which destroys it in TearDown, so a test must not destroy
    // it itself.
    GameObject& MakeObject(const Vector3f& at, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        // The list of component names ends at the null pointer.
        GameObject* object = NewGameObjectWithComponents("Obstacle", "Transform", nullptr);
        object->QueryComponent<Transform>()->SetPosition(at);
        object->QueryComponent<Transform>()->SetLocalScale(scale);
        m_Objects.push_back(object);
        return *object;
    }
    // Goes through AddComponent, so the obstacle is registered with the manager and has already
    // been fitted to bounds when the test gets it.
    NavMeshObstacle& MakeObstacle(const Vector3f& at, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject& object = MakeObject(at, scale);
        return *static_cast<NavMeshObstacle*>(AddComponent(object, NavMeshObstacle::GetClassTypeRecord()));
    }
    // Moves the obstacle and tells it so, as the manager does for changed transforms, then one frame.
    static void MoveAndUpdate(NavMeshObstacle& obstacle, const Vector3f& by, float dt)
    {
        Transform& transform = *obstacle.GetGameObject().QueryComponent<Transform>();
        // A move of zero raises no flag, so such a call is a frame in which the obstacle rests.
        if (!(by == Vector3f(0, 0, 0)))
        {
            transform.SetPosition(transform.GetPosition() + by);
            obstacle.AddChangeFlags(NavMeshObstacle::kChangedTransform);
        }
        obstacle.UpdateMovementState(dt);
    }

    std::vector<GameObject*> m_Objects;
    // True when SetUp made the dispatch, which then is TearDown's to destroy.
    bool m_OwnDispatch = false;
};
} // namespace

TEST_F(NavMeshObstacleTest, ANewObstacleIsAStillBoxWithNoCarving)
{
    // Made without a game object, so nothing fits it and the plain defaults show: a half height of
    // 1.0, where the added obstacle below has 0.5.
    NavMeshObstacle& obstacle = *static_cast<NavMeshObstacle*>(
        Object::CreateObjectOfType(NavMeshObstacle::GetClassTypeRecord(), 0, kMemBaseObject));
    EXPECT_EQ(obstacle.GetShape(), NavMeshObstacle::kShapeBox);
    EXPECT_EQ(obstacle.GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(obstacle.GetExtents(), Vector3f(0.5f, 1.0f, 0.5f));
    EXPECT_FALSE(obstacle.GetCarving());
    EXPECT_TRUE(obstacle.GetCarveOnlyStationary());
    EXPECT_FLOAT_EQ(obstacle.GetMoveThreshold(), 0.1f);
    EXPECT_FLOAT_EQ(obstacle.GetTimeToStationary(), 0.5f);
    EXPECT_FALSE(obstacle.IsMoving());
    // No snapshot has been taken yet. The parameter flag is already up, so the first update will
    // make version 1.
    EXPECT_EQ(obstacle.GetShapeVersion(), 0);
    EXPECT_NE(obstacle.GetChangeFlags() & NavMeshObstacle::kChangedParameters, 0u);
    // Not in the fixture's list, so the test frees it.
    Object::DestroyAndFree(&obstacle);
    // Added at run time it is fitted to renderer bounds; without any, the box defaults.
    NavMeshObstacle& added = MakeObstacle(Vector3f(0, 0, 0));
    EXPECT_EQ(added.GetExtents(), Vector3f(0.5f, 0.5f, 0.5f));
}

TEST_F(NavMeshObstacleTest, WorldExtentsAndCarveBounds)
{
    NavMeshObstacle& capsule = MakeObstacle(Vector3f(4, 0, 0), Vector3f(2, 3, 1));
    capsule.SetShape(NavMeshObstacle::kShapeCapsule);
    capsule.SetExtents(Vector3f(0.5f, 1, 0.7f));
    // The capsule has one radius for x and z. It comes out as 0.5 * 2 = 1 in both, although z
    // alone would give 0.7 * 1 = 0.7. The half height is 1 * 3 = 3.
    EXPECT_EQ(capsule.ComputeWorldExtents(), Vector3f(1, 3, 1));
    CarveShape shape;
    capsule.ComputeCarveShape(shape);
    EXPECT_EQ(shape.shape, NavMeshObstacle::kShapeCapsule);
    EXPECT_EQ(shape.center, Vector3f(4, 0, 0));
    // The center minus the world extents: 4 - 1, 0 - 3 and 0 - 1.
    EXPECT_EQ(shape.boundsMin, Vector3f(3, -3, -1));
    EXPECT_EQ(shape.boundsMax, Vector3f(5, 3, 1));

    NavMeshObstacle& box = MakeObstacle(Vector3f(0, 0, 0), Vector3f(2, 1, 2));
    box.SetExtents(Vector3f(0.5f, 1, 0.5f));
    box.SetCenter(Vector3f(0, 1, 0));
    // A quaternion holds half the angle, so the sine and cosine of pi / 8 turn the box by pi / 4,
    // or 45 degrees, about y.
    const float half = std::sin(float(M_PI) / 8.0f);
    box.GetGameObject().QueryComponent<Transform>()->SetRotation(
        Quaternionf(0, half, 0, std::cos(float(M_PI) / 8.0f)));
    box.ComputeCarveShape(shape);
    EXPECT_NEAR(shape.center.y, 1.0f, 1e-6f);
    // The scaled half sizes are 1 in x and z. Turned by 45 degrees, each side adds 0.7071 to the
    // reach along x, which makes 1.4142. The height is not changed by a turn about y.
    EXPECT_NEAR(shape.boundsMax.x - shape.center.x, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(shape.boundsMax.y - shape.center.y, 1.0f, 1e-5f);
    EXPECT_NEAR(shape.boundsMax.z - shape.center.z, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(shape.axisX.x, std::sqrt(0.5f), 1e-5f);
    // The sign tells the direction of the turn: x goes towards negative z.
    EXPECT_NEAR(shape.axisX.z, -std::sqrt(0.5f), 1e-5f);
}

TEST_F(NavMeshObstacleTest, StoredFormsOfEarlierVersionsAreUpgraded)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(0, 0, 0));
    {
        ObstacleVersion1Layout old;
        TypeTree tree(kMemTypeTree);
        dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
        ReadObjectByTypeTree(obstacle, tree, bytes);
        EXPECT_EQ(obstacle.GetShape(), NavMeshObstacle::kShapeCapsule);
        // The height of 1.8 becomes a half height of 0.9 and the radius is kept. The center goes
        // up by the same 0.9, which leaves the foot of the capsule at 0.
        EXPECT_EQ(obstacle.GetExtents(), Vector3f(0.4f, 0.9f, 0.4f));
        EXPECT_FLOAT_EQ(obstacle.GetCenter().y, 0.9f);
        // The old record knows nothing of this setting. It is turned off on loading, although a
        // new obstacle has it on.
        EXPECT_FALSE(obstacle.GetCarveOnlyStationary());
        EXPECT_TRUE(obstacle.GetCarving());
    }
    // What a version 2 size of (2, 4, 6) turns into. Shape 1 has all three halved to (1, 2, 3) and
    // keeps its center. Shape 0 has only y halved, giving (2, 2, 6), and its center goes up by
    // that half height of 2.
    struct Case
    {
        int32_t shape;
        Vector3f extents;
        float centerY;
    } cases[] = {{1, {1, 2, 3}, 0.0f}, {0, {2, 2, 6}, 2.0f}};
    for (const Case& c : cases)
    {
        // Clears what the last load left, so a center or setting from one case cannot pass for the
        // result of the next.
        obstacle.ResetDefaults();
        ObstacleVersion2Layout old;
        old.m_Shape = c.shape;
        TypeTree tree(kMemTypeTree);
        dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
        ReadObjectByTypeTree(obstacle, tree, bytes);
        EXPECT_EQ(obstacle.GetExtents(), c.extents) << c.shape;
        EXPECT_FLOAT_EQ(obstacle.GetCenter().y, c.centerY) << c.shape;
        EXPECT_FALSE(obstacle.GetCarveOnlyStationary()) << c.shape;
    }
    // The current form keeps every field.
    obstacle.SetShape(NavMeshObstacle::kShapeCapsule);
    obstacle.SetExtents(Vector3f(0.3f, 0.6f, 0.3f));
    obstacle.SetCenter(Vector3f(0, 0.6f, 0));
    obstacle.SetCarving(true);
    dynamic_array<uint8_t> bytes = WriteObject(obstacle);
    // The reset between writing and reading makes sure the values checked below come from the
    // record.
    obstacle.ResetDefaults();
    ReadObject(obstacle, bytes);
    EXPECT_EQ(obstacle.GetShape(), NavMeshObstacle::kShapeCapsule);
    EXPECT_EQ(obstacle.GetExtents(), Vector3f(0.3f, 0.6f, 0.3f));
    EXPECT_EQ(obstacle.GetCenter(), Vector3f(0, 0.6f, 0));
    EXPECT_TRUE(obstacle.GetCarving());
    // Still off from the last version 2 load, so the record has to carry this field too.
    EXPECT_FALSE(obstacle.GetCarveOnlyStationary());
}

TEST_F(NavMeshObstacleTest, ConsistencyRepairsShapesSizesAndTimes)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(0, 0, 0));
    ObstacleShapeLayout odd;
    TypeTree tree(kMemTypeTree);
    dynamic_array<uint8_t> bytes = WriteOldLayout(odd, tree);
    ReadObjectByTypeTree(obstacle, tree, bytes);
    // Reading takes the odd shape as it stands; CheckConsistency repairs it further down.
    ASSERT_EQ(obstacle.GetShape(), 5);
    const Vector3f kept = obstacle.GetExtents();
    {
        // An unknown shape cannot be fitted: the values stay, no change is flagged.
        obstacle.UpdateMovementState(0.1f);
        // Taken after an update that used up the pending flags. A flag raised by the fit would
        // make the next update count the version up.
        const int32_t version = obstacle.GetShapeVersion();
        LogCapture log;
        const AABB bounds(Vector3f(0, 1, 0), Vector3f(2, 2, 2));
        obstacle.FitToRendererBounds(&bounds);
        EXPECT_TRUE(log.Contains("Unknown NavMeshObstacle shape", kLogModeError));
        EXPECT_EQ(obstacle.GetExtents(), kept);
        obstacle.UpdateMovementState(0.1f);
        EXPECT_EQ(obstacle.GetShapeVersion(), version);
    }
    // A negative, a NaN and a zero extent all have to end at 1e-5. NaN needs care in such a clamp,
    // because every ordered comparison with it is false.
    obstacle.SetExtents(Vector3f(-1.0f, NAN, 0.0f));
    obstacle.CheckConsistency();
    EXPECT_EQ(obstacle.GetShape(), NavMeshObstacle::kShapeCapsule);
    EXPECT_EQ(obstacle.GetExtents(), Vector3f(1e-5f, 1e-5f, 1e-5f));
}

TEST_F(NavMeshObstacleTest, FitsToRendererBoundsToTheThousandth)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(0, 0, 0));
    // Values are rounded to the nearest thousandth and not cut off: 0.12345 gives 0.123, 1.0004
    // gives 1.0 and 0.4006 gives 0.401.
    const AABB bounds(Vector3f(0.12345f, 1.0004f, 0), Vector3f(0.4006f, 1.2f, 0.7f));
    obstacle.FitToRendererBounds(&bounds);
    EXPECT_NEAR(obstacle.GetCenter().x, 0.123f, 1e-6f);
    EXPECT_NEAR(obstacle.GetCenter().y, 1.0f, 1e-6f);
    EXPECT_NEAR(obstacle.GetExtents().x, 0.401f, 1e-6f);
    EXPECT_NEAR(obstacle.GetExtents().z, 0.7f, 1e-6f);
    obstacle.SetShape(NavMeshObstacle::kShapeCapsule);
    obstacle.FitToRendererBounds(&bounds);
    EXPECT_NEAR(obstacle.GetExtents().x, 0.7f, 1e-6f); // the wider of x and z
    EXPECT_NEAR(obstacle.GetExtents().z, 0.7f, 1e-6f);
    EXPECT_NEAR(obstacle.GetExtents().y, 1.2f, 1e-6f);
    // Without bounds: the defaults of each shape.
    obstacle.FitToRendererBounds(nullptr);
    // The capsule's default has a half height of 1.0 and the box's one of 0.5, so the result
    // depends on the shape set before the fit.
    EXPECT_EQ(obstacle.GetExtents(), Vector3f(0.5f, 1.0f, 0.5f));
    obstacle.SetShape(NavMeshObstacle::kShapeBox);
    obstacle.FitToRendererBounds(nullptr);
    EXPECT_EQ(obstacle.GetExtents(), Vector3f(0.5f, 0.5f, 0.5f));
    // The center goes back to zero too; the fits before had moved it to about (0.123, 1, 0).
    EXPECT_EQ(obstacle.GetCenter(), Vector3f(0, 0, 0));
}

TEST_F(NavMeshObstacleTest, MovingAndStationaryStates)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(0, 0, 0));
    obstacle.SetCarving(true);
    // The first frame has no move. It uses up the parameter flag, so the versions counted later
    // come from movement alone.
    MoveAndUpdate(obstacle, Vector3f(0, 0, 0), 0.1f);
    EXPECT_EQ(obstacle.GetShapeVersion(), 1); // the parameters' snapshot
    EXPECT_EQ(obstacle.GetChangeFlags(), 0u);
    // Pushed by 0.15: moving, a new version.
    MoveAndUpdate(obstacle, Vector3f(0.15f, 0, 0), 0.1f);
    // 0.15 is past the default threshold of 0.1.
    EXPECT_TRUE(obstacle.IsMoving());
    EXPECT_EQ(obstacle.GetShapeVersion(), 2);
    // Resting for more than 0.5 s: stationary again, with a version to carve.
    for (int frame = 1; frame <= 5; ++frame)
    {
        // Five frames of 0.1 s bring the timer to 0.5 s, which is not yet more than the time to
        // stationary. The sixth, after the loop, takes it past.
        MoveAndUpdate(obstacle, Vector3f(0, 0, 0), 0.1f);
        EXPECT_TRUE(obstacle.IsMoving()) << frame;
    }
    MoveAndUpdate(obstacle, Vector3f(0, 0, 0), 0.1f);
    EXPECT_FALSE(obstacle.IsMoving());
    EXPECT_EQ(obstacle.GetShapeVersion(), 3);
    // Moves within the threshold leave a resting obstacle resting.
    MoveAndUpdate(obstacle, Vector3f(0.05f, 0, 0), 0.1f);
    EXPECT_FALSE(obstacle.IsMoving());
}

TEST_F(NavMeshObstacleTest, CreepingBelowATenthOfTheThresholdComesToRest)
{
    // Each speed is in units per second. A frame of 0.05 s moves the first case by 0.0005 and the
    // second by 0.0025, both far below the threshold of 0.1.
    struct Case
    {
        float speed;
        bool moving;
    } cases[] = {{0.01f, false}, {0.05f, true}};
    for (const Case& c : cases)
    {
        NavMeshObstacle& obstacle = MakeObstacle(Vector3f(0, 0, 0));
        MoveAndUpdate(obstacle, Vector3f(0, 0, 0), 0.05f);
        // One push past the threshold, since the creeping alone would not set a resting obstacle
        // moving.
        MoveAndUpdate(obstacle, Vector3f(0.2f, 0, 0), 0.05f);
        ASSERT_TRUE(obstacle.IsMoving());
        float longestTimer = 0.0f;
        // 40 frames are 2 s. At 0.01 per second a tenth of the threshold, 0.01, takes 1 s to
        // cover, so the 0.5 s of rest run out first. At 0.05 per second it takes 0.2 s, and the
        // timer starts again before the obstacle can come to rest.
        for (int frame = 0; frame < 40; ++frame)
        {
            MoveAndUpdate(obstacle, Vector3f(c.speed * 0.05f, 0, 0), 0.05f);
            longestTimer = std::max(longestTimer, obstacle.GetStationaryTimer());
        }
        EXPECT_EQ(obstacle.IsMoving(), c.moving) << c.speed;
        // 0.3 leaves room for a frame or so above 0.2 s and is still well short of the 0.5 s that
        // would end the motion.
        if (c.moving)
            EXPECT_LT(longestTimer, 0.3f) << "the timer restarts about every 0.2 s";
    }
}

TEST_F(NavMeshObstacleTest, WithoutCarveOnlyStationaryItReversionsOnlyPastTheThreshold)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(0, 0, 0));
    ObstacleVersion1Layout old; // carve-only-stationary off
    TypeTree tree(kMemTypeTree);
    dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
    ReadObjectByTypeTree(obstacle, tree, bytes);
    // Makes the next update take a snapshot of the loaded values, from which the moves below are
    // measured.
    obstacle.AddChangeFlags(NavMeshObstacle::kChangedParameters);
    MoveAndUpdate(obstacle, Vector3f(0, 0, 0), 0.1f);
    const int32_t first = obstacle.GetShapeVersion();
    // The moves add up from the last snapshot and not from frame to frame: 0.04 and 0.08 stay
    // below the threshold of 0.1, and the third move reaches 0.12.
    MoveAndUpdate(obstacle, Vector3f(0.04f, 0, 0), 0.1f);
    MoveAndUpdate(obstacle, Vector3f(0.04f, 0, 0), 0.1f);
    EXPECT_EQ(obstacle.GetShapeVersion(), first);
    MoveAndUpdate(obstacle, Vector3f(0.04f, 0, 0), 0.1f);
    EXPECT_EQ(obstacle.GetShapeVersion(), first + 1);
    // With the setting off, the move gives a new version at once and the obstacle does not enter
    // the moving state.
    EXPECT_FALSE(obstacle.IsMoving());
}

// A stored 0 is kept as 0, but moves are compared with 1e-5: 2e-5 is past it and 5e-6 is not.
TEST_F(NavMeshObstacleTest, ThresholdZeroCountsAsTenMicrometres)
{
    struct Case
    {
        float move;
        bool moving;
    } cases[] = {{2e-5f, true}, {5e-6f, false}};
    for (const Case& c : cases)
    {
        // At a coordinate of 1 neighboring floats lie about 1e-7 apart, so a step of 5e-6 is not
        // lost in the addition.
        NavMeshObstacle& obstacle = MakeObstacle(Vector3f(1, 0, 1));
        ObstacleThresholdLayout stored;
        TypeTree tree(kMemTypeTree);
        dynamic_array<uint8_t> bytes = WriteOldLayout(stored, tree);
        ReadObjectByTypeTree(obstacle, tree, bytes);
        ASSERT_EQ(obstacle.GetMoveThreshold(), 0.0f);
        MoveAndUpdate(obstacle, Vector3f(0, 0, 0), 0.1f);
        EXPECT_FALSE(obstacle.IsMoving());
        MoveAndUpdate(obstacle, Vector3f(c.move, 0, 0), 0.1f);
        EXPECT_EQ(obstacle.IsMoving(), c.moving) << c.move;
    }
}

TEST_F(NavMeshObstacleTest, SetCarvingWithTheSameValueChangesNothing)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(0, 0, 0));
    // Uses up the flags left from creation, so those seen below come from SetCarving.
    obstacle.UpdateMovementState(0.1f);
    const int32_t version = obstacle.GetShapeVersion();
    // Carving is off on a new obstacle, so this sets the value it already has.
    obstacle.SetCarving(false);
    EXPECT_EQ(obstacle.GetChangeFlags(), 0u);
    obstacle.UpdateMovementState(0.1f);
    EXPECT_EQ(obstacle.GetShapeVersion(), version);
    obstacle.SetCarving(true);
    EXPECT_EQ(obstacle.GetChangeFlags(), uint32_t(NavMeshObstacle::kChangedParameters));
    obstacle.UpdateMovementState(0.1f);
    EXPECT_EQ(obstacle.GetShapeVersion(), version + 1);
    EXPECT_EQ(obstacle.GetChangeFlags(), 0u);
}

TEST_F(NavMeshObstacleTest, TakesTheVelocityOfItsBodyByMessage)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(0, 0, 0));
    Vector3f velocity(1, 0, 2);
    MessageData data;
    data.type = kOnDidVelocityChange.parameterType;
    // The message carries the address of the local vector, which has to stay alive until the
    // message has been handled.
    data.value = reinterpret_cast<uintptr_t>(&velocity);
    obstacle.GetGameObject().SendMessageToComponents(kOnDidVelocityChange, data);
    EXPECT_EQ(obstacle.GetVelocity(), velocity);
}

TEST_F(NavMeshObstacleTest, TheFirstObstacleMakesTheWorldAndTheLastTakesItAway)
{
    NavMeshManager& manager = GetNavMeshManager();
    ASSERT_FALSE(manager.HasMesh());
    NavMeshObstacle& first = MakeObstacle(Vector3f(0, 0, 0));
    EXPECT_TRUE(manager.HasMesh());
    NavMeshObstacle& second = MakeObstacle(Vector3f(3, 0, 0));
    ASSERT_EQ(manager.GetObstacleCount(), 2);
    EXPECT_EQ(first.GetManagerIndex(), 0);
    EXPECT_EQ(second.GetManagerIndex(), 1);
    // The last entry takes the freed place.
    first.SetEnabled(false);
    // -1 means the obstacle is not in the registry.
    EXPECT_EQ(first.GetManagerIndex(), -1);
    // The index kept in the moved obstacle has to change with its entry. A stale 1 would point
    // past the end of the registry when it is disabled next.
    EXPECT_EQ(second.GetManagerIndex(), 0);
    EXPECT_EQ(manager.GetObstacleEntry(0).obstacle, &second);
    // Any unregistration lets a world without data or links go, obstacles left or not.
    EXPECT_FALSE(manager.HasMesh());
    // The world is already gone here, and unregistering must still work.
    second.SetEnabled(false);
    EXPECT_EQ(manager.GetObstacleCount(), 0);
    EXPECT_FALSE(manager.HasMesh());
    first.SetEnabled(true);
    EXPECT_TRUE(manager.HasMesh());
}

TEST_F(NavMeshObstacleTest, AnAgentAndAnObstacleOnOneObjectWarnOnce)
{
    GameObject& object = MakeObject(Vector3f(0, 0, 0));
    // Started before either component is added, so it would catch a second warning whichever of
    // them gave it.
    LogCapture log;
    NavMeshObstacle& obstacle =
        *static_cast<NavMeshObstacle*>(AddComponent(object, NavMeshObstacle::GetClassTypeRecord()));
    NavMeshAgent& agent =
        *static_cast<NavMeshAgent*>(AddComponent(object, NavMeshAgent::GetClassTypeRecord()));
    // Compared as a whole with ==, so it must match the component's message letter for letter.
    const char* text =
        "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead "
        "to errorneous behavior.";
    int warnings = 0;
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.message == text)
        {
            ++warnings;
            EXPECT_EQ(entry.mode, kLogModeWarning);
            // The warning points to the game object that has both components, not to one of the
            // components.
            EXPECT_EQ(entry.instanceID, object.GetInstanceID());
        }
    EXPECT_EQ(warnings, 1);
    // It is a warning and no refusal: both components are registered all the same.
    EXPECT_NE(obstacle.GetManagerIndex(), -1);
    EXPECT_NE(agent.GetManagerIndex(), -1);
}

TEST_F(NavMeshObstacleTest, TheObstacleStagePushesMotionAndShapeToTheCrowd)
{
    NavMeshManager& manager = GetNavMeshManager();
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(2, 0, 3), Vector3f(2, 1, 2));
    obstacle.SetExtents(Vector3f(0.5f, 1, 0.5f));
    // Without carving a resting obstacle is avoided too.
    Vector3f velocity(0, 0, 1);
    MessageData data;
    data.type = kOnDidVelocityChange.parameterType;
    data.value = reinterpret_cast<uintptr_t>(&velocity);
    obstacle.GetGameObject().SendMessageToComponents(kOnDidVelocityChange, data);
    manager.UpdateObstaclesAndCarving();
    const CrowdManager& crowd = *manager.GetCrowd();
    // The test's one obstacle is entry 0. A crowd handle of 0 would mean that it has no
    // counterpart in the crowd.
    const uint64_t handle = manager.GetObstacleEntry(0).crowdHandle;
    ASSERT_NE(handle, 0u);
    // The record is read again through this pointer after later updates, so it must be changed in
    // place and not made anew.
    const CrowdObstacle* record = crowd.GetObstacle(handle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->shape, kCrowdObstacleBox);
    EXPECT_EQ(record->position, Vector3f(2, 0, 3));
    EXPECT_EQ(record->velocity, velocity);
    // Half sizes times the scale: 0.5 * 2, 1 * 1 and 0.5 * 2.
    EXPECT_EQ(record->extents, Vector3f(1, 1, 1));

    // A move by a script reaches the crowd, and counts as a move through the transform system.
    obstacle.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(2, 0, 5));
    // No change flag is raised by hand here; the manager has to learn of the move from the
    // transform dispatch.
    manager.UpdateObstaclesAndCarving();
    EXPECT_EQ(record->position, Vector3f(2, 0, 5));
    EXPECT_TRUE(obstacle.IsMoving());
    obstacle.SetShape(NavMeshObstacle::kShapeCapsule);
    manager.UpdateObstaclesAndCarving();
    EXPECT_EQ(record->shape, kCrowdObstacleCapsule);
    EXPECT_EQ(record->extents, Vector3f(1, 1, 1)); // radius 0.5 x 2, half height 1
    // Leaving the registry removes the crowd obstacle.
    obstacle.SetEnabled(false);
    // The lookup by handle gives null from here on, and the record pointer from above must not be
    // read any more.
    EXPECT_EQ(crowd.GetObstacle(handle), nullptr);
}
