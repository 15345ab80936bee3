/*
 * Checks how level-of-detail groups find their renderers, how the registry's records follow a
 * group's transform and activation, and how billboards take part. Most tests build objects through
 * one fixture, which owns them and destroys them afterwards. Some fill a plain group description
 * by hand and call the free functions or a local registry; others add a real group component and
 * read the result back from the global registry and the scene's culling nodes. A group takes its
 * index when its object is activated, and index 0 stands for no group. Tests that change global
 * state, such as transform systems or the tree publisher, undo it before they end.
 */
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/LOD/LODGroup.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Cameras/LOD/LODGroupRenderers.h"
#include "Runtime/Cameras/Renderers/BillboardAsset.h"
#include "Runtime/Cameras/Renderers/BillboardRenderer.h"
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Cameras/Renderers/SceneRendererList.h"
#include "Runtime/Cameras/Tests/RendererServicesScope.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

// What the level-of-detail groups read of their renderers and transforms.
namespace
{
// Compares each component within 1e-4, since positions that went through scaling and parenting
// need not be bit-exact.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Owns what its helpers create. A test that destroys one of these objects itself must first take
// it out of the list, or it would be destroyed a second time at the end.
class LODGroupObjects : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Newest first, so a child made after its parent goes before it, and the shared mesh is
        // freed only once the filters that refer to it are gone.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyObjectImmediateChecked(*it, true);
        if (mesh != nullptr)
            Object::DestroyAndFree(mesh);
    }
    Transform* MakeTransform(const Vector3f& position)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        // Listed before any component is added, so the object is cleaned up even if the test stops
        // early. It is not activated here; tests that need it in the scene do that themselves.
        objects.push_back(host);
        Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
        transform->SetPosition(position);
        return transform;
    }
    // A mesh renderer around a unit box at its origin; without a mesh when asked.
    MeshRenderer* MakeRenderer(const Vector3f& position, bool withMesh = true)
    {
        // One mesh serves every renderer of a test and is made on first use, so tests without
        // renderers have none to free.
        if (mesh == nullptr)
        {
            mesh = Mesh::CreateFromCode();
            // The second vector is the extent from the centre: the box reaches from -1 to 1 on
            // each axis.
            mesh->AssignBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
        }
        GameObject& host = MakeTransform(position)->GetGameObject();
        MeshFilter* filter = static_cast<MeshFilter*>(AddComponent(host, MeshFilter::GetClassTypeRecord()));
        if (withMesh)
            filter->AssignMesh(mesh->GetInstanceID());
        // Only the renderer is returned; its game object is already in the list through
        // MakeTransform.
        return static_cast<MeshRenderer*>(AddComponent(host, MeshRenderer::GetClassTypeRecord()));
    }

    // Game objects still to be destroyed, in order of creation.
    std::vector<GameObject*> objects;
    Mesh* mesh = nullptr;
};
} // namespace

TEST_F(LODGroupObjects, ARenderersMaskHasABitForEveryLevelListingIt)
{
    MeshRenderer* near = MakeRenderer(Vector3f(0, 0, 0));
    MeshRenderer* shared = MakeRenderer(Vector3f(0, 0, 0));
    MeshRenderer* outsider = MakeRenderer(Vector3f(0, 0, 0));
    const int32_t level0[] = {near->GetInstanceID()};
    // The second entry, 77, belongs to none of the three renderers made here and must not disturb
    // the lookup.
    const int32_t level1[] = {shared->GetInstanceID(), 77};
    const int32_t level2[] = {shared->GetInstanceID()};
    // The third value is the number of IDs in the array given last, so it has to match that
    // array's length.
    const LODGroupLevel levels[3] = {
        {0.5f, 0, 1, false, level0}, {0.25f, 0, 2, false, level1}, {0.1f, 0, 1, false, level2}};
    LODGroupDescription group;
    group.levels = levels;
    group.levelCount = 3;
    group.lodGroupIndex = 12;

    // Bit i stands for level i: a renderer listed in levels 1 and 2 gets 0b110. One that no level
    // lists gets index 0 as well as an empty mask, not the group's 12.
    const struct
    {
        const Renderer* renderer;
        uint32_t index;
        uint8_t mask;
    } cases[] = {{near, 12, 0b001}, {shared, 12, 0b110}, {outsider, 0, 0}};
    for (const auto& c : cases)
    {
        // Starting from 99 shows that both outputs are written, also for the renderer outside the
        // group.
        uint32_t index = 99;
        uint8_t mask = 99;
        GetRendererLODMask(group, *c.renderer, index, mask);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(mask, c.mask);
    }
}

