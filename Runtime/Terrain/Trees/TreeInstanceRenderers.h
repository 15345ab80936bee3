#pragma once

#include "Runtime/Cameras/Renderers/IntermediateRenderer.h"

#include "Runtime/Meshes/Mesh/MeshUsers.h"
#include "Runtime/RenderLoops/Effects/BillboardRendering.h"

#include <cstddef>
#include <cstdint>

class BillboardRenderData;
class LODGroupRegistry;
class Material;
class Mesh;
class TerrainTreeRenderer;
class TreeWindRecords;
struct CullingRendererSource;
struct RenderNode;
class RenderNodePayloadBuffer;
struct LODGroupDescription;
struct VisibleIndexList;

// Tree renderers are seen by every scene's cameras.
constexpr uint64_t kTreeSceneCullingMask = 1ull << 63;

// A tree instance as the camera's culling and node building see it: a renderer outside the scene that
// the tree renderer owns for as long as its instance exists and hands to the cull lists each frame.
class TreeIntermediateRenderer : public IntermediateRenderer
{
public:
    enum Kind : int32_t
    {
        kMeshTree = 0,
        kLODMesh = 1,
        kLODBillboard = 2,
    };

    TreeIntermediateRenderer(int32_t kind, TerrainTreeRenderer* owner, int32_t instanceIndex)
        : m_Kind(kind), m_Owner(owner), m_InstanceIndex(instanceIndex)
    {
    }
    int32_t GetKind() const { return m_Kind; }
    TerrainTreeRenderer* GetOwner() const { return m_Owner; }
    int32_t GetInstanceIndex() const { return m_InstanceIndex; }
    // Drawn in the tree renderer's current layer.
    void SetTreeLayer(int32_t layer) { m_Layer = uint32_t(layer) & 31u; }
    // A baked probe of the terrain's tree probes (index), or none (-1).
    void SetBakedLightProbe(bool baked, int32_t index)
    {
        SetFlagField(13, 1, baked ? 1u : 0u);
        SetLightProbeIndex(index);
    }
    // The sheet of this tree's own values, written in place unless a node still draws with it.
    ShaderPropertySheet& GetWritableTreeProperties();
    // A cleared cull list does not end it: its tree renderer does.
    void Destroy() override {}

private:
    int32_t m_Kind;
    TerrainTreeRenderer* m_Owner;
    int32_t m_InstanceIndex;
};

// A mesh tree drawn near: the prototype's mesh with its material copies, one sub-mesh per material. It hears
// when the mesh goes away and then draws nothing.
class LegacyTreeInstanceRenderer final : public TreeIntermediateRenderer, public IMeshUser
{
public:
    // Placed at matrix (a translation) with the prototype's bounds scaled by the instance; materials are
    // the prototype's, not owned.
    LegacyTreeInstanceRenderer(TerrainTreeRenderer* owner, int32_t instanceIndex, const Matrix4x4f& matrix,
                               const AABB& localBounds, Mesh* mesh, Material* const* materials,
                               size_t materialCount);
    ~LegacyTreeInstanceRenderer() override;

    int GetMaterialCount() const override { return int(m_MaterialCount); }
    int32_t GetMaterial(int index) const override;
    int GetSubsetIndex(int index) const override { return index; }
    bool IsMeshIntermediateRenderer() const override { return true; }
    Mesh* GetMesh() const override { return m_Mesh; }

    void OnMeshDestroyed() override { m_Mesh = nullptr; }
    void OnMeshModified() override {}
    // The prototype's mesh resolved anew (null when it went away).
    void SetMesh(Mesh* mesh);

private:
    MeshUserNode m_MeshLink;
    Mesh* m_Mesh = nullptr;
    Material* const* m_Materials;
    size_t m_MaterialCount;
};

// Whether a tree's first material leaves wind out: no float "_WindQuality", or one of 0.
bool IsTreeWindOff(Material* firstMaterial);

