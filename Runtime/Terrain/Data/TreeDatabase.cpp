/*
 * Turns each tree prototype's prefab into a prepared record that tree renderers can draw from, and
 * cleans up the placed trees. RebuildPrototypes throws away the old records, then prepares each
 * prefab either as a level-of-detail tree, when the registered lookup finds a group, or as a
 * single mesh with its own material copies. Records stay parallel to the prototypes, so a tree's
 * index selects both, and a prefab that fails keeps an unusable record in its place. The database
 * owns the material copies, which must be released before their records are dropped.
 */
#include "Runtime/Terrain/Data/TreeDatabase.h"

#include "Runtime/Cameras/LOD/LODGroupRenderers.h"
#include "Runtime/Cameras/Renderers/MeshFilter.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Data/TreeComponentLookups.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kPrototypeMaterialHideFlags = 61;
// Shared by all tree databases. While it is null, every prefab is prepared as a mesh tree.
TreeDatabase::LODGroupLookup s_LODGroupLookup = nullptr;

struct TreeProperties
{
    int32_t color = FastPropertyName::IDFromString("_Color");
    int32_t cutoff = FastPropertyName::IDFromString("_Cutoff");
    int32_t halfOverCutoff = FastPropertyName::IDFromString("_HalfOverCutoff");
    int32_t bendTree = FastPropertyName::IDFromString("_TerrainEngineBendTree");
};
const TreeProperties& Properties()
{
    // Built on the first call, so the property names are looked up once and not during static
    // initialisation.
    static const TreeProperties s_Properties;
    return s_Properties;
}

// The materials must all be there; said (with the prefab as context) when not.
bool CheckPrototypeMaterials(const Renderer& renderer, const GameObject& prefab)
{
    if (renderer.GetMaterialCount() == 0)
    {
        LogReport(kLogModeWarning, prefab.GetInstanceID(),
                  "The tree %s couldn't be instanced because it has no material.", prefab.GetName());
        return false;
    }
    // One bad slot rejects the whole tree. PrepareMeshTree relies on this when it casts each slot
    // to Material without testing it again.
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        const Object* material = Object::IDToPointer(renderer.GetMaterial(i));
        if (material == nullptr || !material->Is<Material>())
        {
            LogReport(kLogModeWarning, prefab.GetInstanceID(),
                      "The tree %s couldn't be instanced because one of the materials is missing.",
                      prefab.GetName());
            return false;
        }
    }
    return true;
}
} // namespace

PreparedTreePrototype::PreparedTreePrototype()
    : halfOverCutoff(kMemTerrain), meshMaterials(kMemTerrain), colors(kMemTerrain),
      billboardMaterials(kMemTerrain)
{
}

TreeDatabase::TreeDatabase(TerrainData* owner)
    : m_Owner(owner), m_TreePrototypes(kMemTerrain), m_TreeInstances(kMemTerrain),
      m_PreparedPrototypes(kMemTerrain)
{
}

TreeDatabase::~TreeDatabase()
{
    // After TerrainData::OnWillDestroy has released the copies, their slots are null and this
    // finds nothing left to destroy.
    ReleaseAllPrototypeMaterials();
}

void TreeDatabase::SetLODGroupLookup(LODGroupLookup lookup)
{
    s_LODGroupLookup = lookup;
}

const LODGroupDescription* TreeDatabase::FindLODGroup(GameObject& prefab)
{
    return s_LODGroupLookup != nullptr ? s_LODGroupLookup(prefab) : nullptr;
}

// Each slot is set to null once its copy is destroyed, so a second call on the same record does
// nothing. The lists keep their length, still one slot per material.
void TreeDatabase::DestroyMaterials(PreparedTreePrototype& record)
{
    for (dynamic_array<Material*>* list : {&record.meshMaterials, &record.billboardMaterials})
        for (Material*& material : *list)
            if (material != nullptr)
            {
                Object::DestroyAndFree(material);
                material = nullptr;
            }
}

void TreeDatabase::ReleaseAllPrototypeMaterials()
{
    for (PreparedTreePrototype& record : m_PreparedPrototypes)
        DestroyMaterials(record);
}

