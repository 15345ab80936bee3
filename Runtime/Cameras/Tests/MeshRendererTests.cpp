/*
 * Checks how a mesh renderer is linked to its mesh, how its local and world boxes follow from that
 * mesh and a transform, and how stored fields are read back. The fixture holds one game object and
 * up to two meshes; tests add components to the object, hand over a mesh through a filter or
 * directly, then compare cached pointers, the mesh's user list and the boxes. World boxes are
 * reached in two ways: by running the bounds job on one transform, or through an update manager
 * that watches the renderer. Many expected boxes come from one mesh with center (10, 0, 0) and
 * extent (11, 2, 3), shifted along x.
 */
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Tests/RendererServicesScope.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The unchecked cast holds because the type record asked for is T's own. The caller gets a raw
// pointer and has to destroy the object.
template <typename T>
T* MakeObject()
{
    return static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}

// A mesh of three sub-meshes with boxes around x = 0, 10 and 20.
Mesh* MakeMesh()
{
    Mesh* mesh = Mesh::CreateFromCode();
    mesh->ReshapeVerticesDefault(3, 1);
    MeshGeometry& geometry = mesh->GetWritableGeometry();
    // The extent is a half size, so the sub-meshes cover x from -1 to 1, 9 to 11 and 19 to 21.
    geometry.subMeshes.resize_initialized(3, SubMesh());
    for (int i = 0; i < 3; ++i)
        geometry.subMeshes[size_t(i)].localAABB = AABB(Vector3f(10.0f * i, 0, 0), Vector3f(1, 2, 3));
    // Assigned by hand to match the union of the sub-meshes: x from -1 to 21 gives center 10 and
    // extent 11.
    mesh->AssignBounds(AABB(Vector3f(10, 0, 0), Vector3f(11, 2, 3)));
    return mesh;
}

// Owns what a test leaves in its three pointers. Anything else a test creates, such as a second
// game object, it has to destroy itself.
class MeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = MakeObject<GameObject>();
        mesh = MakeMesh();
    }
    void TearDown() override
    {
        // The host goes before the meshes, so its renderers are gone by the time the meshes they
        // point at are freed.
        if (host != nullptr)
            DestroyObjectImmediateChecked(host, true);
        // A test that frees one of these meshes itself must null the member, or it would be freed
        // a second time here.
        for (Mesh* m : {mesh, other})
            if (m != nullptr)
                Object::DestroyAndFree(m);
    }
    MeshFilter* AddFilter()
    {
        return static_cast<MeshFilter*>(AddComponent(*host, MeshFilter::GetClassTypeRecord()));
    }
    MeshRenderer* AddRenderer()
    {
        return static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
    }
    // The mesh renderers' bounds functions under the given type.
    static void RegisterMeshBounds(RendererUpdateManager& manager, int type)
    {
        // The functions are the same whatever the type, so two types registered through here look
        // identical to the manager.
        manager.RegisterRendererType(type, &MeshRenderer::UpdateWorldBounds, &CreateRendererBoundsJobData,
                                     &CreateSingleRendererBoundsJobData, &FreeRendererBoundsJobData);
    }
    // The mesh renderers' bounds job run for one transform.
    static void UpdateBounds(Transform& transform, int32_t frame)
    {
        // Runs the job by hand on a list of one, with no manager involved. The frame number ends
        // up as the renderer's frame stamp, so a test chooses between a new frame and the same
        // frame by this number alone.
        const TransformRef changed[] = {transform.GetTransformAccess()};
        RendererBoundsJobData data{nullptr, frame};
        MeshRenderer::UpdateWorldBounds(&data, 0, changed, 1);
    }
    // Uses non-fatal checks, so one run reports every axis that differs, with the axis index from
    // 0 to 2 in the message.
    static void ExpectBox(const AABB& box, Vector3f center, Vector3f extent)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FLOAT_EQ(box.m_Center[axis], center[axis]) << axis;
            EXPECT_FLOAT_EQ(box.m_Extent[axis], extent[axis]) << axis;
        }
    }

    GameObject* host = nullptr;
    Mesh* mesh = nullptr;
    // A second mesh, made by the test or taken from a filter. It stays null in tests that need
    // only one.
    Mesh* other = nullptr;
};
} // namespace

