/*
 * Holds the enabled terrains in a circular list and, for a camera that culls, brings each terrain
 * that passes the layer and scene masks up to date and draws its patches, details and trees.
 * CullTerrainsAt does this in several loops over m_Visible, because neighbouring terrains must all
 * have their entries and detail levels before they can be matched along their edges.
 * CollectTreeCulling and PublishTreeLODData then read the camera entries that cull created, and
 * OnPostCulling uses the flags CollectTreeCulling sized. The rest answers other systems' questions
 * about terrain data, heights and lightmaps, and installs or removes the single manager as the
 * engine's terrain module.
 */
#include "Runtime/Terrain/Manager/TerrainManager.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Cameras/Culling/VisibleIndexList.h"
#include "Runtime/Cameras/LOD/LODGroupRegistry.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/Lighting/Lights/LightRegistry.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Details/DetailPatchRenderer.h"
#include "Runtime/Terrain/Materials/TerrainSplatMaterials.h"
#include "Runtime/Terrain/Patches/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/Patches/TerrainPatchTree.h"
#include "Runtime/Terrain/Terrain/Terrain.h"
#include "Runtime/Terrain/Trees/TerrainTreeRenderer.h"
#include "Runtime/Terrain/Trees/TreeInstanceRenderers.h"

#include <limits>

namespace
{
// Null before InitializeTerrainModule and again after CleanupTerrainModule.
TerrainManager* s_TerrainManager = nullptr;

// Indexed by the visiting order of LinkNeighbours (left, top, right, bottom), not by the order in
// which a terrain stores its neighbours.
const char* const kNeighbourWarnings[4] = {
    "Left neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
    "Top neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
    "Right neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
    "Bottom neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
};

// Warned pairs of terrain and side, so each is said once.
struct NeighbourWarning
{
    // An instance ID, not a pointer, so an entry never has to be dereferenced and can outlast its
    // terrain.
    int32_t terrain;
    // Index into kNeighbourWarnings.
    int32_t side;
};
// Built on the first call and kept for the whole process; CleanupTerrainModule frees its storage.
dynamic_array<NeighbourWarning>& WarnedNeighbours()
{
    static dynamic_array<NeighbourWarning> warned(kMemTerrain);
    return warned;
}

// The directional lights whose culling mask has the layer, in registration order, as the tree shaders see
// them: the direction they shine from and their colour; at most four.
int32_t GatherTreeLights(int32_t layer, TerrainTreeLight (&out)[4])
{
    // Without a registry the loop has no first light and the count is 0.
    const LightRegistry* registry = GetLightRegistry();
    int32_t count = 0;
    for (Light* light = registry != nullptr ? registry->First() : nullptr; light != nullptr && count < 4;
         light = registry->Next(*light))
    {
        const SharedLightData& data = light->GetLightData();
        // The mask with 31 keeps the shift inside the 32-bit culling mask: layer 35 would test bit
        // 3.
        if (data.m_Type != kLightDirectional || (data.m_CullingMask & (1u << (layer & 31))) == 0)
            continue;
        // Forward is the way the light shines, so its negation points towards the light; w = 0
        // marks a direction rather than a position.
        const Vector3f forward = data.GetForward();
        out[count++] = TerrainTreeLight{Vector4f(-forward.x, -forward.y, -forward.z, 0), data.m_Color};
    }
    return count;
}

// Moves an index at or above the threshold by delta and returns the others as they are. 0xFFFE and
// 0xFFFF stay put, as they are not treated as lightmap numbers. With threshold 4 and delta -2,
// index 5 becomes 3 while 3 stays 3. The comparison is done in 32 bits, so a negative threshold
// matches every ordinary index.
uint16_t Shifted(uint16_t index, int32_t threshold, int32_t delta)
{
    return int32_t(index) >= threshold && index < 0xFFFE ? uint16_t(int32_t(index) + delta) : index;
}
} // namespace

namespace
{
TerrainWorldPlayingQuery s_WorldPlaying = nullptr;
}

