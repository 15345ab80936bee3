/*
 * Puts mesh colliders on small quads, cubes and a ball of points, and checks whether each takes
 * the mesh's shared cook, makes its own or gets no shape. The fixture sets up a manager and, when
 * there is none, the physics module, and it owns the objects and meshes that tests create through
 * it. Setting a collider's mesh is the step that builds its shape, after which tests look at the
 * kit geometry, cast rays, count live kit meshes and read captured log entries. Later tests go
 * beneath the collider, to cooking into bytes, baked bytes stored with a serialized mesh, and the
 * stream that holds them.
 */
#include "Platform/PhysicsKit/PxCollisionMesh.h"
#include "Platform/PhysicsKit/PxKitTestSwitches.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Mesh/MeshTransfer.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"
#include "Runtime/Physics/MeshCollision/MemoryStream.h"
#include "Runtime/Physics/MeshCollision/MeshCooking.h"
#include "Runtime/Physics/Module/PhysicsModule.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Mesh colliders: which kit mesh their shape takes, the extraction and cooking behind it, and its errors.

namespace
{
// Each test gets fresh kit switches and an empty set of once-only messages, so a message logged by
// an earlier test cannot be swallowed here. What MakeObject and MakeMesh create is destroyed in
// TearDown.
class MeshColliderFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        physx::PxResetKitTestSwitches();
        ClearLogMessageOnceSet();
        manager = &InstallPhysicsManager();
        // Shared cooks reach physics through the module, as at engine start.
        ownsModule = GetIPhysics() == nullptr;
        if (ownsModule)
            InitializePhysicsModule();
    }
    // Takes things down in the reverse order of their use: colliders go before the meshes they
    // refer to, and the module and manager go last, when no object needs them.
    void TearDown() override
    {
        // A parent takes its children along: destroy what is still there.
        for (int32_t id : objectIDs)
            if (Object* alive = Object::IDToPointer(id))
                DestroyObjectImmediateChecked(alive, true);
        // Meshes are kept by pointer and destroyed unconditionally, so a test must not destroy one
        // it got from MakeMesh.
        for (Mesh* mesh : meshes)
            DestroyObjectImmediateChecked(mesh, true);
        if (ownsModule)
            CleanupPhysicsModule();
        UninstallPhysicsManager(*manager);
        physx::PxResetKitTestSwitches();
    }
    // A two-triangle quad in y = 0 facing up, or a cube of 24 corners when cube.
    Mesh& MakeMesh(bool cube = false, bool readable = true)
    {
        Mesh* mesh = Mesh::CreateFromCode();
        meshes.push_back(mesh);
        mesh->SetName(cube ? "Cube" : "Quad");
        std::vector<Vector3f> points;
        std::vector<uint16_t> indices;
        if (cube)
        {
            // The low three bits of i choose the signs of x, y and z, so the corners repeat after
            // eight: 3 and 11 both give (0.5, 0.5, -0.5). A hull of the 24 points therefore has 8
            // vertices.
            for (int i = 0; i < 24; ++i)
                points.push_back(Vector3f(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
            // Only six corners are named by triangles. The tests that use the cube cook hulls, and
            // a hull takes all the points whether or not an index names them.
            indices = {0, 1, 2, 3, 4, 5};
        }
        else
        {
            points = {Vector3f(-1, 0, -1), Vector3f(1, 0, -1), Vector3f(1, 0, 1), Vector3f(-1, 0, 1)};
            // The order decides which way the quad faces. For 0, 2, 1 the edges from corner 0 are
            // (2, 0, 2) and (2, 0, 0), and their cross product (0, 4, 0) points up.
            indices = {0, 2, 1, 0, 3, 2};
        }
        mesh->SetPositions(points.data(), uint32_t(points.size()));
        mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, true);
        mesh->SetIsReadable(readable);
        return *mesh;
    }
    GameObject& MakeObject(const char* name = "Thing")
    {
        GameObject* object = NewGameObjectWithComponents(name, "Transform", nullptr);
        objectIDs.push_back(object->GetInstanceID());
        return *object;
    }
    static Transform& TransformOf(GameObject& object)
    {
        return *static_cast<Transform*>(object.GetTransformComponent());
    }
    // The flags are set before the mesh, so the shape is built once with them in place. The
    // collider belongs to the object and is destroyed with it.
    MeshCollider& AddCollider(GameObject& object, Mesh& mesh, bool convex = false, bool trigger = false)
    {
        MeshCollider& collider = *static_cast<MeshCollider*>(AddComponent(object, MeshCollider::GetClassTypeRecord()));
        collider.SetConvex(convex);
        // The qualified call goes straight to the base class and passes by MeshCollider's own
        // setter, which refuses to make a concave collider a trigger.
        if (trigger)
            collider.Collider::SetIsTrigger(true);
        collider.SetSharedMesh(mesh.GetInstanceID());
        return collider;
    }
    // A child rotated 45 degrees about z inside a parent scaled (1, 2, 1): a skew no mesh scale can give.
    GameObject& MakeSkewedChild()
    {
        GameObject& parent = MakeObject("Parent");
        TransformOf(parent).SetLocalScale(Vector3f(1, 2, 1));
        GameObject& child = MakeObject("Child");
        TransformOf(child).SetParent(&TransformOf(parent), false);
        // The sine and cosine of 22.5 degrees, half the turn. Neither the rotation nor the
        // parent's scale is a skew alone; only the stretch applied after the turn makes one.
        TransformOf(child).SetLocalRotation(Quaternionf(0, 0, 0.38268343f, 0.92387953f));
        return child;
    }
    // Reads the triangle mesh part without looking at the geometry type, so the collider must be
    // non-convex and must have a shape. Callers assert HasShape first.
    static const physx::PxTriangleMeshGeometry& TriangleGeometry(const MeshCollider& collider)
    {
        return collider.GetShape()->getGeometry().triangleMesh;
    }

    PhysicsManager* manager = nullptr;
    // True only when SetUp made the module. A module that was there before is left running by
    // TearDown.
    bool ownsModule = false;
    // Ids rather than pointers: a child destroyed along with its parent then looks up as null
    // instead of leaving a dangling pointer.
    std::vector<int32_t> objectIDs;
    std::vector<Mesh*> meshes;
};

