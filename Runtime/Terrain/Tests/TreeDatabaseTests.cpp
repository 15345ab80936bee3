/*
 * Exercises the tree database held by a terrain data object: dropping invalid tree instances, and
 * turning prototypes that name prefabs into prepared records. A typical test builds prefabs in
 * memory, registers their instance IDs as prototypes, calls RebuildPrototypes and then reads the
 * records and the captured log. Prototypes are only input, so a change to a prefab, a setting or
 * the level-of-detail group shows in the records after the next rebuild. The fixture owns
 * everything the tests create and tears it down in a fixed order. The level-of-detail lookup is
 * static state shared between tests, so it is reset after each one.
 */
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/Data/TerrainData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Prefabs of a transform, a mesh filter and a mesh renderer, as tree prototypes are.
class TreeDatabaseTest : public testing::Test
{
protected:
    void SetUp() override { m_Data = New<TerrainData>(); }
    void TearDown() override
    {
        // The lookup is set on the class, not on m_Data, so it would outlive this test and be
        // called by the next one's rebuild. s_Group may also point at a local of the finished test
        // body.
        TreeDatabase::SetLODGroupLookup(nullptr);
        s_Group = nullptr;
        // The data goes first, while the prefabs and source materials its records were built from
        // still exist. A test that destroys m_Data itself has to put a new one in its place.
        Object::DestroyAndFree(m_Data);
        for (GameObject* prefab : m_Prefabs)
            DestroyGameObjectHierarchy(*prefab);
        // Meshes and materials follow the prefabs whose filters and renderers name them, newest
        // first.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            Object::DestroyAndFree(*it);
    }
    template <class T>
    static T* New()
    {
        // The result belongs to the caller: nothing here records it, so it must be handed to
        // Keep's list, to a prefab or to m_Data.
        T* object = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
        object->ResetDefaults();
        return object;
    }
    template <class T>
    T* Keep()
    {
        T* object = New<T>();
        m_Objects.push_back(object);
        return object;
    }
    // A prefab whose mesh has the bounds and whose renderer has the materials (0 for a missing one).
    GameObject& NewPrefab(const char* name, const AABB& bounds, const std::vector<int32_t>& materials,
                          bool withMesh = true)
    {
        GameObject* prefab = New<GameObject>();
        prefab->SetName(name);
        m_Prefabs.push_back(prefab);
        prefab->AddComponentInternal(New<Transform>());
        MeshFilter* filter = New<MeshFilter>();
        prefab->AddComponentInternal(filter);
        MeshRenderer* renderer = New<MeshRenderer>();
        prefab->AddComponentInternal(renderer);
        if (withMesh)
        {
            // Only the mesh goes through Keep. The components are made with New and handed to the
            // prefab, so listing them in m_Objects as well would destroy them twice.
            Mesh* mesh = Keep<Mesh>();
            mesh->AssignBounds(bounds);
            filter->AssignMesh(mesh->GetInstanceID());
        }
        // The slot count is set before the slots are filled. An empty list gives a renderer with
        // no material slots, which differs from a slot holding ID 0.
        renderer->SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(materials[i], int(i));
        return *prefab;
    }
    int32_t NewMaterial() { return Keep<Material>()->GetInstanceID(); }
    void AddPrototype(int32_t prefab, float bendFactor = 1)
    {
        TreePrototype prototype;
        prototype.prefab.SetInstanceID(prefab);
        prototype.bendFactor = bendFactor;
        // This only appends to the source list; no record exists for the prototype until
        // RebuildPrototypes runs.
        Trees().GetTreePrototypes().push_back(prototype);
    }
    TreeDatabase& Trees() { return m_Data->GetTreeDatabase(); }
    static size_t CountMaterials()
    {
        // Counts every Material object alive, including ones made outside the test, so only
        // differences between two calls mean anything.
        dynamic_array<Object*> materials(kMemTempAlloc);
        Object::FindObjectsOfType(Material::GetClassTypeRecord(), materials);
        return materials.size();
    }
    static const LODGroupDescription* FindGroup(GameObject&) { return s_Group; }

    TerrainData* m_Data = nullptr;
    std::vector<GameObject*> m_Prefabs;
    std::vector<Object*> m_Objects;
    // Static because FindGroup has no fixture instance to read from; it returns this same group
    // for whichever prefab is asked about.
    static inline const LODGroupDescription* s_Group = nullptr;
};
} // namespace

