/*
 * Draws a terrain's trees: distant ones as billboards batched per leaf of a spatial tree, near
 * mesh trees one renderer each, and trees with level-of-detail groups through renderers handed to
 * the general culling. Render must come first in a frame: it rebuilds renderers if needed, culls
 * the spatial tree, issues the billboard meshes and fills the near list with its shader values.
 * CollectRenderers then appends that near list and the prepared level-of-detail nodes to the
 * caller's arrays. Renderers refer to trees by instance index, so a change of the instances has to
 * go through RebuildSpatialTree, which also requests new renderers. Without a usable prototype the
 * database pointer stays null and both calls do next to nothing.
 */
#include "Runtime/Terrain/Trees/TerrainTreeRenderer.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Cameras/Renderers/BillboardRenderData.h"
#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Terrain/Data/TreeDatabase.h"
#include "Runtime/Terrain/Trees/NearTreeValues.h"
#include "Runtime/Terrain/Trees/TreeBillboards.h"
#include "Runtime/Terrain/Trees/TreeCullNode.h"
#include "Runtime/Terrain/Trees/TreeImposter.h"
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"
#include "Runtime/Terrain/Wind/TreeWindRegistry.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <algorithm>
#include <cmath>

namespace
{
const uint32_t kRuntimeHideFlags = 61;
const int32_t kLinearColorSpace = 1;
const uint8_t kNoLODSlot = 0xFF;

// Provider slots of the culling's level-of-detail choices: 0 is the scene's, the others go to tree
// renderers while they live.
uint32_t s_UsedLODSlots = 1;

// Hands out the lowest free bit of the shared mask, starting at 1 because bit 0 is set from the
// beginning. With slots 0 and 1 taken the mask is 3 and the next caller gets 2, making it 7. When
// all are in use the caller gets kNoLODSlot, which ReturnLODSlot ignores.
uint8_t TakeLODSlot()
{
    for (int slot = 1; slot < kLODProviderSlotCount && slot < 32; ++slot)
        if ((s_UsedLODSlots & (1u << slot)) == 0)
        {
            s_UsedLODSlots |= 1u << slot;
            return uint8_t(slot);
        }
    return kNoLODSlot;
}

void ReturnLODSlot(uint8_t slot)
{
    if (slot != kNoLODSlot)
        s_UsedLODSlots &= ~(1u << slot);
}

// The placement relative to the direct parent only; transforms further up are not multiplied in.
// Without a component, game object or transform the result is the identity.
Matrix4x4f LocalMatrix(const Object* renderer)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    const Component* component = ObjectCast<Component>(const_cast<Object*>(renderer));
    const GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform != nullptr)
        matrix.SetTRS(transform->GetLocalPosition(), transform->GetLocalRotation(),
                      transform->GetLocalScale());
    return matrix;
}

Shader* FindTreeShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapper();
    return mapper != nullptr ? mapper->FindShader(core::string(name, kMemTempAlloc)) : nullptr;
}

// Looks the id up afresh at each call, and an id that now belongs to another type counts as no
// mesh. ReresolvePrototypeAssets compares this result with the stored pointer to notice meshes
// that were loaded, replaced or destroyed.
Mesh* ResolveMesh(int32_t id)
{
    Object* object = Object::IDToPointer(id);
    return object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
}

// Null for id 0, and also when no wind lookup is registered, so callers need only test the
// pointer.
const WindModel* ResolveWind(int32_t asset)
{
    const TreeComponentLookups& components = GetTreeComponentLookups();
    return asset != 0 && components.windModel != nullptr ? components.windModel(asset) : nullptr;
}

// The material is reset to 0 before the lookup, so a failure before the lookup call leaves no old
// id in the caller's variable.
BillboardRenderData* ResolveBillboard(int32_t asset, int32_t& material)
{
    const TreeComponentLookups& components = GetTreeComponentLookups();
    BillboardRenderData* data = nullptr;
    material = 0;
    if (asset == 0 || components.billboardAsset == nullptr ||
        !components.billboardAsset(asset, data, material))
        return nullptr;
    return data;
}

// Level by level, the first component beside a renderer that holds a non-null wind asset; a holder of
// none ends the search in its level.
int32_t FindWindAsset(const LODGroupDescription& group, uint32_t levels)
{
    const TreeComponentLookups& components = GetTreeComponentLookups();
    if (components.windAssetHolder == nullptr)
        return 0;
    for (uint32_t level = 0; level < levels; ++level)
    {
        const LODGroupLevel& lod = group.levels[level];
        for (int32_t k = 0; k < lod.rendererCount && lod.renderers != nullptr; ++k)
        {
            int32_t asset = 0;
            if (!components.windAssetHolder(lod.renderers[k], asset))
                continue;
            if (asset != 0)
                return asset;
            // Leaves the renderer loop only; the search goes on with the next level.
            break;
        }
    }
    return 0;
}

Vector3f Scaled(const Vector3f& v, const Vector3f& scale)
{
    return Vector3f(v.x * scale.x, v.y * scale.y, v.z * scale.z);
}

// Takes the pointer by reference and nulls it, so calling it again for the same field does
// nothing.
void DestroyMesh(Mesh*& mesh)
{
    if (mesh != nullptr)
        Object::DestroyAndFree(mesh);
    mesh = nullptr;
}