void TreeDatabase::RebuildPrototypes()
{
    // Must come before the records are cleared: they hold plain pointers, and dropping them would
    // leak the material copies.
    ReleaseAllPrototypeMaterials();
    m_PreparedPrototypes.clear_dealloc();
    // Every record starts as kUnusable, and one is made for each prototype even if its prefab is
    // missing, so that later indices do not shift.
    m_PreparedPrototypes.resize_initialized(m_TreePrototypes.size(), PreparedTreePrototype());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
    {
        Object* prefab = Object::IDToPointer(m_TreePrototypes[i].prefab.GetInstanceID());
        if (prefab != nullptr && prefab->Is<GameObject>())
            PreparePrototype(m_PreparedPrototypes[i], *static_cast<GameObject*>(prefab),
                             m_TreePrototypes[i].bendFactor);
        else
            LogReport(kLogModeError, m_Owner != nullptr ? m_Owner->GetInstanceID() : 0,
                      "A tree couldn't be loaded because the prefab is missing.");
    }
    // Sent even when some prototypes failed, since the old records and their materials are gone in
    // either case.
    if (m_Owner != nullptr)
        m_Owner->NotifyUsers(kTerrainChangedFlushAll);
}

// Fills one record: first the choice between group and single mesh, then the prefab scale applied
// to the bounds. On failure the record keeps its prefab ID and stays kUnusable.
void TreeDatabase::PreparePrototype(PreparedTreePrototype& record, GameObject& prefab, float bendFactor)
{
    record.kind = PreparedTreePrototype::kUnusable;
    record.prefab = prefab.GetInstanceID();
    const LODGroupDescription* group = s_LODGroupLookup != nullptr ? s_LODGroupLookup(prefab) : nullptr;
    const bool prepared = group != nullptr ? PrepareLODTree(record, prefab, *group)
                                           : PrepareMeshTree(record, prefab, bendFactor);
    if (!prepared)
        return;
    const Transform* transform = prefab.QueryComponent<Transform>();
    // Unit scale for old data keeps its trees at the size they were placed with. Otherwise the
    // prefab's world scale counts: a bounds centre at height 2 under a scale of 1.5 moves to 3.
    record.prefabScale =
        m_IgnorePrefabScale || transform == nullptr ? Vector3f(1, 1, 1) : transform->GetWorldScaleLossy();
    const Vector3f& scale = record.prefabScale;
    // Only the bounds are scaled here. The height, top and width that PrepareMeshTree measured for
    // billboards stay unscaled.
    record.boundsCenter = Vector3f(record.boundsCenter.x * scale.x, record.boundsCenter.y * scale.y,
                                   record.boundsCenter.z * scale.z);
    record.boundsExtents = Vector3f(record.boundsExtents.x * scale.x, record.boundsExtents.y * scale.y,
                                    record.boundsExtents.z * scale.z);
}