// One mesh renderer of a level-of-detail tree: the source renderer's mesh and materials, with the wind record
// of its instance (-1 for none). It hears when the mesh goes away and then draws nothing.
class LODTreeInstanceRenderer final : public TreeIntermediateRenderer, public IMeshUser
{
public:
    // firstMaterial decides whether wind is left out; source is the instance ID of the group's mesh
    // renderer (0 for none), mesh its mesh.
    LODTreeInstanceRenderer(TerrainTreeRenderer* owner, int32_t instanceIndex, int32_t windRecord,
                            Material* firstMaterial, int32_t source = 0, Mesh* mesh = nullptr);
    ~LODTreeInstanceRenderer() override;

    int GetMaterialCount() const override;
    int32_t GetMaterial(int index) const override;
    int GetSubsetIndex(int index) const override { return index; }
    bool IsMeshIntermediateRenderer() const override { return true; }
    Mesh* GetMesh() const override { return m_Mesh; }
    void OnMeshDestroyed() override { m_Mesh = nullptr; }
    void OnMeshModified() override {}

    int32_t GetWindRecord() const { return m_WindRecord; }
    bool IsWindOff() const { return m_WindOff; }
    bool HasWind() const { return m_HasWind; }
    void SetHasWind(bool hasWind) { m_HasWind = hasWind; }
    // Nodes with wind this frame draw with their own wind values and do not batch (node flags 2); the
    // others may (3).
    bool IsBatchable() const override { return !m_HasWind; }
    uint32_t GetNodeFlags() const { return m_HasWind ? 2u : 3u; }

private:
    MeshUserNode m_MeshLink;
    Mesh* m_Mesh = nullptr;
    int32_t m_Source;
    int32_t m_WindRecord;
    bool m_HasWind = false;
    bool m_WindOff;
};

// The billboard level of a level-of-detail tree: its asset's picture at the instance's size and rotation.
class BillboardTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    // What a billboard node draws with: the billboard draw's payload, whose instance floats are the
    // tree's width, height, rotation and wind phase. It holds a reference on the render data until released.
    struct DrawRecord
    {
        BillboardNodeData billboard;
        float reserved;
    };

    BillboardTreeInstanceRenderer(TerrainTreeRenderer* owner, int32_t instanceIndex, int32_t windRecord,
                                  BillboardRenderData* data, float width, float height, float rotation);
    // False without billboard data (no node).
    bool FillDrawRecord(DrawRecord& out) const;
    static void ReleaseDrawRecord(DrawRecord& record);
    // Its node: the draw record in the frame's payload memory, batchable, drawn alone or in runs by the
    // billboard node callbacks; false without billboard data. Installed as the render loops' finisher of
    // this node kind.
    static bool FinishNode(IntermediateRenderer& renderer, RenderNode& node,
                           RenderNodePayloadBuffer& payload);
    IntermediateNodeKind GetNodeKind() const override { return kIntermediateNodeTreeBillboard; }

    // The asset's data and material resolved anew (null when it went away); not owned.
    void SetBillboard(BillboardRenderData* data, int32_t material)
    {
        m_Data = data;
        m_Material = material;
    }
    BillboardRenderData* GetBillboardData() const { return m_Data; }

    int32_t GetWindRecord() const { return m_WindRecord; }
    bool IsWindOff() const { return m_WindOff; }
    void SetWindOff(bool off) { m_WindOff = off; }
    float GetWindPhase() const { return m_WindPhase; }
    void SetWindPhase(float phase) { m_WindPhase = phase; }

private:
    BillboardRenderData* m_Data;
    float m_Width;
    float m_Height;
    float m_Rotation;
    int32_t m_WindRecord;
    float m_WindPhase = 0;
    bool m_WindOff = false;
};

// The group's index in the tree renderer's own set, and the levels a renderer is drawn in: none when the
// set was full (index 0), so a tree that could not be added never shows.
uint8_t TreeRendererLevelMask(uint32_t groupIndex, uint8_t levelMask);

// After a camera's culling, while the world plays: each visible level-of-detail renderer of the terrain
// source takes this frame's wind sheet from its tree renderer's records. processed holds one byte per
// entry of the source; an entry listed twice is handled once.
void UpdateVisibleTreeWind(const VisibleIndexList& visible, const CullingRendererSource& source,
                           uint8_t* processed, size_t processedCount, bool worldPlaying);