TEST_F(MeshRendererTest, FilterHandsItsMeshToTheRendererInEitherOrder)
{
    MeshFilter* filter = AddFilter();
    ASSERT_NE(filter, nullptr);
    filter->AssignMesh(mesh->GetInstanceID());
    // The filter already has its mesh here, so the link has to come from adding the renderer.
    MeshRenderer* renderer = AddRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
    EXPECT_EQ(renderer->GetSharedMesh(), mesh->GetInstanceID());
    // Filter and renderer both refer to the mesh, yet there is one entry: the renderer is the
    // user, the filter is not counted.
    EXPECT_EQ(mesh->GetUsers().entries.size(), 1u);
    ExpectBox(renderer->GetLocalAABB(), Vector3f(10, 0, 0), Vector3f(11, 2, 3));

    // A new mesh moves the link; the old mesh has no user left.
    other = MakeMesh();
    filter->AssignMesh(other->GetInstanceID());
    EXPECT_EQ(renderer->GetCachedMesh(), other);
    // Were the old entry kept, bounds changes of the old mesh would still be sent to this
    // renderer.
    EXPECT_TRUE(mesh->GetUsers().entries.empty());
    EXPECT_EQ(other->GetUsers().entries.size(), 1u);

    // Destroying the filter leaves the renderer with nothing.
    DestroyObjectImmediateChecked(filter, true);
    // The ID is cleared as well as the pointer. That differs from a deleted mesh, where the
    // renderer keeps the ID and can resolve it again.
    EXPECT_EQ(renderer->GetSharedMesh(), 0);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_TRUE(other->GetUsers().entries.empty());
    ExpectBox(renderer->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(0, 0, 0));

    // The renderer first, then the filter.
    MeshFilter* second = AddFilter();
    // The renderer exists already, so this time the assignment itself has to push the mesh to it.
    second->AssignMesh(mesh->GetInstanceID());
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
}

// No filter takes part: the renderer gets both meshes directly and is listed as a user by each of
// them.
TEST_F(MeshRendererTest, DeletedMeshesClearBothPointersUntilResolvedAgain)
{
    MeshRenderer* renderer = AddRenderer();
    other = MakeMesh();
    renderer->SetAdditionalVertexStreams(other->GetInstanceID());
    renderer->AssignCachedMesh(mesh->GetInstanceID());
    EXPECT_EQ(renderer->GetAdditionalVertexStreamsMesh(), other);
    EXPECT_EQ(other->GetUsers().entries.size(), 1u);

    Object::DestroyAndFree(other);
    // Nulled at once, so that TearDown does not free the mesh again.
    other = nullptr;
    // Losing the vertex stream mesh drops the main pointer too, though the main mesh still exists.
    // The kept ID is what the later resolve works from.
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer->GetAdditionalVertexStreamsMesh(), nullptr);
    EXPECT_EQ(renderer->GetSharedMesh(), mesh->GetInstanceID());
    ExpectBox(renderer->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // The main mesh is still there: the next resolve finds it.
    renderer->UpdateCachedMesh();
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
    // Resolving again must not list the renderer twice.
    EXPECT_EQ(mesh->GetUsers().entries.size(), 1u);

    // A bounds change reaches the renderer through the mesh's users.
    mesh->AssignBounds(AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)));
    ExpectBox(renderer->GetLocalAABB(), Vector3f(1, 1, 1), Vector3f(1, 1, 1));
}

