/*
 * Checks that world poses written into a transform hierarchy end up as the right local values and
 * change marks, and that quaternions convert back to Euler angles. The fixture builds a
 * three-level chain and clears the marks, so the bits a test sees come from its own writes. Tests
 * pose the parent through its setters, write the middle node through SetWorldPositionAndRotation,
 * then read back local values and masks. The Euler tests need no hierarchy.
 */
#include "Runtime/Animation/Binding/TransformPoseWrites.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr uint32_t kPositionBit = 1, kRotationBit = 2, kScaleBit = 4;
// An identity 3×3 matrix held in three four-component vectors; as the default of Write it asks for
// unit world scale.
const Vector4f kUnitScale[3] = {Vector4f(1, 0, 0, 0), Vector4f(0, 1, 0, 0), Vector4f(0, 0, 1, 0)};

// A parent P with child N and grandchild G, every node interested in all three kinds of change.
class PoseWriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent = NewTransform("P", nullptr);
        node = NewTransform("N", parent);
        grandchild = NewTransform("G", node);
        h = parent->GetHierarchy();
        // Each kind has a bit of its own, so a mask read back tells which kinds were reported.
        h->positionInterest = kPositionBit;
        h->rotationInterest = kRotationBit;
        h->scaleInterest = kScaleBit;
        for (uint32_t i = 0; i < h->GetNodeCount(); ++i)
            h->interestMask[i] = kPositionBit | kRotationBit | kScaleBit;
        // Building the chain may itself leave marks, so each test starts from zero.
        ClearBits();
    }
    void TearDown() override { DestroyObjectImmediateChecked(&parent->GetGameObject(), true); }

    static Transform* NewTransform(const char* name, Transform* under)
    {
        GameObject* go = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        go->SetName(name);
        Transform* t = static_cast<Transform*>(AddComponent(*go, Transform::GetClassTypeRecord()));
        if (under != nullptr)
            t->SetParent(under, false);
        return t;
    }
    // Node masks, combined mask and complete selection are reset together; a leftover in one would
    // leak into the next comparison.
    void ClearBits()
    {
        for (uint32_t i = 0; i < h->GetNodeCount(); ++i)
            h->changedMask[i] = 0;
        h->combinedChangedMask = 0;
        h->ForgetCompleteSelection();
    }
    uint32_t Bits(Transform* t) const { return h->changedMask[t->GetNodeIndex()]; }
    // Writes go to N, whose local result depends on the pose P has at that moment. The return
    // value says whether anything changed.
    bool Write(const Vector3f& position, const Quaternionf& rotation, const Vector4f* scale = kUnitScale)
    {
        return SetWorldPositionAndRotation(*h, node->GetNodeIndex(), position, rotation, scale);
    }

    Transform* parent = nullptr;
    Transform* node = nullptr;
    Transform* grandchild = nullptr;
    TransformHierarchy* h = nullptr;
};

TEST_F(PoseWriteTest, AZeroParentScaleGivesZeroNotInfinity)
{
    // Per axis the inverse divides by the scale: 4 / 2 = 2 and 6 / 1 = 6, while 5 / 0 has to give
    // 0. The exact comparison for y would fail on infinity or NaN.
    parent->SetLocalScale(Vector3f(2, 0, 1));
    Vector3f position(4, 5, 6);
    Quaternionf rotation = Quaternionf::Identity();
    InverseTransformThroughParents(*h, parent->GetNodeIndex(), position, rotation);
    EXPECT_FLOAT_EQ(position.x, 2.0f);
    EXPECT_EQ(position.y, 0.0f);
    EXPECT_FLOAT_EQ(position.z, 6.0f);
}

TEST_F(PoseWriteTest, AMirroredParentFlipsTheOtherTwoAxesOfTheRotation)
{
    parent->SetLocalScale(Vector3f(-1, 1, 1));
    // Keeps the quaternion at unit length: 0.01 + 0.04 + 0.09 = 0.14 is taken by x, y and z.
    const float w = std::sqrt(1.0f - 0.14f);
    ASSERT_TRUE(Write(Vector3f(0, 0, 0), Quaternionf(0.1f, 0.2f, 0.3f, w)));
    const Quaternionf local = node->GetLocalRotation();
    EXPECT_NEAR(local.x, 0.1f, 1e-6f);
    EXPECT_NEAR(local.y, -0.2f, 1e-6f);
    EXPECT_NEAR(local.z, -0.3f, 1e-6f);
    EXPECT_NEAR(local.w, w, 1e-6f);
}

