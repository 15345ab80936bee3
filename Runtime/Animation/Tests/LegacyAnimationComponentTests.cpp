/*
 * Tests the legacy Animation component from its list of clips to the transforms and fields it
 * moves. Clips marked as legacy become states; playing, cross-fading or queuing changes which
 * states run, and an update at a given clock time samples them and writes the result to the bound
 * properties. The fixture supplies a small hierarchy and a clock the tests set by hand, so
 * expected poses follow from the clip lengths. Further tests cover the binding of curves to
 * properties, the exchange of state records for networking, culling by renderer visibility and the
 * limits set by mixing transforms.
 */
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/LegacyMaterialBinding.h"
#include "Runtime/Animation/Legacy/LegacyTypeTreeCache.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Modules/IAnimationStateNetworkProvider.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/ComponentTransfer.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// A component of no class the legacy binding knows itself, with one animatable float.
class LegacyFieldProbe : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(LegacyFieldProbe, Component)
public:
    LegacyFieldProbe(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    // The name under which the field is transferred is the one a curve has to give as its
    // attribute to reach it.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(intensity);
    }

    // Lies outside the 0 to 4 range of the curve used on it, so an untouched probe can be told
    // from an animated one.
    float intensity = 7;
};

PLIMO_IMPLEMENT_OBJECT_SERIALIZE(LegacyFieldProbe)
PLIMO_REGISTER_CLASS(LegacyFieldProbe, 900771);

namespace
{
// Kept at file scope so that the clock's lambda can read it without capturing anything.
double s_LegacyTestNow = 0;

// A game object "Root" with a child "Arm", an Animation component on the root and legacy clips that
// move a path from 0 to 1 along x over their length.
class LegacyComponentFixture : public ::testing::Test
{
protected:
    // The clock is in place before the component exists, so everything the component does runs on
    // test time.
    void SetUp() override
    {
        s_LegacyTestNow = 0;
        GameTimeSource clock;
        clock.currentTime = [] { return s_LegacyTestNow; };
        SetGameTimeSource(clock);
        root = NewTransform("Root", nullptr);
        arm = NewTransform("Arm", root);
        animation = static_cast<Animation*>(AddComponent(root->GetGameObject(), Animation::GetClassTypeRecord()));
    }
    // The hierarchy goes first, since the component on it still refers to the clips, and the clips
    // are freed after it. The clock is put back last so that later tests do not read this one.
    void TearDown() override
    {
        DestroyObjectImmediateChecked(&root->GetGameObject(), true);
        for (AnimationClip* clip : clips)
            Object::DestroyAndFree(clip);
        SetGameTimeSource(GameTimeSource());
    }
    // Moves the game clock and updates the component at the new time.
    void UpdateAt(double now)
    {
        // The clock moves before the update, so code that reads the clock and code that uses the
        // argument agree on the time.
        s_LegacyTestNow = now;
        animation->UpdateAnimation(now);
    }
    // Makes a game object with a Transform; a null parent leaves it as a root, which the caller
    // then has to destroy.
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
    // Adds a clip to the component's list without building states. An empty path means the
    // component's own object, and wrap mode 0 leaves the choice to the component. The clip is also
    // kept in clips, which TearDown frees.
    AnimationClip* AddClip(const char* name, float length, int32_t wrapMode = 0, const char* path = "",
                           bool legacy = true)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
        clip->SetName(name);
        clip->m_Legacy = legacy;
        clip->m_WrapMode = wrapMode;
        Vector3Curve curve;
        curve.path = path;
        curve.curve.AddKey(Keyframe<Vector3f>(0, Vector3f(0, 0, 0)));
        curve.curve.AddKey(Keyframe<Vector3f>(length, Vector3f(1, 0, 0)));
        clip->m_PositionCurves.push_back(curve);
        clips.push_back(clip);
        animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
        return clip;
    }
    // The name must belong to a usable clip in the list, because the result is dereferenced
    // unchecked. The lookup builds the states when there are none yet, so most tests need no call
    // to BuildStates.
    AnimationState& State(const char* name) { return *animation->FindState(name); }