void SetTerrainWorldPlayingQuery(TerrainWorldPlayingQuery query)
{
    s_WorldPlaying = query;
}

bool IsTerrainWorldPlaying()
{
    return s_WorldPlaying != nullptr && s_WorldPlaying();
}

TerrainManager::TerrainManager() : m_Visible(kMemTerrain), m_TreePrepared(kMemTerrain)
{
    // An empty list is the sentinel linked to itself, so adding and removing nodes needs no null
    // checks at either end.
    m_Sentinel.previous = m_Sentinel.next = &m_Sentinel;
    m_Sentinel.terrain = nullptr;
    // The callback keeps this raw pointer, which is why the manager is not copyable and the
    // destructor unregisters the same pair.
    EngineCallbackHub::Get().postCulling.Register(&OnPostCulling, this);
}

TerrainManager::~TerrainManager()
{
    // Unregistered first, so a culling callback cannot reach a manager that is being torn down.
    EngineCallbackHub::Get().postCulling.Unregister(&OnPostCulling, this);
    // UnregisterTerrain unlinks the first node each time round, which is what ends the loop. Only
    // the nodes are freed; the terrains are not owned here.
    while (m_Sentinel.next != &m_Sentinel)
        UnregisterTerrain(m_Sentinel.next->terrain);
}

void TerrainManager::OnPostCulling(void* manager, const VisibleIndexList* visible,
                                   const CullingRendererSource* sources)
{
    TerrainManager& self = *static_cast<TerrainManager*>(manager);
    // The flags are those CollectTreeCulling last sized, so they belong to the nodes gathered in
    // that pass. The playing state is passed on so that wind stands still while the world does.
    UpdateVisibleTreeWind(visible[kTerrainSource], sources[kTerrainSource], self.m_TreePrepared.data(),
                          self.m_TreePrepared.size(), IsTerrainWorldPlaying());
}

void TerrainManager::CollectTreeCulling(Camera& camera, dynamic_array<RendererCullNode>& nodes,
                                        dynamic_array<AABB>& bounds)
{
    for (Node* node = m_Sentinel.next; node != &m_Sentinel; node = node->next)
    {
        Terrain& terrain = *node->terrain;
        if (!terrain.DrawsTrees())
            continue;
        // Passing false asks for an existing entry only: a camera that has not been through
        // CullTerrainsAt contributes no trees.
        TerrainCameraRenderers* entry = terrain.GetCameraRenderers(&camera, false);
        if (entry != nullptr && entry->treeRenderer != nullptr)
            entry->treeRenderer->CollectRenderers(nodes, bounds);
    }
    // Cleared before resizing so that flags of the previous pass are not carried over. The size is
    // that of the whole node array, including nodes the caller put there before the trees, so a
    // flag can be found by node index.
    m_TreePrepared.clear();
    m_TreePrepared.resize_initialized(nodes.size(), 0);
}

void TerrainManager::PublishTreeLODData(const Camera& camera, LODGroupRegistry** slots, int slotCount)
{
    for (Node* node = m_Sentinel.next; node != &m_Sentinel; node = node->next)
    {
        Terrain& terrain = *node->terrain;
        if (!terrain.DrawsTrees())
            continue;
        TerrainCameraRenderers* entry = terrain.GetCameraRenderers(const_cast<Camera*>(&camera), false);
        if (entry == nullptr || entry->treeRenderer == nullptr)
            continue;
        const int slot = entry->treeRenderer->GetLODProviderSlot();
        // Slot 0 and slots past the end of the array are not written. Slots without a matching
        // tree renderer keep what the caller put in them.
        if (slot > 0 && slot < slotCount)
            slots[slot] = &entry->treeRenderer->GetLODGroups();
    }
}

// A linear search by pointer; null means the terrain is not registered.
TerrainManager::Node* TerrainManager::Find(Terrain* terrain)
{
    for (Node* node = m_Sentinel.next; node != &m_Sentinel; node = node->next)
        if (node->terrain == terrain)
            return node;
    return nullptr;
}