TEST_F(LODGroupObjects, GroupBoundsHoldEveryLevelsRenderersInTheGroupsSpace)
{
    Transform* groupTransform = MakeTransform(Vector3f(10, 0, 0));
    // With scale 2 at x = 10, the first renderer at x = 12 lands at (12 - 10) / 2 = 1 in the
    // group's space, and its extent of 1 shrinks to 0.5.
    groupTransform->SetLocalScale(Vector3f(2, 2, 2));
    MeshRenderer* first = MakeRenderer(Vector3f(12, 0, 0));
    MeshRenderer* second = MakeRenderer(Vector3f(10, 4, 0));
    MeshRenderer* meshless = MakeRenderer(Vector3f(100, 0, 0), false);
    const int32_t level0[] = {first->GetInstanceID(), 123456789};
    const int32_t level1[] = {second->GetInstanceID(), meshless->GetInstanceID()};
    const LODGroupLevel levels[2] = {{0.5f, 0, 2, false, level0}, {0.25f, 0, 2, false, level1}};
    LODGroupDescription group;
    group.transform = groupTransform;
    group.levels = levels;
    group.levelCount = 2;

    MinMaxAABB bounds;
    CalculateLODGroupBounds(bounds, group);
    // Boxes of half size 0.5 in the group's space around (1, 0, 0) and (0, 2, 0); the unknown ID and the
    // renderer without a mesh add nothing.
    ExpectNear(bounds.m_Min, Vector3f(-0.5f, -0.5f, -0.5f));
    // The first box gives the largest x, 1 + 0.5, and the second the largest y, 2 + 0.5. The
    // renderer without a mesh, at x = 100, would have stretched x to 45.5.
    ExpectNear(bounds.m_Max, Vector3f(1.5f, 2.5f, 0.5f));

    // The same bounds variable is passed again while it still holds the earlier box, so the call
    // has to reset it even when there are no levels.
    group.levelCount = 0;
    CalculateLODGroupBounds(bounds, group);
    EXPECT_TRUE(bounds.IsEmpty());
}