// Checks every renderer of every level before it writes to the record, so a rejected group leaves
// nothing half filled. It makes no material copies; the record only refers to the group and, if
// there is one, its billboard renderer.
bool TreeDatabase::PrepareLODTree(PreparedTreePrototype& record, GameObject& prefab,
                                  const LODGroupDescription& group)
{
    int32_t billboardRenderer = 0;
    for (uint32_t level = 0; level < group.levelCount; ++level)
    {
        const LODGroupLevel& lod = group.levels[level];
        // A level without a renderer list is passed over, whatever its count says.
        for (int32_t i = 0; i < lod.rendererCount && lod.renderers != nullptr; ++i)
        {
            const Object* object = Object::IDToPointer(lod.renderers[i]);
            if (object != nullptr && object->Is<MeshRenderer>())
            {
                if (!CheckPrototypeMaterials(*static_cast<const MeshRenderer*>(object), prefab))
                    return false;
                continue;
            }
            TreeBillboardRendererInfo billboard;
            const TreeComponentLookups& components = GetTreeComponentLookups();
            if (object != nullptr && components.billboardRenderer != nullptr &&
                components.billboardRenderer(lod.renderers[i], billboard))
            {
                // With three levels, a billboard in level 2 passes because 2 + 1 equals 3, while
                // one in level 1 rejects the tree.
                if (level + 1 != group.levelCount)
                {
                    LogReport(
                        kLogModeWarning, prefab.GetInstanceID(),
                        "The tree %s couldn't be instanced because billboard can only appear as the last "
                        "LOD.",
                        prefab.GetName());
                    return false;
                }
                // If the last level has several billboard renderers, the last one listed is kept.
                billboardRenderer = lod.renderers[i];
                continue;
            }
            // An ID that resolves to no object also ends here, and so does a billboard renderer
            // while no lookup for them is set.
            LogReport(
                kLogModeWarning, prefab.GetInstanceID(),
                "The tree %s couldn't be instanced because one of its LODs contains renderer of type other "
                "than MeshRenderer and BillboardRenderer.",
                prefab.GetName());
            return false;
        }
    }
    MinMaxAABB bounds;
    CalculateLODGroupBounds(bounds, group);
    // An empty box has no usable centre or extents, so the tree is turned down before they are
    // taken.
    if (bounds.IsEmpty())
    {
        LogReport(kLogModeWarning, prefab.GetInstanceID(),
                  "The tree %s couldn't be instanced because bounds could not be determined.",
                  prefab.GetName());
        return false;
    }
    record.boundsCenter = bounds.GetCenter();
    record.boundsExtents = bounds.GetExtent();
    record.kind = PreparedTreePrototype::kLODTree;
    record.lodGroup = group.instanceID;
    record.billboardRenderer = billboardRenderer;
    return true;
}

// Needs a MeshFilter whose mesh resolves and a Renderer with all its materials; these are checked
// before the record is changed. It then makes the material copies and measures the mesh for
// billboards.
bool TreeDatabase::PrepareMeshTree(PreparedTreePrototype& record, GameObject& prefab, float bendFactor)
{
    const MeshFilter* filter = prefab.QueryComponent<MeshFilter>();
    const Renderer* renderer = prefab.QueryComponent<Renderer>();
    const Object* meshObject = filter != nullptr ? Object::IDToPointer(filter->GetSharedMesh()) : nullptr;
    if (meshObject == nullptr || !meshObject->Is<Mesh>() || renderer == nullptr)
    {
        LogReport(kLogModeWarning, prefab.GetInstanceID(),
                  "The tree %s couldn't be instanced because the prefab contains no valid mesh renderer.",
                  prefab.GetName());
        return false;
    }
    if (!CheckPrototypeMaterials(*renderer, prefab))
        return false;
    const Mesh& mesh = *static_cast<const Mesh*>(meshObject);
    record.kind = PreparedTreePrototype::kMeshTree;
    record.mesh = mesh.GetInstanceID();
    const size_t count = size_t(renderer->GetMaterialCount());
    // The four lists run parallel, one entry per material slot. The material pointers must start
    // as null because CreateBillboardMaterial destroys whatever it finds in a slot.
    record.halfOverCutoff.resize_initialized(count, 1.0f);
    record.meshMaterials.resize_initialized(count, nullptr);
    record.colors.resize_initialized(count, ColorRGBA(1, 1, 1, 1));
    record.billboardMaterials.resize_initialized(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        Material* material = static_cast<Material*>(Object::IDToPointer(renderer->GetMaterial(int(i))));
        // A shader without a billboard version only brings a warning: the tree is still prepared
        // as a mesh tree.
        if (!CreateBillboardMaterial(record, int32_t(i), *material))
            LogReport(
                kLogModeWarning, prefab.GetInstanceID(),
                "The tree %s must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will "
                "not work correctly.",
                prefab.GetName());
    }
    const Vector3f center = mesh.GetBounds().m_Center, extents = mesh.GetBounds().m_Extent;
    record.boundsCenter = center;
    record.boundsExtents = extents;
    // In the mesh's own units: a centre at height 2 with a vertical extent of 3 gives a height of
    // 6 and a top of 5.
    record.height = 2 * extents.y;
    record.top = center.y + extents.y;
    // Takes the farthest horizontal reach from the pivot, not from the mesh centre, so an
    // off-centre mesh gets a wider billboard. With x centre 0.5 and extent 1, and z centre 0 and
    // extent 1, the reach is 1.5 and the width 2.85.
    record.billboardWidth =
        1.9f * std::max({std::fabs(center.x - extents.x), std::fabs(center.x + extents.x),
                         std::fabs(center.z - extents.z), std::fabs(center.z + extents.z)});
    // A flat prefab would make the imposter's aspect infinite or not a number.
    record.aspect = record.height > 0 ? record.billboardWidth / record.height : 1.0f;
    record.bendFactor = bendFactor;
    return true;
}

