/*
 * Works out which objects lie under the mouse and sends them the OnMouse messages.
 * DoSendMouseEvents goes through the cameras and fills three hit slots, then SendEvents compares
 * each slot with what it held last time and with what was pressed, and sends the messages that
 * follow. The static arrays carry this state from one call to the next. Cctor creates them, so
 * both SetMouseMoved and DoSendMouseEvents make sure that the class is initialized before touching
 * them.
 */
#include "Managed/PlimoEngine/Platform/SendMouseEvents.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Platform/Input.h"
#include "Managed/PlimoEngine/Rendering/GUILayer.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"

#include <cmath>
#include <limits>

using brenic::Array;
using brenic::Ref;
using PlimoEngine::Camera;
using PlimoEngine::GameObject;
using PlimoEngine::SendMouseEvents;
using HitInfo = PlimoEngine::SendMouseEvents::HitInfo;

// Set by SetMouseMoved and cleared at the end of DoSendMouseEvents, so it suppresses the hit tests
// of one call only.
bool SendMouseEvents::s_MouseUsed;
// What each slot held when SendEvents last ran; the difference from the new hit decides between
// enter, over and exit.
Ref<Array<HitInfo>> SendMouseEvents::m_LastHit;
// What each slot had under the mouse when the button went down, kept until the release.
Ref<Array<HitInfo>> SendMouseEvents::m_MouseDownHit;
Ref<Array<HitInfo>> SendMouseEvents::m_CurrentHit;
Ref<Array<Ref<Camera>>> SendMouseEvents::m_Cameras;
Ref<Array<Ref<System::String>>> SendMouseEvents::s_MessageNames;

namespace
{
// The values index both kMessageNames and s_MessageNames, so the order here must match the order
// of the names; kMessageCount stays last because it gives the array length.
enum Message
{
    kMouseDown,
    kMouseUp,
    kMouseUpAsButton,
    kMouseDrag,
    kMouseEnter,
    kMouseOver,
    kMouseExit,
    kMessageCount,
};
const char* const kMessageNames[kMessageCount] = {"OnMouseDown", "OnMouseUp",    "OnMouseUpAsButton",
                                                  "OnMouseDrag", "OnMouseEnter", "OnMouseOver",
                                                  "OnMouseExit"};

// Slot 0 holds GUI elements, 1 the 3-D physics hit, 2 the 2-D one.
const int32_t kHitSlots = 3;

// Clear flags after which a camera that hits nothing clears what earlier cameras found: sky box and
// solid colour.
bool ClearsEarlierHits(PlimoEngine::CameraClearFlags flags)
{
    return flags == PlimoEngine::CameraClearFlags::Skybox ||
           flags == PlimoEngine::CameraClearFlags::SolidColor;
}

// Alive targets only: a handler may have destroyed the object since the hit was taken.
void Send(HitInfo& hit, Message message)
{
    if (HitInfo::op_Implicit(hit))
        hit.SendMessage(SendMouseEvents::s_MessageNames->Data()[message]);
}
} // namespace

// A hit counts only while both its target and its camera exist. The engine's own comparison is
// used instead of a pointer test so that a destroyed object counts as null.
bool HitInfo::op_Implicit(HitInfo exists)
{
    return PlimoEngine::Object::op_Inequality(exists.target, nullptr) &&
           PlimoEngine::Object::op_Inequality(exists.camera, nullptr);
}

// The camera is part of the identity: the same object seen through another camera is a different
// hit and leads to an exit and an enter. Two empty hits compare equal.
bool HitInfo::Compare(HitInfo lhs, HitInfo rhs)
{
    return PlimoEngine::Object::op_Equality(lhs.target, rhs.target) &&
           PlimoEngine::Object::op_Equality(lhs.camera, rhs.camera);
}

void HitInfo::SendMessage(Ref<System::String> name)
{
    // The target is used without a check, so callers test the hit first, as Send does. An object
    // without a handler for the message is acceptable.
    target->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
}

