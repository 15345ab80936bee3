#include "Runtime/Physics/Colliders/PrimitiveColliders.h"

#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(BoxCollider, 65, .flags1 = 1);
PLIMO_REGISTER_CLASS(SphereCollider, 135, .flags1 = 1);
PLIMO_REGISTER_CLASS(CapsuleCollider, 136, .flags1 = 1);

BoxCollider::BoxCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_Size(1, 1, 1), m_Center(0, 0, 0)
{
}

BoxCollider::~BoxCollider() = default;

SphereCollider::SphereCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Center(0, 0, 0)
{
}

SphereCollider::~SphereCollider() = default;

CapsuleCollider::CapsuleCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_Radius(0.5f), m_Height(2.0f), m_Direction(1), m_Center(0, 0, 0)
{
}

CapsuleCollider::~CapsuleCollider() = default;