// Positions are clamped into the terrain and trees of prototypes that do not exist go, each index said
// once in ascending order.
TEST_F(TreeDatabaseTest, InvalidTreesAreRemovedAndPositionsClamped)
{
    // Three prototypes make 0 to 2 the valid indices. Their prefab ID is 0, yet tree 1 is kept, so
    // the index range alone decides here.
    for (int i = 0; i < 3; ++i)
        AddPrototype(0);
    for (int32_t index : {5, 3, 5, 1, -2})
    {
        TreeInstance tree;
        tree.index = index;
        tree.position = Vector3f(1.5f, -0.2f, 0.5f);
        Trees().GetInstances().push_back(tree);
    }
    LogCapture log;
    Trees().RemoveInvalidTrees();
    ASSERT_EQ(1u, Trees().GetInstances().size());
    EXPECT_EQ(1, Trees().GetInstances()[0].index);
    EXPECT_EQ(Vector3f(1, 0, 0.5f), Trees().GetInstances()[0].position);
    ASSERT_EQ(2u, log.Entries().size()) << "a negative index goes unsaid";
    // The trees were added as 5, 3, 5, so finding 3 first and a single 5 shows both the sorting
    // and the merging of duplicates.
    EXPECT_NE(std::string::npos, log.Entries()[0].message.find("Tree removed: invalid prototype 3"));
    EXPECT_NE(std::string::npos, log.Entries()[1].message.find("Tree removed: invalid prototype 5"));
}

// A mesh tree's figures come from its mesh's unscaled bounds; its material copies are its own, destroyed
// when rebuilt and with the asset. A material whose shader has no billboard shader is said, per material,
// and the tree still draws as a mesh.
TEST_F(TreeDatabaseTest, MeshTreesAreMeasuredAndOwnTheirMaterialCopies)
{
    GameObject& oak =
        NewPrefab("Oak", AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 0.5f)), {NewMaterial(), NewMaterial()});
    oak.QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 3, 4));
    AddPrototype(oak.GetInstanceID(), 0.75f);
    // Taken after the prefab's two source materials exist, so later differences count only the
    // copies made by the database.
    const size_t before = CountMaterials();
    {
        LogCapture log;
        Trees().RebuildPrototypes();
        EXPECT_EQ(2, log.Count("The tree Oak must use the Nature/Soft Occlusion shader. Otherwise "
                               "billboarding/lighting will not work correctly."));
    }
    ASSERT_EQ(1u, Trees().GetPrototypes().size());
    const PreparedTreePrototype& oakRecord = Trees().GetPrototypes()[0];
    EXPECT_EQ(int32_t(PreparedTreePrototype::kMeshTree), oakRecord.kind);
    EXPECT_EQ(oak.GetInstanceID(), oakRecord.prefab);
    // The box is centre 2 plus or minus extent 2 in y, giving height 4 and top 4. The prefab's y
    // scale of 3 would have made it 12.
    EXPECT_FLOAT_EQ(4.0f, oakRecord.height);
    EXPECT_FLOAT_EQ(4.0f, oakRecord.top);
    EXPECT_FLOAT_EQ(1.9f, oakRecord.billboardWidth);
    // Billboard width over height: 1.9 / 4 = 0.475.
    EXPECT_FLOAT_EQ(0.475f, oakRecord.aspect);
    EXPECT_EQ(0.75f, oakRecord.bendFactor);
    EXPECT_EQ(Vector3f(2, 3, 4), oakRecord.prefabScale);
    // Unlike the height, these bounds do carry the scale (2, 3, 4): centre y is 2 * 3 = 6 and the
    // extents are (1 * 2, 2 * 3, 0.5 * 4).
    EXPECT_EQ(Vector3f(0, 6, 0), oakRecord.boundsCenter);
    EXPECT_EQ(Vector3f(2, 6, 2), oakRecord.boundsExtents);
    ASSERT_EQ(2u, oakRecord.meshMaterials.size());
    EXPECT_EQ(ColorRGBA(1, 1, 1, 1), oakRecord.colors[1]);
    EXPECT_EQ(1.0f, oakRecord.halfOverCutoff[0]);
    EXPECT_EQ(61u, oakRecord.meshMaterials[0]->GetHideFlags());
    EXPECT_EQ(before + 4, CountMaterials()) << "a mesh and a billboard copy of each material";

    // Rebuilt, the old copies go; data placed without prefab scales keeps unit scale.
    Trees().SetIgnorePrefabScale(true);
    {
        LogCapture quiet;
        Trees().RebuildPrototypes();
    }
    EXPECT_EQ(before + 4, CountMaterials());
    // The record is fetched again because the rebuild may have replaced the one oakRecord refers
    // to.
    EXPECT_EQ(Vector3f(1, 1, 1), Trees().GetPrototypes()[0].prefabScale);
    EXPECT_EQ(Vector3f(1, 2, 0.5f), Trees().GetPrototypes()[0].boundsExtents);
    Object::DestroyAndFree(m_Data);
    m_Data = nullptr;
    EXPECT_EQ(before, CountMaterials());
    // TearDown destroys m_Data, so it needs a live object again.
    m_Data = New<TerrainData>();
}

