/*
 * Checks how animation curves are matched to transforms and to slots in a value array, from path
 * hashing to the scan for changed values. The fixture supplies a chain of three transforms and a
 * two-node skeleton; the tests collect bindings from them, assign slots, read defaults and compare
 * them. One rule runs through the slot tests: a curve uses up a slot of its value type even when
 * nothing matches it, so later curves keep their places. What a test allocates by hand it also
 * frees, while the fixture removes the transforms.
 */
#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Binding/AnimatorBindingSupport.h"
#include "Runtime/Animation/Kinevra/Clip/TransformAttribute.h"
#include "Runtime/Animation/Tests/KinevraValueTestSupport.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kinevra;
using kinevra_test::CountingAllocator;
using kinevra_test::MakeValueConstant;

namespace
{
uint32_t PathHashOf(const char* path)
{
    return ComputeCRC32(path, std::strlen(path));
}

// A root A with child B and grandchild C, and a skeleton that knows B/C as node 1.
class AnimatorBindingTest : public ::testing::Test
{
protected:
    // B is not in the skeleton, so tests can tell a transform with a node from one without. Node 0
    // carries hash 0, the root's path hash. The skeleton only points at the fixture's arrays,
    // which must stay in place while it is used.
    void SetUp() override
    {
        a = Make("A", nullptr);
        b = Make("B", a);
        c = Make("C", b);
        nodes[1].m_ParentId = 0;
        ids[0] = 0;
        ids[1] = PathHashOf("B/C");
        skeleton.m_Count = 2;
        skeleton.m_Node = nodes;
        skeleton.m_ID = ids;
    }
    // Destroying A's game object takes its children along, so a test may destroy B or C itself but
    // must leave A alive for this call.
    void TearDown() override { DestroyObjectImmediateChecked(&a->GetGameObject(), true); }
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

    Transform* a = nullptr;
    Transform* b = nullptr;
    Transform* c = nullptr;
    Node nodes[2];
    uint32_t ids[2];
    Skeleton skeleton;
};

TEST_F(AnimatorBindingTest, PathsLeaveOutTheRootsOwnName)
{
    dynamic_array<TransformBindingEntry> entries(kMemTempAlloc);
    CollectTransformBindings(*a, 0xFFFFFFFFu, entries, nullptr, &skeleton, true);
    // Entries come parent first: A, B, C. A matches node 0 through hash 0, C matches node 1, and B
    // has no node and gets -1.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].pathHash, 0u);
    EXPECT_EQ(entries[1].pathHash, PathHashOf("B"));
    EXPECT_EQ(entries[2].pathHash, PathHashOf("B/C"));
    EXPECT_EQ(entries[2].transform, c);
    EXPECT_EQ(entries[0].skeletonIndex, 0);
    EXPECT_EQ(entries[1].skeletonIndex, -1);
    EXPECT_EQ(entries[2].skeletonIndex, 1);

    // Without the skeleton the index is the hash's place in the avatar's name array.
    const uint32_t names[] = {PathHashOf("B"), PathHashOf("X")};
    // B stands at place 0 of the two names. The root's hash 0 is not among them, so A now gets -1
    // although the skeleton gave it 0.
    AvatarConstant avatar;
    avatar.m_SkeletonNameIDCount = 2;
    avatar.m_SkeletonNameIDArray = const_cast<uint32_t*>(names);
    entries.clear();
    CollectTransformBindings(*a, 0xFFFFFFFFu, entries, &avatar, nullptr, false);
    EXPECT_EQ(entries[0].skeletonIndex, -1);
    EXPECT_EQ(entries[1].skeletonIndex, 0);
    EXPECT_EQ(entries[2].skeletonIndex, -1);
}

TEST_F(AnimatorBindingTest, BindingMemoryComesBackWhole)
{
    CountingAllocator allocator;
    ValueArrayConstant* constant = MakeValueConstant({kPositionType, kQuaternionType, kFloatType}, allocator);
    // Counted after the constant is made, because that comes from the same allocator and is still
    // alive when the counts are compared.
    const size_t before = allocator.LiveCount();
    AnimatorBindingMemory* memory = CreateBindingMemory(a, *constant, 3, &skeleton, allocator);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->owner, a);
    EXPECT_EQ(memory->constant->m_Count, 3u);
    EXPECT_EQ(memory->values->m_PositionCount, 1u);
    EXPECT_EQ(memory->values->m_FloatCount, 1u);
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        EXPECT_EQ(memory->nodeSlots[i].position, kUnboundValue);
    DestroyBindingMemory(memory, allocator);
    DestroyBindingMemory(nullptr, allocator);
    EXPECT_EQ(allocator.LiveCount(), before);