const char kReadableError[] =
    "This MeshCollider requires the mesh to be marked as readable in order to be usable with the given transform.";

TEST_F(MeshColliderFixture, PlainScalesShareTheMeshsCookAndSkewsCookTheirOwn)
{
    Mesh& quad = MakeMesh();
    GameObject& scaled = MakeObject();
    TransformOf(scaled).SetLocalScale(Vector3f(2, 2, 2));
    MeshCollider& shared = AddCollider(scaled, quad);
    ASSERT_TRUE(shared.HasShape());
    EXPECT_TRUE(shared.UsesSharedKitMesh());
    EXPECT_EQ(TriangleGeometry(shared).triangleMesh, quad.GetCollisionMeshCache().GetHeldTriangleMesh());
    // The object's scale is handed to the kit with the geometry, which is why one cook can serve
    // colliders of different sizes.
    EXPECT_FLOAT_EQ(TriangleGeometry(shared).scale.scale.x, 2.0f);
    EXPECT_EQ(shared.GetOwnedKitMesh(), nullptr);

    MeshCollider& own = AddCollider(MakeSkewedChild(), quad);
    ASSERT_TRUE(own.HasShape());
    EXPECT_FALSE(own.UsesSharedKitMesh());
    EXPECT_NE(TriangleGeometry(own).triangleMesh, quad.GetCollisionMeshCache().GetHeldTriangleMesh());
    // The skew is already in the cooked vertices, so the kit's own scale stays at 1; anything else
    // would apply it twice.
    EXPECT_FLOAT_EQ(TriangleGeometry(own).scale.scale.y, 1.0f);
    EXPECT_EQ(own.GetOwnedKitMesh(), TriangleGeometry(own).triangleMesh);

    // The ray names the source triangle: (0.5, -0.5) lies in the first, (-0.5, 0.5) in the second.
    RaycastHit hit;
    // The object is scaled by 2, so world (1, -1) in x and z is (0.5, -0.5) on the mesh. The quad
    // lies at y = 0, so the distance is the start height of 5.
    PhysicsRay ray{Vector3f(1, 5, -1), Vector3f(0, -1, 0)};
    ASSERT_TRUE(shared.Raycast(ray, hit, 100.0f));
    EXPECT_EQ(hit.faceID, 0u);
    EXPECT_FLOAT_EQ(hit.distance, 5.0f);
    ray.origin = Vector3f(-1, 5, 1);
    ASSERT_TRUE(shared.Raycast(ray, hit, 100.0f));
    EXPECT_EQ(hit.faceID, 1u);

    // The own cook goes with the shape; the shared one stays with the mesh.
    const physx::PxU32 live = physx::PxTriangleMesh::liveCount();
    own.SetEnabled(false);
    EXPECT_EQ(physx::PxTriangleMesh::liveCount(), live - 1);
}

