/*
 * Moves the camera's carrier from three sources that LateUpdate ranks: followed units first, then
 * a glide to a centre point, then the coasting left over from a drag. Input handlers reach the rig
 * through Bind and mostly write panVelocity, coasting and centering, which LateUpdate turns into
 * motion on later frames; a drag also moves the rig at once. Position changes go through MoveTo,
 * so Moved listeners hear of each one. Zoom takes its own path: SetZoom places the camera below
 * the rig, announces the value and stores it. Start must run before drags and pinches, as it works
 * out unitsPerPixel.
 */
#include "Game/World/CameraRig.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/World/PlayArea.h"
#include "Game/World/TargetRegistry.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Math/Geometry.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Physics/Physics.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"

#include <cmath>
#include <cstring>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
// The zoom is stored under this key; with another key, a zoom saved earlier is no longer found and
// the default applies.
const char* const CameraRig::kZoomKey = "CameraZoom";
const char* const CameraRig::kNoAreaLine = "CameraRig: the scene has no play area";
Ref<CameraRig> CameraRig::instance;

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
// Smoothing time in seconds, shared by the follow and the centring glide.
constexpr float kSmoothTime = 0.1f;

// The handler of that name whose one parameter is of class P: the release handler is overloaded.
template <typename D, typename P>
Ref<D> RigHandler(CameraRig* rig, const char* name)
{
    const brenic::ClassRecord* klass = brenic::ClassOf<CameraRig>();
    const brenic::ClassRecord* parameter = brenic::ClassOf<P>();
    for (int32_t i = 0; i < klass->methodCount; ++i)
    {
        // The name compared is the one given in the description at the end, not the C++ name. Only
        // the first parameter's class is checked, which is enough to tell the two release handlers
        // apart.
        const brenic::MethodRecord* method = klass->methods[i];
        if (std::strcmp(method->name, name) == 0 && method->parameterCount >= 1 &&
            method->parameterTypes[0]->klass == parameter)
            return brenic::NewDelegate<D>(Ref<System::Object>(rig), method);
    }
    // A handler left out of the description, or one whose first parameter has changed class, ends
    // up here as a null delegate at run time, not as a build error.
    return nullptr;
}
} // namespace

// followTargets has to exist from the start, because Following() asks for its count without a null
// test on nearly every input and frame.
void CameraRig::Ctor()
{
    controlEnabled = true;
    coastDampingRange = FloatRange::New(5, 15);
    coastThreshold = 0.1f;
    followRange = 10.0f;
    panScaleRange = FloatRange::New(1, 3);
    heightRange = FloatRange::New(20, 30);
    followTargets = brenic::New<TargetList>();
}

Ref<CameraRig> CameraRig::get_Instance()
{
    // The engine's equality is used because a destroyed rig counts as null in it while the
    // reference itself is still set.
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<CameraRig>();
    return instance;
}

void CameraRig::add_Moved(Ref<MovedHandler> handler)
{
    AddHandler(Moved, handler);
}

void CameraRig::remove_Moved(Ref<MovedHandler> handler)
{
    RemoveHandler(Moved, handler);
}

void CameraRig::add_ZoomChanged(Ref<ZoomHandler> handler)
{
    AddHandler(ZoomChanged, handler);
}

void CameraRig::remove_ZoomChanged(Ref<ZoomHandler> handler)
{
    RemoveHandler(ZoomChanged, handler);
}

void CameraRig::Start()
{
    // A missing area is only logged here; the first clamped move is what raises.
    area = PE::Object::FindObjectOfType<PlayArea>();
    if (PE::Object::op_Equality(area, nullptr))
        PE::Debug::Log(brenic::Strings::FromUtf8(kNoAreaLine));
    // orthographicSize is half the visible height, hence the doubling: a size of 10 on a screen
    // 1000 pixels high gives 0.02 units per pixel. It is worked out once, so a later change of
    // resolution or size does not reach it.
    unitsPerPixel = rigCamera->get_orthographicSize() * 2.0f / static_cast<float>(PE::Screen::get_height());
    zoom = PE::PlayerPrefs::GetFloat(brenic::Strings::FromUtf8(kZoomKey), kDefaultZoom);
    // Goes through SetZoom so that a stored value outside [0, 1] is clamped and the camera is
    // placed before the first frame is drawn.
    SetZoom(zoom);
}

