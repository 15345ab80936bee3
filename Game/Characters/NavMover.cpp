/*
 * Walks an object along a list of points in straight lines at constant speed. FollowPath copies
 * the points, takes the first as destination and sets state 1; Update then moves and turns the
 * object each frame, taking the next point as each is reached and stopping after the last.
 * Handlers hear of state changes, of points reached and started, of each step and of the arrival.
 * With useAgent set, FollowPath refuses and Update leaves everything alone.
 */
#include "Game/Characters/NavMover.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
void NavMover::Ctor()
{
    turnRate = 10.0f;
    points = brenic::New<PointList>();
}

void NavMover::add_StateChanged(Ref<StateHandler> handler)
{
    AddHandler(StateChanged, handler);
}
void NavMover::remove_StateChanged(Ref<StateHandler> handler)
{
    RemoveHandler(StateChanged, handler);
}
void NavMover::add_Arrived(Ref<MoverHandler> handler)
{
    AddHandler(Arrived, handler);
}
void NavMover::remove_Arrived(Ref<MoverHandler> handler)
{
    RemoveHandler(Arrived, handler);
}
void NavMover::add_PointStarted(Ref<MoverHandler> handler)
{
    AddHandler(PointStarted, handler);
}
void NavMover::remove_PointStarted(Ref<MoverHandler> handler)
{
    RemoveHandler(PointStarted, handler);
}
void NavMover::add_PointReached(Ref<MoverHandler> handler)
{
    AddHandler(PointReached, handler);
}
void NavMover::remove_PointReached(Ref<MoverHandler> handler)
{
    RemoveHandler(PointReached, handler);
}
void NavMover::add_Moved(Ref<MovedHandler> handler)
{
    AddHandler(Moved, handler);
}
void NavMover::remove_Moved(Ref<MovedHandler> handler)
{
    RemoveHandler(Moved, handler);
}

bool NavMover::FollowPath(Ref<PointList> path)
{
    if (useAgent)
        return false;
    // The points are copied because PopPoint removes them one by one, which would otherwise empty
    // the caller's list.
    points->Clear();
    const int32_t count = path->get_Count();
    for (int32_t i = 0; i < count; ++i)
        points->Add(path->get_Item(i));
    if (count == 0)
        return false;
    // Set before the state, so that the destination is valid when StateChanged handlers run.
    destination = PopPoint();
    SetState(1);
    return true;
}

void NavMover::SetState(int32_t value)
{
    state = value;
    // Raised on every call, even when the value is the one already held.
    RaiseEvent(StateChanged, Ref<NavMover>(this), state);
}

Vector3 NavMover::PopPoint()
{
    if (points->get_Count() == 0)
        return get_Position();
    Vector3 point = points->get_Item(0);
    points->RemoveAt(0);
    // Points are brought to the mover's own height, so the walk stays level and distances are
    // measured along the ground.
    point.y = get_Position().y;
    return point;
}

void NavMover::Update()
{
    if (useAgent)
        return;
    float dt = PE::Time::get_deltaTime();
    if (state != 1)
    {
        velocity = Vector3::get_zero();
        speedFraction = 0.0f;
        return;
    }
    Vector3 position = get_Position();
    // The seconds still needed to reach the destination: distance 1 at speed 4 gives 0.25.
    float t = Vector3::Distance(position, destination) / speed;
    if (t < dt)
    {
        // Placed exactly on the point before PointReached, so handlers see the final position and
        // no error builds up along the path.
        set_Position(destination);
        RaiseEvent(PointReached, Ref<NavMover>(this));
        if (points->get_Count() == 0)
        {
            Stop();
            RaiseEvent(Arrived, Ref<NavMover>(this));
            return;
        }
        destination = PopPoint();
        RaiseEvent(PointStarted, Ref<NavMover>(this));
        // The rest of the frame goes into the next leg, so corners cost no time: with dt 0.1 and t
        // 0.04, 0.06 is left. Only one point is passed per frame; if the next leg is shorter
        // still, the factor stops at 1 and its point is reached in the following frame.
        dt -= t;
        position = get_Position();
        t = Vector3::Distance(position, destination) / speed;
    }
    // The share of the remaining way covered now: 0.02 of 0.25 seconds gives 0.08. With no way
    // left t is 0, and the test avoids dividing by it.
    float factor = t > 0.0f ? dt / t : 1.0f;
    factor = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    const Vector3 next = Vector3::Lerp(position, destination, factor);
    // Holds the displacement of this step, not a speed per second.
    velocity = Vector3::op_Subtraction(next, position);
    const Vector3 direction = velocity.get_normalized();
    const Vector3 forward = get_Forward();
    // A turn of more than 90 degrees goes halfway at once, so the object does not walk backwards
    // for long. Otherwise the blend follows time: 0.02 seconds at turnRate 10 gives 0.2.
    const float blend = Vector3::Angle(forward, direction) > 90.0f ? 0.5f : dt * turnRate;
    const Vector3 facing = Vector3::Slerp(forward, direction, blend);
    // A zero vector gives no direction to look in, so the old rotation stays.
    if (Vector3::op_Inequality(facing, Vector3::get_zero()))
        set_Rotation(PE::Quaternion::LookRotation(facing, Vector3::get_up()));
    set_Position(next);
    // Raised once position and rotation are set, so handlers see the finished step.
    RaiseEvent(Moved, Ref<NavMover>(this), next);
    speedFraction = 1.0f;
}
} // namespace Marrowtide

using Marrowtide::NavMover;
PLIMO_DESCRIBE(NavMover, kMarrowtideImage, "", "NavMover")
{
    d.Field("StateChanged", &NavMover::StateChanged)
        .Field("Arrived", &NavMover::Arrived)
        .Field("PointStarted", &NavMover::PointStarted)
        .Field("PointReached", &NavMover::PointReached)
        .Field("Moved", &NavMover::Moved)
        .Field("useAgent", &NavMover::useAgent, brenic::kFieldPublic)
        .Field("speed", &NavMover::speed, brenic::kFieldPublic)
        .Field("turnRate", &NavMover::turnRate, brenic::kFieldPublic)
        .Field("state", &NavMover::state)
        .Field("velocity", &NavMover::velocity)
        .Field("destination", &NavMover::destination)
        .Field("speedFraction", &NavMover::speedFraction)
        .Field("points", &NavMover::points);
    d.Method("add_Arrived", &NavMover::add_Arrived);
    d.Method("remove_Arrived", &NavMover::remove_Arrived);
    d.Method("add_PointReached", &NavMover::add_PointReached);
    d.Method("remove_PointReached", &NavMover::remove_PointReached);
    d.Method("FollowPath", &NavMover::FollowPath);
    d.Method("Stop", &NavMover::Stop);
    d.Method("SetState", &NavMover::SetState);
    d.Method("PopPoint", &NavMover::PopPoint);
}