void TerrainManager::RegisterTerrain(Terrain* terrain)
{
    // Null and already registered terrains are ignored, so a terrain has at most one node and
    // m_Count matches the list.
    if (terrain == nullptr || Find(terrain) != nullptr)
        return;
    Node* node = PLIMO_NEW(Node, kMemTerrain)();
    node->terrain = terrain;
    // Linking just before the sentinel appends at the tail, which keeps the walk in registration
    // order.
    node->next = &m_Sentinel;
    node->previous = m_Sentinel.previous;
    m_Sentinel.previous->next = node;
    m_Sentinel.previous = node;
    ++m_Count;
}

void TerrainManager::UnregisterTerrain(Terrain* terrain)
{
    Node* node = Find(terrain);
    // An unknown terrain is ignored, so unregistering twice does no harm.
    if (node == nullptr)
        return;
    node->previous->next = node->next;
    node->next->previous = node->previous;
    // The list walks read node->next after their body has run, so the terrain being visited must
    // not be unregistered from inside a visit.
    PLIMO_DELETE(node, kMemTerrain);
    --m_Count;
}

// Null when no terrain is registered.
Terrain* TerrainManager::GetFirstTerrain()
{
    return m_Sentinel.next != &m_Sentinel ? m_Sentinel.next->terrain : nullptr;
}

void TerrainManager::CullTerrains(Camera& camera, const CullingParameters& parameters)
{
    CullTerrainsAt(camera, parameters.cullingMask, parameters.sceneCullingMask, parameters.cullingPosition,
                   camera.GetNearClipPlane(), camera.GetFieldOfView(), camera.GetPixelRect().height);
}

namespace
{
DetailFrameTimeQuery s_DetailFrameTime = nullptr;
}

void SetDetailFrameTimeQuery(DetailFrameTimeQuery query)
{
    s_DetailFrameTime = query;
}

DetailFrameTime GetDetailFrameTime()
{
    // Without a query the default applies: a delta time of 0 and not playing.
    return s_DetailFrameTime != nullptr ? s_DetailFrameTime() : DetailFrameTime();
}

