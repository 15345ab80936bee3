/*
 * Fills two slots with cooked physics geometry, on request, ahead of use or from stored bytes, and
 * gives it back. Cooking and creation both go through the physics module, and without one nothing
 * is made. Releasing empties a slot, so a later request cooks again from the mesh as it is by
 * then.
 */
#include "Runtime/Meshes/Mesh/CollisionMeshCache.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

namespace
{
// The mesh's own geometry, untransformed, neither inflated nor skinned.
void* Cook(Mesh& mesh, int convex)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return nullptr;
    return physics->CookAndCreateKitMesh(&mesh, convex, 0, identity, 0, 0.0f);
}
} // namespace

CollisionMeshCache::CollisionMeshCache() : m_ConvexMesh(nullptr), m_TriangleMesh(nullptr), m_Outdated(false)
{
}

CollisionMeshCache::~CollisionMeshCache()
{
    ReleaseMeshes();
}

void CollisionMeshCache::ReleaseMeshes()
{
    // The slots are emptied even when there is no physics module to take the meshes, so a second
    // call finds nothing to release, as when the destructor of Mesh follows its OnWillDestroy.
    IPhysics* physics = GetIPhysics();
    if (m_TriangleMesh != nullptr)
    {
        if (physics != nullptr)
            physics->ReleaseTriangleMesh(m_TriangleMesh);
        m_TriangleMesh = nullptr;
    }
    if (m_ConvexMesh != nullptr)
    {
        if (physics != nullptr)
            physics->ReleaseConvexMesh(m_ConvexMesh);
        m_ConvexMesh = nullptr;
    }
}

void CollisionMeshCache::MarkOutdated()
{
    if (m_TriangleMesh != nullptr || m_ConvexMesh != nullptr)
        m_Outdated = true;
}

void* CollisionMeshCache::GetTriangleMesh(Mesh& mesh)
{
    if (m_TriangleMesh == nullptr)
        m_TriangleMesh = Cook(mesh, 0);
    return m_TriangleMesh;
}

void* CollisionMeshCache::GetConvexMesh(Mesh& mesh)
{
    if (m_ConvexMesh == nullptr)
        m_ConvexMesh = Cook(mesh, 1);
    return m_ConvexMesh;
}

void CollisionMeshCache::Prepare(Mesh& mesh, int32_t usageFlags)
{
    if ((usageFlags & kUsageTriangleMesh) != 0 && m_TriangleMesh == nullptr)
        m_TriangleMesh = Cook(mesh, 0);
    if ((usageFlags & kUsageConvexMesh) != 0 && m_ConvexMesh == nullptr)
        m_ConvexMesh = Cook(mesh, 1);
}

void CollisionMeshCache::SetBakedMesh(bool convex, const uint8_t* data, size_t length)
{
    if (length == 0)
        return;
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // A reference to the member itself, so the assignment at the end fills the slot. Both early
    // returns come before it and leave a mesh already held in place.
    void*& slot = convex ? m_ConvexMesh : m_TriangleMesh;
    if (slot != nullptr)
    {
        if (convex)
            physics->ReleaseConvexMesh(slot);
        else
            physics->ReleaseTriangleMesh(slot);
    }
    slot = physics->CreateMeshFromMemory(convex, data, length);
}