// The billboards face the imposter camera's axes, which follow the drawing camera's pitch and yaw.
TreeBillboardCamera BillboardView(const TreeImposter& imposter, Camera& camera)
{
    TreeBillboardCamera view;
    const Matrix4x4f& axes = imposter.GetCameraMatrix();
    // The matrix columns are the camera's axes in world space: column 0 is right, 1 is up and 2 is
    // front.
    view.right = Vector3f(axes.Get(0, 0), axes.Get(1, 0), axes.Get(2, 0));
    view.up = Vector3f(axes.Get(0, 1), axes.Get(1, 1), axes.Get(2, 1));
    view.front = Vector3f(axes.Get(0, 2), axes.Get(1, 2), axes.Get(2, 2));
    view.position = camera.GetPosition();
    const TreeImposterViewFactors factors = imposter.GetViewFactors();
    view.tilt = factors.tilt;
    view.vertical = factors.vertical;
    return view;
}
} // namespace

TerrainTreeRenderer::TerrainTreeRenderer(TreeDatabase& database, const Vector3f& terrainSize,
                                         const Vector3f& terrainPosition)
    : m_NearList(kMemTerrain), m_BillboardList(kMemTerrain), m_BillboardNodes(kMemTerrain),
      m_RendererIndex(kMemTerrain), m_MeshTreeRenderers(kMemTerrain), m_MeshTreeBounds(kMemTerrain),
      m_Prototypes(kMemTerrain), m_LODPrototypeRenderers(kMemTerrain), m_LODRenderers(kMemTerrain),
      m_LODNodes(kMemTerrain), m_LODBounds(kMemTerrain)
{
    m_ColorSpace = GetActiveColorSpace();
    // The sheet and the group registry are created before the early return below, because the
    // destructor and DestroyRenderers use them without a null test.
    m_BillboardSheet = PLIMO_NEW(ShaderPropertySheet, kMemTerrain)(kMemTerrain);
    m_LODGroups = PLIMO_NEW(LODGroupRegistry, kMemTerrain)();
    m_LODSlot = TakeLODSlot();
    const dynamic_array<PreparedTreePrototype>& prototypes = database.GetPrototypes();
    const bool usable = std::any_of(prototypes.begin(), prototypes.end(),
                                    [](const PreparedTreePrototype& p)
                                    { return p.kind != PreparedTreePrototype::kUnusable; });
    // A terrain without usable prototypes leaves m_Database, m_Root and m_Imposter null. The null
    // test on m_Database in the public calls is what keeps them from touching the other two.
    if (!usable)
        return;

    m_Database = &database;
    m_TerrainSize = terrainSize;
    m_TerrainPosition = terrainPosition;
    m_Imposter = PLIMO_NEW(TreeImposter, kMemTerrain)(database);
    Shader* shader = FindTreeShader("Hidden/TerrainEngine/BillboardTree");
    if (shader == nullptr)
    {
        LogReport(kLogModeError, 0,
                  "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse "
                  "shader in Graphics settings.");
        shader = FindTreeShader("Diffuse");
    }
    // If neither shader was found the material stays null, and DrawBillboardMesh then draws
    // nothing.
    if (shader != nullptr)
        m_BillboardMaterial = Material::CreateMaterial(shader, kRuntimeHideFlags);
    BindImposterTexture();
    RebuildSpatialTree();
    RebuildRenderers();
    // RebuildSpatialTree has just asked for new renderers, but they were made on the line above,
    // so the first Render need not make them again.
    m_RebuildRequested = false;
}

// Batch meshes are freed through the tree before its nodes go, since the nodes hold the only path
// to them. DestroyRenderers clears the group registry and therefore has to run before the registry
// is deleted.
TerrainTreeRenderer::~TerrainTreeRenderer()
{
    if (m_Root != nullptr)
    {
        DestroyBatchMeshes(*m_Root, false);
        PLIMO_DELETE(m_Root, kMemTerrain);
    }
    DestroyMesh(m_FrameBillboardMesh);
    DestroyRenderers();
    PLIMO_DELETE(m_LODGroups, kMemTerrain);
    ReturnLODSlot(m_LODSlot);
    if (m_BillboardMaterial != nullptr)
        Object::DestroyAndFree(m_BillboardMaterial);
    m_BillboardSheet->Release();
    if (m_Imposter != nullptr)
        PLIMO_DELETE(m_Imposter, kMemTerrain);
}

// Called at construction and again whenever the imposter's Refresh reports true, so that the
// material shows the imposter's current texture. The shader may lack the property, as a fallback
// shader can, hence the HasProperty test.
void TerrainTreeRenderer::BindImposterTexture()
{
    static const int32_t mainTex = FastPropertyName::IDFromString("_MainTex");
    if (m_BillboardMaterial != nullptr && m_Imposter != nullptr && m_BillboardMaterial->HasProperty(mainTex))
        m_BillboardMaterial->SetTexture(mainTex, m_Imposter->GetTexture());
}

// Builds the culling tree anew from the database's present instances. To be called after instances
// were added, removed or moved; the renderers are left alone until the next Render.
void TerrainTreeRenderer::RebuildSpatialTree()
{
    if (m_Database == nullptr)
        return;
    if (m_Root != nullptr)
    {
        DestroyBatchMeshes(*m_Root, false);
        PLIMO_DELETE(m_Root, kMemTerrain);
    }
    // These entries are pointers to nodes of the tree just deleted, and the near list holds
    // indices into the previous set of instances, so neither may survive the rebuild.
    m_BillboardNodes.clear();
    m_NearList.clear();
    m_Root = BuildTreeCullTree(m_Database, m_Database->GetInstances(), m_Database->GetPrototypes(),
                               m_TerrainSize, m_TerrainPosition, kLeafLimit);
    // Instances may have come or gone: their renderers follow at the next Render.
    m_RebuildRequested = true;
}

