/*
 * Sends scripted touches to a TargetRegistry and checks the lines its events leave in a log.
 * Battlefield builds the camera, ground and registry and binds RegistryLog methods to the
 * registry's events. A test then touches a pixel or a ground point, the handlers add a line per
 * event to one shared list, and Take hands the list over and empties it. Some tests ask FindTarget
 * or HitTest directly instead. Handlers are found by name, so the PLIMO_DESCRIBE block at the end
 * has to list each one that Battlefield binds.
 */
#include "Game/Characters/Combatant.h"
#include "Game/Characters/Interactable.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/CameraRig.h"
#include "Game/World/TargetRegistry.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Physics/Colliders.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Invoke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Touches on the battlefield: the ground ray, the target behind the finger as the camera sees it, taps,
// drags and the two-finger pinch.

using brenic::Ref;
using Marrowtide::Interactable;
using Marrowtide::TargetRegistry;
using Marrowtide::UiTouch;
namespace PE = PlimoEngine;

namespace GameTargetRegistryTests
{
// One log for the program, because the handlers are static and have no object to keep it in. Lines
// stay until Take or a new Battlefield removes them.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

std::string NameOf(Ref<PE::Object> object)
{
    return brenic::Strings::ToUtf8(object->get_name()).c_str();
}

std::string Rounded(float value)
{
    char text[32];
    // Adding 0.0f turns a negative zero into plain zero: -0.3 rounds to -0, which would print as
    // "-0" and not match "0".
    std::snprintf(text, sizeof text, "%.0f", std::round(value) + 0.0f);
    return text;
}

std::string PointText(PE::Vector3 p)
{
    return Rounded(p.x) + "," + Rounded(p.z);
}

// Turns events into text, so that a test can compare both the events and their order with a list.
// The methods are static because Handler binds them without an object. Numbers are rounded to
// whole ones, which hides small projection errors unless they cross a half.
class RegistryLog : public System::Object
{
    PLIMO_CLASS(RegistryLog, System::Object)
public:
    static void OnTouchBegan(PE::Vector3 p) { Heard().push_back("TouchBegan " + PointText(p)); }
    static void OnDragged(PE::Vector3 p, PE::Vector2 moved)
    {
        Heard().push_back("Dragged " + PointText(p) + " " + Rounded(moved.x) + "," + Rounded(moved.y));
    }
    static void OnTouchEnded(PE::Vector3 p) { Heard().push_back("TouchEnded " + PointText(p)); }
    static void OnPinchBegan(int32_t fingers) { Heard().push_back("PinchBegan " + std::to_string(fingers)); }
    static void OnPinched(float change) { Heard().push_back("Pinched " + Rounded(change)); }
    static void OnTargetPressed(Ref<Interactable> t) { Heard().push_back("TargetPressed " + NameOf(t->get_gameObject())); }
    static void OnTargetDragged(Ref<Interactable> t, PE::Vector3)
    {
        Heard().push_back("TargetDragged " + NameOf(t->get_gameObject()));
    }
    static void OnTargetTapped(Ref<Interactable> t) { Heard().push_back("TargetTapped " + NameOf(t->get_gameObject())); }
    static void OnTargetCancelled(Ref<Interactable> t)
    {
        Heard().push_back("TargetCancelled " + NameOf(t->get_gameObject()));
    }
    static void OnMultiTouchStarted(Ref<TargetRegistry>) { Heard().push_back("MultiTouchStarted"); }
    static void OnGroundTapped(PE::Vector3 p) { Heard().push_back("GroundTapped " + PointText(p)); }
};

// Finds a RegistryLog method by name and argument count and wraps it in a delegate of type D. The
// count has to be the method's own, 2 for OnDragged, and the null target suits static methods
// only.
template <typename D>
Ref<D> Handler(const char* method, int arguments)
{
    return brenic::NewDelegate<D>(nullptr, brenic::FindMethod(brenic::ClassOf<RegistryLog>(), method, arguments));
}

using Lines = std::vector<std::string>;

// Swaps the log with an empty list, so each expectation covers only the touches sent since the
// previous Take. Without a Take in between, older lines come first in the next result.
Lines Take()
{
    Lines heard;
    heard.swap(Heard());
    return heard;
}

// A figure standing on the ground at its position, its aim point 1 up: its body's middle.
class Figure : public Marrowtide::Combatant
{
    PLIMO_CLASS(Figure, Marrowtide::Combatant)
public:
    PE::Vector3 GetAimPoint() override
    {
        return PE::Vector3::op_Addition(get_Position(), PE::Vector3::New(0, 1, 0));
    }
};

// A main camera 45 degrees above the ground looking along +z, a flat ground whose top is at height 0,
// and a registry listening with every event.
struct Battlefield
{
    // Objects the fixture created, oldest first. The camera's object is among them only if no main
    // camera existed.
    std::vector<Ref<PE::GameObject>> made;
    Ref<PE::Camera> camera;
    Ref<TargetRegistry> registry;
    // The main camera may have been there before the fixture and outlive it, so its place and turn
    // are kept to be put back.
    PE::Vector3 cameraPlace;
    PE::Quaternion cameraTurn;