    Skeleton empty;
    memory = CreateBindingMemory(a, *constant, 3, &empty, allocator);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->nodeSlots, nullptr);
    DestroyBindingMemory(memory, allocator);
    DestroyValueArrayConstant(constant, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
}

TEST_F(AnimatorBindingTest, UnmatchedBindingsStillTakeTheirSlot)
{
    Node three[3];
    three[1].m_ParentId = 0;
    three[2].m_ParentId = 0;
    uint32_t names[3] = {0, PathHashOf("B"), PathHashOf("B/C")};
    Skeleton bones;
    bones.m_Count = 3;
    bones.m_Node = three;
    bones.m_ID = names;
    // Each value type counts its own slots. Positions: Gone takes 0, B/C takes 1. Rotation and
    // Euler share the quaternion slots: B takes 0, B/C takes 1. The scale of B takes scale slot 0,
    // and the last curve, with attribute 0, changes none of the slots checked below.
    const TransformCurveBinding curves[] = {
        {PathHashOf("Gone"), kTransformAttributePosition}, {PathHashOf("B"), kTransformAttributeRotation},
        {PathHashOf("B/C"), kTransformAttributePosition},  {PathHashOf("B/C"), kTransformAttributeEuler},
        {PathHashOf("B"), kTransformAttributeScale},       {PathHashOf("B"), 0},
    };
    BoneValueBinding slots[3];
    AssignNodeSlots(curves, &bones, 6, nullptr, nullptr, false, slots);
    EXPECT_EQ(slots[1].quaternion, 0u);
    EXPECT_EQ(slots[1].scale, 0u);
    EXPECT_EQ(slots[1].position, kUnboundValue);
    // The unmatched first position took slot 0.
    EXPECT_EQ(slots[2].position, 1u);
    EXPECT_EQ(slots[2].quaternion, 1u);
    EXPECT_EQ(slots[0].position, kUnboundValue);

    // Through the transform entries: index -1 skips the binding but not its slot.
    const TransformBindingEntry entries[] = {{0, a, 0}, {PathHashOf("B"), b, 1}, {PathHashOf("B/C"), c, 2}};
    // One index per curve into the entries. Curve 3, the Euler curve of B/C, has -1 here, so node
    // 2 keeps an unbound quaternion although the same curve gave it slot 1 above.
    const int32_t indices[] = {-1, 1, 2, -1, 1, 1};
    BoneValueBinding viaEntries[3];
    AssignNodeSlots(curves, nullptr, 6, indices, entries, true, viaEntries);
    EXPECT_EQ(viaEntries[2].position, 1u);
    EXPECT_EQ(viaEntries[2].quaternion, kUnboundValue);
    EXPECT_EQ(viaEntries[1].quaternion, 0u);
    AssignNodeSlots(curves, &bones, 6, nullptr, nullptr, false, nullptr);
}

