/*
 * Drives the marker pool, target bracket, unit bounds and aiming reticle in a live scene and
 * compares what they leave there: active marks, colours, positions, texts, clips and texture
 * offsets. Tests that need a scene build their own fixture, call the displays one after another
 * and read the state between calls, because most displays must also undo the one before. What
 * happens over time, such as following a target, is stepped with RunFrames. A mark or label that
 * leaves its active list early is put into the fixture's cleanup list by the test.
 */
#include "Game/Characters/Combatant.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Effects/PulseHighlight.h"
#include "Game/Effects/QuadSprite.h"
#include "Game/Interface/BitmapFont.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/CountDisplay.h"
#include "Game/Interface/FloatingLabel.h"
#include "Game/Interface/MarkerPool.h"
#include "Game/Interface/TargetBracket.h"
#include "Game/Interface/TargetingReticle.h"
#include "Game/Interface/TextBubble.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/ThreeSliceMesh.h"
#include "Game/Interface/UnitBounds.h"
#include "Game/Interface/ValueReadouts.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/Tests/Unit/OrderFeedbackFixture.h"
#include "Game/World/ObjectPool.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What an order will do, shown before it is given: path and single marks from the marker pool, the
// bracket around a target with its name and numbers, a unit's box as the camera sees it, and the aiming
// reticle with its hit percentages.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameOrderFeedbackTests
{
using GameOrderFeedbackFixture::Bracket;
using GameOrderFeedbackFixture::Clip;
using GameOrderFeedbackFixture::FeedbackScene;
using GameOrderFeedbackFixture::Flat;
using GameOrderFeedbackFixture::Markers;
using GameOrderFeedbackFixture::Reticle;
using GameOrderFeedbackFixture::Text;
using GameOrderFeedbackFixture::Utf8;

// The last point is an end, the others steps; each looks reachable within the count.
TEST(MarkerPool, PathMarksTakeTheirLookFromTheReachableCount)
{
    Markers m;
    m.pool->showSound = Clip("Shown");
    struct Case
    {
        // How many points from the start are within reach: mark i looks reached when i is below
        // it. With 1, only point 0 does; the end needs the full 3.
        int32_t reachable;
        std::vector<std::string> looks;
    };
    // The three cases share one pool with no hiding in between, so each also checks that ShowPath
    // drops the marks of the one before; otherwise the second case would list six names.
    for (const Case& c : {Case{3, {"Step reached", "Step reached", "End reached"}},
                          Case{1, {"Step reached", "Step unreached", "End unreached"}},
                          Case{0, {"Step unreached", "Step unreached", "End unreached"}}})
    {
        m.pool->ShowPath(m.Path(3), c.reachable);
        EXPECT_EQ(m.Shown(), c.looks) << c.reachable;
        Ref<M::MarkerPool::MarkerList> active = m.pool->get_ActiveMarkers();
        // An exact zero is fair here, because the coordinates are small whole numbers that a float
        // holds exactly.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Vector3::Distance(active->get_Item(i)->get_Position(),
                                        Vector3::New(static_cast<float>(i), 0, 2)),
                      0);
        EXPECT_EQ(m.pool->get_Position().z, 2) << "the pool stands on the first point";
        EXPECT_EQ(m.pool->audioSource->get_clip(), m.pool->showSound);
    }
}

// An empty list is a valid request to show nothing, while a null list is an error and raises, as
// does taking a mark without a prefab.
TEST(MarkerPool, AnEmptyPathClearsWhatWasShownAndPlaysNothing)
{
    Markers m;
    m.pool->PlaceGoalMarker(false, Vector3::New(1, 0, 1));
    Ref<M::QuadSprite> goal = m.pool->get_ActiveMarkers()->get_Item(0);
    // The goal leaves the active list before Shown() runs, so Shown() could not record it.
    m.made.push_back(goal->get_gameObject());
    m.pool->audioSource->set_clip(nullptr);
    m.pool->ShowPath(m.Path(0), 0);
    EXPECT_TRUE(m.Shown().empty());
    EXPECT_FALSE(goal->get_Visible());
    EXPECT_FALSE(m.pool->audioSource->get_clip()) << "no sound";
    EXPECT_EQ(RaisedName([&] { m.pool->ShowPath(nullptr, 0); }), "System.NullReferenceException");
    EXPECT_EQ(RaisedName([&] { m.pool->Take(nullptr); }), "System.NullReferenceException");
}

