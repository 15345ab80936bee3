/*
 * Turns the engine's input into touches and sends them down the receiver list. Update reads real
 * touches on the two phone platforms and mouse buttons 0 and 1 elsewhere; both paths build a
 * UiTouch with a ray from hudCamera and end in Dispatch, which captures by finger id. hudCamera
 * must therefore be set before an Update that has input, and Create does so. Create does not fill
 * the static instance; get_Instance finds the root by a search and caches it.
 */
#include "Game/Interface/UiTouchRoot.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Platform/Input.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
const char* const UiTouchRoot::kCameraName = "HudCamera";
const char* const UiTouchRoot::kMouseAxisX = "Mouse X";
const char* const UiTouchRoot::kMouseAxisY = "Mouse Y";

Ref<UiTouchRoot> UiTouchRoot::instance;

namespace
{
constexpr int32_t kIosPlayer = 8;
constexpr int32_t kAndroidPlayer = 11;
} // namespace

void UiTouchRoot::Ctor()
{
    receivers = brenic::New<UiReceiverList>();
    captures = brenic::NewArrayOf<Ref<IUiTouchReceiver>>(kUiMaxFingers);
}

Ref<UiTouchRoot> UiTouchRoot::get_Instance()
{
    // op_Implicit is false for a destroyed object as well as for null, so a root that was
    // destroyed is searched for again. If the search fails too, the caller gets a plain null and
    // not a stale reference.
    if (!PE::Object::op_Implicit(instance))
        instance = PE::Object::FindObjectOfType<UiTouchRoot>();
    return PE::Object::op_Implicit(instance) ? instance : nullptr;
}

Ref<UiTouchRoot> UiTouchRoot::Create()
{
    Ref<PE::GameObject> holder = PE::GameObject::New(brenic::Strings::FromUtf8(kCameraName));
    Ref<PE::Camera> camera = holder->AddComponent<PE::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(kOrthographicSize);
    camera->set_nearClipPlane(0.0f);
    camera->set_farClipPlane(10.0f);
    // Clearing only the depth keeps the picture already rendered visible beneath the HUD, and the
    // mask below limits this camera to layer 30.
    camera->set_clearFlags(PE::CameraClearFlags::Depth);
    camera->set_cullingMask(1 << 30);
    Ref<UiTouchRoot> root = holder->AddComponent<UiTouchRoot>();
    root->hudCamera = camera;
    Ref<PE::Camera> main = PE::Camera::get_main();
    // Without a main camera the holder stays unparented, and the root is still returned.
    if (PE::Object::op_Implicit(main))
    {
        Ref<PE::Transform> mainTransform = main->get_transform();
        holder->get_transform()->set_position(mainTransform->get_position());
        holder->get_transform()->set_parent(mainTransform);
        // The exclusive or flips layers 30 and 31: a mask with both bits set loses them, but a
        // mask without them would gain them, so a second run on the same camera would turn the
        // layers back on.
        main->set_cullingMask(main->get_cullingMask() ^ kHudLayersMask);
    }
    return root;
}

void UiTouchRoot::Register(Ref<IUiTouchReceiver> receiver)
{
    RegisterReceiver(receivers, receiver);
}

void UiTouchRoot::Unregister(Ref<IUiTouchReceiver> receiver)
{
    UnregisterReceiver(receivers, receiver);
}

void UiTouchRoot::Dispatch(UiTouch touch)
{
    // The result is not used: the root goes on the same way whether or not a receiver took the
    // touch.
    DispatchTouch(receivers, captures, GetMaxTouches(), touch);
}

void UiTouchRoot::Update()
{
    const int32_t platform = PE::Application::get_platform();
    if (platform == kIosPlayer || platform == kAndroidPlayer)
    {
        const int32_t count = PE::Input::get_touchCount();
        for (int32_t i = 0; i < count; ++i)
        {
            const PE::Touch touch = PE::Input::GetTouch(i);
            const PE::Vector2 at = touch.get_position();
            Dispatch(UiTouch::New(hudCamera->ScreenPointToRay(PE::Vector3::New(at.x, at.y, 0.0f)), touch));
        }
        // Mouse buttons would share finger ids 0 and 1 with real touches, so the touch platforms
        // stop here.
        return;
    }
    DispatchMouseButton(0);
    // Button 1 acts as finger 1, which gets through only with multiTouch, since GetMaxTouches is 1
    // otherwise.
    DispatchMouseButton(1);
}

void UiTouchRoot::DispatchMouseButton(int32_t button)
{
    const bool down = PE::Input::GetMouseButtonDown(button);
    const bool held = PE::Input::GetMouseButton(button);
    const bool up = PE::Input::GetMouseButtonUp(button);
    if (!down && !held && !up)
        return;
    const PE::Vector3 mouse = PE::Input::get_mousePosition();
    const PE::Ray ray = hudCamera->ScreenPointToRay(mouse);
    // Movement comes from the mouse axes and not from differences in position, so the two need not
    // share a unit.
    const PE::Vector2 delta = PE::Vector2::New(PE::Input::GetAxis(brenic::Strings::FromUtf8(kMouseAxisX)),
                                               PE::Input::GetAxis(brenic::Strings::FromUtf8(kMouseAxisY)));
    const PE::Vector2 position = PE::Vector2::New(mouse.x, mouse.y);
    const float dt = PE::Time::get_deltaTime();
    // The three tests are independent and must stay in this order: a press and release reported in
    // one frame still sends began before ended. A press frame that also reports held sends began,
    // then moved or stationary.
    if (down)
        Dispatch(UiTouch::New(button, ray, UiTouch::kBegan, position, delta, dt));
    if (held)
    {
        const int32_t phase = delta.get_magnitude() > 0.0f ? UiTouch::kMoved : UiTouch::kStationary;
        Dispatch(UiTouch::New(button, ray, phase, position, delta, dt));
    }
    if (up)
        Dispatch(UiTouch::New(button, ray, UiTouch::kEnded, position, delta, dt));
}
} // namespace Marrowtide

using Marrowtide::UiTouchRoot;
PLIMO_DESCRIBE(UiTouchRoot, kMarrowtideImage, "", "UiTouchRoot")
{
    d.Implements<Marrowtide::IUiTouchContainer>();
    d.Field("hudCamera", &UiTouchRoot::hudCamera, brenic::kFieldPublic)
        .Field("multiTouch", &UiTouchRoot::multiTouch, brenic::kFieldPublic)
        .Field("receivers", &UiTouchRoot::receivers)
        .Field("captures", &UiTouchRoot::captures);
    d.StaticField("instance", &UiTouchRoot::instance);
    d.Method("get_Instance", &UiTouchRoot::get_Instance);
    d.Method("Create", &UiTouchRoot::Create);
    d.Method("GetMaxTouches", &UiTouchRoot::GetMaxTouches);
    d.Method("Dispatch", &UiTouchRoot::Dispatch);
    d.Method("Register", &UiTouchRoot::Register);
    d.Method("Unregister", &UiTouchRoot::Unregister);
}