TEST_F(LODGroupObjects, MovedAndRescaledGroupsAreBroughtUpToDate)
{
    RendererServicesScope services;
    LODGroupRegistry registry;
    // Registered before the groups are added and unregistered at the end, while the local registry
    // still exists.
    registry.RegisterTransformSystems();
    Transform* parent = MakeTransform(Vector3f(0, 0, 0));
    Transform* followed = MakeTransform(Vector3f(0, 0, 0));
    followed->SetParent(parent, false);
    Transform* unfollowed = MakeTransform(Vector3f(0, 0, 0));
    const LODGroupLevel levels[2] = {{0.5f, 0, 1, false}, {0.25f, 0, 1, false}};
    LODGroupDescription group;
    group.transform = followed;
    group.localReferencePoint = Vector3f(1, 0, 0);
    group.size = 10.0f;
    group.levels = levels;
    group.levelCount = 2;
    // The copy shares the levels array and differs only in its transform.
    LODGroupDescription still = group;
    still.transform = unfollowed;
    // The third argument decides whether the registry follows the transform: true here, false for
    // the group that must stay put.
    const uint32_t index = registry.AddLODGroup(group, Vector3f(1, 0, 0), true, 10.0f);
    const uint32_t stillIndex = registry.AddLODGroup(still, Vector3f(1, 0, 0), false, 10.0f);
    // Takes up the changes made while setting up, so the checks below see the effect of the later
    // moves alone.
    registry.UpdateForTransformChanges();

    // Moving the parent moves the group through it; the size stays.
    parent->SetPosition(Vector3f(5, 0, 0));
    // This transform moves just as far, yet its record must keep the reference point (1, 0, 0) it
    // was added with.
    unfollowed->SetPosition(Vector3f(5, 0, 0));
    registry.UpdateForTransformChanges();
    ExpectNear(registry.GetRecord(index).worldReferencePoint, Vector3f(6, 0, 0));
    EXPECT_FLOAT_EQ(registry.GetRecord(index).worldSize, 10.0f);
    ExpectNear(registry.GetRecord(stillIndex).worldReferencePoint, Vector3f(1, 0, 0));

    // A mirrored scale counts by its size: the group grows three times, and so do its distances.
    followed->SetLocalScale(Vector3f(-3, 1, 2));
    registry.UpdateForTransformChanges();
    // The scale is the largest component by magnitude: of -3, 1 and 2 that is 3.
    EXPECT_FLOAT_EQ(GetLODGroupWorldScale(group), 3.0f);
    const LODGroupRegistry::Record& record = registry.GetRecord(index);
    // The reference point keeps the sign that the size drops: 5 + 1 * -3 = 2.
    ExpectNear(record.worldReferencePoint, Vector3f(2, 0, 0));
    EXPECT_FLOAT_EQ(record.worldSize, 30.0f);
    // Each distance is the world size over the level's height: 30 / 0.5 = 60 and 30 / 0.25 = 120.
    // The last level's is the largest.
    EXPECT_FLOAT_EQ(record.distances[0], 60.0f);
    EXPECT_FLOAT_EQ(record.distances[1], 120.0f);
    EXPECT_FLOAT_EQ(record.largestDistance, 120.0f);

    // Nothing moved since: the records stay as they are.
    registry.UpdateForTransformChanges();
    EXPECT_FLOAT_EQ(registry.GetRecord(index).worldSize, 30.0f);
    registry.UnregisterTransformSystems();
}

namespace
{
// The culling record of a renderer in the scene: (group index, level mask).
std::pair<uint32_t, uint8_t> LODDataOf(const Renderer& renderer)
{
    // Without a scene handle there is no node to index. The returned index of all ones differs
    // from the 0 of a renderer that is in the scene but in no group.
    if (renderer.GetSceneHandle() == -1)
        return {~0u, 0};
    const RendererCullNode& node = GetSceneRendererList().GetNodes()[renderer.GetSceneHandle()];
    // The group index shares its word with other flags, so it is masked out before it is compared.
    return {node.flags & RendererCullNode::kLODGroupIndexMask, node.lodMask};
}
} // namespace