// Makes one renderer per mesh tree and a set of them per level-of-detail tree. It only adds to the
// lists, so existing renderers must be gone first, which Render ensures by calling
// DestroyRenderers.
void TerrainTreeRenderer::RebuildRenderers()
{
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    const dynamic_array<PreparedTreePrototype>& prototypes = m_Database->GetPrototypes();
    // Must come first: the loop below reads the resolved meshes and groups from m_Prototypes.
    FillPrototypeInfo();
    if (!m_LODPrototypeRenderers.empty())
        m_LODGroups->Reserve(uint32_t(instances.size() + 1));
    m_RendererIndex.clear();
    // The entry of an instance points into m_MeshTreeRenderers or m_LODRenderers depending on its
    // prototype's kind, so the number alone does not tell which list is meant. A value of -1 means
    // the tree has no renderer.
    m_RendererIndex.resize_initialized(instances.size(), -1);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const TreeInstance& instance = instances[i];
        // Instances that name no existing prototype are passed over and keep -1.
        if (instance.index < 0 || size_t(instance.index) >= prototypes.size())
            continue;
        const PreparedTreePrototype& prototype = prototypes[instance.index];
        if (prototype.kind == PreparedTreePrototype::kLODTree)
        {
            CreateLODRenderers(uint32_t(i));
            continue;
        }
        Mesh* mesh = prototype.kind == PreparedTreePrototype::kMeshTree
                         ? m_Prototypes[size_t(instance.index)].mesh
                         : nullptr;
        // The mesh may not be loaded yet. ReresolvePrototypeAssets asks for a rebuild once it
        // appears.
        if (mesh == nullptr)
            continue;
        // No rotation and no scale: the scale reaches the shader as a value of its own.
        Matrix4x4f matrix;
        matrix.SetTranslate(TreeWorldPosition(instance, m_TerrainSize, m_TerrainPosition));
        const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
        // With the scale absent from the matrix, the bounds have to be scaled here, or culling
        // would treat each tree as if it had its prototype's size.
        const AABB local(Scaled(prototype.boundsCenter, scale), Scaled(prototype.boundsExtents, scale));
        LegacyTreeInstanceRenderer* renderer = PLIMO_NEW(LegacyTreeInstanceRenderer, kMemTerrain)(
            this, int32_t(i), matrix, local, mesh, prototype.meshMaterials.data(),
            prototype.meshMaterials.size());
        renderer->SetTreeLayer(m_CurrentLayer < 0 ? 0 : m_CurrentLayer);
        // Taken before the push, so it is the position the renderer is about to get. The bounds
        // are pushed in step and share that index.
        m_RendererIndex[i] = int32_t(m_MeshTreeRenderers.size());
        m_MeshTreeRenderers.push_back(renderer);
        m_MeshTreeBounds.push_back(renderer->GetTransformInfo().worldAABB);
    }
    // The new renderers take the stored range.
    const int32_t first = m_LightProbeFirst, count = m_LightProbeCount;
    // SetLightProbeRange returns early when the range is unchanged; the changed start makes it
    // visit the new renderers even though the range itself is the same.
    m_LightProbeFirst = -2;
    SetLightProbeRange(first, count);
}

// Resolves each prototype's assets and flattens the renderers of its levels into one shared array,
// where a prototype owns the slice from first to first + count. An entry is pushed for every
// prototype, usable or not, so that m_Prototypes can be indexed with an instance's prototype
// index.
void TerrainTreeRenderer::FillPrototypeInfo()
{
    m_Prototypes.clear();
    m_LODPrototypeRenderers.clear();
    for (const PreparedTreePrototype& prototype : m_Database->GetPrototypes())
    {
        PrototypeInfo info;
        if (prototype.kind == PreparedTreePrototype::kMeshTree)
            info.mesh = ResolveMesh(prototype.mesh);
        GameObject* prefab = prototype.kind == PreparedTreePrototype::kLODTree
                                 ? ObjectCast<GameObject>(Object::IDToPointer(prototype.prefab))
                                 : nullptr;
        info.group = prefab != nullptr ? TreeDatabase::FindLODGroup(*prefab) : nullptr;
        info.first = uint32_t(m_LODPrototypeRenderers.size());
        // Levels beyond the registry's maximum are ignored, and CreateLODRenderers applies the
        // same cap.
        const uint32_t levels =
            info.group != nullptr ? std::min(info.group->levelCount, LODGroupRegistry::kMaxLODLevels) : 0;
        for (uint32_t level = 0; level < levels; ++level)
        {
            const LODGroupLevel& lod = info.group->levels[level];
            for (int32_t k = 0; k < lod.rendererCount && lod.renderers != nullptr; ++k)
            {
                // A renderer in several levels is made once, drawn in each of them.
                LODPrototypeRenderer* known = nullptr;
                // Searching starts at info.first, so a match is found only within the same
                // prototype; two prototypes sharing a renderer each get their own entry.
                for (uint32_t r = info.first; r < m_LODPrototypeRenderers.size(); ++r)
                    if (m_LODPrototypeRenderers[r].renderer == lod.renderers[k])
                        known = &m_LODPrototypeRenderers[r];
                if (known == nullptr)
                {
                    LODPrototypeRenderer entry;
                    entry.renderer = lod.renderers[k];
                    entry.local = LocalMatrix(Object::IDToPointer(lod.renderers[k]));
                    m_LODPrototypeRenderers.push_back(entry);
                    // The pointer is taken after the push, which may move the array, and is used
                    // only in this pass of the loop.
                    known = &m_LODPrototypeRenderers.back();
                }
                // One bit per level: a renderer listed in levels 0 and 1 ends with mask 3, one
                // listed only in level 2 with mask 4.
                known->levelMask = uint8_t(known->levelMask | (1u << level));
            }
        }
        info.count = uint32_t(m_LODPrototypeRenderers.size()) - info.first;
        if (info.group != nullptr)
        {
            info.windAsset = FindWindAsset(*info.group, levels);
            info.wind = ResolveWind(info.windAsset);
            const TreeComponentLookups& components = GetTreeComponentLookups();
            // Needs both a billboard renderer on the prototype and a registered lookup; otherwise
            // billboardData is not resolved and no billboard renderers are made.
            if (prototype.billboardRenderer != 0 && components.billboardRenderer != nullptr &&
                components.billboardRenderer(prototype.billboardRenderer, info.billboard))
                info.billboardData = ResolveBillboard(info.billboard.asset, info.billboardMaterial);
        }
        m_Prototypes.push_back(info);
    }
}