    Transform* root = nullptr;
    Transform* arm = nullptr;
    Animation* animation = nullptr;
    std::vector<AnimationClip*> clips;
};
} // namespace

TEST_F(LegacyComponentFixture, StatesComeFromLegacyClipsWithTheComponentsWrapModeAsDefault)
{
    // Set before the build, because the states take over this mode when their clip has none of its
    // own.
    animation->m_WrapMode = kWrapPingPong;
    AddClip("Inherits", 1, 0);
    AddClip("Loops", 1, kWrapLoop);
    LogCapture log;
    AddClip("Stepped", 1, 0, "", false);
    animation->BuildStates();
    ASSERT_EQ(2, animation->GetStateCount());
    EXPECT_EQ(kWrapPingPong, State("Inherits").GetWrapMode());
    EXPECT_EQ(kWrapLoop, State("Loops").GetWrapMode());
    EXPECT_EQ(nullptr, animation->FindState("Stepped"));
    // The lookups above found states in place and did not build again, so there is one warning
    // from the one build.
    EXPECT_EQ(1, log.Count("The AnimationClip 'Stepped' used by the Animation component 'Root' must be marked as Legacy."));
}

TEST_F(LegacyComponentFixture, OnlyNonLegacyClipsBuildNothingAndStayOutOfTheLists)
{
    LogCapture log;
    AddClip("Stepped", 1, 0, "", false);
    animation->BuildStates();
    animation->BuildStates();
    EXPECT_EQ(0, animation->GetStateCount());
    // Without states the build runs again, and warns again each time.
    EXPECT_EQ(2, log.Count("The AnimationClip 'Stepped' used by the Animation component 'Root' must be marked as Legacy."));
}

// Fades of 0.001 and 0.0011 seconds lie on either side of the limit; the limit itself still counts
// as instant.
TEST_F(LegacyComponentFixture, CrossFadeIsInstantUpToAThousandthOfASecond)
{
    struct Case
    {
        float fade;
        bool fades;
    };
    // Each row fades to a state of its own, so the second starts with one the first has not
    // touched.
    AddClip("A", 1, kWrapLoop);
    AddClip("B0", 1, kWrapLoop);
    AddClip("B1", 1, kWrapLoop);
    for (const Case c : {Case{0.001f, false}, Case{0.0011f, true}})
    {
        AnimationState& a = State("A");
        // The instant change of the first row stops A, so it has to be started again for the
        // second.
        animation->Play(a, Animation::kStopSameLayer);
        AnimationState& b = State(c.fades ? "B1" : "B0");
        // Starting from 0 makes the outcomes differ: an instant change sets the weight to 1 at
        // once, while a fade leaves it at 0 until an update moves it.
        b.weight = 0;
        animation->CrossFade(b, c.fade, Animation::kStopSameLayer, true);
        EXPECT_EQ(c.fades, b.IsFading()) << c.fade;
        EXPECT_EQ(c.fades, a.IsEnabled()) << c.fade;
        EXPECT_FLOAT_EQ(c.fades ? 0.0f : 1.0f, b.weight) << c.fade;
        EXPECT_FLOAT_EQ(c.fade, b.fadeOutLength);
    }
}