// Mirroring one axis reverses the winding of every triangle, which would leave the quad facing
// down. The collider cooks its own mesh to turn it back, so a ray from above still meets a normal
// pointing up.
TEST_F(MeshColliderFixture, OddNegativeScalesFlipTheCookedNormalsBack)
{
    Mesh& quad = MakeMesh();
    GameObject& mirrored = MakeObject();
    TransformOf(mirrored).SetLocalScale(Vector3f(-1, 1, 1));
    MeshCollider& collider = AddCollider(mirrored, quad);
    ASSERT_TRUE(collider.HasShape());
    EXPECT_FALSE(collider.UsesSharedKitMesh());
    RaycastHit hit;
    ASSERT_TRUE(collider.Raycast(PhysicsRay{Vector3f(0.5f, 3, 0.5f), Vector3f(0, -1, 0)}, hit, 10.0f));
    EXPECT_FLOAT_EQ(hit.normal.y, 1.0f);
}

// A mesh that is not readable can still serve a collider through its shared cook, but a skew needs
// a cook of the collider's own, and that is refused with one error and no shape.
TEST_F(MeshColliderFixture, ANonReadableMeshWorksSharedButNotUnderASkew)
{
    Mesh& quad = MakeMesh(false, false);
    LogCapture log;
    MeshCollider& plain = AddCollider(MakeObject(), quad);
    EXPECT_TRUE(plain.HasShape());
    MeshCollider& skewed = AddCollider(MakeSkewedChild(), quad);
    EXPECT_FALSE(skewed.HasShape());
    EXPECT_EQ(log.Count(kReadableError), 1);

    // Skewing the first afterwards cannot cook: it warns and keeps its geometry.
    const physx::PxGeometryHolder before = plain.GetShape()->getGeometry();
    GameObject& parent = MakeObject("Parent");
    TransformOf(parent).SetLocalScale(Vector3f(1, 2, 1));
    TransformOf(plain.GetGameObject()).SetLocalRotation(Quaternionf(0, 0, 0.38268343f, 0.92387953f));
    // This is the step that creates the skew. The local rotation set above is kept, and the
    // parent's stretch now acts on top of it.
    TransformOf(plain.GetGameObject()).SetParent(&TransformOf(parent), false);
    ASSERT_TRUE(plain.HasShape());
    EXPECT_TRUE(log.Contains("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.",
                             kLogModeWarning));
    EXPECT_EQ(plain.GetShape()->getGeometry().triangleMesh.triangleMesh, before.triangleMesh.triangleMesh);
}

TEST_F(MeshColliderFixture, ExtractionErrorsNameTheFaultAndTheMesh)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each one spoils
        // the mesh in a single way.
        void (*damage)(Mesh&);
        const char* message;
    };
    const Case cases[] = {
        {"quads",
         [](Mesh& mesh)
         {
             const uint16_t quad[] = {0, 1, 2, 3};
             mesh.SetIndices(quad, 4, 0, kPrimitiveQuads, true);
         },
         "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Quads\". Please use either "
         "\"TriangleStrip\" or \"Triangles\". Please make sure you have unchecked \"Keep Quads\" on your model's "
         "Import Settings. , Mesh asset path \"\" Mesh name \"Cube\""},
        {"nan",
         [](Mesh& mesh)
         {
             std::vector<Vector3f> points(24, Vector3f(1, 2, 3));
             // Only this vertex is bad, so the error has to name index 7 and print all three of
             // its components.
             points[7] = Vector3f(1, std::nanf(""), 3);
             mesh.SetPositions(points.data(), 24);
         },
         "Failed extracting collision mesh because vertex at index 7 contains a non-finite value (1.000000, nan, "
         "3.000000). , Mesh asset path \"\" Mesh name \"Cube\""},
    };
    for (const Case& c : cases)
    {
        // A new mesh for each case, so the damage of one does not carry over into the next.
        Mesh& cube = MakeMesh(true);
        c.damage(cube);
        // Capturing begins after the damage is done, so the count of one covers only what building
        // the collider logs.
        LogCapture log;
        MeshCollider& collider = AddCollider(MakeObject(), cube, true);
        EXPECT_FALSE(collider.HasShape()) << c.what;
        EXPECT_EQ(log.Count(c.message), 1) << c.what;
    }
}

