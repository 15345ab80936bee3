#pragma once

#include "Runtime/Cameras/Culling/CullingGeometry.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/SceneGraph/GameObjects/Component.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"

#include <cstdint>

class Material;
class SceneRendererList;
class Transform;

// Where a renderer is in the world: its matrices, bounds and when they were last brought up to date.
struct RendererTransformInfo
{
    Matrix4x4f worldMatrix;
    Matrix4x4f previousWorldMatrix;
    AABB worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    AABB localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    uint32_t transformType = 0;
    // The frame of the last world update; -1 before the first.
    int32_t frameStamp = -1;
};

// A run of a static batch's sub-meshes that this renderer draws.
struct StaticBatchInfo
{
    uint16_t firstSubMesh = 0;
    uint16_t subMeshCount = 0;
};

// The base of every component that draws: its materials, its stored settings and its place in the world.
// The renderer type says which render-node builders and bounds updates serve it.
class Renderer : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(Renderer, Component)
public:
    enum RendererType : uint8_t
    {
        kRendererUnknown = 0,
        kRendererMesh = 1,
        kRendererSkinnedMesh = 2,
        kRendererTrail = 5,
    };

    Renderer(MemLabelIdentifier label, ObjectCreationMode mode, RendererType type = kRendererUnknown);
    static void InitializeClass();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;
    void PostLoad(PostLoadMode mode) override;
    void Deactivate(int mode) override;
    void OnWillDestroy() override;

    RendererType GetRendererType() const { return m_RendererType; }
    int GetMaterialCount() const { return int(m_Materials.size()); }
    int32_t GetMaterialInstanceID(int index) const { return m_Materials[size_t(index)]; }
    void SetMaterialInstanceIDs(const int32_t* ids, size_t count) { m_Materials.assign(ids, ids + count); }
    // The slot's material, null for an empty slot or one whose material is gone.
    Material* GetMaterial(int slot) const;
    // New slots are empty; the same count changes nothing. A static-batch range is cut to the count, and
    // the bounds are brought up to date with the next update.
    void SetMaterialCount(int count);
    // Into an existing slot.
    void SetMaterial(int32_t materialInstanceID, int slot);
    // The slot's material made this renderer's own: a copy named with " (Instance)" unless it already is
    // one (an empty slot copies the default material). The slots grow to hold the slot.
    Material* GetInstantiatedMaterial(int slot, int flags);

    const StaticBatchInfo& GetStaticBatchInfo() const { return m_StaticBatchInfo; }
    void SetStaticBatchInfo(const StaticBatchInfo& info) { m_StaticBatchInfo = info; }
    bool IsStaticallyBatched() const { return m_StaticBatchInfo.subMeshCount != 0; }
    // Back to no static-batch range; the bounds follow.
    void ClearStaticBatchRange();
    // The transform whose matrix the renderer draws with: the static batch's root when batched.
    Transform* GetRenderTransform() const;

    // Baked (0) or realtime (1) lightmap: index, 0xFFFF for none, and scale-offset. -1 and indices past
    // 65535 store none, the latter with an error.
    uint16_t GetLightmapIndex(int which) const
    {
        return which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic;
    }
    void SetLightmapIndex(int index, int which);
    const Vector4f& GetLightmapST(int which) const
    {
        return which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    }
    void SetLightmapST(const Vector4f& scaleOffset, int which);
    // 0 off, 1 blend probes, 2 a proxy volume.
    int GetLightProbeUsage() const { return int(m_Flags >> 16 & 3u); }
    void SetLightProbeUsage(int usage) { m_Flags = (m_Flags & ~(3u << 16)) | (uint32_t(usage) & 3u) << 16; }
    // The transform whose position probes are sampled at instead of the bounds' centre; 0 for none.
    int32_t GetProbeAnchor() const { return m_ProbeAnchor; }
    void SetProbeAnchor(int32_t transformInstanceID) { m_ProbeAnchor = transformInstanceID; }
    uint32_t GetFlags() const { return m_Flags | m_RendererType; }

    const AABB& GetLocalAABB() const { return m_TransformInfo.localAABB; }
    void SetLocalAABB(const AABB& bounds) { m_TransformInfo.localAABB = bounds; }
    const RendererTransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    const AABB& GetWorldAABB() const { return m_TransformInfo.worldAABB; }
    // Index in the scene's renderer list, -1 when not in it.
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    // In the scene's renderer list while enabled on an active game object, out of it otherwise.
    void UpdateSceneRegistration();
    // Asks for the world bounds to be recomputed; only a renderer in the scene is updated by the frame.
    void MarkBoundsDirty();
    // The world matrix becomes the previous one too: the renderer has not moved since.
    void UpdatePreviousFrameMatrix() { m_TransformInfo.previousWorldMatrix = m_TransformInfo.worldMatrix; }
    // New world matrix for the frame: the previous matrix is the one of the last frame (or this one on the
    // first update), and the world box follows the local box.
    void UpdateTransformInfo(const Matrix4x4f& world, uint32_t transformType, int32_t frame);

protected:
    // Hooks for types that keep scene state of their own.
    virtual void OnAddedToScene() {}
    virtual void OnRemovedFromScene() {}

    RendererTransformInfo m_TransformInfo;
    dynamic_array<int32_t> m_Materials;
    StaticBatchInfo m_StaticBatchInfo;
    int32_t m_StaticBatchRoot = 0;
    int32_t m_ProbeAnchor = 0;
    int32_t m_LightProbeVolumeOverride = 0;
    Vector4f m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    Vector4f m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingLayer = 0;
    int16_t m_SortingOrder = 0;
    uint16_t m_LightmapIndex = 0xFFFF;
    uint16_t m_LightmapIndexDynamic = 0xFFFF;
    // Flag bits: 6-7 cast shadows, 8 receive shadows, 10-11 motion vectors, 14-15 reflection probes,
    // 16-17 light probes.
    uint32_t m_Flags = (1u << 6) | (1u << 8) | (1u << 10) | (1u << 14) | (1u << 16);
    int32_t m_SceneHandle = -1;
    uint8_t m_Enabled = 1;
    RendererType m_RendererType;

private:
    friend class SceneRendererList;
    void AddToScene();
    void RemoveFromScene();
};

// The bounds of the game object's renderer in the space of its render transform; false (and a zero box)
// without a renderer or with bounds of no size.
bool CalculateLocalRendererBounds(const GameObject& gameObject, AABB& out);