// A pool whose bracket and highlighter are gone, as in a damaged bundle, still hides its marks.
TEST(MarkerPool, HidingAllWithoutBracketOrHighlighterHidesTheMarks)
{
    Markers m;
    m.pool->PlaceGoalMarker(false, Vector3::New(1, 0, 1));
    Ref<M::QuadSprite> goal = m.pool->get_ActiveMarkers()->get_Item(0);
    m.made.push_back(goal->get_gameObject());
    // Only the components are destroyed, and the pool's fields are not reset, so HideAll meets
    // references to objects that are gone rather than nulls it was given.
    PE::Object::DestroyImmediate(m.pool->bracket);
    PE::Object::DestroyImmediate(m.pool->highlighter);
    m.pool->HideAll();
    EXPECT_FALSE(goal->get_Visible());
    // The list must be emptied as well as the marks hidden, or the next display would still count
    // the old goal.
    EXPECT_EQ(m.pool->get_ActiveMarkers()->get_Count(), 0);
}

// Marks go back by their prefab's name and the next take of that prefab hands the same one out.
TEST(MarkerPool, AReturnedMarkIsReusedByTheNextTakeOfItsPrefab)
{
    Markers m;
    // Both points are within reach, so the list holds one reached step followed by one reached
    // end.
    m.pool->ShowPath(m.Path(2), 2);
    Ref<M::QuadSprite> step = m.pool->get_ActiveMarkers()->get_Item(0);
    // Called only to record both marks while they are still active; the step is taken off the list
    // just below.
    m.Shown();
    EXPECT_EQ(step->get_Parent(), m.pool->get_CachedTransform());
    m.pool->RemoveFirst();
    EXPECT_EQ(m.Shown(), (std::vector<std::string>{"End reached"}));
    EXPECT_FALSE(step->get_Visible());
    // The step is the only mark returned so far for this prefab, so it has to be the one handed
    // out. The take after it finds nothing to reuse and must make a new sprite.
    Ref<M::QuadSprite> again = m.pool->Take(m.pool->pathStepReachedPrefab);
    EXPECT_EQ(again, step);
    Ref<M::QuadSprite> fresh = m.pool->Take(m.pool->pathStepReachedPrefab);
    m.made.push_back(fresh->get_gameObject());
    EXPECT_NE(fresh, step) << "the stack is empty again";
    m.pool->HideAll();
    // Removing from an empty list must do nothing rather than raise.
    m.pool->RemoveFirst();
    EXPECT_TRUE(m.Shown().empty());
}

// The first argument says whether the mark pulses. Placing a mark replaces the one before, so each
// list below holds a single name.
TEST(MarkerPool, SingleMarksStandAtThePointAndAPulsedOneStopsWithTheNextDisplay)
{
    Markers m;
    m.pool->markerSound = Clip("Placed");
    m.pool->PlacePointMarker(false, Vector3::New(4, 0, 4));
    EXPECT_EQ(m.Shown(), (std::vector<std::string>{"Refused"}));
    // The marker sound is assigned, so an empty source shows that the refused point does not use
    // it.
    EXPECT_FALSE(m.pool->audioSource->get_clip()) << "the refusal has no sound";
    m.pool->PlaceGoalMarker(true, Vector3::New(2, 0, 3));
    EXPECT_EQ(m.Shown(), (std::vector<std::string>{"Goal"}));
    Ref<M::QuadSprite> goal = m.pool->get_ActiveMarkers()->get_Item(0);
    EXPECT_EQ(Vector3::Distance(goal->get_Position(), Vector3::New(2, 0, 3)), 0);
    EXPECT_EQ(m.pool->highlighter->get_Target(), goal);
    // The scale comes from the fixture's flat curve and is in force at once: no frame has run
    // since the goal was placed.
    EXPECT_EQ(goal->get_LocalScale().x, 2);
    EXPECT_EQ(m.pool->audioSource->get_clip(), m.pool->markerSound);
    m.pool->HideAll();
    EXPECT_FALSE(m.pool->highlighter->get_Target());
    // The pulse must give the scale back when it stops, since the same sprite can be handed out
    // again and would otherwise start enlarged.
    EXPECT_EQ(goal->get_LocalScale().x, 1);
}