// Extraction joins all submeshes into one triangle list whatever their topology, merges vertices
// at equal positions and drops triangles that use a vertex twice.
TEST_F(MeshColliderFixture, TrianglesThenStripGiveOneWeldedListWithoutDegenerateTriangles)
{
    Mesh& mesh = MakeMesh();
    // Vertex 4 repeats vertex 0's position and is merged into it.
    const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1),
                               Vector3f(0, 0, 0)};
    mesh.SetPositions(points, 5);
    mesh.ResizeSubMeshList(2, false);
    const uint16_t triangles[] = {0, 1, 2};
    mesh.SetIndices(triangles, 3, 0, kPrimitiveTriangles, true);
    // The strip's second triangle turns round; the last is degenerate.
    const uint16_t strip[] = {1, 3, 4, 2, 2};
    mesh.SetIndices(strip, 5, 1, kPrimitiveTriangleStrip, true);
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc), remap(kMemTempAlloc);
    ASSERT_TRUE(ExtractCollisionMeshData(mesh, vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 4u);
    // After the merge the strip reads 1, 3, 0, 2, 2. Its windows are 1 3 0, then 3 0 2 turned
    // round to 0 3 2 so that it faces the same way, then 0 2 2, which is dropped. The first three
    // indices come from the triangle submesh.
    const std::vector<uint16_t> expected = {0, 1, 2, 1, 3, 0, 0, 3, 2};
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), expected);
}

TEST_F(MeshColliderFixture, ConcaveTriggersGetNoShapeOneDeferredErrorAndKeepNoCook)
{
    Mesh& quad = MakeMesh();
    LogCapture log;
    // The skew forces the collider to make its own cook. A shared one would stay with the quad,
    // and the live count below could not show that the cook was let go.
    GameObject& object = MakeSkewedChild();
    MeshCollider& collider = *static_cast<MeshCollider*>(AddComponent(object, MeshCollider::GetClassTypeRecord()));
    // Called on the collider itself, the setter logs an error and leaves the flag off, because the
    // collider is not convex.
    collider.SetIsTrigger(true);
    EXPECT_TRUE(log.Contains("Triggers on concave MeshColliders are not supported", kLogModeError));
    EXPECT_FALSE(collider.GetIsTrigger());

    // Loaded as a trigger: the cook made for it is let go at once.
    const physx::PxU32 live = physx::PxTriangleMesh::liveCount();
    collider.Collider::SetIsTrigger(true);
    collider.SetSharedMesh(quad.GetInstanceID());
    EXPECT_FALSE(collider.HasShape());
    EXPECT_EQ(physx::PxTriangleMesh::liveCount(), live);
    // The trigger error is not logged when the shape is refused but held back until the manager
    // simulates, so the count comes after a step.
    manager->Simulate(0.02f);
    int deferred = 0;
    // Counts entries by their opening text: rfind with position 0 matches only at the start, so
    // whatever follows the message does not matter.
    for (const LogCapture::Entry& entry : log.Entries())
        deferred += entry.message.rfind("Non-convex MeshCollider cannot be used as a trigger in Plimo 5.\nIf you want "
                                        "to use this mesh as a trigger you have to make the MeshCollider convex.",
                                        0) == 0;
    EXPECT_EQ(deferred, 1);
}

