/*
 * Moves a thrown piece by setting its position itself. Launch picks the random speed and spin
 * direction once, and Update then steps the motion each frame until the floor test hands the
 * object to the pool. Launch has to run on each reuse, since Update carries on from whatever
 * velocity and spin axis are stored.
 */
#include "Game/Effects/Debris.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Effects/PooledEffect.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;
using PE::Vector3;

namespace Marrowtide
{
void Debris::Launch(brenic::Ref<PE::Mesh> mesh, Vector3 direction)
{
    if (!Exists(meshFilter))
        meshFilter = GetComponent<PE::MeshFilter>();
    meshFilter->set_sharedMesh(mesh);
    // The direction isn't normalised here, so its length scales the speed: a length of 2 with a
    // roll of 3 gives 6.
    velocity = Vector3::op_Multiply(direction, PE::Random::Range(launchSpeed->min, launchSpeed->max));
    const float sign = PE::Mathf::Sign(PE::Random::get_value() - 0.5f);
    spinAxis = Vector3::op_Multiply(Vector3::get_forward(), sign);
}

void Debris::Update()
{
    if (!(get_Position().y > floorHeight))
    {
        PooledEffect::Despawn(brenic::Ref<GameBehaviour>(this));
        return;
    }
    const float deltaTime = PE::Time::get_deltaTime();
    // Velocity changes before the position, so the step uses the new speed: at 2 up with a gravity
    // of 10 down, a 0.1 second frame moves the piece up by 0.1.
    velocity = Vector3::op_Addition(velocity, Vector3::op_Multiply(gravity, deltaTime));
    set_Position(Vector3::op_Addition(get_Position(), Vector3::op_Multiply(velocity, deltaTime)));
    Rotate(Vector3::op_Multiply(spinAxis, spinSpeed * deltaTime), PE::Space::Self);
}
} // namespace Marrowtide

using Marrowtide::Debris;
PLIMO_DESCRIBE(Debris, kMarrowtideImage, "", "Debris")
{
    d.Field("meshFilter", &Debris::meshFilter, brenic::kFieldPublic)
        .Field("floorHeight", &Debris::floorHeight, brenic::kFieldPublic)
        .Field("spinSpeed", &Debris::spinSpeed, brenic::kFieldPublic)
        .Field("launchSpeed", &Debris::launchSpeed, brenic::kFieldPublic)
        .Field("gravity", &Debris::gravity, brenic::kFieldPublic)
        .Field("velocity", &Debris::velocity)
        .Field("spinAxis", &Debris::spinAxis);
    d.Method("Launch", &Debris::Launch);
}