void TerrainManager::CullTerrainsAt(Camera& camera, uint32_t layerMask, uint64_t sceneMask,
                                    const Vector3f& cameraPosition, float nearClip, float fieldOfView,
                                    float pixelHeight)
{
    // The list is scratch space for one call; its pointers must not be used after the call
    // returns.
    m_Visible.clear();
    for (Node* node = m_Sentinel.next; node != &m_Sentinel; node = node->next)
    {
        Terrain& terrain = *node->terrain;
        const GameObject& gameObject = terrain.GetGameObject();
        // Both masks must match: the object's layer bit, and at least one shared bit of the scene
        // culling masks.
        if ((layerMask & (1u << gameObject.GetLayer())) == 0 ||
            (gameObject.GetSceneCullingMask() & sceneMask) == 0)
            continue;
        // These updates come before the entry is fetched, since the entry pointer is then held in
        // m_Visible for the rest of the cull.
        terrain.UpdateCachedPosition();
        terrain.ExpireCameraRenderers();
        terrain.ApplyPendingChanges();
        terrain.RefreshMaterial();
        // True lets the terrain create the entry on the camera's first cull; the other lookups in
        // this file by camera pass false and rely on this one.
        TerrainCameraRenderers* entry = terrain.GetCameraRenderers(&camera, true);
        if (entry == nullptr)
            continue;
        const Vector3f size = terrain.GetTerrainData()->GetHeightmap().GetSize();
        // Only width and depth count here: a terrain of zero height is flat but still drawn.
        if (size.x == 0 || size.z == 0)
            continue;
        m_Visible.push_back(Visible{&terrain, entry});
        SplatDatabase& splats = terrain.GetTerrainData()->GetSplatDatabase();
        // Done for any visible terrain, also one that draws only trees or details.
        if (splats.IsBaseMapDirty())
            splats.GenerateBaseMap(false);
        if (terrain.DrawsHeightmap())
        {
            // An exact comparison: when the heightmap is the only thing drawn, the base map
            // distance becomes unlimited. With trees or details switched on as well, the terrain's
            // own splat map distance applies.
            const float baseMapDistance = terrain.GetDrawFlags() == kTerrainDrawHeightmap
                                              ? std::numeric_limits<float>::max()
                                              : terrain.GetSplatMapDistance();
            const float factor = TerrainPatchTree::ComputeLODFactor(nearClip, fieldOfView, pixelHeight,
                                                                    terrain.GetHeightmapPixelError());
            entry->patchTree->SelectLOD(cameraPosition, factor, terrain.GetHeightmapMaximumLOD(),
                                        baseMapDistance);
        }
    }
    // A loop of its own because a neighbour may stand later in the list. On a camera's first cull
    // such a neighbour has no entry until the loop above has reached it, and linking earlier would
    // miss it.
    for (Visible& visible : m_Visible)
        if (visible.terrain->DrawsHeightmap())
            LinkNeighbours(camera, *visible.terrain, *visible.entry);
    // Waits until all visible trees have chosen their levels and know their neighbours, as
    // restricting compares across terrain borders.
    for (Visible& visible : m_Visible)
        if (visible.terrain->DrawsHeightmap())
            visible.entry->patchTree->RestrictNeighbours();
    for (Visible& visible : m_Visible)
    {
        if (!visible.terrain->DrawsHeightmap())
            continue;
        Terrain& terrain = *visible.terrain;
        TerrainPatchTree& tree = *visible.entry->patchTree;
        // The settings point at this local array, so it has to stay alive until UpdateCut returns
        // and must not be kept beyond that.
        Material* passes[TerrainSplatMaterials::kMaxPasses] = {};
        TerrainPatchRendererSettings settings;
        settings.camera = &camera;
        settings.layer = terrain.GetGameObject().GetLayer();
        settings.castShadows = terrain.GetCastShadows();
        settings.reflectionProbeUsage = terrain.GetReflectionProbeUsage();
        if (const Transform* transform = terrain.GetGameObject().QueryComponent<Transform>())
            settings.probeAnchor = transform->GetInstanceID();
        settings.customProperties = terrain.GetCustomProperties();
        if (const TerrainSplatMaterials* materials = terrain.GetSplatMaterials())
        {
            // Stops at the first missing pass or at kMaxPasses, so a gap ends the list: with
            // passes 0 and 1 set and 2 null, the count is 2 even if a later pass exists.
            while (settings.splatMaterialCount < TerrainSplatMaterials::kMaxPasses &&
                   materials->GetPassMaterial(settings.splatMaterialCount) != nullptr)
            {
                passes[settings.splatMaterialCount] = materials->GetPassMaterial(settings.splatMaterialCount);
                ++settings.splatMaterialCount;
            }
            settings.baseMapMaterial = materials->GetBaseMapMaterial();
        }
        settings.splatMaterials = passes;
        tree.UpdateCut(
            [&](TerrainPatchNode& patch)
            {
                // The renderer is made before the visitor runs, so the visitor sees the patch with
                // its renderer step done.
                QuadTreeNodeRenderer::CreateForPatch(tree, patch, settings);
                if (m_PatchVisitor != nullptr)
                    m_PatchVisitor(m_PatchVisitorContext, terrain, camera, patch);
            });
    }
    // Details, then trees, after the patches: near trees as meshes, far ones as billboards, for this camera
    // only.
    for (Visible& visible : m_Visible)
    {
        Terrain& terrain = *visible.terrain;
        // The flag alone is not enough: an entry may have no detail renderer.
        if (terrain.DrawsDetails() && visible.entry->detailRenderer != nullptr)
            visible.entry->detailRenderer->Render(
                camera, terrain.GetGameObject().GetLayer(), terrain.GetDetailPatchRelease(),
                terrain.GetDetailObjectDistance(), terrain.GetDetailObjectDensity(), GetDetailFrameTime());
        if (!terrain.DrawsTrees())
            continue;
        if (TerrainTreeRenderer* trees = terrain.GetTreeRenderer(*visible.entry))
        {
            // The same layer picks the lights and is handed to the tree renderer, so trees are lit
            // by lights that affect the terrain's layer.
            const int32_t layer = terrain.GetGameObject().GetLayer();
            TerrainTreeLight lights[4];
            const int32_t lightCount = GatherTreeLights(layer, lights);
            const std::pair<int32_t, int32_t> probes = terrain.GetTreeLightProbeRange();
            // Set before Render, which is the call that draws with it.
            trees->SetLightProbeRange(probes.first, probes.second);
            trees->Render(camera, lights, lightCount, terrain.GetTreeMaximumFullLODCount(), layer,
                          terrain.GetTreeDistance(), terrain.GetTreeBillboardDistance(),
                          terrain.GetTreeCrossFadeLength());
        }
    }
    // Emptied so that no terrain or entry pointers stay behind between culls.
    m_Visible.clear();
}

