#pragma once

#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"

#include <cstdint>

class Camera;
class Material;
class MeshVertexFormat;
class RenderNodePayloadBuffer;
class ShaderPropertySheet;
class TerrainPatchBuffer;
class TerrainPatchTree;
struct RenderNode;
struct RenderNodeQueue;
struct TerrainPatchNode;

// What a terrain's patch renderers share in one frame for one camera.
struct TerrainPatchRendererSettings
{
    Camera* camera = nullptr;
    int32_t layer = 0;
    bool castShadows = false;
    int32_t reflectionProbeUsage = 0;
    // Transform instance ID; 0 for none.
    int32_t probeAnchor = 0;
    // Near patches draw once per splat pass, far ones once with the base map.
    Material* const* splatMaterials = nullptr;
    int32_t splatMaterialCount = 0;
    Material* baseMapMaterial = nullptr;
    ShaderPropertySheet* customProperties = nullptr;
};

// A drawn patch of a terrain's level-of-detail tree for one frame: its node's vertex buffer and the shared
// index buffer of its edge mask, drawn with one material. Made from a pool and ended when the camera's
// intermediate list is cleared.
class QuadTreeNodeRenderer final : public IntermediateRenderer
{
public:
    // The patch's renderers, one per splat pass when it is near, else one with the base map, appended to
    // the camera's list (every camera's without one).
    static void CreateForPatch(TerrainPatchTree& tree, TerrainPatchNode& node,
                               const TerrainPatchRendererSettings& settings);
    // Null when the pool is out of memory.
    static QuadTreeNodeRenderer* Create(TerrainPatchTree& tree, TerrainPatchNode& node, Material* material,
                                        const TerrainPatchRendererSettings& settings);

    // The node's buffers made current and held by the node's payload; false (no node) without a tree,
    // node or data.
    bool FinishRenderNode(RenderNode& node, RenderNodePayloadBuffer& payload);
    // The render loops' finisher of patch nodes.
    static bool FinishNode(IntermediateRenderer& renderer, RenderNode& node,
                           RenderNodePayloadBuffer& payload);
    IntermediateNodeKind GetNodeKind() const override { return kIntermediateNodeTerrainPatch; }
    void Destroy() override;

    TerrainPatchTree* GetTree() const { return m_Tree; }
    TerrainPatchNode* GetNode() const { return m_Node; }

    static void InitializePool();
    static void CleanupPool();

private:
    QuadTreeNodeRenderer() = default;
    ~QuadTreeNodeRenderer() override = default;

    TerrainPatchTree* m_Tree = nullptr;
    TerrainPatchNode* m_Node = nullptr;
};

// What a patch's render node draws with; the two buffers are held until the node's clean-up.
struct TerrainPatchNodeData
{
    MeshVertexFormat* format;
    TerrainPatchBuffer* vertices;
    TerrainPatchBuffer* indices;
    uint32_t stride;
    uint32_t indexCount;
};

// The draw of a patch node: one indexed triangle list of its 289 vertices.
void TerrainPatchNodeRender(const RenderNodeQueue& queue, int nodeIndex, uint32_t channelMask,
                            int subMeshIndex);
// Drops the payload's two references.
void TerrainPatchNodeCleanup(RenderNodeQueue& queue, int nodeIndex);
// The shared layout of patch vertices: position, normal and one coordinate bound as sets 0 and 1.
MeshVertexFormat* GetTerrainPatchVertexFormat();
