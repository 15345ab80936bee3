/*
 * Turns a round's arrival into a visible impact. While enabled, the component listens to its
 * projectile's Arrived event. On arrival it first looks for a living combatant near the landing
 * point, then casts a ray along the flight direction and, failing that, straight down. The first
 * of these to succeed decides which pooled effect is spawned and which way it faces.
 */
#include "Game/Effects/RoundImpact.h"

#include "Game/Characters/Combatant.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Ray.h"
#include "Managed/PlimoEngine/Physics/Physics.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
// Layer 2 ignores rays, as for the shots themselves.
constexpr int32_t kImpactLayers = ~(1 << 2);
} // namespace

Ref<StraightProjectile::ProjectileHandler> RoundImpact::Handler()
{
    // A new delegate is built on each call, so unsubscribing depends on handlers matching by
    // target and method, not by identity. The method is looked up by name and parameter count.
    return brenic::NewDelegate<StraightProjectile::ProjectileHandler>(
        Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<RoundImpact>(), "OnArrived", 1));
}

// Subscribed before the shooter, whose handler takes the round away.
void RoundImpact::OnEnable()
{
    if (Exists(projectile))
        projectile->add_Arrived(Handler());
}

void RoundImpact::OnDisable()
{
    if (Exists(projectile))
        projectile->remove_Arrived(Handler());
}

void RoundImpact::OnArrived(Ref<StraightProjectile> round)
{
    const PE::Vector3 landing = round->get_Position();
    const PE::Vector3 forward = round->get_Forward();
    // Body effects face back along the flight, towards where the round came from.
    const PE::Quaternion back = PE::Quaternion::LookRotation(PE::Vector3::op_UnaryNegation(forward));
    if (Ref<System::Collections::Generic::List<Ref<Combatant>>> all = Combatant::GetAll())
        for (int32_t i = 0; i < all->get_Count(); ++i)
        {
            Ref<Combatant> body = all->get_Item(i);
            if (Exists(body) && body->IsAlive() &&
                PE::Vector3::Distance(body->GetAimPoint(), landing) < bodyRadius)
            {
                if (Exists(bodyEffect))
                    PooledEffect::Spawn(bodyEffect, landing, back);
                // A struck body ends the search even when no body effect is set, so no wall or
                // ground effect appears behind it.
                return;
            }
        }
    PE::RaycastHit hit;
    if (!PE::Physics::Raycast(landing, forward, hit, reach, kImpactLayers) &&
        !PE::Physics::Raycast(landing, PE::Vector3::New(0.0f, -1.0f, 0.0f), hit, reach, kImpactLayers))
        return;
    // A flat floor has a normal y of 1 and a vertical wall 0; a 45 degree slope, at about 0.707,
    // still counts as ground.
    const bool ground = hit.m_Normal.y >= kGroundFacing;
    Ref<PooledEffect> effect = ground ? groundEffect : wallEffect;
    if (Exists(effect))
        PooledEffect::Spawn(effect, hit.get_point(), PE::Quaternion::LookRotation(hit.m_Normal));
}
} // namespace Marrowtide

using Marrowtide::RoundImpact;
PLIMO_DESCRIBE(RoundImpact, kMarrowtideImage, "", "RoundImpact")
{
    d.Field("projectile", &RoundImpact::projectile, brenic::kFieldPublic)
        .Field("bodyEffect", &RoundImpact::bodyEffect, brenic::kFieldPublic)
        .Field("wallEffect", &RoundImpact::wallEffect, brenic::kFieldPublic)
        .Field("groundEffect", &RoundImpact::groundEffect, brenic::kFieldPublic)
        .Field("bodyRadius", &RoundImpact::bodyRadius, brenic::kFieldPublic)
        .Field("reach", &RoundImpact::reach, brenic::kFieldPublic);
    // Handler finds this entry by its name, so the two strings must stay equal.
    d.Method("OnArrived", &RoundImpact::OnArrived);
}