// Every display clears the one before; a hostile frame is red, a neutral one yellow; a path towards a target
// keeps both its marks and the frame.
TEST(MarkerPool, TargetDisplaysFrameInTheirColourAndAPathToATargetKeepsBoth)
{
    Markers m;
    Ref<M::Combatant> raider = m.Object("Raider")->AddComponent<M::Combatant>();
    // Gives the raider health to lose, so that it counts as living; the bracket lets go of a
    // combatant whose damage has reached this number.
    raider->maxHealth = 10;
    m.pool->PlaceGoalMarker(false, Vector3::New(1, 0, 1));
    m.pool->ShowHostileTarget(raider, Text("Raider"), 4, 2, Vector3::get_zero(), PE::Vector2::New(1, 1));
    EXPECT_TRUE(m.Shown().empty());
    EXPECT_EQ(m.bracket->get_Target(), raider);
    // Green is the channel that tells the frames apart: it is 0 in red, but 235/255, about
    // 0.92156863, in the engine's yellow.
    EXPECT_EQ(m.bracket->cornerFrontLeft->get_Color().g, 0);
    m.pool->ShowNeutralTarget(raider, Text("Crate"), false, Vector3::get_zero(), PE::Vector2::New(1, 1));
    EXPECT_FLOAT_EQ(m.bracket->cornerBackRight->get_Color().g, 0.92156863f);
    // Two points with a reachable count of 1 give a reached step and an unreached end. The frame
    // must turn from yellow back to red in the same call.
    m.pool->ShowPathToTarget(raider, Text("Raider"), 4, 0, m.Path(2), 1, Vector3::get_zero(),
                             PE::Vector2::New(1, 1));
    EXPECT_EQ(m.Shown(), (std::vector<std::string>{"Step reached", "End unreached"}));
    EXPECT_TRUE(m.bracket->get_Active());
    EXPECT_EQ(m.bracket->cornerFrontRight->get_Color().g, 0);
    m.pool->HideAll();
    EXPECT_FALSE(m.bracket->get_Active());
    EXPECT_FALSE(m.bracket->get_Target());
}

// Front is +z and left is -x in the frame's own space, and each corner sits at half the size from
// the centre. A side below 0.25 is raised to it, so 0.1 by 0.1 puts the corners at 0.125.
TEST(TargetBracket, LayoutKeepsTheMinimumSizeAndPlacesTheTagsFrontAndBack)
{
    Bracket b;
    b.bracket->Layout(0.1f, 0.1f);
    const Vector3 fl = b.bracket->cornerFrontLeft->get_LocalPosition();
    const Vector3 br = b.bracket->cornerBackRight->get_LocalPosition();
    EXPECT_FLOAT_EQ(fl.x, -0.125f);
    EXPECT_FLOAT_EQ(fl.z, 0.125f);
    EXPECT_FLOAT_EQ(br.x, 0.125f);
    EXPECT_FLOAT_EQ(br.z, -0.125f);
    // Half of 2 by 4 puts the corners at x = 1 and z = 2 from the centre. The name stands 0.5
    // beyond the front edge, at 2.5; numbers and alert sign stand 0.2 inside the back edge, at
    // -1.8. Those two can share a place because a hostile frame hides the sign and a neutral one
    // the numbers.
    b.bracket->Layout(2, 4);
    EXPECT_FLOAT_EQ(b.bracket->cornerFrontRight->get_LocalPosition().x, 1);
    EXPECT_FLOAT_EQ(b.bracket->cornerBackLeft->get_LocalPosition().z, -2);
    EXPECT_FLOAT_EQ(b.bracket->nameTag->get_LocalPosition().z, 2.5f);
    EXPECT_FLOAT_EQ(b.bracket->valueDisplay->get_LocalPosition().z, -1.8f);
    EXPECT_FLOAT_EQ(b.bracket->alertIcon->get_transform()->get_localPosition().z, -1.8f);
}

