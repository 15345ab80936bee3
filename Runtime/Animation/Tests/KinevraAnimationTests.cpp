/*
 * Tests how skinning reads bones straight from an animator's pose when the bones are not
 * transforms, and how the animation module publishes its interface and creates property
 * evaluators. The fixture builds a game object with an animator, GiveAvatar attaches a three-node
 * avatar, and WritePose fills in the pose that an evaluation would leave behind. MatchBones turns
 * path hashes into skeleton indices, and AnimatedPoseSkinningJob turns such indices into matrices.
 * WritePose needs an avatar made with GiveAvatar(true), since only that one has an output pose to
 * write.
 */
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorBinding.h"
#include "Runtime/Animation/Avatar/AnimatedPoseSkinning.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Clips/AnimatedPropertyEvaluator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Kinevra/Avatar/AvatarRuntimeRecords.h"
#include "Runtime/Animation/Kinevra/Constants/Skeleton.h"
#include "Runtime/Animation/KinevraAnimation.h"
#include "Runtime/Animation/Tests/KinevraMathExpectations.h"
#include "Runtime/Cameras/Skinning/SkinningHooks.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kinevra;

namespace
{
// "Walker" with an avatar whose skeleton is the root, Hips and Hips/LegL, without transforms for them.
class AnimatedPoseSkinningTest : public ::testing::Test
{
protected:
    // Skeleton IDs and the bones asked for go through this same hash, so a path must be spelled
    // identically on both sides to match.
    static uint32_t Hash(const char* path) { return ComputeCRC32(path, std::strlen(path)); }

    void SetUp() override
    {
        GameObject* go = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        go->SetName("Walker");
        root = static_cast<Transform*>(AddComponent(*go, Transform::GetClassTypeRecord()));
        go->Activate();
        animator = static_cast<Animator*>(AddComponent(*go, Animator::GetClassTypeRecord()));
        animator->SetHasTransformHierarchy(false);
    }
    void TearDown() override
    {
        // The game object goes first, and its animator with it, so the avatar is freed only when
        // that animator no longer refers to it. Tests that skip GiveAvatar leave the avatar null.
        DestroyObjectImmediateChecked(&root->GetGameObject(), true);
        if (avatar != nullptr)
            Object::DestroyAndFree(avatar);
    }

    // A human one has an output skeleton pose for the evaluation to write; its human skeleton is Hips and
    // Hips/LegL.
    void GiveAvatar(bool human = false)
    {
        avatar =
            static_cast<Avatar*>(Object::CreateObjectOfType(Avatar::GetClassTypeRecord(), 0, kMemBaseObject));
        avatar->SetName("WalkerAvatar");
        // The records below come from the avatar's own allocator and are handed over with
        // SetAsset; TearDown destroys just the avatar and frees none of them itself.
        memory::Allocator& allocator = avatar->GetAllocator();
        const uint32_t ids[] = {0, Hash("Hips"), Hash("Hips/LegL")};
        Skeleton* skeleton = CreateSkeleton(allocator, 3, 0);
        for (uint32_t i = 0; i < 3; ++i)
        {
            // Gives the parents -1, 0 and 1, a single chain from the root through Hips to LegL.
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            skeleton->m_ID[i] = ids[i];
        }
        SkeletonPose* pose = CreateSkeletonPose(allocator, 3);
        // With Hips one up and LegL 0.2 to the side, LegL sits at (-0.2, 1, 0) in root space, the
        // figure behind the matrices expected below.
        pose->m_X[1].t = float3(0, 1, 0);
        pose->m_X[2].t = float3(-0.2f, 0, 0);
        Human* humanRecord = nullptr;
        if (human)
        {
            humanRecord = CreateHuman(allocator);
            Skeleton* humanSkeleton = CreateSkeleton(allocator, 2, 0);
            humanSkeleton->m_Node[1].m_ParentId = 0;
            // Human nodes are numbered on their own: human node 0 is avatar node 1 and human node
            // 1 is avatar node 2, tied together by equal IDs.
            humanSkeleton->m_ID[0] = ids[1];
            humanSkeleton->m_ID[1] = ids[2];
            humanRecord->m_Skeleton = humanSkeleton;
        }
        AvatarConstant* constant =
            CreateAvatarConstant(skeleton, pose, pose, humanRecord, nullptr, -1, xform(), allocator);
        avatar->SetAsset(constant, 4096);
        animator->SetAvatar(avatar);
        animator->Rebind();
        // A failed ASSERT leaves only this helper, so the calling test would still run on.
        ASSERT_NE(animator->GetAvatarConstant(), nullptr);
    }