// Compares the stored asset pointers with what their ids resolve to now. An asset that changed is
// swapped into the existing renderers; one that was missing when they were made needs a full
// rebuild, which the return value asks for. Instance indices held by the renderers are looked up
// in the database, so they must still match it.
bool TerrainTreeRenderer::ReresolvePrototypeAssets()
{
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    const auto prototypeOf = [&](const TreeIntermediateRenderer& renderer)
    { return instances[size_t(renderer.GetInstanceIndex())].index; };
    bool rebuild = false;
    for (size_t k = 0; k < m_Prototypes.size(); ++k)
    {
        PrototypeInfo& info = m_Prototypes[k];
        const PreparedTreePrototype& prototype = m_Database->GetPrototypes()[k];
        if (prototype.kind == PreparedTreePrototype::kMeshTree)
        {
            Mesh* mesh = ResolveMesh(prototype.mesh);
            if (mesh != info.mesh)
            {
                // Trees made without a mesh have no renderer yet.
                rebuild |= info.mesh == nullptr;
                info.mesh = mesh;
                // Covers the change to null as well, so no renderer keeps a pointer to a mesh that
                // no longer resolves.
                for (LegacyTreeInstanceRenderer* renderer : m_MeshTreeRenderers)
                    if (prototypeOf(*renderer) == int32_t(k))
                        renderer->SetMesh(mesh);
            }
            continue;
        }
        if (info.group == nullptr)
            continue;
        const WindModel* wind = ResolveWind(info.windAsset);
        if (wind != info.wind)
        {
            // Trees made without wind have no wind records yet.
            rebuild |= info.wind == nullptr;
            info.wind = wind;
            // Wind records carry the prototype index they were added with in CreateLODRenderers,
            // which is how those of this prototype are found.
            m_WindRecords.ReplaceAsset(uint16_t(k), wind);
        }
        int32_t material = 0;
        BillboardRenderData* data = ResolveBillboard(info.billboard.asset, material);
        if (data != info.billboardData)
        {
            // As with meshes and wind, trees made without billboard data have no billboard
            // renderer to update. The loop below then finds none and the rebuild creates them.
            rebuild |= info.billboardData == nullptr;
            info.billboardData = data;
            info.billboardMaterial = material;
            // The list mixes mesh and billboard renderers, so the kind is tested before the cast.
            for (TreeIntermediateRenderer* renderer : m_LODRenderers)
                if (renderer->GetKind() == TreeIntermediateRenderer::kLODBillboard &&
                    prototypeOf(*renderer) == int32_t(k))
                    static_cast<BillboardTreeInstanceRenderer*>(renderer)->SetBillboard(data, material);
        }
    }
    return rebuild;
}

