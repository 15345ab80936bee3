#include "Runtime/Physics/Colliders/Collider.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Physics/Bodies/PhysicMaterial.h"
#include "Runtime/Physics/Colliders/PrimitiveShapes.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/Physics/Scene/PrimitiveScene.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <algorithm>

PLIMO_REGISTER_CLASS(Collider, 56, .isAbstract = true, .flags1 = 1);

Collider::Collider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode), m_IsTrigger(0), m_Enabled(1), m_ContactOffset(0.0f), m_Shape(nullptr),
      m_IgnoredColliders(kMemPhysics)
{
}

Collider::~Collider()
{
    GetPrimitiveScene().Remove(*this);
}

void Collider::PostLoad(PostLoadMode mode)
{
    Component::PostLoad(mode);
    GetPrimitiveScene().Add(*this);
}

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

AABB Collider::GetBounds() const
{
    return GetPrimitiveBounds(GetPrimitiveShape(*this));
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
    const AABB bounds = GetBounds();
    const Vector3f min = bounds.GetMin();
    const Vector3f max = bounds.GetMax();
    return Vector3f(std::clamp(position.x, min.x, max.x), std::clamp(position.y, min.y, max.y),
                    std::clamp(position.z, min.z, max.z));
}

bool Collider::Raycast(const PhysicsRay& ray, RaycastHit& hit, float maxDistance) const
{
    if (!RaycastPrimitive(GetPrimitiveShape(*this), ray, maxDistance, hit))
        return false;
    hit.collider = const_cast<Collider*>(this);
    return true;
}

void Collider::IgnoreCollision(const Collider& other, bool ignore)
{
    const int32_t id = other.GetInstanceID();
    int32_t* found = std::find(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), id);
    if (ignore && found == m_IgnoredColliders.end())
        m_IgnoredColliders.push_back(id);
    else if (!ignore && found != m_IgnoredColliders.end())
        m_IgnoredColliders.erase(found);
}

bool Collider::IsIgnoringCollisionWith(const Collider& other) const
{
    return std::find(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), other.GetInstanceID()) !=
           m_IgnoredColliders.end();
}
