/*
 * Tests how the curves of several legacy states are mixed into one transform. The fixture creates
 * states with constant clips, binds one property to the transform and packs both into the inputs
 * that the blending functions take. The usual path builds a cache of the blending states and
 * blends from it; when the cache cannot be built, the general path works from the inputs alone.
 * Additive states are applied in a separate step after the blend. The last test covers writing
 * plain float and boolean fields.
 */
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/LegacyPoseBlending.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace
{
// A transform driven by states of constant clips: one bound property, each state's curve of it.
class LegacyBlendFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameObject* go = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        go->SetName("Blended");
        transform = static_cast<Transform*>(AddComponent(*go, Transform::GetClassTypeRecord()));
    }
    void TearDown() override
    {
        // States go before their clips, because a clip keeps a list of the states that use it.
        states.clear();
        DestroyObjectImmediateChecked(&transform->GetGameObject(), true);
        for (AnimationClip* clip : clips)
            Object::DestroyAndFree(clip);
    }

    // The new state's index in states is the one that SetPosition and SetRotation expect. It
    // matches the index in clips as long as neither list is cleared on its own.
    AnimationState& AddState(int layer, float weight, int blendMode = 0)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
        clips.push_back(clip);
        states.push_back(std::make_unique<AnimationState>());
        AnimationState& state = *states.back();
        state.Init("S", clip, kWrapLoop, false, 0);
        state.SetEnabled(true, 0);
        state.layer = layer;
        state.weight = weight;
        state.blendMode = blendMode;
        curvePointers.push_back(nullptr);
        state.curves = &curvePointers.back();
        return state;
    }
    // Gives the state a constant position (first key at 0 is zero, so additive states add the value).
    void SetPosition(size_t index, const Vector3f& value)
    {
        Vector3Curve curve;
        curve.curve.AddKey(Keyframe<Vector3f>(0, Vector3f(0, 0, 0)));
        curve.curve.AddKey(Keyframe<Vector3f>(0.5f, value));
        curve.curve.AddKey(Keyframe<Vector3f>(1, value));
        clips[index]->m_PositionCurves.push_back(curve);
        // At 0.75 the curve is between two equal keys, so sampling yields exactly the value. The
        // key at 0 serves just as the reference that an additive state subtracts.
        states[index]->wrappedTime = 0.75f;
        Bind(LegacyBoundProperty::kLocalPosition);
    }
    void SetRotation(size_t index, const Quaternionf& value)
    {
        // Both keys are equal, so the state's wrapped time does not matter and is left alone.
        QuaternionCurve curve;
        curve.curve.AddKey(Keyframe<Quaternionf>(0, value));
        curve.curve.AddKey(Keyframe<Quaternionf>(1, value));
        clips[index]->m_RotationCurves.push_back(curve);
        Bind(LegacyBoundProperty::kLocalRotation);
    }
    void Bind(int kind)
    {
        // There is a single property, so the last call decides what is bound. A test therefore
        // uses positions or rotations, not both.
        property.kind = kind;
        property.target = transform;
    }
    // The curve arrays are taken once every state's clip has its curve (push_back may move them).
    LegacyPoseInputs Inputs()
    {
        // The result points into raw and property, so it is valid until the next call or until the
        // states change.
        raw.clear();
        for (size_t i = 0; i < states.size(); ++i)
        {
            AnimationClip& clip = *clips[i];
            curvePointers[i] = !clip.m_PositionCurves.empty() ? static_cast<const void*>(&clip.m_PositionCurves[0])
                               : !clip.m_RotationCurves.empty() ? static_cast<const void*>(&clip.m_RotationCurves[0])
                                                                : nullptr;
            states[i]->curves = &curvePointers[i];
            raw.push_back(states[i].get());
        }
        return {raw.data(), static_cast<int>(raw.size()), &property, 1};
    }
    Vector3f SampleCachedPosition()
    {
        LegacyPoseInputs inputs = Inputs();
        LegacyActiveStateCache cache;
        EXPECT_TRUE(BuildLegacyActiveCache(inputs, cache));
        BlendLegacyPoseCached(inputs, cache);
        return transform->GetLocalPosition();
    }

    Transform* transform = nullptr;
    std::vector<AnimationClip*> clips;
    std::vector<std::unique_ptr<AnimationState>> states;
    // A deque, because push_back leaves the addresses of existing elements unchanged and the
    // states hold pointers to these entries.
    std::deque<const void*> curvePointers;
    std::vector<AnimationState*> raw;
    LegacyBoundProperty property;
};
} // namespace

TEST_F(LegacyBlendFixture, LayerWeightsFillHigherLayersFirstThenNormalise)
{
    struct Case
    {
        std::vector<std::pair<int, float>> layerAndWeight;
        std::vector<float> expected;
    };
    // Higher layers take their share first and lower ones divide what is left. In the last case
    // layer 2 takes 0.6 and leaves 0.4, layer 1 takes 0.5 of that, 0.2, and layer 0 gets the
    // remaining 0.2. Within a layer whose weights exceed 1 they are scaled down: 0.5 and 1.5 add
    // up to 2 and become 0.25 and 0.75. A total below 1 is scaled up, so a lone 0.3 becomes 1.
    const Case cases[] = {
        {{{0, 0.3f}}, {1}},
        {{{0, 0.5f}, {0, 1.5f}}, {0.25f, 0.75f}},
        {{{2, 1}, {0, 1}}, {1, 0}},
        {{{2, 0.6f}, {0, 1}}, {0.6f, 0.4f}},
        {{{2, 0.6f}, {1, 0.5f}, {0, 1}}, {0.6f, 0.2f, 0.2f}},
    };
    for (const Case& c : cases)
    {
        // Drops the states of the previous case, while their clips wait for TearDown. The indices
        // of states and clips no longer match from here on, which is harmless since just layers
        // and weights are used.
        states.clear();
        for (const auto& [layer, weight] : c.layerAndWeight)
            AddState(layer, weight);
        std::vector<AnimationState*> list;
        for (auto& s : states)
            list.push_back(s.get());
        std::vector<float> weights(list.size());
        const bool included[3] = {true, true, true};
        LegacyLayerWeights(list.data(), static_cast<int>(list.size()), included, weights.data());
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(c.expected[i], weights[i], 1e-6) << "case with " << list.size() << " states, state " << i;
    }
}

