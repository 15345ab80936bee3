#pragma once

#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Terrain/Data/TreeComponentLookups.h"
#include "Runtime/Terrain/Trees/TreeWindRecords.h"

#include <cstdint>

class BillboardRenderData;
class Camera;
class LODGroupRegistry;
class LODTreeInstanceRenderer;
class LegacyTreeInstanceRenderer;
class Material;
class Mesh;
class ShaderPropertySheet;
class TreeDatabase;
class TreeImposter;
class TreeIntermediateRenderer;
struct LODGroupDescription;
struct RendererCullNode;
struct TreeCullNode;

// A light as the tree shaders see it: the direction it shines from and its colour.
struct TerrainTreeLight
{
    Vector4f direction;
    ColorRGBA color;
};

// One camera's drawing of a terrain's mesh trees: the spatial split culled far to near, whole far leaves
// drawn as prebuilt billboard meshes, nearer far trees packed into one billboard mesh per frame, near
// trees drawn by their own instance renderers, kept from frame to frame, with their bend, tint, scale, squash
// and wind. Main thread only.
class TerrainTreeRenderer
{
public:
    static constexpr int32_t kLeafLimit = 500;

    // Without a usable prototype the renderer draws nothing.
    TerrainTreeRenderer(TreeDatabase& database, const Vector3f& terrainSize, const Vector3f& terrainPosition);
    ~TerrainTreeRenderer();
    TerrainTreeRenderer(const TerrainTreeRenderer&) = delete;
    TerrainTreeRenderer& operator=(const TerrainTreeRenderer&) = delete;

    // The trees or the heights changed: the split is made anew, the instance renderers at the next Render.
    void RebuildSpatialTree();
    // maxFullTrees is accepted and not used: the cross-fade band decides which trees are meshes.
    void Render(Camera& camera, const TerrainTreeLight* lights, int32_t lightCount, int32_t maxFullTrees,
                int32_t layer, float treeDistance, float billboardDistance, float crossFade);
    void SetLightProbeRange(int32_t first, int32_t count);
    // This frame's near trees and every level-of-detail tree's renderers with their world boxes, appended to
    // a camera's culling input; the wind records' frame ends here.
    void CollectRenderers(dynamic_array<RendererCullNode>& nodes, dynamic_array<AABB>& bounds);
    TreeWindRecords& GetWindRecords() { return m_WindRecords; }
    int32_t GetCurrentLayer() const { return m_CurrentLayer; }
    // The terrain's factor on the level-of-detail bias of the scene.
    void SetLODBiasMultiplier(float multiplier) { m_LODBiasMultiplier = multiplier; }
    // The level-of-detail groups of this renderer's trees, one per tree, and the provider slot culling
    // reads their choice from (0xFF when every slot is taken: such trees are never drawn).
    LODGroupRegistry& GetLODGroups() { return *m_LODGroups; }
    uint8_t GetLODProviderSlot() const { return m_LODSlot; }
    const dynamic_array<RendererCullNode>& GetLODEntries() const { return m_LODNodes; }
    const dynamic_array<AABB>& GetLODBounds() const { return m_LODBounds; }

