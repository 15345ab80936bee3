#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/AI/Navigation.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Moves one character over the navigation mesh. Agent mode: the navigation agent steers with avoidance
// and the mover reads its velocity back. Path mode: the agent is off and the carving obstacle on, and
// the mover walks a queue of points at a fixed speed, turning as it goes, at most one point a frame.

namespace Marrowtide
{
class PathPlanner;

class NavMover : public GameBehaviour
{
    PLIMO_CLASS(NavMover, GameBehaviour)
public:
    using MoverHandler = System::Action<brenic::Ref<NavMover>>;
    using StateHandler = System::Action<brenic::Ref<NavMover>, int32_t>;
    using MovedHandler = System::Action<brenic::Ref<NavMover>, PlimoEngine::Vector3>;
    using PointList = System::Collections::Generic::List<PlimoEngine::Vector3>;

    void Ctor();

    void add_StateChanged(brenic::Ref<StateHandler> handler);
    void remove_StateChanged(brenic::Ref<StateHandler> handler);
    void add_Arrived(brenic::Ref<MoverHandler> handler);
    void remove_Arrived(brenic::Ref<MoverHandler> handler);
    void add_PointStarted(brenic::Ref<MoverHandler> handler);
    void remove_PointStarted(brenic::Ref<MoverHandler> handler);
    void add_PointReached(brenic::Ref<MoverHandler> handler);
    void remove_PointReached(brenic::Ref<MoverHandler> handler);
    void add_Moved(brenic::Ref<MovedHandler> handler);
    void remove_Moved(brenic::Ref<MovedHandler> handler);

    bool MoveTo(PlimoEngine::Vector3 target);
    // False in agent mode or for an empty list; the points are copied into the queue.
    bool FollowPath(brenic::Ref<PointList> path);
    void Stop();
    void SetAgentMode(bool value);
    // Nothing for a mover without an obstacle.
    void SetCarving(bool value)
    {
        if (obstacle)
            obstacle->set_carving(value);
    }
    void SetSpeed(float value);
    void SetState(int32_t value);
    // Leaves the state 0 without telling anyone.
    void ClearPath();
    void ClearQueue() { points->Clear(); }
    // The own position when the queue is empty; else the first point at the mover's own height.
    PlimoEngine::Vector3 PopPoint();
    bool IsQueueEmpty() { return points->get_Count() == 0; }
    float GetQueuedCount() { return static_cast<float>(points->get_Count()); }
    bool IsMoving();
    PlimoEngine::Vector3 GetFinalDestination();

    PlimoEngine::Vector3 get_Velocity() { return velocity; }
    void set_Velocity(PlimoEngine::Vector3 value) { velocity = value; }
    PlimoEngine::Vector3 get_Destination() { return destination; }
    void set_Destination(PlimoEngine::Vector3 value) { destination = value; }
    // 0 idle, 1 on a path, the agent's speed over 2.4 in agent mode: the walk animation's speed.
    float get_SpeedFraction() { return speedFraction; }
    void set_SpeedFraction(float value) { speedFraction = value; }
    int32_t get_State() { return state; }

private:
    void Start();
    void Update();
    void UpdateAgent();
    void UpdatePath();
    void OnDrawGizmos();

    brenic::Ref<StateHandler> StateChanged;
    brenic::Ref<MoverHandler> Arrived;
    brenic::Ref<MoverHandler> PointStarted;
    brenic::Ref<MoverHandler> PointReached;
    brenic::Ref<MovedHandler> Moved;

public:
    brenic::Ref<PlimoEngine::AI::NavMeshAgent> agent;
    brenic::Ref<PlimoEngine::AI::NavMeshObstacle> obstacle;
    bool useAgent;
    bool spreadAvoidance;
    int32_t avoidanceGroupSize;
    float speed;
    float turnRate;
    brenic::Ref<System::Object> avoidanceKey;

private:
    int32_t state;
    PlimoEngine::Vector3 velocity;
    PlimoEngine::Vector3 destination;
    float speedFraction;
    brenic::Ref<PointList> points;
    brenic::Ref<PathPlanner> pathService;

    friend struct brenic::Describe<NavMover>;
};
} // namespace Marrowtide
