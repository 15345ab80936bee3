/*
 * Keeps the list of pickable objects and turns the touches of up to two fingers into events.
 * HandleTouch picks the finger's record and passes it to Began, Moved or Ended, which cast a ray
 * to the ground collider and look for a target there. The record carries the start position, last
 * position, mode and pressed target from one phase to the next, so the phases must arrive in
 * order. A second finger cancels pressed targets and puts both records in pinch mode, which
 * silences drags and taps until each finger is lifted.
 */
#include "Game/World/TargetRegistry.h"

#include "Game/Characters/Combatant.h"
#include "Game/Characters/Interactable.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Interface/UiTouchPanel.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/Describe.h"

#include <algorithm>
#include <limits>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
// Cache behind get_Instance; OnDestroy clears it.
Ref<TargetRegistry> TargetRegistry::instance;

// Both finger records are made here and reused for every touch, so the rest of the code indexes
// them without a null check.
void TargetRegistry::Ctor()
{
    targets = brenic::New<TargetList>();
    fingers = brenic::NewArrayOf<Ref<FingerState>>(kFingers);
    for (int32_t i = 0; i < kFingers; ++i)
        (*fingers)[i] = brenic::New<FingerState>();
}

Ref<TargetRegistry> TargetRegistry::get_Instance()
{
    // The engine's comparison also treats a destroyed object as null, which a plain reference test
    // would not.
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<TargetRegistry>();
    return instance;
}

// Each use defines the add and remove pair for one event, with the field and both methods sharing
// the event's name.
#define MARROWTIDE_TARGET_EVENT(Name, Handler)                                                                 \
    void TargetRegistry::add_##Name(Ref<Handler> handler) { AddHandler(Name, handler); }                       \
    void TargetRegistry::remove_##Name(Ref<Handler> handler) { RemoveHandler(Name, handler); }
MARROWTIDE_TARGET_EVENT(TouchBegan, PointHandler)
MARROWTIDE_TARGET_EVENT(Dragged, DragHandler)
MARROWTIDE_TARGET_EVENT(TouchEnded, PointHandler)
MARROWTIDE_TARGET_EVENT(PinchBegan, CountHandler)
MARROWTIDE_TARGET_EVENT(Pinched, PinchHandler)
MARROWTIDE_TARGET_EVENT(TargetPressed, TargetHandler)
MARROWTIDE_TARGET_EVENT(TargetDragged, TargetPointHandler)
MARROWTIDE_TARGET_EVENT(TargetTapped, TargetHandler)
MARROWTIDE_TARGET_EVENT(TargetCancelled, TargetHandler)
MARROWTIDE_TARGET_EVENT(MultiTouchStarted, RegistryHandler)
MARROWTIDE_TARGET_EVENT(GroundTapped, PointHandler)
#undef MARROWTIDE_TARGET_EVENT

void TargetRegistry::AddTarget(Ref<System::Object> target)
{
    // Anything that is not an Interactable is dropped without a message. A target added twice is
    // listed twice and needs two removals.
    if (Ref<Interactable> pickable = brenic::As<Interactable>(target))
        targets->Add(pickable);
}

void TargetRegistry::RemoveTarget(Ref<System::Object> target)
{
    Ref<Interactable> pickable = brenic::As<Interactable>(target);
    if (!pickable)
        return;
    const int32_t at = targets->IndexOf(pickable);
    if (at >= 0)
        targets->RemoveAt(at);
}

bool TargetRegistry::Exists(Ref<Interactable> target)
{
    // False for null and for a destroyed object whose reference is still in the list.
    return PE::Object::op_Inequality(target, nullptr);
}

void TargetRegistry::Start()
{
    // A scene that only lists targets has neither; its registry never sees a touch.
    mainCamera = PE::Camera::get_main();
    if (PE::Object::op_Implicit(mainCamera))
        viewDirection = mainCamera->get_transform()->get_forward();
    // Only the height of this point is used when targets are projected; it is read once, so ground
    // moved later is not followed.
    if (PE::Object::op_Implicit(ground))
        groundPoint = ground->get_transform()->get_position();
}

void TargetRegistry::SetShown(bool shown)
{
    UiElement::SetShown(shown);
    if (shown)
        return;
    // Hiding frees both records and raises no event. A record left active would make the next
    // touch count as a second finger.
    for (int32_t i = 0; i < kFingers; ++i)
        (*fingers)[i]->Reset();
}

PE::Rect TargetRegistry::GetRect()
{
    const PE::Vector3 at = GetPosition();
    // The position is the centre. At (100, 50) with width 40 and height 20 the rectangle starts at
    // (80, 40).
    return PE::Rect::New(at.x - width / 2.0f, at.y - height / 2.0f, width, height);
}

