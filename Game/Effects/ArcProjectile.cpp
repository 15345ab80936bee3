/*
 * Flies a thrown object along an arc and reports its arrival. Launch copies the prefab at the
 * start point and calls SetTarget, which derives the flight time, curve and spin axis from the
 * current position. Update then advances the clock and moves the object, and on the first update
 * after the clock has run out it raises Arrived and despawns the object. SetTarget must therefore
 * have run before Update moves anything.
 */
#include "Game/Effects/ArcProjectile.h"

#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
void ArcProjectile::Ctor()
{
    // A fraction of the throw's distance, not a height in itself.
    arcHeight = 0.25f;
}

void ArcProjectile::add_Arrived(Ref<ProjectileHandler> handler)
{
    AddHandler(Arrived, handler);
}
void ArcProjectile::remove_Arrived(Ref<ProjectileHandler> handler)
{
    RemoveHandler(Arrived, handler);
}

Ref<ArcProjectile> ArcProjectile::Launch(Ref<ArcProjectile> prefab, Vector3 from, PE::Quaternion rotation,
                                         Vector3 target)
{
    Ref<ArcProjectile> projectile =
        CastCopy<ArcProjectile>(PE::Object::Instantiate(Ref<PE::Object>(prefab), from, rotation));
    // The copy already stands at the start point, which SetTarget reads back as the curve's
    // beginning. Arrived is raised only from Update, so the caller can still add a handler to the
    // returned projectile.
    projectile->SetTarget(target);
    return projectile;
}

void ArcProjectile::SetTarget(Vector3 target)
{
    const Vector3 position = get_Position();
    const float distance = Vector3::Distance(position, target);
    spinAxis = PE::Random::get_insideUnitSphere().get_normalized();
    // A throw at its own spot lands at once, whatever the speed.
    duration = distance > 0.0f ? distance / speed : 0.0f;
    elapsed = 0.0f;
    const Vector3 along = Vector3::op_Multiply(Vector3::op_Subtraction(target, position).get_normalized(), distance / 2);
    // The control point sits above the midpoint. For distance 10 and arcHeight 0.25 it is raised
    // by 2.5, and the curve itself rises half of that, 1.25, above the midpoint.
    const Vector3 control = Vector3::op_Addition(Vector3::op_Addition(position, along),
                                                 Vector3::op_Multiply(Vector3::get_up(), distance * arcHeight));
    curve = BezierCurve::New(position, control, target);
}

void ArcProjectile::Update()
{
    // Checking before moving leaves the object on its target until the next update, and keeps a
    // zero duration away from the division below.
    if (duration <= elapsed)
    {
        // Handlers run before the despawn, so they still find the projectile at its target.
        RaiseEvent(Arrived, Ref<ArcProjectile>(this));
        Despawn(Ref<GameBehaviour>(this));
        return;
    }
    const float deltaTime = PE::Time::get_deltaTime();
    elapsed += deltaTime;
    // The curve runs on past its end: the last step stops on the target, not beyond and below it.
    set_Position(curve->Evaluate(PE::Mathf::Min(elapsed / duration, 1.0f)));
    // Scaling by the frame time keeps the spin rate independent of the frame rate; the turn is
    // about the object's own axes.
    Rotate(Vector3::op_Multiply(spinAxis, spinSpeed * deltaTime), PE::Space::Self);
}
} // namespace Marrowtide

using Marrowtide::ArcProjectile;
PLIMO_DESCRIBE(ArcProjectile, kMarrowtideImage, "", "ArcProjectile")
{
    d.Field("Arrived", &ArcProjectile::Arrived)
        .Field("speed", &ArcProjectile::speed, brenic::kFieldPublic)
        .Field("spinSpeed", &ArcProjectile::spinSpeed, brenic::kFieldPublic)
        .Field("arcHeight", &ArcProjectile::arcHeight, brenic::kFieldPublic)
        .Field("duration", &ArcProjectile::duration)
        .Field("elapsed", &ArcProjectile::elapsed)
        .Field("curve", &ArcProjectile::curve)
        .Field("spinAxis", &ArcProjectile::spinAxis);
    d.Method("add_Arrived", &ArcProjectile::add_Arrived);
    d.Method("remove_Arrived", &ArcProjectile::remove_Arrived);
    d.Method("Launch", &ArcProjectile::Launch);
    d.Method("SetTarget", &ArcProjectile::SetTarget);
}