    Battlefield()
    {
        Heard().clear();
        camera = PE::Camera::get_main();
        if (!PE::Object::op_Implicit(camera))
        {
            Ref<PE::GameObject> holder = Made("Main");
            holder->set_tag(brenic::Strings::FromUtf8("MainCamera"));
            camera = holder->AddComponent<PE::Camera>();
        }
        cameraPlace = camera->get_transform()->get_position();
        cameraTurn = camera->get_transform()->get_rotation();
        // Looking 45 degrees down from height 10, the centre of the view meets the ground 10
        // further along z, at the origin. The same angle puts a point of height h over the ground
        // h further on, which the spots expected in the tests rely on.
        camera->get_transform()->set_position(PE::Vector3::New(0, 10, -10));
        camera->get_transform()->set_rotation(PE::Quaternion::Euler(45, 0, 0));
        Ref<PE::GameObject> groundObject = Made("Ground");
        Ref<PE::BoxCollider> box = groundObject->AddComponent<PE::BoxCollider>();
        box->set_size(PE::Vector3::New(60, 1, 60));
        // The box is 1 high, so a centre at -0.5 puts its top face at height 0, where Pixel places
        // its points.
        box->set_center(PE::Vector3::New(0, -0.5f, 0));
        registry = Made("Registry")->AddComponent<TargetRegistry>();
        registry->ground = box;
        registry->add_TouchBegan(Handler<TargetRegistry::PointHandler>("OnTouchBegan", 1));
        registry->add_Dragged(Handler<TargetRegistry::DragHandler>("OnDragged", 2));
        registry->add_TouchEnded(Handler<TargetRegistry::PointHandler>("OnTouchEnded", 1));
        registry->add_PinchBegan(Handler<TargetRegistry::CountHandler>("OnPinchBegan", 1));
        registry->add_Pinched(Handler<TargetRegistry::PinchHandler>("OnPinched", 1));
        registry->add_TargetPressed(Handler<TargetRegistry::TargetHandler>("OnTargetPressed", 1));
        registry->add_TargetDragged(Handler<TargetRegistry::TargetPointHandler>("OnTargetDragged", 2));
        registry->add_TargetTapped(Handler<TargetRegistry::TargetHandler>("OnTargetTapped", 1));
        registry->add_TargetCancelled(Handler<TargetRegistry::TargetHandler>("OnTargetCancelled", 1));
        registry->add_MultiTouchStarted(Handler<TargetRegistry::RegistryHandler>("OnMultiTouchStarted", 1));
        registry->add_GroundTapped(Handler<TargetRegistry::PointHandler>("OnGroundTapped", 1));
        RunFrames(1);
    }
    ~Battlefield()
    {
        // The camera is put back before the loop: if the fixture made it, its object is destroyed
        // there.
        camera->get_transform()->set_position(cameraPlace);
        camera->get_transform()->set_rotation(cameraTurn);
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
    }
    Ref<PE::GameObject> Made(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    // Aim point 2 above the ground at (x, z): as the camera sees it, its spot on the ground is 2 further on.
    Ref<Interactable> Target(const char* name, float x, float z, float radius = 1.0f)
    {
        Ref<PE::GameObject> object = Made(name);
        object->get_transform()->set_position(PE::Vector3::New(x, 2, z));
        Ref<Interactable> target = object->AddComponent<Interactable>();
        // The radius counts from the spot on the ground, not from the place below the target: a
        // target at (3, 4) is picked around (3, 6).
        target->radius = radius;
        registry->AddTarget(target);
        return target;
    }
    // The pixel where the camera sees the ground point (x, 0, z).
    PE::Vector2 Pixel(float x, float z)
    {
        const PE::Vector3 at = camera->WorldToScreenPoint(PE::Vector3::New(x, 0, z));
        return PE::Vector2::New(at.x, at.y);
    }
    // Expects every touch to be reported as handled, even one that misses the ground or has an
    // ignored finger number. The ray is the same dummy each time, so only finger, phase and pixel
    // tell touches apart.
    void Touch(int32_t finger, int32_t phase, PE::Vector2 pixel)
    {
        EXPECT_TRUE(registry->HandleTouch(
            UiTouch::New(finger, PE::Ray::New(PE::Vector3::New(0, 0, 0), PE::Vector3::New(0, 0, 1)), phase, pixel,
                         PE::Vector2::New(0, 0), 0.0f)));
    }
    void TouchGround(int32_t finger, int32_t phase, float x, float z) { Touch(finger, phase, Pixel(x, z)); }
};

PE::Vector2 Offset(PE::Vector2 p, float dx, float dy)
{
    return PE::Vector2::New(p.x + dx, p.y + dy);
}

// (3, 4) is 2 from Guard's spot at (3, 6), beyond the radius of 1, so that touch is the ground's.
// On the target, TargetPressed comes before TouchBegan, and TargetTapped takes the place of
// TouchEnded.
TEST(TargetRegistry, TheTargetIsPickedAtTheSpotBehindItAndTappedWhenLiftedOverIt)
{
    Battlefield field;
    field.Target("Guard", 3, 4);
    field.TouchGround(0, UiTouch::kBegan, 3, 4);
    field.TouchGround(0, UiTouch::kEnded, 3, 4);
    EXPECT_EQ(Take(), (Lines{"TouchBegan 3,4", "GroundTapped 3,4", "TouchEnded 3,4"})) << "its feet are not it";

    field.TouchGround(0, UiTouch::kBegan, 3, 6);
    field.TouchGround(0, UiTouch::kMoved, 3.2f, 6);
    field.TouchGround(0, UiTouch::kEnded, 3, 6.2f);
    const Lines heard = Take();
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard[0], "TargetPressed Guard");
    EXPECT_EQ(heard[1], "TouchBegan 3,6");
    EXPECT_EQ(heard[2], "TargetDragged Guard");
    // Only the start is compared, because the pixels moved depend on the screen's size.
    EXPECT_EQ(heard[3].rfind("Dragged 3,6 ", 0), 0u) << heard[3];
    EXPECT_EQ(heard[4], "TargetTapped Guard") << "and no TouchEnded";