    // The records the animator's evaluation writes; the tests stand in for it.
    AnimatorAvatarRuntime& Runtime()
    {
        return const_cast<AnimatorAvatarRuntime&>(animator->GetAvatarRuntime());
    }

    // The animator turned a quarter about y at (1, 0, 2); the written pose has the avatar's bind pose below.
    void WritePose()
    {
        AnimatorAvatarRuntime& runtime = Runtime();
        SkeletonPose& local = *runtime.output->skeletonPose;
        local.m_X[0].t = float3(1, 0, 2, 5);
        local.m_X[0].q = kinevra_test::AxisAngle(0, 1, 0, 1.57079633f);
        local.m_X[1].t = float3(0, 1, 0);
        local.m_X[2].t = float3(-0.2f, 0, 0);
        // Marks the pose as written. Until this is set, the job falls back to the avatar's default
        // pose.
        runtime.memory->m_SkeletonPoseOutputReady = true;
    }

    static void ExpectMatrix(const Matrix4x4f& m, std::initializer_list<float> columnMajor)
    {
        // Elements 12 to 14 hold the translation. Only as many elements are checked as the list
        // has, so callers pass all 16.
        int i = 0;
        for (float expected : columnMajor)
        {
            EXPECT_NEAR(m[i], expected, 1e-5f) << "element " << i;
            ++i;
        }
    }

