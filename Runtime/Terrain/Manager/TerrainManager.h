#pragma once

#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Modules/ITerrainManager.h"
#include "Runtime/Terrain/Details/DetailPatchRenderer.h"

class LODGroupRegistry;
struct CullingRendererSource;
struct TerrainCameraRenderers;
struct VisibleIndexList;

// The game clock the detail renderer's waving grass follows; the player loop sets it, none means still.
using DetailFrameTimeQuery = DetailFrameTime (*)();
void SetDetailFrameTimeQuery(DetailFrameTimeQuery query);
DetailFrameTime GetDetailFrameTime();

// Whether the world plays this frame: the tree wind waits while it does not, and the tree pictures' camera
// outlives scene loads while it does. The player loop sets it; none means still.
using TerrainWorldPlayingQuery = bool (*)();
void SetTerrainWorldPlayingQuery(TerrainWorldPlayingQuery query);
bool IsTerrainWorldPlaying();

// The terrain module: the enabled terrains in registration order, drawn for every camera that culls, and
// the questions other systems ask about terrains.
class TerrainManager : public ITerrainManager
{
public:
    TerrainManager();
    ~TerrainManager() override;
    TerrainManager(const TerrainManager&) = delete;
    TerrainManager& operator=(const TerrainManager&) = delete;

    void RegisterTerrain(Terrain* terrain) override;
    void UnregisterTerrain(Terrain* terrain) override;
    Terrain* GetFirstTerrain() override;
    int32_t GetTerrainCount() const { return m_Count; }
    // Calls visit (terrain) in registration order.
    template <class Visit>
    void ForEachTerrain(Visit&& visit)
    {
        for (Node* node = m_Sentinel.next; node != &m_Sentinel; node = node->next)
            visit(*node->terrain);
    }

    void CullTerrains(Camera& camera, const CullingParameters& parameters) override;
    // For every terrain that draws trees and already has an entry for the camera: its tree renderer's near
    // trees, appended to the camera's culling input; the pass's tree flags start cleared.
    void CollectTreeCulling(Camera& camera, dynamic_array<RendererCullNode>& nodes,
                            dynamic_array<AABB>& bounds);
    // The level-of-detail groups of the trees drawn for the camera, each tree renderer's in its slot.
    void PublishTreeLODData(const Camera& camera, LODGroupRegistry** slots, int slotCount);
    // The same from a camera position and the factor of its view, for callers without a camera's
    // culling pass.
    void CullTerrainsAt(Camera& camera, uint32_t layerMask, uint64_t sceneMask,
                        const Vector3f& cameraPosition, float nearClip, float fieldOfView, float pixelHeight);

    void* GetPhysicsHeightField(Heightmap& heightmap) override;
    Vector3f GetHeightmapSize(Heightmap& heightmap) override;
    bool BuildTerrainPatchMeshes(Object* terrainData, const Vector3f& position,
                                 dynamic_array<Mesh*>& out) override;
    bool CollectTerrainGeometry(Object* terrainData, const Vector3f& position,
                                dynamic_array<TerrainPatchGeometry>& out, const AABB& box) override;
    int32_t GetMainTexPropertyName() override;
    bool GetHeightAtWorldPosition(Object* terrainData, const Vector3f& position, const Vector3f& world,
                                  float& height) override;
    bool SampleHeight(void* terrain, const Vector3f& placement, const Vector3f& point,
                      float& height) override;
    void ResetAllTerrainLightmaps() override;
    void OffsetLightmapIndices(const int32_t* instanceIDs, int32_t count, int32_t staticOffset,
                               int32_t dynamicOffset) override;
    void ShiftLightmapIndices(int32_t staticThreshold, int32_t staticDelta, int32_t dynamicThreshold,
                              int32_t dynamicDelta) override;
    void ReleaseGPUResources() override;
    void RecreateGPUResources() override {}
    Material* GetBaseMapMaterial(Terrain& terrain) override;
    AABB GetTerrainBounds(Terrain& terrain) override;
    AABB GetTerrainBoundsForProbes(Terrain& terrain) override { return GetTerrainBounds(terrain); }
    TerrainData* GetTerrainData(Terrain& terrain) override;
    Vector3f GetTerrainPosition(Terrain& terrain) override;
    Mesh* GetTerrainQuadMesh(Terrain& terrain) override;
    GameObject* CreateTerrainGameObject(TerrainData* data) override;

    // Drawn patches of the last cull, per terrain and camera; what the renderers are made from.
    using PatchVisitor = void (*)(void* context, Terrain& terrain, Camera& camera,
                                  struct TerrainPatchNode& node);
    void SetPatchVisitor(PatchVisitor visitor, void* context)
    {
        m_PatchVisitor = visitor;
        m_PatchVisitorContext = context;
    }

private:
    struct Node
    {
        Node* previous;
        Node* next;
        Terrain* terrain;
    };
    struct Visible
    {
        Terrain* terrain;
        TerrainCameraRenderers* entry;
    };
    Node* Find(Terrain* terrain);
    static void OnPostCulling(void* manager, const VisibleIndexList* visible,
                              const CullingRendererSource* sources);
    void LinkNeighbours(Camera& camera, Terrain& terrain, TerrainCameraRenderers& entry);

    Node m_Sentinel;
    int32_t m_Count = 0;
    dynamic_array<Visible> m_Visible;
    dynamic_array<uint8_t> m_TreePrepared;
    PatchVisitor m_PatchVisitor = nullptr;
    void* m_PatchVisitorContext = nullptr;
};

// Made and installed as the terrain module at engine start, removed at quit.
void InitializeTerrainModule();
void CleanupTerrainModule();
TerrainManager* GetTerrainManager();