    // Lifting 5 away from the spot gives neither a tap nor a cancel, only the plain end of the
    // touch.
    field.TouchGround(0, UiTouch::kBegan, 3, 6);
    field.TouchGround(0, UiTouch::kEnded, 8, 6);
    EXPECT_EQ(Take(), (Lines{"TargetPressed Guard", "TouchBegan 3,6", "TouchEnded 8,6"}));
}

// A combatant is picked at the spot behind its aim point; a touch on its drawn body, where the ground
// rule finds nothing, still picks it: within its body's reach of its middle on screen (the nearer of
// two); a touch farther off is the ground's.
TEST(TargetRegistry, AFigureIsPickedByATouchOnItsBodyWithinAFingertipOfItsMiddle)
{
    Battlefield field;
    auto figure = [&](const char* name, float x, float z) {
        Ref<PE::GameObject> object = field.Made(name);
        object->get_transform()->set_position(PE::Vector3::New(x, 0, z));
        Ref<Figure> made = object->AddComponent<Figure>();
        // So small a radius leaves the ground rule little more than the exact spot, so a pick
        // elsewhere has to come from the body rule.
        made->radius = 0.01f;
        field.registry->AddTarget(made);
        return made;
    };
    Ref<Figure> near = figure("Near", 0, -1);
    figure("Far", 4, -1);
    // The spot behind the middle: 1 further on along the 45-degree view.
    EXPECT_EQ(field.registry->FindTarget(0, 0), Ref<Interactable>(near));
    EXPECT_FALSE(field.registry->FindTarget(0, -1)) << "the feet are outside the small radius";

    const PE::Vector3 middle = field.camera->WorldToScreenPoint(near->GetAimPoint());
    const PE::Vector3 feet = field.camera->WorldToScreenPoint(near->get_Position());
    // Measured between the projected middle and feet, so the reach follows the camera and the
    // screen's size. The cases are fractions of it: (0.7, 0.2) is about 0.73 of the reach and
    // picks, -0.9 lies toward the feet and picks, and 1.1 down or sideways does not.
    const float reach = TargetRegistry::kBodyReach * std::hypot(middle.x - feet.x, middle.y - feet.y);
    struct Case
    {
        float dx, dy;
        const char* picked;
    };
    for (const Case& c : {Case{0, 0, "Near"}, Case{0, -0.9f, "Near"}, Case{0.7f, 0.2f, "Near"}, Case{0, -1.1f, ""},
                          Case{1.1f, 0, ""}})
    {
        const PE::Vector2 at = PE::Vector2::New(middle.x + c.dx * reach, middle.y + c.dy * reach);
        field.Touch(0, UiTouch::kBegan, at);
        field.Touch(0, UiTouch::kEnded, at);
        const Lines heard = Take();
        // Calling front() or back() on an empty list is undefined, so the test stops here if
        // nothing was heard.
        ASSERT_FALSE(heard.empty());
        if (c.picked[0] != '\0')
        {
            EXPECT_EQ(heard.front(), std::string("TargetPressed ") + c.picked) << c.dx << "," << c.dy;
            EXPECT_EQ(heard.back(), std::string("TargetTapped ") + c.picked) << c.dx << "," << c.dy;
        }
        else
            EXPECT_EQ(heard.front().rfind("TouchBegan", 0), 0u) << c.dx << "," << c.dy << ": " << heard.front();
    }
}

// At x 0.2 the first two spots are 0.2 and 0.8 away, and at 0.5 both are 0.5 away. Hiding a target
// or giving it a negative layer only takes it out of picking: setting Second's layer back to 0
// restores it without another AddTarget.
TEST(TargetRegistry, FindTargetTakesTheNearestSpotTheEarlierOnATieAndSkipsHiddenAndNegativeLayers)
{
    Battlefield field;
    Ref<Interactable> first = field.Target("First", 0, 0, 2);
    Ref<Interactable> second = field.Target("Second", 1, 0, 2);
    Ref<Interactable> far = field.Target("Far", 10, 0, 2);
    // Spots: First (0, 2), Second (1, 2), Far (10, 2).
    EXPECT_EQ(field.registry->FindTarget(0.2f, 2), first);
    EXPECT_EQ(field.registry->FindTarget(0.8f, 2), second);
    EXPECT_EQ(field.registry->FindTarget(0.5f, 2), first) << "a tie goes to the earlier";
    EXPECT_FALSE(field.registry->FindTarget(5, 2)) << "outside every radius";
    EXPECT_FALSE(field.registry->FindTarget(12, 2)) << "exactly the radius away is outside";
    first->hidden = true;
    EXPECT_EQ(field.registry->FindTarget(0.2f, 2), second);
    second->pickLayer = -1;
    EXPECT_FALSE(field.registry->FindTarget(0.2f, 2));
    second->pickLayer = 0;
    EXPECT_EQ(field.registry->FindTarget(0.2f, 2), second);
    field.registry->RemoveTarget(second);
    EXPECT_FALSE(field.registry->FindTarget(0.2f, 2));
    // First is hidden but still listed, together with Far; only Second was removed.
    EXPECT_EQ(field.registry->GetAll<Interactable>()->get_Count(), 2);
    // Far is destroyed without RemoveTarget, so GetAll has to leave it out by itself.
    PE::Object::DestroyImmediate(far);
    EXPECT_EQ(field.registry->GetAll<Interactable>()->get_Count(), 1) << "destroyed targets are not listed";

    field.TouchGround(0, UiTouch::kBegan, 0, 2);
    EXPECT_EQ(Take(), (Lines{"TouchBegan 0,2"})) << "a hidden target is never pressed";
}

// The limit is the straight distance in pixels: (12, 16) is sqrt(144 + 256) = 20 and gives no tap,
// although neither part reaches 20.
TEST(TargetRegistry, AGroundTouchTapsOnlyWhenItEndsLessThanTwentyPixelsFromItsStart)
{
    struct Case
    {
        float dx, dy;
        bool taps;
    };
    for (const Case& c : {Case{19, 0, true}, Case{20, 0, false}, Case{12, 16, false}, Case{0, -19, true}})
    {
        Battlefield field;
        const PE::Vector2 start = field.Pixel(0, 5);
        field.Touch(0, UiTouch::kBegan, start);
        Take();
        field.Touch(0, UiTouch::kEnded, Offset(start, c.dx, c.dy));
        const Lines heard = Take();
        ASSERT_EQ(heard.size(), c.taps ? 2u : 1u) << c.dx << "," << c.dy;
        // With a tap there are two lines, GroundTapped first. Without one, front and back are the
        // same TouchEnded line.
        EXPECT_EQ(heard.front().rfind(c.taps ? "GroundTapped" : "TouchEnded", 0), 0u);
        EXPECT_EQ(heard.back().rfind("TouchEnded", 0), 0u);
    }
}

// Guard's spot is (0, 5), right under the first finger, so a press is open when the second finger
// lands. From then on, moves are reported only as changes in the distance between the fingers.
TEST(TargetRegistry, ASecondFingerCancelsTheTargetAndBothFingersPinchFromThen)
{
    Battlefield field;
    field.Target("Guard", 0, 3);
    const PE::Vector2 a = field.Pixel(0, 5);
    const PE::Vector2 b = Offset(a, 100, 0);
    field.Touch(0, UiTouch::kBegan, a);
    field.Touch(1, UiTouch::kBegan, b);
    EXPECT_EQ(Take(), (Lines{"TargetPressed Guard", "TouchBegan 0,5", "TargetCancelled Guard", "MultiTouchStarted",
                             "PinchBegan 2"}))
        << "the second finger's own began raises no TouchBegan";
    // The distance starts at 100. Finger 1 moving out makes it 130, a change of 30; finger 0
    // following by 20 makes it 110, a change of -20. The stationary touch changes nothing and adds
    // no line.
    field.Touch(1, UiTouch::kMoved, Offset(b, 30, 0));
    field.Touch(0, UiTouch::kMoved, Offset(a, 20, 0));
    field.Touch(1, UiTouch::kStationary, Offset(b, 30, 0));
    EXPECT_EQ(Take(), (Lines{"Pinched 30", "Pinched -20"}));

    field.Touch(1, UiTouch::kEnded, Offset(b, 30, 0));
    field.Touch(0, UiTouch::kMoved, Offset(a, 50, 0));
    field.Touch(0, UiTouch::kEnded, Offset(a, 50, 0));
    EXPECT_EQ(Take(), Lines{}) << "a lone pinch finger reports nothing, and a pinch ends silently";
    EXPECT_EQ(field.registry->GetActiveFingerCount(), 0);

    field.TouchGround(1, UiTouch::kBegan, 0, 8);
    field.TouchGround(1, UiTouch::kEnded, 0, 8);
    EXPECT_EQ(Take(), (Lines{"TouchBegan 0,8", "GroundTapped 0,8", "TouchEnded 0,8"})) << "single again";
}

TEST(TargetRegistry, MissesUpdateNothingAndFingersBeyondTheRecordsAreIgnored)
{
    Battlefield field;
    field.Target("Guard", 0, 3);
    // Above the horizon: the ray never reaches the ground.
    const PE::Vector2 sky = PE::Vector2::New(field.Pixel(0, 5).x, 100000.0f);
    field.TouchGround(0, UiTouch::kBegan, 0, 5);
    field.Touch(0, UiTouch::kEnded, sky);
    EXPECT_EQ(Take(), (Lines{"TargetPressed Guard", "TouchBegan 0,5"})) << "a missed end raises nothing";
    EXPECT_EQ(field.registry->GetActiveFingerCount(), 0) << "but frees the finger";

    field.Touch(0, UiTouch::kBegan, sky);
    EXPECT_EQ(field.registry->GetActiveFingerCount(), 1) << "a missed began still records the finger";
    // This end lies on Guard's spot, yet no TargetTapped follows, because the target is chosen
    // when a touch begins and that began missed.
    field.TouchGround(0, UiTouch::kEnded, 0, 5);
    EXPECT_EQ(Take(), (Lines{"TouchEnded 0,5"})) << "and starts it with no target";

    const PE::Vector2 start = field.Pixel(0, 8);
    field.Touch(0, UiTouch::kBegan, start);
    field.Touch(0, UiTouch::kMoved, PE::Vector2::New(start.x + 5, 100000.0f));
    // Movement is counted from the last touch that met the ground, here the start, which gives (0,
    // 7). Counted from the missed move, x would be -5.
    field.Touch(0, UiTouch::kMoved, Offset(start, 0, 7));
    Lines heard = Take();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].substr(heard[1].rfind(' ')), " 0,7") << "the missed move is covered by the next";

    // Only fingers 0 and 1 have records. Numbers on either side raise no event, and the count
    // stays at 1 because finger 0 is still down.
    for (int32_t finger : {2, 5, -1, -7})
        field.Touch(finger, UiTouch::kBegan, start);
    EXPECT_EQ(Take(), Lines{});
    EXPECT_EQ(field.registry->GetActiveFingerCount(), 1);
}