// Every way a prefab fails to be a tree is said with the prefab's name and leaves the record unusable;
// a missing prefab is an error of the terrain data. A flat mesh still gets a usable aspect.
TEST_F(TreeDatabaseTest, UnusablePrefabsAreSaidAndLeftUnusable)
{
    const AABB box(Vector3f(0, 1, 0), Vector3f(1, 1, 1));
    AddPrototype(NewPrefab("Bare", box, {NewMaterial()}, false).GetInstanceID());
    AddPrototype(NewPrefab("Plain", box, {}).GetInstanceID());
    AddPrototype(NewPrefab("Patchy", box, {NewMaterial(), 0}).GetInstanceID());
    // An ID meant to match no object, as opposed to a prefab that exists but lacks something.
    AddPrototype(987654);
    AddPrototype(
        NewPrefab("Flat", AABB(Vector3f(0, 0, 0), Vector3f(1, 0, 1)), {NewMaterial()}).GetInstanceID());
    LogCapture log;
    Trees().RebuildPrototypes();
    EXPECT_TRUE(log.Contains(
        "The tree Bare couldn't be instanced because the prefab contains no valid mesh renderer.",
        kLogModeWarning));
    EXPECT_TRUE(
        log.Contains("The tree Plain couldn't be instanced because it has no material.", kLogModeWarning));
    EXPECT_TRUE(log.Contains("The tree Patchy couldn't be instanced because one of the materials is missing.",
                             kLogModeWarning));
    EXPECT_TRUE(log.Contains("A tree couldn't be loaded because the prefab is missing.", kLogModeError));
    const dynamic_array<PreparedTreePrototype>& records = Trees().GetPrototypes();
    // Failed prototypes keep their slot, so a record's position still equals its prototype's index
    // and Flat is found at 4.
    ASSERT_EQ(5u, records.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(int32_t(PreparedTreePrototype::kUnusable), records[size_t(i)].kind) << i;
    EXPECT_EQ(int32_t(PreparedTreePrototype::kMeshTree), records[4].kind);
    // Width over height would divide by zero here, so the aspect falls back to 1.
    EXPECT_EQ(1.0f, records[4].aspect) << "a tree of no height";
}

// With a level-of-detail group the tree is of the second kind, bounded by its levels' renderers; a level
// holding another kind of renderer, or renderers without bounds, leave it unusable.
TEST_F(TreeDatabaseTest, TreesWithALevelOfDetailGroup)
{
    const AABB box(Vector3f(0, 1, 0), Vector3f(1, 1, 1));
    GameObject& pine = NewPrefab("Pine", box, {NewMaterial()});
    MeshRenderer* renderer = pine.QueryComponent<MeshRenderer>();
    const int32_t renderers[] = {renderer->GetInstanceID()};
    const int32_t strangers[] = {pine.QueryComponent<MeshFilter>()->GetInstanceID()};
    LODGroupLevel levels[1];
    levels[0].rendererCount = 1;
    levels[0].renderers = renderers;
    LODGroupDescription group;
    group.instanceID = 4242;
    // The group points at the levels array, so the later edits to levels[0] reach the next rebuild
    // without registering the group again.
    group.levels = levels;
    group.levelCount = 1;
    group.transform = pine.QueryComponent<Transform>();
    s_Group = &group;
    TreeDatabase::SetLODGroupLookup(&FindGroup);
    AddPrototype(pine.GetInstanceID());
    Trees().RebuildPrototypes();
    const PreparedTreePrototype& record = Trees().GetPrototypes()[0];
    EXPECT_EQ(int32_t(PreparedTreePrototype::kLODTree), record.kind);
    EXPECT_EQ(4242, record.lodGroup);
    EXPECT_EQ(0, record.billboardRenderer);
    EXPECT_EQ(Vector3f(0, 1, 0), record.boundsCenter);
    EXPECT_EQ(Vector3f(1, 1, 1), record.boundsExtents);
    // AddPrototype passed a bend factor of 1, but a tree of this kind does not take it over.
    EXPECT_EQ(0.0f, record.bendFactor);
    EXPECT_TRUE(record.meshMaterials.empty());

    levels[0].renderers = strangers;
    // One capture spans both rebuilds below; the two expected messages differ, so neither can
    // stand in for the other.
    LogCapture log;
    Trees().RebuildPrototypes();
    EXPECT_TRUE(
        log.Contains("The tree Pine couldn't be instanced because one of its LODs contains renderer of type "
                     "other than MeshRenderer and BillboardRenderer.",
                     kLogModeWarning));
    EXPECT_EQ(int32_t(PreparedTreePrototype::kUnusable), Trees().GetPrototypes()[0].kind);

    // With a count of zero the level offers no renderer at all, so the failure moves from the
    // renderer's type to the missing bounds.
    levels[0].rendererCount = 0;
    Trees().RebuildPrototypes();
    EXPECT_TRUE(log.Contains("The tree Pine couldn't be instanced because bounds could not be determined.",
                             kLogModeWarning));
    EXPECT_EQ(int32_t(PreparedTreePrototype::kUnusable), Trees().GetPrototypes()[0].kind);
}