TEST_F(MeshColliderFixture, SkinWidthIsClampedAndRebuildsOnlyAnInflatedHull)
{
    Mesh& cube = MakeMesh(true);
    MeshCollider& collider = AddCollider(MakeObject(), cube, true);
    ASSERT_TRUE(collider.HasShape());
    EXPECT_EQ(collider.GetShape()->getGeometryType(), physx::PxGeometryType::eCONVEXMESH);
    physx::PxShape* shape = collider.GetShape();
    collider.SetSkinWidth(0.0f);
    // Zero is raised to a tiny positive width. The comparison is exact because the clamped value
    // is stored as it is.
    EXPECT_EQ(collider.GetSkinWidth(), 1e-20f);
    EXPECT_EQ(collider.GetShape(), shape) << "no inflation, no rebuild";
    collider.SetInflateMesh(true);
    ASSERT_TRUE(collider.HasShape());
    // Inflation depends on this collider's skin width, so the hull cannot be the one shared
    // through the mesh.
    EXPECT_FALSE(collider.UsesSharedKitMesh());
    // Held here, the first hull cannot be freed, so a rebuild's hull cannot take its address.
    auto* inflated = static_cast<physx::PxConvexMesh*>(collider.GetOwnedKitMesh());
    ASSERT_NE(inflated, nullptr);
    inflated->acquireReference();
    collider.SetSkinWidth(0.1f);
    EXPECT_NE(collider.GetOwnedKitMesh(), inflated);
    // Gives back the reference taken above. Without this the first hull would outlive the test.
    inflated->release();
    // The hull grew: a ray from above meets it higher than 0.5.
    RaycastHit hit;
    ASSERT_TRUE(collider.Raycast(PhysicsRay{Vector3f(0, 5, 0), Vector3f(0, -1, 0)}, hit, 10.0f));
    // The cube's top lies at 0.5, so an uninflated hull would be met at exactly 4.5 from the start
    // at y = 5.
    EXPECT_LT(hit.distance, 4.5f);
}

// Changing a mesh's vertices leaves existing colliders alone. The change is noticed when the mesh
// is set again, and only then is the shape rebuilt from an own cook.
TEST_F(MeshColliderFixture, AModifiedMeshRebuildsWithAnOwnCookWhenSetAgain)
{
    // Shared: the mesh's cook is outdated, so the rebuild cooks for the collider. Mirrored: the mesh never
    // got shared data; the own cook is replaced by one of the new vertices and the old one given back.
    struct Case
    {
        const char* name;
        Vector3f scale;
        bool sharedBefore;
    } cases[] = {{"shared", Vector3f(1, 1, 1), true}, {"mirrored", Vector3f(-1, 1, 1), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& quad = MakeMesh();
        GameObject& object = MakeObject();
        TransformOf(object).SetLocalScale(c.scale);
        MeshCollider& collider = AddCollider(object, quad);
        ASSERT_TRUE(collider.HasShape());
        ASSERT_EQ(collider.UsesSharedKitMesh(), c.sharedBefore);
        // The mirrored collider never asks the mesh for shared data, so the mesh's cache stays
        // empty in that case.
        EXPECT_EQ(quad.GetCollisionMeshCache().GetHeldTriangleMesh() != nullptr, c.sharedBefore);
        physx::PxShape* shape = collider.GetShape();
        void* ownBefore = collider.GetOwnedKitMesh();
        collider.SetSharedMesh(quad.GetInstanceID());
        EXPECT_EQ(collider.GetShape(), shape) << "the same mesh again changes nothing";
        // The quad raised to y = 1 with its corners in the same order, so the existing indices and
        // the facing still fit.
        const Vector3f moved[] = {Vector3f(-1, 1, -1), Vector3f(1, 1, -1), Vector3f(1, 1, 1),
                                  Vector3f(-1, 1, 1)};
        quad.SetPositions(moved, 4);
        EXPECT_EQ(collider.GetShape(), shape) << "no rebuild at once";
        // Taken before the rebuild and before the extra reference, as the base for the count after
        // it.
        const physx::PxU32 live = physx::PxTriangleMesh::liveCount();
        // Held over the rebuild, the own cook it replaces keeps its address from the new one.
        if (ownBefore != nullptr)
            static_cast<physx::PxTriangleMesh*>(ownBefore)->acquireReference();
        collider.SetSharedMesh(quad.GetInstanceID());
        ASSERT_TRUE(collider.HasShape());
        EXPECT_FALSE(collider.UsesSharedKitMesh());
        ASSERT_NE(collider.GetOwnedKitMesh(), nullptr);
        EXPECT_NE(collider.GetOwnedKitMesh(), ownBefore);
        // Has to come before the count below: while this reference is held the old cook is still
        // alive and would be counted.
        if (ownBefore != nullptr)
            static_cast<physx::PxTriangleMesh*>(ownBefore)->release();
        // One own cook more when the shared one stays with the mesh; the same count when it replaces one.
        EXPECT_EQ(physx::PxTriangleMesh::liveCount(), live + (c.sharedBefore ? 1 : 0));
        EXPECT_EQ(quad.GetCollisionMeshCache().GetHeldTriangleMesh() != nullptr, c.sharedBefore);
        RaycastHit hit;
        ASSERT_TRUE(collider.Raycast(PhysicsRay{Vector3f(0.5f, 5, -0.5f), Vector3f(0, -1, 0)}, hit, 10.0f));
        // From y = 5 to the raised quad is 4. The old vertices at y = 0 would give 5, so this
        // shows which ones were cooked.
        EXPECT_FLOAT_EQ(hit.distance, 4.0f);
    }
}

// A hull in the kit can have no more than 255 vertices. The 300 points here lie on a sphere, so
// none falls inside the hull of the others and they cannot all be kept.
TEST_F(MeshColliderFixture, ConvexCookingFailureIsReportedWithTheMeshName)
{
    Mesh& round = MakeMesh();
    round.SetName("Ball");
    std::vector<Vector3f> points;
    for (int i = 0; i < 300; ++i)
    {
        // Each y is the middle of one of 300 equal steps, from about 0.997 down to -0.997, and r
        // is the circle's radius at that height, which puts every point at distance 1 from the
        // center.
        const float y = 1.0f - 2.0f * (i + 0.5f) / 300, r = std::sqrt(1.0f - y * y), a = 2.39996323f * i;
        points.push_back(Vector3f(r * std::cos(a), y, r * std::sin(a)));
    }
    round.SetPositions(points.data(), 300);
    std::vector<uint16_t> indices;
    // Overlapping triples give 298 triangles, the last being 297, 298, 299. Their form does not
    // matter for the hull; the mesh just needs valid indices.
    for (uint16_t i = 0; i + 2 < 300; ++i)
        indices.insert(indices.end(), {i, uint16_t(i + 1), uint16_t(i + 2)});
    round.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, true);
    LogCapture log;
    MeshCollider& collider = AddCollider(MakeObject(), round, true);
    EXPECT_FALSE(collider.HasShape());
    EXPECT_EQ(log.Count("Failed to create Convex Mesh from source mesh \"Ball\". Source mesh is likely have too many "
                        "smooth surface regions. Please reduce the surface smoothness of the source mesh. "
                        "Alternatively turn on Inflate Mesh and increase the Skin Width sufficiently for this mesh."),
              1);
}

