#pragma once

#include "Game/World/TransformAction.h"

// Turns the target about the vertical axis towards a point over a time set by an angular speed; while it
// turns, the signed remaining turn in units of 45 degrees (positive to the right) drives a turning pose.

namespace Marrowtide
{
class SmoothTurn : public TransformAction
{
    PLIMO_CLASS(SmoothTurn, TransformAction)
public:
    void Ctor();

    float get_TurnAmount() { return turnAmount; }
    void set_TurnAmount(float value) { turnAmount = value; }
    // Speed in degrees per second; only the point's x and z count.
    void TurnTo(PlimoEngine::Vector3 point, float speed);
    void TurnFast(PlimoEngine::Vector3 point) { TurnTo(point, fastSpeed); }
    void TurnSlow(PlimoEngine::Vector3 point) { TurnTo(point, slowSpeed); }
    // Destroys this component, not its game object.
    void Remove();

    float fastSpeed;
    float slowSpeed;

private:
    void Update();

    float turnAmount;
    float duration;
    float elapsed;
    float angle;
    PlimoEngine::Quaternion endRotation;
    PlimoEngine::Quaternion startRotation;

    friend struct brenic::Describe<SmoothTurn>;
};
} // namespace Marrowtide
