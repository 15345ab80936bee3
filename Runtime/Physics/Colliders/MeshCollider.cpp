#include "Runtime/Physics/Colliders/MeshCollider.h"

#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Physics/Colliders/ColliderTransfer.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <cmath>

PLIMO_REGISTER_CLASS(MeshCollider, 64, .flags1 = 1);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

template <class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Transfer(m_InflateMesh, "m_InflateMesh");
    transfer.Align();
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_Mesh, "m_Mesh");
}

namespace
{
const char kConcaveTrigger[] = "Triggers on concave MeshColliders are not supported";
const float kMinSkinWidth = 1e-20f;
const float kMaxSkinWidth = 3.4028233e38f;
} // namespace

MeshCollider::MeshCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_Convex(false), m_InflateMesh(false), m_SkinWidth(0.01f)
{
}

MeshCollider::~MeshCollider() = default;

void MeshCollider::CheckConsistency()
{
    Collider::CheckConsistency();
    SetSkinWidth(m_SkinWidth);
}

void MeshCollider::ResetToDefaults()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && m_Mesh.GetInstanceID() == 0)
        if (const MeshFilter* filter = gameObject->QueryComponent<MeshFilter>())
            m_Mesh.SetInstanceID(filter->GetSharedMesh());
    m_Convex = false;
    m_InflateMesh = false;
    m_SkinWidth = 0.01f;
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !GetConvex())
    {
        LogReport(kLogModeError, GetInstanceID(), "%s", kConcaveTrigger);
        return;
    }
    Collider::SetIsTrigger(trigger);
}

void MeshCollider::SetSharedMesh(int32_t meshInstanceID)
{
    m_Mesh.SetInstanceID(meshInstanceID);
}

void MeshCollider::SetConvex(bool convex)
{
    if (!convex && GetIsTrigger())
    {
        LogReport(kLogModeError, GetInstanceID(), "%s", kConcaveTrigger);
        return;
    }
    m_Convex = convex;
}

void MeshCollider::SetInflateMesh(bool inflate)
{
    m_InflateMesh = inflate;
}

void MeshCollider::SetSkinWidth(float width)
{
    // A NaN width takes the smallest.
    m_SkinWidth = width > kMinSkinWidth ? std::fmin(width, kMaxSkinWidth) : kMinSkinWidth;
}