// Gives one tree a wind record, a group in the private registry, a renderer for each distinct mesh
// renderer of the prefab and, if there is billboard data, one more for the last level.
// FillPrototypeInfo must have run and the entry in m_RendererIndex must exist.
void TerrainTreeRenderer::CreateLODRenderers(uint32_t instanceIndex)
{
    const TreeInstance& instance = m_Database->GetInstances()[instanceIndex];
    const PreparedTreePrototype& prototype = m_Database->GetPrototypes()[instance.index];
    const PrototypeInfo& info = m_Prototypes[size_t(instance.index)];
    if (info.group == nullptr)
        return;
    // Marks where this tree's entries begin in the level-of-detail lists.
    m_RendererIndex[instanceIndex] = int32_t(m_LODRenderers.size());
    const Vector3f p = TreeWorldPosition(instance, m_TerrainSize, m_TerrainPosition);
    const float w = instance.widthScale, h = instance.heightScale;
    const Vector3f& prefabScale = prototype.prefabScale;
    const Vector3f scale(w, h, w);
    const uint32_t levels = std::min(info.group->levelCount, LODGroupRegistry::kMaxLODLevels);
    const bool billboard = info.billboardData != nullptr && levels > 0;
    int32_t windRecord = -1;
    if (info.wind != nullptr)
    {
        WindBoundsKey key;
        key.center = Scaled(prototype.boundsCenter, scale) + p;
        // The same key layout as for mesh trees: width scales x and z, height scales y.
        key.extents = Scaled(prototype.boundsExtents, scale);
        // Mesh levels draw with the full wind layout, the billboard level with its own.
        const bool meshLevels = levels > (prototype.billboardRenderer != 0 ? 1u : 0u);
        windRecord = m_WindRecords.Add(uint16_t(instance.index), key, info.wind, meshLevels, billboard);
    }
    // The group's size grows with the largest scaled axis: size 10, prefab scale 1, width 1.2 and
    // height 1.5 give 15.
    const float worldSize =
        info.group->size * std::max(std::max(prefabScale.x * w, prefabScale.z * w), prefabScale.y * h);
    const uint32_t group = m_LODGroups->AddLODGroup(*info.group, p, false, worldSize);
    Matrix4x4f instanceMatrix;
    // A turn about the vertical axis only; a quaternion takes the sine and cosine of half the
    // angle, which is in radians.
    instanceMatrix.SetTRS(
        p, Quaternionf(0, std::sin(instance.rotation * 0.5f), 0, std::cos(instance.rotation * 0.5f)),
        Vector3f(prefabScale.x * w, prefabScale.y * h, prefabScale.z * w));
    const int32_t layer = m_CurrentLayer < 0 ? 0 : m_CurrentLayer;
    for (uint32_t r = info.first; r < info.first + info.count; ++r)
    {
        const LODPrototypeRenderer& source = m_LODPrototypeRenderers[r];
        const MeshRenderer* meshRenderer = ObjectCast<MeshRenderer>(Object::IDToPointer(source.renderer));
        // Other renderer types are passed over here.
        if (meshRenderer == nullptr)
            continue;
        Mesh* mesh = meshRenderer->GetCachedMesh();
        Material* first = meshRenderer->GetMaterialCount() > 0
                              ? ObjectCast<Material>(Object::IDToPointer(meshRenderer->GetMaterial(0)))
                              : nullptr;
        LODTreeInstanceRenderer* renderer = PLIMO_NEW(LODTreeInstanceRenderer, kMemTerrain)(
            this, int32_t(instanceIndex), windRecord, first, source.renderer, mesh);
        // The renderer's own offset inside the prefab is applied first, then the tree's scale,
        // turn and position.
        Matrix4x4f world = instanceMatrix;
        world *= source.local;
        renderer->Initialize(
            world, mesh != nullptr ? mesh->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), 0, layer,
            kTreeSceneCullingMask, meshRenderer->GetShadowCastingMode(), meshRenderer->GetReceiveShadows());
        renderer->SetTreeLayer(layer);
        renderer->SetLightProbeUsage(meshRenderer->GetLightProbeUsage() != 0 ? 1 : 0);
        renderer->SetReflectionProbeUsage(meshRenderer->GetReflectionProbeUsage());
        AppendLODEntry(*renderer, group, source.levelMask);
    }
    if (!billboard)
        return;
    // Placed and scaled, not turned: the rotation goes to the billboard's draw record.
    Matrix4x4f matrix;
    matrix.SetTRS(p, Quaternionf(0, 0, 0, 1),
                  Vector3f(prefabScale.x * w, prefabScale.y * h, prefabScale.z * w));
    BillboardTreeInstanceRenderer* renderer = PLIMO_NEW(BillboardTreeInstanceRenderer, kMemTerrain)(
        this, int32_t(instanceIndex), windRecord, info.billboardData, prefabScale.x * w, prefabScale.y * h,
        instance.rotation);
    renderer->Initialize(matrix, BillboardAssetLocalBounds(*info.billboardData), info.billboardMaterial,
                         layer, kTreeSceneCullingMask, info.billboard.shadowCastingMode,
                         info.billboard.receiveShadows);
    renderer->SetTreeLayer(layer);
    renderer->SetLightProbeUsage(info.billboard.lightProbeUsage == 1 ? 1 : 0);
    // The billboard always stands for the last level: with four levels the mask is 1 << 3 = 8.
    AppendLODEntry(*renderer, group, uint8_t(1u << (levels - 1)));
}

// Adds the renderer to three arrays that share one index: renderers, culling nodes and world
// bounds. CollectRenderers copies the last two as they are, so they must stay equal in length and
// order.
void TerrainTreeRenderer::AppendLODEntry(TreeIntermediateRenderer& renderer, uint32_t group,
                                         uint8_t levelMask)
{
    RendererCullNode node;
    node.renderer = &renderer;
    node.layer = uint32_t(renderer.GetLayer());
    node.sceneCullingMask = kTreeSceneCullingMask;
    // The group index sits in the low bits and the shadow casting mode in the top two; the shift
    // binds tighter than the or.
    node.flags = (group & RendererCullNode::kLODGroupIndexMask) | uint32_t(renderer.GetShadowCastingMode())
                                                                      << 30;
    node.lodMask = TreeRendererLevelMask(group, levelMask);
    // Tells the culling whose level choices apply, since the group index counts within this
    // renderer's own registry and not the scene's.
    node.lodProvider = m_LODSlot;
    m_LODRenderers.push_back(&renderer);
    m_LODNodes.push_back(node);
    m_LODBounds.push_back(renderer.GetTransformInfo().worldAABB);
}

// Deletes all renderers and empties everything that is indexed in step with them. Wind records and
// groups go too, because renderers and nodes refer to them by number and the next build numbers
// them from the start. m_Prototypes is kept, as RebuildRenderers refills it.
void TerrainTreeRenderer::DestroyRenderers()
{
    for (LegacyTreeInstanceRenderer* renderer : m_MeshTreeRenderers)
        PLIMO_DELETE(renderer, kMemTerrain);
    for (TreeIntermediateRenderer* renderer : m_LODRenderers)
        PLIMO_DELETE(renderer, kMemTerrain);
    m_MeshTreeRenderers.clear();
    m_MeshTreeBounds.clear();
    m_LODRenderers.clear();
    m_LODNodes.clear();
    m_LODBounds.clear();
    m_RendererIndex.clear();
    m_WindRecords.Clear();
    m_LODGroups->Clear();
}