// Asking a filter for its own mesh copies the shared one once; the copy then reaches the renderer, and
// the shared mesh loses its user.
TEST_F(MeshRendererTest, TheInstantiatedMeshIsTheFiltersOwnCopy)
{
    // Named before the copy is made, because the copy's name is built from it: "Quad" becomes
    // "Quad Instance".
    mesh->SetName("Quad");
    MeshFilter* filter = AddFilter();
    filter->AssignMesh(mesh->GetInstanceID());
    MeshRenderer* renderer = AddRenderer();

    // Kept in the fixture's second pointer so that TearDown frees the copy.
    other = filter->GetInstantiatedMesh();
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, mesh);
    EXPECT_STREQ(other->GetName(), "Quad Instance");
    EXPECT_EQ(other->GetOwnerFilterID(), filter->GetInstanceID());
    EXPECT_EQ(other->GetVertexCount(), mesh->GetVertexCount());
    EXPECT_EQ(filter->GetSharedMesh(), other->GetInstanceID());
    EXPECT_EQ(renderer->GetCachedMesh(), other);
    EXPECT_TRUE(mesh->GetUsers().entries.empty());
    // Asked again: the same copy, nothing new.
    EXPECT_EQ(filter->GetInstantiatedMesh(), other);

    // Without a mesh the filter gets an empty one named after it.
    host->SetName("Host");
    // Detaches the copy, so the next request finds nothing to copy from.
    filter->AssignMesh(0);
    Mesh* fresh = filter->GetInstantiatedMesh();
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->GetName(), "Host");
    EXPECT_EQ(fresh->GetVertexCount(), 0u);
    EXPECT_EQ(renderer->GetCachedMesh(), fresh);
    // The empty mesh is held by a local only. It is unlinked first and then freed by hand, so
    // neither filter nor renderer is left pointing at it.
    filter->AssignMesh(0);
    Object::DestroyAndFree(fresh);
}

// The cases share one renderer and run in order. The last one expects no message only because the
// case before it has already caused the single one.
TEST_F(MeshRendererTest, StaticBatchRangesTakeTheUnionOfTheirSubMeshes)
{
    MeshRenderer* renderer = AddRenderer();
    struct Case
    {
        // The range as sub-mesh index and count, the local box it should give, and the number of
        // log entries expected.
        uint16_t first, count;
        Vector3f center, extent;
        size_t errors;
    };
    // A count of 0 means no range and gives the whole mesh's box. {1, 2} covers x from 9 to 21, so
    // center 15 and extent 6. {2, 5} is cut to sub-mesh 2 alone, x from 19 to 21.
    const Case cases[] = {
        {0, 0, Vector3f(10, 0, 0), Vector3f(11, 2, 3), 0},
        {1, 1, Vector3f(10, 0, 0), Vector3f(1, 2, 3), 0},
        {0, 3, Vector3f(10, 0, 0), Vector3f(11, 2, 3), 0},
        {1, 2, Vector3f(15, 0, 0), Vector3f(6, 2, 3), 0},
        // Past the sub-meshes: cut to them, said once.
        {2, 5, Vector3f(20, 0, 0), Vector3f(1, 2, 3), 1},
        {1, 9, Vector3f(15, 0, 0), Vector3f(6, 2, 3), 0},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so the entries counted are that case's own.
        LogCapture log;
        // The range goes in before the mesh, since assigning the mesh is what works out the box.
        // That holds even when the same mesh is assigned again, as from the second case on.
        renderer->SetStaticBatchInfo({c.first, c.count});
        renderer->AssignCachedMesh(mesh->GetInstanceID());
        ExpectBox(renderer->GetLocalAABB(), c.center, c.extent);
        EXPECT_EQ(log.Entries().size(), c.errors) << c.first << " " << c.count;
        EXPECT_EQ(renderer->GetStaticBatchMeshID(), c.count != 0 ? mesh->GetInstanceID() : 0);
    }
    // Another mesh clears the range.
    other = MakeMesh();
    // The range {1, 9} of the last case is still set at this point. It belongs to the first mesh,
    // so a different one drops it.
    renderer->AssignCachedMesh(other->GetInstanceID());
    EXPECT_FALSE(renderer->IsStaticallyBatched());
}

