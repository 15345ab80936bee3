#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Moves one character through a queue of points at a fixed speed (path mode), turning it as it goes,
// at most one point a frame. Agent mode, carving and the path service join it with the navigation mover.

namespace Marrowtide
{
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

    // False in agent mode or for an empty list; the points are copied into the queue.
    bool FollowPath(brenic::Ref<PointList> path);
    void Stop() { SetState(0); }
    void SetState(int32_t value);
    // The own position when the queue is empty; else the first point at the mover's own height.
    PlimoEngine::Vector3 PopPoint();
    bool IsMoving() { return state == 1; }
    bool IsQueueEmpty() { return points->get_Count() == 0; }

private:
    void Update();

    brenic::Ref<StateHandler> StateChanged;
    brenic::Ref<MoverHandler> Arrived;
    brenic::Ref<MoverHandler> PointStarted;
    brenic::Ref<MoverHandler> PointReached;
    brenic::Ref<MovedHandler> Moved;

public:
    bool useAgent;
    float speed;
    float turnRate;

private:
    int32_t state;
    PlimoEngine::Vector3 velocity;
    PlimoEngine::Vector3 destination;
    float speedFraction;
    brenic::Ref<PointList> points;

    friend struct brenic::Describe<NavMover>;
};
} // namespace Marrowtide
