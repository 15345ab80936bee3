#include "Runtime/Physics/Colliders/Collider.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Physics/Bodies/PhysicMaterial.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(Collider, 56, .isAbstract = true, .flags1 = 1);

Collider::Collider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode), m_IsTrigger(0), m_Enabled(1), m_ContactOffset(0.0f), m_Shape(nullptr)
{
}

Collider::~Collider() = default;

void Collider::SetEnabled(bool enabled)
{
    m_Enabled = enabled ? 1 : 0;
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger ? 1 : 0;
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    return nullptr;
}

Vector3f Collider::GetWorldPosition() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform =
        gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

AABB Collider::GetBounds() const
{
    return AABB(GetWorldPosition(), Vector3f(0, 0, 0));
}

void Collider::SetContactOffset(float offset)
{
    if (offset <= 0.0f)
    {
        LogReport(kLogModeError, GetInstanceID(), "Contact offset must be greater than zero");
        return;
    }
    if (HasShape())
        m_ContactOffset = offset;
}

PhysicMaterial* Collider::GetMaterial() const
{
    return m_Material;
}

void Collider::SetMaterial(int32_t materialInstanceID)
{
    if (!SupportsMaterial())
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Setting the Material property is not supported for Colliders of type %s.",
                  GetTypeRecord()->className);
        return;
    }
    m_Material.SetInstanceID(materialInstanceID);
}

Vector3f Collider::ClosestPointOnBounds(const Vector3f& position) const
{
    (void)position;
    return GetWorldPosition();
}

bool Collider::Raycast(const PhysicsRay& ray, RaycastHit& hit, float maxDistance) const
{
    (void)ray;
    (void)hit;
    (void)maxDistance;
    // No collider has a shape to cast against yet.
    return false;
}