TEST_F(MeshRendererTest, WorldBoundsKeepThePreviousMatrixOfTheLastFrame)
{
    Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
    ASSERT_NE(transform, nullptr);
    MeshRenderer* renderer = AddRenderer();
    renderer->AssignCachedMesh(mesh->GetInstanceID());
    transform->SetPosition(Vector3f(1, 0, 0));
    UpdateBounds(*transform, 7);
    // Refers to the renderer's own record, so the later checks see each update without asking
    // again.
    const RendererTransformInfo& info = renderer->GetTransformInfo();
    // The first update has no earlier matrix to keep, so previous and current are both the new
    // one.
    EXPECT_EQ(info.previousWorldMatrix.Get(0, 3), 1);
    EXPECT_EQ(info.worldMatrix.Get(0, 3), 1);
    // The mesh's center 10 plus the position 1; a move leaves the extent alone.
    ExpectBox(renderer->GetWorldAABB(), Vector3f(11, 0, 0), Vector3f(11, 2, 3));

    transform->SetPosition(Vector3f(2, 0, 0));
    UpdateBounds(*transform, 8);
    // Frame 8 differs from the stamp 7, so the matrix of frame 7, at x = 1, becomes the previous
    // one.
    EXPECT_EQ(info.previousWorldMatrix.Get(0, 3), 1);
    transform->SetPosition(Vector3f(3, 0, 0));
    UpdateBounds(*transform, 8);
    // A second update in frame 8 replaces only the current matrix. Were the previous one moved on
    // again, it would hold 2, a position from within this same frame.
    EXPECT_EQ(info.previousWorldMatrix.Get(0, 3), 1);
    EXPECT_EQ(info.worldMatrix.Get(0, 3), 3);
    EXPECT_EQ(info.frameStamp, 8);
}

// The update manager recomputes the bounds of renderers whose transforms moved, in batches or for one
// renderer, keeping last frame's matrix as the previous one.
TEST_F(MeshRendererTest, UpdateManagerFollowsMovedTransforms)
{
    RendererServicesScope services;
    {
        // The inner block ends the manager's life while the services it relies on still exist.
        RendererUpdateManager manager;
        for (int type : {int(Renderer::kRendererMesh), int(Renderer::kRendererSkinnedMesh)})
            RegisterMeshBounds(manager, type);
        ASSERT_NE(manager.GetChangeSystem(Renderer::kRendererMesh), -1);
        // Identical functions share one change system.
        EXPECT_EQ(manager.GetChangeSystem(Renderer::kRendererSkinnedMesh),
                  manager.GetChangeSystem(Renderer::kRendererMesh));

        Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
        MeshRenderer* renderer = AddRenderer();
        renderer->AssignCachedMesh(mesh->GetInstanceID());
        transform->SetPosition(Vector3f(1, 0, 0));
        // The move came before the watch, yet the first update below still computes the bounds.
        manager.WatchRenderer(*renderer);
        const RendererTransformInfo& info = renderer->GetTransformInfo();
        manager.UpdateAllBounds(nullptr);
        EXPECT_EQ(info.worldMatrix.Get(0, 3), 1);
        EXPECT_EQ(info.previousWorldMatrix.Get(0, 3), 1);
        EXPECT_EQ(info.frameStamp, 0);
        ExpectBox(renderer->GetWorldAABB(), Vector3f(11, 0, 0), Vector3f(11, 2, 3));

        manager.AdvanceFrame();
        transform->SetPosition(Vector3f(2, 0, 0));
        manager.UpdateAllBounds(nullptr);
        EXPECT_EQ(info.worldMatrix.Get(0, 3), 2);
        EXPECT_EQ(info.previousWorldMatrix.Get(0, 3), 1);
        EXPECT_EQ(info.frameStamp, 1);

        // Nothing moved: nothing is recomputed, not even for one renderer asked directly.
        manager.AdvanceFrame();
        manager.UpdateAllBounds(nullptr);
        manager.UpdateRendererBounds(*renderer, nullptr);
        // The manager is at frame 2 by now; a stamp still at 1 shows that neither call recomputed
        // anything.
        EXPECT_EQ(info.frameStamp, 1);

        // Asked for directly after a move; a renderer outside the scene writes no scene box.
        AABB scene[1] = {AABB(Vector3f(-7, -7, -7), Vector3f(0, 0, 0))};
        transform->SetPosition(Vector3f(4, 0, 0));
        // The -7 in the scene box is a marker: it is still there afterwards if nothing was
        // written.
        manager.UpdateRendererBounds(*renderer, scene);
        EXPECT_EQ(info.worldMatrix.Get(0, 3), 4);
        // The last update was in frame 1 at x = 2, so that is the previous matrix, although frames
        // have advanced since.
        EXPECT_EQ(info.previousWorldMatrix.Get(0, 3), 2);
        EXPECT_EQ(info.frameStamp, 2);
        EXPECT_EQ(scene[0].m_Center.x, -7);

        // No longer watched: moves go unnoticed.
        manager.UnwatchRenderer(*renderer);
        manager.UpdateAllBounds(nullptr);
        manager.AdvanceFrame();
        transform->SetPosition(Vector3f(5, 0, 0));
        manager.UpdateAllBounds(nullptr);
        // The position is 5, but the matrix keeps the 4 of the last update made while the renderer
        // was watched.
        EXPECT_EQ(info.worldMatrix.Get(0, 3), 4);
    }
}