// A touch at exactly (0, 0) leaves its finger looking unused. Finger 1 therefore begins as a
// single touch and raises TouchBegan instead of starting a pinch.
TEST(TargetRegistry, PixelZeroCountsAsFreeAndHidingResetsBothFingers)
{
    Battlefield field;
    field.Touch(0, UiTouch::kBegan, PE::Vector2::New(0, 0));
    EXPECT_EQ(field.registry->GetActiveFingerCount(), 0);
    field.Touch(1, UiTouch::kBegan, field.Pixel(0, 5));
    EXPECT_EQ(field.registry->GetActiveFingerCount(), 1);
    Lines heard = Take();
    EXPECT_EQ(heard.back(), "TouchBegan 0,5") << "one active finger does not pinch";

    field.Touch(0, UiTouch::kBegan, field.Pixel(1, 5));
    EXPECT_EQ(field.registry->GetActiveFingerCount(), 2);
    // Hiding clears both records without any end touch being sent, so fingers held at that moment
    // do not stay active.
    field.registry->SetShown(false);
    EXPECT_EQ(field.registry->GetActiveFingerCount(), 0);
    EXPECT_EQ((*field.registry->fingers)[0]->mode, 0);
    EXPECT_EQ((*field.registry->fingers)[1]->mode, 0);
    EXPECT_FALSE(field.registry->HitTest(PE::Ray::New(PE::Vector3::New(0, 0, 0), PE::Vector3::New(0, 0, 1))));
}

