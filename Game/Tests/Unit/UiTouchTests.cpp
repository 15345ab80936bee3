/*
 * Drives the HUD touch classes with made-up touches and compares what the receivers wrote down
 * with the expected lines, in order. A case builds its objects through Scene, sends touches
 * straight to a root or lets whole frames run, and then reads the shared log with Take, which also
 * empties it. Probe receivers log the phase number of a touch, while the button handlers log a
 * word for the event. Because the log is one static list, Scene clears it on construction, so a
 * case must build its Scene before it sends anything. The descriptions at the end give the test
 * classes the names under which the runtime finds them.
 */
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiButtonVisual.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Interface/UiTouchPanel.h"
#include "Game/Interface/UiTouchRoot.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Touch/TouchTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// HUD touch dispatch: per-finger capture at the root and in panels, order keys, registration through
// the enable message, the HUD camera, scheduled taps, and the button with its state visual.

using brenic::Ref;
using Marrowtide::UiButton;
using Marrowtide::UiElement;
using Marrowtide::UiTouch;
using Marrowtide::UiTouchPanel;
using Marrowtide::UiTouchRoot;
namespace PE = PlimoEngine;

namespace GameUiTouchTests
{
// Returns a reference, so the receivers, the button handlers and Take all work on one list, which
// is created on the first call.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

std::string NameOf(Ref<PE::Object> object)
{
    return brenic::Strings::ToUtf8(object->get_name()).c_str();
}

// Hit where told, takes touches when told, and writes each one as "<name> <phase>".
class ProbeReceiver : public UiElement, public Marrowtide::IUiTouchReceiver
{
    PLIMO_CLASS(ProbeReceiver, UiElement)
public:
    int32_t GetOrder() override { return UiElement::GetOrder(); }
    // The ray is ignored: the flag alone decides, so a case can make receivers overlap or step
    // aside without moving them.
    bool HitTest(PE::Ray) override { return hit; }
    bool HandleTouch(UiTouch touch) override
    {
        // Logged before the answer is given, so a refused touch leaves a line too. The numbers are
        // 0 began, 1 moved, 2 stationary, 3 ended and 4 cancelled.
        Heard().push_back(NameOf(get_gameObject()) + " " + std::to_string(touch.phase));
        return accept;
    }
    bool hit;
    bool accept;
};

// Static handlers for the button's two events. Scene::Button looks them up by name and a count of
// one parameter, so their names and signatures must stay in step with that lookup and with the
// description at the end.
class ButtonLog : public System::Object
{
    PLIMO_CLASS(ButtonLog, System::Object)
public:
    static void OnPressed(Ref<System::Object> button)
    {
        Heard().push_back("Pressed " + NameOf(brenic::CastClass<PE::Object>(button)));
    }
    static void OnClicked(Ref<System::Object> button)
    {
        Heard().push_back("Clicked " + NameOf(brenic::CastClass<PE::Object>(button)));
    }
};

// Builds a touch whose ray starts at z -5 and runs along +z, so it crosses the HUD plane at the
// same x and y as the touch point. TouchAt(0, phase, 95, 50) therefore lands on x 95, y 50
// whatever the depth of the target.
UiTouch TouchAt(int32_t finger, int32_t phase, float x = 0.0f, float y = 0.0f)
{
    return UiTouch::New(finger, PE::Ray::New(PE::Vector3::New(x, y, -5.0f), PE::Vector3::New(0, 0, 1)), phase,
                        PE::Vector2::New(x, y), PE::Vector2::New(0, 0), 0.0f);
}

// Objects made by a case, destroyed with it.
struct Scene
{
    // Kept in order of creation, parents before their children. An object destroyed by the case
    // itself has to be taken out, because the destructor goes through the whole list.
    std::vector<Ref<PE::GameObject>> made;
    // The log outlives a case, so lines left unread by the one before are dropped here.
    Scene() { Heard().clear(); }
    ~Scene()
    {
        // Backwards, so that children go before the parent they hang from.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
    }
    Ref<PE::GameObject> Object(const char* name, Ref<PE::GameObject> parent = nullptr, float z = 0.0f)
    {
        Ref<PE::GameObject> object = NewObject(name);
        if (parent)
            object->get_transform()->set_parent(parent->get_transform());
        // Set once the parent is in place, so z is measured from the parent and not from the
        // world.
        object->get_transform()->set_localPosition(PE::Vector3::New(0, 0, z));
        made.push_back(object);
        return object;
    }
    Ref<UiTouchRoot> Root()
    {
        // Multi-touch is turned on here for the cases with several fingers; those about a single
        // finger turn it off again.
        Ref<UiTouchRoot> root = Object("Root")->AddComponent<UiTouchRoot>();
        root->multiTouch = true;
        return root;
    }
    // Makes a receiver that is hit from the start. The depth also gives its place in the queue: z
    // 0.5 stands for order key 50 and is asked after z 0.1, key 10.
    Ref<ProbeReceiver> Probe(const char* name, Ref<PE::GameObject> parent, float z, bool accept = true)
    {
        // Parent and depth are set before the component is added, because the component registers
        // when it is enabled and needs both by then.
        Ref<ProbeReceiver> probe = Object(name, parent, z)->AddComponent<ProbeReceiver>();
        probe->hit = true;
        probe->accept = accept;
        return probe;
    }
    // Makes a button centred on x and y, 20 wide and 10 high, so one at 100, 50 covers x 90 to 110
    // and y 45 to 55.
    Ref<UiButton> Button(const char* name, Ref<PE::GameObject> parent, float x, float y)
    {
        Ref<PE::GameObject> object = Object(name, parent);
        object->get_transform()->set_localPosition(PE::Vector3::New(x, y, 0));
        object->set_layer(UiElement::kShownLayer);
        Ref<UiButton> button = object->AddComponent<UiButton>();
        button->width = 20;
        button->height = 10;
        // The handlers are static, so the delegates carry no target object.
        button->add_Pressed(brenic::NewDelegate<UiButton::ButtonHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<ButtonLog>(), "OnPressed", 1)));
        button->add_Clicked(brenic::NewDelegate<UiButton::ButtonHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<ButtonLog>(), "OnClicked", 1)));
        return button;
    }
};