void CameraRig::Bind(Ref<TargetRegistry> input)
{
    // Each call adds the handlers again and nothing here removes them, so a registry should be
    // bound once.
    input->add_TouchBegan(RigHandler<TargetRegistry::PointHandler, PE::Vector3>(this, "OnPress"));
    input->add_Dragged(RigHandler<TargetRegistry::DragHandler, PE::Vector3>(this, "OnDrag"));
    input->add_TouchEnded(RigHandler<TargetRegistry::PointHandler, PE::Vector3>(this, "OnRelease"));
    // A second finger ends the drag like a release does. The int32_t parameter selects
    // OnReleaseCount, which is described under the name OnRelease.
    input->add_PinchBegan(RigHandler<TargetRegistry::CountHandler, int32_t>(this, "OnRelease"));
    input->add_Pinched(RigHandler<TargetRegistry::PinchHandler, float>(this, "OnPinch"));
}

void CameraRig::MoveTo(PE::Vector3 position)
{
    // No clamping happens here; callers that must stay inside the play area clamp first. The
    // position is set before the event, so listeners that read the rig see the new place.
    set_Position(position);
    RaiseEvent(Moved, Ref<CameraRig>(this), position);
}

PE::Vector3 CameraRig::ClampToArea(PE::Vector3 point)
{
    return area->ClampPoint(point);
}

void CameraRig::SetFollowTargets(Ref<TargetList> targets)
{
    // The entries are copied, so the caller may change its list afterwards. Passing the rig's own
    // list would empty it before the copy.
    followTargets->Clear();
    const int32_t count = targets->get_Count();
    for (int32_t i = 0; i < count; ++i)
        followTargets->Add(targets->get_Item(i));
}

void CameraRig::ClearFollowTargets()
{
    followTargets->Clear();
}

void CameraRig::CenterOn(bool smooth, PE::Vector3 point)
{
    // Following outranks centring in LateUpdate, so the targets must go or the glide would never
    // run.
    followTargets->Clear();
    // The rig keeps its own height and takes only x and z from the point. The target is clamped
    // once here, which is why the glide itself does not clamp.
    centerTarget = ClampToArea(PE::Vector3::New(point.x, get_Position().y, point.z));
    if (smooth)
        centering = true;
    else
        MoveTo(centerTarget);
}

void CameraRig::KeepInView(PE::Vector3 point)
{
    // A visible point changes nothing, so units being followed stay followed; a point off screen
    // ends the follow through CenterOn.
    if (!IsOnScreen(point))
        CenterOn(true, point);
}

void CameraRig::MoveArea(PE::Vector3 point)
{
    area->get_transform()->set_position(point);
    // The bounds have moved with the area, so the rig is pulled back inside them at once.
    MoveTo(ClampToArea(get_Position()));
}

bool CameraRig::IsOnScreen(PE::Vector3 point)
{
    const PE::Vector3 screen = rigCamera->WorldToScreenPoint(point);
    const PE::Rect rect = PE::Rect::New(0, 0, static_cast<float>(PE::Screen::get_width()),
                                        static_cast<float>(PE::Screen::get_height()));
    return rect.Contains(screen);
}

bool CameraRig::RaycastThrough(int32_t layerMask, PE::Vector3 point, float maxDistance)
{
    // Going to the screen and back gives a ray that starts at the camera and passes through the
    // point. It does not stop there: a hit counts anywhere along maxDistance, before or behind the
    // point.
    const PE::Ray ray = rigCamera->ScreenPointToRay(rigCamera->WorldToScreenPoint(point));
    return PE::Physics::Raycast(ray.get_origin(), ray.get_direction(), maxDistance, layerMask);
}

PE::Vector3 CameraRig::InverseTransformPoint(PE::Vector3 point)
{
    return get_CachedTransform()->InverseTransformPoint(point);
}

void CameraRig::PlaceCamera(float height)
{
    Ref<PE::Transform> camera = rigCamera->get_transform();
    const float pitch = camera->get_rotation().get_eulerAngles().x;
    const float x = camera->get_localPosition().x;
    // Sets the camera back far enough for its view axis to pass through the rig's origin at any
    // height. With a pitch of 60 degrees and a height of 20, the tangent of 30 degrees is about
    // 0.577, so z becomes about -11.5; at 45 degrees the setback equals the height.
    camera->set_localPosition(PE::Vector3::New(x, height, -(height * std::tan((90.0f - pitch) * kDegreesToRadians))));
}

void CameraRig::SetZoom(float value)
{
    zoom = PE::Mathf::Clamp01(value);
    // The camera is placed before the event is raised, so listeners already see the new view.
    PlaceCamera(heightRange->Lerp(zoom));
    RaiseEvent(ZoomChanged, Ref<CameraRig>(this), zoom);
    PE::PlayerPrefs::SetFloat(brenic::Strings::FromUtf8(kZoomKey), zoom);
}