// An active group is in the global registry and its renderers' culling records carry its index and
// their levels; a destroyed renderer leaves its cached renderers, and a deactivated group lets the rest
// go (its record no longer points at it) until it is active again.
TEST_F(LODGroupObjects, AnActiveGroupLinksItsRenderersUntilTheyOrItGo)
{
    RendererServicesScope services;
    MeshRenderer* near = MakeRenderer(Vector3f(0, 0, 0));
    MeshRenderer* far = MakeRenderer(Vector3f(0, 0, 0));
    near->GetGameObject().Activate();
    far->GetGameObject().Activate();
    ASSERT_NE(near->GetSceneHandle(), -1);
    Transform* host = MakeTransform(Vector3f(0, 0, 0));
    LODGroup* group = static_cast<LODGroup*>(AddComponent(host->GetGameObject(), LODGroup::GetClassTypeRecord()));
    LODLevel levels[2];
    levels[0].m_ScreenRelativeHeight = 0.5f;
    levels[0].m_Renderers.push_back(near->GetInstanceID());
    levels[1].m_ScreenRelativeHeight = 0.1f;
    levels[1].m_Renderers.push_back(far->GetInstanceID());
    // The near renderer is now in both levels, so its mask becomes 0b11, but it counts once among
    // the cached renderers: two in all, not three.
    levels[1].m_Renderers.push_back(near->GetInstanceID());
    group->SetLODs(levels, 2);
    EXPECT_EQ(group->GetLODGroupIndex(), 0u) << "inactive";

    host->GetGameObject().Activate();
    const uint32_t index = group->GetLODGroupIndex();
    ASSERT_NE(index, 0u);
    // The record points at the component's own description rather than at a copy.
    EXPECT_EQ(GetLODGroupRegistry().GetRecord(index).group, &group->GetDescription());
    EXPECT_EQ(GetLODGroupRegistry().GetRecord(index).lodCount, 2u);
    EXPECT_EQ(group->GetCachedRenderers().size(), 2u);
    EXPECT_EQ(near->GetLODGroup(), group);
    EXPECT_EQ(LODDataOf(*near), std::make_pair(index, uint8_t(0b11)));
    EXPECT_EQ(LODDataOf(*far), std::make_pair(index, uint8_t(0b10)));

    GameObject* nearObject = &near->GetGameObject();
    // The fixture must forget the object before the test destroys it.
    objects.erase(std::find(objects.begin(), objects.end(), nearObject));
    DestroyObjectImmediateChecked(nearObject, true);
    ASSERT_EQ(group->GetCachedRenderers().size(), 1u);
    EXPECT_EQ(group->GetCachedRenderers()[0], far);

    host->GetGameObject().Deactivate(0);
    EXPECT_EQ(group->GetLODGroupIndex(), 0u);
    EXPECT_EQ(far->GetLODGroup(), nullptr);
    // The renderer itself is still active and keeps its node; only the group data in it is
    // cleared.
    EXPECT_EQ(LODDataOf(*far), std::make_pair(0u, uint8_t(0)));
    EXPECT_EQ(GetLODGroupRegistry().GetRecord(index).group, nullptr);
    EXPECT_EQ(GetLODGroupRegistry().GetRecord(index).lodCount, 0u);

    host->GetGameObject().Activate();
    // The index is read afresh, as the group need not get its former one back.
    ASSERT_NE(group->GetLODGroupIndex(), 0u);
    EXPECT_EQ(LODDataOf(*far), std::make_pair(group->GetLODGroupIndex(), uint8_t(0b10)));
}

// A renderer that joins the scene after its group registered takes its level data as it is added.
TEST_F(LODGroupObjects, ARendererAddedLaterTakesItsGroupsData)
{
    RendererServicesScope services;
    MeshRenderer* late = MakeRenderer(Vector3f(0, 0, 0));
    Transform* host = MakeTransform(Vector3f(0, 0, 0));
    LODGroup* group = static_cast<LODGroup*>(AddComponent(host->GetGameObject(), LODGroup::GetClassTypeRecord()));
    LODLevel level;
    level.m_Renderers.push_back(late->GetInstanceID());
    group->SetLODs(&level, 1);
    host->GetGameObject().Activate();
    EXPECT_EQ(late->GetLODGroup(), group);
    // The link to the group exists before the renderer has a node, so the level data can only be
    // written when it joins the scene.
    EXPECT_EQ(late->GetSceneHandle(), -1);
    late->GetGameObject().Activate();
    EXPECT_EQ(LODDataOf(*late), std::make_pair(group->GetLODGroupIndex(), uint8_t(0b1)));

    // The group goes first: the renderer stays, in no group.
    GameObject* hostObject = &host->GetGameObject();
    objects.erase(std::find(objects.begin(), objects.end(), hostObject));
    DestroyObjectImmediateChecked(hostObject, true);
    EXPECT_EQ(late->GetLODGroup(), nullptr);
    EXPECT_EQ(LODDataOf(*late), std::make_pair(0u, uint8_t(0)));
}