// Swapping leaves the shared log empty, so each check sees just the lines written since the check
// before it.
std::vector<std::string> Take()
{
    std::vector<std::string> heard;
    heard.swap(Heard());
    return heard;
}

using Lines = std::vector<std::string>;

// A has key 0 and B key 50, so A is asked first and takes finger 0. From then on the hit test no
// longer matters for that finger until it ends.
TEST(UiTouchRoot, BeganPicksTheReceiverAndOnlyEndedFreesTheFinger)
{
    Scene scene;
    Ref<UiTouchRoot> root = scene.Root();
    Ref<ProbeReceiver> a = scene.Probe("A", root->get_gameObject(), 0.0f);
    scene.Probe("B", root->get_gameObject(), 0.5f);
    root->Dispatch(TouchAt(0, UiTouch::kBegan));
    // Finger 0 stays with A even where only B is hit.
    a->hit = false;
    root->Dispatch(TouchAt(0, UiTouch::kMoved));
    // A hears the cancel as phase 4 but stays captured, which the stationary touch after it proves
    // by still reaching A.
    root->Dispatch(TouchAt(0, UiTouch::kCancelled));
    root->Dispatch(TouchAt(0, UiTouch::kStationary));
    // A second finger picks on its own.
    root->Dispatch(TouchAt(1, UiTouch::kBegan));
    // The end goes to A and empties the slot, so the next began is decided by hit test again and
    // falls to B.
    root->Dispatch(TouchAt(0, UiTouch::kEnded));
    root->Dispatch(TouchAt(0, UiTouch::kBegan));
    EXPECT_EQ(Take(), (Lines{"A 0", "A 1", "A 4", "A 2", "B 0", "A 3", "B 0"}));
}