bool TargetRegistry::HitTest(PE::Ray ray)
{
    const PE::Vector3 origin = ray.get_origin();
    // Only the ray's origin is compared with the rectangle; its direction plays no part. A hidden
    // registry takes no hits.
    return IsShown() && UiRectContains(GetRect(), origin.x, origin.y);
}

PE::Vector3 TargetRegistry::ProjectToHeight(PE::Vector3 origin, PE::Vector3 direction, float y)
{
    return VectorUtil::PointOnLineAtHeight(origin, direction, y);
}

namespace
{
// A combatant is picked by its aim point, its body's middle; other objects by their own point.
PE::Vector3 PickPoint(Ref<Interactable> target)
{
    Ref<Combatant> combatant = brenic::As<Combatant>(Ref<System::Object>(target));
    return combatant ? combatant->GetAimPoint() : target->get_InteractionPoint();
}
} // namespace

Ref<Interactable> TargetRegistry::FindTargetUnder(PE::Vector2 screen, PE::Vector3 ground)
{
    // The ground rule has priority: the screen search below runs only when no target's ground spot
    // is close enough.
    if (Ref<Interactable> found = FindTarget(ground.x, ground.z))
        return found;
    if (!PE::Object::op_Implicit(mainCamera))
        return nullptr;
    // The reach scales with the view: 1000 pixels of height give a margin of 20 pixels.
    const float finger = kFingerReach * mainCamera->get_pixelRect().get_height();
    Ref<Interactable> best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    const int32_t count = targets->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Interactable> target = targets->get_Item(i);
        Ref<System::Object> figure(target);
        // Existence is tested first, because the other checks read the target. Besides hidden and
        // unpickable ones, everything that is not a combatant is left out here, as is the player.
        if (!Exists(target) || target->hidden || target->pickLayer < 0 || !brenic::As<Combatant>(figure) ||
            brenic::As<PlayerCharacter>(figure))
            continue;
        const PE::Vector3 at = mainCamera->WorldToScreenPoint(PickPoint(target));
        const PE::Vector3 feet = mainCamera->WorldToScreenPoint(target->get_Position());
        // A depth of zero or less lies behind the camera, where the projected x and y mean nothing
        // for picking.
        if (at.z <= 0.0f)
            continue;
        // Feet to middle in pixels, so the reach grows as the figure is drawn larger.
        const float span = PE::Vector2::New(at.x - feet.x, at.y - feet.y).get_magnitude();
        // With a finger margin of 20, a span of 50 gives a reach of 65, while a span of 10 would
        // give 13 and is raised to 20.
        const float reach = std::max(kBodyReach * span, finger);
        const float dx = screen.x - at.x;
        const float dy = screen.y - at.y;
        // Left squared and compared with the squared reach, which saves a root per target.
        const float distance = dx * dx + dy * dy;
        if (distance < reach * reach && distance < bestDistance)
        {
            best = target;
            bestDistance = distance;
        }
    }
    return best;
}

// Compares in the ground plane, so only x and z matter. The caller's point is expected on the
// ground, as PickGround delivers it.
Ref<Interactable> TargetRegistry::FindTarget(float x, float z)
{
    Ref<Interactable> best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    const int32_t count = targets->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Interactable> target = targets->get_Item(i);
        if (target->hidden)
            continue;
        // Follows the view direction from the pick point down to the ground, to the place the
        // target covers on screen. A pick point at height 2 seen along (0, -1, 1) lands 2 units
        // further in z on ground at height 0. One direction, read in Start, serves all targets.
        const PE::Vector3 spot = ProjectToHeight(PickPoint(target), viewDirection, groundPoint.y);
        const float dx = x - spot.x;
        const float dz = z - spot.z;
        const float distance = dx * dx + dz * dz;
        // Strictly inside the radius, and a negative pickLayer is never picked. Of two targets
        // equally near, the one registered first wins.
        if (distance < target->radius * target->radius && target->pickLayer >= 0 && distance < bestDistance)
        {
            best = target;
            bestDistance = distance;
        }
    }
    return best;
}

// Counts the records whose start position is set. Began relies on this to notice the second
// finger.
int32_t TargetRegistry::GetActiveFingerCount()
{
    int32_t active = 0;
    for (int32_t i = 0; i < kFingers; ++i)
        active += (*fingers)[i]->IsActive() ? 1 : 0;
    return active;
}

bool TargetRegistry::PickGround(PE::Vector2 position, PE::Vector3& point)
{
    // Needs both the camera and the ground collider, which the callers do not check.
    const PE::Ray ray = mainCamera->ScreenPointToRay(PE::Vector3::New(position.x, position.y, 0.0f));
    PE::RaycastHit hit{};
    // Only this one collider is tested, so units and scenery never block the ray. Ground further
    // than kRayLength counts as a miss and leaves point unset, which is why callers return on
    // false.
    if (!ground->Raycast(ray, hit, kRayLength))
        return false;
    point = hit.get_point();
    return true;
}