void CameraRig::ApplyTilt()
{
    // Keeps the present height and only works out the setback anew, for use after the camera's
    // pitch has changed. The tilt field is not read.
    PlaceCamera(rigCamera->get_transform()->get_localPosition().y);
}

void CameraRig::OnPress(PE::Vector3)
{
    if (inputBlocked || Following())
        return;
    if (controlEnabled)
    {
        coasting = false;
        panVelocity = PE::Vector3::New(0, 0, 0);
    }
    // Outside the test above, so a press cancels a glide even while control is off, and the glide
    // does not resume when control returns.
    centering = false;
}

void CameraRig::OnDrag(PE::Vector3, PE::Vector2 screenDelta)
{
    if (inputBlocked || Following())
        return;
    const PE::Vector3 moved = PE::Vector3::op_Addition(PE::Vector3::op_Multiply(get_Right(), screenDelta.x),
                                                       PE::Vector3::op_Multiply(get_Forward(), screenDelta.y));
    // The sign is negative so that the ground follows the finger. With a pan scale of 2 and 0.02
    // units per pixel, a drag of 10 pixels to the right moves the rig 0.4 units to the left. The
    // value is the step of one drag event, which coasting later adds once per frame.
    panVelocity = PE::Vector3::op_Multiply(moved, -get_PanScale() * unitsPerPixel);
    MoveTo(ClampToArea(PE::Vector3::op_Addition(get_Position(), panVelocity)));
}

void CameraRig::OnRelease(PE::Vector3)
{
    if (inputBlocked || Following() || !controlEnabled)
        return;
    // LateUpdate keeps shrinking panVelocity while the finger rests, so holding still before
    // letting go drops it under the threshold and the rig stays put.
    if (panVelocity.get_magnitude() > coastThreshold)
        coasting = true;
}

void CameraRig::OnReleaseCount(int32_t)
{
    OnRelease(PE::Vector3::New(0, 0, 0));
}

void CameraRig::OnPinch(float delta)
{
    // A positive delta lowers the zoom value: with a pan scale of 2, 0.02 units per pixel and a
    // delta of 10, the change is -0.2, taking 0.5 to 0.3.
    SetZoom(zoom + get_PanScale() * delta * unitsPerPixel * -0.5f);
}

void CameraRig::OnDestroy()
{
    // Only the cached rig clears the cache, so destroying another one does not drop a rig still in
    // use.
    if (instance == Ref<CameraRig>(this))
        instance = nullptr;
    followCurve = nullptr;
}

void CameraRig::LateUpdate()
{
    const float frameTime = PE::Time::get_deltaTime();
    // Besides skipping paused frames, this keeps a zero frame time out of the smoothing and the
    // division below.
    if (!controlEnabled || !(frameTime > 0.0f))
        return;
    const PE::Vector3 at = get_Position();
    // A followed unit that is gone (a fallen fighter taken off the field) is followed no more.
    for (int32_t i = followTargets->get_Count() - 1; i >= 0; --i)
        if (!Exists(followTargets->get_Item(i)))
            followTargets->RemoveAt(i);
    if (Following())
    {
        // Starts at the first target and is drawn towards each further one in turn, so the order
        // of the list matters. With a followRange of 10, a target 4 units from the point so far
        // samples the curve at 0.6; one at 10 or more samples it at 0. A single target never reads
        // the curve.
        PE::Vector3 focusPoint = followTargets->get_Item(0)->get_Position();
        const int32_t count = followTargets->get_Count();
        for (int32_t i = 1; i < count; ++i)
        {
            const PE::Vector3 target = followTargets->get_Item(i)->get_Position();
            const float t = PE::Mathf::Clamp01(PE::Vector3::Distance(target, focusPoint) / followRange);
            focusPoint = PE::Vector3::Lerp(focusPoint, target, followCurve->Evaluate(1.0f - t));
        }
        // Only the ground position is followed; the rig's height stays as it is.
        focusPoint.y = at.y;
        const float distance = PE::Vector3::Distance(at, focusPoint);
        // Close to the goal the rig moves at a steady 10 units per second instead of easing: with
        // a frame of 0.02 s and a distance of 0.5 the weight is 0.4, a step of 0.2 units. At a
        // distance of 0.1 the weight would be 2, so this counts on Lerp capping it at 1.
        if (distance > 1.0f)
            MoveTo(PE::Vector3::SmoothDamp(at, focusPoint, moveDamp, kSmoothTime));
        else
            MoveTo(PE::Vector3::Lerp(at, focusPoint, frameTime / (distance / 10.0f)));
        return;
    }
    if (centering)
    {
        MoveTo(PE::Vector3::SmoothDamp(at, centerTarget, moveDamp, kSmoothTime));
        return;
    }
    // The smoothing time is a number of frames, not seconds: a damping of 10 at 0.02 s per frame
    // gives 0.2 s. It runs whether or not the rig coasts, which is what lets a resting finger lose
    // its speed.
    panVelocity = PE::Vector3::SmoothDamp(panVelocity, PE::Vector3::New(0, 0, 0), panVelocityDamp,
                                          frameTime * get_CoastDamping());
    if (coasting)
        MoveTo(ClampToArea(PE::Vector3::op_Addition(at, panVelocity)));
}
} // namespace Marrowtide