void TerrainManager::LinkNeighbours(Camera& camera, Terrain& terrain, TerrainCameraRenderers& entry)
{
    // Stored left, right, bottom, top; visited left, top, right, bottom.
    static const int32_t kVisitOrder[4] = {0, 3, 1, 2};
    // In stored order; a side left null is passed on as null, so a neighbour that has gone
    // replaces any earlier link.
    TerrainPatchTree* trees[4] = {};
    for (int32_t i = 0; i < 4; ++i)
    {
        const int32_t stored = kVisitOrder[i];
        // Resolved through the instance ID on each cull; an ID that no longer leads to a terrain
        // gives null and the side stays open.
        Terrain* neighbour =
            ObjectCast<Terrain>(Object::IDToPointer(terrain.GetNeighbour(stored).GetInstanceID()));
        if (neighbour == nullptr || !neighbour->DrawsHeightmap())
            continue;
        // The neighbour must already have an entry for this camera; it is not created here, so a
        // terrain the camera has never culled is not linked.
        TerrainCameraRenderers* other = neighbour->GetCameraRenderers(&camera, false);
        if (other == nullptr)
            continue;
        // Edges can be matched only between trees of the same depth; the level count stands in for
        // the heightmap resolution.
        if (other->patchTree->GetLevels() != entry.patchTree->GetLevels())
        {
            dynamic_array<NeighbourWarning>& warned = WarnedNeighbours();
            bool said = false;
            // The side compared is the visiting index i, the same one that picks the message: i =
            // 1 is stored slot 3, the top neighbour.
            for (const NeighbourWarning& w : warned)
                said = said || (w.terrain == terrain.GetInstanceID() && w.side == i);
            if (!said)
            {
                warned.push_back(NeighbourWarning{terrain.GetInstanceID(), i});
                LogReport(kLogModeWarning, terrain.GetInstanceID(), "%s", kNeighbourWarnings[i]);
            }
            continue;
        }
        trees[stored] = other->patchTree;
    }
    // Reorders from stored order to top, right, bottom, left.
    entry.patchTree->SetNeighbours(trees[3], trees[1], trees[2], trees[0]);
}

void* TerrainManager::GetPhysicsHeightField(Heightmap& heightmap)
{
    return heightmap.GetPhysicsHeightField();
}

Vector3f TerrainManager::GetHeightmapSize(Heightmap& heightmap)
{
    return heightmap.GetSize();
}

bool TerrainManager::BuildTerrainPatchMeshes(Object* terrainData, const Vector3f& position,
                                             dynamic_array<Mesh*>& out)
{
    TerrainData* data = ObjectCast<TerrainData>(terrainData);
    if (data == nullptr)
        return false;
    // A temporary tree built from the data's ID and a position, gone at the end of the statement,
    // so no registered terrain or camera is needed. True only says the object was terrain data,
    // not that meshes were added.
    TerrainPatchTree(data->GetInstanceID(), position).BuildPatchMeshes(out);
    return true;
}