// Null for an index out of range, a tree without a renderer or one of another kind. The kind has
// to be tested because a level-of-detail tree also has an index of 0 or more, but into a different
// list.
const LegacyTreeInstanceRenderer* TerrainTreeRenderer::GetMeshTreeRenderer(uint32_t instance) const
{
    if (instance >= m_RendererIndex.size() || m_RendererIndex[instance] < 0 || m_Database == nullptr ||
        m_Database->GetPrototypes()[m_Database->GetInstances()[instance].index].kind !=
            PreparedTreePrototype::kMeshTree)
        return nullptr;
    return m_MeshTreeRenderers[size_t(m_RendererIndex[instance])];
}

const ShaderPropertySheet* TerrainTreeRenderer::GetTreeSheet(uint32_t instance) const
{
    const LegacyTreeInstanceRenderer* renderer = GetMeshTreeRenderer(instance);
    return renderer != nullptr ? renderer->GetCustomProperties() : nullptr;
}

// Being nested, it can read the renderer's private members. The source holds pointers into the
// database and the imposter's layout instead of copies, so it is made anew for each use and must
// not outlive a change to them. Both the database and the imposter have to exist.
struct TerrainTreeRenderer::BillboardSourceFrame
{
    static TreeBillboardSource Make(TerrainTreeRenderer& renderer)
    {
        TreeBillboardSource source;
        source.instances = &renderer.m_Database->GetInstances();
        source.prototypes = &renderer.m_Database->GetPrototypes();
        source.cells = &renderer.m_Imposter->GetLayout().cells;
        source.terrainSize = renderer.m_TerrainSize;
        source.terrainPosition = renderer.m_TerrainPosition;
        source.linearColorSpace = renderer.m_ColorSpace == kLinearColorSpace;
        return source;
    }
};

// batchState is 0 for a leaf without a current mesh, 1 for one used in this frame and -1 for one
// left from the frame before. Only state 0 fills a mesh; a stale one is taken back into use with
// its contents intact.
void TerrainTreeRenderer::EnsureBatchMesh(TreeCullNode& node)
{
    if (node.batchState == 0)
    {
        DestroyMesh(node.batchMesh);
        node.batchMesh = Mesh::CreateFromCode(kMemTerrain);
        node.batchMesh->SetHideFlags(kRuntimeHideFlags);
        node.batchMesh->SetName("tree billboard");
        FillTreeBillboardMesh(*node.batchMesh, BillboardSourceFrame::Make(*this), node.instances.data(),
                              uint32_t(node.instances.size()), false);
        // The new mesh is not sorted yet. No cell equals -1, so OnFarLeaf sorts it right after
        // this.
        node.lastSortedCell = -1;
    }
    node.batchState = 1;
    m_BillboardNodes.push_back(&node);
}

// Called back by CullTreeNode for leaves drawn as a batch, with the renderer itself as the user
// pointer. The mesh is sorted again only when the cell differs from the last one, so a camera that
// stays in the same cell costs no sorting.
void TerrainTreeRenderer::OnFarLeaf(void* user, TreeCullNode& node, int32_t cell)
{
    TerrainTreeRenderer& self = *static_cast<TerrainTreeRenderer*>(user);
    node.currentCell = cell;
    self.EnsureBatchMesh(node);
    if (cell != node.lastSortedCell)
    {
        SortTreeBillboardMesh(*node.batchMesh, BillboardSourceFrame::Make(self), node.instances.data(),
                              uint32_t(node.instances.size()), cell);
        node.lastSortedCell = cell;
    }
}

// Walks down to the leaves, where the meshes are. With onlyStale it frees just those still marked
// -1, otherwise all; either way state 0 makes the next use fill a new mesh.
void TerrainTreeRenderer::DestroyBatchMeshes(TreeCullNode& node, bool onlyStale)
{
    if (!node.IsLeaf())
    {
        DestroyBatchMeshes(*node.positive, onlyStale);
        DestroyBatchMeshes(*node.nonPositive, onlyStale);
        return;
    }
    if (!onlyStale || node.batchState == -1)
    {
        DestroyMesh(node.batchMesh);
        node.batchState = 0;
    }
}

// Queues the mesh for this one camera. The matrix is the identity, so the vertices count as world
// positions. All billboard meshes share m_BillboardSheet, whose camera values Render sets before
// the first call.
void TerrainTreeRenderer::DrawBillboardMesh(Mesh& mesh, int32_t layer, Camera& camera)
{
    if (m_BillboardMaterial == nullptr)
        return;
    Matrix4x4f identity;
    identity.SetIdentity();
    MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(
        identity, &mesh, m_BillboardMaterial->GetInstanceID(), layer, 1, true, 0, &camera);
    if (renderer != nullptr)
        renderer->SetCustomProperties(m_BillboardSheet);
}

void TerrainTreeRenderer::SetLightVectors(const TerrainTreeLight* lights, int32_t count)
{
    static const int32_t directionsName = FastPropertyName::IDFromString("_TerrainTreeLightDirections");
    static const int32_t colorsName = FastPropertyName::IDFromString("_TerrainTreeLightColors");
    ShaderPassContext* context = GetDefaultPassContext();
    if (context == nullptr)
        return;
    Vector4f directions[4], colors[4];
    // All four entries are written every time, with zeros for absent lights, so that lights of an
    // earlier call do not linger in the shared context.
    for (int32_t i = 0; i < 4; ++i)
    {
        const bool present = i < count && lights != nullptr;
        directions[i] = present ? lights[i].direction : Vector4f(0, 0, 0, 0);
        colors[i] = present
                        ? Vector4f(lights[i].color.r, lights[i].color.g, lights[i].color.b, lights[i].color.a)
                        : Vector4f(0, 0, 0, 0);
    }
    context->properties.SetArray(directionsName, ShaderPropertySheet::kVector, directions, 4);
    context->properties.SetArray(colorsName, ShaderPropertySheet::kVector, colors, 4);
}