// Position (10, 20) with width 40 and height 20 covers x from -10 to 30 and y from 10 to 30. The
// lower edges hit and the upper ones miss. The rays run along +z, so only their x and y matter.
TEST(TargetRegistry, HitTestIsTheShownHalfOpenRectangleAroundThePosition)
{
    Battlefield field;
    field.registry->get_gameObject()->set_layer(Marrowtide::UiElement::kShownLayer);
    field.registry->get_transform()->set_position(PE::Vector3::New(10, 20, 0));
    field.registry->width = 40;
    field.registry->height = 20;
    struct Case
    {
        float x, y;
        bool hit;
    };
    for (const Case& c : {Case{-10, 10, true}, Case{29.9f, 29.9f, true}, Case{30, 20, false}, Case{10, 30, false},
                          Case{-10.1f, 20, false}})
        EXPECT_EQ(field.registry->HitTest(PE::Ray::New(PE::Vector3::New(c.x, c.y, -5), PE::Vector3::New(0, 0, 1))),
                  c.hit)
            << c.x << "," << c.y;
}
// Bound to the registry, the rig stops coasting on a press and zooms with the pinch: spreading 30 px at
// zoom 0.5 (pan scale 2) and 0.01 units a pixel lowers the zoom by 0.3.
TEST(TargetRegistry, ABoundRigZoomsWithThePinchAndStopsCoastingOnAPress)
{
    Battlefield field;
    Ref<PE::GameObject> rigObject = field.Made("Rig");
    Ref<PE::GameObject> rigCamera = field.Made("Rig camera");
    rigCamera->get_transform()->set_parent(rigObject->get_transform());
    Ref<Marrowtide::CameraRig> rig = rigObject->AddComponent<Marrowtide::CameraRig>();
    rig->rigCamera = rigCamera->AddComponent<PE::Camera>();
    rig->Bind(field.registry);
    rig->unitsPerPixel = 0.01f;
    rig->set_Zoom(0.5f);
    rig->coasting = true;
    const PE::Vector2 a = field.Pixel(0, 5);
    field.Touch(0, UiTouch::kBegan, a);
    // Checked while one finger is down, so it is the press that stops the coasting and not the
    // pinch.
    EXPECT_FALSE(rig->coasting);
    field.Touch(1, UiTouch::kBegan, Offset(a, 100, 0));
    field.Touch(1, UiTouch::kMoved, Offset(a, 130, 0));
    EXPECT_NEAR(rig->get_Zoom(), 0.2f, 1e-5f);
    // Preferences outlive the scene's objects, so a zoom stored under this key would reach later
    // tests.
    PE::PlayerPrefs::DeleteKey(brenic::Strings::FromUtf8(Marrowtide::CameraRig::kZoomKey));
}
} // namespace GameTargetRegistryTests

