/*
 * Instantiates prefabs at the marker's place and draws the marker as a small coloured cube. Spawn
 * settles a world rotation, creates the object at the marker's world position and only then hangs
 * it under the marker. The caller chooses the prefab; kind plays no part in Spawn and selects the
 * gizmo's colour.
 */
#include "Game/World/MarkerSpawner.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Managed/PlimoEngine/Rendering/Gizmos.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
constexpr int32_t kSpawnerKinds = 2;
constexpr float kSpawnerGizmoEdge = 0.25f;
} // namespace

void MarkerSpawner::Ctor()
{
    // kind indexes this array, so it must be 0 (yellow) or 1 (blue).
    gizmoColors = brenic::NewArrayOf<PE::Color>(kSpawnerKinds);
    (*gizmoColors)[0] = PE::Color::get_yellow();
    (*gizmoColors)[1] = PE::Color::get_blue();
}

Ref<PE::GameObject> MarkerSpawner::Spawn(Ref<PE::GameObject> prefab)
{
    Ref<PE::Transform> own = get_CachedTransform();
    // The random turn replaces this rotation instead of adding to it: with maxAngles (0, 90, 30)
    // and a draw of 0.5 the object stands at (0, 45, 15), however the marker is turned.
    PE::Quaternion rotation = own->get_rotation();
    // One fraction for all three axes: the angles keep the proportions of maxAngles.
    if (randomRotation)
        rotation = PE::Quaternion::Euler(PE::Vector3::op_Multiply(maxAngles, PE::Random::get_value()));
    Ref<PE::GameObject> spawned = PE::Object::Instantiate(prefab, own->get_position(), rotation);
    spawned->get_transform()->set_parent(own);
    return spawned;
}

void MarkerSpawner::OnDrawGizmos()
{
    PE::Gizmos::set_color((*gizmoColors)[kind]);
    PE::Gizmos::DrawCube(get_Position(), PE::Vector3::New(kSpawnerGizmoEdge, kSpawnerGizmoEdge, kSpawnerGizmoEdge));
}
} // namespace Marrowtide

using Marrowtide::MarkerSpawner;
PLIMO_DESCRIBE(MarkerSpawner, kMarrowtideImage, "", "MarkerSpawner")
{
    d.Field("gizmoColors", &MarkerSpawner::gizmoColors, brenic::kFieldPublic)
        .Field("randomRotation", &MarkerSpawner::randomRotation, brenic::kFieldPublic)
        .Field("maxAngles", &MarkerSpawner::maxAngles, brenic::kFieldPublic)
        .Field("kind", &MarkerSpawner::kind, brenic::kFieldPublic);
    d.Method("Spawn", &MarkerSpawner::Spawn);
    d.Method("OnDrawGizmos", &MarkerSpawner::OnDrawGizmos);
}