// The registry follows an active group's transform: a move carries its reference point, a scale its size.
TEST_F(LODGroupObjects, AnActiveGroupsRecordFollowsItsTransform)
{
    RendererServicesScope services;
    LODGroupRegistry& registry = GetLODGroupRegistry();
    registry.RegisterTransformSystems();
    Transform* host = MakeTransform(Vector3f(0, 0, 0));
    LODGroup* group = static_cast<LODGroup*>(AddComponent(host->GetGameObject(), LODGroup::GetClassTypeRecord()));
    LODLevel level;
    level.m_ScreenRelativeHeight = 0.5f;
    // Levels, reference point and size are set before activation, so the first record already
    // holds them.
    group->SetLODs(&level, 1);
    group->SetLocalReferencePoint(Vector3f(1, 0, 0));
    group->SetSize(2.0f);
    host->GetGameObject().Activate();
    const uint32_t index = group->GetLODGroupIndex();
    ASSERT_NE(index, 0u);
    ExpectNear(registry.GetRecord(index).worldReferencePoint, Vector3f(1, 0, 0));
    EXPECT_FLOAT_EQ(registry.GetRecord(index).worldSize, 2.0f);

    host->SetPosition(Vector3f(5, 0, 0));
    UpdateLODGroupsForTransformChanges();
    ExpectNear(registry.GetRecord(index).worldReferencePoint, Vector3f(6, 0, 0));
    host->SetLocalScale(Vector3f(3, 1, 1));
    UpdateLODGroupsForTransformChanges();
    // 5 + 1 * 3 = 8 for the reference point, 2 * 3 = 6 for the size, and 6 / 0.5 = 12 for the
    // switch distance.
    ExpectNear(registry.GetRecord(index).worldReferencePoint, Vector3f(8, 0, 0));
    EXPECT_FLOAT_EQ(registry.GetRecord(index).worldSize, 6.0f);
    EXPECT_FLOAT_EQ(registry.GetRecord(index).distances[0], 12.0f);

    // Gone, the group is no longer followed: its record stays empty.
    GameObject* hostObject = &host->GetGameObject();
    objects.erase(std::find(objects.begin(), objects.end(), hostObject));
    DestroyObjectImmediateChecked(hostObject, true);
    // Run once more after the group is gone, to show that the update does not fill its old record
    // again.
    UpdateLODGroupsForTransformChanges();
    EXPECT_EQ(registry.GetRecord(index).group, nullptr);
    EXPECT_EQ(registry.GetRecord(index).lodCount, 0u);
    registry.UnregisterTransformSystems();
}

TEST(LODGroupProviders, SlotZeroIsTheGlobalRegistry)
{
    GameObject* host = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    AddComponent(*host, Transform::GetClassTypeRecord());
    Camera* camera = static_cast<Camera*>(AddComponent(*host, Camera::GetClassTypeRecord()));
    LODGroupRegistry* providers[kLODProviderSlotCount] = {};
    EXPECT_EQ(GetLODProviders(*camera, providers, 0), 1);
    EXPECT_EQ(providers[0], &GetLODGroupRegistry());
    EXPECT_EQ(GetLODProviders(*camera, providers, 1), 1);
    EXPECT_EQ(providers[0], &GetLODGroupRegistry());

    // The terrains' tree sets fill further slots; the count ends at the last filled one, and bit 0 of the
    // skip flags leaves them out.
    LODGroupRegistry trees(4);
    // A static can be used in the lambda without a capture, which a plain function pointer
    // requires.
    static LODGroupRegistry* s_Trees = nullptr;
    s_Trees = &trees;
    SetTreeLODProviderPublisher([](const Camera&, LODGroupRegistry** slots, int) { slots[3] = s_Trees; });
    // Only slot 3 is filled, so the count is 3 + 1 = 4 and the slots between stay null; callers
    // have to expect gaps.
    EXPECT_EQ(GetLODProviders(*camera, providers, 0), 4);
    EXPECT_EQ(providers[1], nullptr);
    EXPECT_EQ(providers[3], &trees);
    EXPECT_EQ(GetLODProviders(*camera, providers, 1), 1);
    // The array still held the trees from the call before, so this shows that unused slots are
    // cleared.
    EXPECT_EQ(providers[3], nullptr);
    // The publisher is global and hands out a pointer to the local registry, so it has to be
    // removed before the test returns.
    SetTreeLODProviderPublisher(nullptr);
    DestroyObjectImmediateChecked(host, true);
}

