// Cooked collision-mesh bytes come from files: every input is read as both kinds, and a mesh that is made
// answers a ray, which walks its whole tree.
#include "Platform/PhysicsKit/PxGeometryQuery.h"
#include "Platform/PhysicsKit/PxPhysics.h"

#include <cstdlib>
#include <cstring>

using namespace physx;

namespace
{
class FuzzAllocator : public PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 16
        // stays 16 and 17 becomes 32.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* ptr) override { std::free(ptr); }
};

// Drops all reports, since refused input is an ordinary outcome here.
class QuietErrors : public PxErrorCallback
{
public:
    void reportError(PxErrorCode::Enum, const char*, const char*, int) override {}
};

// Reads the fuzzer's buffer in place without owning it, which works because the reader lives
// within one call.
class Bytes : public PxInputStream
{
public:
    Bytes(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    PxU32 read(void* destination, PxU32 count) override
    {
        // The position never passes the size, so the difference cannot wrap below zero.
        const size_t n = count < m_Size - m_Position ? count : m_Size - m_Position;
        if (n > 0)
            std::memcpy(destination, m_Data + m_Position, n);
        m_Position += n;
        return PxU32(n);
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

// Asking for both sides lets a triangle answer whichever way its bytes wound it. The results are
// ignored: the point is that the queries finish.
void Probe(const PxGeometryHolder& geometry)
{
    PxGeomRaycastHit hit;
    PxGeometryQuery::raycast(PxVec3(0.1f, 100, 0.2f), PxVec3(0, -1, 0), geometry, PxTransform(), 1000.0f, hit,
                             PxHitFlags(PxHitFlag::eMESH_BOTH_SIDES));
    PxGeometryQuery::pointDistance(PxVec3(3, 2, 1), geometry, PxTransform());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made on the first input and kept for the process, as a second foundation would be refused
    // while the first lives.
    static FuzzAllocator allocator;
    static QuietErrors errors;
    static PxFoundation* foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
    static PxPhysics* physics = PxCreatePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
    Bytes asTriangles(data, size);
    if (PxTriangleMesh* mesh = physics->createTriangleMesh(asTriangles))
    {
        PxTriangleMeshGeometry geometry;
        geometry.triangleMesh = mesh;
        Probe(PxGeometryHolder::of(geometry));
        mesh->release();
    }
    // A reader of its own, because the first one's position has already moved.
    Bytes asConvex(data, size);
    if (PxConvexMesh* mesh = physics->createConvexMesh(asConvex))
    {
        PxConvexMeshGeometry geometry;
        geometry.convexMesh = mesh;
        Probe(PxGeometryHolder::of(geometry));
        mesh->release();
    }
    return 0;
}