// The depths 0.30, 0.10 and 0.20 give the keys 30, 10 and 20. Front is asked first and refuses,
// Middle accepts, and Back is not asked at all.
TEST(UiTouchRoot, OverlappingReceiversAreAskedByOrderKey)
{
    Scene scene;
    Ref<UiTouchRoot> root = scene.Root();
    // Registered back to front: the sort puts the lower key first.
    scene.Probe("Back", root->get_gameObject(), 0.30f);
    Ref<ProbeReceiver> front = scene.Probe("Front", root->get_gameObject(), 0.10f, false);
    scene.Probe("Middle", root->get_gameObject(), 0.20f);
    root->Dispatch(TouchAt(0, UiTouch::kBegan));
    // The end goes straight to the captured Middle; Front, which refused the began, does not hear
    // it.
    root->Dispatch(TouchAt(0, UiTouch::kEnded));
    EXPECT_EQ(Take(), (Lines{"Front 0", "Middle 0", "Middle 3"}));
    // Registering again keeps one entry; a receiver that is not hit is not asked.
    root->Register(Ref<Marrowtide::IUiTouchReceiver>(front));
    front->hit = false;
    root->Dispatch(TouchAt(0, UiTouch::kBegan));
    EXPECT_EQ(Take(), (Lines{"Middle 0"}));
}

