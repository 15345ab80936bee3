/*
 * Builds a camera rig over a play area, moves it by zoom, pinch, drag, following and centring, and
 * checks both where it stands and what it announces. The rig's two events end up as text lines in
 * one list shared by all tests; Take hands over the lines heard since the last take and empties
 * the list. The Rig fixture clears that list when it is built and deletes the stored zoom when it
 * goes, which keeps one test from changing the next. Most checks start after a first frame, as the
 * rig's start runs then.
 */
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/CameraRig.h"
#include "Game/World/PlayArea.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Invoke.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The play camera's rig: the persisted zoom and the camera's placement, panning with inertia, following,
// centring, and the play area it needs.

using brenic::Ref;
using Marrowtide::CameraRig;
using Marrowtide::GameBehaviour;
using Marrowtide::PlayArea;
namespace PE = PlimoEngine;

namespace GameCameraRigTests
{
// The event handlers are static and have no object to write to, so the list lives in this function
// and is made on its first call.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// The fixture finds these handlers by name and by their two parameters, so the names must agree
// with its FindMethod calls and with the description at the end.
class RigLog : public System::Object
{
    PLIMO_CLASS(RigLog, System::Object)
public:
    static void OnMoved(Ref<CameraRig>, PE::Vector3 at)
    {
        // std::to_string writes six decimals, hence expected lines such as "Moved
        // -1.000000,-2.000000". The height is left out.
        Heard().push_back("Moved " + std::to_string(at.x) + "," + std::to_string(at.z));
    }
    static void OnZoomChanged(Ref<CameraRig>, float zoom) { Heard().push_back("Zoom " + std::to_string(zoom)); }
};

Ref<System::String> ZoomKey()
{
    return brenic::Strings::FromUtf8(CameraRig::kZoomKey);
}

// A rig over a 40 x 40 play area at the origin, its camera pitched 45 degrees below it.
struct Rig
{
    std::vector<Ref<PE::GameObject>> made;
    Ref<CameraRig> rig;
    // Stays null when the fixture is built without an area.
    Ref<PlayArea> area;

    explicit Rig(bool withArea = true)
    {
        // A rig built earlier may have left lines behind, and the list outlives it.
        Heard().clear();
        if (withArea)
        {
            area = Made("Area")->AddComponent<PlayArea>();
            area->width = 40;
            area->depth = 40;
        }
        Ref<PE::GameObject> rigObject = Made("Rig");
        Ref<PE::GameObject> cameraObject = Made("Rig camera");
        cameraObject->get_transform()->set_parent(rigObject->get_transform());
        cameraObject->get_transform()->set_localRotation(PE::Quaternion::Euler(45, 0, 0));
        rig = rigObject->AddComponent<CameraRig>();
        rig->rigCamera = cameraObject->AddComponent<PE::Camera>();
        rig->rigCamera->set_orthographic(true);
        // The orthographic size is half the height of the view. With a screen 600 pixels high it
        // is 3, so 6 units spread over 600 pixels: 0.01 units a pixel at any height, the figure
        // that the drag and pinch cases count with.
        rig->rigCamera->set_orthographicSize(PE::Screen::get_height() / 200.0f);
        // Both handlers are static, so the delegates carry a null target.
        rig->add_Moved(brenic::NewDelegate<CameraRig::MovedHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<RigLog>(), "OnMoved", 2)));
        rig->add_ZoomChanged(brenic::NewDelegate<CameraRig::ZoomHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<RigLog>(), "OnZoomChanged", 2)));
    }
    ~Rig()
    {
        // A test may have destroyed one of the objects itself, as with the fallen unit; its
        // reference is not null but converts to false, and it is skipped. Going backwards destroys
        // the camera before the rig that is its parent.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (PE::Object::op_Implicit(*it))
                PE::Object::DestroyImmediate(*it);
        // SetZoom writes the preference, and a later rig would start from it instead of from one
        // half.
        PE::PlayerPrefs::DeleteKey(ZoomKey());
    }
    Ref<PE::GameObject> Made(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    // Start runs with the first frame; what it heard is dropped.
    void Started()
    {
        RunFrames(1);
        Heard().clear();
    }
    // Any behaviour will do as a target, as the rig needs no more than its position. The object
    // belongs to made like the others.
    Ref<GameBehaviour> Unit(float x, float z)
    {
        Ref<PE::GameObject> object = Made("Unit");
        object->get_transform()->set_position(PE::Vector3::New(x, 0, z));
        return object->AddComponent<GameBehaviour>();
    }
};

