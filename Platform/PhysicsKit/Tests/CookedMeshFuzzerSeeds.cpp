// Writes cooked meshes, as the cooking makes them, as the cooked-mesh fuzz seeds: a quad's triangle mesh
// and a cube's hull, in both byte orders.
#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/PxPhysics.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace physx;

namespace
{
class SeedAllocator : public PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char*, const char*, int) override
    {
        // Adding 15 and clearing the low four bits rounds up to a multiple of 16, as aligned_alloc
        // wants.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* ptr) override { std::free(ptr); }
};

// Prints the message so that a refused cooking says why, beside the exit code of 1.
class SeedErrors : public PxErrorCallback
{
public:
    void reportError(PxErrorCode::Enum, const char* message, const char*, int) override
    {
        std::fprintf(stderr, "%s\n", message);
    }
};

class SeedBytes : public PxOutputStream
{
public:
    PxU32 write(const void* source, PxU32 count) override
    {
        bytes.insert(bytes.end(), static_cast<const PxU8*>(source), static_cast<const PxU8*>(source) + count);
        return count;
    }
    std::vector<PxU8> bytes;
};

// Replaces an existing file, and gives false when opening, writing or closing fails.
bool Save(const std::string& path, const SeedBytes& seed)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), file) == seed.bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts too, because buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    // The argument is the directory for the seeds. It has to exist already, since fopen makes no
    // directories.
    if (argc < 2)
        return 1;
    SeedAllocator allocator;
    SeedErrors errors;
    PxFoundation* foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
    PxCooking* cooking = PxCreateCooking(PX_PHYSICS_VERSION, *foundation, PxCookingParams(PxTolerancesScale()));
    const PxVec3 quad[] = {PxVec3(-1, 0, -1), PxVec3(1, 0, -1), PxVec3(1, 0, 1), PxVec3(-1, 0, 1)};
    const PxU16 triangles[] = {0, 2, 1, 0, 3, 2};
    std::vector<PxVec3> cube;
    // The low bits of i give the signs of x, y and z: 3 is (0.5, 0.5, -0.5).
    for (int i = 0; i < 8; ++i)
        cube.push_back(PxVec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
    bool ok = true;
    // The first pass cooks little-endian and the second big-endian, which makes four files:
    // quad-little, cube-little, quad-big and cube-big.
    for (int big = 0; big < 2; ++big)
    {
        PxCookingParams params = cooking->getParams();
        params.targetPlatform = big != 0 ? PxPlatform::ePLAYSTATION3 : PxPlatform::ePC;
        cooking->setParams(params);
        PxTriangleMeshDesc mesh;
        mesh.points = {4, sizeof(PxVec3), quad};
        // Two triangles, each 6 bytes of three 16-bit indices.
        mesh.triangles = {2, 6, triangles};
        mesh.flags = PxMeshFlag::e16_BIT_INDICES;
        SeedBytes triangleSeed, hullSeed;
        PxConvexMeshDesc hull;
        hull.points = {PxU32(cube.size()), sizeof(PxVec3), cube.data()};
        hull.flags = PxConvexFlag::eCOMPUTE_CONVEX;
        const std::string order = big != 0 ? "big" : "little";
        // The chain stops at its first failure and ok stays false, so nothing more is cooked or
        // written, but the loop still ends normally and both releases below are reached.
        ok = ok && cooking->cookTriangleMesh(mesh, triangleSeed) && cooking->cookConvexMesh(hull, hullSeed) &&
             Save(std::string(argv[1]) + "/quad-" + order, triangleSeed) &&
             Save(std::string(argv[1]) + "/cube-" + order, hullSeed);
    }
    // The cooking was created on the foundation and goes before it.
    cooking->release();
    foundation->release();
    return ok ? 0 : 1;
}