bool TerrainManager::CollectTerrainGeometry(Object* terrainData, const Vector3f& position,
                                            dynamic_array<TerrainPatchGeometry>& out, const AABB& box)
{
    TerrainData* data = ObjectCast<TerrainData>(terrainData);
    if (data == nullptr)
        return false;
    // Uses a short-lived tree as BuildTerrainPatchMeshes does, with the box handed on to limit
    // what is collected.
    TerrainPatchTree(data->GetInstanceID(), position).CollectPatchGeometry(box, out);
    return true;
}

int32_t TerrainManager::GetMainTexPropertyName()
{
    return FastPropertyName::IDFromString("_MainTex");
}

// The position is the terrain's lowest corner, and the world point becomes a 0 to 1 fraction of
// its width and depth. For a terrain at (100, 5, 0) sized 200 by 200, the point x = 150, z = 50
// gives u = v = 0.25, and a sample of 12 yields height 17. On false, height is left untouched.
bool TerrainManager::GetHeightAtWorldPosition(Object* terrainData, const Vector3f& position,
                                              const Vector3f& world, float& height)
{
    TerrainData* data = ObjectCast<TerrainData>(terrainData);
    if (data == nullptr)
        return false;
    const Vector3f size = data->GetHeightmap().GetSize();
    // A heightmap without width or depth covers no point.
    if (!(size.x > 0) || !(size.z > 0))
        return false;
    const float u = (world.x - position.x) / size.x;
    const float v = (world.z - position.z) / size.z;
    // Both borders count as inside. Written as a negated test so that a NaN coordinate is rejected
    // too.
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1))
        return false;
    height = position.y + data->GetHeightmap().SampleHeight(u, v);
    return true;
}

bool TerrainManager::SampleHeight(void* terrain, const Vector3f& placement, const Vector3f& point,
                                  float& height)
{
    // Despite its name the pointer is terrain data, not a Terrain. It must have been turned into
    // void* from an Object*, since the cast back makes no pointer adjustment.
    return GetHeightAtWorldPosition(static_cast<Object*>(terrain), placement, point, height);
}

void TerrainManager::ResetAllTerrainLightmaps()
{
    dynamic_array<Object*> terrains(kMemTempAlloc);
    // Searches loaded objects by type rather than the registered list, so terrains that are not
    // enabled are reset as well.
    Object::FindObjectsOfType(Terrain::GetClassTypeRecord(), terrains);
    for (Object* object : terrains)
    {
        // Persistent objects, those stored as assets, keep their lightmap settings.
        if (object->IsPersistent())
            continue;
        Terrain& terrain = *static_cast<Terrain*>(object);
        // The static index is the low half and the dynamic one the high half, 0xFFFF meaning none.
        // 0x00020005 becomes 0x0002FFFF here and 0xFFFFFFFF on the next line.
        terrain.SetLightmapIndices((terrain.GetLightmapIndices() & 0xFFFF0000u) | 0xFFFFu);
        terrain.SetLightmapIndices(terrain.GetLightmapIndices() | 0xFFFF0000u);
        // Scale 1 and offset 0, the identity, for the static and then the dynamic lightmap.
        terrain.SetLightmapScaleOffset(Vector4f(1, 1, 0, 0), 0);
        terrain.SetLightmapScaleOffset(Vector4f(1, 1, 0, 0), 1);
    }
}

void TerrainManager::OffsetLightmapIndices(const int32_t* instanceIDs, int32_t count, int32_t staticOffset,
                                           int32_t dynamicOffset)
{
    for (int32_t i = 0; i < count; ++i)
    {
        Terrain* terrain = ObjectCast<Terrain>(Object::IDToPointer(instanceIDs[i]));
        // IDs that do not lead to a terrain are skipped. An ID listed twice is shifted twice.
        if (terrain == nullptr)
            continue;
        uint16_t index = terrain->GetLightmapIndex(), dynamic = terrain->GetLightmapIndexDynamic();
        // Ordinary indices move, 0xFFFE and 0xFFFF do not: with an offset of 10, index 3 becomes
        // 13 and 0xFFFF stays.
        if (index < 0xFFFE)
            index = uint16_t(index + staticOffset);
        if (dynamic < 0xFFFE)
            dynamic = uint16_t(dynamic + dynamicOffset);
        terrain->SetLightmapIndices(uint32_t(index) | (uint32_t(dynamic) << 16));
    }
}