std::vector<std::string> Take()
{
    std::vector<std::string> heard;
    // Swapping with an empty list takes the lines and clears the shared list in one step.
    heard.swap(Heard());
    return heard;
}

TEST(CameraRig, ZoomStartsAtHalfWithoutAPreferenceAndSetZoomClampsAnnouncesAndStores)
{
    // The fixture deletes the key only when it goes, so a value left from elsewhere has to be
    // removed before this rig starts.
    PE::PlayerPrefs::DeleteKey(ZoomKey());
    Rig rig;
    RunFrames(1);
    EXPECT_EQ(rig.rig->get_Zoom(), 0.5f);
    const PE::Vector3 camera = rig.rig->rigCamera->get_transform()->get_localPosition();
    // The height runs from 20 at zoom 0 to 30 at zoom 1, so one half gives 25. At a pitch of 45
    // degrees the camera must stand as far back as it is high, hence -25 for z.
    EXPECT_NEAR(camera.y, 25.0f, 1e-4f);
    EXPECT_NEAR(camera.z, -25.0f, 1e-3f) << "the camera looks at the point straight below the rig";
    EXPECT_NEAR(rig.rig->unitsPerPixel, 0.01f, 1e-6f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zoom 0.500000"}));

    struct Case
    {
        float asked, stored, height;
    };
    // Requests outside 0 to 1 are clamped before they are stored and announced: -1 becomes 0 and 2
    // becomes 1. For 0.25 the height is 20 + 0.25 * 10 = 22.5.
    for (const Case& c : {Case{-1, 0, 20}, Case{2, 1, 30}, Case{0.25f, 0.25f, 22.5f}})
    {
        rig.rig->SetZoom(c.asked);
        EXPECT_EQ(rig.rig->get_Zoom(), c.stored);
        // The default of -5 lies outside the range of the zoom, so a key that was never written
        // cannot pass for a stored value.
        EXPECT_EQ(PE::PlayerPrefs::GetFloat(ZoomKey(), -5), c.stored);
        EXPECT_NEAR(rig.rig->rigCamera->get_transform()->get_localPosition().y, c.height, 1e-4f);
        EXPECT_EQ(Take(), (std::vector<std::string>{"Zoom " + std::to_string(c.stored)}));
    }
    // Spreading the fingers brings the camera down: 100 px at pan scale 1.5 and 0.01 units a pixel.
    rig.rig->OnPinch(100);
    // The zoom was 0.25, and the pinch takes off 1.5 * 100 * 0.01 * 0.5 = 0.75, so the result is
    // clamped to 0.
    EXPECT_EQ(rig.rig->get_Zoom(), 0.0f);
    rig.rig->SetZoom(0.5f);
    // A negative pinch raises the camera. At zoom 0.5 the pan scale is 2, which adds 0.2 and
    // leaves 0.7.
    rig.rig->OnPinch(-20);
    EXPECT_NEAR(rig.rig->get_Zoom(), 0.5f + 2.0f * 20 * 0.01f * 0.5f, 1e-6f);

    // The first rig is still alive, so its destructor has not yet deleted the preference and the
    // second one starts from the stored 0.7.
    Rig second;
    RunFrames(1);
    EXPECT_NEAR(second.rig->get_Zoom(), 0.7f, 1e-6f) << "the stored zoom comes back";
}

TEST(CameraRig, DragsPanAgainstTheFingerAndAreIgnoredWhileFollowingOrBlocked)
{
    Rig rig;
    rig.Started();
    rig.rig->SetZoom(0);
    Take();
    // Pan scale 1 at zoom 0, 0.01 units a pixel: 100 px right and 200 px up move 1 left and 2 back.
    rig.rig->OnDrag(PE::Vector3::New(0, 0, 0), PE::Vector2::New(100, 200));
    EXPECT_EQ(Take(), (std::vector<std::string>{"Moved -1.000000,-2.000000"}));
    // This asks for 100 units to the right, from -1 to 99. The area is 40 wide around the origin,
    // so x stops at 20, while z keeps its -2.
    rig.rig->OnDrag(PE::Vector3::New(0, 0, 0), PE::Vector2::New(-10000, 0));
    EXPECT_EQ(Take(), (std::vector<std::string>{"Moved 20.000000,-2.000000"})) << "clamped by the area";

    rig.rig->inputBlocked = true;
    rig.rig->OnDrag(PE::Vector3::New(0, 0, 0), PE::Vector2::New(100, 0));
    // Lifted again before the next drag, so that following alone has to stop it.
    rig.rig->inputBlocked = false;
    auto targets = brenic::New<CameraRig::TargetList>();
    // The target stands exactly where the rig already is, so following gives no move of its own to
    // hear.
    targets->Add(rig.Unit(20, -2));
    rig.rig->SetFollowTargets(targets);
    rig.rig->OnDrag(PE::Vector3::New(0, 0, 0), PE::Vector2::New(100, 0));
    EXPECT_EQ(Take(), std::vector<std::string>{});
}

TEST(CameraRig, ReleaseCoastsOnlyAboveTheThresholdUntilTheNextPress)
{
    struct Case
    {
        float pixels;
        bool coasts;
    };
    // With one unit a pixel and pan scale 1 the pixels are the distance: a drag of exactly 0.1
    // does not coast, the slightest bit more does.
    for (const Case& c : {Case{0.1f, false}, Case{0.1001f, true}})
    {
        Rig rig;
        rig.Started();
        rig.rig->SetZoom(0);
        // Set after the first frame, which leaves 0.01 here, and after the zoom.
        rig.rig->unitsPerPixel = 1.0f;
        rig.rig->OnPress(PE::Vector3::New(0, 0, 0));
        rig.rig->OnDrag(PE::Vector3::New(0, 0, 0), PE::Vector2::New(c.pixels, 0));
        rig.rig->OnRelease(PE::Vector3::New(0, 0, 0));
        EXPECT_EQ(rig.rig->coasting, c.coasts) << c.pixels;
        const float before = rig.rig->get_Position().x;
        RunFrames(3);
        // The finger went right, so the rig goes on to the left and x falls. Without coasting x
        // must not fall, and the same comparison covers both cases.
        EXPECT_EQ(rig.rig->get_Position().x < before, c.coasts) << c.pixels;
        rig.rig->OnPress(PE::Vector3::New(0, 0, 0));
        EXPECT_FALSE(rig.rig->coasting);
        const float stopped = rig.rig->get_Position().x;
        RunFrames(2);
        EXPECT_EQ(rig.rig->get_Position().x, stopped);
    }
}

TEST(CameraRig, OneFollowTargetIsReachedBySmoothDampThenLinearSteps)
{
    Rig rig;
    rig.Started();
    auto targets = brenic::New<CameraRig::TargetList>();
    targets->Add(rig.Unit(30, 0));
    rig.rig->SetFollowTargets(targets);
    // SmoothDamp keeps its velocity here between frames, so it must live outside the loop.
    PE::Vector3 damp = PE::Vector3::New(0, 0, 0);
    PE::Vector3 expected = rig.rig->get_Position();
    for (int frame = 0; frame < 40; ++frame)
    {
        RunFrames(1);
        const PE::Vector3 goal = PE::Vector3::New(30, expected.y, 0);
        const float distance = PE::Vector3::Distance(expected, goal);
        // Repeats the rig's own step. Beyond 1 unit it is damped; nearer, it goes 10 units a
        // second: at a distance of 0.5 the fraction is 0.02 / 0.05 = 0.4, a move of 0.2.
        expected = distance > 1.0f ? PE::Vector3::SmoothDamp(expected, goal, damp, 0.1f, INFINITY, 0.02f)
                                   : PE::Vector3::Lerp(expected, goal, 0.02f / (distance / 10.0f));
        // Each position builds on the one before, so the loop stops at the first frame that
        // differs.
        ASSERT_NEAR(rig.rig->get_Position().x, expected.x, 1e-3f) << "frame " << frame;
    }
    EXPECT_NEAR(rig.rig->get_Position().x, 30.0f, 1e-3f) << "not clamped to the area while following";
}

// A followed unit destroyed in the fight (the first of two) is dropped from the targets: the rig goes on
// to the other, where reading the gone one's position raised and ended the player.
TEST(CameraRig, AFollowedUnitThatIsGoneIsFollowedNoMore)
{
    Rig rig;
    rig.Started();
    auto targets = brenic::New<CameraRig::TargetList>();
    auto fallen = rig.Unit(-30, 0);
    targets->Add(fallen);
    targets->Add(rig.Unit(30, 0));
    rig.rig->SetFollowTargets(targets);
    // Destroyed after the rig has its targets and before it runs a frame with them. The units
    // stand at -30 and 30, so ending at 30 shows that the lost one has no pull left.
    PE::Object::DestroyImmediate(fallen->get_gameObject());
    RunFrames(60);
    EXPECT_NEAR(rig.rig->get_Position().x, 30.0f, 1e-2f);
}

TEST(CameraRig, CenterOnMovesAtOnceOrOverTheFollowingFrames)
{
    Rig rig;
    rig.Started();
    rig.rig->CenterOn(false, PE::Vector3::New(5, 7, 6));
    EXPECT_EQ(Take(), (std::vector<std::string>{"Moved 5.000000,6.000000"}));
    EXPECT_EQ(rig.rig->get_Position().y, 0.0f) << "the rig keeps its height";

    rig.rig->CenterOn(true, PE::Vector3::New(-50, 0, 0));
    // The smooth form moves nothing during the call itself; the goal of -50, clamped to -20, is
    // approached in the frames that follow.
    EXPECT_EQ(Take(), std::vector<std::string>{});
    RunFrames(1);
    const float first = rig.rig->get_Position().x;
    EXPECT_LT(first, 5.0f);
    EXPECT_GT(first, -20.0f);
    RunFrames(60);
    EXPECT_NEAR(rig.rig->get_Position().x, -20.0f, 0.01f) << "clamped by the area";

    rig.rig->CenterOn(false, PE::Vector3::New(0, 0, 0));
    Take();
    // The point is a little off the centre, so a rig that always centred on it would end at 0.1.
    rig.rig->KeepInView(PE::Vector3::New(0.1f, 0, 0.1f));
    RunFrames(1);
    EXPECT_NEAR(rig.rig->get_Position().x, 0.0f, 1e-4f) << "a point in view keeps the rig where it was";
    rig.rig->KeepInView(PE::Vector3::New(15, 0, 0));
    RunFrames(30);
    EXPECT_NEAR(rig.rig->get_Position().x, 15.0f, 0.05f);
}

TEST(CameraRig, InstanceIsLookedUpAgainAfterTheRigIsDestroyed)
{
    {
        Rig rig;
        EXPECT_EQ(CameraRig::get_Instance(), rig.rig);
    }
    EXPECT_FALSE(PE::Object::op_Implicit(CameraRig::get_Instance()));
    Rig again;
    EXPECT_EQ(CameraRig::get_Instance(), again.rig);
}

TEST(CameraRig, WithoutAPlayAreaStartLogsOnceAndEveryClampRaises)
{
    Rig rig(false);
    {
        LogCapture log;
        // The second frame would bring a second line if the message came every frame.
        RunFrames(2);
        int lines = 0;
        for (const LogCapture::Entry& entry : log.Entries())
            lines += entry.message.find(CameraRig::kNoAreaLine) != std::string::npos ? 1 : 0;
        EXPECT_EQ(lines, 1);
    }
    EXPECT_EQ(RaisedName([&] { rig.rig->ClampToArea(PE::Vector3::New(1, 0, 1)); }), "System.NullReferenceException");
    // The drag is tiny, but it too goes through the clamp and so needs the area.
    EXPECT_EQ(RaisedName([&] { rig.rig->OnDrag(PE::Vector3::New(0, 0, 0), PE::Vector2::New(5, 0)); }),
              "System.NullReferenceException");
    EXPECT_EQ(RaisedName([&] { rig.rig->CenterOn(false, PE::Vector3::New(0, 0, 0)); }),
              "System.NullReferenceException");
}
} // namespace GameCameraRigTests

using GameCameraRigTests::RigLog;
// Makes the two handlers known under the names that the Rig constructor passes to FindMethod;
// without these entries there is nothing for it to find.
PLIMO_DESCRIBE(RigLog, kGameUnitTestImage, "GameCameraRigTests", "RigLog")
{
    d.Method("OnMoved", &RigLog::OnMoved);
    d.Method("OnZoomChanged", &RigLog::OnZoomChanged);
}