// A billboard renderer in a group adds its asset's upright box, placed by its transform; one whose asset
// is gone adds nothing.
TEST_F(LODGroupObjects, BillboardRenderersAddTheirAssetsBox)
{
    BillboardAsset* asset = static_cast<BillboardAsset*>(
        Object::CreateObjectOfType(BillboardAsset::GetClassTypeRecord(), 0, kMemBaseObject));
    const Vector4f image(0, 0, 1, 1);
    const Vector2f corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint16_t triangles[] = {0, 1, 2, 0, 2, 3};
    // Width 2, height 4 and bottom -1: the box spans -1 to 1 in x and z, and -1 to 3 in y. The
    // renderer at x = 3 shifts x to 2 to 4.
    asset->SetShape(2, 4, -1, &image, 1, corners, 4, triangles, 6);
    Transform* groupTransform = MakeTransform(Vector3f(0, 0, 0));
    GameObject& host = MakeTransform(Vector3f(3, 0, 0))->GetGameObject();
    BillboardRenderer* billboard =
        static_cast<BillboardRenderer*>(AddComponent(host, BillboardRenderer::GetClassTypeRecord()));
    billboard->SetBillboard(asset->GetInstanceID());
    EXPECT_EQ(billboard->GetMaterialCount(), 0) << "the asset's material draws it";
    const int32_t level[] = {billboard->GetInstanceID()};
    const LODGroupLevel levels[1] = {{0.1f, 0, 1, true, level}};
    LODGroupDescription group;
    group.transform = groupTransform;
    group.levels = levels;
    group.levelCount = 1;

    MinMaxAABB bounds;
    CalculateLODGroupBounds(bounds, group);
    ExpectNear(bounds.m_Min, Vector3f(2, -1, -1));
    ExpectNear(bounds.m_Max, Vector3f(4, 3, 1));

    // The asset is no game object, so the fixture does not free it. The renderer keeps the ID,
    // which now finds nothing.
    Object::DestroyAndFree(asset);
    CalculateLODGroupBounds(bounds, group);
    EXPECT_TRUE(bounds.IsEmpty());
}

// The asset's render data: the accessors, a block that drawing nodes keep through a reload, and a shape
// whose indices leave the vertices, which draws nothing.
TEST(BillboardAssetData, NodesKeepTheirBlockAndBadShapesDrawNothing)
{
    BillboardAsset* asset = static_cast<BillboardAsset*>(
        Object::CreateObjectOfType(BillboardAsset::GetClassTypeRecord(), 0, kMemBaseObject));
    const Vector4f image(0, 0, 1, 1);
    const Vector2f corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint16_t triangles[] = {0, 1, 2, 0, 2, 3};
    asset->SetShape(2, 4, -1, &image, 1, corners, 4, triangles, 6);
    const AABB box = BillboardAssetLocalBounds(*asset);
    EXPECT_EQ(box.m_Center, Vector3f(0, 1, 0));
    EXPECT_EQ(box.m_Extent, Vector3f(1, 2, 1));

    BillboardRenderData* held = BillboardAssetAcquireData(*asset);
    EXPECT_EQ(held, &asset->GetRenderData());
    // One reference is the asset's and one is the test's, standing in for a drawing node.
    EXPECT_EQ(held->GetRefCount(), 2);
    // Loading gives the asset a new block and drops its reference to the old one, which leaves the
    // test as the sole holder.
    asset->PostLoad(kPostLoadFromFile);
    EXPECT_NE(held, &asset->GetRenderData()) << "a reload does not change what a node draws";
    EXPECT_EQ(asset->GetRenderData().indices.size(), 6u);
    EXPECT_EQ(held->GetRefCount(), 1);
    held->Release();

    // Four vertices allow indices 0 to 3, so the 4 makes the whole shape invalid and no indices
    // are kept.
    const uint16_t outside[] = {0, 1, 4};
    asset->SetShape(2, 4, 0, &image, 1, corners, 4, outside, 3);
    EXPECT_TRUE(asset->GetRenderData().indices.empty());
    Object::DestroyAndFree(asset);
}