void TerrainTreeRenderer::Render(Camera& camera, const TerrainTreeLight* lights, int32_t lightCount, int32_t,
                                 int32_t layer, float treeDistance, float billboardDistance, float crossFade)
{
    if (m_Database == nullptr)
        return;
    // The order matters: while a rebuild is pending, the renderers' instance indices may no longer
    // fit the database, and the short circuit keeps ReresolvePrototypeAssets from using them.
    if (m_RebuildRequested || ReresolvePrototypeAssets())
    {
        DestroyRenderers();
        RebuildRenderers();
        m_RebuildRequested = false;
    }
    const LODGroupRegistry& scene = GetLODGroupRegistry();
    // The private registry follows the scene's quality settings at each call, with this terrain's
    // multiplier on top of the bias.
    m_LODGroups->SetLODBias(scene.GetLODBias() * m_LODBiasMultiplier);
    m_LODGroups->SetMaximumLODLevel(scene.GetMaximumLODLevel());
    // Level-of-detail nodes are prepared once and reused, so a new layer has to be written into
    // both the renderer and its node. Mesh trees get theirs in DrawNearTrees.
    if (layer != m_CurrentLayer)
        for (size_t i = 0; i < m_LODRenderers.size(); ++i)
        {
            m_LODRenderers[i]->SetTreeLayer(layer);
            m_LODNodes[i].layer = uint32_t(layer) & 31u;
        }
    m_CurrentLayer = layer;
    Vector4f planes[6];
    FrustumPlanesFromMatrix(camera.GetCullingMatrix(), planes);
    if (m_Root == nullptr)
    {
        // Otherwise CollectRenderers would list the trees of an earlier frame.
        m_NearList.clear();
        return;
    }

    const TreeDrawLimits limits = ComputeTreeDrawLimits(treeDistance, billboardDistance, crossFade);
    const int32_t colorSpace = GetActiveColorSpace();
    if (colorSpace != m_ColorSpace)
    {
        // Tints are baked into the billboard vertices.
        DestroyBatchMeshes(*m_Root, false);
        DestroyMesh(m_FrameBillboardMesh);
        m_BillboardNodes.clear();
        // Set before any mesh is filled below, since BillboardSourceFrame takes the colour space
        // from this member.
        m_ColorSpace = colorSpace;
    }
    // Marks last frame's batches as stale. Culling sets those still wanted back to 1 through
    // EnsureBatchMesh, and the sweep after it frees the rest: a leaf seen in one frame but not in
    // the next loses its mesh in that next frame.
    for (TreeCullNode* node : m_BillboardNodes)
        if (node->batchState == 1)
            node->batchState = -1;
    m_BillboardNodes.clear();
    m_NearList.clear();
    m_BillboardList.clear();

    TreeCullPass pass;
    pass.planes = planes;
    pass.camera = camera.GetPosition();
    // Distances are compared squared, as temporaryDistance holds squares: a limit of 55 becomes
    // 3025.
    pass.limit2 = limits.limit * limits.limit;
    pass.distance2 = treeDistance * treeDistance;
    pass.terrainSize = m_TerrainSize;
    pass.terrainPosition = m_TerrainPosition;
    pass.nearList = &m_NearList;
    pass.billboardList = &m_BillboardList;
    pass.farLeaf = &OnFarLeaf;
    pass.user = this;
    dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    // Fills both lists and, through OnFarLeaf, m_BillboardNodes. It has to run before the sweep,
    // which would otherwise free the batches still in use.
    CullTreeNode(*m_Root, instances, m_Database->GetPrototypes(), pass);
    DestroyBatchMeshes(*m_Root, true);

    // Farthest first, so that nearer billboards are drawn over those behind them. The list holds
    // instance indices, and the distances are those of this camera.
    std::sort(m_BillboardList.begin(), m_BillboardList.end(),
              [&](uint32_t a, uint32_t b)
              { return instances[a].temporaryDistance > instances[b].temporaryDistance; });
    SetLightVectors(lights, std::min(lightCount, int32_t(4)));

    // The pictures are brought up to date only for frames that show billboards.
    if ((!m_BillboardNodes.empty() || !m_BillboardList.empty()) && m_Imposter->Refresh(camera))
        BindImposterTexture();
    // Read after the refresh, so that the quads are turned by the same imposter camera the
    // pictures belong to.
    const TreeBillboardCamera view = BillboardView(*m_Imposter, camera);
    SetTreeBillboardCameraParameters(*m_BillboardSheet, view, treeDistance * treeDistance);
    for (TreeCullNode* node : m_BillboardNodes)
        DrawBillboardMesh(*node->batchMesh, layer, camera);
    // Single trees that belong to no batch share one mesh, which is kept between frames but filled
    // again each time because the set and its order change.
    if (!m_BillboardList.empty())
    {
        if (m_FrameBillboardMesh == nullptr)
        {
            m_FrameBillboardMesh = Mesh::CreateFromCode(kMemTerrain);
            m_FrameBillboardMesh->SetHideFlags(kRuntimeHideFlags);
        }
        FillTreeBillboardMesh(*m_FrameBillboardMesh, BillboardSourceFrame::Make(*this),
                              m_BillboardList.data(), uint32_t(m_BillboardList.size()), true);
        DrawBillboardMesh(*m_FrameBillboardMesh, layer, camera);
    }
    DrawNearTrees(camera, layer, pass.limit2, limits.fade, limits.limit);
}

