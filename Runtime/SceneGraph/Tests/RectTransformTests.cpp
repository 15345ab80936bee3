/*
 * Builds small trees of rect transforms and checks how anchors, pivot, size delta and anchored
 * position turn into a rect and a local position, and back again. MakeRect gives each game object
 * a recorder before its rect transform, so a test can count the dimension messages sent by
 * attaching, resizing or a growing parent. The expected rects follow from two rules: the size is
 * the anchor span times the parent size plus the size delta, and the rect starts at minus pivot
 * times size.
 */
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Tests/TransformTestSupport.h"
#include "Runtime/SceneGraph/Transform/RectTransform.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// Counts "OnRectTransformDimensionsChange" per game object.
class DimensionsRecorder : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(DimensionsRecorder, Component)
public:
    DimensionsRecorder(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    // Runs as the class initializer named in the registration below. The cast in the callback
    // relies on the handler being registered under this class's own type record.
    static void InitializeClass()
    {
        GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnRectTransformDimensionsChange,
                                                  [](Object* receiver, int, MessageData&)
                                                  { ++static_cast<DimensionsRecorder*>(receiver)->count; });
    }
    int count = 0;
};
PLIMO_REGISTER_CLASS(DimensionsRecorder, 900150, .initializer = &DimensionsRecorder::InitializeClass);

namespace
{
// Turns a rect into x, y, width, height, so one assertion compares all four and a failure prints
// them together.
std::vector<float> R(const Rectf& r)
{
    return {r.x, r.y, r.width, r.height};
}

class RectTransformTest : public TransformFixture
{
protected:
    // A game object with a recorder first and a rect transform attached after it.
    RectTransform* MakeRect(const char* name, Transform* parent, DimensionsRecorder** recorder = nullptr)
    {
        GameObject* go = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        go->SetName(name);
        DimensionsRecorder* r = static_cast<DimensionsRecorder*>(
            Object::CreateObjectOfType(DimensionsRecorder::GetClassTypeRecord(), 0, kMemBaseObject));
        // The recorder must be in place before the rect transform is attached; added later, it
        // would miss the message that attaching sends.
        go->AddComponentInternal(r);
        RectTransform* rt = static_cast<RectTransform*>(
            Object::CreateObjectOfType(RectTransform::GetClassTypeRecord(), 0, kMemBaseObject));
        rt->ResetDefaults();
        if (parent != nullptr)
        {
            // Links both directions by hand, the child's parent link and the parent's child list,
            // before the transform is attached to its game object. The parent's hierarchy is
            // dissolved once its list of children has changed.
            rt->SetParentLinkInternal(parent);
            parent->AppendChildForClone(rt);
            parent->DissolveTransformHierarchy();
        }
        go->AddComponentAtFront(rt);
        // Only a transform without a parent goes into the root list; a child is reached through
        // its parent.
        if (parent == nullptr)
            m_Roots.push_back(rt);
        if (recorder != nullptr)
            *recorder = r;
        return rt;
    }
};

TEST_F(RectTransformTest, DefaultsUnderAParentRectAndOneNotification)
{
    RectTransform* parent = MakeRect("Parent", nullptr);
    // Size 100 x 100 with a centred pivot: the rect starts at -0.5 * 100 = -50 on both axes.
    EXPECT_EQ(R(parent->GetRect()), (std::vector<float>{-50, -50, 100, 100}));
    DimensionsRecorder* recorder = nullptr;
    RectTransform* child = MakeRect("Child", parent, &recorder);
    EXPECT_EQ(R(child->GetRect()), (std::vector<float>{-50, -50, 100, 100}));
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(recorder->count, 1);
}

TEST_F(RectTransformTest, StretchedAnchorsFillTheParent)
{
    RectTransform* parent = MakeRect("Parent", nullptr);
    parent->SetPivot(Vector2f(0, 0));
    parent->SetSizeDelta(Vector2f(200, 100));
    ASSERT_EQ(R(parent->GetRect()), (std::vector<float>{0, 0, 200, 100}));
    RectTransform* child = MakeRect("Child", parent);
    child->SetAnchorMin(Vector2f(0, 0));
    child->SetAnchorMax(Vector2f(1, 1));
    child->SetSizeDelta(Vector2f(0, 0));
    // The anchors span the whole parent, so the size is 200 x 100 plus a delta of 0. The child's
    // own pivot is still centred, which puts the rect's start at (-100, -50) and the pivot at
    // (100, 50) in the parent's space.
    EXPECT_EQ(R(child->GetRect()), (std::vector<float>{-100, -50, 200, 100}));
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(100, 50, 0));