// A class initialised twice in one process registers its type again: the type keeps its change system,
// so renderers it already watches go on being followed and no system is left behind.
TEST_F(MeshRendererTest, UpdateManagerKeepsATypesChangeSystemWhenRegisteredAgain)
{
    RendererServicesScope services;
    int32_t system = -1;
    {
        RendererUpdateManager manager;
        RegisterMeshBounds(manager, Renderer::kRendererMesh);
        system = manager.GetChangeSystem(Renderer::kRendererMesh);
        ASSERT_NE(system, -1);

        Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
        MeshRenderer* renderer = AddRenderer();
        renderer->AssignCachedMesh(mesh->GetInstanceID());
        manager.WatchRenderer(*renderer);
        // Uses up the first update, so the box checked further down can only come from the move
        // after the second registration.
        manager.UpdateAllBounds(nullptr);

        RegisterMeshBounds(manager, Renderer::kRendererMesh);
        EXPECT_EQ(manager.GetChangeSystem(Renderer::kRendererMesh), system);
        transform->SetPosition(Vector3f(3, 0, 0));
        manager.UpdateAllBounds(nullptr);
        ExpectBox(renderer->GetWorldAABB(), Vector3f(13, 0, 0), Vector3f(11, 2, 3));
        manager.UnwatchRenderer(*renderer);
    }
    // The manager gave back everything it took: the next one gets the same system.
    RendererUpdateManager next;
    RegisterMeshBounds(next, Renderer::kRendererMesh);
    // A system still held by the first manager would make this registration get a different one.
    EXPECT_EQ(next.GetChangeSystem(Renderer::kRendererMesh), system);
}