void SendMouseEvents::Cctor()
{
    s_MouseUsed = false;
    m_LastHit = brenic::NewArrayOf<HitInfo>(kHitSlots);
    m_MouseDownHit = brenic::NewArrayOf<HitInfo>(kHitSlots);
    m_CurrentHit = brenic::NewArrayOf<HitInfo>(kHitSlots);
    m_Cameras = nullptr;
    s_MessageNames = brenic::NewArrayOf<Ref<System::String>>(kMessageCount);
    for (int32_t i = 0; i < kMessageCount; ++i)
        s_MessageNames->Data()[i] = brenic::Strings::FromUtf8(kMessageNames[i]);
}

void SendMouseEvents::SetMouseMoved()
{
    // Initialization has to come first: Cctor sets the flag to false, so running it after the
    // assignment would lose the value.
    brenic::EnsureClassInitialized(brenic::ClassOf<SendMouseEvents>());
    s_MouseUsed = true;
}

void SendMouseEvents::DoSendMouseEvents(int32_t skipRTCameras)
{
    brenic::EnsureClassInitialized(brenic::ClassOf<SendMouseEvents>());
    const Vector3 mousePosition = Input::get_mousePosition();
    const int32_t count = Camera::get_allCamerasCount();
    // The array is reused while the number of cameras stays the same, which avoids an allocation
    // on every call.
    if (!m_Cameras || m_Cameras->GetLength() != count)
        m_Cameras = brenic::NewArrayOf<Ref<Camera>>(count);
    Camera::GetAllCameras(m_Cameras);

    HitInfo* current = m_CurrentHit->Data();
    for (int32_t i = 0; i < kHitSlots; ++i)
        current[i] = HitInfo{};

    // When the mouse is already used, the slots stay empty. SendEvents still runs below, so
    // objects hovered before get their exit, and a release still reaches the pressed object.
    if (!s_MouseUsed)
    {
        for (int32_t c = 0; c < m_Cameras->GetLength(); ++c)
        {
            Ref<Camera> camera = m_Cameras->Data()[c];
            if (PlimoEngine::Object::op_Equality(camera, nullptr))
                continue;
            if (skipRTCameras != 0 &&
                PlimoEngine::Object::op_Inequality(camera->get_targetTexture(), nullptr))
                continue;
            if (!camera->get_pixelRect().Contains(mousePosition))
                continue;

            Ref<GUILayer> layer = camera->GetComponent<GUILayer>();
            if (PlimoEngine::Object::op_Implicit(layer))
            {
                Ref<GUIElement> element = layer->HitTest(mousePosition);
                // A camera with a GUI layer overwrites the slot even when its layer hits nothing;
                // a camera without one leaves the earlier result alone.
                current[0] = PlimoEngine::Object::op_Implicit(element)
                                 ? HitInfo{element->get_gameObject(), camera}
                                 : HitInfo{};
            }

            const int32_t eventMask = camera->get_eventMask();
            // A zero mask skips only the physics tests; the GUI test above has already been made.
            if (eventMask == 0)
                continue;
            const Ray ray = camera->ScreenPointToRay(mousePosition);
            const float z = ray.m_Direction.z;
            // The depth between the clip planes is divided by the ray's z to give a length along
            // the ray: planes at 1 and 101 with z = -0.5 give |100 / -0.5| = 200. A z near zero
            // would make the division blow up, so the distance is then infinite.
            const float distance =
                Mathf::Approximately(0.0f, z)
                    ? std::numeric_limits<float>::infinity()
                    : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / z);
            // A layer must be both drawn by the camera and enabled for events: masks 0110 and 0011
            // leave 0010.
            const int32_t mask = camera->get_cullingMask() & eventMask;
            const bool clears = ClearsEarlierHits(camera->get_clearFlags());

            // A later camera's hit replaces an earlier one. On a miss, the earlier hit survives
            // only if this camera does not clear with a sky box or a solid colour. The 2-D slot
            // below follows the same rule.
            Ref<GameObject> hit3D = camera->RaycastTry(ray, distance, mask);
            if (hit3D)
                current[1] = HitInfo{hit3D, camera};
            else if (clears)
                current[1] = HitInfo{};

            Ref<GameObject> hit2D = camera->RaycastTry2D(ray, distance, mask);
            if (hit2D)
                current[2] = HitInfo{hit2D, camera};
            else if (clears)
                current[2] = HitInfo{};
        }
    }

    // Empty slots are passed too, since an exit or a release may still be due for what they held
    // before.
    for (int32_t i = 0; i < kHitSlots; ++i)
        SendEvents(i, current[i]);
    s_MouseUsed = false;
}

