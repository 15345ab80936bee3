#pragma once

#include <cstddef>
#include <cstdint>

class Mesh;

// The physics collision meshes cooked once from a mesh and shared by every mesh collider that can use
// them: at most one convex and one triangle mesh. The physics module cooks and frees them; the cache
// decides when and holds one reference of each. No lock: one thread at a time uses a mesh's cache.
class CollisionMeshCache
{
public:
    // Bits of a mesh's usage flags that ask for the shared meshes while it loads.
    enum UsageFlags : int32_t
    {
        kUsageConvexMesh = 2,
        kUsageTriangleMesh = 4,
    };

    CollisionMeshCache();
    ~CollisionMeshCache();
    CollisionMeshCache(const CollisionMeshCache&) = delete;
    CollisionMeshCache& operator=(const CollisionMeshCache&) = delete;

    // Gives both meshes back, triangle mesh first; the outdated mark stays.
    void ReleaseMeshes();
    // The mesh's geometry changed; marks the cache only while it holds a mesh, and for good.
    void MarkOutdated();
    bool IsOutdated() const { return m_Outdated; }

    // The shared mesh, cooked on the first request. A failed cooking leaves the slot empty, so the next
    // request tries again.
    void* GetTriangleMesh(Mesh& mesh);
    void* GetConvexMesh(Mesh& mesh);
    // Cooks ahead what the usage flags ask for and the slots do not hold yet.
    void Prepare(Mesh& mesh, int32_t usageFlags);
    void PostLoad() {}

    // Cooked bytes stored with a mesh, handed over when the mesh is read: a non-empty array becomes the
    // slot's mesh through the physics module (a mesh the slot held is given back first).
    void SetBakedMesh(bool convex, const uint8_t* data, size_t length);

    // The slots as they are, without cooking.
    void* GetHeldTriangleMesh() const { return m_TriangleMesh; }
    void* GetHeldConvexMesh() const { return m_ConvexMesh; }

private:
    void* m_ConvexMesh;
    void* m_TriangleMesh;
    bool m_Outdated;
};
