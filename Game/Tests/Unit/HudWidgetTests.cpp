/*
 * Drives the HUD widgets through real components and checks what they report, show and store.
 * Widget events and the calls on a noted visual both append text to one shared log, which a test
 * drains with Take and compares as a list, so order and count are checked together. Scene clears
 * that log at the start of a test and destroys the objects it handed out at the end. Touches go
 * either straight to a widget or through a touch root, which also exercises hit testing and finger
 * ownership. Timed behaviour advances by RunFrames, at 0.02 s a frame. The log's handlers are
 * looked up by name, so they depend on the method descriptions at the bottom.
 */
#include "Game/Interface/BitmapFont.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/CountDisplay.h"
#include "Game/Interface/FillBarMesh.h"
#include "Game/Interface/InstanceCloner.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/ScreenAnchor.h"
#include "Game/Interface/SliceMeshFactory.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/TextToast.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiButtonVisual.h"
#include "Game/Interface/UiDragPad.h"
#include "Game/Interface/UiFadeGroup.h"
#include "Game/Interface/UiFlashLabel.h"
#include "Game/Interface/UiPressButton.h"
#include "Game/Interface/UiScreen.h"
#include "Game/Interface/UiSlider.h"
#include "Game/Interface/UiSoundBinder.h"
#include "Game/Interface/UiStepper.h"
#include "Game/Interface/UiTouchRoot.h"
#include "Game/Interface/UiVisualLink.h"
#include "Game/Interface/ValueReadouts.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The HUD's touch widgets (slider, press button, drag pad, stepper), the timed ones (flash label, fade
// group), interface sounds, the count display, the cloner and the screen-edge anchor.

using brenic::Ref;
using Marrowtide::UiElement;
using Marrowtide::UiTouch;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameHudWidgetTests
{
// The log is a function-local static, built on first use and shared by all tests here. It outlives
// a test, which is why Scene empties it.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Swapping with an empty vector hands over the lines and clears the log in one step, so the next
// Take sees only what happened after this one.
std::vector<std::string> Take()
{
    std::vector<std::string> heard;
    heard.swap(Heard());
    return heard;
}

using Lines = std::vector<std::string>;

// The returned std::string owns its characters, so it stays valid after the temporary from ToUtf8
// is gone.
std::string Utf8(Ref<System::String> text)
{
    return brenic::Strings::ToUtf8(text).c_str();
}

// Handlers are static and bound by name and argument count through Handler. They drop the sender,
// so a line tells what happened but not which widget raised it.
class WidgetLog : public System::Object
{
    PLIMO_CLASS(WidgetLog, System::Object)
public:
    // The suffix appears only for animated changes: SetValue(10, true) logs "value 10 animated",
    // SetValue(10, false) just "value 10".
    static void OnValue(Ref<M::UiSlider>, int32_t value, bool animated)
    {
        Heard().push_back("value " + std::to_string(value) + (animated ? " animated" : ""));
    }
    static void OnPressed(Ref<M::UiPressButton>) { Heard().push_back("pressed"); }
    static void OnDragged(Ref<M::UiDragPad>, PE::Vector2 d)
    {
        // Two decimals keep float noise out of the text comparison, and snprintf cuts anything
        // that would overrun the buffer.
        char text[48];
        std::snprintf(text, sizeof text, "drag %.2f %.2f", static_cast<double>(d.x),
                      static_cast<double>(d.y));
        Heard().push_back(text);
    }
    static void OnStepped(Ref<M::UiStepper>, int32_t step)
    {
        Heard().push_back("step " + std::to_string(step));
    }
};

// Notes the state calls a button makes on its visual.
class NotedVisual : public M::UiButtonVisual
{
    PLIMO_CLASS(NotedVisual, M::UiButtonVisual)
public:
    // The overrides only log and do not call the base. Because they write to the same log as the
    // event handlers, a test can see that the visual changes before the event is raised.
    void SetPressed(bool v) override { Heard().push_back(std::string("visual pressed ") + (v ? "1" : "0")); }
    void SetSelected(bool v) override
    {
        Heard().push_back(std::string("visual selected ") + (v ? "1" : "0"));
    }
    void SetDisabled(bool v) override
    {
        Heard().push_back(std::string("visual disabled ") + (v ? "1" : "0"));
    }
};

// The target is null because the handlers are static. The argument count includes the sender, so
// OnValue with its slider, value and flag is looked up with 3. A name or count that differs from
// the description will not find the method.
template <typename D>
Ref<D> Handler(const char* method, int arguments)
{
    return brenic::NewDelegate<D>(nullptr,
                                  brenic::FindMethod(brenic::ClassOf<WidgetLog>(), method, arguments));
}

// The ray starts at z -5 and points along +z, so it crosses the z = 0 plane exactly at (x, y) and
// tests can give touches in world units. The second 2D pair stays zero, so a drag has to come from
// the difference between successive points.
UiTouch TouchAt(int32_t phase, float x, float y = 0.0f)
{
    return UiTouch::New(0, PE::Ray::New(PE::Vector3::New(x, y, -5.0f), PE::Vector3::New(0, 0, 1)), phase,
                        PE::Vector2::New(x, y), PE::Vector2::New(0, 0), 0.0f);
}

// Keeps the objects of one test and removes them when it goes out of scope, also when an ASSERT
// returns early. An object created some other way has to be pushed onto the list by hand, as the
// cloner test does.
struct Scene
{
    std::vector<Ref<PE::GameObject>> made;
    // Lines left over from an earlier test would otherwise show up in this test's first Take.
    Scene() { Heard().clear(); }
    ~Scene()
    {
        // Destruction runs in reverse order of creation, so a child made after its parent goes
        // before it.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
    }
    // The parent is attached before the object is returned, so a caller that then sets a local
    // position sets it relative to that parent.
    Ref<PE::GameObject> Object(const char* name, Ref<PE::GameObject> parent = nullptr)
    {
        Ref<PE::GameObject> object = NewObject(name);
        if (parent)
            object->get_transform()->set_parent(parent->get_transform());
        made.push_back(object);
        return object;
    }
    // The labels of a scene share one font object, made when the first label asks for it. The mesh
    // filter and the text with its font are in place before the TextLabel component is added.
    Ref<M::TextLabel> Label(const char* name)
    {
        if (!font)
            font = Object("Font")->AddComponent<M::BitmapFont>();
        Ref<PE::GameObject> object = Object(name);
        object->AddComponent<PE::MeshFilter>();
        object->AddComponent<M::BitmapText>()->font = font;
        return object->AddComponent<M::TextLabel>();
    }
    // Null until the first Label call. The font's object is also in the list above, so the
    // destructor removes it with the rest.
    Ref<M::BitmapFont> font = nullptr;
    // Builds a slider centred on the origin with its knob as a child. The fill and the label are
    // separate objects that the slider reaches only through its fields.
    Ref<M::UiSlider> Slider(int32_t minValue, int32_t maxValue, float track)
    {
        Ref<PE::GameObject> object = Object("Slider");
        Ref<M::UiSlider> slider = object->AddComponent<M::UiSlider>();
        slider->knob = Object("Knob", object)->AddComponent<UiElement>();
        Ref<PE::GameObject> fill = Object("Fill");
        fill->AddComponent<PE::MeshFilter>();
        fill->AddComponent<M::FillBarMesh>();
        slider->fill = fill->AddComponent<M::FillBar>();
        slider->valueLabel = Label("SliderValue");
        // The touch area reaches 10 units past each end of the track: a track of 200 gives a width
        // of 220, or 110 to either side of the centre.
        slider->width = track + 20.0f;
        slider->height = 40.0f;
        slider->trackLength = track;
        slider->minValue = minValue;
        slider->maxValue = maxValue;
        // Writing the field directly raises no event, so the log is still empty when the test
        // begins.
        slider->value = minValue;
        slider->add_ValueChanged(Handler<M::UiSlider::ValueHandler>("OnValue", 3));
        return slider;
    }
};

// Both keys have slope 1, so the curve returns its input between 0 and 1. A fade driven by it has
// an alpha equal to elapsed time over fade time, which keeps the expected numbers simple.
Ref<PE::AnimationCurve> Line()
{
    Ref<brenic::Array<PE::Keyframe>> keys = brenic::NewArrayOf<PE::Keyframe>(2);
    (*keys)[0].Ctor(0, 0, 1, 1);
    (*keys)[1].Ctor(1, 1, 1, 1);
    return PE::AnimationCurve::New(keys);
}

// Returns the managed wrapper of a native object, creating it if there is none yet. The cast is
// unchecked, so T must be the managed class that matches the native type.
template <typename T>
Ref<T> WrapNative(::Object* native)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(native)));
}

