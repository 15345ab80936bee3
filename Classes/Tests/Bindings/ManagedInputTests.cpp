/*
 * Drives the managed input calls and the mouse message dispatch by writing keys, pointer and
 * touches into the native input manager and touch table, then checking what game code would see.
 * The dispatch cases share a fixture with its own camera, a stub raycast and two probe objects
 * that write the messages they receive into one process-wide list. A case normally calls Frame,
 * which sets the input, dispatches and ends the frame, and then Take, which returns the list and
 * empties it. The dispatch remembers the hovered and pressed object from one frame to the next, so
 * the order of the frames within a case matters.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Platform/Input.h"
#include "Managed/PlimoEngine/Platform/SendMouseEvents.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/iOS/Notifications.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Touch/TouchTable.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The collector's running total of bytes allocated, which a collection does not lower. Two equal
// readings therefore mean that nothing was allocated between them.
extern "C" size_t GC_get_total_bytes(void);

// Input as game code reads it, and the mouse messages the per-frame dispatch sends to the objects under
// the pointer, with the platform's writers (input manager, touch table) driving them between frames.

using brenic::Array;
using brenic::Ref;
namespace PE = PlimoEngine;

namespace ManagedInputTests
{
// One list for both probes, built on the first call, so the order of messages between A and B is
// kept as well as the order within each.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Says which message it received, under its label; may destroy its own object on release.
class MouseProbe : public PE::MonoBehaviour
{
    PLIMO_CLASS(MouseProbe, PE::MonoBehaviour)
public:
    void OnMouseDown() { Hear("Down"); }
    void OnMouseUp() { Hear("Up"); }
    void OnMouseUpAsButton()
    {
        // Recorded before the object is destroyed, so the message is heard in either case; no
        // member is touched after DestroyImmediate.
        Hear("UpAsButton");
        if (destroyOnUpAsButton)
            PE::Object::DestroyImmediate(Ref<PE::Object>(get_gameObject()));
    }
    void OnMouseDrag() { Hear("Drag"); }
    void OnMouseEnter() { Hear("Enter"); }
    void OnMouseOver() { Hear("Over"); }
    void OnMouseExit() { Hear("Exit"); }

    // The label is a character code: 'A' with "Down" is stored as "A Down".
    void Hear(const char* message) { Heard().push_back(std::string(1, char(label)) + " " + message); }

    int32_t label;
    // Turned on by the destroying case alone. The others rely on it starting false, or the Up and
    // Over after a release would go missing.
    bool destroyOnUpAsButton;
};
// Calls Finalize by hand instead of waiting for a collection. An empty type from RaisedBy means
// that nothing was thrown.
TEST(ManagedInput, TheKeyboardsFinaliserFreesItOnce)
{
    Ref<PE::TouchScreenKeyboard> keyboard = brenic::New<PE::TouchScreenKeyboard>();
    EXPECT_EQ(RaisedBy([&] { keyboard->Finalize(); }).type, "") << "no keyboard behind it: nothing to free";
    EXPECT_EQ(keyboard->m_Ptr, nullptr);
}
} // namespace ManagedInputTests

// Registers the fields and handlers with the runtime under these strings; a handler added to the
// class needs its own line here to be found by name.
PLIMO_DESCRIBE(ManagedInputTests::MouseProbe, kBindingTestImage, "BindingTests", "MouseProbe")
{
    using P = ManagedInputTests::MouseProbe;
    d.Field("label", &P::label);
    d.Field("destroyOnUpAsButton", &P::destroyOnUpAsButton);
    d.Method("OnMouseDown", &P::OnMouseDown);
    d.Method("OnMouseUp", &P::OnMouseUp);
    d.Method("OnMouseUpAsButton", &P::OnMouseUpAsButton);
    d.Method("OnMouseDrag", &P::OnMouseDrag);
    d.Method("OnMouseEnter", &P::OnMouseEnter);
    d.Method("OnMouseOver", &P::OnMouseOver);
    d.Method("OnMouseExit", &P::OnMouseExit);
}

namespace ManagedInputTests
{
// Key code of mouse button 0. Button n is at 323 + n, so the loop below covers 323 to 329.
const int32_t kLeftButton = 323;

TEST(ManagedInput, ButtonsPositionAxesAndTouches)
{
    InputManager& input = *GetInputManager();
    EXPECT_EQ(PE::Input::GetAxis(Text("NoSuchAxis")), 0.0f);
    for (int32_t button = 0; button <= 6; ++button)
    {
        input.SetKeyState(kLeftButton + button, true);
        EXPECT_TRUE(PE::Input::GetMouseButtonDown(button)) << button;
        EXPECT_TRUE(PE::Input::GetMouseButton(button)) << button;
        // Ending the frame drops the "went down" edge but keeps the held state, which is why the
        // two queries differ after it.
        input.EndFrame();
        EXPECT_FALSE(PE::Input::GetMouseButtonDown(button)) << button;
        EXPECT_TRUE(PE::Input::GetMouseButton(button)) << button << " held";
        // The release shows at once, within the same frame: Up turns true and held turns false
        // before EndFrame, which then drops the Up edge.
        input.SetKeyState(kLeftButton + button, false);
        EXPECT_TRUE(PE::Input::GetMouseButtonUp(button)) << button;
        EXPECT_FALSE(PE::Input::GetMouseButton(button)) << button;
        input.EndFrame();
        EXPECT_FALSE(PE::Input::GetMouseButtonUp(button)) << button;
    }
    // The nearest indexes on either side of the valid 0 to 6; all three queries must refuse them
    // with the same error.
    for (int32_t button : {7, -1})
        for (const Raised& raised : {RaisedBy([&] { PE::Input::GetMouseButton(button); }),
                                     RaisedBy([&] { PE::Input::GetMouseButtonDown(button); }),
                                     RaisedBy([&] { PE::Input::GetMouseButtonUp(button); })})
        {
            EXPECT_EQ(raised.type, "System.ArgumentException") << button;
            EXPECT_EQ(raised.message, "Invalid mouse button index.") << button;
        }
    input.SetMousePosition(12.5f, 34.0f);
    const PE::Vector3 mouse = PE::Input::get_mousePosition();
    EXPECT_EQ(mouse.x, 12.5f);
    EXPECT_EQ(mouse.y, 34.0f);
    EXPECT_EQ(mouse.z, 0.0f);

    // Empties the touch table first, so the count does not depend on what ran earlier.
    PublishTouches(nullptr, 0);
    EXPECT_EQ(PE::Input::get_touchCount(), 0);
    Ref<Array<PE::Touch>> none = PE::Input::get_touches();
    ASSERT_TRUE(static_cast<bool>(none));
    EXPECT_EQ(none->GetLength(), 0);
    EXPECT_FALSE(none == PE::Input::get_touches()) << "a new array on every call";

    TouchRecord records[3];
    for (int i = 0; i < 3; ++i)
    {
        TouchRecord& r = records[i];
        // Gives the fields not set below a known value before the records are compared as bytes.
        r = TouchRecord{};
        // Finger ids 10, 11 and 12 differ from the indexes 0, 1 and 2, so returning an index in
        // place of an id would be noticed.
        r.fingerId = 10 + i;
        r.position[0] = 100.0f * i;
        r.position[1] = 5.0f;
        r.rawPosition[0] = 50.0f * i;
        r.deltaPosition[1] = -2.0f * i;
        r.deltaTime = 0.25f;
        r.tapCount = i + 1;
        r.phase = i == 2 ? kTouchEnded : kTouchMoved;
        r.type = kTouchDirect;
        r.pressure = 1.0f;
        r.maximumPossiblePressure = 1.0f;
        r.radius = 3.0f + i;
        r.radiusVariance = 0.5f;
        r.azimuthAngle = 0.125f * i;
    }
    PublishTouches(records, 3);
    EXPECT_EQ(PE::Input::get_touchCount(), 3);
    Ref<Array<PE::Touch>> touches = PE::Input::get_touches();
    ASSERT_EQ(touches->GetLength(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const PE::Touch& touch = touches->Data()[i];
        // Compares raw bytes over the size of the managed struct, so both types must keep the same
        // field order and offsets. The getters below then check that each one reads the right
        // field.
        EXPECT_EQ(std::memcmp(&touch, &records[i], sizeof touch), 0) << "field by field, touch " << i;
        EXPECT_EQ(touch.get_fingerId(), 10 + i);
        EXPECT_EQ(touch.get_position().x, 100.0f * i);
        EXPECT_EQ(touch.get_deltaPosition().y, -2.0f * i);
        EXPECT_EQ(touch.get_deltaTime(), 0.25f);
        EXPECT_EQ(touch.get_phase(), i == 2 ? PE::TouchPhase::Ended : PE::TouchPhase::Moved);
    }
    for (int32_t index : {3, -1})
    {
        const Raised raised = RaisedBy([&] { PE::Input::GetTouch(index); });
        EXPECT_EQ(raised.type, "System.ArgumentException") << index;
        EXPECT_EQ(raised.message, "Index out of bounds.") << index;
    }
    PublishTouches(nullptr, 0);
}

// The physics scene the dispatch's cameras see: from the camera at x = 5000, a ray left of it hits A,
// right of it B; every other ray hits nothing.
struct TwoTargets : IRaycast
{
    // Borrowed pointers set by the fixture. Once a case destroys one of these objects, it must aim
    // no more rays at that side.
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    int casts = 0;

    bool RaycastClosest(const Ray& ray, float, uint32_t, int32_t, Hit& hit) override
    {
        ++casts;
        // The view is 10 units high, so at an aspect of 1.5 it is 15 wide and the fixture's two
        // points lie at x = -3.75 and +3.75. The limit of 20 leaves room for wider screens and
        // shuts out cameras placed elsewhere, whose x is far from 5000.
        const float x = ray.origin.x - 5000.0f;
        GameObject* found = x < 0 && x > -20 ? left : x > 0 && x < 20 ? right : nullptr;
        hit = Hit{};
        hit.collider = found;
        return found != nullptr;
    }
    void RaycastAll(const Ray&, float, uint32_t, int32_t, dynamic_array<Hit>&) override {}
    // RaycastClosest stores the game object itself in the collider field, so no lookup is needed
    // to get back to it.
    Object* GetHitGameObject(const Hit& hit) override { return hit.collider; }
};

// Gives each case a pointer camera, probes A and B, and screen points that fall on them. Input,
// raycast interface and hover state are process-wide, so SetUp and TearDown both have to reset
// them.
class MouseDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine now holds the address of a fixture member; TearDown must withdraw it before
        // the fixture goes away.
        SetIRaycast(&targets);
        camera = &NewComponent<Camera>("Pointer camera");
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5.0f);
        camera->SetDepth(100); // last in the list: nothing after it clears its hits
        TransformOf(*camera->GetGameObjectPtr()).SetPosition(Vector3f(5000, 0, 0));
        a = NewProbe("A", 'A');
        b = NewProbe("B", 'B');
        // Ids are kept beside the pointers because a case may destroy any of these objects.
        // TearDown looks each id up again and skips those that no longer resolve.
        ids[0] = a->GetInstanceID();
        ids[1] = b->GetInstanceID();
        ids[2] = camera->GetGameObjectPtr()->GetInstanceID();
        targets.left = a;
        targets.right = b;
        const Rectf rect = camera->GetPixelRect();
        leftPoint = Vector2f(rect.x + rect.width * 0.25f, rect.y + rect.height * 0.5f);
        rightPoint = Vector2f(rect.x + rect.width * 0.75f, rect.y + rect.height * 0.5f);
        Frame(Vector2f(-1000, -1000), false); // outside every camera: clears what earlier cases left
        // Comes after the clearing frame, so that anything heard during it is dropped too.
        Heard().clear();
    }
    void TearDown() override
    {
        SetIRaycast(nullptr);
        for (int32_t id : ids)
            if (Object* object = Object::IDToPointer(id))
                DestroyImmediate(object);
        // Releases the button and ends the frame, so the next case sees neither a held button nor
        // a release edge.
        GetInputManager()->SetKeyState(kLeftButton, false);
        GetInputManager()->EndFrame();
    }

    GameObject* NewProbe(const char* name, char label)
    {
        Ref<PE::GameObject> object = PE::GameObject::New(Text(name));
        Ref<MouseProbe> probe = object->AddComponent<MouseProbe>();
        probe->label = label;
        return static_cast<GameObject*>(static_cast<PE::Object*>(object.Get())->GetNativeObject());
    }

    // One frame: the pointer and the left button as the platform sets them, the dispatch, the frame's end.
    void Frame(Vector2f pointer, bool held)
    {
        // Input is set before the dispatch reads it, and the frame ends after it; ending it
        // earlier would wipe the press and release edges that Down and Up depend on.
        InputManager& input = *GetInputManager();
        input.SetMousePosition(pointer.x, pointer.y);
        input.SetKeyState(kLeftButton, held);
        PE::SendMouseEvents::DoSendMouseEvents(1);
        input.EndFrame();
    }
    std::vector<std::string> Take()
    {
        // Copies before clearing, so each expectation covers just the frames since the previous
        // Take.
        std::vector<std::string> heard = Heard();
        Heard().clear();
        return heard;
    }

    TwoTargets targets;
    Camera* camera = nullptr;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    int32_t ids[3] = {};
    Vector2f leftPoint, rightPoint;
};

TEST_F(MouseDispatch, PressAndReleaseOverOneObject)
{
    // Nothing is hovered yet, so one frame gives both press and hover messages, with Down ahead of
    // Enter. On release UpAsButton comes before Up.
    Frame(leftPoint, true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A Down", "A Enter", "A Over"}));
    Frame(leftPoint, false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A UpAsButton", "A Up", "A Over"}));
    Frame(leftPoint, false);
    EXPECT_EQ(Take(), std::vector<std::string>{"A Over"});
    // The GUI used the mouse: the next dispatch hit-tests nothing, so the hovered object is left.
    PE::SendMouseEvents::SetMouseMoved();
    Frame(leftPoint, false);
    EXPECT_EQ(Take(), std::vector<std::string>{"A Exit"});
    EXPECT_FALSE(PE::SendMouseEvents::s_MouseUsed) << "cleared at the end of the dispatch";
    // The used flag lasts for one dispatch, so A is entered afresh here.
    Frame(leftPoint, false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A Enter", "A Over"}));
}

TEST_F(MouseDispatch, DragFromOneObjectToAnother)
{
    Frame(leftPoint, false);
    Take();
    Frame(leftPoint, true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A Down", "A Over"}));
    Frame(leftPoint, true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A Drag", "A Over"}));
    // Drag stays with the object that was pressed, while Enter, Over and Exit follow the pointer.
    Frame(rightPoint, true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A Drag", "A Exit", "B Enter", "B Over"}));
    Frame(rightPoint, false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A Up", "B Over"})) << "no UpAsButton away from A";
}

TEST_F(MouseDispatch, CamerasThatAreSkippedOrKeepAnEarlierHit)
{
    // Outside the camera's pixel rectangle: nothing is hit-tested there.
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    // The camera now covers the right half, but leftPoint was computed at a quarter of the full
    // width and so falls outside it.
    Frame(leftPoint, false);
    EXPECT_TRUE(Take().empty());
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    Frame(leftPoint, false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A Enter", "A Over"}));

    // A later depth-only camera that hits nothing keeps the earlier camera's hit; one that clears to a
    // colour empties it.
    Camera& overlay = NewComponent<Camera>("Overlay");
    // Above the pointer camera's depth of 100, so the overlay is handled after it and can keep or
    // clear its hit.
    overlay.SetDepth(200);
    overlay.SetClearFlags(3);
    Frame(leftPoint, false);
    EXPECT_EQ(Take(), std::vector<std::string>{"A Over"});
    overlay.SetClearFlags(2);
    Frame(leftPoint, false);
    EXPECT_EQ(Take(), std::vector<std::string>{"A Exit"});

    // A camera rendering into a texture is skipped.
    DestroyImmediate(overlay.GetGameObjectPtr());
    // With the overlay gone A is entered again; those messages are thrown away so the next Exit
    // stands alone.
    Frame(leftPoint, false);
    Take();
    RenderTexture* target = static_cast<RenderTexture*>(
        Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
    target->ResetDefaults();
    target->SetWidth(64);
    target->SetHeight(64);
    camera->SetTargetTexture(target);
    Frame(leftPoint, false);
    EXPECT_EQ(Take(), std::vector<std::string>{"A Exit"});
    // Detached before it is destroyed, so the camera is not left with a dead target.
    camera->SetTargetTexture(nullptr);
    DestroyImmediate(target);

    // A camera destroyed between frames: its hits count as empty.
    Frame(leftPoint, false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A Enter", "A Over"}));
    DestroyImmediate(camera->GetGameObjectPtr());
    camera = nullptr;
    Frame(leftPoint, false);
    EXPECT_TRUE(Take().empty()) << "the last hit's camera is gone: nothing to leave";
}

TEST_F(MouseDispatch, AHandlerThatDestroysItsObjectEndsItsMessagesOnly)
{
    Ref<PE::GameObject> managedA = Ref<PE::GameObject>::FromObject(static_cast<System::Object*>(Wrapper(a)));
    managedA->GetComponent<MouseProbe>()->destroyOnUpAsButton = true;
    Frame(leftPoint, true);
    // Drops the messages of the press, leaving the release frame to be checked alone.
    Take();
    Frame(leftPoint, false);
    EXPECT_EQ(Take(), std::vector<std::string>{"A UpAsButton"}) << "no Up or Over to the destroyed object";
    EXPECT_FALSE(PE::SendMouseEvents::s_MouseUsed);
    // The next frames go on: B can still be pressed.
    Frame(rightPoint, true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B Down", "B Enter", "B Over"}));
    Frame(rightPoint, false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B UpAsButton", "B Up", "B Over"}));
}

TEST_F(MouseDispatch, ThePlayerLoopDispatchesOnceAFrame)
{
    // Sets just the pointer: RunFrames has to do the dispatch itself. A second dispatch per frame
    // would show as extra "A Over" entries.
    GetInputManager()->SetMousePosition(leftPoint.x, leftPoint.y);
    RunFrames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A Enter", "A Over"}));
    RunFrames(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A Over", "A Over"}));
    GetInputManager()->SetMousePosition(rightPoint.x, rightPoint.y);
    RunFrames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A Exit", "B Enter", "B Over"}));
}

TEST_F(MouseDispatch, AfterTheFirstFrameADispatchAllocatesNothing)
{
    // Two warm-up frames take the Enter and any first-use allocation out of the measurement. The
    // loop then gives ten Overs, one Exit at i = 10 and nine silent frames; the probes' list grows
    // on the C++ heap, outside this count.
    Frame(leftPoint, false);
    Frame(leftPoint, false);
    const size_t before = GC_get_total_bytes();
    // Hovering A, then over nothing: every camera asked, messages sent, nothing new on the heap.
    for (int i = 0; i < 20; ++i)
        Frame(i < 10 ? leftPoint : Vector2f(-1000, -1000), false);
    EXPECT_EQ(GC_get_total_bytes(), before);
}
} // namespace ManagedInputTests