    Transform* root = nullptr;
    Animator* animator = nullptr;
    Avatar* avatar = nullptr;
    KinevraAnimation animation;
};

TEST_F(AnimatedPoseSkinningTest, MatchBonesAnswersOnlyForAnAnimatorWithoutTransforms)
{
    // Listed in the opposite order to the skeleton, so the expected 2 and 1 can only come from
    // looking up the hashes.
    const uint32_t bones[] = {Hash("Hips/LegL"), Hash("Hips")};
    uint16_t indices[2] = {7, 7};
    LogCapture log;

    EXPECT_FALSE(animation.MatchBones(*animator, bones, 2, indices)) << "no avatar";
    // Set before GiveAvatar, whose Rebind has to see the new mode; switching back further down
    // needs a Rebind of its own.
    animator->SetHasTransformHierarchy(true);
    GiveAvatar();
    EXPECT_FALSE(animation.MatchBones(*animator, bones, 2, indices)) << "the bones are transforms";
    EXPECT_EQ(indices[0], 7);
    animator->SetHasTransformHierarchy(false);
    animator->Rebind();
    // Having no bones to match counts as success.
    EXPECT_TRUE(animation.MatchBones(*animator, bones, 0, indices));
    ASSERT_TRUE(animation.MatchBones(*animator, bones, 2, indices));
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(indices[1], 1);
    // An animator that cannot answer is an ordinary case and stays silent, unlike a missing bone,
    // which logs a message.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AnimatedPoseSkinningTest, MatchBonesNamesTheAvatarOfAMissingBone)
{
    GiveAvatar();
    const uint32_t bones[] = {Hash("Hips"), Hash("Hips/Tail"), Hash("Hips/LegL")};
    uint16_t indices[3] = {7, 7, 7};
    LogCapture log;

    EXPECT_FALSE(animation.MatchBones(*animator, bones, 3, indices));

    EXPECT_EQ(indices[0], 1);
    // The missing bone's slot is overwritten with 0xFFFF, so after a false result the array is
    // only partly filled and must not be used as indices.
    EXPECT_EQ(indices[1], 0xFFFF);
    EXPECT_EQ(indices[2], 7) << "the search stops at the first missing bone";
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message,
              "The input bones do not match the skeleton of the Avatar(WalkerAvatar).\nPlease check if the "
              "Avatar is "
              "generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.");
    EXPECT_EQ(entries[0].instanceID, avatar->GetInstanceID());
}

TEST_F(AnimatedPoseSkinningTest, WithoutAnAnimatedPoseEveryBoneIsTheIdentity)
{
    Matrix4x4f output[2];
    // Fills the output with floats near 3.4e38, so a matrix the job failed to write could not pass
    // for the identity.
    std::memset(output, 0x7F, sizeof output);
    const uint16_t indices[] = {1, 2};
    BoneMatrixRequest request = {animator, indices, 1, 2, nullptr, 0, output};
    LogCapture log;

    AnimatedPoseSkinningJob(&request);

    EXPECT_TRUE(log.Contains("no animated pose. thread failure."));
    for (const Matrix4x4f& m : output)
        ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TEST_F(AnimatedPoseSkinningTest, RawPoseGivesTheBonesWorldMatrices)
{
    GiveAvatar(true);
    Matrix4x4f output[2];
    const uint16_t indices[] = {2, 0};
    // The 1 before the output asks for world matrices; the other tests pass 0 there and get skin
    // matrices.
    BoneMatrixRequest request = {animator, indices, 1, 2, nullptr, 1, output};

    // Before a pose is written the avatar's default pose stands where the animator is.
    Runtime().memory->m_AvatarX.t = float3(0, 0, 3);
    AnimatedPoseSkinningJob(&request);
    // The default pose has LegL at (-0.2, 1, 0), and the animator's place adds 3 along z.
    ExpectMatrix(output[0], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.2f, 1, 3, 1});

    WritePose();
    // The written root already holds the world placement, so the (0, 0, 3) set above no longer
    // counts. The turn takes LegL's offset (-0.2, 1, 0) to (0, 1, 0.2), and the root at (1, 0, 2)
    // brings it to (1, 1, 2.2).
    AnimatedPoseSkinningJob(&request);
    // A quarter turn about y: x to -z, z to x; the root's stray fourth component is not passed on.
    ExpectMatrix(output[0], {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 2.2f, 1});
    ExpectMatrix(output[1], {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 2, 1});
}

TEST_F(AnimatedPoseSkinningTest, SkinMatricesAreRelativeToTheTurnedRootTimesTheBindPoses)
{
    GiveAvatar(true);
    WritePose();
    Matrix4x4f output[2];
    const uint16_t indices[] = {2, 1};
    BoneMatrixRequest request = {animator, indices, 1, 2, nullptr, 0, output};

    AnimatedPoseSkinningJob(&request);
    // The quarter turn and the root's position cancel out, as does the height of Hips, which
    // leaves LegL's own offset from Hips.
    ExpectMatrix(output[0], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.2f, 0, 0, 1});
    ExpectMatrix(output[1], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

    MeshGeometry* mesh = MeshGeometry::Create(kMemTempAlloc);
    mesh->bindPoses.resize_uninitialized(2);
    mesh->bindPoses[0].SetIdentity();
    // Element 14 is the z translation. Bind poses go by position in the request, not by skeleton
    // index, so this one belongs to output[0], which is node 2.
    mesh->bindPoses[0][14] = 0.5f;
    mesh->bindPoses[1].SetIdentity();
    request.sharedMesh = mesh;
    AnimatedPoseSkinningJob(&request);
    ExpectMatrix(output[0], {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.2f, 0, 0.5f, 1});
    // The request still points at the mesh, so the release has to follow the last job.
    mesh->Release();
}

TEST(KinevraAnimationModule, PublishesItsInterfaceWhileItRuns)
{
    InitializeAnimationModule();
    EXPECT_NE(dynamic_cast<KinevraAnimation*>(GetIAnimation()), nullptr);
    CleanupAnimationModule();
    EXPECT_EQ(GetIAnimation(), nullptr);
}

TEST(KinevraAnimationModule, EvaluatorsComeFromTheClipsFloatCurvesAndAreCleared)
{
    KinevraAnimation animation;
    EXPECT_EQ(animation.CreateAnimatedPropertyEvaluator(nullptr, nullptr), nullptr);
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
    IAnimatedPropertyEvaluator* evaluator = animation.CreateAnimatedPropertyEvaluator(clip, nullptr);
    // The new clip was given no curves, yet it still yields an evaluator; only the null clip above
    // gives null.
    EXPECT_NE(evaluator, nullptr);
    animation.DestroyAnimatedPropertyEvaluator(&evaluator);
    EXPECT_EQ(evaluator, nullptr);
    // The first call cleared the pointer through its address, so a repeated destroy finds null and
    // does nothing.
    animation.DestroyAnimatedPropertyEvaluator(&evaluator);
    Object::DestroyAndFree(clip);
}
} // namespace