// The numbers: one alone when the second is below 1, else both; a neutral frame shows none.
TEST(TargetBracket, AHostileFrameShowsItsNumbersAndANeutralOneItsAlertSign)
{
    Bracket b;
    Ref<M::Combatant> target = b.Object("Raider")->AddComponent<M::Combatant>();
    target->maxHealth = 10;
    target->set_Position(Vector3::New(3, 0, 0));
    const PE::Color red = PE::Color::get_red();
    // The offset is added to the target's position, so (3, 0, 0) and (0, 1, 0) put the frame at
    // (3, 1, 0). The second number is 0, so 7 is shown alone.
    b.bracket->ShowHostile(target, Text("Raider"), 7, 0, Vector3::New(0, 1, 0), PE::Vector2::New(1, 1), red);
    EXPECT_TRUE(b.bracket->get_Active());
    EXPECT_EQ(Vector3::Distance(b.bracket->get_Position(), Vector3::New(3, 1, 0)), 0);
    EXPECT_EQ(b.bracket->cornerBackLeft->get_Color().g, 0);
    EXPECT_EQ(Utf8(b.bracket->nameTag->text->get_Text()), "Raider");
    EXPECT_TRUE(b.bracket->valueDisplay->singleView->get_Active());
    EXPECT_FALSE(b.bracket->valueDisplay->pairView->get_Active());
    EXPECT_EQ(Utf8(b.bracket->valueDisplay->singleView->label->get_Text()), "7");
    EXPECT_FALSE(b.bracket->alertIcon->get_activeSelf());

    // Shown again without hiding first: going from one number to two must switch the single view
    // off, not just the pair on.
    b.bracket->ShowHostile(target, Text("Raider"), 7, 3, Vector3::get_zero(), PE::Vector2::New(1, 1), red);
    EXPECT_FALSE(b.bracket->valueDisplay->singleView->get_Active());
    EXPECT_EQ(Utf8(b.bracket->valueDisplay->pairView->secondLabel->get_Text()), "3");

    b.bracket->ShowNeutral(target, Text(""), true, Vector3::get_zero(), PE::Vector2::New(1, 1),
                           PE::Color::get_yellow());
    EXPECT_TRUE(b.bracket->alertIcon->get_activeSelf());
    EXPECT_FALSE(b.bracket->valueDisplay->get_Active());
    // The plate's renderer is what gets switched off, so the check reads its enabled flag.
    EXPECT_FALSE(b.bracket->nameTag->backgroundRenderer->get_enabled()) << "an empty name hides the plate";
}

// It follows a living target each frame; a combatant that dies hides it on the next frame, other
// objects never count as removed.
TEST(TargetBracket, ItFollowsItsTargetAndHidesTheFrameAfterTheTargetDies)
{
    Bracket b;
    Ref<M::Combatant> target = b.Object("Raider")->AddComponent<M::Combatant>();
    target->maxHealth = 10;
    b.bracket->ShowHostile(target, Text("Raider"), 1, 0, Vector3::New(0, 0.5f, 0), PE::Vector2::New(1, 1),
                           PE::Color::get_red());
    // Moving the target does not move the frame by itself; the next frame does, keeping the
    // offset: (0, 0, 5) plus (0, 0.5, 0) gives (0, 0.5, 5).
    target->set_Position(Vector3::New(0, 0, 5));
    RunFrames(1);
    EXPECT_EQ(Vector3::Distance(b.bracket->get_Position(), Vector3::New(0, 0.5f, 5)), 0);
    // Damage equal to the maximum health already counts as dead.
    target->damage = 10;
    RunFrames(1);
    EXPECT_FALSE(b.bracket->get_Active());
    EXPECT_FALSE(b.bracket->get_Target());

    // A bounds component is no combatant, so there is no death to notice and the frame has to stay
    // up.
    Ref<M::UnitBounds> crate = b.Object("Crate")->AddComponent<M::UnitBounds>();
    b.bracket->ShowNeutral(crate, Text("Crate"), false, Vector3::get_zero(), PE::Vector2::New(1, 1),
                           PE::Color::get_yellow());
    RunFrames(2);
    EXPECT_TRUE(b.bracket->get_Active());
    // The bracket still refers to the crate when the next frame runs, so its update has to cope
    // with a destroyed target.
    PE::Object::DestroyImmediate(crate->get_gameObject());
    RunFrames(1);
    EXPECT_TRUE(b.bracket->get_Active()) << "a gone target leaves the frame where it was";
}