TEST_F(MeshColliderFixture, TheModuleCooksBytesAndMakesMeshesFromThem)
{
    Mesh& quad = MakeMesh();
    EXPECT_EQ(DescribeMeshForLog(quad), ", Mesh asset path \"\" Mesh name \"Quad\"");
    // A mesh an object instanced names that object's place in the scene.
    GameObject& parent = MakeObject("Level");
    GameObject& owner = MakeObject("Rock");
    TransformOf(owner).SetParent(&TransformOf(parent), false);
    // The owner is named by its transform's id, not the game object's, and the path is then built
    // from the parents upward.
    quad.SetOwnerFilterID(TransformOf(owner).GetInstanceID());
    EXPECT_EQ(DescribeMeshForLog(quad), "Scene hierarchy path \"Level/Rock\", Mesh asset path \"\" Mesh name \"Quad\"");
    // Cleared again so that the cooking below works on a mesh without an owner.
    quad.SetOwnerFilterID(0);
    PhysicsModule module;
    Matrix4x4f identity;
    identity.SetIdentity();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(module.CookMeshToBytes(&quad, 0, 0, identity, 0, bytes));
    void* fromBytes = module.CreateMeshFromMemory(false, bytes.data(), bytes.size());
    ASSERT_NE(fromBytes, nullptr);
    EXPECT_EQ(static_cast<physx::PxTriangleMesh*>(fromBytes)->getNbTriangles(), 2u);
    // The kind asked for has to match the bytes. A triangle mesh read as a hull gives null, as
    // does a null pointer with a length.
    EXPECT_EQ(module.CreateMeshFromMemory(true, bytes.data(), bytes.size()), nullptr) << "not a hull";
    EXPECT_EQ(module.CreateMeshFromMemory(false, nullptr, 64), nullptr);
    // The caller owns what the module creates and gives it back through the release call for its
    // kind.
    module.ReleaseTriangleMesh(fromBytes);
    void* hull = module.CookAndCreateKitMesh(&MakeMesh(true), 1, 0, identity, 0, 0.0f);
    ASSERT_NE(hull, nullptr);
    // The cube's 24 points are welded to its 8 distinct corners.
    EXPECT_EQ(static_cast<physx::PxConvexMesh*>(hull)->getNbVertices(), 8u);
    module.ReleaseConvexMesh(hull);

    // Height fields from the engine's description, its 4-byte samples read at their stride; a format
    // or a description the kit refuses gives none.
    const uint32_t samples[6] = {0x00800000u | 7, 0x00800000u, 0x00800000u,
                                 0x00800000u,     0x00800000u, 0x00800000u};
    PhysicsHeightFieldDescription desc;
    desc.rows = 2;
    desc.columns = 3;
    desc.samples = samples;
    desc.thickness = -2.5f;
    desc.convexEdgeThreshold = 4.0f;
    void* field = module.CreateHeightField(desc);
    ASSERT_NE(field, nullptr);
    const physx::PxHeightField& made = *static_cast<physx::PxHeightField*>(field);
    EXPECT_EQ(made.getNbRows(), 2u);
    EXPECT_EQ(made.getNbColumns(), 3u);
    EXPECT_EQ(made.getThickness(), -2.5f);
    EXPECT_EQ(made.getConvexEdgeThreshold(), 4.0f);
    // Only the first sample has a 7 in its low bits; the rest have 0 there. Heights of 7 and then
    // 0 show that neighbouring samples are read one whole sample apart.
    EXPECT_EQ(made.triangles().vertices[0].y, 7.0f);
    EXPECT_EQ(made.triangles().vertices[1].y, 0.0f);
    module.ReleaseKitObject(field);
    desc.format = 2;
    EXPECT_EQ(module.CreateHeightField(desc), nullptr);
    // Back to 1 before the column count is spoiled, so that the two refusals are tried one at a
    // time.
    desc.format = 1;
    desc.columns = 1;
    EXPECT_EQ(module.CreateHeightField(desc), nullptr);
    // The accepted field was released above and the refused descriptions must not leave one
    // behind.
    EXPECT_EQ(physx::PxHeightField::liveCount(), 0u);

    dynamic_array<uint8_t> big(kMemTempAlloc);
    ASSERT_TRUE(BakeMeshToBytes(quad, false, false, true, big));
    // The last flag changes how the values are laid out and the mark at byte 4, but not the number
    // of bytes.
    EXPECT_EQ(big.size(), bytes.size());
    EXPECT_EQ(big[4], 'B');
}