void SendMouseEvents::SendEvents(int32_t i, HitInfo hit)
{
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    HitInfo& pressed = m_MouseDownHit->Data()[i];
    HitInfo& last = m_LastHit->Data()[i];
    if (down)
    {
        // A press over nothing sends no message and leaves the pressed slot as it was.
        if (HitInfo::op_Implicit(hit))
        {
            pressed = hit;
            Send(pressed, kMouseDown);
        }
    }
    else if (!held)
    {
        if (HitInfo::op_Implicit(pressed))
        {
            // A release over the pressed object sends OnMouseUpAsButton and then OnMouseUp.
            // Pressing on A and releasing over B sends only OnMouseUp, and it goes to A.
            if (HitInfo::Compare(hit, pressed))
                Send(pressed, kMouseUpAsButton);
            Send(pressed, kMouseUp);
            // Emptied so that later calls with the button up do not send the release again.
            pressed = HitInfo{};
        }
    }
    else
    {
        // The drag goes to the object that was pressed, wherever the mouse is now; if nothing was
        // pressed, Send drops it.
        Send(pressed, kMouseDrag);
    }

    if (HitInfo::Compare(hit, last))
    {
        Send(hit, kMouseOver);
    }
    else
    {
        // Moving from A to B sends exit to A, then enter and over to B. Moving from A to nothing
        // sends only the exit, because Send skips the empty hit.
        Send(last, kMouseExit);
        Send(hit, kMouseEnter);
        Send(hit, kMouseOver);
    }
    // Stored last, because the comparison and the exit message above still need the previous hit.
    last = hit;
}

PLIMO_DESCRIBE_VALUE_TYPE(HitInfo, kPlimoEngineImage, "PlimoEngine", "HitInfo")
{
    d.NestedIn<SendMouseEvents>();
    d.Field("target", &HitInfo::target, brenic::kFieldPublic);
    d.Field("camera", &HitInfo::camera, brenic::kFieldPublic);
    d.Method("op_Implicit", &HitInfo::op_Implicit);
    d.Method("Compare", &HitInfo::Compare);
    d.Method("SendMessage", &HitInfo::SendMessage);
}

PLIMO_DESCRIBE(SendMouseEvents, kPlimoEngineImage, "PlimoEngine", "SendMouseEvents")
{
    d.StaticField("s_MouseUsed", &SendMouseEvents::s_MouseUsed);
    d.StaticField("m_LastHit", &SendMouseEvents::m_LastHit);
    d.StaticField("m_MouseDownHit", &SendMouseEvents::m_MouseDownHit);
    d.StaticField("m_CurrentHit", &SendMouseEvents::m_CurrentHit);
    d.StaticField("m_Cameras", &SendMouseEvents::m_Cameras);
    d.StaticField("s_MessageNames", &SendMouseEvents::s_MessageNames);
    d.Method("SetMouseMoved", &SendMouseEvents::SetMouseMoved);
    d.Method("DoSendMouseEvents", &SendMouseEvents::DoSendMouseEvents);
    d.Method("SendEvents", &SendMouseEvents::SendEvents);
}