// Seen from a camera looking along +z, a box turned a quarter about y shows its depth as width.
TEST(UnitBounds, TheViewSizeFollowsTheUnitsRotationAndScale)
{
    FeedbackScene scene;
    // An existing main camera is used if there is one. Otherwise one is made with the MainCamera
    // tag, by which the engine finds it, so that the bounds and the test look through the same
    // camera.
    Ref<PE::Camera> camera = PE::Camera::get_main();
    if (!M::Exists(camera))
    {
        Ref<PE::GameObject> holder = scene.Object("Main");
        holder->set_tag(Text("MainCamera"));
        camera = holder->AddComponent<PE::Camera>();
    }
    // The camera may belong to more than this test, so its rotation is put back at the end. The
    // checks in between are EXPECTs, which carry on after a failure; an ASSERT would return early
    // and leave the camera turned.
    const PE::Quaternion cameraTurn = camera->get_transform()->get_rotation();
    camera->get_transform()->set_rotation(PE::Quaternion::get_identity());
    Ref<M::UnitBounds> bounds = scene.Object("Unit")->AddComponent<M::UnitBounds>();
    // Extents are half sizes: 1 and 2 give a view 2 wide and 4 high, and the depth of 0.5 does not
    // show until the unit turns.
    bounds->extents = Vector3::New(1, 2, 0.5f);
    bounds->centerOffset = Vector3::New(0, 2, 0);
    bounds->set_Position(Vector3::New(1, 0, 0));
    EXPECT_EQ(bounds->get_CameraTransform(), camera->get_transform());
    EXPECT_EQ(Vector3::Distance(bounds->get_Center(), Vector3::New(1, 2, 0)), 0);

    PE::Vector2 size = bounds->GetViewSize();
    EXPECT_NEAR(size.x, 2, 1e-5f);
    EXPECT_NEAR(size.y, 4, 1e-5f);
    // After the turn the box's own z lies across the view, so the width is 2 * 0.5 * 1 = 1. The
    // doubled x scale now runs along the line of sight and must not count; applied to the view's x
    // instead, it would give 2.
    bounds->set_Rotation(PE::Quaternion::Euler(0, 90, 0));
    bounds->set_LocalScale(Vector3::New(2, 1, 1));
    size = bounds->GetViewSize();
    EXPECT_NEAR(size.x, 1, 1e-4f);
    EXPECT_NEAR(size.y, 4, 1e-4f);
    camera->get_transform()->set_rotation(cameraTurn);
}

// 12.5 becomes 12, where rounding halves up would give 13; 37.5 becomes 38 under both rules. These
// chances are exact in binary, so they really fall on the half.
TEST(TargetingReticle, ChancesShowInWholePercentWithHalvesToEven)
{
    struct Case
    {
        float chance;
        const char* shown;
    };
    for (const Case& c : {Case{0.375f, "38%"}, Case{0.125f, "12%"}, Case{1.0f, "100%"}, Case{0.0f, "0%"}})
        EXPECT_EQ(Utf8(M::TargetingReticle::PercentText(c.chance)), c.shown) << c.chance;
}

// Aiming shifts the pattern, not the decal: at the decal's own position the base offset, one unit away in
// x and z the scales added.
TEST(TargetingReticle, AimingShiftsBothTexturesAndPlacesTheChanceAboveThePoint)
{
    Reticle r;
    // The aim point is the decal's own position, so the distance is zero and only the base offset
    // (0.1, 0.2) remains.
    r.reticle->ShowAim(Vector3::New(2, 0, 2), 0.5f);
    for (const char* name : {"_MainTex", M::TargetingReticle::kOverlayTexture})
    {
        EXPECT_FLOAT_EQ(r.Offset(name).z, 0.1f) << name;
        EXPECT_FLOAT_EQ(r.Offset(name).w, 0.2f) << name;
    }
    // The aim is now 2 away in x and 4 in z: 0.1 + 2 * 0.5 = 1.1 and 0.2 + 4 * 0.25 = 1.2.
    r.reticle->ShowAim(Vector3::New(4, 0, 6), 0.375f);
    EXPECT_FLOAT_EQ(r.Offset(M::TargetingReticle::kOverlayTexture).z, 1.1f);
    EXPECT_FLOAT_EQ(r.Offset("_MainTex").w, 1.2f);
    EXPECT_TRUE(r.reticle->get_Aiming());
    EXPECT_EQ(Vector3::Distance(r.reticle->get_Position(), Vector3::New(2, 0, 2)), 0) << "the decal stays";
    // An ASSERT, because the lines below read item 0 and need it to exist.
    ASSERT_EQ(r.reticle->get_Labels()->get_Count(), 1) << "the label before went back";
    EXPECT_EQ(r.LabelText(0), "38%");
    // The label hangs one unit above the aim point, hence y = 1.
    EXPECT_EQ(Vector3::Distance(r.reticle->get_Labels()->get_Item(0)->get_Position(), Vector3::New(4, 1, 6)),
              0);
    EXPECT_EQ(r.reticle->audioSource->get_clip(), r.reticle->aimSound);
}

