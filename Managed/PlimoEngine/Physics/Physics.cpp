#include "Managed/PlimoEngine/Physics/Physics.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Vector3.h"

using PlimoEngine::Physics;
using PlimoEngine::RaycastHit;
using PlimoEngine::Vector3;

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask)
{
    return PLIMO_ICALL(
        "PlimoEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(PlimoEngine.Vector3&,PlimoEngine."
        "Vector3&,System.Single,System.Int32,PlimoEngine.QueryTriggerInteraction)",
        bool (*)(Vector3f*, Vector3f*, float, int32_t, int32_t))(reinterpret_cast<Vector3f*>(&origin),
                                                                 reinterpret_cast<Vector3f*>(&direction),
                                                                 maxDistance, layerMask, 0);
}

brenic::Ref<brenic::Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction,
                                                           float maxDistance, int32_t layerMask)
{
    System::Array* hits =
        PLIMO_ICALL("PlimoEngine.Physics::INTERNAL_CALL_RaycastAll(PlimoEngine.Vector3&,PlimoEngine.Vector3&,"
                    "System.Single,System.Int32,PlimoEngine.QueryTriggerInteraction)",
                    System::Array * (*)(Vector3f*, Vector3f*, float, int32_t, int32_t))(
            reinterpret_cast<Vector3f*>(&origin), reinterpret_cast<Vector3f*>(&direction), maxDistance,
            layerMask, 0);
    return static_cast<brenic::Array<RaycastHit>*>(hits);
}

PLIMO_DESCRIBE(PlimoEngine::Collider, kPlimoEngineImage, "PlimoEngine", "Collider")
{
}
PLIMO_DESCRIBE(PlimoEngine::BoxCollider, kPlimoEngineImage, "PlimoEngine", "BoxCollider")
{
}
PLIMO_DESCRIBE(PlimoEngine::SphereCollider, kPlimoEngineImage, "PlimoEngine", "SphereCollider")
{
}
PLIMO_DESCRIBE(PlimoEngine::CapsuleCollider, kPlimoEngineImage, "PlimoEngine", "CapsuleCollider")
{
}
PLIMO_DESCRIBE(PlimoEngine::MeshCollider, kPlimoEngineImage, "PlimoEngine", "MeshCollider")
{
}
PLIMO_DESCRIBE(PlimoEngine::Rigidbody, kPlimoEngineImage, "PlimoEngine", "Rigidbody")
{
}
PLIMO_DESCRIBE(PlimoEngine::PhysicMaterial, kPlimoEngineImage, "PlimoEngine", "PhysicMaterial")
{
}
PLIMO_DESCRIBE(Physics, kPlimoEngineImage, "PlimoEngine", "Physics")
{
    d.Method("Raycast", &Physics::Raycast);
    d.Method("RaycastAll", &Physics::RaycastAll);
}
