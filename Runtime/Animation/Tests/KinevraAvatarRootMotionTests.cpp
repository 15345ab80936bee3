#include "Runtime/Animation/Kinevra/Avatar/AvatarRootMotion.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Tests/KinevraHumanAvatarFixture.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"

#include <gtest/gtest.h>

namespace
{
using namespace kinevra;
using kinevra_test::AxisAngle;
using kinevra_test::ExpectNear;
using kinevra_test::HumanAvatarFixture;

constexpr float kRootMotionTolerance = 1e-4f;
constexpr float kQuarterTurn = 1.57079633f;

void ExpectNearVector(const float3& actual, const float3& expected, const char* label)
{
    SCOPED_TRACE(label);
    EXPECT_NEAR(actual.x, expected.x, kRootMotionTolerance);
    EXPECT_NEAR(actual.y, expected.y, kRootMotionTolerance);
    EXPECT_NEAR(actual.z, expected.z, kRootMotionTolerance);
}

// One frame of 0.1 s whose root moves by translation and turns by yaw about y.
void SetFrameMotion(MotionDeltaRecord& record, const float3& translation, float yaw)
{
    record.elapsedTime = 0.1f;
    record.velocity = float4(translation.x * 10, translation.y * 10, translation.z * 10, 0);
    record.angularVelocity = float4(0, yaw * 10, 0, 0);
}

struct PivotCase
{
    const char* name;
    float3 previousPivot;
    float feetPivotActive;
    bool firstEval;
    float3 rootTranslation;
    float yaw;
    float3 expectedRootMove;
};

TEST(KinevraAvatarRootX, StillFeetKeepThePreviousPivotFromSliding)
{
    const PivotCase cases[] = {
        {"still feet pull the root onto the previous pivot", float3(0.1f, 0.5f, 0.2f), 1, false, float3(), 0,
         float3(0.1f, 0, 0.2f)},
        {"a half active pivot corrects half", float3(0.1f, 0.5f, 0.2f), 0.5f, false, float3(), 0,
         float3(0.05f, 0, 0.1f)},
        {"the first evaluation corrects nothing", float3(0.1f, 0.5f, 0.2f), 1, true, float3(), 0, float3()},
        {"a root sliding over still feet is cancelled", float3(), 1, false, float3(0.1f, 0, 0), 0, float3()},
        {"the correction turns with the root", float3(0.1f, 0, 0), 1, false, float3(), kQuarterTurn,
         float3(0, 0, -0.1f)},
    };
    for (const PivotCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanAvatarFixture avatar;
        avatar.input->feetPivotActive = c.feetPivotActive;
        avatar.memory->m_FirstEval = c.firstEval;
        avatar.memory->m_Pivot = float4(c.previousPivot.x, c.previousPivot.y, c.previousPivot.z, 0);
        MotionDeltaRecord& record = avatar.motion;
        SetFrameMotion(record, c.rootTranslation, c.yaw);
        record.pivotFollowWeight = 1;
        record.leftFootX.t = float3(-1, 0, 0);
        record.rightFootX.t = float3(1, 0, 0);

        EvaluateAvatarRootX(*avatar.constant, *avatar.input, *avatar.memory, *avatar.workspace,
                            *avatar.output);

        ExpectNearVector(avatar.workspace->avatarX.t, c.expectedRootMove, "root move");
        // The stored velocity carries the corrected move.
        const float4 move = math::Scale(record.velocity, record.elapsedTime);
        ExpectNearVector(float3(move.x, move.y, move.z), c.expectedRootMove, "velocity");
        kinevra_test::ExpectSameRotation(avatar.workspace->avatarX.q, AxisAngle(0, 1, 0, c.yaw), 1e-4f);
    }
}

struct PivotWeightCase
{
    const char* name;
    float elapsed;
    float3 leftDelta;
    float3 rightDelta;
    float expectedWeight;
};

TEST(KinevraAvatarRootX, PivotLeansTowardsTheFootThatMovesLess)
{
    const PivotWeightCase cases[] = {
        {"the slower right foot takes more of the pivot", 0.1f, float3(0, 0, 0.1f), float3(0, 0, 0.3f),
         0.375f},
        {"still feet share it", 0.1f, float3(), float3(), 0.5f},
        {"no elapsed time gives no speeds", 0, float3(0, 0, 0.1f), float3(0, 0, 0.3f), 0.5f},
    };
    for (const PivotWeightCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanAvatarFixture avatar;
        avatar.memory->m_FirstEval = false;
        avatar.memory->m_PivotWeight = 0.9f;
        MotionDeltaRecord& record = avatar.motion;
        record.elapsedTime = c.elapsed;
        record.velocity = float4(3, 0, 0, 0);
        record.pivotFollowWeight = 0.5f;
        record.leftFootX.t = float3(-1, 0, 0.2f);
        record.rightFootX.t = float3(1, 0, 0.4f);
        record.leftFootDeltaX.t = c.leftDelta;
        record.rightFootDeltaX.t = c.rightDelta;

        EvaluateAvatarRootX(*avatar.constant, *avatar.input, *avatar.memory, *avatar.workspace,
                            *avatar.output);

        EXPECT_NEAR(avatar.memory->m_PivotWeight, c.expectedWeight, 1e-6f);
        const float w = c.expectedWeight;
        ExpectNearVector(float3(avatar.memory->m_Pivot.x, avatar.memory->m_Pivot.y, avatar.memory->m_Pivot.z),
                         float3(-1 + 2 * w, 0, 0.2f + 0.2f * w), "pivot between the current feet");
        if (c.elapsed == 0)
            ExpectNear(record.velocity, float4());
    }
}

TEST(KinevraAvatarRootX, HumanScaleScalesTheRootMoveNotTheVelocity)
{
    HumanAvatarFixture avatar;
    avatar.humanoid.human().m_Scale = 2;
    avatar.memory->m_AvatarX.t = float3(1, 0, 0);
    avatar.memory->m_AvatarX.q = AxisAngle(0, 1, 0, kQuarterTurn);
    SetFrameMotion(avatar.motion, float3(0.1f, 0, 0), 0);

    EvaluateAvatarRootX(*avatar.constant, *avatar.input, *avatar.memory, *avatar.workspace, *avatar.output);
    ExpectNearVector(avatar.workspace->avatarX.t, float3(1, 0, -0.2f), "scaled move in the root's frame");
    ExpectNear(avatar.motion.velocity, float4(1, 0, 0, 0));

    // Advancing the remembered root by the same frame lands on the evaluated candidate.
    AdvanceAvatarRoot(*avatar.constant, *avatar.input, *avatar.output, avatar.memory->m_AvatarX,
                      *avatar.workspace);
    ExpectNearVector(avatar.memory->m_AvatarX.t, avatar.workspace->avatarX.t, "advanced root");
    kinevra_test::ExpectSameRotation(avatar.memory->m_AvatarX.q, avatar.workspace->avatarX.q);
}

TEST(KinevraAvatarRootX, GenericAvatarHasNoPivotAndAdvancesUnscaled)
{
    kinevra_test::CountingAllocator allocator;
    Skeleton* skeleton = CreateSkeleton(allocator, 1, 0);
    AvatarConstant* constant =
        CreateAvatarConstant(skeleton, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
    ASSERT_NE(constant, nullptr);
    AvatarInput input;
    AvatarMemory memory;
    memory.m_FirstEval = false;
    AvatarWorkspace workspace;
    workspace.avatarX.t = float3(7, 7, 7);
    MotionDeltaRecord record;
    SetFrameMotion(record, float3(0.1f, 0, 0), kQuarterTurn);
    record.pivotFollowWeight = 1;
    AvatarOutput output;
    output.motion = &record;

    EvaluateAvatarRootX(*constant, input, memory, workspace, output);
    ExpectNearVector(workspace.avatarX.t, float3(7, 7, 7), "workspace untouched");
    EXPECT_EQ(memory.m_PivotWeight, 0.5f);

    xform root;
    root.q = AxisAngle(0, 1, 0, kQuarterTurn);
    root.s = float3(2, 1, 1);
    AdvanceAvatarRoot(*constant, input, output, root, workspace);
    ExpectNearVector(root.t, float3(0, 0, -0.2f), "move scaled by the root's own scale");
    kinevra_test::ExpectSameRotation(root.q, AxisAngle(0, 1, 0, 2 * kQuarterTurn), 1e-4f);
    ExpectNear(root.s, float3(2, 1, 1));
    DestroyAvatarConstant(constant, allocator);
}
} // namespace