TEST_F(LegacyBlendFixture, SingleLightStateAppliesItsFullPose)
{
    AddState(0, 0.3f);
    SetPosition(0, Vector3f(2, 4, 6));
    const Vector3f p = SampleCachedPosition();
    // The weight 0.3 is normalised to 1, so the x position is 2 and not 0.6.
    EXPECT_FLOAT_EQ(2, p.x);
    EXPECT_FLOAT_EQ(6, p.z);
}

TEST_F(LegacyBlendFixture, OppositeQuaternionsOfOneRotationBlendToIt)
{
    const Quaternionf q = Normalize(Quaternionf(0, 0.3826834f, 0, 0.9238795f));
    AddState(0, 0.5f);
    AddState(0, 0.5f);
    SetRotation(0, q);
    // q and -q describe the same rotation, but a plain weighted sum would be 0.5q - 0.5q = 0. The
    // blend has to flip one of them to the other's side first.
    SetRotation(1, -q);
    LegacyPoseInputs inputs = Inputs();
    LegacyActiveStateCache cache;
    ASSERT_TRUE(BuildLegacyActiveCache(inputs, cache));
    BlendLegacyPoseCached(inputs, cache);
    const Quaternionf r = transform->GetLocalRotation();
    // Either sign of the result is the right rotation, hence the absolute value.
    EXPECT_NEAR(1, std::fabs(Dot(r, q)), 1e-5);
}

TEST_F(LegacyBlendFixture, MoreThanThirtyTwoStatesTakeTheGeneralPathWithTheSameResult)
{
    for (int i = 0; i < 33; ++i)
    {
        AddState(0, 1);
        // All 33 states share a layer with weight 1, so each counts 1/33. Sixteen of them have x =
        // 1, which gives 16/33.
        SetPosition(static_cast<size_t>(i), Vector3f(i < 16 ? 1.0f : 0.0f, 0, 0));
    }
    LegacyPoseInputs inputs = Inputs();
    LegacyActiveStateCache cache;
    EXPECT_FALSE(BuildLegacyActiveCache(inputs, cache));
    BlendLegacyPoseGeneral(inputs);
    EXPECT_NEAR(16.0f / 33.0f, transform->GetLocalPosition().x, 1e-5);

    // Thirty-two blending states followed by one that does not blend give up as well.
    states.back()->weight = 0;
    inputs = Inputs();
    EXPECT_FALSE(BuildLegacyActiveCache(inputs, cache));
    // Thirty-two alone fit.
    inputs.stateCount = 32;
    EXPECT_TRUE(BuildLegacyActiveCache(inputs, cache));
    EXPECT_EQ(32, cache.count);
    // The mask has one bit for each cached state, and 32 states fill it completely.
    EXPECT_EQ(0xffffffffu, property.activeStateMask);
}

TEST_F(LegacyBlendFixture, AdditiveStateAddsItsDifferenceAtMostOnce)
{
    AddState(0, 1);
    AddState(0, 2, 1);
    SetPosition(0, Vector3f(1, 0, 0));
    SetPosition(1, Vector3f(0, 3, 0));
    LegacyPoseInputs inputs = Inputs();
    LegacyActiveStateCache cache;
    ASSERT_TRUE(BuildLegacyActiveCache(inputs, cache));
    // The additive state is left out of the cache, so the cached blend sees just the base state.
    EXPECT_EQ(1, cache.count);
    BlendLegacyPoseCached(inputs, cache);
    // Must follow the blend, which writes the base position that this call adds to.
    AddLegacyAdditivePose(inputs);
    const Vector3f p = transform->GetLocalPosition();
    EXPECT_FLOAT_EQ(1, p.x);
    // The weight of 2 is limited to 1: the difference of 3 is added once, giving 3 and not 6.
    EXPECT_FLOAT_EQ(3, p.y);
}

TEST(LegacyWriteFloat, FieldsTakeTheValueAndBooleansItsDistanceFromZero)
{
    struct Fields
    {
        float f = 0;
        uint8_t b = 0;
    } fields;
    LegacyBoundProperty floatProperty;
    floatProperty.kind = LegacyBoundProperty::kFloatField;
    floatProperty.property = &fields.f;
    WriteLegacyFloat(floatProperty, 2.5f);
    EXPECT_FLOAT_EQ(2.5f, fields.f);

    LegacyBoundProperty boolProperty;
    boolProperty.kind = LegacyBoundProperty::kBoolField;
    boolProperty.property = &fields.b;
    // The limit lies between 0.0009 and 0.0011 on both sides of zero, so small noise in a curve
    // reads as false and a negative value can read as true.
    const std::pair<float, uint8_t> cases[] = {{0.0005f, 0}, {0.0011f, 1}, {-0.0011f, 1}, {-0.0009f, 0}};
    for (const auto& [value, expected] : cases)
    {
        WriteLegacyFloat(boolProperty, value);
        EXPECT_EQ(expected, fields.b) << value;
    }
}