TEST_F(AnimatorBindingTest, DestroyedObjectsAreForgottenInEveryList)
{
    GameObject* target = &b->GetGameObject();
    GameObject* other = &c->GetGameObject();
    GenericBoundObjects generic;
    // Every list gets the surviving object first and the destroyed one second, so the checks can
    // tell clearing one entry from clearing the list.
    for (dynamic_array<BoundCurve>* list : {&generic.floats, &generic.references, &generic.integers})
    {
        BoundCurve curve;
        curve.targetObject = target;
        list->push_back(curve);
        curve.targetObject = other;
        list->push_back(curve);
    }
    AvatarBoundObjects avatar;
    avatar.transforms.push_back(c);
    avatar.transforms.push_back(a);
    avatar.objects.push_back(AvatarBoundObjects::Entry{other, 0});
    TrackBoundObjects(generic);
    TrackBoundObjects(generic);
    TrackBoundObjects(avatar);

    // C goes with its game object: every list forgets it, the others stay.
    DestroyObjectImmediateChecked(other, true);
    for (dynamic_array<BoundCurve>* list : {&generic.floats, &generic.references, &generic.integers})
    {
        EXPECT_EQ((*list)[0].targetObject, target);
        EXPECT_EQ((*list)[1].targetObject, nullptr);
    }
    EXPECT_EQ(avatar.transforms[0], nullptr);
    EXPECT_EQ(avatar.transforms[1], a);
    EXPECT_EQ(avatar.objects[0].object, nullptr);
    // Untracking skips what is gone; tracked twice was registered once, so once removed nothing is left.
    UntrackBoundObjects(generic);
    UntrackBoundObjects(avatar);
    DestroyObjectImmediateChecked(target, true);
    // Had a registration been left, destroying the target would have set this pointer to null, as
    // it did for C. The pointer is only compared here, since its object is gone.
    EXPECT_EQ(generic.floats[0].targetObject, target);
}