TEST_F(PoseWriteTest, ChangesMarkTheSubtreeForTheirKindOnly)
{
    // With P at x = 1, the world x of 3 used below becomes a local x of 2. Moving P marks its
    // subtree, hence the clearing right after.
    parent->SetLocalPosition(Vector3f(1, 0, 0));
    ClearBits();
    const Quaternionf quarter(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    const Vector4f doubled[3] = {Vector4f(2, 0, 0, 0), Vector4f(0, 2, 0, 0), Vector4f(0, 0, 2, 0)};
    // The steps run in order, each against the pose the one before left. The last two keep the
    // position yet expect its bit too, so the masks go 1, 0, 3, 7.
    const struct
    {
        Vector3f position;
        Quaternionf rotation;
        const Vector4f* scale;
        bool changed;
        uint32_t bits;
    } steps[] = {
        {Vector3f(3, 0, 0), Quaternionf::Identity(), kUnitScale, true, kPositionBit},
        // The same pose again sets nothing.
        {Vector3f(3, 0, 0), Quaternionf::Identity(), kUnitScale, false, 0},
        {Vector3f(3, 0, 0), quarter, kUnitScale, true, kPositionBit | kRotationBit},
        {Vector3f(3, 0, 0), quarter, doubled, true, kPositionBit | kRotationBit | kScaleBit},
    };
    for (const auto& step : steps)
    {
        EXPECT_EQ(Write(step.position, step.rotation, step.scale), step.changed) << step.bits;
        EXPECT_EQ(Bits(node), step.bits);
        EXPECT_EQ(Bits(grandchild), step.bits);
        // Marks spread downwards only: P lies above the written node.
        EXPECT_EQ(Bits(parent), 0u);
        EXPECT_EQ(h->combinedChangedMask, step.bits);
        // Without this the bits of one step would add to the next, and the second step could not
        // expect 0.
        ClearBits();
    }
    EXPECT_EQ(node->GetLocalPosition().x, 2.0f);
    EXPECT_NEAR(node->GetLocalScale().x, 2.0f, 1e-6f);
    EXPECT_NEAR(node->GetLocalScale().z, 2.0f, 1e-6f);
}

TEST_F(PoseWriteTest, AZeroRotationIsStoredAsTheIdentity)
{
    // Starts away from the identity, so the result must come from the write and not from the
    // initial state.
    node->SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    EXPECT_TRUE(Write(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 0)));
    const Quaternionf local = node->GetLocalRotation();
    // Normalizing a zero quaternion by its length would give NaN, which fails these exact
    // comparisons.
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_EQ(local.z, 0.0f);
    EXPECT_EQ(local.w, 1.0f);
}

TEST(QuaternionToEulerXYZ, QuarterTurnsAboutYTakeTheGimbalBranch)
{
    const float s = std::sqrt(0.5f);
    const struct
    {
        Quaternionf q;
        float y;
    } cases[] = {{Quaternionf(0, s, 0, s), 1.5707963f}, {Quaternionf(0, -s, 0, s), -1.5707963f}};
    for (const auto& c : cases)
    {
        // The sine of the pitch is 2(wy - xz), here 2·s·s = 1, the limit of its range.
        const Vector3f angles = QuaternionToEulerXYZ(c.q);
        EXPECT_NEAR(angles.x, 0.0f, 1e-6f);
        // A float quarter turn leaves 1 - d^2 at about 1e-7, so the pitch stops short by about 3e-4.
        EXPECT_NEAR(angles.y, c.y, 1e-3f);
        // At a pitch of ±90 degrees X and Z turn about the same line, so only their combination is
        // defined; this branch puts none of it into Z.
        EXPECT_EQ(angles.z, 0.0f);
    }
}

TEST(QuaternionToEulerXYZ, RegularRotationsComeBackAsTheirAngles)
{
    // X and Z stay within ±π and Y within ±π/2; beyond that the same rotation would come back as
    // different angles. The pitch of 1.4 is close to the limit of 1.5708 but still regular.
    const Vector3f cases[] = {Vector3f(0.3f, -0.4f, 1.2f), Vector3f(-2.5f, 0.9f, -0.1f), Vector3f(0, 0, 3.0f),
                              Vector3f(1.0f, 1.4f, 0.0f)};
    for (const Vector3f& expected : cases)
    {
        // R = Rz Ry Rx: X is applied first.
        const Vector3f angles = QuaternionToEulerXYZ(EulerToQuaternion(expected, kOrderXYZ));
        EXPECT_NEAR(angles.x, expected.x, 2e-5f) << expected.x;
        EXPECT_NEAR(angles.y, expected.y, 2e-5f) << expected.y;
        EXPECT_NEAR(angles.z, expected.z, 2e-5f) << expected.z;
    }
    // π/4, then 3π/4 for the quadrant with negative x, then -π/2 where x is zero and y / x cannot
    // be formed.
    EXPECT_NEAR(PolynomialAtan(1.0f), 0.78539816f, 1e-6f);
    EXPECT_NEAR(PolynomialAtan2(1.0f, -1.0f), 2.35619449f, 1e-6f);
    EXPECT_NEAR(PolynomialAtan2(-1.0f, 0.0f), -1.5707963f, 1e-6f);
}
} // namespace
