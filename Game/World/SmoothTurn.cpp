/*
 * TurnTo fixes the start and end rotation, the angle and the duration and then calls Begin; Update
 * blends between the two by elapsed time while running is set, and clears it at the end. A TurnTo
 * during a turn starts over from the rotation reached so far.
 */
#include "Game/World/SmoothTurn.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;
using PE::Quaternion;
using PE::Vector3;

namespace Marrowtide
{
namespace
{
// Zero counts as right, so a half turn, where neither side is nearer, still gets a sign.
float Side(float value)
{
    return value >= 0.0f ? 1.0f : -1.0f;
}
} // namespace

void SmoothTurn::Ctor()
{
    fastSpeed = 720.0f;
    slowSpeed = 240.0f;
    endRotation = Quaternion::get_identity();
    startRotation = Quaternion::get_identity();
}

void SmoothTurn::TurnTo(Vector3 point, float speed)
{
    startRotation = target->get_Rotation();
    const Vector3 position = target->get_Position();
    // The point is lifted to the target's own height, so the direction is level and the target
    // does not tilt.
    const Vector3 direction = Vector3::op_Subtraction(Vector3::New(point.x, position.y, point.z), position);
    endRotation = Quaternion::LookRotation(direction, Vector3::get_up());
    if (Quaternion::op_Equality(startRotation, endRotation))
        return;
    angle = Quaternion::Angle(startRotation, endRotation);
    elapsed = 0.0f;
    // At the default speeds a turn of 90 degrees takes 0.125 seconds fast and 0.375 seconds slow.
    duration = angle / speed;
    const Vector3 from = Quaternion::op_Multiply(startRotation, Vector3::get_forward());
    const Vector3 to = Quaternion::op_Multiply(endRotation, Vector3::get_forward());
    // The cross product of the two forward directions points up for a turn to the right, which
    // gives the sign: 90 degrees to the right starts at 2, to the left at -2.
    turnAmount = Side(Vector3::Cross(from, to).y) * angle / 45.0f;
    Begin();
}

void SmoothTurn::Update()
{
    if (!running)
        return;
    elapsed += PE::Time::get_deltaTime();
    float factor = duration > 0.0f ? elapsed / duration : 1.0f;
    factor = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
    // Blends from the fixed start rotation, not from the current one, so frame steps add up no
    // error.
    target->set_Rotation(Quaternion::Lerp(startRotation, endRotation, factor));
    // The side is read back from the previous value, so a value set from outside can change it.
    // Halfway through 90 degrees to the right this gives 0.5 * 90 / 45 = 1. A last frame that
    // overshoots the duration flips the sign, which the reset below replaces with 0.
    turnAmount = Side(turnAmount) * (1.0f - elapsed / duration) * angle / 45.0f;
    if (duration <= elapsed)
    {
        running = false;
        turnAmount = 0.0f;
    }
}

void SmoothTurn::Remove()
{
    PE::Object::Destroy(brenic::Ref<SmoothTurn>(this));
}
} // namespace Marrowtide

using Marrowtide::SmoothTurn;
PLIMO_DESCRIBE(SmoothTurn, kMarrowtideImage, "", "SmoothTurn")
{
    d.Field("fastSpeed", &SmoothTurn::fastSpeed, brenic::kFieldPublic)
        .Field("slowSpeed", &SmoothTurn::slowSpeed, brenic::kFieldPublic)
        .Field("turnAmount", &SmoothTurn::turnAmount)
        .Field("duration", &SmoothTurn::duration)
        .Field("elapsed", &SmoothTurn::elapsed)
        .Field("angle", &SmoothTurn::angle)
        .Field("endRotation", &SmoothTurn::endRotation)
        .Field("startRotation", &SmoothTurn::startRotation);
    d.Method("get_TurnAmount", &SmoothTurn::get_TurnAmount);
    d.Method("set_TurnAmount", &SmoothTurn::set_TurnAmount);
    d.Method("TurnTo", &SmoothTurn::TurnTo);
    d.Method("TurnFast", &SmoothTurn::TurnFast);
    d.Method("TurnSlow", &SmoothTurn::TurnSlow);
    d.Method("Remove", &SmoothTurn::Remove);
}