// Returns true for every touch, including those it ignores, so the result does not tell whether
// anything happened.
bool TargetRegistry::HandleTouch(UiTouch touch)
{
    // Only two finger records: any other id, negative ones included, is not ours.
    if (touch.fingerId < 0 || touch.fingerId >= kFingers)
        return true;
    Ref<FingerState> finger = (*fingers)[touch.fingerId];
    switch (touch.phase)
    {
    case UiTouch::kBegan:
        Began(finger, touch);
        break;
    case UiTouch::kMoved:
        Moved(finger, touch);
        break;
    case UiTouch::kEnded:
        Ended(finger, touch);
        // The reset has to follow Ended, which still needs the mode and start position of this
        // touch.
        finger->Reset();
        break;
    case UiTouch::kCancelled:
        // A cancelled touch ends without any event, not even TargetCancelled for a pressed target.
        finger->Reset();
        break;
    default:
        break;
    }
    return true;
}

void TargetRegistry::Began(Ref<FingerState> finger, const UiTouch& touch)
{
    // Setting the start position makes the record active, so the count below already includes this
    // finger.
    finger->startPosition = touch.position;
    finger->lastPosition = touch.position;
    if (GetActiveFingerCount() >= 2)
    {
        for (int32_t i = 0; i < kFingers; ++i)
        {
            Ref<FingerState> each = (*fingers)[i];
            if (!PE::Object::op_Implicit(each->target))
                continue;
            // The target is taken out of the record before the event, so handlers find the press
            // already gone.
            Ref<Interactable> cancelled = each->target;
            each->target = nullptr;
            RaiseEvent(TargetCancelled, cancelled);
        }
        // Listeners get a fixed order: the cancelled targets first, then this event, then
        // PinchBegan once the modes are set.
        RaiseEvent(MultiTouchStarted, Ref<TargetRegistry>(this));
        // The first finger is switched over too; its later moves then count as pinching and its
        // release raises nothing.
        for (int32_t i = 0; i < kFingers; ++i)
            if ((*fingers)[i]->IsActive())
                (*fingers)[i]->mode = FingerState::kPinch;
        // Counted again after the handlers have run, since one that hides the registry frees the
        // records.
        RaiseEvent(PinchBegan, GetActiveFingerCount());
        return;
    }
    // A touch starts with no target, even when its ray misses the ground.
    finger->target = nullptr;
    PE::Vector3 point;
    if (!PickGround(touch.position, point))
        return;
    // A press on a target raises TargetPressed and then TouchBegan as well, so listeners of
    // TouchBegan hear of every single touch that hits the ground.
    Ref<Interactable> target = FindTargetUnder(touch.position, point);
    if (target)
    {
        finger->target = target;
        RaiseEvent(TargetPressed, target);
    }
    RaiseEvent(TouchBegan, point);
}

void TargetRegistry::Moved(Ref<FingerState> finger, const UiTouch& touch)
{
    // The mode outlasts the pinch: when one finger lifts, the other stays in it until its own
    // release and does not turn into a drag.
    if (finger->mode == FingerState::kPinch)
    {
        Ref<FingerState> other = nullptr;
        for (int32_t i = 0; i < kFingers; ++i)
            if ((*fingers)[i] != finger && (*fingers)[i]->IsActive())
                other = (*fingers)[i];
        // A finger left alone in pinch mode has nothing to measure against.
        if (!other)
            return;
        // Measured before lastPosition is overwritten. With the other finger at x 100 and this one
        // moving from 200 to 230, the distance goes from 100 to 130 and Pinched reports 30;
        // fingers closing in give a negative value.
        const PE::Vector2 previous = PE::Vector2::op_Subtraction(finger->lastPosition, other->lastPosition);
        // Stored at once, so that a move of the other finger is measured against this new place
        // and no change is counted twice.
        finger->lastPosition = touch.position;
        const PE::Vector2 current = PE::Vector2::op_Subtraction(touch.position, other->lastPosition);
        RaiseEvent(Pinched, current.get_magnitude() - previous.get_magnitude());
        return;
    }
    PE::Vector3 point;
    // A miss leaves lastPosition alone, so the next Dragged that finds the ground covers the
    // skipped distance too.
    if (!PickGround(touch.position, point))
        return;
    if (PE::Object::op_Implicit(finger->target))
        RaiseEvent(TargetDragged, finger->target, point);
    // Raised for target drags too, after TargetDragged. The point is in world units, the movement
    // in screen pixels since the last reported position.
    RaiseEvent(Dragged, point, PE::Vector2::op_Subtraction(touch.position, finger->lastPosition));
    finger->lastPosition = touch.position;
}