    // Growing the parent reaches the child and announces it there.
    DimensionsRecorder* recorder = child->GetGameObject().QueryComponent<DimensionsRecorder>();
    // The setters above may already have raised the count, so only the difference from here on is
    // checked.
    const int before = recorder->count;
    parent->SetSizeDelta(Vector2f(300, 100));
    EXPECT_EQ(child->GetRect().width, 300.0f);
    EXPECT_EQ(recorder->count, before + 1);
}

TEST_F(RectTransformTest, MovingTheTransformWritesBackTheAnchoredPosition)
{
    RectTransform* parent = MakeRect("Parent", nullptr);
    RectTransform* child = MakeRect("Child", parent);
    ActivateTree(parent);
    child->SetAnchoredPosition(Vector2f(5, 6));
    const Rectf rect = child->GetRect();
    child->SetLocalPosition(child->GetLocalPosition() + Vector3f(10, 0, 0));
    // The move of 10 along x is added to the anchored position, 5 + 10 = 15, while y and the size
    // stay as they were.
    EXPECT_EQ(child->GetAnchoredPosition(), Vector2f(15, 6));
    EXPECT_EQ(child->GetRect().width, rect.width);
    EXPECT_EQ(child->GetRect().height, rect.height);
}

TEST_F(RectTransformTest, SettersIgnoreRoundingNoise)
{
    DimensionsRecorder* recorder = nullptr;
    RectTransform* rt = MakeRect("R", nullptr, &recorder);
    const int before = recorder->count;
    float nudged = 100.0f;
    uint32_t bits;
    std::memcpy(&bits, &nudged, 4);
    // Adding one to the bit pattern gives the next float above 100, about 100.0000076. The setter
    // must treat it as unchanged: it neither stores the value nor sends a message, while 101 does
    // both.
    ++bits;
    std::memcpy(&nudged, &bits, 4);
    rt->SetSizeDelta(Vector2f(nudged, 100));
    EXPECT_EQ(rt->GetSizeDelta(), Vector2f(100, 100));
    EXPECT_EQ(recorder->count, before);
    rt->SetSizeDelta(Vector2f(101, 100));
    EXPECT_EQ(recorder->count, before + 1);
}

