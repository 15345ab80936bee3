#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>
#include <utility>

class Camera;
class Material;
class Mesh;
class ShaderPropertySheet;
class TerrainData;
class TerrainPatchTree;
class TerrainSplatMaterials;
class TerrainTreeRenderer;
class DetailPatchRenderer;

// A colour of four bytes kept as one 32-bit value, bytes r, g, b, a in memory order.
struct TerrainColor32
{
    DECLARE_SERIALIZE_TYPE("ColorRGBA")
    uint8_t r = 127, g = 127, b = 127, a = 255;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    bool operator==(const TerrainColor32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// What a terrain keeps for one camera that draws it.
struct TerrainCameraRenderers
{
    Camera* camera = nullptr;
    TerrainPatchTree* patchTree = nullptr;
    // Made at the first cull that draws trees.
    TerrainTreeRenderer* treeRenderer = nullptr;
    DetailPatchRenderer* detailRenderer = nullptr;
    int32_t lastUsedFrame = 0;
};

enum TerrainDrawFlags : int32_t
{
    kTerrainDrawHeightmap = 1,
    kTerrainDrawTrees = 2,
    kTerrainDrawDetails = 4,
    kTerrainDrawAll = 7,
};

// Draws a terrain data at its game object's position (rotation and scale are not used): registered with
// the terrain manager while enabled, with one set of renderers per camera that draws it. Changes of the
// data are collected and applied at the next cull.
class Terrain : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(Terrain, Behaviour)
public:
    static constexpr int32_t kExpireFrames = 100;

    Terrain(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Terrain() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void OnWillDestroy() override;
    void ResetDefaults() override;
    void ResetFromContext() override { ResetDefaults(); }

    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    bool IsAdded() const { return m_Added; }

    // Loaded when persistent; null for none.
    TerrainData* GetTerrainData() const;
    void AssignTerrainData(PPtr<TerrainData> data);
    void SetTerrainData(TerrainData* data) { AssignTerrainData(PPtr<TerrainData>(data)); }
    // Told by its terrain data what changed (TerrainChangedFlags).
    void OnTerrainDataChanged(int32_t flags);
    int32_t GetPendingChanges() const { return m_PendingChanges; }
    void ApplyPendingChanges();

    // The camera's renderers, made when create is set; null when the camera does not see the terrain's
    // layer or there is no data.
    TerrainCameraRenderers* GetCameraRenderers(Camera* camera, bool create);
    const dynamic_array<TerrainCameraRenderers>& GetAllCameraRenderers() const { return m_CameraRenderers; }
    void DestroyCameraRenderers();
    void ExpireCameraRenderers();
    // The cached position moved: every camera's renderers go. True when it moved.
    bool UpdateCachedPosition();

    void RefreshMaterial();
    TerrainSplatMaterials* GetSplatMaterials() const { return m_SplatMaterials; }
    // The sheet every patch renderer draws with; null for none.
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }

    // 0 the static lightmap's scale-offset, 1 the dynamic one with the dynamic UV scale-offset first.
    Vector4f GetLightmapScaleOffset(int32_t which) const;
    void SetLightmapScaleOffset(const Vector4f& value, int32_t which);
    uint32_t GetLightmapIndices() const
    {
        return uint32_t(m_LightmapIndex) | (uint32_t(m_LightmapIndexDynamic) << 16);
    }
    void SetLightmapIndices(uint32_t indices);
    uint16_t GetLightmapIndex() const { return m_LightmapIndex; }
    uint16_t GetLightmapIndexDynamic() const { return m_LightmapIndexDynamic; }
    void SetDynamicUVST(const Vector4f& value) { m_DynamicUVST = value; }

    Mesh* GetQuadMesh();
    AABB GetWorldBounds() const;
    Vector3f GetTerrainPosition() const;

    float GetHeightmapPixelError() const { return m_HeightmapPixelError; }
    int32_t GetHeightmapMaximumLOD() const { return m_HeightmapMaximumLOD; }
    float GetSplatMapDistance() const { return m_SplatMapDistance; }
    float GetTreeDistance() const { return m_TreeDistance; }
    float GetTreeBillboardDistance() const { return m_TreeBillboardDistance; }
    float GetTreeCrossFadeLength() const { return m_TreeCrossFadeLength; }
    int32_t GetTreeMaximumFullLODCount() const { return m_TreeMaximumFullLODCount; }
    void SetTreeBillboardDistance(float distance) { m_TreeBillboardDistance = distance; }
    void SetTreeCrossFadeLength(float length) { m_TreeCrossFadeLength = length; }
    // The camera entry's tree renderer, made when missing; null without tree data.
    TerrainTreeRenderer* GetTreeRenderer(TerrainCameraRenderers& entry);
    // The factor on the scene's level-of-detail bias for this terrain's trees (1 by default).
    float GetTreeLODFactor() const { return m_TreeLODFactor; }
    void SetTreeLODFactor(float factor);
    bool GetBakeLightProbesForTrees() const { return m_BakeLightProbesForTrees; }
    void SetBakeLightProbesForTrees(bool bake) { m_BakeLightProbesForTrees = bake; }
    // (first, count) of the probes baked for this terrain's trees in the scene's light probes, (-1, 0)
    // when trees take no baked probes.
    std::pair<int32_t, int32_t> GetTreeLightProbeRange() const;
    float GetDetailObjectDistance() const { return m_DetailObjectDistance; }
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }
    void SetDetailObjectDensity(float density) { m_DetailObjectDensity = density; }
    bool GetDetailPatchRelease() const { return m_DetailPatchRelease; }
    void SetDetailPatchRelease(bool release) { m_DetailPatchRelease = release; }
    void SetDetailObjectDistance(float distance) { m_DetailObjectDistance = distance; }
    void SetTreeDistance(float distance) { m_TreeDistance = distance; }
    bool GetCastShadows() const { return m_CastShadows; }
    int32_t GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    int32_t GetMaterialType() const { return m_MaterialType; }
    void SetMaterialType(int32_t type) { m_MaterialType = type; }
    PPtr<Material> GetMaterialTemplate() const { return m_MaterialTemplate; }
    void SetMaterialTemplate(PPtr<Material> material);
    const TerrainColor32& GetLegacySpecular() const { return m_LegacySpecular; }
    float GetLegacyShininess() const { return m_LegacyShininess; }
    int32_t GetDrawFlags() const { return m_DrawFlags; }
    void SetDrawFlags(int32_t flags) { m_DrawFlags = flags; }
    void SetDrawHeightmap(bool draw) { m_DrawHeightmap = draw; }
    void SetDrawTreesAndFoliage(bool draw) { m_DrawTreesAndFoliage = draw; }
    bool DrawsHeightmap() const { return (m_DrawFlags & kTerrainDrawHeightmap) != 0 && m_DrawHeightmap; }
    bool DrawsTrees() const
    {
        return (m_DrawFlags & kTerrainDrawTrees) != 0 && m_DrawTreesAndFoliage && m_TreeDistance > 0.001f;
    }
    bool DrawsDetails() const
    {
        return (m_DrawFlags & kTerrainDrawDetails) != 0 && m_DrawTreesAndFoliage &&
               m_DetailObjectDistance > 0.001f;
    }
    // Left, right, bottom, top.
    PPtr<Terrain> GetNeighbour(int32_t side) const { return m_Neighbours[side]; }
    void SetNeighbours(PPtr<Terrain> left, PPtr<Terrain> right, PPtr<Terrain> bottom, PPtr<Terrain> top);

private:
    void SetDefaults();
    void DestroyQuadMesh();
    void DestroyEntry(TerrainCameraRenderers& entry);
    void CopyLightingInto(TerrainPatchTree& tree) const;