void TargetRegistry::Ended(Ref<FingerState> finger, const UiTouch& touch)
{
    // Lifting a finger out of a pinch is neither a tap nor an end of touch for listeners.
    if (finger->mode == FingerState::kPinch)
        return;
    PE::Vector3 point;
    if (!PickGround(touch.position, point))
        return;
    // False as well when the pressed target was destroyed during the touch; the release is then
    // judged as one on bare ground.
    if (PE::Object::op_Implicit(finger->target))
    {
        Ref<Interactable> under = FindTargetUnder(touch.position, point);
        // A target is tapped when the finger is released over the same one, however far it moved
        // in between. TargetTapped takes the place of TouchEnded here; a release elsewhere raises
        // only TouchEnded.
        if (under == finger->target)
            RaiseEvent(TargetTapped, under);
        else
            RaiseEvent(TouchEnded, point);
        return;
    }
    // Compares start and end only, so a finger that wandered and came back still taps. A shift of
    // (12, 16) gives 144 + 256 = 400 and is no longer a tap; 19 pixels give 361 and are.
    // TouchEnded follows in both cases.
    if (PE::Vector2::op_Subtraction(finger->startPosition, touch.position).get_sqrMagnitude() < kTapSlopSquared)
        RaiseEvent(GroundTapped, point);
    RaiseEvent(TouchEnded, point);
}
void TargetRegistry::OnDestroy()
{
    // Another registry may already be cached, and that one must stay.
    if (instance == Ref<TargetRegistry>(this))
        instance = nullptr;
}
} // namespace Marrowtide

using Marrowtide::FingerState;
using Marrowtide::TargetRegistry;

PLIMO_DESCRIBE(FingerState, kMarrowtideImage, "", "FingerState")
{
    d.Field("mode", &FingerState::mode)
        .Field("startPosition", &FingerState::startPosition)
        .Field("lastPosition", &FingerState::lastPosition)
        .Field("target", &FingerState::target);
    d.Method("IsActive", &FingerState::IsActive);
    d.Method("Reset", &FingerState::Reset);
}

PLIMO_DESCRIBE(TargetRegistry, kMarrowtideImage, "", "TargetRegistry")
{
    // The touch interface is declared here because PLIMO_CLASS names only the base class
    // UiElement.
    d.Implements<Marrowtide::IUiTouchReceiver>();
    d.Field("TouchBegan", &TargetRegistry::TouchBegan)
        .Field("Dragged", &TargetRegistry::Dragged)
        .Field("TouchEnded", &TargetRegistry::TouchEnded)
        .Field("PinchBegan", &TargetRegistry::PinchBegan)
        .Field("Pinched", &TargetRegistry::Pinched)
        .Field("TargetPressed", &TargetRegistry::TargetPressed)
        .Field("TargetDragged", &TargetRegistry::TargetDragged)
        .Field("TargetTapped", &TargetRegistry::TargetTapped)
        .Field("TargetCancelled", &TargetRegistry::TargetCancelled)
        .Field("MultiTouchStarted", &TargetRegistry::MultiTouchStarted)
        .Field("GroundTapped", &TargetRegistry::GroundTapped)
        .Field("width", &TargetRegistry::width, brenic::kFieldPublic)
        .Field("height", &TargetRegistry::height, brenic::kFieldPublic)
        .Field("ground", &TargetRegistry::ground, brenic::kFieldPublic)
        .Field("mainCamera", &TargetRegistry::mainCamera)
        .Field("targets", &TargetRegistry::targets, brenic::kFieldPublic)
        .Field("fingers", &TargetRegistry::fingers)
        .Field("viewDirection", &TargetRegistry::viewDirection)
        .Field("groundPoint", &TargetRegistry::groundPoint);
    d.StaticField("instance", &TargetRegistry::instance);
    d.Method("OnDestroy", &TargetRegistry::OnDestroy);
    d.Method("get_Instance", &TargetRegistry::get_Instance);
    d.Method("AddTarget", &TargetRegistry::AddTarget);
    d.Method("RemoveTarget", &TargetRegistry::RemoveTarget);
    d.Method("Start", &TargetRegistry::Start);
    d.Method("SetShown", &TargetRegistry::SetShown);
    d.Method("IsShown", &TargetRegistry::IsShown);
    d.Method("GetOrder", &TargetRegistry::GetOrder);
    d.Method("HitTest", &TargetRegistry::HitTest);
    d.Method("HandleTouch", &TargetRegistry::HandleTouch);
    d.Method("FindTarget", &TargetRegistry::FindTarget);
    d.Method("FindTargetUnder", &TargetRegistry::FindTargetUnder);
    d.Method("GetActiveFingerCount", &TargetRegistry::GetActiveFingerCount);
    d.Method("ProjectToHeight", &TargetRegistry::ProjectToHeight);
    d.Method("GetRect", &TargetRegistry::GetRect);
}