// Serializes the mesh through the same transfer code that loading uses. The bytes are complete
// only after CompleteWriting, so nothing may look at them earlier.
dynamic_array<uint8_t> WriteMesh(Mesh& mesh)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(cacher);
    TransferObjectData(mesh, transfer);
    transfer.CompleteWriting();
    return bytes;
}

// Succeeds only if the reader used exactly as many bytes as there are and reported no error. A
// length or padding that is off therefore fails here instead of giving a half-read mesh.
bool ReadMesh(dynamic_array<uint8_t>& bytes, Mesh& mesh)
{
    MemoryCacheReader cacher(bytes);
    BlockReadTransferNative transfer(0);
    transfer.SetCacheReader(cacher, 0, bytes.size());
    TransferObjectData(mesh, transfer);
    return transfer.EndReading() == bytes.size() && !transfer.HasError();
}

TEST_F(MeshColliderFixture, BakedTriangleBytesReadWithAMeshAreItsSharedTriangleMesh)
{
    // The bytes are baked from the quad raised to y = 2 and stored with a flat one, so a hit at distance 3
    // shows that the collider took the baked mesh rather than a cook of the stored vertices.
    Mesh& raised = MakeMesh();
    const Vector3f up[] = {Vector3f(-1, 2, -1), Vector3f(1, 2, -1), Vector3f(1, 2, 1), Vector3f(-1, 2, 1)};
    raised.SetPositions(up, 4);
    dynamic_array<uint8_t> baked(kMemTempAlloc);
    ASSERT_TRUE(BakeMeshToBytes(raised, false, false, false, baked));
    dynamic_array<uint8_t> plain = WriteMesh(MakeMesh(false, false));
    // The arrays close the mesh's record and are written empty: two zero counts.
    ASSERT_GE(plain.size(), 8u);
    ASSERT_EQ(std::vector<uint8_t>(plain.end() - 8, plain.end()), std::vector<uint8_t>(8, 0));

    struct Case
    {
        const char* name;
        size_t storedLength;
        // The ray starts at y = 5, so the baked quad at y = 2 is met at 3 and the stored flat one
        // at 5.
        float distance;
    } cases[] = {{"whole", baked.size(), 3.0f}, {"cut short", baked.size() / 2, 5.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        // Drops the last of the two zero counts, which belongs to the triangle bytes, and writes a
        // real length and data in its place. The count before it stays zero, so the mesh gets no
        // hull.
        bytes.assign(plain.begin(), plain.end() - 4);
        // The length matches the data really stored, even when cut short. The transfer itself then
        // reads without error, and it is the kit that refuses the incomplete mesh.
        const uint32_t length = uint32_t(c.storedLength);
        const uint8_t* lengthBytes = reinterpret_cast<const uint8_t*>(&length);
        bytes.insert(bytes.end(), lengthBytes, lengthBytes + 4);
        bytes.insert(bytes.end(), baked.begin(), baked.begin() + c.storedLength);
        // Pads with zeros to the next multiple of four, for example 13 bytes to 16. The reader
        // aligns after the array, and ReadMesh checks the exact size.
        bytes.resize_initialized((bytes.size() + 3) & ~size_t(3), 0);

        Mesh* read = Mesh::CreateFromCode();
        meshes.push_back(read);
        LogCapture log;
        ASSERT_TRUE(ReadMesh(bytes, *read));
        EXPECT_FALSE(read->IsReadable());
        void* held = read->GetCollisionMeshCache().GetHeldTriangleMesh();
        EXPECT_EQ(held != nullptr, c.storedLength == baked.size());
        EXPECT_EQ(read->GetCollisionMeshCache().GetHeldConvexMesh(), nullptr) << "an empty array gives none";
        bool reported = false;
        for (const LogCapture::Entry& entry : log.Entries())
            reported |= entry.message.find("not a valid triangle mesh") != std::string::npos;
        // The log must complain exactly when the slot stayed empty, so a good mesh stays silent
        // and a damaged one does not pass unnoticed.
        EXPECT_EQ(reported, held == nullptr);

        // A damaged array leaves the slot empty: the collider cooks the stored vertices.
        MeshCollider& collider = AddCollider(MakeObject(), *read);
        ASSERT_TRUE(collider.HasShape());
        // True in both cases: a cook made from the stored vertices is also kept with the mesh, not
        // with the collider.
        EXPECT_TRUE(collider.UsesSharedKitMesh());
        if (held != nullptr)
            EXPECT_EQ(TriangleGeometry(collider).triangleMesh, held);
        RaycastHit hit;
        ASSERT_TRUE(collider.Raycast(PhysicsRay{Vector3f(0.5f, 5, -0.5f), Vector3f(0, -1, 0)}, hit, 10.0f));
        EXPECT_FLOAT_EQ(hit.distance, c.distance);

        // Written again, the mesh stores no bytes of its cooked meshes.
        EXPECT_EQ(WriteMesh(*read).size(), plain.size());
    }
}

TEST(MeshColliderStream, GrowsByTwiceALargeWriteAndNeverReadsPastTheEnd)
{
    MemoryStream stream(kMemTempAlloc);
    std::vector<uint8_t> data(5000, 7);
    EXPECT_EQ(stream.write(data.data(), 5000), 5000u);
    // A write that does not fit grows the buffer to twice the size of the write, here 2 * 5000.
    // The next 10 bytes fit, so the capacity stays.
    EXPECT_EQ(stream.GetCapacity(), 10000u);
    EXPECT_EQ(stream.write(data.data(), 10), 10u);
    EXPECT_EQ(stream.GetCapacity(), 10000u);
    std::vector<uint8_t> out(8000, 0);
    // Reading has a position of its own and starts at the first byte. Asked for 8000 it gives the
    // 5010 written and leaves the rest of the target alone, as the zero at index 5010 shows. A
    // further read gives 0.
    EXPECT_EQ(stream.read(out.data(), 8000), 5010u);
    EXPECT_EQ(out[5009], 7);
    EXPECT_EQ(out[5010], 0);
    EXPECT_EQ(stream.read(out.data(), 8000), 0u);
}
} // namespace