TEST(ApproximatelyEqualULPTest, Cases)
{
    // Zero and minus zero count as equal although their bit patterns are far apart. 1.0000001f is
    // one step above 1, within the allowed 10, while 1.001f is more than 8000 steps away. Opposite
    // signs are not close at any such distance.
    struct Case
    {
        float a, b;
        int32_t distance;
        bool equal;
    } cases[] = {{1.0f, 1.0f, 0, true},
                 {0.0f, -0.0f, 10, true},
                 {1.0f, -1.0f, 10, false},
                 {1.0f, 1.0000001f, 10, true},
                 {1.0f, 1.001f, 10, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ApproximatelyEqualULP(Vector2f(c.a, 0), Vector2f(c.b, 0), c.distance), c.equal)
            << c.a << " " << c.b;
}

TEST_F(RectTransformTest, UnderAPlainTransformTheRectIsAnchoredAtTheOrigin)
{
    Transform* plain = Make("Plain");
    RectTransform* rt = MakeRect("R", plain);
    rt->SetAnchoredPosition(Vector2f(12, -4));
    // A plain transform has no rect to anchor to, so the anchored position becomes the local x and
    // y unchanged.
    EXPECT_EQ(rt->GetLocalPosition(), Vector3f(12, -4, 0));
}

TEST_F(RectTransformTest, ReparentingWithWorldPositionKeptKeepsPlaceAndSize)
{
    RectTransform* from = MakeRect("From", nullptr);
    RectTransform* to = MakeRect("To", nullptr);
    to->SetAnchoredPosition(Vector2f(40, 10));
    to->SetSizeDelta(Vector2f(300, 200));
    RectTransform* child = MakeRect("Child", from);
    child->SetAnchorMin(Vector2f(0, 0));
    child->SetAnchorMax(Vector2f(1, 1));
    child->SetSizeDelta(Vector2f(0, 0));
    child->SetAnchoredPosition(Vector2f(5, 5));
    const Vector3f world = child->GetPosition();
    ASSERT_EQ(R(child->GetRect()), (std::vector<float>{-50, -50, 100, 100}));

    // Stretched over the new parent it would grow to 300 x 200 and move to its centre.
    ASSERT_TRUE(child->SetParent(to, true));
    EXPECT_EQ(child->GetPosition(), world);
    EXPECT_EQ(R(child->GetRect()), (std::vector<float>{-50, -50, 100, 100}));
    // The anchors still span the new parent, so the delta has to absorb the difference in size:
    // 100 - 300 = -200 and 100 - 200 = -100.
    EXPECT_EQ(child->GetSizeDelta(), Vector2f(-200, -100));
}

TEST_F(RectTransformTest, ReplacingATransformKeepsItsLocalPosition)
{
    // Covers no parent, a plain parent and a rect parent in turn. The default rect parent is
    // centred on its pivot, so all three give the same anchored position.
    for (int parentKind = 0; parentKind < 3; ++parentKind)
    {
        SCOPED_TRACE(parentKind);
        Transform* parent = parentKind == 0   ? nullptr
                            : parentKind == 1 ? Make("Plain")
                                              : static_cast<Transform*>(MakeRect("Rect", nullptr));
        Transform* old = Make("Replaced", parent);
        old->SetLocalPosition(Vector3f(4, 5, 6));
        core::string error;
        Component* added =
            AddComponent(old->GetGameObject(), RectTransform::GetClassTypeRecord(), nullptr, &error);
        ASSERT_NE(added, nullptr) << error.c_str();
        // The new component takes the place of the old transform, so the root list must not keep
        // the old pointer. Where the old one is not in the list, this changes nothing.
        std::replace(m_Roots.begin(), m_Roots.end(), old, static_cast<Transform*>(added));
        RectTransform* rect = static_cast<RectTransform*>(added);
        EXPECT_EQ(rect->GetParent(), parent);
        EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(4, 5));
        EXPECT_EQ(rect->GetLocalPosition(), Vector3f(4, 5, 6));
    }
}

TEST_F(RectTransformTest, BindingAnimatesOnlyDepth)
{
    RectTransformPropertyBinding binding;
    RectTransform* rt = MakeRect("R", nullptr);
    rt->SetAnchoredPosition(Vector2f(3, 4));
    BoundCurve bound;
    bound.targetObject = rt;
    binding.WriteValue(bound, 7.0f);
    // Only z takes the written value; x and y still come from the anchored position.
    EXPECT_EQ(rt->GetLocalPosition(), Vector3f(3, 4, 7));
    EXPECT_EQ(binding.ReadValue(bound), 7.0f);
    // A target that is no rect transform reads as 0 instead of failing.
    bound.targetObject = Make("Plain");
    EXPECT_EQ(binding.ReadValue(bound), 0.0f);

    GenericBinding out;
    EXPECT_TRUE(binding.MatchAttribute(core::string("m_LocalPosition.z"), false, out));
    EXPECT_NE(binding.ResolveValueType(rt, out), nullptr);
    // The right name is refused when it is asked for as a reference, and other names are refused
    // as plain values. A binding left by a failed match must not resolve to a type.
    for (const auto& [name, reference] : {std::pair<const char*, bool>{"m_LocalPosition.z", true},
                                          {"m_LocalPosition.x", false},
                                          {"m_AnchoredPosition", false}})
    {
        GenericBinding none;
        EXPECT_FALSE(binding.MatchAttribute(core::string(name), reference, none)) << name;
        EXPECT_EQ(binding.ResolveValueType(rt, none), nullptr);
    }
    EXPECT_STREQ(binding.PathForAttributeName("m_LocalPosition.z").c_str(), "m_LocalPosition.z");
    EXPECT_STREQ(binding.PathForAttributeName("m_LocalScale.z").c_str(), "");
}
} // namespace