    bool m_Added = false;
    Vector3f m_CachedPosition;
    bool m_HasCachedPosition = false;
    PPtr<TerrainData> m_TerrainData;
    float m_HeightmapPixelError;
    int32_t m_HeightmapMaximumLOD;
    float m_SplatMapDistance;
    float m_TreeDistance;
    float m_TreeBillboardDistance;
    float m_TreeCrossFadeLength;
    int32_t m_TreeMaximumFullLODCount;
    float m_DetailObjectDistance;
    float m_DetailObjectDensity;
    bool m_CastShadows;
    bool m_DrawHeightmap;
    bool m_DrawTreesAndFoliage;
    int32_t m_ReflectionProbeUsage;
    int32_t m_MaterialType;
    TerrainColor32 m_LegacySpecular;
    float m_LegacyShininess;
    PPtr<Material> m_MaterialTemplate;
    TerrainSplatMaterials* m_SplatMaterials = nullptr;
    ShaderPropertySheet* m_CustomProperties = nullptr;
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;
    uint16_t m_LightmapIndex;
    uint16_t m_LightmapIndexDynamic;
    Vector4f m_DynamicUVST;
    Vector4f m_ChunkDynamicUVST;
    bool m_BakeLightProbesForTrees;
    Mesh* m_QuadMesh = nullptr;
    float m_TreeLODFactor;
    bool m_DetailPatchRelease;
    int32_t m_DrawFlags;
    PPtr<Terrain> m_Neighbours[4];
    int32_t m_PendingChanges = 0;
    dynamic_array<TerrainCameraRenderers> m_CameraRenderers;
};