TEST_F(LegacyComponentFixture, QueuedPlaysWaitForOnceStatesAndForeverBehindLoops)
{
    AddClip("Once", 1, kWrapOnce);
    AddClip("Loop", 1, kWrapLoop);
    AddClip("Next", 1, kWrapOnce);
    AnimationState& once = State("Once");
    animation->Play(once, Animation::kStopSameLayer);
    // Once is still running on the same layer, so the request waits in the queue instead of
    // starting.
    animation->Play(State("Next"), Animation::kQueue);
    EXPECT_EQ(1u, animation->GetQueueLength());
    UpdateAt(0.5);
    EXPECT_EQ(1u, animation->GetQueueLength());
    // Time 1.0 is exactly the length of Once, and reaching it is enough to release the queue.
    UpdateAt(1.0);
    EXPECT_EQ(0u, animation->GetQueueLength());
    // A queued play runs on a copy of the state under a name of its own, and the copy remembers
    // the state it was made from.
    AnimationState* clone = animation->FindState("Next - Queued Clone");
    ASSERT_NE(nullptr, clone);
    EXPECT_TRUE(clone->IsEnabled());
    EXPECT_EQ("Next", clone->GetParentName());

    // Behind a looping state of its layer a queued play does not start; in mode 4 a once-state on
    // another layer holds it as well.
    animation->Play(State("Loop"), Animation::kStopAll);
    animation->PlayQueued(State("Next"), false, Animation::kStopSameLayer, 0);
    // A looping state never ends by itself, so even five lengths later the request is still
    // waiting.
    UpdateAt(5);
    EXPECT_EQ(1u, animation->GetQueueLength());
    animation->StopAll();
    AnimationState& other = State("Once");
    // Puts the blocking state on another layer than the queued one, so only a mode that looks at
    // all layers will wait for it.
    other.layer = 3;
    animation->Play(other, Animation::kStopSameLayer);
    animation->PlayQueued(State("Next"), false, Animation::kStopAll, 0);
    // Once started at 5 and is 1 long, so it still holds the queue at 5.5 and has let go of it by
    // 6.1.
    UpdateAt(5.5);
    EXPECT_EQ(1u, animation->GetQueueLength());
    UpdateAt(6.1);
    EXPECT_EQ(0u, animation->GetQueueLength());
}

TEST_F(LegacyComponentFixture, TheEndOfAPlayOnceClipStillShowsItsLastPose)
{
    AddClip("Once", 1, kWrapOnce, "Arm");
    AnimationState& once = State("Once");
    animation->Play(once, Animation::kStopSameLayer);
    UpdateAt(0.5);
    EXPECT_NEAR(0.5f, arm->GetLocalPosition().x, 1e-5);
    // The update jumps past the end at 1. The last pose has to be written before the state is
    // switched off in the same update; otherwise the arm would be left at the 0.5 of the previous
    // one.
    UpdateAt(1.2);
    EXPECT_NEAR(1.0f, arm->GetLocalPosition().x, 1e-5);
    EXPECT_FALSE(once.IsEnabled());
    EXPECT_FLOAT_EQ(0, once.weight);
}

TEST_F(LegacyComponentFixture, PlayingAStateOfAnotherComponentIsAnError)
{
    AddClip("Mine", 1);
    // A second root outside the fixture, which TearDown does not know, so the test destroys it at
    // its end.
    Transform* other = NewTransform("Other", nullptr);
    Animation* stranger = static_cast<Animation*>(AddComponent(other->GetGameObject(), Animation::GetClassTypeRecord()));
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clip->SetName("Theirs");
    clip->m_Legacy = true;
    // Handing the clip to the fixture's list gets it freed in TearDown, after the component that
    // uses it is gone.
    clips.push_back(clip);
    stranger->m_Animations.push_back(PPtr<AnimationClip>(clip));
    LogCapture log;
    animation->Play(*stranger->FindState("Theirs"), Animation::kQueue);
    // The refused state must not reach the queue either, although the call asked for queuing.
    EXPECT_EQ(0u, animation->GetQueueLength());
    EXPECT_EQ(1, log.Count("The animation state Theirs could not be played because it is not attached to the animation "
                           "component!\nYou have to provide an animation state that is attached to the same animation "
                           "component."));
    DestroyObjectImmediateChecked(&other->GetGameObject(), true);
}