// Fills one slot of all four lists from the prefab's material, which itself is only read. Returns
// false when the shader names no billboard shader; both copies exist by then, and the billboard
// one keeps the shader it was copied with.
bool TreeDatabase::CreateBillboardMaterial(PreparedTreePrototype& record, int32_t index, Material& material)
{
    // An index outside the lists counts as success, so the caller gives no shader warning for it.
    if (index < 0 || size_t(index) >= record.meshMaterials.size())
        return true;
    const TreeProperties& names = Properties();
    record.colors[size_t(index)] =
        material.HasProperty(names.color) ? material.GetColor(names.color) : ColorRGBA(1, 1, 1, 1);
    // A cutoff of 0.25 gives 2 and one of 0.5 gives 1, the same value used for a material without
    // a cutoff.
    record.halfOverCutoff[size_t(index)] =
        material.HasProperty(names.cutoff) ? 0.5f / material.GetFloat(names.cutoff) : 1.0f;
    for (dynamic_array<Material*>* list : {&record.meshMaterials, &record.billboardMaterials})
    {
        Material*& slot = (*list)[size_t(index)];
        if (slot != nullptr)
            Object::DestroyAndFree(slot);
        // The mesh and the billboard each get their own copy, so the shader and values set below
        // touch neither the prefab's material nor the mesh copy.
        slot = Material::CreateMaterialCopy(material, kPrototypeMaterialHideFlags);
    }
    Shader* shader = material.GetShader();
    // A material without a shader asks the error shader instead; if that is missing too, no
    // billboard shader is found and the result is false.
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Shader* billboard =
        shader != nullptr ? shader->GetDependency(core::string("BillboardShader", kMemTempAlloc)) : nullptr;
    if (billboard == nullptr)
        return false;
    Material& copy = *record.billboardMaterials[size_t(index)];
    copy.SetShader(billboard);
    copy.SetColor(names.color, record.colors[size_t(index)]);
    copy.SetFloat(names.halfOverCutoff, record.halfOverCutoff[size_t(index)]);
    Matrix4x4f identity;
    identity.SetIdentity();
    // Starts the billboard copy with no bending.
    copy.SetMatrix(names.bendTree, identity);
    return true;
}

// Packs the valid trees to the front in one pass, keeping their order. With two prototypes, trees
// of index 0, 5, 1, -1, 5 become 0, 1, and only index 5 is reported, once.
void TreeDatabase::RemoveInvalidTrees()
{
    const int32_t prototypes = int32_t(m_TreePrototypes.size());
    dynamic_array<int32_t> invalid(kMemTempAlloc);
    size_t kept = 0;
    for (size_t i = 0; i < m_TreeInstances.size(); ++i)
    {
        TreeInstance& tree = m_TreeInstances[i];
        tree.position =
            Vector3f(std::clamp(tree.position.x, 0.0f, 1.0f), std::clamp(tree.position.y, 0.0f, 1.0f),
                     std::clamp(tree.position.z, 0.0f, 1.0f));
        if (tree.index < 0 || tree.index >= prototypes)
        {
            invalid.push_back(tree.index);
            continue;
        }
        // kept never passes i, so this overwrites only entries that have already been looked at.
        m_TreeInstances[kept++] = tree;
    }
    m_TreeInstances.resize_uninitialized(kept);
    // Sorting brings equal indices together, which std::unique needs to drop the repeats.
    std::sort(invalid.begin(), invalid.end());
    invalid.erase(std::unique(invalid.begin(), invalid.end()), invalid.end());
    // Trees with a negative index are removed without a message.
    for (int32_t index : invalid)
        if (index >= 0)
            LogReport(kLogModeError, m_Owner != nullptr ? m_Owner->GetInstanceID() : 0,
                      "Tree removed: invalid prototype %d", int(index));
}
