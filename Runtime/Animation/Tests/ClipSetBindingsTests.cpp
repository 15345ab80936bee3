/*
 * Checks how BuildClipSetBindings merges the generic bindings of several clips into one sorted
 * list of values and maps each value back to a curve of each clip. Tests add clips with AddClip,
 * call Build once they are complete, then read the shared lists from bindings and the per-clip
 * maps through Entry. A binding takes as many curves as it has components, in the order the clip
 * lists them, and -1 marks a value the clip does not drive. The fixture owns both the clips and
 * the result and releases the result first.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipSetBindings.h"
#include "Runtime/Animation/Kinevra/Values/ValueNameTable.h"
#include "Runtime/Animation/Tests/ClipTestSupport.h"
#include "Runtime/Animation/Tests/KinevraCountingAllocator.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace kinevra;

// Attributes as the tests use them: 1 is a position (three curves), 2 a quaternion (four), 3 a
// scale (three) and 4 Euler angles (three).
GenericBinding OnTransformAt(uint32_t path, uint32_t attribute, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.typeID = Transform::GetClassTypeRecord()->persistentTypeID;
    binding.customType = customType;
    return binding;
}

// The path is the same for all, so these bindings differ only by attribute, class and custom type.
GenericBinding FloatProperty(uint32_t attribute, int32_t typeID = 23, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = 7;
    binding.attribute = attribute;
    binding.typeID = typeID;
    binding.customType = customType;
    return binding;
}

// Clips made as the loader leaves them: animated (dense) curves first, then the constant curves.
struct ClipSetBindingsTest : ::testing::Test
{
    kinevra_test::CountingAllocator allocator;
    std::vector<AnimationClip*> clips;
    ClipSetBindings* bindings = nullptr;

    // The live count is checked while the clips still exist. That works because their data comes
    // from their own allocators, so only the bindings count here.
    ~ClipSetBindingsTest() override
    {
        DestroyClipSetBindings(bindings, allocator);
        EXPECT_EQ(allocator.LiveCount(), 0u);
        for (AnimationClip* clip : clips)
            Object::DestroyAndFree(clip);
    }

    // Returns the muscle constant so that a test can still change it before Build reads it.
    ClipMuscleConstant* AddClip(const char* name, uint32_t animated, const std::vector<float>& constants,
                                const std::vector<GenericBinding>& genericBindings)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
        clip->SetName(name);
        memory::Allocator& clipAllocator = clip->GetAllocator();
        ClipMuscleConstant* muscle = CreateClipMuscleConstant(clipAllocator);
        // One dense frame of zeros is enough: being in the dense part is what makes a curve
        // animated, whatever its values.
        muscle->m_Clip.Set(clip_test::MakeClip(clipAllocator, 0, {}, animated, 1, 1, 0,
                                               std::vector<float>(animated, 0.0f), constants));
        clip->SetMuscleClip(muscle, 4096);
        for (const GenericBinding& binding : genericBindings)
            clip->m_ClipBindingConstant.genericBindings.push_back(binding);
        clips.push_back(clip);
        return muscle;
    }

    void Build() { bindings = BuildClipSetBindings(clips.data(), clips.size(), allocator); }
    const AnimationClipSetEntry& Entry(size_t i) const { return bindings->clipSet->clips[i]; }
};

TEST_F(ClipSetBindingsTest, ConstantTransformsAreListedOnlyWhileEveryClipAgrees)
{
    // The second case differs from 1 by about half a millionth and still counts as equal; a
    // difference of 0.01 does not.
    struct Case
    {
        float secondX;
        bool varying;
    } cases[] = {{1.0f, false}, {1.0000005f, false}, {1.01f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.secondX);
        AddClip("A", 0, {1, 2, 3}, {OnTransformAt(5, 1)});
        AddClip("B", 0, {c.secondX, 2, 3}, {OnTransformAt(5, 1)});
        Build();
        ASSERT_NE(bindings, nullptr);
        ASSERT_EQ(bindings->transformBindingCount, 1u);
        EXPECT_EQ(bindings->varyingTransformCount, c.varying ? 1u : 0u);
        // A constant position stores its three components. The value expected below is exactly
        // clip A's 1.0, also when B's differs slightly.
        ASSERT_EQ(bindings->constantValueCount, c.varying ? 0u : 3u);
        if (!c.varying)
            EXPECT_EQ(bindings->constantValues[0], 1.0f);
        // Both clips read curve 0 for the one position.
        EXPECT_EQ(Entry(0).bindings.positions[0], 0);
        EXPECT_EQ(Entry(1).bindings.positions[0], 0);
        DestroyClipSetBindings(bindings, allocator);
        // Without this the fixture's destructor would destroy the last case's bindings a second
        // time.
        bindings = nullptr;
        for (AnimationClip* clip : clips)
            Object::DestroyAndFree(clip);
        clips.clear();
    }
}

TEST_F(ClipSetBindingsTest, AnimatedCurveMakesItsBindingVaryingAndCountsTheVaryingEnd)
{
    // Clip A animates the position (curves 0..2) and holds a constant scale; clip B holds the position
    // constant.
    AddClip("A", 3, {1, 1, 1}, {OnTransformAt(5, 1), OnTransformAt(5, 3)});
    AddClip("B", 0, {0, 0, 0}, {OnTransformAt(5, 1)});
    Build();
    ASSERT_NE(bindings, nullptr);
    ASSERT_EQ(bindings->transformBindingCount, 2u);
    EXPECT_EQ(bindings->transformBindings[0].attribute, 1u);
    // One clip animating the position is enough to make it vary. The scale stays constant although
    // clip B does not bind it at all.
    EXPECT_EQ(bindings->varyingTransformCount, 1u);
    EXPECT_EQ(bindings->constantValueCount, 3u);
    // Counts up to the end of the last varying curve: the position ends at curve 2, giving 3. The
    // constant scale on curves 3 to 5 adds nothing.
    EXPECT_EQ(Entry(0).boundValueCount, 3u);
    EXPECT_EQ(Entry(0).bindings.scales[0], 3);
    EXPECT_EQ(Entry(1).bindings.scales[0], -1);
}

TEST_F(ClipSetBindingsTest, EulerAndQuaternionRotationsOfOnePathShareARotationIndex)
{
    AddClip("Quaternion", 4, {}, {OnTransformAt(9, 2)});
    // The position takes curves 0 to 2, so the Euler angles begin at curve 3.
    AddClip("Euler", 3 + 3, {}, {OnTransformAt(4, 1), OnTransformAt(9, 4, 13)});
    Build();
    ASSERT_NE(bindings, nullptr);
    // Positions sort before rotations whatever the clip order.
    ASSERT_EQ(bindings->transformBindingCount, 2u);
    EXPECT_EQ(bindings->transformBindings[0].attribute, 1u);
    // One position and one rotation: the two ways of storing path 9's rotation share a single
    // value.
    EXPECT_EQ(bindings->clipSet->valueConstant->m_Count, 2u);
    const ClipValueBindings& quaternion = Entry(0).bindings;
    const ClipValueBindings& euler = Entry(1).bindings;
    // Each clip fills only the map of the form it stores, so the other map holds -1 at the same
    // index. Custom type 13 comes out as rotation order 3, while the quaternion clip keeps 0.
    EXPECT_EQ(quaternion.quaternions[0], 0);
    EXPECT_EQ(quaternion.eulers[0], -1);
    EXPECT_EQ(quaternion.eulerOrders[0], 0);
    EXPECT_EQ(euler.quaternions[0], -1);
    EXPECT_EQ(euler.eulers[0], 3);
    EXPECT_EQ(euler.eulerOrders[0], 3);
}

TEST_F(ClipSetBindingsTest, SortOrderAndValueLayout)
{
    const int32_t renderer = 137;
    GenericBinding reference = FloatProperty(300, renderer);
    // This flag sends the binding to the reference list, where its value is an integer and not a
    // float.
    reference.isPPtrCurve = 1;
    AddClip("A", 3 + 4 + 3 + 3 + 1 + 1 + 1, {},
            {OnTransformAt(20, 3), OnTransformAt(30, 2), OnTransformAt(10, 1), OnTransformAt(5, 1),
             FloatProperty(200, renderer), FloatProperty(100, 23), reference});
    Build();
    ASSERT_NE(bindings, nullptr);
    // The kind comes before the path: both positions, then the rotation at 30, then the scale at
    // 20.
    const uint32_t paths[] = {5, 10, 30, 20};
    ASSERT_EQ(bindings->transformBindingCount, 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(bindings->transformBindings[i].path, paths[i]);
    // Other classes by class ID first.
    ASSERT_EQ(bindings->floatBindingCount, 2u);
    EXPECT_EQ(bindings->floatBindings[0].attribute, 100u);
    EXPECT_EQ(bindings->floatBindings[1].attribute, 200u);
    ASSERT_EQ(bindings->referenceBindingCount, 1u);

    const ValueArrayConstant& constant = *bindings->clipSet->valueConstant;
    // m_Index starts again at 0 for each type, so it indexes that type's own map and not the whole
    // array.
    const ValueConstant expected[] = {{100, kFloatType, 0}, {200, kFloatType, 1}, {300, kInt32Type, 0},
                                      {5, kPositionType, 0},  {10, kPositionType, 1}, {30, kQuaternionType, 0},
                                      {20, kScaleType, 0}};
    ASSERT_EQ(constant.m_Count, 7u);
    for (uint32_t i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(constant.m_ValueArray[i].m_ID, expected[i].m_ID);
        EXPECT_EQ(constant.m_ValueArray[i].m_Type, expected[i].m_Type);
        EXPECT_EQ(constant.m_ValueArray[i].m_Index, expected[i].m_Index);
    }
    // The clip's own curve order: scale 0..2, rotation 3..6, positions 7..9 and 10..12, then the floats.
    const ClipValueBindings& map = Entry(0).bindings;
    // Maps follow the sorted order, not the clip's. Path 5 sorts first but was listed after path
    // 10, so positions[0] is curve 10.
    EXPECT_EQ(map.positions[0], 10);
    EXPECT_EQ(map.positions[1], 7);
    EXPECT_EQ(map.quaternions[0], 3);
    EXPECT_EQ(map.scales[0], 0);
    EXPECT_EQ(map.floats[0], 14);
    EXPECT_EQ(map.floats[1], 13);
    EXPECT_EQ(map.ints[0], 15);
    // No clip here binds the gravity weight.
    EXPECT_EQ(bindings->clipSet->gravityWeightIndex, -1);
}

TEST_F(ClipSetBindingsTest, HumanMuscleCurvesTakeNoFloatButTheirCurve)
{
    const int32_t animator = Animator::GetClassTypeRecord()->persistentTypeID;
    // The first binding, custom type 8, gets no float value but still uses up curve 0. The other
    // two therefore read curves 1 and 2.
    AddClip("Muscles", 3, {}, {FloatProperty(11, animator, 8), FloatProperty(12, animator, 0), FloatProperty(13)});
    Build();
    ASSERT_NE(bindings, nullptr);
    ASSERT_EQ(bindings->floatBindingCount, 2u);
    // The animator's own parameter curve (class 95) sorts after class 23.
    EXPECT_EQ(Entry(0).bindings.floats[0], 2);
    EXPECT_EQ(Entry(0).bindings.floats[1], 1);
}

TEST_F(ClipSetBindingsTest, GravityWeightAndRootMotionComeFromTheClips)
{
    ClipMuscleConstant* muscle = AddClip("Root", 2, {}, {FloatProperty(GetValueNameID(kValueNameGravityWeight)),
                                                         FloatProperty(1)});
    // Has to be set before Build, which reads the index array for root motion.
    muscle->m_IndexArray[8] = 40;
    Build();
    ASSERT_NE(bindings, nullptr);
    // Floats of one class sort by their attribute as a signed number.
    const int32_t gravity = static_cast<int32_t>(GetValueNameID(kValueNameGravityWeight));
    // The other float has attribute 1, so the gravity weight comes first exactly when its signed
    // ID is below 1.
    EXPECT_EQ(bindings->clipSet->gravityWeightIndex, gravity < 1 ? 0 : 1);
    EXPECT_TRUE(bindings->clipSet->flags & kClipSetHasRootMotion);
    // The root-motion curves reach past the generic bindings.
    EXPECT_EQ(Entry(0).boundValueCount, 41u);
    EXPECT_EQ(bindings->clipSet->clipSetKind, 4);
}

TEST_F(ClipSetBindingsTest, ClipsWithoutCurvesGetAnEmptyEntry)
{
    AnimationClip* bare = static_cast<AnimationClip*>(
        Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clips.push_back(bare);
    clips.push_back(nullptr);
    AddClip("A", 3, {}, {OnTransformAt(1, 1)});
    Build();
    // Takes the null entry out before the destructor walks the vector. The built set keeps its own
    // three entries, so indices still match the order at Build.
    clips.erase(clips.begin() + 1);
    ASSERT_NE(bindings, nullptr);
    ASSERT_EQ(bindings->clipSet->clipCount, 3u);
    EXPECT_EQ(Entry(0).clip, bare);
    // A clip without a muscle clip gets no maps at all, so check the pointer before indexing.
    EXPECT_EQ(Entry(0).bindings.positions, nullptr);
    EXPECT_EQ(Entry(0).boundValueCount, 0u);
    EXPECT_EQ(Entry(1).clip, nullptr);
    EXPECT_EQ(Entry(2).bindings.positions[0], 0);
    EXPECT_FALSE(bindings->clipSet->flags & kClipSetHasRootMotion);
}

TEST_F(ClipSetBindingsTest, BindingsPastTheClipsValuesStayUnmapped)
{
    // Must exist before Build, which logs the error.
    LogCapture log;
    // Four values, but bindings of 3 + 4 + 1 components.
    AddClip("Short", 4, {}, {OnTransformAt(1, 1), OnTransformAt(1, 2), FloatProperty(5)});
    AddClip("Whole", 1, {}, {FloatProperty(5)});
    Build();
    ASSERT_NE(bindings, nullptr);
    const ClipValueBindings& map = Entry(0).bindings;
    EXPECT_EQ(map.positions[0], 0);
    // The rotation would need curves 3 to 6 and only curve 3 exists. No other clip binds it, so
    // there is no quaternion map. The float does have a slot, because Whole binds it, and holds -1
    // here.
    EXPECT_EQ(map.quaternions, nullptr);
    EXPECT_EQ(map.floats[0], -1);
    EXPECT_EQ(Entry(0).boundValueCount, 3u);
    EXPECT_EQ(Entry(1).bindings.floats[0], 0);
    // Two bindings did not fit, yet the clip is reported once.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_NE(log.Entries()[0].message.find("'Short'"), std::string::npos);
    EXPECT_EQ(log.Entries()[0].mode, kLogModeError);
}
} // namespace