// Bound properties are shared by the states of the component, and each state has its own array of
// curves with one slot per property. A slot is null when the state has no usable curve for that
// property.
TEST_F(LegacyComponentFixture, StatesShareBoundPropertiesAndSkipMissingOrKeylessCurves)
{
    AddClip("A", 1, kWrapLoop, "Arm");
    AnimationClip* b = AddClip("B", 1, kWrapLoop, "Arm");
    AnimationClip* c = AddClip("C", 1, kWrapLoop, "Missing");
    // The missing keys make the curve unusable, yet its path and property still take a place in
    // the shared list.
    Vector3Curve keyless;
    keyless.path = "Arm";
    b->m_ScaleCurves.push_back(keyless);
    // The path is left empty, so this curve aims at the root. Its last key lies at infinity, which
    // rules it out just as having no keys does.
    Vector3Curve endless;
    endless.curve.AddKey(Keyframe<Vector3f>(0, Vector3f(0, 0, 0)));
    endless.curve.AddKey(Keyframe<Vector3f>(std::numeric_limits<float>::infinity(), Vector3f(1, 1, 1)));
    c->m_ScaleCurves.push_back(endless);
    // The extra curves are added to the clips before this, because playing and sampling build the
    // states and bind them to the curves the clips have by then.
    animation->Play(State("A"), Animation::kStopSameLayer);
    animation->Sample();
    // Keys: Arm position, Arm scale, Missing position, root scale.
    ASSERT_EQ(4, animation->GetBoundPropertyCount());
    EXPECT_EQ(LegacyBoundProperty::kLocalPosition, animation->GetBoundProperty(0).kind);
    EXPECT_EQ(arm, animation->GetBoundProperty(0).target);
    EXPECT_EQ(LegacyBoundProperty::kLocalScale, animation->GetBoundProperty(1).kind);
    // A path that leads to no object keeps its place as unbound, so the slots after it do not
    // shift.
    EXPECT_EQ(LegacyBoundProperty::kUnbound, animation->GetBoundProperty(2).kind);
    EXPECT_EQ(LegacyBoundProperty::kLocalScale, animation->GetBoundProperty(3).kind);
    // The slots point into the clips' own curve lists, so adding curves to a clip after binding
    // could leave them dangling.
    EXPECT_EQ(&clips[0]->m_PositionCurves[0], State("A").curves[0]);
    EXPECT_EQ(&b->m_PositionCurves[0], State("B").curves[0]);
    EXPECT_EQ(nullptr, State("B").curves[1]);
    EXPECT_EQ(nullptr, State("C").curves[3]);
}

TEST(LegacyBindingKeyHash, XorsPathClassAndAttributeAndAvoidsTheMarkerValues)
{
    const uint32_t seed = 0x8f37154b;
    const uint32_t expected = ComputeXXHash32("Arm", 3, seed) ^ 4u ^ ComputeXXHash32("m_LocalPosition", 15, seed);
    // Hashes of 0 and 1 are reserved as markers, so a result that lands on one of them is moved to
    // 2.
    EXPECT_EQ(expected < 2 ? 2u : expected, LegacyBindingKeyHash("Arm", "m_LocalPosition"));
    EXPECT_GE(LegacyBindingKeyHash("", ""), 2u);
}

TEST_F(LegacyComponentFixture, NetworkRecordsCarryEnabledWeightAndTimeAndLeaveTheirPaddingAlone)
{
    AddClip("A", 2, kWrapLoop);
    AddClip("B", 2, kWrapLoop);
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    ASSERT_NE(nullptr, provider);
    EXPECT_EQ(2, provider->GetStateCount(*animation));
    animation->Play(State("A"), Animation::kStopSameLayer);
    UpdateAt(0.5);

    // Records follow the component's state order (sorted by layer, then name descending: B, A).
    ASSERT_EQ("B", animation->GetState(0).GetName());
    AnimationStateNetworkRecord records[2];
    // The filler makes any write to the unused bytes visible: they have to read 0xab again after
    // the call.
    std::memset(records, 0xab, sizeof(records));
    provider->GetStates(*animation, records, 2);
    // Record 1 belongs to A, the playing state, because B is sorted before it.
    EXPECT_EQ(1, records[1].enabled);
    EXPECT_FLOAT_EQ(1, records[1].weight);
    EXPECT_FLOAT_EQ(0.5f, records[1].time);
    EXPECT_EQ(0, records[0].enabled);
    for (const AnimationStateNetworkRecord& record : records)
        for (uint8_t padding : record.unused)
            EXPECT_EQ(0xab, padding);

    // Only B's record is changed; A's goes back as it was read. The fields are the enabled flag,
    // the unused bytes, the weight and the time.
    records[0] = {1, {0, 0, 0}, 0.25f, 3.0f};
    provider->SetStates(*animation, records, 2);
    AnimationState& b = State("B");
    EXPECT_TRUE(b.IsEnabled());
    EXPECT_FLOAT_EQ(0.25f, b.weight);
    EXPECT_EQ(3.0, b.time);
    // The stored time stays 3, while the looping clip of length 2 is sampled at 3 - 2 = 1.
    EXPECT_FLOAT_EQ(1, b.wrappedTime);
    // Setting the time from outside makes the state look up its place among the clip's events
    // again.
    EXPECT_EQ(AnimationState::kEventSearch, b.GetFlags() & AnimationState::kEventBits);
}