using GameTargetRegistryTests::RegistryLog;
using GameTargetRegistryTests::Figure;
PLIMO_DESCRIBE(Figure, kGameUnitTestImage, "GameTargetRegistryTests", "Figure")
{
}

// Makes the handlers findable by name. Each string has to match the one Battlefield passes to
// Handler, so a rename has to be made in both places.
PLIMO_DESCRIBE(RegistryLog, kGameUnitTestImage, "GameTargetRegistryTests", "RegistryLog")
{
    d.Method("OnTouchBegan", &RegistryLog::OnTouchBegan);
    d.Method("OnDragged", &RegistryLog::OnDragged);
    d.Method("OnTouchEnded", &RegistryLog::OnTouchEnded);
    d.Method("OnPinchBegan", &RegistryLog::OnPinchBegan);
    d.Method("OnPinched", &RegistryLog::OnPinched);
    d.Method("OnTargetPressed", &RegistryLog::OnTargetPressed);
    d.Method("OnTargetDragged", &RegistryLog::OnTargetDragged);
    d.Method("OnTargetTapped", &RegistryLog::OnTargetTapped);
    d.Method("OnTargetCancelled", &RegistryLog::OnTargetCancelled);
    d.Method("OnMultiTouchStarted", &RegistryLog::OnMultiTouchStarted);
    d.Method("OnGroundTapped", &RegistryLog::OnGroundTapped);
}
