/*
 * Runs PrepareRootMotion and then IntegrateRootMotion on the same motion record and compares both
 * results with one expected move. The table test uses a humanoid, whose feet pivot corrects the
 * root. The second test uses an avatar without a human, where only the integration is expected to
 * move anything. The order matters: the preparation writes its correction into the record's
 * velocity, and the integration reads it from there.
 */
#include "Runtime/Animation/Kinevra/Avatar/AvatarRootMotion.h"
#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"
#include "Runtime/Animation/Kinevra/Motion/MotionDeltaRecord.h"
#include "Runtime/Animation/Tests/KinevraHumanoidFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kinevra;

namespace
{
struct RootMotionCase
{
    const char* name;
    float3 velocity;
    float yawPerSecond;
    float elapsed;
    float3 leftFoot, rightFoot;
    float3 leftFootDelta, rightFootDelta;
    // Pivot kept from the previous evaluation. Only its x and z pull the root: the 0.5 in y still
    // leaves the expected move at y = 0.
    float4 previousPivot;
    float pivotFollow;
    float feetPivotActive;
    bool firstEval;
    float humanScale;
    // What the root moved by and what the memory keeps.
    float3 moved;
    // 0 puts the pivot on the left foot, 1 on the right. With foot deltas of 0.1 and 0.3 the left
    // share is 0.1 / 0.4 = 0.25, and a follow weight of 0.5 goes half way there from 0.5, which
    // gives 0.375.
    float pivotWeight;
    float3 storedVelocity;
};

TEST(KinevraAvatarRootMotion, TheFeetPivotKeepsTheRootFromSliding)
{
    const float quarterTurn = 1.5707964f;
    // Where time passes and a correction applies, the stored velocity is the move over the elapsed
    // time: (0.1, 0, 0.2) in 0.1 s gives (1, 0, 2). In the sliding row the root would go 1 * 0.1 =
    // 0.1 along x while the pivot stays put, so the correction takes all of it back.
    const RootMotionCase cases[] = {
        {"previous pivot pulls the root", {}, 0, 0.1f, {-1, 0, 0}, {1, 0, 0}, {}, {}, {0.1f, 0.5f, 0.2f, 0}, 1, 1,
         false, 1, {0.1f, 0, 0.2f}, 0.5f, {1, 0, 2}},
        {"half active pivot", {}, 0, 0.1f, {-1, 0, 0}, {1, 0, 0}, {}, {}, {0.1f, 0.5f, 0.2f, 0}, 1, 0.5f, false, 1,
         {0.05f, 0, 0.1f}, 0.5f, {0.5f, 0, 1}},
        {"first evaluation", {}, 0, 0.1f, {-1, 0, 0}, {1, 0, 0}, {}, {}, {0.1f, 0.5f, 0.2f, 0}, 1, 1, true, 1, {},
         0.5f, {}},
        {"sliding root cancelled", {1, 0, 0}, 0, 0.1f, {-1, 0, 0}, {1, 0, 0}, {}, {}, {}, 1, 1, false, 1, {}, 0.5f,
         {}},
        {"quarter turn rotates the correction", {}, quarterTurn / 0.1f, 0.1f, {-1, 0, 0}, {1, 0, 0}, {}, {},
         {0.1f, 0, 0, 0}, 1, 1, false, 1, {0, 0, -0.1f}, 0.5f, {0, 0, -1}},
        {"moving left foot leans the pivot right", {}, 0, 0.1f, {-1, 0, 0}, {1, 0, 0}, {0, 0, 0.1f},
         {0, 0, 0.3f}, {}, 0.5f, 1, true, 1, {}, 0.375f, {}},
        {"human scale doubles the move", {1, 0, 0}, 0, 0.1f, {-1, 0, 0}, {1, 0, 0}, {}, {}, {}, 1, 1, true, 2,
         {0.2f, 0, 0}, 0.5f, {1, 0, 0}},
        // The correction still shifts the candidate root; no speed comes of it.
        {"zero elapsed time", {}, 0, 0, {-1, 0, 0}, {1, 0, 0}, {0, 0, 0.1f}, {}, {0.1f, 0, 0, 0}, 1, 1, false, 1,
         {0.1f, 0, 0.05f}, 0.5f, {}},
    };
    for (const RootMotionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        kinevra_test::HumanoidFixture humanoid;
        humanoid.human().m_Scale = c.humanScale;
        AvatarConstant constant;
        constant.m_Human = &humanoid.human();
        AvatarInput input;
        input.feetPivotActive = c.feetPivotActive;
        AvatarMemory memory;
        memory.m_FirstEval = c.firstEval;
        memory.m_Pivot = c.previousPivot;
        AvatarWorkspace workspace;
        MotionDeltaRecord motion;
        motion.elapsedTime = c.elapsed;
        motion.velocity = float4(c.velocity.x, c.velocity.y, c.velocity.z, 0);
        motion.angularVelocity = float4(0, c.yawPerSecond, 0, 0);
        motion.leftFootX.t = c.leftFoot;
        motion.rightFootX.t = c.rightFoot;
        motion.leftFootDeltaX.t = c.leftFootDelta;
        motion.rightFootDeltaX.t = c.rightFootDelta;
        motion.pivotFollowWeight = c.pivotFollow;

        PrepareRootMotion(constant, input, memory, workspace, motion);
        EXPECT_NEAR(workspace.avatarX.t.x, c.moved.x, 1e-5f);
        EXPECT_NEAR(workspace.avatarX.t.y, c.moved.y, 1e-5f);
        EXPECT_NEAR(workspace.avatarX.t.z, c.moved.z, 1e-5f);
        EXPECT_NEAR(memory.m_PivotWeight, c.pivotWeight, 1e-6f);
        // Rows marked as a first evaluation expect no pull from the previous pivot, and their
        // stored velocity goes unchecked.
        if (!c.firstEval)
        {
            EXPECT_NEAR(motion.velocity.x, c.storedVelocity.x, 1e-4f);
            EXPECT_NEAR(motion.velocity.z, c.storedVelocity.z, 1e-4f);
        }
        // The pivot lies between the current feet by the new weight.
        const float3 pivot = math::Add(c.leftFoot, math::Scale(math::Sub(c.rightFoot, c.leftFoot), c.pivotWeight));
        // For the row with weight 0.375 this is -1 + 2 * 0.375 = -0.25.
        EXPECT_NEAR(memory.m_Pivot.x, pivot.x, 1e-6f);

        // The remembered root moves by the record's delta, which the correction went into.
        if (c.elapsed == 0)
            continue;
        // Starts without offset or rotation, so its position afterwards is the move itself. At
        // human scale 2 that is 1 * 0.1 * 2 = 0.2.
        xform root;
        IntegrateRootMotion(constant, motion, root);
        EXPECT_NEAR(root.t.x, c.moved.x, 1e-5f);
        EXPECT_NEAR(root.t.z, c.moved.z, 1e-5f);
    }
}

TEST(KinevraAvatarRootMotion, AGenericAvatarHasNoPivotAndMovesUnscaledInItsOwnScale)
{
    AvatarConstant constant;
    AvatarInput input;
    AvatarMemory memory;
    // For a humanoid, a cleared flag and a pivot away from the feet bring a correction. Here both
    // are set to show that the velocity stays at 2 regardless.
    memory.m_FirstEval = false;
    memory.m_Pivot = float4(1, 0, 1, 0);
    AvatarWorkspace workspace;
    MotionDeltaRecord motion;
    motion.elapsedTime = 0.5f;
    motion.velocity = float4(2, 0, 0, 0);
    PrepareRootMotion(constant, input, memory, workspace, motion);
    EXPECT_EQ(workspace.avatarX.t.x, 0.0f) << "nothing prepared";
    EXPECT_EQ(memory.m_PivotWeight, 0.5f);
    EXPECT_EQ(motion.velocity.x, 2.0f);

    // Turned a quarter about y and scaled by 3: one unit along x lands three units along -z.
    xform root;
    root.q = float4(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    root.s = float3(3, 3, 3);
    // The velocity gives 2 * 0.5 = 1 unit, which the root's own scale and rotation then turn into
    // the expected -3 on z.
    IntegrateRootMotion(constant, motion, root);
    EXPECT_NEAR(root.t.x, 0, 1e-5f);
    EXPECT_NEAR(root.t.z, -3, 1e-5f);
}
} // namespace