// With every change system of the dispatch taken, a type gets none: nothing follows its renderers'
// moves, but asking one renderer for its bounds still computes them.
TEST_F(MeshRendererTest, UpdateManagerWithoutAChangeSystemStillUpdatesOneRenderer)
{
    RendererServicesScope services;
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    std::vector<TransformChangeDispatch::SystemHandle> taken;
    LogCapture log;
    for (;;)
    {
        // Takes systems until the dispatch answers -1, which leaves none for the manager below.
        TransformChangeDispatch::SystemHandle handle = dispatch.RegisterSystem(15);
        if (handle == -1)
            break;
        taken.push_back(handle);
    }
    // The failed registration that ended the loop may have logged the same message; clearing makes
    // sure the one checked below comes from the manager.
    log.Clear();
    {
        RendererUpdateManager manager;
        RegisterMeshBounds(manager, Renderer::kRendererMesh);
        EXPECT_EQ(manager.GetChangeSystem(Renderer::kRendererMesh), -1);
        EXPECT_TRUE(log.Contains("Only up to 32 systems are supported in TransformChangeDispatch"));

        Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
        MeshRenderer* renderer = AddRenderer();
        renderer->AssignCachedMesh(mesh->GetInstanceID());
        manager.WatchRenderer(*renderer);
        transform->SetPosition(Vector3f(6, 0, 0));
        manager.UpdateAllBounds(nullptr);
        // -1 is the stamp of a renderer whose bounds have not been updated yet.
        EXPECT_EQ(renderer->GetTransformInfo().frameStamp, -1) << "no batched update without a system";
        AABB scene[1] = {AABB(Vector3f(-7, -7, -7), Vector3f(0, 0, 0))};
        manager.UpdateRendererBounds(*renderer, scene);
        // Mesh center 10 plus position 6: the direct request works without a change system.
        ExpectBox(renderer->GetWorldAABB(), Vector3f(16, 0, 0), Vector3f(11, 2, 3));
        EXPECT_EQ(scene[0].m_Center.x, -7) << "a renderer outside the scene writes no scene box";
        manager.UnwatchRenderer(*renderer);
    }
    // The manager is gone, and the handles go back while the dispatch still exists.
    for (TransformChangeDispatch::SystemHandle& handle : taken)
        dispatch.UnregisterSystem(handle);
}

TEST(RendererBounds, TransformedBoxesTakeTheAbsoluteAxes)
{
    Matrix4x4f m;
    m.SetIdentity();
    // A quarter turn about z, scaled by 2 along the new y.
    m.Get(0, 0) = 0;
    m.Get(0, 1) = -2;
    m.Get(1, 0) = 1;
    m.Get(1, 1) = 0;
    m.Get(2, 3) = 5;
    // The matrix maps x to -2y, y to x, and z to z + 5, so the center (1, 0, 0) lands on (0, 1,
    // 5). Each extent sums a row's absolute values times the old extents: x is 2 * 2 = 4, where
    // the signed value would give -4. The translation does not enter the extent.
    const AABB box = TransformAABB(AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3)), m);
    EXPECT_FLOAT_EQ(box.m_Center.y, 1);
    EXPECT_FLOAT_EQ(box.m_Center.z, 5);
    EXPECT_FLOAT_EQ(box.m_Extent.x, 4);
    EXPECT_FLOAT_EQ(box.m_Extent.y, 1);
    EXPECT_FLOAT_EQ(box.m_Extent.z, 3);
}

namespace
{
// The filter's first layout.
struct OldFilter
{
    DECLARE_SERIALIZE_TYPE("MeshFilter")
    PPtr<GameObject> m_GameObject;
    // The member's name becomes the field name in the type tree, so renaming it would defeat the
    // test for the old name.
    PPtr<Mesh> m_LodMesh;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GameObject);
        TRANSFER(m_LodMesh);
    }
};

// The bytes carry values only, with no field names, so reading them by tree needs a tree built
// from the same layout. The write has to be completed before the bytes are used.
template <class T>
dynamic_array<uint8_t> WriteObject(T& object)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(cacher);
    object.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    return bytes;
}

// Runs the object's own transfer code with a transfer that records fields instead of values, which
// keeps the tree in step with what the object writes.
template <class T>
void BuildObjectTree(T& object, TypeTree& tree)
{
    TypeTreeBuildTransfer transfer(tree, 0);
    TransferObjectData(object, transfer);
}

// Fields are found through the stored tree rather than by the object's present layout, which is
// how data from an older layout can be read.
template <class T>
void ReadObjectByTree(T& object, const TypeTree& tree, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
    TransferObjectData(object, transfer);
    transfer.EndReading();
}
} // namespace