void TerrainManager::ShiftLightmapIndices(int32_t staticThreshold, int32_t staticDelta,
                                          int32_t dynamicThreshold, int32_t dynamicDelta)
{
    // Only registered terrains are shifted, unlike ResetAllTerrainLightmaps. Static and dynamic
    // indices have their own threshold and delta and are written back together.
    ForEachTerrain(
        [&](Terrain& terrain)
        {
            const uint16_t index = Shifted(terrain.GetLightmapIndex(), staticThreshold, staticDelta);
            const uint16_t dynamic =
                Shifted(terrain.GetLightmapIndexDynamic(), dynamicThreshold, dynamicDelta);
            terrain.SetLightmapIndices(uint32_t(index) | (uint32_t(dynamic) << 16));
        });
}

void TerrainManager::ReleaseGPUResources()
{
    ForEachTerrain(
        [](Terrain& terrain)
        {
            // Covers the entries of all cameras; the entries and their trees remain, only the
            // buffers go.
            for (const TerrainCameraRenderers& entry : terrain.GetAllCameraRenderers())
                entry.patchTree->ReleaseAllBuffers();
        });
    // The shared index buffers outlive every tree: their device copies go here.
    TerrainPatchTree::ReleaseSharedDeviceBuffers();
}

Material* TerrainManager::GetBaseMapMaterial(Terrain& terrain)
{
    // Null when the terrain has no splat materials.
    return terrain.GetSplatMaterials() != nullptr ? terrain.GetSplatMaterials()->GetBaseMapMaterial()
                                                  : nullptr;
}

AABB TerrainManager::GetTerrainBounds(Terrain& terrain)
{
    return terrain.GetWorldBounds();
}

TerrainData* TerrainManager::GetTerrainData(Terrain& terrain)
{
    return terrain.GetTerrainData();
}

Vector3f TerrainManager::GetTerrainPosition(Terrain& terrain)
{
    return terrain.GetTerrainPosition();
}

Mesh* TerrainManager::GetTerrainQuadMesh(Terrain& terrain)
{
    return terrain.GetQuadMesh();
}

GameObject* TerrainManager::CreateTerrainGameObject(TerrainData* data)
{
    // The null ends the variable list of component names and must stay last.
    GameObject* gameObject = NewGameObjectWithComponents("Terrain", "Transform", "Terrain", nullptr);
    // The data is assigned only if the component was really added; the object is returned either
    // way.
    if (Terrain* terrain = gameObject->QueryComponent<Terrain>())
        terrain->AssignTerrainData(PPtr<TerrainData>(data));
    return gameObject;
}

void InitializeTerrainModule()
{
    // A second call keeps the existing manager.
    if (s_TerrainManager != nullptr)
        return;
    s_TerrainManager = PLIMO_NEW(TerrainManager, kMemTerrain)();
    SetITerrainManager(s_TerrainManager);
}

void CleanupTerrainModule()
{
    if (s_TerrainManager == nullptr)
        return;
    // The interface is cleared before the manager is destroyed, so other systems cannot obtain it
    // through the module while it goes away.
    SetITerrainManager(nullptr);
    PLIMO_DELETE(s_TerrainManager, kMemTerrain);
    s_TerrainManager = nullptr;
    // Comes after the manager is deleted, when its lists and callback no longer exist.
    TerrainPatchTree::CleanupSharedIndexBuffers();
    // Also forgets which warnings were given, so they can appear again after a new start of the
    // module.
    WarnedNeighbours().clear_dealloc();
}

TerrainManager* GetTerrainManager()
{
    return s_TerrainManager;
}
