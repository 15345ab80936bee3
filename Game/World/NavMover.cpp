/*
 * Moves an object in one of two modes chosen by useAgent: the navigation agent steers it, or
 * UpdatePath walks it through a queue of points. In path mode MoveTo or FollowPath fills the
 * queue, PopPoint takes the next point into destination, and state 1 lets Update walk until the
 * queue is empty and Stop sets 0. In agent mode MoveTo leaves state alone and movement is read
 * from the agent's velocity. Both modes feed velocity and speedFraction and raise Moved. Start has
 * to run before a path-mode MoveTo, since it fetches pathService.
 */
#include "Game/World/NavMover.h"

#include "Game/AI/PathPlanner.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace
{
// The agent speed at which the walk animation plays at its own pace.
constexpr float kFullWalkSpeed = 2.4f;
} // namespace

namespace Marrowtide
{
void NavMover::Ctor()
{
    turnRate = 10.0f;
    // Made here so that MoveTo and FollowPath can clear the list without a null test.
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

bool NavMover::MoveTo(Vector3 target)
{
    if (useAgent)
    {
        // The obstacle goes off before the agent comes on, and Stop switches them in the reverse
        // order, so these steps never have both enabled at once.
        obstacle->set_enabled(false);
        agent->set_enabled(true);
        destination = target;
        agent->SetDestination(target);
        return true;
    }
    points->Clear();
    // While walking, the new path is built from the point being walked to, not from the place
    // between two points where the mover happens to be.
    const Vector3 start = IsMoving() ? destination : get_Position();
    Ref<PointList> path = pathService->BuildPath(start, target);
    const int32_t count = path->get_Count();
    // Copied because PopPoint removes points as the mover walks; the list from the path service is
    // left as it was.
    for (int32_t i = 0; i < count; ++i)
        points->Add(path->get_Item(i));
    // Without a path the queue is already empty, but state and destination are unchanged, so a
    // mover in mid-leg still finishes that leg.
    if (count == 0)
        return false;
    destination = PopPoint();
    SetState(1);
    return true;
}

// Takes a ready-made list in place of asking pathService. It serves path mode only: in agent mode
// it answers false and changes nothing.
bool NavMover::FollowPath(Ref<PointList> path)
{
    if (useAgent)
        return false;
    points->Clear();
    const int32_t count = path->get_Count();
    for (int32_t i = 0; i < count; ++i)
        points->Add(path->get_Item(i));
    if (count == 0)
        return false;
    destination = PopPoint();
    SetState(1);
    return true;
}

void NavMover::Stop()
{
    // An agent that is already off is left alone, so a second Stop touches no component but still
    // raises StateChanged. Queued points stay in the list; ClearPath is what drops them.
    if (useAgent && agent->get_enabled())
    {
        agent->set_isStopped(true);
        agent->set_enabled(false);
        obstacle->set_enabled(true);
    }
    SetState(0);
}

void NavMover::SetAgentMode(bool value)
{
    if (value == useAgent)
        return;
    // Has to run before useAgent changes, because Stop reads it: on leaving agent mode it must
    // still take the agent branch to halt the agent.
    Stop();
    useAgent = value;
    if (useAgent)
    {
        obstacle->set_enabled(false);
        obstacle->set_carving(false);
        agent->set_enabled(true);
    }
    else
    {
        obstacle->set_carving(true);
        agent->set_enabled(false);
        obstacle->set_enabled(true);
    }
}

void NavMover::SetSpeed(float value)
{
    // Kept as well as passed on, since UpdatePath divides by the field and Start copies it to the
    // agent.
    speed = value;
    agent->set_speed(value);
}

void NavMover::SetState(int32_t value)
{
    // Stored before the event, so handlers that read the mover see the new state. The event is
    // raised even when the value is the same as before.
    state = value;
    RaiseEvent(StateChanged, Ref<NavMover>(this), state);
}

void NavMover::ClearPath()
{
    points->Clear();
    // Written directly, not through SetState, so listeners get no StateChanged.
    state = 0;
}

Vector3 NavMover::PopPoint()
{
    if (points->get_Count() == 0)
        return get_Position();
    Vector3 point = points->get_Item(0);
    points->RemoveAt(0);
    // The mover's own height replaces the point's, which keeps the walk level: for a mover at
    // height 1, (3, 7, 4) becomes (3, 1, 4).
    point.y = get_Position().y;
    return point;
}

bool NavMover::IsMoving()
{
    if (useAgent)
        return Vector3::op_Inequality(agent->get_velocity(), Vector3::get_zero());
    return state == 1;
}

Vector3 NavMover::GetFinalDestination()
{
    if (useAgent)
        return agent->get_enabled() ? agent->get_destination() : get_Position();
    // The last queued point ends the route. With the queue empty the current leg is the last one,
    // so its destination answers while the mover walks.
    const int32_t count = points->get_Count();
    if (count > 0)
        return points->get_Item(count - 1);
    return IsMoving() ? destination : get_Position();
}

void NavMover::Start()
{
    pathService = PathPlanner::get_Instance();
    set_Position(PathPlanner::SnapToNavMesh(get_Position(), 1.0f));
    if (PE::Object::op_Implicit(agent))
    {
        agent->set_speed(speed);
        if (spreadAvoidance)
        {
            const int32_t index = pathService->ClaimIndex(get_gameObject()->get_name(), avoidanceKey);
            // The test avoids a remainder by zero. Index 7 with a group size of 5 gives 2, so a
            // priority of 50 becomes 52.
            const int32_t offset = avoidanceGroupSize != 0 ? index % avoidanceGroupSize : index;
            agent->set_avoidancePriority(agent->get_avoidancePriority() + offset);
        }
    }
    // Tells listeners the snapped position before any walk begins.
    RaiseEvent(Moved, Ref<NavMover>(this), get_Position());
}

void NavMover::Update()
{
    if (useAgent)
        UpdateAgent();
    else
        UpdatePath();
}

void NavMover::UpdateAgent()
{
    velocity = agent->get_velocity();
    // An agent at 1.2 units a second gives 0.5; a faster one can pass 1, as nothing clamps the
    // value here.
    speedFraction = velocity.get_magnitude() / kFullWalkSpeed;
    if (speedFraction > 0.0f)
        RaiseEvent(Moved, Ref<NavMover>(this), get_Position());
}

void NavMover::UpdatePath()
{
    float dt = PE::Time::get_deltaTime();
    // A mover without a positive speed would divide by it; it stands where it is, still walking.
    if (state != 1 || !(speed > 0.0f))
    {
        velocity = Vector3::get_zero();
        speedFraction = 0.0f;
        return;
    }
    Vector3 position = get_Position();
    // Seconds still needed to reach the destination. If the frame is longer, the mover lands on
    // the point and spends the rest on the next leg: at speed 2 with 0.02 units left, t is 0.01,
    // and a frame of 0.03 leaves 0.02 seconds, or 0.04 units.
    float t = Vector3::Distance(position, destination) / speed;
    if (t < dt)
    {
        set_Position(destination);
        RaiseEvent(PointReached, Ref<NavMover>(this));
        if (points->get_Count() == 0)
        {
            // Stop comes before Arrived so that a handler can call MoveTo at once; in the other
            // order Stop would end the new walk.
            Stop();
            RaiseEvent(Arrived, Ref<NavMover>(this));
            return;
        }
        destination = PopPoint();
        RaiseEvent(PointStarted, Ref<NavMover>(this));
        dt -= t;
        position = get_Position();
        t = Vector3::Distance(position, destination) / speed;
    }
    // t is 0 when the mover already stands on the point, for example after two equal points in the
    // queue; the fixed 1 avoids the division.
    float factor = t > 0.0f ? dt / t : 1.0f;
    // At most one point is passed in a frame, so the leftover time may exceed a short next leg;
    // the clamp ends the step on its point.
    factor = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    const Vector3 next = Vector3::Lerp(position, destination, factor);
    // Here velocity is the step made in this frame, and its direction is what the mover turns
    // towards.
    velocity = Vector3::op_Subtraction(next, position);
    const Vector3 direction = velocity.get_normalized();
    const Vector3 forward = get_Forward();
    // A turn of more than 90 degrees goes halfway in one frame. Smaller ones are eased by time: at
    // a turn rate of 10, a frame of 0.02 seconds gives 0.2.
    const float blend = Vector3::Angle(forward, direction) > 90.0f ? 0.5f : dt * turnRate;
    const Vector3 facing = Vector3::Slerp(forward, direction, blend);
    // Keeps a zero vector, which names no direction, out of LookRotation.
    if (Vector3::op_Inequality(facing, Vector3::get_zero()))
        set_Rotation(PE::Quaternion::LookRotation(facing, Vector3::get_up()));
    set_Position(next);
    RaiseEvent(Moved, Ref<NavMover>(this), next);
    speedFraction = 1.0f;
}

void NavMover::OnDrawGizmos()
{
    PE::Gizmos::set_color(PE::Color::get_blue());
    if (useAgent)
    {
        if (!PE::Object::op_Implicit(agent) || !agent->get_hasPath())
            return;
        Ref<brenic::Array<Vector3>> corners = agent->get_path()->get_corners();
        for (int32_t i = 0; i < corners->GetLength(); ++i)
            PE::Gizmos::DrawSphere((*corners)[i], 0.25f);
        return;
    }
    PE::Gizmos::DrawSphere(destination, 0.25f);
    // The line starts at destination because PopPoint has already taken that point off the queue.
    Vector3 from = destination;
    const int32_t count = points->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3 to = points->get_Item(i);
        PE::Gizmos::DrawLine(from, to);
        from = to;
    }
}
} // namespace Marrowtide