// With multi-touch the fingers 0 to 4 have a slot, without it just finger 0. Both sides of the
// upper limit and a negative number are tried, since the finger number picks the slot.
TEST(UiTouchRoot, FingersWithoutASlotAreDropped)
{
    struct Case
    {
        const char* name;
        bool multiTouch;
        int32_t finger;
        bool served;
    };
    const Case cases[] = {
        {"finger 4 with multi-touch", true, 4, true},     {"finger 5 with multi-touch", true, 5, false},
        {"a negative finger", true, -1, false},           {"finger 1 without multi-touch", false, 1, false},
        {"finger 0 without multi-touch", false, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        Ref<UiTouchRoot> root = scene.Root();
        root->multiTouch = c.multiTouch;
        scene.Probe("A", root->get_gameObject(), 0.0f);
        root->Dispatch(TouchAt(c.finger, UiTouch::kBegan));
        // The one probe accepts whatever it gets, so a served touch leaves exactly one line and a
        // dropped one leaves none.
        EXPECT_EQ(Take().size(), c.served ? 1u : 0u);
    }
}

TEST(UiTouchRoot, ADestroyedCapturedReceiverFreesItsFinger)
{
    Scene scene;
    Ref<UiTouchRoot> root = scene.Root();
    Ref<ProbeReceiver> gone = scene.Probe("Gone", root->get_gameObject(), 0.0f);
    scene.Probe("Next", root->get_gameObject(), 0.5f);
    root->Dispatch(TouchAt(0, UiTouch::kBegan));
    // Its disable message leaves the list, but the capture slot still names it.
    PE::Object::DestroyImmediate(gone);
    // Nobody hears this touch: the captured receiver is gone, and a moved touch is not handed on
    // to Next. The began after it finds the finger free.
    root->Dispatch(TouchAt(0, UiTouch::kMoved));
    root->Dispatch(TouchAt(0, UiTouch::kBegan));
    EXPECT_EQ(Take(), (Lines{"Gone 0", "Next 0"}));
}

TEST(UiTouchPanel, PassThroughDecidesWhetherAnUntakenTouchIsSwallowed)
{
    for (bool passThrough : {false, true})
    {
        SCOPED_TRACE(passThrough ? "pass-through" : "swallowing");
        Scene scene;
        Ref<UiTouchRoot> root = scene.Root();
        // The depth gives the panel key 10, ahead of Below with key 50, so the root asks the panel
        // first.
        Ref<PE::GameObject> panelObject = scene.Object("Panel", root->get_gameObject(), 0.1f);
        panelObject->get_transform()->set_position(PE::Vector3::New(0, 0, 0.1f));
        panelObject->set_layer(UiElement::kShownLayer);
        Ref<UiTouchPanel> panel = panelObject->AddComponent<UiTouchPanel>();
        panel->width = 100;
        panel->height = 100;
        panel->passThrough = passThrough;
        // The child refuses at first, which leaves the decision to the panel's passThrough flag.
        Ref<ProbeReceiver> child = scene.Probe("Child", panelObject, 0.0f, false);
        scene.Probe("Below", root->get_gameObject(), 0.5f);
        root->Dispatch(TouchAt(0, UiTouch::kBegan));
        // When the panel let the began through, Below is captured and hears the end. When it
        // swallowed the began, the root keeps the finger on the panel, which offers the end to the
        // child again although the child had refused before.
        root->Dispatch(TouchAt(0, UiTouch::kEnded));
        if (passThrough)
            EXPECT_EQ(Take(), (Lines{"Child 0", "Below 0", "Below 3"}));
        else
            EXPECT_EQ(Take(), (Lines{"Child 0", "Child 3"}));
        // A child that takes the touch keeps its finger inside the panel.
        child->accept = true;
        root->Dispatch(TouchAt(0, UiTouch::kBegan));
        // Capture works on two levels: the root holds the panel and the panel holds the child.
        // Both later touches therefore reach the child even though it is no longer hit.
        child->hit = false;
        root->Dispatch(TouchAt(0, UiTouch::kMoved));
        root->Dispatch(TouchAt(0, UiTouch::kEnded));
        EXPECT_EQ(Take(), (Lines{"Child 0", "Child 1", "Child 3"}));
    }
}

TEST(UiTouchPanel, AHiddenPanelIsNeverHitButKeepsWhatItCaptured)
{
    Scene scene;
    Ref<UiTouchRoot> root = scene.Root();
    Ref<PE::GameObject> panelObject = scene.Object("Panel", root->get_gameObject(), 0.0f);
    panelObject->set_layer(UiElement::kShownLayer);
    Ref<UiTouchPanel> panel = panelObject->AddComponent<UiTouchPanel>();
    panel->width = 10;
    panel->height = 10;
    scene.Probe("Child", panelObject, 0.0f);
    // A width and height of 10 span -5 to 5 around the centre. The lower edge at -5 counts as
    // inside and the right edge at 5 does not, so two panels side by side do not both claim the
    // line between them.
    const PE::Ray inside = TouchAt(0, 0, 4.9f, -5.0f).ray;
    EXPECT_TRUE(panel->HitTest(inside));
    EXPECT_FALSE(panel->HitTest(TouchAt(0, 0, 5.0f, 0.0f).ray)) << "the right edge is outside";
    root->Dispatch(TouchAt(0, UiTouch::kBegan));
    // Hidden between began and ended: the end still travels through both captures to the child,
    // while the new finger 1 finds nothing, although the child's own hit flag is still set.
    panel->SetShown(false);
    EXPECT_FALSE(panel->HitTest(inside));
    root->Dispatch(TouchAt(0, UiTouch::kEnded));
    root->Dispatch(TouchAt(1, UiTouch::kBegan));
    EXPECT_EQ(Take(), (Lines{"Child 0", "Child 3"}));
}

// The key is z times 100, rounded with halves going to the even number: 12.5 gives 12, 37.5 gives
// 38 and -12.5 gives -12. Cutting off the fraction would give 37 for the third, and rounding
// halves away from zero would give 13 for the first.
TEST(UiElement, OrderKeysAndTheirPositions)
{
    Scene scene;
    Ref<UiElement> element = scene.Object("Element")->AddComponent<UiElement>();
    const struct
    {
        float z;
        int32_t order;
    } keys[] = {{0.125f, 12}, {0.135f, 14}, {0.375f, 38}, {-0.125f, -12}};
    for (const auto& key : keys)
    {
        element->SetLocalPosition(3, 4, key.z);
        EXPECT_EQ(element->GetOrder(), key.order) << key.z;
    }
    // The way back from key to depth: 7 becomes z 0.07, and x keeps the 3 set in the loop.
    element->SetOrder(7);
    EXPECT_FLOAT_EQ(element->GetLocalPosition().z, 0.07f);
    EXPECT_FLOAT_EQ(element->GetLocalPosition().x, 3.0f);
    element->SetLocalPosition(2.5f, -1.6f, 0.3f);
    // Snapping rounds x and y, again with halves to even, so 2.5 becomes 2 and -1.6 becomes -2.
    // The depth is left alone, because rounding 0.3 would change the order key.
    element->SnapToWholeUnits();
    EXPECT_EQ(element->GetLocalPosition().x, 2.0f);
    EXPECT_EQ(element->GetLocalPosition().y, -2.0f);
    EXPECT_FLOAT_EQ(element->GetLocalPosition().z, 0.3f);
}

TEST(UiElement, SpawnCopiesThePrefabWhereAsked)
{
    Scene scene;
    Ref<UiElement> prefab = scene.Object("Prefab")->AddComponent<UiElement>();
    prefab->Hide();
    Ref<UiElement> copy =
        UiElement::Spawn(prefab, PE::Vector3::New(5, 6, 0.25f), PE::Quaternion::get_identity());
    // Stops the case here if there is no living copy, since the next lines use it.
    ASSERT_TRUE(PE::Object::op_Implicit(copy));
    // The copy was not made through Scene::Object, so it is added by hand to be destroyed with the
    // rest.
    scene.made.push_back(copy->get_gameObject());
    EXPECT_NE(copy, prefab);
    EXPECT_EQ(copy->GetPosition().x, 5.0f);
    EXPECT_EQ(copy->GetOrder(), 25);
    EXPECT_FALSE(copy->IsShown()) << "the layer comes with the copy";
}

// Visibility is kept in the object's layer alone: 31 is hidden, and Show moves the object to 30. A
// new object on layer 0 therefore already counts as shown.
TEST(UiElement, ShownAndHiddenAreTwoLayers)
{
    Scene scene;
    Ref<UiElement> element = scene.Object("Element")->AddComponent<UiElement>();
    EXPECT_TRUE(element->IsShown()) << "layer 0 is not the hidden layer";
    element->Hide();
    EXPECT_EQ(element->get_gameObject()->get_layer(), 31);
    EXPECT_FALSE(element->IsShown());
    element->Show();
    EXPECT_EQ(element->get_gameObject()->get_layer(), 30);
}

TEST(UiElement, SetParentMovesTheRegistrationAndDestroySelfWaitsForTheFrameEnd)
{
    Scene scene;
    Ref<UiTouchRoot> first = scene.Root();
    Ref<UiTouchRoot> second = scene.Root();
    Ref<ProbeReceiver> probe = scene.Probe("Probe", first->get_gameObject(), 0.0f);
    // The probe has to leave the first root's list and enter the second's; the two dispatches
    // below check one half each.
    probe->SetParent(second->get_transform());
    first->Dispatch(TouchAt(0, UiTouch::kBegan));
    EXPECT_TRUE(Take().empty());
    second->Dispatch(TouchAt(0, UiTouch::kBegan));
    EXPECT_EQ(Take(), (Lines{"Probe 0"}));
    // Destroyed in the middle of its own touch, it still answers until the frame ends.
    probe->DestroySelf();
    second->Dispatch(TouchAt(0, UiTouch::kMoved));
    EXPECT_EQ(Take(), (Lines{"Probe 1"}));
    // The pending destruction is carried out at the end of this frame, after which the reference
    // tests false and the second root has nobody left to tell.
    RunFrames(1);
    EXPECT_FALSE(PE::Object::op_Implicit(probe));
    second->Dispatch(TouchAt(0, UiTouch::kEnded));
    EXPECT_TRUE(Take().empty());
    // The probe's object is entry 2, after the two roots. It is already destroyed, so it is taken
    // out before the destructor reaches it.
    scene.made.erase(scene.made.begin() + 2);
}

// The player presents itself as the phone, so the root reads the published touches every frame, each with
// the HUD camera's ray through its point.
TEST(UiTouchRoot, EveryFrameDispatchesThePublishedTouches)
{
    Scene scene;
    Ref<UiTouchRoot> root = scene.Root();
    root->multiTouch = false;
    Ref<PE::GameObject> holder = scene.Object("Hud camera");
    root->hudCamera = holder->AddComponent<PE::Camera>();
    root->hudCamera->set_orthographic(true);
    // The camera sees layer 30 alone, the one that shown elements are on.
    root->hudCamera->set_cullingMask(1 << 30);
    scene.Probe("A", root->get_gameObject(), 0.0f);
    // Zeroed records, so the second touch belongs to finger 0 without saying so. Finger 1 stands
    // first in the table to show that dropping it does not stop the touches behind it.
    TouchRecord touches[2] = {};
    touches[0].fingerId = 1;
    touches[0].phase = kTouchBegan;
    touches[1].phase = kTouchBegan;
    touches[1].position[0] = 40;
    PublishTouches(touches, 2);
    RunFrames(1);
    touches[1].phase = kTouchEnded;
    PublishTouches(&touches[1], 1);
    RunFrames(1);
    // An empty table for the third frame, so the ended touch is not there to be read again.
    PublishTouches(nullptr, 0);
    RunFrames(1);
    EXPECT_EQ(PE::Application::get_platform(), 8);
    EXPECT_EQ(Take(), (Lines{"A 0", "A 3"})) << "finger 1 is dropped without multi-touch";
}

TEST(UiTouchRoot, CreateBuildsTheHudCameraUnderTheMainCamera)
{
    Scene scene;
    Ref<PE::Camera> main = PE::Camera::get_main();
    // A main camera may already exist; one is made just when there is none. It enters the list
    // before the HUD root, which becomes its child and so is destroyed first.
    if (!PE::Object::op_Implicit(main))
    {
        Ref<PE::GameObject> holder = scene.Object("Main");
        holder->set_tag(brenic::Strings::FromUtf8("MainCamera"));
        main = holder->AddComponent<PE::Camera>();
    }
    main->get_transform()->set_position(PE::Vector3::New(1, 2, 3));
    const int32_t mask = main->get_cullingMask() | 1 << 5;
    main->set_cullingMask(mask);
    Ref<UiTouchRoot> root = UiTouchRoot::Create();
    scene.made.push_back(root->get_gameObject());
    Ref<PE::Camera> hud = root->hudCamera;
    EXPECT_EQ(NameOf(root->get_gameObject()), UiTouchRoot::kCameraName);
    EXPECT_EQ(hud->get_orthographicSize(), 320.0f);
    EXPECT_EQ(hud->get_nearClipPlane(), 0.0f);
    EXPECT_EQ(hud->get_farClipPlane(), 10.0f);
    EXPECT_EQ(static_cast<int>(hud->get_clearFlags()), 3);
    EXPECT_EQ(hud->get_cullingMask(), 1 << 30);
    // The change is an exclusive or: a HUD layer that was on in the main camera's mask goes off,
    // and one that was off would come on. The result depends on the mask set just above.
    EXPECT_EQ(main->get_cullingMask(), mask ^ UiTouchRoot::kHudLayersMask);
    EXPECT_EQ(root->get_transform()->get_parent(), main->get_transform());
    EXPECT_EQ(root->get_transform()->get_position().z, 3.0f);
    EXPECT_EQ(UiTouchRoot::get_Instance(), root);
    // The main camera may outlive this case, so the mask that Create changed is written once more,
    // this time without layer 5.
    main->set_cullingMask(mask & ~(1 << 5));
}

// The expected frames fit a step of 0.02 s: a delay of 0.03 runs out in frame 2, and a hold of
// 0.05 takes three more, to frame 5. With no delay the hold runs out in frame 3, and the probe
// hears an end that had no began.
TEST(UiTapSimulator, TapsBeginWhenTheirDelayRunsDownAndEndAfterTheHold)
{
    struct Case
    {
        const char* name;
        float delay;
        float hold;
        Lines heard;
    };
    const Case cases[] = {
        {"delay 0.03: began in the second frame, ended 0.05 s later", 0.03f, 0.05f, {"@2 A 0", "@5 A 3"}},
        {"delay 0 is never fired as began", 0.0f, 0.05f, {"@3 A 3"}},
        {"delay 0 and hold 0 send nothing", 0.0f, 0.0f, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        Ref<UiTouchRoot> root = scene.Root();
        scene.Probe("A", root->get_gameObject(), 0.0f);
        Ref<Marrowtide::UiTapSimulator> taps =
            scene.Object("Taps")->AddComponent<Marrowtide::UiTapSimulator>();
        taps->holdTime = c.hold;
        taps->ScheduleTap(PE::Vector3::New(0, 0, 0), c.delay);
        Lines heard;
        // Eight frames go past the latest expected line, in frame 5, so a touch sent twice or too
        // late would show up as well.
        for (int frame = 1; frame <= 8; ++frame)
        {
            RunFrames(1);
            for (const std::string& line : Take())
                heard.push_back("@" + std::to_string(frame) + " " + line);
        }
        EXPECT_EQ(heard, c.heard);
        // The queue must be empty in each case, even for the tap that sent nothing.
        EXPECT_EQ(taps->get_PendingCount(), 0);
    }
}

// The button's visual: three looks and an extra part.
struct LookedButton
{
    // The members build on one another from top to bottom, so their order must stay. The scene
    // comes first and is therefore also destroyed last.
    Scene scene;
    Ref<UiTouchRoot> root = scene.Root();
    Ref<UiButton> button = scene.Button("Button", root->get_gameObject(), 100, 50);
    Ref<Marrowtide::StateVisual> visual = button->get_gameObject()->AddComponent<Marrowtide::StateVisual>();
    Ref<UiElement> looks[4];

    LookedButton()
    {
        const char* names[] = {"Normal", "PressedLook", "SelectedLook", "Extra"};
        for (int i = 0; i < 4; ++i)
            looks[i] = scene.Object(names[i])->AddComponent<UiElement>();
        visual->normalLook = looks[0];
        visual->pressedLook = looks[1];
        visual->selectedLook = looks[2];
        visual->extraParts = brenic::NewArrayOf<Ref<UiElement>>(1);
        (*visual->extraParts)[0] = looks[3];
        // The visual gets its looks and is attached before SetShown. The new looks sit on layer 0
        // and all count as shown, so it takes this call to bring them down to the normal look and
        // the extra part.
        button->visual = visual;
        button->SetShown(true);
    }
    // "N", "P", "S", "E" for each look shown.
    std::string Shown()
    {
        // The letters follow the order of the looks array, so "PE" means the pressed look and the
        // extra part.
        std::string shown;
        for (int i = 0; i < 4; ++i)
            if (looks[i]->IsShown())
                shown += "NPSE"[i];
        return shown;
    }
    void Touch(int32_t phase, float x, float y) { root->Dispatch(TouchAt(0, phase, x, y)); }
};

TEST(UiButton, ATapRaisesPressedThenClickedOnce)
{
    LookedButton b;
    EXPECT_EQ(b.Shown(), "NE");
    b.Touch(UiTouch::kBegan, 100, 50);
    EXPECT_EQ(b.Shown(), "PE");
    // Holding still inside raises nothing more; the log at the end has one press and one click.
    b.Touch(UiTouch::kStationary, 100, 50);
    b.Touch(UiTouch::kEnded, 100, 50);
    EXPECT_EQ(b.Shown(), "NE");
    EXPECT_EQ(Take(), (Lines{"Pressed Button", "Clicked Button"}));
}

TEST(UiButton, SlidingOffAndBackMirrorsThePressAndReleasingOutsideDoesNotClick)
{
    LookedButton b;
    b.Touch(UiTouch::kBegan, 95, 50);
    // At x 150 the finger is outside 90 to 110 but still captured. The pressed look goes off and
    // returns at 95, without a second Pressed line.
    b.Touch(UiTouch::kMoved, 150, 50);
    EXPECT_EQ(b.Shown(), "NE");
    b.Touch(UiTouch::kMoved, 95, 50);
    EXPECT_EQ(b.Shown(), "PE");
    b.Touch(UiTouch::kMoved, 150, 50);
    b.Touch(UiTouch::kEnded, 150, 50);
    EXPECT_EQ(b.Shown(), "NE");
    EXPECT_EQ(Take(), (Lines{"Pressed Button"}));
    // A cancelled touch releases without a click.
    b.Touch(UiTouch::kBegan, 100, 50);
    // The cancel ends the press but not the root's capture, so the end after it still reaches the
    // button, inside its rectangle, and must not click.
    b.Touch(UiTouch::kCancelled, 100, 50);
    b.Touch(UiTouch::kEnded, 100, 50);
    EXPECT_EQ(Take(), (Lines{"Pressed Button"}));
}

TEST(UiButton, EndingOnTheEdges)
{
    // The rectangle is x 90..110, y 45..55.
    const struct
    {
        const char* name;
        float x, y;
        bool clicks;
    } ends[] = {{"left edge", 90, 50, true},
                {"bottom edge", 100, 45, true},
                {"right edge", 110, 50, false},
                {"top edge", 100, 55, false},
                {"just inside the right edge", 109.99f, 50, true}};
    for (const auto& end : ends)
    {
        SCOPED_TRACE(end.name);
        LookedButton b;
        b.Touch(UiTouch::kBegan, 100, 50);
        b.Touch(UiTouch::kEnded, end.x, end.y);
        // The began at the centre gives one Pressed line each time, so two lines mean a click and
        // one means none. Left and bottom edges belong to the button, right and top do not.
        EXPECT_EQ(Take().size(), end.clicks ? 2u : 1u);
    }
}

// A selected button reacts to nothing but keeps its touches from what lies behind it (the world behind
// a HUD button); a hidden one is never hit.
TEST(UiButton, SelectedButtonsKeepTheirTouchesWithoutReactingAndHiddenOnesAreNeverHit)
{
    LookedButton b;
    // Key 50 puts the world behind the button with key 0, so it hears a touch just when the button
    // is not hit.
    Ref<ProbeReceiver> world = b.scene.Probe("World", b.root->get_gameObject(), 0.5f);
    b.button->set_Selected(true);
    EXPECT_EQ(b.Shown(), "SE");
    b.Touch(UiTouch::kBegan, 100, 50);
    b.Touch(UiTouch::kEnded, 100, 50);
    EXPECT_TRUE(Take().empty()) << "neither pressed, clicked nor passed on";
    // The selected look wins whatever the pressed flag says.
    b.visual->SetPressed(true);
    EXPECT_EQ(b.Shown(), "SE");
    // The pressed flag set under the selection was kept, so the pressed look appears as soon as
    // the selection is lifted.
    b.button->set_Selected(false);
    EXPECT_EQ(b.Shown(), "PE");
    b.visual->SetPressed(false);
    b.button->SetShown(false);
    EXPECT_EQ(b.Shown(), "");
    EXPECT_EQ(b.button->get_gameObject()->get_layer(), 31);
    b.Touch(UiTouch::kBegan, 100, 50);
    b.Touch(UiTouch::kEnded, 100, 50);
    EXPECT_EQ(Take(), (Lines{"World 0", "World 3"})) << "a hidden button lets the touch through";
    b.button->SetShown(true);
    b.Touch(UiTouch::kBegan, 100, 50);
    EXPECT_EQ(Take(), (Lines{"Pressed Button"}));
    // Selected while held, the touch still ends on it.
    b.button->set_Selected(true);
    // A selection made during the touch does not take the click away; one made before the began,
    // as above, keeps the button silent.
    b.Touch(UiTouch::kEnded, 100, 50);
    EXPECT_EQ(Take(), (Lines{"Clicked Button"}));
}

TEST(StateVisual, TheLooksFollowTheInvariantAfterEverySetter)
{
    LookedButton b;
    Ref<Marrowtide::StateVisual> visual = b.visual;
    // These start values match what LookedButton leaves behind: shown, neither pressed nor
    // selected.
    bool flags[3] = {false, true, false}; // pressed, shown, selected
    for (int step = 0; step < 24; ++step)
    {
        const int which = step % 3;
        // Each setter has its turn every third step and normally flips its flag. Every fifth step
        // forces true instead, so at step 5 selected, true since step 2, is set to true again, and
        // repeating a value is covered too.
        flags[which] = !flags[which] || step % 5 == 0;
        if (which == 0)
            visual->SetPressed(flags[0]);
        else if (which == 1)
            visual->SetShown(flags[1]);
        else
            visual->SetSelected(flags[2]);
        const bool pressed = flags[0], shown = flags[1], selected = flags[2];
        SCOPED_TRACE(step);
        // While shown, exactly one of the first three looks is on, with selected ahead of pressed.
        // The extra part follows the shown flag alone.
        EXPECT_EQ(b.looks[0]->IsShown(), shown && !pressed && !selected);
        EXPECT_EQ(b.looks[1]->IsShown(), shown && pressed && !selected);
        EXPECT_EQ(b.looks[2]->IsShown(), shown && selected);
        EXPECT_EQ(b.looks[3]->IsShown(), shown);
    }
}
} // namespace GameUiTouchTests

using GameUiTouchTests::ButtonLog;
using GameUiTouchTests::ProbeReceiver;
PLIMO_DESCRIBE(ProbeReceiver, kGameUnitTestImage, "GameUiTouchTests", "ProbeReceiver")
{
    // Declares the interface to the runtime, so that the probe can be recognised as a touch
    // receiver.
    d.Implements<Marrowtide::IUiTouchReceiver>();
    d.Field("hit", &ProbeReceiver::hit).Field("accept", &ProbeReceiver::accept);
}

PLIMO_DESCRIBE(ButtonLog, kGameUnitTestImage, "GameUiTouchTests", "ButtonLog")
{
    // These strings are what FindMethod is given in Scene::Button, so a handler renamed in one
    // place must be renamed in the other.
    d.Method("OnPressed", &ButtonLog::OnPressed);
    d.Method("OnClicked", &ButtonLog::OnClicked);
}