    bool HasDatabase() const { return m_Database != nullptr; }
    const dynamic_array<uint32_t>& GetNearList() const { return m_NearList; }
    const dynamic_array<uint32_t>& GetBillboardList() const { return m_BillboardList; }
    const dynamic_array<TreeCullNode*>& GetBillboardNodes() const { return m_BillboardNodes; }
    Mesh* GetFrameBillboardMesh() const { return m_FrameBillboardMesh; }
    Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    const ShaderPropertySheet& GetBillboardSheet() const { return *m_BillboardSheet; }
    // The near tree's own sheet, null before it was first drawn near.
    const ShaderPropertySheet* GetTreeSheet(uint32_t instance) const;
    // The instance's mesh-tree renderer; null for instances without one.
    const LegacyTreeInstanceRenderer* GetMeshTreeRenderer(uint32_t instance) const;
    int32_t GetLightProbeFirst() const { return m_LightProbeFirst; }
    int32_t GetLightProbeCount() const { return m_LightProbeCount; }
    TreeImposter* GetImposter() const { return m_Imposter; }

private:
    static void OnFarLeaf(void* user, TreeCullNode& node, int32_t cell);
    void EnsureBatchMesh(TreeCullNode& node);
    void DestroyBatchMeshes(TreeCullNode& node, bool onlyStale);
    void DrawBillboardMesh(Mesh& mesh, int32_t layer, Camera& camera);
    void DrawNearTrees(Camera& camera, int32_t layer, float limit2, float fade, float limit);
    void SetLightVectors(const TerrainTreeLight* lights, int32_t count);
    void BindImposterTexture();
    void RebuildRenderers();
    void DestroyRenderers();
    void FillPrototypeInfo();
    // The prototypes' meshes, wind models and billboard data looked up again; the renderers and wind
    // records follow a change. True when something appeared that the renderers were made without.
    bool ReresolvePrototypeAssets();
    void CreateLODRenderers(uint32_t instanceIndex);
    void AppendLODEntry(TreeIntermediateRenderer& renderer, uint32_t group, uint8_t levelMask);
    struct BillboardSourceFrame;

    TreeDatabase* m_Database = nullptr;
    Material* m_BillboardMaterial = nullptr;
    ShaderPropertySheet* m_BillboardSheet = nullptr;
    Vector3f m_TerrainSize = Vector3f(0, 0, 0);
    int32_t m_CurrentLayer = -1;
    Vector3f m_TerrainPosition = Vector3f(0, 0, 0);
    TreeCullNode* m_Root = nullptr;
    Mesh* m_FrameBillboardMesh = nullptr;
    dynamic_array<uint32_t> m_NearList;
    dynamic_array<uint32_t> m_BillboardList;
    dynamic_array<TreeCullNode*> m_BillboardNodes;
    TreeImposter* m_Imposter = nullptr;
    int32_t m_ColorSpace = 0;
    int32_t m_LightProbeFirst = -1;
    int32_t m_LightProbeCount = 0;
    bool m_RebuildRequested = false;
    // Per instance: its entry in the mesh-tree list, -1 without a renderer.
    dynamic_array<int32_t> m_RendererIndex;
    dynamic_array<LegacyTreeInstanceRenderer*> m_MeshTreeRenderers;
    dynamic_array<AABB> m_MeshTreeBounds;
    TreeWindRecords m_WindRecords;
    // Per prepared prototype: its resolved mesh (mesh trees); for level-of-detail trees their group, a run
    // of the distinct mesh renderers of its levels, the wind asset and the billboard asset, each as
    // referenced and as resolved.
    struct PrototypeInfo
    {
        Mesh* mesh = nullptr;
        const LODGroupDescription* group = nullptr;
        uint32_t first = 0;
        uint32_t count = 0;
        int32_t windAsset = 0;
        const WindModel* wind = nullptr;
        TreeBillboardRendererInfo billboard;
        BillboardRenderData* billboardData = nullptr;
        int32_t billboardMaterial = 0;
    };
    struct LODPrototypeRenderer
    {
        int32_t renderer = 0;
        Matrix4x4f local;
        uint8_t levelMask = 0;
    };
    dynamic_array<PrototypeInfo> m_Prototypes;
    dynamic_array<LODPrototypeRenderer> m_LODPrototypeRenderers;
    LODGroupRegistry* m_LODGroups = nullptr;
    uint8_t m_LODSlot = 0xFF;
    float m_LODBiasMultiplier = 1;
    dynamic_array<TreeIntermediateRenderer*> m_LODRenderers;
    dynamic_array<RendererCullNode> m_LODNodes;
    dynamic_array<AABB> m_LODBounds;
    // Camera of the running Render, for the far-leaf callback.
    Vector3f m_CullCamera = Vector3f(0, 0, 0);
};