using Marrowtide::NavMover;
// The public flag marks the component references and settings; the event fields and the running
// state are described without it.
PLIMO_DESCRIBE(NavMover, kMarrowtideImage, "", "NavMover")
{
    d.Field("StateChanged", &NavMover::StateChanged)
        .Field("Arrived", &NavMover::Arrived)
        .Field("PointStarted", &NavMover::PointStarted)
        .Field("PointReached", &NavMover::PointReached)
        .Field("Moved", &NavMover::Moved)
        .Field("agent", &NavMover::agent, brenic::kFieldPublic)
        .Field("obstacle", &NavMover::obstacle, brenic::kFieldPublic)
        .Field("useAgent", &NavMover::useAgent, brenic::kFieldPublic)
        .Field("spreadAvoidance", &NavMover::spreadAvoidance, brenic::kFieldPublic)
        .Field("avoidanceGroupSize", &NavMover::avoidanceGroupSize, brenic::kFieldPublic)
        .Field("speed", &NavMover::speed, brenic::kFieldPublic)
        .Field("turnRate", &NavMover::turnRate, brenic::kFieldPublic)
        .Field("avoidanceKey", &NavMover::avoidanceKey, brenic::kFieldPublic)
        .Field("state", &NavMover::state)
        .Field("velocity", &NavMover::velocity)
        .Field("destination", &NavMover::destination)
        .Field("speedFraction", &NavMover::speedFraction)
        .Field("points", &NavMover::points)
        .Field("pathService", &NavMover::pathService);
    d.Method("add_Arrived", &NavMover::add_Arrived);
    d.Method("remove_Arrived", &NavMover::remove_Arrived);
    d.Method("add_PointReached", &NavMover::add_PointReached);
    d.Method("remove_PointReached", &NavMover::remove_PointReached);
    d.Method("add_StateChanged", &NavMover::add_StateChanged);
    d.Method("remove_StateChanged", &NavMover::remove_StateChanged);
    d.Method("add_PointStarted", &NavMover::add_PointStarted);
    d.Method("remove_PointStarted", &NavMover::remove_PointStarted);
    d.Method("add_Moved", &NavMover::add_Moved);
    d.Method("remove_Moved", &NavMover::remove_Moved);
    d.Method("MoveTo", &NavMover::MoveTo);
    d.Method("FollowPath", &NavMover::FollowPath);
    d.Method("Stop", &NavMover::Stop);
    d.Method("SetAgentMode", &NavMover::SetAgentMode);
    d.Method("SetCarving", &NavMover::SetCarving);
    d.Method("SetSpeed", &NavMover::SetSpeed);
    d.Method("SetState", &NavMover::SetState);
    d.Method("ClearPath", &NavMover::ClearPath);
    d.Method("ClearQueue", &NavMover::ClearQueue);
    d.Method("PopPoint", &NavMover::PopPoint);
    d.Method("IsQueueEmpty", &NavMover::IsQueueEmpty);
    d.Method("GetQueuedCount", &NavMover::GetQueuedCount);
    d.Method("IsMoving", &NavMover::IsMoving);
    d.Method("GetFinalDestination", &NavMover::GetFinalDestination);
    d.Method("get_Velocity", &NavMover::get_Velocity);
    d.Method("set_Velocity", &NavMover::set_Velocity);
    d.Method("get_Destination", &NavMover::get_Destination);
    d.Method("set_Destination", &NavMover::set_Destination);
    d.Method("get_SpeedFraction", &NavMover::get_SpeedFraction);
    d.Method("set_SpeedFraction", &NavMover::set_SpeedFraction);
}
