/*
 * Moves a projectile in a straight line and raises Arrived when its distance is used up. Launch
 * creates the copy, turns it towards the target and has SetTarget measure the distance; Update
 * then spends that distance frame by frame. Progress is kept as a remaining length, not as a
 * target point, so the rotation must already face the target.
 */
#include "Game/Effects/StraightProjectile.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void StraightProjectile::add_Arrived(Ref<ProjectileHandler> handler)
{
    AddHandler(Arrived, handler);
}
void StraightProjectile::remove_Arrived(Ref<ProjectileHandler> handler)
{
    RemoveHandler(Arrived, handler);
}

Ref<StraightProjectile> StraightProjectile::Launch(Ref<StraightProjectile> prefab, PE::Vector3 from, PE::Vector3 to)
{
    const PE::Quaternion rotation =
        PE::Quaternion::LookRotation(PE::Vector3::op_Subtraction(to, from), PE::Vector3::get_up());
    Ref<StraightProjectile> projectile =
        CastCopy<StraightProjectile>(PE::Object::Instantiate(Ref<PE::Object>(prefab), from, rotation));
    projectile->SetTarget(to);
    return projectile;
}

float StraightProjectile::SetTarget(PE::Vector3 point)
{
    remainingDistance = PE::Vector3::Distance(get_Position(), point);
    return remainingDistance;
}

void StraightProjectile::Update()
{
    // Nothing left to fly means no movement and no event, so Arrived is raised once per distance
    // set, until SetTarget gives a new one.
    if (!(remainingDistance > 0.0f))
        return;
    // The last step is cut to what is left: with 0.5 remaining, speed 30 and a 0.02 second frame,
    // the step is 0.5 rather than 0.6.
    const float step = PE::Mathf::Min(remainingDistance, speed * PE::Time::get_deltaTime());
    set_Position(PE::Vector3::op_Addition(get_Position(), PE::Vector3::op_Multiply(get_Forward(), step)));
    remainingDistance -= step;
    if (remainingDistance <= 0.0f)
        RaiseEvent(Arrived, Ref<StraightProjectile>(this));
}
} // namespace Marrowtide

using Marrowtide::StraightProjectile;
PLIMO_DESCRIBE(StraightProjectile, kMarrowtideImage, "", "StraightProjectile")
{
    d.Field("Arrived", &StraightProjectile::Arrived)
        .Field("speed", &StraightProjectile::speed, brenic::kFieldPublic)
        .Field("remainingDistance", &StraightProjectile::remainingDistance);
    d.Method("add_Arrived", &StraightProjectile::add_Arrived);
    d.Method("remove_Arrived", &StraightProjectile::remove_Arrived);
    d.Method("Launch", &StraightProjectile::Launch);
    d.Method("SetTarget", &StraightProjectile::SetTarget);
}
