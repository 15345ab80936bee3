/*
 * Bridges navigation to renderer bounds through one process-wide callback: the setter stores it,
 * and the getter asks it about the component's game object, rejecting bounds with no positive
 * extent on any axis.
 */
#include "Runtime/Navigation/Components/NavMeshRendererBounds.h"

#include "Runtime/SceneGraph/GameObjects/Component.h"

namespace
{
NavMeshRendererBoundsQuery g_RendererBoundsQuery = nullptr;
}

void SetNavMeshRendererBoundsQuery(NavMeshRendererBoundsQuery query)
{
    g_RendererBoundsQuery = query;
}

bool GetNavMeshLocalRendererBounds(const Component& component, AABB& localBounds)
{
    const GameObject* gameObject = component.GetGameObjectPtr();
    if (g_RendererBoundsQuery == nullptr || gameObject == nullptr || !g_RendererBoundsQuery(*gameObject, localBounds))
        return false;
    const Vector3f& e = localBounds.m_Extent;
    return e.x > 0.0f || e.y > 0.0f || e.z > 0.0f;
}