// Builds a managed array of exactly the list's length, in the same order, for fields that cannot
// take a C++ container.
template <typename T>
Ref<brenic::Array<Ref<T>>> ArrayOf(std::initializer_list<Ref<T>> items)
{
    Ref<brenic::Array<Ref<T>>> array = brenic::NewArrayOf<Ref<T>>(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (Ref<T> item : items)
        (*array)[i++] = item;
    return array;
}

TEST(UiSlider, TouchesPickValuesAlongTheTrack)
{
    Scene scene;
    Ref<M::UiSlider> slider = scene.Slider(0, 10, 200);
    struct Case
    {
        float x;
        int32_t value;
    };
    // Steps of 20 from -100; the nearest step, ties to even.
    for (const Case c : {Case{0, 5}, Case{-100, 0}, Case{100, 10}, Case{30, 6}, Case{-150, 0}, Case{170, 10}})
    {
        // At x 30 the touch is 130 from the left end, or 6.5 steps, and the tie goes to 6 rather
        // than 7. At 170 it is 13.5 steps, held to the maximum 10; -150 is held to 0 in the same
        // way. Moves work here without a preceding begin.
        slider->HandleTouch(TouchAt(UiTouch::kMoved, c.x));
        EXPECT_EQ(slider->get_Value(), c.value) << c.x;
    }
    // Drops the events of the loop. Its last case left the value at 10, which the next checks rely
    // on.
    Take();
    slider->HandleTouch(TouchAt(UiTouch::kEnded, -100));
    slider->HandleTouch(TouchAt(UiTouch::kCancelled, -100));
    EXPECT_EQ(slider->get_Value(), 10) << "ended and cancelled change nothing";
    // The touch still counts as handled although it maps to the value already set, so the return
    // value does not tell whether anything changed.
    EXPECT_TRUE(slider->HandleTouch(TouchAt(UiTouch::kStationary, 100))) << "the same value raises nothing";
    EXPECT_TRUE(Take().empty());

    // The slider already stands at 10, so this call logs nothing and the list expected at the end
    // starts with "value 0".
    slider->SetValue(10, false);
    slider->SetValue(0, false);
    EXPECT_EQ(slider->knob->GetLocalPosition().x, -100.0f);
    slider->SetValue(10, false);
    EXPECT_EQ(slider->knob->GetLocalPosition().x, 100.0f);
    EXPECT_EQ(slider->fill->get_Value(), 1.0f);
    EXPECT_EQ(Utf8(slider->valueLabel->get_Text()), "10");
    // Tenths affect the label only: 7 reads "0.7" while the event still carries the whole number
    // 7.
    slider->tenths = true;
    // Moves the value off 10 first. Without this step, 37 clamped to 10 would be no change, and
    // neither the event nor the new label text could be checked.
    slider->SetValue(3, false);
    slider->SetValue(37, false);
    EXPECT_EQ(Utf8(slider->valueLabel->get_Text()), "1.0") << "clamped to the maximum, in tenths";
    slider->SetValue(7, false);
    EXPECT_EQ(Utf8(slider->valueLabel->get_Text()), "0.7");
    EXPECT_EQ(Take(), (Lines{"value 0", "value 10", "value 3", "value 10", "value 7"}));
}

TEST(UiSlider, ARangeOfOneUsesHalfTheTrackPerStep)
{
    Scene scene;
    Ref<M::UiSlider> slider = scene.Slider(3, 4, 200);
    // Divisor 100: -100 → 0, 0 → 1, 100 → 2 clamped to the maximum.
    for (const std::pair<float, int32_t>& c :
         {std::pair<float, int32_t>{0, 4}, {-100, 3}, {100, 4}, {-60, 3}})
    {
        // The step number is added to the minimum 3. At -60 the touch is 40 from the left end, 0.4
        // of a step, which rounds to 0 and gives 3. With the full 200 as divisor the middle would
        // be 0.5, a tie that goes to 0, and a touch there would give 3 instead of 4.
        slider->HandleTouch(TouchAt(UiTouch::kBegan, c.first));
        EXPECT_EQ(slider->get_Value(), c.second) << c.first;
    }
}

TEST(UiSlider, AZeroTrackKeepsItsValueOnTouches)
{
    Scene scene;
    Ref<M::UiSlider> slider = scene.Slider(0, 10, 0);
    // Set through the field so that no event is logged, and to a value that is neither end of the
    // range, so a touch that fell back to the minimum or maximum would be noticed. A track of 0
    // would otherwise put a zero divisor into the step calculation.
    slider->value = 4;
    slider->HandleTouch(TouchAt(UiTouch::kBegan, 30));
    slider->HandleTouch(TouchAt(UiTouch::kMoved, 0));
    EXPECT_EQ(slider->get_Value(), 4);
    EXPECT_TRUE(Take().empty());
}

TEST(UiSlider, AnAnimatedChangeRaisesAtOnceAndTheKnobLandsOnTheTarget)
{
    Scene scene;
    Ref<M::UiSlider> slider = scene.Slider(0, 10, 200);
    slider->SetValue(0, false);
    // Setting 5 places the knob at the centre, x 0, without animation, which is the starting point
    // for the distances below.
    slider->SetValue(5, false);
    Take();
    slider->SetValue(10, true);
    // The event comes from SetValue itself, before any frame has run. Listeners therefore hear the
    // new value while the knob is still at the old place.
    EXPECT_EQ(Take(), (Lines{"value 10 animated"}));
    EXPECT_EQ(slider->knob->GetLocalPosition().x, 0.0f) << "the knob has not moved yet";
    RunFrames(1);
    // 1280 units a second for 0.02 s.
    EXPECT_NEAR(slider->knob->GetLocalPosition().x, 25.6f, 0.01f);
    // The fill follows the knob and not the value: 125.6 of 200 units is 0.628, although the value
    // is already 10.
    EXPECT_NEAR(slider->fill->get_Value(), (100.0f + 25.6f) / 200.0f, 0.001f);
    // Five frames at 25.6 units would cover 128, more than the 100 to go, so the knob has to stop
    // at the target instead of passing it.
    RunFrames(4);
    EXPECT_EQ(slider->knob->GetLocalPosition().x, 100.0f) << "exactly on the target";
    EXPECT_EQ(slider->fill->get_Value(), 1.0f);
}

TEST(UiSlider, LockedOrHiddenItTakesNoTouch)
{
    Scene scene;
    Ref<M::UiSlider> slider = scene.Slider(0, 10, 200);
    const PE::Ray inside = PE::Ray::New(PE::Vector3::New(10, 5, -5), PE::Vector3::New(0, 0, 1));
    // With the track of 200 the half width is 110, so x 111 lies just beyond the touch area while
    // still past the end of the track.
    const PE::Ray outside = PE::Ray::New(PE::Vector3::New(111, 5, -5), PE::Vector3::New(0, 0, 1));
    EXPECT_TRUE(slider->HitTest(inside));
    EXPECT_FALSE(slider->HitTest(outside)) << "the right edge is outside";
    slider->set_Locked(true);
    EXPECT_FALSE(slider->HitTest(inside));
    // The lock is lifted first, so that the last check can fail only because the slider is hidden.
    slider->set_Locked(false);
    slider->SetShown(false);
    EXPECT_FALSE(slider->HitTest(inside));
}

TEST(UiPressButton, FiresOnBeganOnlyAndRefusesWhenSelectedOrDisabled)
{
    Scene scene;
    Ref<M::UiPressButton> button = scene.Object("Press")->AddComponent<M::UiPressButton>();
    button->visual = scene.Object("Visual")->AddComponent<NotedVisual>();
    button->width = 20;
    button->height = 10;
    button->add_Pressed(Handler<M::UiPressButton::PressHandler>("OnPressed", 1));
    // HandleTouch is called directly and so skips the hit test. It returns true even for phases
    // the button ignores.
    for (int32_t phase :
         {UiTouch::kBegan, UiTouch::kMoved, UiTouch::kStationary, UiTouch::kEnded, UiTouch::kCancelled})
        EXPECT_TRUE(button->HandleTouch(TouchAt(phase, 0)));
    // The visual is told before the event is raised. A handler that then selects or disables the
    // button changes a visual that already shows the press.
    EXPECT_EQ(Take(), (Lines{"visual pressed 1", "pressed"})) << "the rest are ignored, the press look stays";

    // The refusal lies in HitTest, so a selected or disabled button is not offered the touch at
    // all. Each state is checked alone, which is why the selection is cleared before disabling.
    const PE::Ray at = PE::Ray::New(PE::Vector3::New(0, 0, -5), PE::Vector3::New(0, 0, 1));
    EXPECT_TRUE(button->HitTest(at));
    button->set_Selected(true);
    EXPECT_FALSE(button->HitTest(at));
    button->set_Selected(false);
    button->set_Disabled(true);
    EXPECT_FALSE(button->HitTest(at));
    EXPECT_EQ(Take(), (Lines{"visual selected 1", "visual selected 0", "visual disabled 1"}));
}

TEST(UiDragPad, DragsAreNormalisedByThePadSize)
{
    Scene scene;
    Ref<M::UiTouchRoot> root = scene.Object("Root")->AddComponent<M::UiTouchRoot>();
    Ref<PE::GameObject> object = scene.Object("Pad", root->get_gameObject());
    // The pad is centred on its object, so at x 50 with width 100 it covers x 0 to 100 and y -25
    // to 25.
    object->get_transform()->set_localPosition(PE::Vector3::New(50, 0, 0));
    Ref<M::UiDragPad> pad = object->AddComponent<M::UiDragPad>();
    pad->width = 100;
    pad->height = 50;
    pad->add_Dragged(Handler<M::UiDragPad::DragHandler>("OnDragged", 2));

    // Begun left of the pad (x 0 is its left edge, inside; -1 is not): the pad is never offered the finger.
    root->Dispatch(TouchAt(UiTouch::kBegan, -1));
    root->Dispatch(TouchAt(UiTouch::kMoved, 30));
    root->Dispatch(TouchAt(UiTouch::kEnded, 30));
    EXPECT_TRUE(Take().empty());

    // From (10, 0) to (30, 5) is 20 of 100 and 5 of 50, logged as 0.20 and 0.10. From there to
    // (130, -20) is 100 of 100 and -25 of 50, logged as 1.00 and -0.50. Each drag is measured from
    // the previous point, not from where the finger began.
    root->Dispatch(TouchAt(UiTouch::kBegan, 10, 0));
    root->Dispatch(TouchAt(UiTouch::kMoved, 30, 5));
    root->Dispatch(TouchAt(UiTouch::kStationary, 30, 5));
    // Outside the pad now, still its finger.
    root->Dispatch(TouchAt(UiTouch::kMoved, 130, -20));
    root->Dispatch(TouchAt(UiTouch::kEnded, 130, -20));
    // After the end the pad no longer owns the finger, so this move adds no third line.
    root->Dispatch(TouchAt(UiTouch::kMoved, 140, -20));
    EXPECT_EQ(Take(), (Lines{"drag 0.20 0.10", "drag 1.00 -0.50"}));
    for (int32_t phase :
         {UiTouch::kBegan, UiTouch::kMoved, UiTouch::kStationary, UiTouch::kEnded, UiTouch::kCancelled})
        EXPECT_TRUE(pad->HandleTouch(TouchAt(phase, 0)));
    // The direct calls may have logged drags that are of no interest here; only the return values
    // were checked.
    Take();
}

TEST(UiDragPad, TheQuadTurnsItsFirstUvChannelAndTheViewScrollsTheTextures)
{
    Scene scene;
    Ref<PE::GameObject> object = scene.Object("Pad");
    Ref<M::UiDragPad> pad = object->AddComponent<M::UiDragPad>();
    pad->quadFilter = object->AddComponent<PE::MeshFilter>();
    pad->width = 100;
    pad->height = 50;
    // Size and rotation are set before BuildMesh, which works from them. The second UV channel
    // keeps the unrotated coordinates, so the test can compare vertex by vertex without knowing
    // the vertex order. The corner (0, 0), for example, turns to (1, 0).
    pad->uvRotation = 90;
    pad->BuildMesh();
    Ref<PE::Mesh> mesh = pad->quadFilter->get_sharedMesh();
    Ref<brenic::Array<PE::Vector2>> uv = mesh->get_uv();
    Ref<brenic::Array<PE::Vector2>> uv2 =
        mesh->GetAllocArrayFromChannel<PE::Vector2>(PE::Mesh::InternalShaderChannel::TexCoord1);
    ASSERT_EQ(uv->GetLength(), uv2->GetLength());
    for (int32_t i = 0; i < uv->GetLength(); ++i)
    {
        // A quarter turn about the centre: (u, v) → (1 - v, u).
        const PE::Vector2 plain = (*uv2)[i];
        EXPECT_NEAR((*uv)[i].x, 1.0f - plain.y, 1e-5f) << i;
        EXPECT_NEAR((*uv)[i].y, plain.x, 1e-5f) << i;
    }

    ::Material* native = ::Material::CreateMaterial(::Material::GetDefaultMaterial()->GetShader(), 0);
    // The material is assigned before the view is set, since the view's scale and offset are read
    // back from it below.
    pad->material = WrapNative<PE::Material>(native);
    pad->SetView(200, 100, 800, 400);
    // The offset is the view's lower corner as a share of the world: (500 - 100) / 800 = 0.5 and
    // (300 - 50) / 400 = 0.625. These fractions are exact in binary, so the test can compare with
    // EXPECT_EQ.
    pad->SetCentre(500, 300);
    // (scale x, scale y, offset x, offset y): a quarter of the world, centred on (500, 300).
    const int32_t main = PE::Shader::PropertyToID(brenic::Strings::FromUtf8(M::UiDragPad::kMainTextureName));
    const Vector4f st = native->GetTextureScaleAndOffset(main);
    EXPECT_EQ(st.x, 0.25f);
    EXPECT_EQ(st.y, 0.25f);
    EXPECT_EQ(st.z, 0.5f);
    EXPECT_EQ(st.w, 0.625f);
}

TEST(UiStepper, ButtonsStepByOneAndEndsMarkTheirButton)
{
    Scene scene;
    Ref<M::UiTouchRoot> root = scene.Object("Root")->AddComponent<M::UiTouchRoot>();
    Ref<M::UiStepper> stepper = scene.Object("Stepper")->AddComponent<M::UiStepper>();
    stepper->valueLabel = scene.Label("StepValue");
    // Both buttons are children of the touch root, so Dispatch can reach them. With width 20 at x
    // -50 and 50 they do not overlap, and a touch at one centre cannot hit the other.
    auto button = [&](const char* name, float x)
    {
        Ref<PE::GameObject> object = scene.Object(name, root->get_gameObject());
        object->get_transform()->set_localPosition(PE::Vector3::New(x, 0, 0));
        Ref<M::UiButton> made = object->AddComponent<M::UiButton>();
        made->width = 20;
        made->height = 20;
        return made;
    };
    stepper->minusButton = button("Minus", -50);
    stepper->plusButton = button("Plus", 50);
    stepper->add_Stepped(Handler<M::UiStepper::StepHandler>("OnStepped", 2));
    // A frame runs between wiring and the first touch, so that start-up code of the components
    // sees the assigned buttons.
    RunFrames(1);
    // A click is a begin and an end on the same button. The event carries the direction of the
    // step, 1 or -1, and not a new value; the owner is expected to answer with SetValue.
    for (float x : {50.0f, -50.0f, 50.0f})
    {
        root->Dispatch(TouchAt(UiTouch::kBegan, x));
        root->Dispatch(TouchAt(UiTouch::kEnded, x));
    }
    EXPECT_EQ(Take(), (Lines{"step 1", "step -1", "step 1"}));

    // The results show what the flags do: the second argument marks the plus button, the third the
    // minus button and the last one turns the label yellow. The stepper is told about the ends
    // rather than comparing the value with limits itself.
    stepper->SetValue(9, true, false, true);
    EXPECT_EQ(Utf8(stepper->valueLabel->get_Text()), "9");
    EXPECT_TRUE(PE::Color::op_Equality(stepper->valueLabel->get_Color(), PE::Color::get_yellow()));
    EXPECT_TRUE(stepper->plusButton->get_Selected());
    EXPECT_FALSE(stepper->minusButton->get_Selected());
    root->Dispatch(TouchAt(UiTouch::kBegan, 50));
    root->Dispatch(TouchAt(UiTouch::kEnded, 50));
    EXPECT_TRUE(Take().empty()) << "the marked plus button takes no touch";
    // The flags replace the earlier state instead of adding to it: the plus button is released and
    // the colour returns to white.
    stepper->SetValue(0, false, true, false);
    EXPECT_TRUE(PE::Color::op_Equality(stepper->valueLabel->get_Color(), PE::Color::get_white()));
    EXPECT_TRUE(stepper->minusButton->get_Selected());
    EXPECT_FALSE(stepper->plusButton->get_Selected());
    stepper->SetValueText(12);
    EXPECT_EQ(Utf8(stepper->valueLabel->get_Text()), "12");
}

// Wires a toast, its label and its background to a flash label. The scene is declared first, so it
// exists before the constructor body uses it and is destroyed after the references.
struct FlashFixture
{
    Scene scene;
    Ref<M::UiFlashLabel> flash;
    Ref<PE::GameObject> toastObject;
    FlashFixture()
    {
        toastObject = scene.Object("Flash");
        Ref<M::TextToast> toast = toastObject->AddComponent<M::TextToast>();
        toast->label = scene.Label("FlashText");
        toast->textMesh = toast->label->get_MeshText();
        toast->background = scene.Object("FlashBack")->AddComponent<M::NineSliceMesh>();
        // The same mesh serves as the background and as the part that fades.
        toast->fadeBackground = toast->background;
        flash = scene.Object("FlashDriver")->AddComponent<M::UiFlashLabel>();
        flash->toast = toast;
        flash->curve = Line();
        // At 0.02 s a frame, the fade takes 5 frames and the hold 10.
        flash->fadeTime = 0.1f;
        flash->holdTime = 0.2f;
    }
};

TEST(UiFlashLabel, FadesInHoldsAndFadesOut)
{
    FlashFixture f;
    // Show activates the toast at once but at alpha 0, so the text becomes visible only as frames
    // run.
    f.flash->Show(brenic::Strings::FromUtf8("Turn over"), true);
    EXPECT_EQ(f.flash->toast->get_Alpha(), 0.0f);
    EXPECT_TRUE(f.toastObject->get_activeSelf());
    RunFrames(1);
    // One frame of 0.02 s out of a fade of 0.1 s gives 0.2 on the straight curve.
    EXPECT_NEAR(f.flash->alpha, 0.2f, 1e-4f);
    RunFrames(5);
    EXPECT_NEAR(f.flash->alpha, 1.0f, 1e-4f);
    EXPECT_EQ(f.flash->fadingIn, 1) << "holding";
    // The hold counts from Show and includes the fade in: 10 frames, checked after 11 so that
    // rounding in the summed frame times does not matter.
    RunFrames(5);
    EXPECT_EQ(f.flash->fadingIn, 0) << "the hold of 0.2 s ran out";
    EXPECT_TRUE(f.toastObject->get_activeSelf());
    // The fade out needs 5 frames, so 8 leave a margin. The object is deactivated at the end, not
    // merely left at alpha 0.
    RunFrames(8);
    EXPECT_FALSE(f.toastObject->get_activeSelf()) << "faded out";
    EXPECT_LE(f.flash->alpha, 0.0f + 1e-4f);

    // Without hold the message stays.
    f.flash->Show(brenic::Strings::FromUtf8("Stays"), false);
    // 30 frames are 0.6 s, twice the fade in and hold together, so a message with a hold would be
    // long gone.
    RunFrames(30);
    EXPECT_TRUE(f.toastObject->get_activeSelf());
    EXPECT_NEAR(f.flash->alpha, 1.0f, 1e-4f);
    // An empty text leaves alpha and timers as they were.
    const float timer = f.flash->timer;
    f.flash->Show(brenic::Strings::Empty(), true);
    EXPECT_EQ(f.flash->alpha, 1.0f);
    EXPECT_EQ(f.flash->timer, timer);
    EXPECT_EQ(f.flash->holdLeft, 0.0f);
    // Hide skips the fade: the object is inactive and alpha is 0 without a frame in between.
    f.flash->Hide();
    EXPECT_FALSE(f.toastObject->get_activeSelf());
    EXPECT_EQ(f.flash->alpha, 0.0f);
}

TEST(UiFlashLabel, AShortHoldFadesOutFromTheAlphaReached)
{
    FlashFixture f;
    f.flash->holdTime = 0.04f;
    f.flash->Show(brenic::Strings::FromUtf8("Quick"), true);
    // The hold of 0.04 s is shorter than the fade in, so it runs out after two frames, when alpha
    // has only reached 0.02 * 2 / 0.1 = 0.4.
    RunFrames(2);
    const float reached = f.flash->alpha;
    EXPECT_NEAR(reached, 0.4f, 1e-4f);
    EXPECT_EQ(f.flash->fadingIn, 0);
    // The timer for the way down starts at 0.4 * 0.1 = 0.04 s, the point on the straight curve
    // where alpha is 0.4. Starting from the full 0.1 s would make the message jump to full
    // brightness before fading.
    EXPECT_NEAR(f.flash->timer, reached * 0.1f, 1e-5f);
    RunFrames(1);
    EXPECT_LT(f.flash->alpha, reached) << "it goes down from there, never up";
}

TEST(UiFadeGroup, FadesByFrameAndHidesItsPartsExactlyAtZero)
{
    Scene scene;
    Ref<M::UiFadeGroup> group = scene.Object("Group")->AddComponent<M::UiFadeGroup>();
    Ref<M::UiVisualLink> part = scene.Object("Part")->AddComponent<M::UiVisualLink>();
    part->get_gameObject()->AddComponent<M::PanelMesh>()->SetMesh(M::SliceMeshFactory::CreateQuad());
    Ref<M::TextLabel> label = scene.Label("GroupLabel");
    // Parts are assigned before the first frame, because the group hides them when it starts.
    group->faders = ArrayOf<M::UiVisualLink>({part});
    group->labels = ArrayOf<M::TextLabel>({label});
    EXPECT_EQ(group->fadeTime, 1.0f);
    RunFrames(1);
    // Start set alpha 0 (parts hidden), then the first frame's step.
    EXPECT_NEAR(group->alpha, 0.02f, 1e-5f);
    RunFrames(24);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f) << "0.5 after 0.5 s";
    EXPECT_NEAR(part->get_Alpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(label->get_Alpha(), 0.5f, 1e-4f);
    EXPECT_TRUE(part->IsShown() && label->IsShown());
    group->SetShown(false);
    // From 0.5, 24 frames take off 0.48 and leave about 0.02, so the parts must still be shown.
    // The next two frames cover the rest and any rounding, and alpha has to stop at exactly 0.
    RunFrames(24);
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_TRUE(part->IsShown()) << "still above 0";
    RunFrames(2);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(part->IsShown());
    EXPECT_FALSE(label->IsShown());
}

// Puts the binder and its sources on one object. The vector holds the same sources at the same
// indices as the binder's array, so a test can look one up by sourceIndex. A count of 0 gives an
// empty array, not a null one.
struct SoundFixture
{
    Scene scene;
    Ref<M::UiSoundBinder> binder;
    std::vector<Ref<PE::AudioSource>> sources;
    explicit SoundFixture(int count)
    {
        Ref<PE::GameObject> object = scene.Object("Sounds");
        binder = object->AddComponent<M::UiSoundBinder>();
        binder->sources = brenic::NewArrayOf<Ref<PE::AudioSource>>(count);
        for (int i = 0; i < count; ++i)
        {
            sources.push_back(object->AddComponent<PE::AudioSource>());
            (*binder->sources)[i] = sources.back();
        }
    }
};

// Creates the native clip directly and gives it only a name. No sound data is loaded, which is
// enough because the tests compare which clip a source holds, not what is heard.
Ref<PE::AudioClip> Clip(const char* name)
{
    ::AudioClip& clip = *static_cast<::AudioClip*>(
        Object::CreateObjectOfType(::AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clip.SetName(name);
    return WrapNative<PE::AudioClip>(&clip);
}

TEST(UiSoundBinder, SoundsGoToTheSourcesInTurn)
{
    SoundFixture f(3);
    Ref<PE::AudioClip> a = Clip("a");
    Ref<PE::AudioClip> b = Clip("b");
    std::vector<int32_t> used;
    // The index moves on before it is used, so the first sound goes to source 1 and source 0 comes
    // third. The fourth sound, b, returns to source 1 and replaces a there; the fifth puts a on
    // source 2 again.
    for (int i = 0; i < 5; ++i)
    {
        f.binder->Play(i == 3 ? b : a);
        used.push_back(f.binder->sourceIndex);
    }
    EXPECT_EQ(used, (std::vector<int32_t>{1, 2, 0, 1, 2}));
    EXPECT_TRUE(f.sources[1]->get_clip() == b) << "the source still playing a restarts with b";
    EXPECT_TRUE(f.sources[2]->get_clip() == a);
}

TEST(UiSoundBinder, WithoutASourceItStaysSilent)
{
    SoundFixture f(0);
    // Both streams are captured, so the check does not depend on which one the log writes to.
    // Capturing ends before the first EXPECT, which keeps failure messages visible.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f.binder->Play(Clip("a"));
    f.binder->Play(Clip("a"));
    const std::string logged =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // With no sources NextSource gives null and leaves the index at 0, so the wrap-around never
    // divides by a count of zero.
    EXPECT_FALSE(f.binder->NextSource());
    EXPECT_EQ(f.binder->sourceIndex, 0);
    size_t warnings = 0;
    for (size_t at = logged.find(M::UiSoundBinder::kNoSourceWarning); at != std::string::npos;
         at = logged.find(M::UiSoundBinder::kNoSourceWarning, at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << "one warning, not one a sound:\n" << logged;
}

TEST(UiSoundBinder, BindingsSubscribeOnlyTheEventsWithAClip)
{
    SoundFixture f(2);
    Ref<M::UiTouchRoot> root = f.scene.Object("Root")->AddComponent<M::UiTouchRoot>();
    Ref<PE::GameObject> buttonObject = f.scene.Object("Click", root->get_gameObject());
    Ref<M::UiButton> button = buttonObject->AddComponent<M::UiButton>();
    button->width = 20;
    button->height = 20;
    Ref<PE::GameObject> pressObject = f.scene.Object("Press", root->get_gameObject());
    // The two touch areas lie apart, -10 to 10 and 90 to 110, so x 0 and x 100 each pick one
    // button.
    pressObject->get_transform()->set_localPosition(PE::Vector3::New(100, 0, 0));
    Ref<M::UiPressButton> press = pressObject->AddComponent<M::UiPressButton>();
    press->width = 20;
    press->height = 20;
    Ref<M::UiScreen> screen = f.scene.Object("Screen")->AddComponent<M::UiScreen>();

    Ref<PE::AudioClip> pressClip = Clip("press");
    Ref<PE::AudioClip> fireClip = Clip("fire");
    Ref<PE::AudioClip> openClip = Clip("open");
    Ref<M::ButtonSoundBinding> buttons = brenic::New<M::ButtonSoundBinding>();
    // Each binding gets just one clip. The other events, such as the click and the closing of a
    // screen, stay without one and must not use up a source.
    buttons->pressClip = pressClip;
    buttons->buttons = ArrayOf<M::UiButton>({button});
    Ref<M::PressButtonSoundBinding> presses = brenic::New<M::PressButtonSoundBinding>();
    presses->clip = fireClip;
    presses->buttons = ArrayOf<M::UiPressButton>({press});
    Ref<M::ScreenSoundBinding> screens = brenic::New<M::ScreenSoundBinding>();
    screens->openClip = openClip;
    screens->screens = ArrayOf<M::UiScreen>({screen});
    f.binder->buttonBindings = ArrayOf<M::ButtonSoundBinding>({buttons});
    f.binder->pressButtonBindings = ArrayOf<M::PressButtonSoundBinding>({presses});
    f.binder->screenBindings = ArrayOf<M::ScreenSoundBinding>({screens});
    // The binder connects to the events during its start, so the bindings have to be complete
    // before this frame. It also writes itself into each binding, which the next line checks for
    // the button binding.
    RunFrames(1);
    EXPECT_TRUE(buttons->binder == f.binder);

    // Reads the index at the moment of the call, so it gives the clip of the latest sound. With
    // two sources the index goes 1 for the press, 0 for the fire clip and 1 for the opening.
    auto lastClip = [&] { return f.sources[static_cast<size_t>(f.binder->sourceIndex)]->get_clip(); };
    root->Dispatch(TouchAt(UiTouch::kBegan, 0));
    EXPECT_EQ(f.binder->sourceIndex, 1);
    EXPECT_TRUE(lastClip() == pressClip);
    root->Dispatch(TouchAt(UiTouch::kEnded, 0));
    EXPECT_EQ(f.binder->sourceIndex, 1) << "no click clip: the click plays nothing";
    root->Dispatch(TouchAt(UiTouch::kBegan, 100));
    EXPECT_TRUE(lastClip() == fireClip);
    root->Dispatch(TouchAt(UiTouch::kEnded, 100));
    screen->NotifyOpened();
    EXPECT_TRUE(lastClip() == openClip);
    const int32_t before = f.binder->sourceIndex;
    screen->NotifyClosed();
    EXPECT_EQ(f.binder->sourceIndex, before) << "no close clip";
}

TEST(CountDisplay, ASecondBelowOneShowsTheSingleNumber)
{
    Scene scene;
    Ref<M::CountDisplay> display = scene.Object("Count")->AddComponent<M::CountDisplay>();
    display->singleView = scene.Object("Single")->AddComponent<M::ValueReadout>();
    display->singleView->label = scene.Label("SingleLabel");
    display->pairView = scene.Object("Pair")->AddComponent<M::ValuePairReadout>();
    display->pairView->firstLabel = scene.Label("First");
    display->pairView->secondLabel = scene.Label("Second");
    struct Case
    {
        int32_t value;
        int32_t second;
        bool pair;
    };
    // The switch lies at 1: a second number of 0 or -2 shows the single view, 1 shows the pair.
    // Exactly one of the two views is active after each call, and the last case also proves the
    // change back from single to pair.
    for (const Case c : {Case{7, 0, false}, Case{-4, -2, false}, Case{3, 1, true}})
    {
        display->Show(c.value, c.second);
        EXPECT_EQ(display->pairView->get_gameObject()->get_activeSelf(), c.pair) << c.second;
        EXPECT_EQ(display->singleView->get_gameObject()->get_activeSelf(), !c.pair) << c.second;
        if (c.pair)
        {
            EXPECT_EQ(Utf8(display->pairView->firstLabel->get_Text()), std::to_string(c.value));
            EXPECT_EQ(Utf8(display->pairView->secondLabel->get_Text()), std::to_string(c.second));
        }
        else
        {
            EXPECT_EQ(Utf8(display->singleView->label->get_Text()), std::to_string(c.value));
        }
    }
}

TEST(InstanceCloner, TheCopyHasItsOwnMeshesBesideTheSource)
{
    Scene scene;
    Ref<PE::GameObject> parent = scene.Object("Holder");
    Ref<PE::GameObject> source = scene.Object("Original", parent);
    source->get_transform()->set_position(PE::Vector3::New(3, 4, 5));
    Ref<M::InstanceCloner> cloner = source->AddComponent<M::InstanceCloner>();
    EXPECT_TRUE(cloner->enabledFlag);
    Ref<PE::MeshFilter> filter = scene.Object("Part", source)->AddComponent<PE::MeshFilter>();
    filter->set_sharedMesh(M::SliceMeshFactory::CreateQuad());
    const int32_t vertices = filter->get_sharedMesh()->get_vertexCount();

    // The copy is placed under the source's parent, not under the source, so searching the copy's
    // children cannot return the source's own mesh filter.
    Ref<M::InstanceCloner> copy = cloner->Clone();
    ASSERT_TRUE(PE::Object::op_Implicit(copy));
    // The copy was not made through Scene, so it is added to the list by hand to be destroyed with
    // the rest.
    scene.made.push_back(copy->get_gameObject());
    EXPECT_FALSE(copy == cloner);
    EXPECT_TRUE(copy->get_transform()->get_parent() == parent->get_transform());
    const PE::Vector3 at = copy->get_transform()->get_position();
    EXPECT_EQ(at.x, 3.0f);
    EXPECT_EQ(at.z, 5.0f);
    Ref<PE::MeshFilter> copied =
        copy->get_gameObject()->GetComponentsInChildren<PE::MeshFilter>()->GetLength() > 0
            ? (*copy->get_gameObject()->GetComponentsInChildren<PE::MeshFilter>())[0]
            : nullptr;
    ASSERT_TRUE(PE::Object::op_Implicit(copied));
    EXPECT_FALSE(copied->get_sharedMesh() == filter->get_sharedMesh());
    Ref<brenic::Array<PE::Vector3>> moved = copied->get_sharedMesh()->get_vertices();
    const float sourceX = (*filter->get_sharedMesh()->get_vertices())[0].x;
    // Moves the copy's vertices by 100 so that a shared mesh would show at once in the source. The
    // last comparison, sourceX + 100, also shows that the copy started out with the same first
    // vertex.
    for (int32_t i = 0; i < moved->GetLength(); ++i)
        (*moved)[i].x += 100.0f;
    copied->get_sharedMesh()->set_vertices(moved);
    EXPECT_EQ(filter->get_sharedMesh()->get_vertexCount(), vertices);
    EXPECT_EQ((*filter->get_sharedMesh()->get_vertices())[0].x, sourceX) << "the source's mesh is untouched";
    EXPECT_EQ((*copied->get_sharedMesh()->get_vertices())[0].x, sourceX + 100.0f);

    Ref<M::FloatPair> pair = source->AddComponent<M::FloatPair>();
    pair->set_First(1.5f);
    pair->set_Second(-2.0f);
    EXPECT_EQ(pair->get_First(), 1.5f);
    EXPECT_EQ(pair->get_Second(), -2.0f);
}

// An orthographic size of 5 is half the view's height, and with aspect 1.5 the half width is 7.5.
// The view therefore spans x -7.5 to 7.5 and y -5 to 5 around the camera at the origin.
struct AnchorFixture
{
    Scene scene;
    Ref<M::UiTouchRoot> root;
    Ref<M::ScreenAnchor> anchor;
    AnchorFixture(float size, float aspect)
    {
        Ref<PE::GameObject> hud = scene.Object("AnchorHud");
        Ref<PE::Camera> camera = hud->AddComponent<PE::Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(size);
        // Fixes the aspect on the native camera, so that the expected x values do not depend on
        // the size of the window the tests run in.
        static_cast<::Camera*>(camera->GetNativeObject())->SetAspect(aspect);
        root = hud->AddComponent<M::UiTouchRoot>();
        root->hudCamera = camera;
        anchor = scene.Object("Anchored")->AddComponent<M::ScreenAnchor>();
        // A start that differs in each coordinate shows which ones an entry leaves alone.
        anchor->get_transform()->set_position(PE::Vector3::New(2, 3, 4));
    }
    // Without a reference the entry measures from the screen edge. The entry is filled in
    // completely before it is handed to the anchor, and returned so that a test can remove it
    // later.
    Ref<M::ScreenAnchorEntry> Add(int32_t edge, int32_t sizeMode, float offset,
                                  Ref<PE::Transform> reference = nullptr)
    {
        Ref<M::ScreenAnchorEntry> entry = brenic::New<M::ScreenAnchorEntry>();
        entry->edge = edge;
        entry->sizeMode = sizeMode;
        entry->offset = offset;
        entry->reference = reference;
        anchor->Add(entry);
        return entry;
    }
    // Applies the entries directly, so the anchor tests need no frames.
    PE::Vector3 Applied()
    {
        anchor->ApplyAll();
        return anchor->get_transform()->get_position();
    }
};

TEST(ScreenAnchor, EntriesSetOneCoordinateFromAnEdgeOrAReference)
{
    struct Case
    {
        const char* name;
        int32_t edge;
        int32_t sizeMode;
        float offset;
        float x;
        float y;
    };
    // Edges 0 to 3 are left, top, right and bottom, and offsets point inwards. Left with 1 unit
    // gives -7.5 + 1 = -6.5; a tenth of the width of 15 gives -7.5 + 1.5 = -6; half the height of
    // 10 from the bottom gives -5 + 5 = 0. An unknown edge such as 7 changes nothing.
    const Case cases[] = {
        {"left, world units", 0, 0, 1.0f, -6.5f, 3.0f},
        {"left, a tenth of the width", 0, 1, 0.1f, -6.0f, 3.0f},
        {"right, world units", 2, 0, 1.0f, 6.5f, 3.0f},
        {"top, world units", 1, 0, 1.0f, 2.0f, 4.0f},
        {"bottom, half the height", 3, 1, 0.5f, 2.0f, 0.0f},
        {"edge 7", 7, 1, 0.5f, 2.0f, 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnchorFixture f(5.0f, 1.5f);
        f.Add(c.edge, c.sizeMode, c.offset);
        const PE::Vector3 once = f.Applied();
        EXPECT_NEAR(once.x, c.x, 1e-4f);
        EXPECT_NEAR(once.y, c.y, 1e-4f);
        EXPECT_EQ(once.z, 4.0f);
        // Applying again must give the same place: the coordinate is computed anew from the edge
        // and not added to the current position.
        const PE::Vector3 twice = f.Applied();
        EXPECT_EQ(twice.x, once.x);
        EXPECT_EQ(twice.y, once.y);
    }
}

TEST(ScreenAnchor, AReferenceReplacesTheEdgeAndEntriesCanBeRemoved)
{
    AnchorFixture f(5.0f, 1.5f);
    Ref<PE::GameObject> mark = f.scene.Object("Mark");
    mark->get_transform()->set_position(PE::Vector3::New(0, 2, 0));
    // The edge value still selects the coordinate and direction: as a top entry it sets y, to 2 -
    // 0.5 = 1.5, measured from the mark instead of the top of the view. The left entry sets x, so
    // both take effect in one pass.
    f.Add(1, 0, 0.5f, mark->get_transform());
    Ref<M::ScreenAnchorEntry> left = f.Add(0, 0, 1.0f);
    const PE::Vector3 at = f.Applied();
    EXPECT_NEAR(at.y, 1.5f, 1e-5f) << "the reference's height less the offset";
    EXPECT_NEAR(at.x, -6.5f, 1e-5f);
    EXPECT_TRUE(f.anchor->Remove(left));
    // Removing an entry a second time reports false instead of failing.
    EXPECT_FALSE(f.anchor->Remove(left));
    f.anchor->RemoveLast();
    // The first RemoveLast took the remaining entry, so this one runs on an empty list and must
    // leave it at 0.
    f.anchor->RemoveLast();
    EXPECT_EQ(f.anchor->entries->get_Count(), 0);
    EXPECT_TRUE(f.anchor->get_Transform() == f.anchor->get_transform());
}
} // namespace GameHudWidgetTests

using GameHudWidgetTests::NotedVisual;
using GameHudWidgetTests::WidgetLog;
// The names given here are the ones Handler searches for. Renaming a handler means changing both
// this description and the strings in the tests, which the compiler does not check.
PLIMO_DESCRIBE(WidgetLog, kGameUnitTestImage, "GameHudWidgetTests", "WidgetLog")
{
    d.Method("OnValue", &WidgetLog::OnValue);
    d.Method("OnPressed", &WidgetLog::OnPressed);
    d.Method("OnDragged", &WidgetLog::OnDragged);
    d.Method("OnStepped", &WidgetLog::OnStepped);
}

PLIMO_DESCRIBE(NotedVisual, kGameUnitTestImage, "GameHudWidgetTests", "NotedVisual")
{
    d.Method("SetPressed", &NotedVisual::SetPressed);
}