TEST_F(AnimatorBindingTest, DefaultsComeFromTransformsOrTheDefaultPose)
{
    b->SetLocalPosition(Vector3f(1, 2, 3));
    c->SetLocalScale(Vector3f(2, 2, 2));
    const float h = std::sqrt(0.5f);
    c->SetLocalRotation(Quaternionf(0, h, 0, h));
    CountingAllocator allocator;
    ValueArrayConstant* constant = MakeValueConstant(
        {kPositionType, kPositionType, kQuaternionType, kQuaternionType, kScaleType, kFloatType}, allocator);
    ValueArray* values = CreateValueArray(*constant, allocator);
    // Marks position slot 1 with 9s. The curve for X has no transform, so the marks must survive
    // the first read.
    values->m_PositionValues[1] = float3(9, 9, 9);

    const TransformCurveBinding curves[] = {{PathHashOf("B"), kTransformAttributePosition},
                                            {PathHashOf("X"), kTransformAttributePosition},
                                            {PathHashOf("B/C"), kTransformAttributeEuler},
                                            {PathHashOf("B/C"), kTransformAttributeScale}};
    Transform* const transforms[] = {b, nullptr, c, c};
    GameObject* host = &b->GetGameObject();
    BoundCurve active;
    active.boundType = animation_binding::kBoundGameObjectActive;
    active.targetObject = host;
    host->SetActive(false);
    AnimatorBindingView view;
    view.transformCurves = curves;
    view.transforms = transforms;
    view.transformCount = 4;
    view.floatCurves = &active;
    view.floatCount = 1;
    ReadDefaultValues(view, *values, true);
    EXPECT_EQ(values->m_PositionValues[0].y, 2.0f);
    // The missing transform still used its slot.
    EXPECT_EQ(values->m_PositionValues[1].x, 9.0f);
    // The Euler curve fills a quaternion slot, and the value stored is the rotation itself rather
    // than angles.
    EXPECT_FLOAT_EQ(values->m_QuaternionValues[0].y, h);
    EXPECT_EQ(values->m_ScaleValues[0].z, 2.0f);
    EXPECT_EQ(values->m_FloatValues[0], 0.0f);

    // From the avatar's default pose through the node slots.
    xform pose[2];
    pose[1].t = float3(4, 5, 6);
    SkeletonPose defaultPose;
    defaultPose.m_Count = 2;
    defaultPose.m_X = pose;
    AvatarConstant avatarConstant;
    avatarConstant.m_AvatarSkeleton = &skeleton;
    avatarConstant.m_AvatarSkeletonPose = &defaultPose;
    BoneValueBinding slots[2];
    // Node 1 feeds position slot 1, so its pose translation (4, 5, 6) replaces the 9s. No node
    // refers to slot 0, so the 2 read from B stays. The false passed below selects the pose even
    // though the view still holds transforms.
    slots[1].position = 1;
    view.avatar = &avatarConstant;
    view.nodeSlots = slots;
    ReadDefaultValues(view, *values, false);
    EXPECT_EQ(values->m_PositionValues[1].y, 5.0f);
    EXPECT_EQ(values->m_PositionValues[0].y, 2.0f);
    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST_F(AnimatorBindingTest, TheChangeScanFindsOnePastTheLastChangedBinding)
{
    b->SetLocalPosition(Vector3f(1, 2, 3));
    const TransformCurveBinding curves[] = {{PathHashOf("B"), kTransformAttributePosition},
                                            {PathHashOf("B/C"), kTransformAttributeRotation},
                                            {PathHashOf("B/C"), kTransformAttributeEuler},
                                            {PathHashOf("B"), kTransformAttributeScale}};
    Transform* const transforms[] = {b, c, c, b};
    AnimatorBindingView view;
    view.transformCurves = curves;
    view.transforms = transforms;
    view.transformCount = 4;
    // Defaults as the transforms hold them, within 1e-5.
    std::vector<float> defaults = {1, 2, 3.000005f, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1};
    // The 13 floats lie in curve order: position at 0 to 2, quaternion at 3 to 6, Euler angles at
    // 7 to 9, scale at 10 to 12. The 3.000005 is off by half the tolerance and counts as
    // unchanged.
    EXPECT_EQ(FindLastChangedBinding(view, defaults.data(), 0, true), 0u);
    // The third argument is a floor for the result: with nothing changed, passing 2 returns 2.
    EXPECT_EQ(FindLastChangedBinding(view, defaults.data(), 2, true), 2u);
    // A quarter turn about Y shows in the rotation and in the Euler degrees.
    const float h = std::sqrt(0.5f);
    c->SetLocalRotation(Quaternionf(0, h, 0, h));
    // Curves 1 and 2 both read C's rotation; the last of them has index 2, so the result is 3.
    EXPECT_EQ(FindLastChangedBinding(view, defaults.data(), 0, true), 3u);
    defaults[4] = h, defaults[6] = h, defaults[8] = 90.0f;
    EXPECT_EQ(FindLastChangedBinding(view, defaults.data(), 0, true), 0u);
    b->SetLocalScale(Vector3f(1, 1, 1.5f));
    // Curve 3, the scale of B, differs, so the result is 3 + 1 = 4, above the floor of 1.
    EXPECT_EQ(FindLastChangedBinding(view, defaults.data(), 1, true), 4u);

    // Without transforms the avatar's default pose is read; Euler angles stay in radians there.
    const float sine = 0.5f, cosine = std::sqrt(0.75f);
    xform pose[2];
    // Sine 0.5 and cosine sqrt(0.75) belong to 30 degrees, the half angle, so node 1 is turned 60
    // degrees about Y, or 1.0471976 radians.
    pose[1].q = float4(0, sine, 0, cosine);
    SkeletonPose defaultPose;
    defaultPose.m_Count = 2;
    defaultPose.m_X = pose;
    AvatarConstant avatarConstant;
    avatarConstant.m_AvatarSkeleton = &skeleton;
    avatarConstant.m_AvatarSkeletonPose = &defaultPose;
    view.avatar = &avatarConstant;
    // B has no skeleton node: its bindings are skipped though their defaults differ.
    std::vector<float> poseDefaults = {7, 7, 7, 0, sine, 0, cosine, 0, 1.0471976f, 0, 7, 7, 7};
    EXPECT_EQ(FindLastChangedBinding(view, poseDefaults.data(), 0, false), 0u);
    // The same angle in degrees no longer matches the radians of the pose, so curve 2 differs and
    // the result is 3.
    poseDefaults[8] = 60.0f;
    EXPECT_EQ(FindLastChangedBinding(view, poseDefaults.data(), 0, false), 3u);
}
} // namespace
