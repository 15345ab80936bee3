/*
 * Checks when a mesh's collision meshes are cooked, shared, marked stale and released. A recording
 * physics module stands behind the physics interface and turns each call into a line of text, so a
 * test compares the whole call list and thereby both the number and the order of calls. The
 * fixture installs that module around every test. Most checks go through the mesh's own cache; the
 * last test drives a separate cache directly.
 */
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"

#include <string>
#include <vector>

namespace
{
// A physics module that hands out numbered meshes and records every cooking and release; it can be
// told to fail its cookings.
struct RecordingPhysics : IPhysics
{
    std::vector<std::string> calls;
    bool failCooking = false;
    // Raised by 0x10 before each use, so the first handle is 0x1010, which is 4112 in decimal, and
    // handles are neither null nor repeated. They are plain numbers and must not be dereferenced.
    uintptr_t next = 0x1000;

    void* CookAndCreateKitMesh(void* mesh, int convex, int inflate, const Matrix4x4f& transform,
                               int transformFlags, float skinWidth) override
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        // Inflation, flags, a skin width or a transform that is not bit for bit the identity marks
        // the entry, so a test that expects a bare "cook convex" checks these arguments as well.
        const bool plain = inflate == 0 && transformFlags == 0 && skinWidth == 0.0f &&
                           std::memcmp(&transform, &identity, sizeof(identity)) == 0;
        calls.push_back(std::string(convex ? "cook convex" : "cook triangles") +
                        (plain ? "" : " (not plain)"));
        lastMesh = mesh;
        // The attempt is already in the list at this point, so failed cookings are counted too.
        return failCooking ? nullptr : reinterpret_cast<void*>(next += 0x10);
    }
    void* CreateMeshFromMemory(bool convex, const void*, size_t length) override
    {
        calls.push_back(std::string(convex ? "baked convex " : "baked triangles ") + std::to_string(length));
        return reinterpret_cast<void*>(next += 0x10);
    }
    void ReleaseTriangleMesh(void* mesh) override { calls.push_back("release triangles " + Name(mesh)); }
    void ReleaseConvexMesh(void* mesh) override { calls.push_back("release convex " + Name(mesh)); }
    static std::string Name(void* mesh) { return std::to_string(reinterpret_cast<uintptr_t>(mesh)); }

    void* lastMesh = nullptr;
};

class CollisionMeshCacheTest : public MeshFixture
{
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        SetIPhysics(&m_Physics);
    }
    // The base runs first, while the module is still set, so that anything freed there can still
    // be released through it. The pointer is then cleared because m_Physics dies with the fixture.
    void TearDown() override
    {
        MeshFixture::TearDown();
        SetIPhysics(nullptr);
    }
    std::vector<std::string>& Calls() { return m_Physics.calls; }

    RecordingPhysics m_Physics;
};
} // namespace

// Asking twice for a kind returns the same pointer and cooks once. The convex and the triangle
// mesh have separate slots, so one does not stand in for the other.
TEST_F(CollisionMeshCacheTest, EachKindIsCookedOnceFromTheMeshItselfAndShared)
{
    Mesh* mesh = NewMeshWithPositions(3);
    void* convex = mesh->GetSharedConvexCollisionMesh();
    ASSERT_NE(convex, nullptr);
    EXPECT_EQ(mesh->GetSharedConvexCollisionMesh(), convex);
    EXPECT_EQ(m_Physics.lastMesh, mesh);
    void* triangles = mesh->GetSharedTriangleCollisionMesh();
    EXPECT_NE(triangles, convex);
    EXPECT_EQ(mesh->GetSharedTriangleCollisionMesh(), triangles);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"cook convex", "cook triangles"}));

    // Destroying the mesh gives both back, the triangle mesh first, once.
    Calls().clear();
    // The fixture's list is emptied first, so it keeps no pointer to the mesh freed on the next
    // line.
    m_Meshes.clear();
    Object::DestroyAndFree(mesh);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"release triangles " + RecordingPhysics::Name(triangles),
                                                 "release convex " + RecordingPhysics::Name(convex)}));
}