using Marrowtide::CameraRig;
PLIMO_DESCRIBE(CameraRig, kMarrowtideImage, "", "CameraRig")
{
    d.Field("Moved", &CameraRig::Moved)
        .Field("ZoomChanged", &CameraRig::ZoomChanged)
        .Field("controlEnabled", &CameraRig::controlEnabled, brenic::kFieldPublic)
        .Field("coastDampingRange", &CameraRig::coastDampingRange, brenic::kFieldPublic)
        .Field("coastThreshold", &CameraRig::coastThreshold, brenic::kFieldPublic)
        .Field("followCurve", &CameraRig::followCurve, brenic::kFieldPublic)
        .Field("followRange", &CameraRig::followRange, brenic::kFieldPublic)
        .Field("rigCamera", &CameraRig::rigCamera, brenic::kFieldPublic)
        .Field("panScaleRange", &CameraRig::panScaleRange, brenic::kFieldPublic)
        .Field("heightRange", &CameraRig::heightRange, brenic::kFieldPublic)
        .Field("area", &CameraRig::area)
        .Field("inputBlocked", &CameraRig::inputBlocked, brenic::kFieldPublic)
        .Field("followTargets", &CameraRig::followTargets)
        .Field("coasting", &CameraRig::coasting)
        .Field("panVelocity", &CameraRig::panVelocity)
        .Field("panVelocityDamp", &CameraRig::panVelocityDamp)
        .Field("centering", &CameraRig::centering)
        .Field("centerTarget", &CameraRig::centerTarget)
        .Field("moveDamp", &CameraRig::moveDamp)
        .Field("unitsPerPixel", &CameraRig::unitsPerPixel)
        .Field("tilt", &CameraRig::tilt)
        .Field("zoom", &CameraRig::zoom)
        .Field("extra", &CameraRig::extra)
        .Field("focus", &CameraRig::focus, brenic::kFieldPublic);
    d.StaticField("instance", &CameraRig::instance);
    d.Method("get_Instance", &CameraRig::get_Instance);
    d.Method("Start", &CameraRig::Start);
    d.Method("LateUpdate", &CameraRig::LateUpdate);
    d.Method("OnDestroy", &CameraRig::OnDestroy);
    d.Method("Bind", &CameraRig::Bind);
    d.Method("MoveTo", &CameraRig::MoveTo);
    d.Method("ClampToArea", &CameraRig::ClampToArea);
    d.Method("SetFollowTargets", &CameraRig::SetFollowTargets);
    d.Method("ClearFollowTargets", &CameraRig::ClearFollowTargets);
    d.Method("CenterOn", &CameraRig::CenterOn);
    d.Method("KeepInView", &CameraRig::KeepInView);
    d.Method("MoveArea", &CameraRig::MoveArea);
    d.Method("IsOnScreen", &CameraRig::IsOnScreen);
    d.Method("RaycastThrough", &CameraRig::RaycastThrough);
    d.Method("InverseTransformPoint", &CameraRig::InverseTransformPoint);
    d.Method("SetZoom", &CameraRig::SetZoom);
    d.Method("ApplyTilt", &CameraRig::ApplyTilt);
    // RigHandler looks up these input handlers by the names given here, so a name changed here
    // must change in Bind too.
    d.Method("OnPress", &CameraRig::OnPress);
    d.Method("OnDrag", &CameraRig::OnDrag);
    d.Method("OnRelease", &CameraRig::OnRelease);
    // Shares its name with the entry above on purpose; the parameter's class tells them apart.
    d.Method("OnRelease", &CameraRig::OnReleaseCount);
    d.Method("OnPinch", &CameraRig::OnPinch);
}
