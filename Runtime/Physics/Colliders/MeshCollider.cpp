#include "Runtime/Physics/Colliders/MeshCollider.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <cmath>

PLIMO_REGISTER_CLASS(MeshCollider, 64, .flags1 = 1);

namespace
{
const char kConcaveTrigger[] = "Triggers on concave MeshColliders are not supported";
const float kMinSkinWidth = 1e-20f;
const float kMaxSkinWidth = 3.4028233e38f;
} // namespace

MeshCollider::MeshCollider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_Convex(0), m_InflateMesh(0), m_SkinWidth(0.01f)
{
}

MeshCollider::~MeshCollider() = default;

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
    m_Convex = convex ? 1 : 0;
}

void MeshCollider::SetInflateMesh(bool inflate)
{
    m_InflateMesh = inflate ? 1 : 0;
}

void MeshCollider::SetSkinWidth(float width)
{
    // A NaN width takes the smallest.
    m_SkinWidth = width > kMinSkinWidth ? std::fmin(width, kMaxSkinWidth) : kMinSkinWidth;
}