TEST(LegacyMaterialBinding, AttributesNameMaterialPropertyAndComponent)
{
    // Each row is an attribute string and what it has to be taken apart into. An index in brackets
    // picks the material and needs a dot after it; without one it is material 0. Components count
    // x, y, z, w or r, g, b, a from 0. Scale and offset share one vector with the offset in its
    // second half, so offset.y is component 3.
    struct Case
    {
        const char* attribute;
        bool binds;
        int32_t type;
        const char* property;
        int32_t component;
        int32_t materialIndex;
    } cases[] = {
        {"[1]._Color.a", true, LegacyBoundProperty::kMaterialComponent, "_Color", 3, 1},
        {"_MainTex.offset.y", true, LegacyBoundProperty::kMaterialScaleOffset, "_MainTex", 3, 0},
        {"_MainTex.scale.x", true, LegacyBoundProperty::kMaterialScaleOffset, "_MainTex", 0, 0},
        {"_Glossiness", true, LegacyBoundProperty::kMaterialFloat, "_Glossiness", 0, 0},
        {"_Color.r", true, LegacyBoundProperty::kMaterialComponent, "_Color", 0, 0},
        {"_Color.g", true, LegacyBoundProperty::kMaterialComponent, "_Color", 1, 0},
        {"_Tint.z", true, LegacyBoundProperty::kMaterialComponent, "_Tint", 2, 0},
        {"_Color.red", false, 0, "", 0, 0},
        {"_Color.q", false, 0, "", 0, 0},
        {"[2]_Color", false, 0, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        int32_t kind = 0;
        // Starts at a value no row expects, so a binding that forgets to set the index is noticed.
        int32_t index = -1;
        ASSERT_EQ(c.binds, BindLegacyMaterialAttribute(c.attribute, kind, index));
        // The outputs are compared only after a successful binding.
        if (!c.binds)
            continue;
        EXPECT_EQ(c.type, LegacyBoundProperty::MaterialKind(kind));
        // The kind packs type, property name and component into one integer. Only the low 24 bits
        // of the name ID fit, so the expected ID is cut down the same way.
        EXPECT_EQ(FastPropertyName::IDFromString(c.property) & 0xffffff, LegacyBoundProperty::MaterialNameID(kind));
        EXPECT_EQ(c.component, LegacyBoundProperty::MaterialComponent(kind));
        EXPECT_EQ(c.materialIndex, index);
    }
}

TEST_F(LegacyComponentFixture, CulledByInvisibleRenderersUntilOneComesIntoViewThenUpdatedAtOnce)
{
    SetPlayModeActive(true);
    ASSERT_TRUE(animation->GetEnabled());
    root->GetGameObject().Activate();
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(AddComponent(arm->GetGameObject(), MeshRenderer::GetClassTypeRecord()));
    // With this culling type the component is updated only while one of the renderers below it is
    // in view.
    animation->m_CullingType = 1;
    AddClip("Walk", 1, kWrapLoop, "Arm");
    animation->BuildStates();
    animation->Play(State("Walk"), Animation::kStopSameLayer);
    // The state is playing, but the renderer has not been seen yet, so the component stays
    // unlinked from the manager.
    EXPECT_FALSE(animation->IsVisible());
    EXPECT_FALSE(animation->IsLinked());

    // Moves the clock alone, without UpdateAt, so the pose checked below can only come from the
    // renderer's becoming visible.
    s_LegacyTestNow = 0.5;
    renderer->RendererBecameVisible();
    EXPECT_TRUE(animation->IsLinked());
    EXPECT_NEAR(0.5f, arm->GetLocalPosition().x, 1e-5);

    renderer->RendererBecameInvisible();
    EXPECT_FALSE(animation->IsLinked());
    // Culling type 0 animates whatever is seen.
    animation->m_CullingType = 0;
    // Writing the culling field directly does not look at the link again, so the component has to
    // be added by hand.
    animation->AddToManager();
    EXPECT_TRUE(animation->IsLinked());
    // Play mode is global and has to be switched off again for the tests that follow.
    SetPlayModeActive(false);
}

// The float field is found on the object the curve's path names, not on the animated root, which carries
// a probe of the same class.
TEST_F(LegacyComponentFixture, AFloatCurveOfAnotherClassWritesTheFieldOnItsPathsObject)
{
    // Both objects get a probe, so a search that starts at the wrong object would still find a
    // field, and the check on the root's value would show it.
    auto* onArm = static_cast<LegacyFieldProbe*>(
        AddComponent(arm->GetGameObject(), LegacyFieldProbe::GetClassTypeRecord()));
    auto* onRoot = static_cast<LegacyFieldProbe*>(
        AddComponent(root->GetGameObject(), LegacyFieldProbe::GetClassTypeRecord()));
    AnimationClip* clip = AddClip("Glow", 2, kWrapLoop, "Arm");
    FloatCurve glow;
    glow.path = "Arm";
    glow.classID = LegacyFieldProbe::GetClassTypeRecord();
    // Has to match the name under which the probe transfers its field.
    glow.attribute = "intensity";
    glow.curve.AddKey(Keyframe<float>(0, 0));
    glow.curve.AddKey(Keyframe<float>(2, 4));
    clip->m_FloatCurves.push_back(glow);
    animation->Play(State("Glow"), Animation::kStopSameLayer);
    UpdateAt(1);
    const float expected = glow.curve.Evaluate(1);
    // Makes sure the curve has really risen by then, so the comparison below is not between two
    // values near zero.
    EXPECT_GT(expected, 0.5f);
    EXPECT_FLOAT_EQ(expected, onArm->intensity);
    EXPECT_FLOAT_EQ(7, onRoot->intensity);
}

// A clip moving both the root and its child, played with the mixing set each row lists.
TEST_F(LegacyComponentFixture, MixingTransformsRestrictWhichTransformsTheStateMoves)
{
    struct Case
    {
        const char* name;
        int listed; // 0 none, 1 the root, 2 the arm
        bool recursive;
        bool rootMoves;
        bool armMoves;
    };
    const Case cases[] = {
        {"empty set", 0, false, true, true},     {"root alone", 1, false, true, false},
        {"root and below", 1, true, true, true}, {"arm alone", 2, false, false, true},
        {"arm and below", 2, true, false, true},
    };
    // The clip's own curve moves the arm; the second one has an empty path and moves the root.
    AnimationClip* clip = AddClip("Both", 1, kWrapLoop, "Arm");
    Vector3Curve rootCurve;
    rootCurve.curve.AddKey(Keyframe<Vector3f>(0, Vector3f(0, 0, 0)));
    rootCurve.curve.AddKey(Keyframe<Vector3f>(1, Vector3f(1, 0, 0)));
    clip->m_PositionCurves.push_back(rootCurve);
    double now = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationState& state = State("Both");
        // With nothing listed the set stays empty, which means no restriction, so both transforms
        // move.
        if (c.listed != 0)
            state.AddMixingTransform(c.listed == 1 ? *root : *arm, c.recursive);
        // Clears what the previous row left behind; a transform the state does not move would
        // otherwise still look moved.
        root->SetLocalPosition(Vector3f(0, 0, 0));
        arm->SetLocalPosition(Vector3f(0, 0, 0));
        animation->Play(state, Animation::kStopSameLayer);
        // The same looping state serves every row, so it is rewound. Half a second later it is in
        // the middle of the clip, where x is well above the 0.1 limit.
        state.SetTime(0);
        // The clock keeps running forward across the rows instead of starting over.
        now += 0.5;
        UpdateAt(now);
        EXPECT_EQ(c.rootMoves, root->GetLocalPosition().x > 0.1f) << root->GetLocalPosition().x;
        EXPECT_EQ(c.armMoves, arm->GetLocalPosition().x > 0.1f) << arm->GetLocalPosition().x;
        // Empties the set again, so each row is tested with its own entry only.
        if (c.listed != 0)
            state.RemoveMixingTransform(c.listed == 1 ? *root : *arm);
    }
    // Listing one again only changes its flag: removing it once empties the set.
    AnimationState& state = State("Both");
    state.AddMixingTransform(*arm, false);
    state.AddMixingTransform(*arm, true);
    EXPECT_TRUE(state.ShouldMixTransform(*arm));
    EXPECT_FALSE(state.ShouldMixTransform(*root));
    state.RemoveMixingTransform(*arm);
    // If the second call had made another entry, one would be left now and the root would still be
    // shut out.
    EXPECT_TRUE(state.ShouldMixTransform(*root));
}

