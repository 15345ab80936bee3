#include "Game/Effects/ArcProjectile.h"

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
void ArcProjectile::Ctor()
{
    flightTime = 1.0f;
    arcHeight = 2.0f;
}

void ArcProjectile::add_Arrived(Ref<ProjectileHandler> handler)
{
    AddHandler(Arrived, handler);
}
void ArcProjectile::remove_Arrived(Ref<ProjectileHandler> handler)
{
    RemoveHandler(Arrived, handler);
}

Ref<ArcProjectile> ArcProjectile::Launch(Ref<ArcProjectile> prefab, PE::Vector3 start,
                                         PE::Quaternion rotation, PE::Vector3 landingPoint)
{
    Ref<ArcProjectile> projectile =
        CastCopy<ArcProjectile>(PE::Object::Instantiate(Ref<PE::Object>(prefab), start, rotation));
    projectile->start = start;
    projectile->landing = landingPoint;
    projectile->elapsed = 0.0f;
    projectile->flying = true;
    return projectile;
}

void ArcProjectile::Update()
{
    if (!flying)
        return;
    elapsed += PE::Time::get_deltaTime();
    const float t = flightTime > 0.0f ? PE::Mathf::Clamp01(elapsed / flightTime) : 1.0f;
    PE::Vector3 point = PE::Vector3::Lerp(start, landing, t);
    point.y += arcHeight * 4.0f * t * (1.0f - t);
    set_Position(point);
    if (t < 1.0f)
        return;
    flying = false;
    RaiseEvent(Arrived, Ref<ArcProjectile>(this));
}
} // namespace Marrowtide

using Marrowtide::ArcProjectile;
PLIMO_DESCRIBE(ArcProjectile, kMarrowtideImage, "", "ArcProjectile")
{
    d.Field("Arrived", &ArcProjectile::Arrived)
        .Field("flightTime", &ArcProjectile::flightTime, brenic::kFieldPublic)
        .Field("arcHeight", &ArcProjectile::arcHeight, brenic::kFieldPublic)
        .Field("start", &ArcProjectile::start)
        .Field("landing", &ArcProjectile::landing)
        .Field("elapsed", &ArcProjectile::elapsed)
        .Field("flying", &ArcProjectile::flying);
    d.Method("add_Arrived", &ArcProjectile::add_Arrived);
    d.Method("remove_Arrived", &ArcProjectile::remove_Arrived);
    d.Method("Launch", &ArcProjectile::Launch);
}