// A change marks the cache stale only if a mesh is held at that moment. Once set, the mark stays
// through further requests and through a release.
TEST_F(CollisionMeshCacheTest, GeometryChangesOutdateOnlyWhileAMeshIsHeldAndForGood)
{
    Mesh* mesh = NewMeshWithPositions(3);
    SetIndices(*mesh, {0, 1, 2}, kPrimitiveTriangles);
    EXPECT_FALSE(mesh->IsCollisionMeshStale()) << "nothing held: nothing outdated";
    void* triangles = mesh->GetSharedTriangleCollisionMesh();
    EXPECT_FALSE(mesh->IsCollisionMeshStale());
    mesh->MarkChanged(1u << kVertexChannelPosition, false);
    EXPECT_TRUE(mesh->IsCollisionMeshStale());
    // The held mesh keeps the old geometry: no new cooking.
    EXPECT_EQ(mesh->GetSharedTriangleCollisionMesh(), triangles);
    EXPECT_EQ(Calls().size(), 1u);
    mesh->GetCollisionMeshCache().ReleaseMeshes();
    EXPECT_TRUE(mesh->IsCollisionMeshStale()) << "releasing keeps the mark";

    // A transformed copy made while its cache holds a mesh is outdated as well.
    Mesh* copy = NewMeshWithPositions(3);
    // The copy must hold a collision mesh of its own before the assignment, or there would be
    // nothing to outdate.
    copy->GetSharedConvexCollisionMesh();
    Matrix4x4f matrix;
    matrix.SetIdentity();
    copy->AssignTransformedCopy(*mesh, matrix);
    EXPECT_TRUE(copy->IsCollisionMeshStale());
}

// A null result is not remembered as an answer: two failed requests and the successful one make
// three cookings.
TEST_F(CollisionMeshCacheTest, FailedCookingLeavesTheSlotEmptyAndIsTriedAgain)
{
    Mesh* mesh = NewMeshWithPositions(3);
    m_Physics.failCooking = true;
    EXPECT_EQ(mesh->GetSharedConvexCollisionMesh(), nullptr);
    EXPECT_EQ(mesh->GetSharedConvexCollisionMesh(), nullptr);
    EXPECT_EQ(mesh->GetCollisionMeshCache().GetHeldConvexMesh(), nullptr);
    m_Physics.failCooking = false;
    EXPECT_NE(mesh->GetSharedConvexCollisionMesh(), nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"cook convex", "cook convex", "cook convex"}));
    // The last cooking filled the slot, so a position change now has something to outdate.
    mesh->MarkChanged(1u << kVertexChannelPosition, false);
    EXPECT_TRUE(mesh->IsCollisionMeshStale());
}

// In the flags, 2 asks for the convex mesh and 4 for the triangle mesh, while 1 and 8 add no
// cooking. With both set, triangles come first. Five baked bytes take the place of cooking the
// triangles; the empty convex data does not, so the convex mesh is still cooked.
TEST_F(CollisionMeshCacheTest, UsageFlagsCookAheadWhatTheSlotsLack)
{
    const struct
    {
        int32_t flags;
        bool bakedTriangles;
        std::vector<std::string> calls;
    } cases[] = {
        {0, false, {}},
        {6, false, {"cook triangles", "cook convex"}},
        {2, false, {"cook convex"}},
        {4 | 1 | 8, false, {"cook triangles"}},
        {6, true, {"baked triangles 5", "cook convex"}},
    };
    for (const auto& c : cases)
    {
        // One module serves all the cases, so its list has to start empty for each.
        Calls().clear();
        Mesh* mesh = NewMeshWithPositions(3);
        mesh->SetMeshUsageFlags(c.flags);
        if (c.bakedTriangles)
        {
            const uint8_t cooked[5] = {1, 2, 3, 4, 5};
            mesh->GetCollisionMeshCache().SetBakedMesh(false, cooked, sizeof(cooked));
            mesh->GetCollisionMeshCache().SetBakedMesh(true, cooked, 0); // empty: nothing
        }
        mesh->PostLoadThreaded();
        mesh->PostLoadThreaded(); // filled slots are not cooked again
        EXPECT_EQ(Calls(), c.calls) << c.flags;
    }
}

// This cache is a local object, apart from the one inside the mesh. The first handle given out is
// 0x1000 + 0x10 = 4112, and it appears in a single release because the first call empties the
// slot.
TEST_F(CollisionMeshCacheTest, ReleasingTwiceAndWithoutAModuleDoesNothingMore)
{
    CollisionMeshCache cache;
    Mesh* mesh = NewMeshWithPositions(3);
    cache.GetTriangleMesh(*mesh);
    cache.ReleaseMeshes();
    cache.ReleaseMeshes();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"cook triangles", "release triangles 4112"}));
    EXPECT_EQ(cache.GetHeldTriangleMesh(), nullptr);

    // Without a physics module there is nothing to cook, and the next request asks again.
    SetIPhysics(nullptr);
    EXPECT_EQ(cache.GetConvexMesh(*mesh), nullptr);
    SetIPhysics(&m_Physics);
    EXPECT_NE(cache.GetConvexMesh(*mesh), nullptr);
}