// A mark leaves the percentage in place; only Hide and the next label display send labels back.
TEST(TargetingReticle, AMarkKeepsTheLabelAndHideSendsLabelsBackToThePool)
{
    Reticle r;
    r.reticle->ShowAim(Vector3::New(3, 0, 3), 0.25f);
    // Kept to recognise the same object later, after it has been through the pool.
    Ref<M::FloatingLabel> label = r.reticle->get_Labels()->get_Item(0);
    r.reticle->ShowMark(Vector3::New(5, 0, 1));
    EXPECT_FALSE(r.reticle->get_Aiming());
    EXPECT_TRUE(r.reticle->decalRenderer->get_enabled());
    // Unlike aiming, a mark moves the decal itself to the point.
    EXPECT_EQ(Vector3::Distance(r.reticle->get_Position(), Vector3::New(5, 0, 1)), 0);
    EXPECT_EQ(r.reticle->audioSource->get_clip(), r.reticle->markSound);
    ASSERT_EQ(r.reticle->get_Labels()->get_Count(), 1);
    EXPECT_TRUE(label->get_gameObject()->get_activeSelf());

    r.reticle->Hide();
    EXPECT_EQ(r.reticle->get_Labels()->get_Count(), 0);
    // Going back to the pool switches the label off but does not destroy it.
    EXPECT_FALSE(label->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(r.reticle->decalRenderer->get_enabled());
    // It is out of the reticle's list now, and the fixture's destructor collects only what is in
    // there.
    r.made.push_back(label->get_gameObject());

    // The pooled label serves the next display: one per target, at each aim point.
    Ref<M::TargetingReticle::ChanceList> pairs = brenic::New<M::TargetingReticle::ChanceList>();
    // x serves as both position and chance: 1 gives 10% and 7 gives 70%, so a label can be matched
    // to its target. Labels come in the order of the pairs.
    for (float x : {1.0f, 7.0f})
    {
        Ref<M::Combatant> target = r.Object("Target")->AddComponent<M::Combatant>();
        target->set_Position(Vector3::New(x, 0, 0));
        pairs->Add(M::TargetChance::New(target, x / 10));
    }
    r.reticle->ShowTargetChances(pairs, Vector3::New(7, 0, 0));
    ASSERT_EQ(r.reticle->get_Labels()->get_Count(), 2);
    // The returned label is taken first, and only the second target needs another one.
    EXPECT_EQ(r.reticle->get_Labels()->get_Item(0), label);
    EXPECT_EQ(r.LabelText(0), "10%");
    EXPECT_EQ(r.LabelText(1), "70%");
    EXPECT_EQ(r.reticle->get_Labels()->get_Item(1)->get_Position().x, 7);

    // A shown label the scene destroyed is forgotten by the next display rather than raising.
    r.reticle->ShowAim(Vector3::New(3, 0, 3), 0.25f);
    ASSERT_EQ(r.reticle->get_Labels()->get_Count(), 1);
    Ref<M::FloatingLabel> doomed = r.reticle->get_Labels()->get_Item(0);
    // Destroyed while the reticle still lists it, so Hide meets a dead entry. The list must end up
    // empty, as the fixture's destructor reads every label left in it.
    PE::Object::DestroyImmediate(doomed->get_gameObject());
    r.reticle->Hide();
    EXPECT_EQ(r.reticle->get_Labels()->get_Count(), 0);
}
} // namespace GameOrderFeedbackTests