TEST_F(MeshRendererTest, StoredFieldsComeBackThroughEveryReader)
{
    MeshRenderer* written = AddRenderer();
    // Two slots without a material: the slot count has to survive even though both IDs are 0.
    const int32_t materials[] = {0, 0};
    written->SetMaterialInstanceIDs(materials, 2);
    // No mesh is assigned, so nothing cuts this range and it can be compared exactly after
    // reading.
    written->SetStaticBatchInfo({2, 3});
    dynamic_array<uint8_t> bytes = WriteObject(*written);
    TypeTree tree(kMemTypeTree);
    BuildObjectTree(*written, tree);
    for (const char* field :
         {"m_CastShadows", "m_Materials", "m_StaticBatchInfo", "m_SortingOrder", "m_AdditionalVertexStreams"})
        EXPECT_FALSE(tree.Root().FindPath(field).IsNull()) << field;

    // Read into a renderer of its own game object; the stored owner is the writer's.
    GameObject* second = MakeObject<GameObject>();
    MeshRenderer* byTree =
        static_cast<MeshRenderer*>(AddComponent(*second, MeshRenderer::GetClassTypeRecord()));
    ASSERT_NE(byTree, nullptr);
    ReadObjectByTree(*byTree, tree, bytes);
    EXPECT_EQ(byTree->GetMaterialCount(), 2);
    EXPECT_EQ(byTree->GetStaticBatchInfo().firstSubMesh, 2);
    EXPECT_EQ(byTree->GetStaticBatchInfo().subMeshCount, 3);
    // This game object is not the fixture's, so the test destroys it together with its renderer.
    DestroyObjectImmediateChecked(second, true);
}

// The filter's mesh was once stored as "m_LodMesh".
TEST_F(MeshRendererTest, FilterReadsItsMeshUnderTheOldName)
{
    OldFilter old;
    old.m_LodMesh = PPtr<Mesh>(mesh);
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(old, tree, 0);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    {
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(cacher);
        // The old layout is a plain struct without the virtual transfer call of an object, so it
        // is written as the root value directly.
        transfer.Transfer(old, "Base");
        transfer.CompleteWriting();
    }
    MeshFilter* filter = AddFilter();
    // The tree knows the field only by its old name; the filter's own transfer has to take the
    // mesh from there.
    ReadObjectByTree(*filter, tree, bytes);
    EXPECT_EQ(filter->GetSharedMesh(), mesh->GetInstanceID());
}

TEST_F(MeshRendererTest, LocalRendererBoundsAreTheBoundsInTheRenderTransformsSpace)
{
    // Filled with nines so that the zero box below proves the function wrote its result even while
    // returning false.
    AABB box(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    // No renderer: a zero box.
    EXPECT_FALSE(CalculateLocalRendererBounds(*host, box));
    EXPECT_EQ(box.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(box.m_Extent, Vector3f(0, 0, 0));

    Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
    MeshRenderer* renderer = AddRenderer();
    // Bounds of no size do not count.
    renderer->SetLocalAABB(AABB(Vector3f(1, 1, 1), Vector3f(0, 0, 0)));
    EXPECT_FALSE(CalculateLocalRendererBounds(*host, box));

    renderer->AssignCachedMesh(mesh->GetInstanceID());
    transform->SetPosition(Vector3f(4, 0, 0));
    transform->SetLocalScale(Vector3f(2, 2, 2));
    // Brings the world matrix and box up to date with the position and scale just set, before they
    // are asked for.
    UpdateBounds(*transform, 3);
    // The world matrix brought back by the transform's own inverse: the mesh's box as it is.
    ASSERT_TRUE(CalculateLocalRendererBounds(*host, box));
    // On x the world matrix gives 2 * 10 + 4 = 24 with extent 22; the inverse takes these back to
    // 10 and 11.
    ExpectBox(box, Vector3f(10, 0, 0), Vector3f(11, 2, 3));
}