// A float curve on a field of the transform's stored form, found through the class's type tree; the
// tree is made once per class, and a field the tree has not, or not as a float, stays unbound.
TEST_F(LegacyComponentFixture, FieldsOfTheTransformsStoredFormBindThroughTheCachedTypeTree)
{
    AnimationClip* clip = AddClip("Lift", 2, kWrapLoop, "Arm");
    // The first names a float in the tree. The second asks for a w that a position of three
    // numbers does not have, and the third exists but is no float.
    const char* const attributes[] = {"m_LocalPosition.y", "m_LocalPosition.w", "m_Children"};
    for (const char* attribute : attributes)
    {
        FloatCurve lift;
        lift.path = "";
        lift.classID = Transform::GetClassTypeRecord();
        lift.attribute = attribute;
        lift.curve.AddKey(Keyframe<float>(0, 0));
        lift.curve.AddKey(Keyframe<float>(2, 4));
        clip->m_FloatCurves.push_back(lift);
    }
    animation->Play(State("Lift"), Animation::kStopSameLayer);
    UpdateAt(1);
    // Read after the first binding, so any tree made later for the same class would show as a
    // larger number.
    const int cached = LegacyTypeTreeCacheSize();
    EXPECT_GE(cached, 1);
    // Keys: Arm position, then the three float curves on the root.
    ASSERT_EQ(4, animation->GetBoundPropertyCount());
    EXPECT_EQ(LegacyBoundProperty::kFloatField, animation->GetBoundProperty(1).kind);
    EXPECT_EQ(LegacyBoundProperty::kUnbound, animation->GetBoundProperty(2).kind);
    EXPECT_EQ(LegacyBoundProperty::kUnbound, animation->GetBoundProperty(3).kind);
    // The write lands in the stored-form field the tree names.
    EXPECT_FLOAT_EQ(clip->m_FloatCurves[0].curve.Evaluate(1), root->GetSerializedLocalPosition().y);
    EXPECT_GT(root->GetSerializedLocalPosition().y, 0.5f);

    int32_t kind = 0;
    void* property = nullptr;
    ASSERT_TRUE(BindLegacyFieldByTypeTree(*arm, "m_LocalPosition.y", kind, property));
    EXPECT_EQ(LegacyBoundProperty::kFloatField, kind);
    // The property is an address inside its object. Taking away the object's own address leaves
    // the field's offset, which must be the same in the arm as in the root, since both are
    // transforms.
    EXPECT_EQ(static_cast<uint8_t*>(property) - reinterpret_cast<uint8_t*>(arm),
              static_cast<uint8_t*>(animation->GetBoundProperty(1).property) -
                  reinterpret_cast<uint8_t*>(root));
    EXPECT_EQ(cached, LegacyTypeTreeCacheSize()) << "the transform's tree is made once";
}
