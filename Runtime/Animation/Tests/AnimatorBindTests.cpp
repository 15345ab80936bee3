/*
 * Exercises how an Animator binds avatars, clips, controllers and playable outputs to a small
 * transform hierarchy, and what clears those bindings again. The fixture builds the scene and
 * keeps a list of created assets; the helpers fill avatars, clips and controllers in memory, so no
 * test loads data. The tests mostly change one input, bind through Rebind or by asking IsBound,
 * and then read the runtime records directly. That last choice matters: IsBound binds on demand,
 * so a test that wants to see cleared bindings has to look at isAvatarBound or at the bindings
 * pointer instead.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipSetBindings.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Kinevra/Avatar/AvatarRuntimeRecords.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Kinevra/Constants/Skeleton.h"
#include "Runtime/Animation/Kinevra/Values/ValueArrayOps.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationPlayables.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Tests/ClipTestSupport.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace kinevra;

namespace
{
// Clips and avatars name a transform by the CRC32 of its path below the animator, such as
// "Hips/LegL". The terminating null is left out of the hash. Both sides of a binding go through
// this function, so they agree as long as the path text is identical.
uint32_t PathHash(const char* path)
{
    return ComputeCRC32(path, std::strlen(path));
}

// Walker (the Animator) with Hips, Hips/LegL and Body; the avatar knows the root, Hips and Hips/LegL.
class AnimatorBindTest : public ::testing::Test
{
protected:
    // Builds the hierarchy first, then activates Walker, then adds the Animator, so the animator
    // starts on an active object with its children in place. Body is not activated here; tests
    // that need an active component on it call Activate themselves. The local positions of Hips
    // and LegL equal the avatar's pose in MakeAvatar and the default constants in MakeClip, and
    // tests about matching values depend on that.
    void SetUp() override
    {
        root = Make("Walker", nullptr);
        hips = Make("Hips", root);
        leg = Make("LegL", hips);
        body = Make("Body", root);
        hips->SetLocalPosition(Vector3f(0, 1, 0));
        leg->SetLocalPosition(Vector3f(-0.2f, 0, 0));
        root->GetGameObject().Activate();
        animator = static_cast<Animator*>(AddComponent(root->GetGameObject(), Animator::GetClassTypeRecord()));
    }
    // Destroys the scene before the assets, so the animator is gone by the time its avatar, clips
    // and controller are freed. It starts from root and does not touch the animator field, which
    // lets a test destroy the animator first. The assets go front to back, which is why
    // controllers are inserted at the front.
    void TearDown() override
    {
        DestroyObjectImmediateChecked(&root->GetGameObject(), true);
        for (Object* object : assets)
            Object::DestroyAndFree(object);
    }
    // Creates an object with a Transform and hands back the transform, through which the tests
    // reach the GameObject. The new object is left inactive, and a null parent makes it a root.
    // Children go away with root in TearDown, so they are not entered in assets.
    static Transform* Make(const char* name, Transform* parent)
    {
        GameObject* go = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        go->SetName(name);
        Transform* t = static_cast<Transform*>(AddComponent(*go, Transform::GetClassTypeRecord()));
        if (parent != nullptr)
            t->SetParent(parent, false);
        return t;
    }

    // With human, the human skeleton is Hips and Hips/LegL.
    Avatar* MakeAvatar(bool human)
    {
        Avatar* avatar =
            static_cast<Avatar*>(Object::CreateObjectOfType(Avatar::GetClassTypeRecord(), 0, kMemBaseObject));
        assets.push_back(avatar);
        memory::Allocator& allocator = avatar->GetAllocator();
        // Node order is the index used throughout: 0 is the root, 1 is Hips, 2 is Hips/LegL. The
        // skeleton slots, drivenNode and the pose entries below all count this way.
        const uint32_t ids[] = {0, PathHash("Hips"), PathHash("Hips/LegL")};
        Skeleton* skeleton = CreateSkeleton(allocator, 3, 0);
        for (uint32_t i = 0; i < 3; ++i)
        {
            // Makes a single chain: node 0 gets parent -1 and so is the root, node 1 gets parent
            // 0, node 2 gets parent 1.
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
            skeleton->m_ID[i] = ids[i];
        }
        SkeletonPose* pose = CreateSkeletonPose(allocator, 3);
        pose->m_X[1].t = float3(0, 1, 0);
        pose->m_X[2].t = float3(-0.2f, 0, 0);
        Human* humanRecord = nullptr;
        if (human)
        {
            humanRecord = CreateHuman(allocator);
            // The human skeleton numbers its bones on its own: its node 0 is Hips and its node 1
            // is LegL, one less than in the avatar skeleton. The ids, not the indices, tie the two
            // together.
            Skeleton* humanSkeleton = CreateSkeleton(allocator, 2, 0);
            humanSkeleton->m_Node[1].m_ParentId = 0;
            humanSkeleton->m_ID[0] = ids[1];
            humanSkeleton->m_ID[1] = ids[2];
            humanRecord->m_Skeleton = humanSkeleton;
        }
        AvatarConstant* constant =
            CreateAvatarConstant(skeleton, pose, pose, humanRecord, nullptr, -1, xform(), allocator);
        constant->m_SkeletonNameIDCount = 3;
        // The ids above are a local array, so the constant gets its own copy from the avatar's
        // allocator; a pointer to the local would dangle as soon as this function returns.
        uint32_t* names = NewRecords<uint32_t>(allocator, 3);
        std::memcpy(names, ids, sizeof ids);
        constant->m_SkeletonNameIDArray = names;
        avatar->SetAsset(constant, 4096);
        return avatar;
    }

    // One animated position on the root (curves 0..2), then constant positions on Hips and LegL; sorted by
    // path hash the root comes first, then LegL, then Hips.
    AnimationClip* MakeClip(const char* name, const std::vector<float>& constants = {0, 1, 0, -0.2f, 0, 0})
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
        assets.push_back(clip);
        clip->SetName(name);
        memory::Allocator& allocator = clip->GetAllocator();
        ClipMuscleConstant* muscle = CreateClipMuscleConstant(allocator);
        // Three curves with one sample, (0, 1, 0), are followed by the constants. Values are
        // matched to bindings by position, three for a position: 0..2 go to the root, 3..5 to Hips
        // and 6..8 to LegL. A test that passes a seventh constant supplies value 9, which belongs
        // to the one further binding it pushes itself.
        muscle->m_Clip.Set(clip_test::MakeClip(allocator, 0, {}, 3, 1, 1, 0, {0, 1, 0}, constants));
        clip->SetMuscleClip(muscle, 4096);
        // The order of the paths must follow the order of the values in the clip, since a binding
        // does not say where its values start. Swapping Hips and Hips/LegL would hand each the
        // other's position.
        for (const char* path : {"", "Hips", "Hips/LegL"})
        {
            GenericBinding binding;
            binding.path = PathHash(path);
            binding.attribute = 1;
            binding.typeID = Transform::GetClassTypeRecord()->persistentTypeID;
            binding.customType = 8;
            clip->m_ClipBindingConstant.genericBindings.push_back(binding);
        }
        return clip;
    }

    // Wraps the clips in a controller with an empty state machine constant. With an empty list it
    // still gives the animator a controller to play, which is what the parameter tests need.
    AnimatorController* MakeController(std::vector<AnimationClip*> clips)
    {
        AnimatorController* controller = static_cast<AnimatorController*>(
            Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
        // Goes in at the front so that TearDown destroys the controller before the clips it refers
        // to, whether those were made earlier or are added later.
        assets.insert(assets.begin(), controller);
        controller->SetControllerConstant(kinevra::CreateEmptyControllerConstant(controller->GetAllocator()), 0);
        controller->SetAnimationClips(clips.data(), clips.size());
        return controller;
    }

    // Dereferences the bindings pointer, which is null while nothing is bound, so call it after
    // asserting IsBound. Rebinding may replace the object: fetch it again rather than keeping the
    // reference across a rebind.
    const AnimatorGenericBindings& Generic() const { return *animator->GetAvatarRuntime().generic.bindings; }

    Transform* root = nullptr;
    Transform* hips = nullptr;
    Transform* leg = nullptr;
    Transform* body = nullptr;
    // Set to null by the tests that destroy the animator themselves.
    Animator* animator = nullptr;
    // Owns what the helpers create; TearDown frees the entries from front to back. A test that
    // destroys an asset early has to erase its entry first, or it would be freed twice.
    std::vector<Object*> assets;
};

// With neither avatar nor hierarchy there is nothing to bind to, so even the on-demand bind in
// IsBound answers false. With a hierarchy the animator makes an avatar constant of its own, which
// has no skeleton, and ownsAvatarConstant records that it must free it.
TEST_F(AnimatorBindTest, WithoutAvatarOnlyATransformHierarchyBinds)
{
    animator->SetHasTransformHierarchy(false);
    animator->Rebind();
    EXPECT_FALSE(animator->IsBound());
    EXPECT_EQ(animator->GetAvatarRuntime().avatarConstant, nullptr);
    EXPECT_EQ(animator->GetBindingContext().behaviourTarget, nullptr);

    animator->SetHasTransformHierarchy(true);
    animator->Rebind();
    ASSERT_TRUE(animator->IsBound());
    // A reference to the live record, so the checks after ClearBindings see the cleared state
    // without another call that might bind again.
    const AnimatorAvatarRuntime& runtime = animator->GetAvatarRuntime();
    EXPECT_TRUE(runtime.ownsAvatarConstant);
    EXPECT_EQ(runtime.avatarConstant->m_RootMotionBoneIndex, -1);
    EXPECT_TRUE(runtime.avatarConstant->m_AvatarSkeleton.IsNull());
    EXPECT_TRUE(runtime.memory->m_FirstEval);
    EXPECT_EQ(animator->GetBindingContext().behaviourTarget, animator);
    animator->ClearBindings();
    EXPECT_EQ(runtime.avatarConstant, nullptr);
    EXPECT_FALSE(runtime.isAvatarBound);
}

// The slot array has one entry per avatar node for both kinds of avatar, three here; what differs
// is whether the slots are filled. A generic avatar leaves all three null and captures no pose.
// For a human the slots hold Walker, Hips and LegL although the human skeleton has two bones,
// because the root lies above Hips.
TEST_F(AnimatorBindTest, OnlyAHumanReservesSkeletonSlots)
{
    for (bool human : {false, true})
    {
        SCOPED_TRACE(human);
        animator->SetAvatar(MakeAvatar(human));
        animator->Rebind();
        ASSERT_TRUE(animator->IsBound());
        const AnimatorSkeletonBindings& skeleton = animator->GetAvatarRuntime().skeleton;
        ASSERT_EQ(skeleton.bound.transforms.size(), 3u);
        // The human's bones and the chain above its first bone, up to the skeleton root.
        const std::vector<Transform*> expected =
            human ? std::vector<Transform*>{root, hips, leg} : std::vector<Transform*>{nullptr, nullptr, nullptr};
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(skeleton.bound.transforms[i], expected[i]) << i;
        EXPECT_EQ(skeleton.transformChangeMask, human ? 3u : 0u);
        EXPECT_EQ(skeleton.capturedPose.size(), human ? 3u : 0u);
        EXPECT_EQ(animator->IsHuman(), human);
        EXPECT_EQ(animator->GetBindingContext().isHuman, human);
    }
}

// Sending the message to the avatar's dependents, rather than to the animator, also proves that
// SetAvatar linked the animator there. The message just clears; the new bindings are made when
// IsBound is next asked, and they come from the same avatar's asset.
TEST_F(AnimatorBindTest, AvatarChangesClearTheBindingsUntilTheNextQuestion)
{
    Avatar* avatar = MakeAvatar(false);
    animator->SetAvatar(avatar);
    animator->Rebind();
    ASSERT_TRUE(animator->IsBound());
    ObjectLinkList::SendMessageToAll(avatar->GetDependents(), kOnDidModifyAvatar);
    EXPECT_FALSE(animator->GetAvatarRuntime().isAvatarBound);
    EXPECT_EQ(animator->GetAvatarRuntime().generic.bindings, nullptr);
    EXPECT_TRUE(animator->IsBound());
    EXPECT_EQ(animator->GetAvatarConstant(), avatar->GetAsset());
}

// All four messages clear the receiving animator's bindings, but the two motion messages alone are
// passed on. The follower therefore stays bound after the avatar and controller messages and loses
// its bindings after the motion ones.
TEST_F(AnimatorBindTest, AssetMessagesClearTheBindingsAndMotionChangesReachTheForwardDependents)
{
    // A second animator hears what the first forwards.
    body->GetGameObject().Activate();
    Animator* follower = static_cast<Animator*>(AddComponent(body->GetGameObject(), Animator::GetClassTypeRecord()));
    struct Case
    {
        const MessageDef* message;
        bool forwarded;
    } cases[] = {{&kOnDidModifyAvatar, false},
                 {&kOnDidModifyAnimatorController, false},
                 {&kOnDidModifyMotion, true},
                 {&kOnDidDeleteMotion, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message->name);
        // These two calls do work as well as check: they bind both animators again after the
        // previous case cleared them. The link is made after them, so that it is in place when the
        // message is sent.
        ASSERT_TRUE(animator->IsBound());
        ASSERT_TRUE(follower->IsBound());
        // Clearing its bindings unlinks what the follower's motion list held.
        ObjectLinkList::Link(animator->GetForwardDependents(), follower->GetMotionDependents());
        MessageData data;
        GetMessageHandler().SendMessageToObject(animator, *c.message, data);
        EXPECT_FALSE(animator->GetAvatarRuntime().isAvatarBound);
        // Read from the record and not through IsBound, which would bind the follower again and
        // hide the effect of the message.
        EXPECT_EQ(follower->GetAvatarRuntime().isAvatarBound, !c.forwarded);
    }
    // Once destroyed, the animator forwards nothing more.
    ObjectLinkList::Link(animator->GetForwardDependents(), follower->GetMotionDependents());
    // The link was just made again, so a count of 0 below shows that destroying the animator
    // removed it from the follower's list.
    DestroyObjectImmediateChecked(animator, true);
    animator = nullptr;
    EXPECT_EQ(follower->GetMotionDependents().GetCount(), 0);
}

// There is no controller here, so the message can arrive just through the clip's own list of
// users, in which binding must have entered the animator.
TEST_F(AnimatorBindTest, ClipChangesReachAnAnimatorThatBindsItsOwnClips)
{
    AnimationClip* clip = MakeClip("Walk");
    animator->SetBoundClips(&clip, 1);
    ASSERT_TRUE(animator->IsBound());
    ObjectLinkList::SendMessageToAll(clip->GetUsers(), kOnDidModifyMotion);
    EXPECT_FALSE(animator->GetAvatarRuntime().isAvatarBound);
}

// The curves of human bones stay in the list, which keeps all three entries, but their targets are
// null so the generic write does not compete with the human pose. The root is no human bone and
// keeps its target.
TEST_F(AnimatorBindTest, HumanBonesAreLeftToTheHumanPose)
{
    animator->SetAvatar(MakeAvatar(true));
    // With the optimization on, the constant curves of Hips and LegL equal the transforms and
    // could be dropped, leaving no null targets to check.
    animator->SetAllowConstantClipSamplingOptimization(false);
    animator->SetBoundClips(std::vector<AnimationClip*>{MakeClip("Walk")}.data(), 1);
    ASSERT_TRUE(animator->IsBound());
    // Sorted by path hash within the positions; the human's Hips and LegL get no target.
    const AnimatorGenericBindings& generic = Generic();
    ASSERT_EQ(generic.transformCurves.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const uint32_t path = generic.transformCurves[i].pathHash;
        // Path 0 is the root's id, as in the avatar's id table.
        Transform* expected = path == 0 ? root : nullptr;
        EXPECT_EQ(generic.transformTargets.transforms[i], expected) << path;
    }
    EXPECT_NE(generic.rootPositionIndex, -1);
}

// Curves are sorted root, LegL, Hips, and the numbers fit dropping matching constants from the end
// until one differs. Both match: the root's animated curve alone stays, 1. LegL at 0.5 instead of
// -0.2: Hips is dropped, LegL stays, 2. Hips at y 2 instead of 1: the last entry differs, so all 3
// stay, even the matching LegL. With the optimization off nothing is compared and 3 stay.
TEST_F(AnimatorBindTest, ConstantBindingsThatMatchTheTransformsAreDropped)
{
    struct Case
    {
        bool allow;
        float legX;
        size_t kept;
        bool complete;
        float hipsY;
    } cases[] = {{true, -0.2f, 1, true, 1}, {true, 0.5f, 2, false, 1}, {true, -0.2f, 3, false, 2},
                 {false, -0.2f, 3, false, 1}};
    animator->SetAvatar(MakeAvatar(false));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.allow << " " << c.legX << " " << c.hipsY);
        // The transforms are placed before IsBound binds, because the clip's constants are
        // compared with where the transforms stand at that moment.
        leg->SetLocalPosition(Vector3f(c.legX, 0, 0));
        hips->SetLocalPosition(Vector3f(0, c.hipsY, 0));
        animator->SetAllowConstantClipSamplingOptimization(c.allow);
        animator->SetBoundClips(std::vector<AnimationClip*>{MakeClip("Walk")}.data(), 1);
        ASSERT_TRUE(animator->IsBound());
        EXPECT_EQ(Generic().transformCurves.size(), c.kept);

        EXPECT_EQ(animator->GetBindingContext().transformsComplete, c.complete);
    }
}

// A null release marks a clip set the animator merely borrows from its controller; a non-null one
// marks a set it made and has to free. Borrowing works while the controller's clips are all there
// is to bind. Adding "Run" asks for a set of Walk and Run together, two clips, which the
// controller does not have.
TEST_F(AnimatorBindTest, ControllerClipSetsAreBorrowedUnlessFurtherClipsPlay)
{
    AnimatorController* controller = MakeController({MakeClip("Walk")});
    animator->SetRuntimeAnimatorController(controller);
    animator->SetAvatar(MakeAvatar(false));
    animator->Rebind();
    ASSERT_TRUE(animator->IsBound());
    // Refers to the holder inside the animator, so it shows the new contents after the clear and
    // after both rebinds.
    const AnimatorGenericBindingsHolder& holder = animator->GetAvatarRuntime().generic;
    EXPECT_EQ(holder.clipSetBindings, controller->GetClipSetBindings());
    EXPECT_EQ(holder.release, nullptr);
    // Clearing frees nothing of the controller's: binding again finds it whole.
    animator->ClearGenericBindings();
    animator->Rebind();
    EXPECT_EQ(holder.clipSetBindings, controller->GetClipSetBindings());
    EXPECT_EQ(holder.clipSetBindings->clipSet->clipCount, 1u);

    animator->SetBoundClips(std::vector<AnimationClip*>{MakeClip("Run")}.data(), 1);
    ASSERT_TRUE(animator->IsBound());
    EXPECT_NE(holder.clipSetBindings, controller->GetClipSetBindings());
    EXPECT_NE(holder.release, nullptr);
    EXPECT_EQ(holder.clipSetBindings->clipSet->clipCount, 2u);
    EXPECT_EQ(animator->GetBindingContext().clipEntryCount, 2u);
}

// The defaults are the values the transforms had when the animator was bound: root x 0 and Hips y
// 1. Both are then moved, to 5 and 7, and written back. Hips returns to 1 in both turns. The root
// returns to 0 without root motion, but stays at 5 with it, as the animator's own place is then
// the result of movement and resetting it would throw the object back.
TEST_F(AnimatorBindTest, DefaultValuesSpareTheOwnTransformUnderRootMotion)
{
    animator->SetAvatar(MakeAvatar(false));
    // Otherwise the Hips curve, whose constant equals the transform at bind time, could be
    // dropped, and its default would not come from a bound curve.
    animator->SetAllowConstantClipSamplingOptimization(false);
    animator->SetBoundClips(std::vector<AnimationClip*>{MakeClip("Walk")}.data(), 1);
    for (bool rootMotion : {false, true})
    {
        SCOPED_TRACE(rootMotion);
        animator->SetApplyRootMotion(rootMotion);
        // Undoes the moves of the previous turn before Rebind, which captures the defaults from
        // the transforms as they stand.
        root->SetLocalPosition(Vector3f(0, 0, 0));
        hips->SetLocalPosition(Vector3f(0, 1, 0));
        animator->Rebind();
        ASSERT_TRUE(animator->IsBound());
        root->SetLocalPosition(Vector3f(5, 0, 0));
        hips->SetLocalPosition(Vector3f(0, 7, 0));
        animator->WriteDefaultValues();
        EXPECT_EQ(hips->GetLocalPosition().y, 1.0f);
        EXPECT_EQ(root->GetLocalPosition().x, rootMotion ? 5.0f : 0.0f);
    }
}

// Without a hierarchy, a transform is exposed when it is a direct child of the animator and its
// path names an avatar node. Hips meets both conditions and gets drivenNode 1, its index in the
// avatar skeleton.
TEST_F(AnimatorBindTest, WithoutHierarchyOnlyDirectChildrenThatDriveANodeAreExposed)
{
    animator->SetAvatar(MakeAvatar(false));
    animator->SetHasTransformHierarchy(false);
    animator->Rebind();
    ASSERT_TRUE(animator->IsBound());
    const AnimatorSkeletonBindings& skeleton = animator->GetAvatarRuntime().skeleton;
    // Body drives no node; LegL is not a direct child.
    ASSERT_EQ(skeleton.exposed.size(), 1u);
    EXPECT_EQ(skeleton.exposed[0].transform, hips);
    EXPECT_EQ(skeleton.exposed[0].drivenNode, 1);
    // The pose stays in the animator: a generic avatar keeps it too.
    EXPECT_NE(animator->GetAvatarRuntime().output->skeletonPose, nullptr);
    EXPECT_NE(animator->GetAvatarRuntime().output->skeletonMatrixPose, nullptr);
}

// Without a hierarchy the exposed Hips carries its node's pose in the space of the root, which stands
// turned and away from the origin; its scale only when a scale curve reaches the node.
TEST_F(AnimatorBindTest, WithoutHierarchyAnExposedTransformCarriesItsNodesPoseBelowTheRoot)
{
    for (bool scaleCurve : {false, true})
    {
        SCOPED_TRACE(scaleCurve);
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
        assets.push_back(clip);
        memory::Allocator& allocator = clip->GetAllocator();
        ClipMuscleConstant* muscle = CreateClipMuscleConstant(allocator);
        // Two samples of three curves, both (0.3, 2, 0), so the position is the same at whatever
        // time the graph is evaluated. The scale, if present, follows as three constants.
        muscle->m_Clip.Set(clip_test::MakeClip(allocator, 0, {}, 3, 2, 1, 0, {0.3f, 2, 0, 0.3f, 2, 0},
                                               scaleCurve ? std::vector<float>{2, 2, 2} : std::vector<float>{}));
        muscle->m_StopTime = 1;
        clip->SetMuscleClip(muscle, 4096);
        // Attribute 1 is the position and 3 the scale. The position goes first because it takes
        // values 0..2 and the scale 3..5; the skipped turn keeps a binding from being pushed for
        // values the clip does not hold.
        for (int32_t attribute : {1, 3})
        {
            if (attribute == 3 && !scaleCurve)
                continue;
            GenericBinding binding;
            binding.path = PathHash("Hips");
            binding.attribute = uint32_t(attribute);
            binding.typeID = Transform::GetClassTypeRecord()->persistentTypeID;
            binding.customType = 8;
            clip->m_ClipBindingConstant.genericBindings.push_back(binding);
        }

        animator->SetAvatar(MakeAvatar(false));
        animator->SetHasTransformHierarchy(false);
        animator->SetBoundClips(&clip, 1);
        root->SetLocalPosition(Vector3f(5, 0, 0));
        // A quarter turn about y: sine and cosine of 45 degrees are both 0.7071. Together with x 5
        // it makes a pose in world space clearly different from one in the root's space, so the
        // check on Hips tells them apart.
        root->SetLocalRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));
        // Neither 1 nor the clip's 2, so the check at the end can tell a scale that was written
        // from one left alone.
        hips->SetLocalScale(Vector3f(3, 3, 3));
        leg->SetLocalPosition(Vector3f(-0.2f, 0, 0));
        PlayableGraph* graph = PlayableGraph::Create();
        AnimationPlayableOutput* output = graph->CreateOutput<AnimationPlayableOutput>("Script");
        AnimationClipPlayable* playable = graph->CreatePlayable<AnimationClipPlayable>();
        playable->SetClip(clip);
        output->SetSourcePlayable(playable);
        output->SetTarget(animator);
        // Binds and writes in one go: the animator has not been asked to bind before this call,
        // and the checks below read its result from the transforms.
        graph->EvaluateNow(0.1);
        ASSERT_TRUE(animator->IsBound());
        ASSERT_EQ(Generic().exposedScaled.size(), 1u);
        EXPECT_EQ(Generic().exposedScaled[0] != 0, scaleCurve);

        const Vector3f p = hips->GetLocalPosition();
        EXPECT_NEAR(p.x, 0.3f, 1e-5f);
        EXPECT_NEAR(p.y, 2.0f, 1e-5f);
        EXPECT_NEAR(p.z, 0.0f, 1e-5f);
        const Quaternionf q = hips->GetLocalRotation();
        // A quaternion and its negation are the same rotation, so w may be 1 or -1 for no rotation
        // relative to the root.
        EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-5f);
        EXPECT_EQ(hips->GetLocalScale().x, scaleCurve ? 2.0f : 3.0f);
        // Not a child of the root: never written.
        EXPECT_EQ(leg->GetLocalPosition().x, -0.2f);
        EXPECT_EQ(root->GetLocalPosition().x, 5.0f);
        PlayableGraph::Destroy(graph);
        animator->ClearBindings();
    }
}

// Slot 2 is LegL, filled because the avatar is human. The slot becomes null rather than being
// removed, so the indices of the others still match the avatar's nodes.
TEST_F(AnimatorBindTest, DestroyingABoundTransformEmptiesItsSlot)
{
    animator->SetAvatar(MakeAvatar(true));
    animator->Rebind();
    ASSERT_TRUE(animator->IsBound());
    DestroyObjectImmediateChecked(&leg->GetGameObject(), true);
    EXPECT_EQ(animator->GetAvatarRuntime().skeleton.bound.transforms[2], nullptr);
    // Has no expectation of its own: it has to get through the emptied slot without using the
    // destroyed transform.
    animator->WriteDefaultValues();
}
// Follows an output through registration: it is listed with the animator while it has both a
// target and a source. Handles are compared by node to identify the entries.
TEST_F(AnimatorBindTest, OutputsFeedTheAnimatorWhileTheyHaveATargetAndALiveSource)
{
    PlayableGraph* graph = PlayableGraph::Create();
    AnimationPlayableOutput* output = graph->CreateOutput<AnimationPlayableOutput>("Script");
    AnimationPlayableOutput* second = graph->CreateOutput<AnimationPlayableOutput>("Other");
    AnimationClipPlayable* source = graph->CreatePlayable<AnimationClipPlayable>();
    output->SetTarget(animator);
    // The animator's own output has no source either, since no controller is set, so the list is
    // entirely empty.
    EXPECT_TRUE(animator->GetOutputs().empty());

    // Binds now, so that the null check on the bindings further down shows they were dropped when
    // the output was registered.
    ASSERT_TRUE(animator->IsBound());
    output->SetSourcePlayable(source);
    graph->NotifyOutputsChanged();
    ASSERT_EQ(animator->GetOutputs().size(), 1u);
    EXPECT_EQ(animator->GetOutputs()[0].source.node, source->GetHandle().node);
    // A new output asks for new bindings.
    EXPECT_EQ(animator->GetAvatarRuntime().generic.bindings, nullptr);
    // Setting the same target again must not list the output twice: with the second output the
    // count is 2, not 3.
    output->SetTarget(animator);
    second->SetSourcePlayable(source);
    second->SetTarget(animator);
    ASSERT_EQ(animator->GetOutputs().size(), 2u);

    // Losing the source unregisters; the other output moves up.
    output->SetSourcePlayable(nullptr);
    output->UpdateRegistration();
    ASSERT_EQ(animator->GetOutputs().size(), 1u);
    EXPECT_EQ(animator->GetOutputs()[0].output.node, second->GetHandle().node);

    // A destroyed animator leaves its outputs without a target.
    DestroyObjectImmediateChecked(animator, true);
    animator = nullptr;
    EXPECT_EQ(second->GetTarget(), nullptr);
    // The animator pointer is null by now, so this expects the unregistered output to have lost
    // its target as well.
    EXPECT_EQ(output->GetTarget(), animator);
    PlayableGraph::Destroy(graph);
}

// Disabling stops the graph and nothing else: after enabling, the graph and the bindings have the
// same addresses as before, so nothing was rebuilt. Deactivating the GameObject clears the
// bindings, and IsBound then refuses to make new ones.
TEST_F(AnimatorBindTest, DisablingKeepsTheBindingsAndDeactivatingDropsThem)
{
    animator->SetAvatar(MakeAvatar(true));
    animator->Rebind();
    ASSERT_TRUE(animator->IsBound());
    const AnimatorGenericBindings* bindings = animator->GetAvatarRuntime().generic.bindings;
    PlayableGraph* graph = animator->GetGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->IsPlaying());
    animator->SetEnabled(false);
    EXPECT_FALSE(graph->IsPlaying());
    animator->SetEnabled(true);
    EXPECT_EQ(animator->GetGraph(), graph);
    EXPECT_TRUE(graph->IsPlaying());
    EXPECT_EQ(animator->GetAvatarRuntime().generic.bindings, bindings);
    EXPECT_TRUE(animator->GetAvatarRuntime().isAvatarBound);

    root->GetGameObject().SetActive(false);
    EXPECT_FALSE(animator->GetAvatarRuntime().isAvatarBound);
    // An inactive animator does not bind.
    EXPECT_FALSE(animator->IsBound());
}

// The animator has a graph and an output of its own from the start, before any controller is set,
// but an output without a source is not listed among those that feed it.
TEST_F(AnimatorBindTest, TheOwnGraphHasTheAnimatorsOutputAtItsUpdateStage)
{
    PlayableGraph* graph = animator->GetGraph();
    ASSERT_NE(graph, nullptr);
    AnimationPlayableOutput* output = animator->GetOwnOutput();
    ASSERT_NE(output, nullptr);
    // The name is compared by its hash, so it has to match letter for letter as spelled here.
    EXPECT_EQ(output->GetNameHash(), PathHash("AnimatorOuput"));
    EXPECT_EQ(output->GetTarget(), animator);
    EXPECT_EQ(graph->GetUpdateStage(), 3);
    EXPECT_EQ(graph->GetTimeSource(), kTimeSourceGameTime);
    // Without a source it feeds nothing.
    EXPECT_TRUE(animator->GetOutputs().empty());
    // The stage follows the update mode only while the graph is stopped.
    animator->SetUpdateMode(Animator::kUpdateAnimatePhysics);
    animator->ApplyUpdateModeToGraph();
    EXPECT_EQ(graph->GetUpdateStage(), 3);
    // Disabling stops the graph. The same ApplyUpdateModeToGraph call that left the stage at 3
    // while it was playing now moves it to 0.
    animator->SetEnabled(false);
    animator->ApplyUpdateModeToGraph();
    EXPECT_EQ(graph->GetUpdateStage(), 0);
}

// Three situations give three answers to the same calls: 64 with no output, 0 from setters when
// the outputs play no controller, and kParameterDoesNotExist when the controller lacks the
// parameter.
TEST_F(AnimatorBindTest, ParametersAnswer64UntilAnOutputFeedsTheAnimator)
{
    // The starting values are wrong on purpose: a getter that fails still has to write 0 or false,
    // which shows because the variables begin as -1 and true. The byte pattern in info serves the
    // same end for the state query.
    float value = -1;
    bool flag = true;
    AnimatorStateInfo info;
    std::memset(&info, 0x5a, sizeof info);
    EXPECT_EQ(animator->SetFloat(1234, 1.0f), 64);
    EXPECT_EQ(animator->SetBool(1234, true), 64);
    EXPECT_EQ(animator->SetTrigger(1234), 64);
    EXPECT_EQ(animator->GetFloat(1234, &value), 64);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(animator->GetBool(1234, &flag), 64);
    EXPECT_FALSE(flag);

    // Fed by a clip: setters reach no controller and answer 0; getters have no controller to read.
    PlayableGraph* graph = PlayableGraph::Create();
    AnimationPlayableOutput* output = graph->CreateOutput<AnimationPlayableOutput>("Script");
    output->SetSourcePlayable(graph->CreatePlayable<AnimationClipPlayable>());
    output->SetTarget(animator);
    ASSERT_EQ(animator->GetOutputs().size(), 1u);
    EXPECT_EQ(animator->SetFloat(1234, 1.0f), 0);
    EXPECT_EQ(animator->SetTrigger(1234), 0);
    EXPECT_EQ(animator->GetFloat(1234, &value), 64);
    animator->GetAnimatorStateInfo(0, true, info);
    EXPECT_EQ(info.words[0], 0);
    // Destroying the graph takes its output off the animator, so the next part starts again with
    // an empty list.
    PlayableGraph::Destroy(graph);
    ASSERT_TRUE(animator->GetOutputs().empty());

    // The own controller feeds the own output: its refusals come through.
    animator->SetRuntimeAnimatorController(MakeController({}));
    ASSERT_FALSE(animator->GetOutputs().empty());
    EXPECT_EQ(animator->SetFloat(1234, 1.0f), kParameterDoesNotExist);
    EXPECT_EQ(animator->GetFloat(1234, &value), kParameterDoesNotExist);
}

// An output leaving the animator takes its controller playables out of the list parameters are forwarded
// to; one that no longer plays the own controller playable also makes the animator forget that playable.
TEST_F(AnimatorBindTest, RemovingAnOutputCollectsTheControllerPlayablesAgain)
{
    animator->SetRuntimeAnimatorController(MakeController({}));
    AnimatorControllerPlayable* own = animator->GetControllerPlayable();
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(animator->GetOutputs().size(), 1u);
    ASSERT_EQ(animator->GetControllerPlayables().size(), 1u);
    EXPECT_EQ(animator->GetControllerPlayables()[0], own);
    AnimationPlayableOutput* output = animator->GetOwnOutput();
    ASSERT_NE(output, nullptr);

    // Without a target it still plays the playable: the animator keeps it, but reaches it no more.
    output->SetTarget(nullptr);
    EXPECT_TRUE(animator->GetOutputs().empty());
    EXPECT_TRUE(animator->GetControllerPlayables().empty());
    EXPECT_EQ(animator->SetFloat(1234, 1.0f), 64);
    EXPECT_EQ(animator->GetControllerPlayable(), own);
    output->SetTarget(animator);
    ASSERT_EQ(animator->GetControllerPlayables().size(), 1u);

    // Switched to another source behind the animator's back, the output leaves the playable behind.
    AnimationClipPlayable* clip = animator->GetGraph()->CreatePlayable<AnimationClipPlayable>();
    // The qualified call runs the base class's version and so passes by what
    // AnimationPlayableOutput does on a change of source. RemoveOutput then meets an output that
    // no longer plays the own controller playable, which is the case that makes the animator drop
    // it.
    output->PlayableOutput::SetSourcePlayable(clip);
    animator->RemoveOutput(*output);
    EXPECT_EQ(animator->GetControllerPlayable(), nullptr);
    EXPECT_TRUE(animator->GetControllerPlayables().empty());
}

// Binding a two-layer controller gives 2. Binding a one-layer controller afterwards leaves it at
// 2, and so does Unbind: the count is a running maximum, not the state of the current binding.
TEST_F(AnimatorBindTest, TheLargestLayerCountSeenIsKept)
{
    // Controllers described in code: their layers make their constants.
    const auto described = [&](std::initializer_list<const char*> layers) {
        AnimatorController* controller = static_cast<AnimatorController*>(
            Object::CreateObjectOfType(AnimatorController::GetClassTypeRecord(), 0, kMemBaseObject));
        // At the front for the same reason as in MakeController: controllers are destroyed before
        // other assets.
        assets.insert(assets.begin(), controller);
        for (const char* layer : layers)
            controller->AddLayer(layer);
        return controller;
    };
    AnimatorController* twoLayers = described({"Base", "Arms"});
    AnimatorController* oneLayer = described({"Base"});
    // Both playables are locals outside any graph. They end with the test body, before TearDown
    // destroys the controllers they were given.
    AnimatorControllerPlayable first, second;
    first.SetController(twoLayers);
    second.SetController(oneLayer);
    AnimatorControllerPlayable* playable = &first;
    animator->BindControllerPlayables(&playable, 1);
    EXPECT_EQ(animator->GetMaxLayerCount(), 2);
    playable = &second;
    animator->BindControllerPlayables(&playable, 1);
    animator->Unbind();
    EXPECT_EQ(animator->GetMaxLayerCount(), 2);
}

// The culling mode is left as it was created. TrackRenderers then collects nothing although Body
// has a renderer, and visibility does not depend on one.
TEST_F(AnimatorBindTest, WithoutCullingTheAnimatorIsVisibleWhateverItsRenderers)
{
    body->GetGameObject().Activate();
    AddComponent(body->GetGameObject(), MeshRenderer::GetClassTypeRecord());
    animator->TrackRenderers();
    EXPECT_TRUE(animator->IsVisible());
    EXPECT_TRUE(animator->GetCullingRenderers().empty());
}

// Walks one renderer through its life. By the expectations here, event 0 makes it visible and
// event 1 invisible, and the animator follows. The list holds instance ids rather than pointers.
TEST_F(AnimatorBindTest, TrackedRenderersSayWhenTheAnimatorIsVisible)
{
    body->GetGameObject().Activate();
    Renderer* renderer =
        static_cast<Renderer*>(AddComponent(body->GetGameObject(), MeshRenderer::GetClassTypeRecord()));
    animator->SetCullingMode(Animator::kCullingPose);
    animator->TrackRenderers();
    ASSERT_EQ(animator->GetCullingRenderers().size(), 1u);
    EXPECT_EQ(animator->GetCullingRenderers()[0], renderer->GetInstanceID());
    // Not registered with any scene yet.
    EXPECT_FALSE(animator->IsVisible());
    Object::InvokeEvent(renderer, 0);
    EXPECT_TRUE(animator->IsVisible());
    Object::InvokeEvent(renderer, 1);
    EXPECT_FALSE(animator->IsVisible());
    // The only visible renderer goes: the list forgets it and the animator is invisible.
    Object::InvokeEvent(renderer, 0);
    DestroyObjectImmediateChecked(renderer, true);
    EXPECT_TRUE(animator->GetCullingRenderers().empty());
    EXPECT_FALSE(animator->IsVisible());
    // Other kinds mean nothing here.
    animator->SetVisible(true);
    Object::InvokeEvent(animator, 7);
    EXPECT_TRUE(animator->IsVisible());
}

// TrackRenderers runs while there is no renderer at all. The one added later to the animator's own
// object is picked up without a second call.
TEST_F(AnimatorBindTest, AnAddedRendererIsTracked)
{
    animator->SetCullingMode(Animator::kCullingAll);
    animator->TrackRenderers();
    EXPECT_TRUE(animator->GetCullingRenderers().empty());
    AddComponent(root->GetGameObject(), MeshRenderer::GetClassTypeRecord());
    EXPECT_EQ(animator->GetCullingRenderers().size(), 1u);
}
} // namespace

namespace
{
// The animator binds no clips of its own here, so a change of the clip travels in two steps: from
// the clip's users to the controller, and from there to the animator.
TEST_F(AnimatorBindTest, AClipsChangeReachesTheAnimatorThroughItsControllerUntilTheControllerGoes)
{
    AnimationClip* walk = MakeClip("Walk");
    AnimationClip* gone = MakeClip("Gone");
    AnimatorController* controller = MakeController({walk, gone});
    // Taken out of assets before it is destroyed, so TearDown does not free it again. The
    // controller still lists the clip, which is the situation RebuildClipLinks has to handle.
    assets.erase(std::find(assets.begin(), assets.end(), gone));
    Object::DestroyAndFree(gone);
    animator->SetRuntimeAnimatorController(controller);
    animator->SetAvatar(MakeAvatar(false));
    animator->Rebind();
    ASSERT_TRUE(animator->IsBound());
    // The deleted clip is skipped: only the walk is linked.
    controller->RebuildClipLinks();
    EXPECT_EQ(controller->GetClipLinks().GetCount(), 1);
    EXPECT_EQ(walk->GetUsers().GetCount(), 1);

    ObjectLinkList::SendMessageToAll(walk->GetUsers(), kOnDidModifyMotion);
    EXPECT_EQ(animator->GetAvatarRuntime().generic.bindings, nullptr);

    animator->Rebind();
    ASSERT_TRUE(animator->IsBound());
    assets.erase(std::find(assets.begin(), assets.end(), controller));
    // With one controller and no further clips the clip set is borrowed from the controller, so
    // bindings that outlived it would point into freed memory. Destroying it therefore has to
    // clear them, and to leave the clip's list of users as well.
    Object::DestroyAndFree(controller);
    EXPECT_EQ(animator->GetAvatarRuntime().generic.bindings, nullptr);
    EXPECT_EQ(walk->GetUsers().GetCount(), 0);
}
} // namespace

namespace
{
// Registering a property needs a reader and a writer; this test looks at renderer bookkeeping and
// not at values, so the pair does nothing.
float ReadNoTint(Object*)
{
    return 0.0f;
}
void WriteNoTint(Object*, float)
{
}

// Deactivation has to clear the custom properties of the renderers that material curves animate,
// or they would keep the last animated look. The animator finds them through its list of animated
// renderers, which is filled at bind time and emptied here.
TEST_F(AnimatorBindTest, DeactivatingReleasesTheMaterialOverridesOfTheAnimatedRenderers)
{
    // A material curve on Body's renderer, bound through a binder of the renderer kind.
    InitializeAnimationModule();
    GenericPropertyBinding binder;
    binder.RegisterProperty("material._Tint", &BuiltinValueTypes::Float, &ReadNoTint, &WriteNoTint);
    // The binder is registered for MeshRenderer under custom type 22. Creating the binding below
    // by name has to find it, which the assertion on tint.customType checks.
    GetAnimationBindingRegistry()->RegisterBinding(MeshRenderer::GetClassTypeRecord(), 22, &binder);
    body->GetGameObject().Activate();
    Renderer* renderer =
        static_cast<Renderer*>(AddComponent(body->GetGameObject(), MeshRenderer::GetClassTypeRecord()));
    // The seventh constant, 0.5, is the value of the tint binding, which is pushed after the three
    // positions and takes a single value.
    AnimationClip* clip = MakeClip("Tint", {0, 1, 0, -0.2f, 0, 0, 0.5f});
    GenericBinding tint;
    GetAnimationBindingCache()->CreateGenericBinding("Body", MeshRenderer::GetClassTypeRecord(), 0,
                                                     "material._Tint", false, tint);
    ASSERT_EQ(tint.customType, 22);
    tint.path = PathHash("Body");
    clip->m_ClipBindingConstant.genericBindings.push_back(tint);
    animator->SetRuntimeAnimatorController(MakeController({clip}));
    animator->SetAvatar(MakeAvatar(false));
    animator->Rebind();
    ASSERT_TRUE(animator->IsBound());
    ASSERT_EQ(animator->GetAnimatedRenderers().size(), 1u);
    EXPECT_EQ(animator->GetAnimatedRenderers()[0], renderer->GetInstanceID());
    // Asking for the writable properties makes the renderer have some, so that finding null after
    // deactivation means they were released.
    renderer->GetWritableCustomProperties();
    ASSERT_NE(renderer->GetCustomProperties(), nullptr);

    root->GetGameObject().SetActive(false);
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);
    EXPECT_TRUE(animator->GetAnimatedRenderers().empty());
    // Comes after the bindings are gone through deactivation and before the local binder goes out
    // of scope.
    CleanupAnimationModule();
}
} // namespace

namespace
{
// An object-reference property of a renderer: reads what it holds, records what it is given.
class HeldReferenceBinding final : public IAnimationBinding
{
public:
    int32_t held = 0;
    // Mutable because WriteReference is const in the interface, yet has to leave a trace for the
    // test to read.
    mutable int32_t written = 0;
    float ReadValue(const BoundCurve&) const override { return 0.0f; }
    void WriteValue(const BoundCurve&, float) const override {}
    void WriteReference(const BoundCurve&, int32_t instanceID) const override { written = instanceID; }
    int32_t ReadReference(const BoundCurve&) const override { return held; }
    // Matches no name: the test fills in its GenericBinding by hand and does not look the property
    // up.
    bool MatchAttribute(const core::string&, bool, GenericBinding&) const override { return false; }
    const TypeRecord* ResolveValueType(Object*, const GenericBinding&) const override
    {
        return Object::GetClassTypeRecord();
    }
    core::string PathForAttributeName(const char*) const override { return core::string(); }
    core::string BoundPropertyPath() const override { return core::string(); }
};

// The binder reports 1234 while the animator binds and 5678 afterwards. WriteDefaultValues has to
// write 1234, the object captured at bind time, and not what the property holds when it is called.
TEST_F(AnimatorBindTest, DefaultValuesGiveBoundObjectReferencesBackTheirBindTimeObjects)
{
    InitializeAnimationModule();
    HeldReferenceBinding binder;
    GetAnimationBindingRegistry()->RegisterBinding(MeshRenderer::GetClassTypeRecord(), 22, &binder);
    body->GetGameObject().Activate();
    AddComponent(body->GetGameObject(), MeshRenderer::GetClassTypeRecord());
    binder.held = 1234;
    AnimationClip* clip = MakeClip("Swap", {0, 1, 0, -0.2f, 0, 0, 0});
    GenericBinding reference;
    reference.path = PathHash("Body");
    reference.attribute = 77;
    reference.typeID = MeshRenderer::GetClassTypeRecord()->persistentTypeID;
    reference.customType = 22;
    // Marks the curve as an object reference, so it ends up in properties.references and is
    // written through WriteReference and not as a float.
    reference.isPPtrCurve = 1;
    clip->m_ClipBindingConstant.genericBindings.push_back(reference);
    animator->SetRuntimeAnimatorController(MakeController({clip}));
    animator->SetAvatar(MakeAvatar(false));
    animator->Rebind();
    ASSERT_TRUE(animator->IsBound());
    ASSERT_EQ(Generic().properties.references.size(), 1u);
    ASSERT_NE(Generic().properties.references[0].boundType, 0);

    binder.held = 5678;
    animator->WriteDefaultValues();
    EXPECT_EQ(binder.written, 1234);
    // Clears the bindings while the binder is still alive and registered; it is a local and goes
    // at the end of this test.
    animator->ClearBindings();
    CleanupAnimationModule();
}
} // namespace

namespace
{
// CheckOutput rebinds when the tree behind an output has changed its topology since the last bind,
// and otherwise leaves the bindings alone. The test tells the two apart by the address of the
// bindings and by the clip count: 1 for the controller's Walk, then 2 once Run joins.
TEST_F(AnimatorBindTest, AnOutputsCheckRebindsATreeWhoseTopologyChanged)
{
    AnimatorController* controller = MakeController({MakeClip("Walk")});
    animator->SetRuntimeAnimatorController(controller);
    animator->SetAvatar(MakeAvatar(false));
    ASSERT_TRUE(animator->IsBound());
    ASSERT_EQ(animator->GetOutputs().size(), 1u) << "the own output";
    EXPECT_EQ(animator->GetBindingContext().clipEntryCount, 1u);

    // A script's tree through a playable of another kind, played at its input 0.
    PlayableGraph* graph = PlayableGraph::Create();
    AnimationPlayableOutput* output = graph->CreateOutput<AnimationPlayableOutput>("Script");
    Playable* passThrough = graph->CreatePlayable<Playable>(kPlayableKindGeneric);
    AnimationMixerPlayable* mixer = graph->CreatePlayable<AnimationMixerPlayable>();
    AnimationClipPlayable* run = graph->CreatePlayable<AnimationClipPlayable>();
    run->SetClip(MakeClip("Run"));
    // The inputs are made before something is connected to them. The last argument of Connect is
    // the input port, 0 here and 1 for the clip added to the mixer near the end.
    passThrough->SetInputCount(1);
    ASSERT_EQ(Playable::Connect(mixer, passThrough, 0, 0), ConnectResult::kConnected);
    output->SetSourcePlayable(passThrough);
    output->SetSourceInputPort(0);
    output->SetTarget(animator);
    ASSERT_EQ(animator->GetOutputs().size(), 2u);
    ASSERT_TRUE(animator->IsBound());
    const AnimatorGenericBindings* bound = animator->GetAvatarRuntime().generic.bindings;
    EXPECT_EQ(animator->GetBindingContext().clipEntryCount, 1u) << "the empty mixer plays no clip";
    EXPECT_FALSE(mixer->HasTopologyChanged()) << "binding settles the trees";

    animator->CheckOutput(passThrough, 0);
    EXPECT_EQ(animator->GetAvatarRuntime().generic.bindings, bound) << "nothing changed: nothing rebound";
    ASSERT_EQ(animator->GetControllerPlayables().size(), 1u);
    EXPECT_EQ(animator->GetControllerPlayables()[0], animator->GetControllerPlayable());

    // A clip joins the script's tree: its bindings come from both outputs' clips.
    mixer->SetInputCount(1);
    ASSERT_EQ(Playable::Connect(run, mixer, 0, 0), ConnectResult::kConnected);
    ASSERT_TRUE(mixer->HasTopologyChanged());
    animator->CheckOutput(passThrough, 0);
    EXPECT_EQ(animator->GetBindingContext().clipEntryCount, 2u);
    EXPECT_NE(animator->GetAvatarRuntime().generic.release, nullptr) << "two outputs: an own clip set";
    EXPECT_EQ(controller->GetDependents().GetCount(), 2)
        << "the controller is linked as the animator's own and as an asset its tree plays";
    EXPECT_TRUE(run->isBound);
    EXPECT_FALSE(mixer->HasTopologyChanged());

    // A port past the pass-through's inputs reaches no tree; an inactive object is not checked.
    mixer->SetInputCount(2);
    ASSERT_EQ(Playable::Connect(graph->CreatePlayable<AnimationClipPlayable>(), mixer, 0, 1),
              ConnectResult::kConnected);
    ASSERT_TRUE(mixer->HasTopologyChanged());
    // Fetched again because the rebind after Run joined may have replaced the object the old
    // pointer referred to.
    bound = animator->GetAvatarRuntime().generic.bindings;
    animator->CheckOutput(passThrough, 1);
    EXPECT_EQ(animator->GetAvatarRuntime().generic.bindings, bound);
    // The mixer still reports a change, so the check would rebind if the object were active. The
    // flag staying set afterwards means the change is not lost.
    root->GetGameObject().Deactivate(0);
    animator->CheckOutput(passThrough, 0);
    EXPECT_EQ(animator->GetAvatarRuntime().generic.bindings, nullptr) << "not rebound while inactive";
    EXPECT_TRUE(mixer->HasTopologyChanged());
    PlayableGraph::Destroy(graph);
}
// The pose step reads the world pose for an avatar skeleton's root node (and the human passes); a
// script may move the animator between the steps, so it must see where the animator stands then.
TEST_F(AnimatorBindTest, ThePoseStepSeesTheAnimatorWhereItStandsAfterTheStateStep)
{
    for (bool hierarchy : {true, false})
    {
        SCOPED_TRACE(hierarchy);
        AnimationClip* clip = MakeClip("Walk");
        animator->SetAvatar(MakeAvatar(false));
        animator->SetHasTransformHierarchy(hierarchy);
        animator->SetBoundClips(&clip, 1);
        PlayableGraph* graph = PlayableGraph::Create();
        AnimationPlayableOutput* output = graph->CreateOutput<AnimationPlayableOutput>("Script");
        AnimationClipPlayable* playable = graph->CreatePlayable<AnimationClipPlayable>();
        playable->SetClip(clip);
        output->SetSourcePlayable(playable);
        output->SetTarget(animator);
        // A whole evaluation first, so that the animator is bound and its memory exists before the
        // steps are called directly.
        graph->EvaluateNow(0.1);
        ASSERT_TRUE(animator->IsBound());
        ASSERT_TRUE(animator->PoseStepReadsWorldPose());

        PlayableOutput* const outputs[] = {output};
        Animator::StateStep(outputs, 1);
        root->SetLocalPosition(Vector3f(7, 0, -2));
        // A unit quaternion, since 0.36 and 0.64 add up to 1, so it can be compared component by
        // component without normalizing.
        root->SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
        Animator::PoseStep(outputs, 1);
        const xform& pose = animator->GetAvatarRuntime().memory->m_AvatarX;
        EXPECT_NEAR(pose.t.x, 7.0f, 1e-5f);
        EXPECT_NEAR(pose.t.z, -2.0f, 1e-5f);
        EXPECT_NEAR(pose.q.y, 0.6f, 1e-5f);
        EXPECT_NEAR(pose.q.w, 0.8f, 1e-5f);

        // The graph goes before the bindings are cleared, and the root returns to its origin, so
        // the second turn starts from the same place as the first.
        PlayableGraph::Destroy(graph);
        animator->ClearBindings();
        root->SetLocalPosition(Vector3f(0, 0, 0));
        root->SetLocalRotation(Quaternionf(0, 0, 0, 1));
    }
    // Without an avatar nothing in the pose step reads it.
    animator->SetAvatar(nullptr);
    animator->SetHasTransformHierarchy(true);
    animator->Rebind();
    ASSERT_TRUE(animator->IsBound());
    EXPECT_FALSE(animator->PoseStepReadsWorldPose());
    animator->ClearBindings();
}

} // namespace