// Cuts the near list down to the trees that have a renderer and lie within the limit, and gives
// each its shader values. The list may hold only mesh trees, because the renderer index is used on
// m_MeshTreeRenderers without looking at the kind.
void TerrainTreeRenderer::DrawNearTrees(Camera& camera, int32_t layer, float limit2, float fade, float limit)
{
    dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    const dynamic_array<PreparedTreePrototype>& prototypes = m_Database->GetPrototypes();
    const Transform* cameraTransform = camera.GetGameObject().QueryComponent<Transform>();
    const Vector3f forward = cameraTransform != nullptr
                                 ? cameraTransform->TransformDirection(Vector3f(0, 0, 1))
                                 : Vector3f(0, 0, 1);
    const float vertical = m_Imposter->GetViewFactors().vertical;
    const bool linear = m_ColorSpace == kLinearColorSpace;
    // billboardStart keeps its default, as ComputeTreeFade reads only the band's width and its
    // limit.
    TreeDrawLimits limits;
    limits.fade = fade;
    limits.limit = limit;

    size_t kept = 0;
    for (uint32_t index : m_NearList)
    {
        const int32_t rendererIndex = index < m_RendererIndex.size() ? m_RendererIndex[index] : -1;
        const TreeInstance& instance = instances[index];
        // Written as a negated less-than, so a distance that is not a number is dropped too.
        if (rendererIndex < 0 || !(instance.temporaryDistance < limit2))
            continue;
        // Packs the list in place: kept never runs ahead of the entry being read, so no unread
        // entry is overwritten. CollectRenderers relies on the result, as it uses the renderer
        // index without testing for -1.
        m_NearList[kept++] = index;
        LegacyTreeInstanceRenderer& renderer = *m_MeshTreeRenderers[size_t(rendererIndex)];

        NearTreeInput input;
        input.instance = &instance;
        input.prototype = &prototypes[instance.index];
        input.worldPosition = TreeWorldPosition(instance, m_TerrainSize, m_TerrainPosition);
        input.fade = ComputeTreeFade(limits, instance.temporaryDistance);
        input.time = GetTreeWindSceneTime();
        input.cameraForward = forward;
        input.verticalFactor = vertical;
        NearTreeValues values;
        ComputeNearTreeValues(input, values);
        WriteNearTreeProperties(renderer.GetWritableTreeProperties(), values, linear);
        // A tree in the band is partly flattened, so its shadows are switched off and come back
        // once it is nearer than the band.
        renderer.SetShadowCastingMode(values.shadows ? 1 : 0);
        renderer.SetReceiveShadows(values.shadows);
        renderer.SetTreeLayer(layer);
    }
    m_NearList.resize_uninitialized(kept);
}

// Appends to the two arrays in step, mesh trees first and then all level-of-detail nodes, leaving
// existing entries in place. Must follow Render for the same camera, which decides what the near
// list holds. The level-of-detail trees are not filtered here; their masks leave the choice to the
// culling.
void TerrainTreeRenderer::CollectRenderers(dynamic_array<RendererCullNode>& nodes,
                                           dynamic_array<AABB>& bounds)
{
    // Runs before the database test, so it happens on every call.
    m_WindRecords.EndFrame();
    if (m_Database == nullptr)
        return;
    nodes.reserve(nodes.size() + m_NearList.size() + m_LODNodes.size());
    bounds.reserve(bounds.size() + m_NearList.size() + m_LODNodes.size());
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    for (uint32_t index : m_NearList)
    {
        const int32_t rendererIndex = m_RendererIndex[index];
        const LegacyTreeInstanceRenderer& renderer = *m_MeshTreeRenderers[size_t(rendererIndex)];
        const TreeInstance& instance = instances[index];
        RendererCullNode node;
        node.renderer = const_cast<LegacyTreeInstanceRenderer*>(&renderer);
        node.layer = uint32_t(renderer.GetLayer());
        node.sceneCullingMask = renderer.GetSceneCullingMask();
        // A tree of no width or height is listed and never drawn.
        const bool zeroSize = instance.widthScale == 0 || instance.heightScale == 0;
        // The shadow casting mode goes into the top two bits, as in AppendLODEntry, but there is
        // no group index.
        node.flags = (zeroSize ? uint32_t(RendererCullNode::kPendingRemoval) : 0u) |
                     uint32_t(renderer.GetShadowCastingMode()) << 30;
        nodes.push_back(node);
        bounds.push_back(m_MeshTreeBounds[size_t(rendererIndex)]);
    }
    nodes.insert(nodes.end(), m_LODNodes.begin(), m_LODNodes.end());
    bounds.insert(bounds.end(), m_LODBounds.begin(), m_LODBounds.end());
}

// Maps the tree at instance index i to baked probe first + i. With first 100 and count 50, tree 7
// uses probe 107, while tree 60 lies beyond the count and gets -1. A negative first turns baked
// probes off for all.
void TerrainTreeRenderer::SetLightProbeRange(int32_t first, int32_t count)
{
    if (first == m_LightProbeFirst && count == m_LightProbeCount)
        return;
    m_LightProbeFirst = first;
    m_LightProbeCount = count;
    const auto mark = [&](TreeIntermediateRenderer& renderer)
    {
        // Renderers that use no light probes keep their state untouched.
        if (renderer.GetLightProbeUsage() == 0)
            return;
        const int32_t instance = renderer.GetInstanceIndex();
        const bool baked = first >= 0 && instance < count;
        renderer.SetBakedLightProbe(baked, baked ? first + instance : -1);
    };
    for (LegacyTreeInstanceRenderer* renderer : m_MeshTreeRenderers)
        mark(*renderer);
    for (TreeIntermediateRenderer* renderer : m_LODRenderers)
        mark(*renderer);
}
