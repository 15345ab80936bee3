#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>

class ShaderPropertySheet;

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

// The drawing side of everything that draws, component or not: the render data that culling and the
// render-node builder read without touching the rest of the object, and the few questions they ask.
class BaseRenderer
{
public:
    enum : uint32_t
    {
        kTypeMask = 63,
        kCastShadowsShift = 6,
        kReceiveShadowsBit = 1u << 8,
        kMotionVectorsShift = 10,
        kVisibleBit = 1u << 12,
        kFixedLightProbeBit = 1u << 13,
        kReflectionProbeShift = 14,
        kLightProbeShift = 16,
    };
    // Group index (20 bits) of a renderer in no group.
    static constexpr uint32_t kNoSortingGroup = 0xFFFFF;

    explicit BaseRenderer(uint32_t rendererType);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // This renderer alone through its type's prepare-for-camera callbacks, with the camera being rendered
    // (none: no camera and the identity matrix); drawing the camera's list calls them with every visible
    // renderer of the type.
    virtual void PrepareForCamera();
    virtual void RendererBecameVisible() { m_RendererFlags |= kVisibleBit; }
    virtual void RendererBecameInvisible() { m_RendererFlags &= ~kVisibleBit; }
    virtual int GetLayer() const = 0;
    virtual int GetMaterialCount() const = 0;
    // The slot's material instance ID; the slot must be below the count.
    virtual int32_t GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual bool IsPartOfStaticBatch() const { return false; }
    // The statically batched mesh drawn, 0 when not batched.
    virtual int32_t GetStaticBatchMeshID() const { return 0; }
    virtual void UpdatePreviousFrameMatrix() { m_TransformInfo.previousWorldMatrix = m_TransformInfo.worldMatrix; }

    virtual uint32_t GetSortingGroupSlotCount() const { return 1; }
    virtual uint32_t GetSortingGroupIndex(uint32_t slot) const;
    // The low 20 bits of the index; the order stays.
    virtual void SetSortingGroupIndex(uint32_t index, uint32_t slot);
    virtual uint32_t GetSortingGroupOrder() const { return m_SortingGroup & 0xFFFu; }
    // The low 12 bits of the order; the index stays.
    virtual void SetSortingGroupOrder(uint32_t order);
    // The group word above the layer-and-order key: one unsigned compare sorts by all of them.
    virtual uint64_t GetSortingData() const { return uint64_t(m_SortingGroup) << 32 | m_SortingKey; }
    virtual void SetSortingData(uint64_t data);

    uint32_t GetRendererType() const { return m_RendererFlags & kTypeMask; }
    uint32_t GetFlags() const { return m_RendererFlags; }
    bool IsVisibleInScene() const { return (m_RendererFlags & kVisibleBit) != 0; }
    // 0 off, 1 on, 2 two-sided, 3 shadows only.
    int GetShadowCastingMode() const { return int(m_RendererFlags >> kCastShadowsShift & 3u); }
    void SetShadowCastingMode(int mode) { SetFlagField(kCastShadowsShift, 2, uint32_t(mode)); }
    bool GetReceiveShadows() const { return (m_RendererFlags & kReceiveShadowsBit) != 0; }
    void SetReceiveShadows(bool receive) { SetFlagField(8, 1, receive ? 1u : 0u); }
    int GetMotionVectorMode() const { return int(m_RendererFlags >> kMotionVectorsShift & 3u); }
    // 0 off, 1 blend probes, 2 a proxy volume.
    int GetLightProbeUsage() const { return int(m_RendererFlags >> kLightProbeShift & 3u); }
    void SetLightProbeUsage(int usage) { SetFlagField(kLightProbeShift, 2, uint32_t(usage)); }
    int GetReflectionProbeUsage() const { return int(m_RendererFlags >> kReflectionProbeShift & 3u); }
    void SetReflectionProbeUsage(int usage) { SetFlagField(kReflectionProbeShift, 2, uint32_t(usage)); }

    // ((layer + 32768) << 16) | (order + 32768): the layer sorts first, then the order.
    static uint32_t MakeSortingKey(int16_t layer, int16_t order)
    {
        return (uint32_t(uint16_t(layer)) << 16 ^ 0x80000000u) | uint32_t(int32_t(order) + 32768);
    }
    uint32_t GetSortingKey() const { return m_SortingKey; }

    // Baked (0) or realtime (1) lightmap: index, 0xFFFF for none, and scale-offset. -1 and indices past
    // 65535 store none, the latter with an error.
    uint16_t GetLightmapIndex(int which) const { return which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic; }
    void SetLightmapIndex(int index, int which);
    const Vector4f& GetLightmapST(int which) const
    {
        return which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    }
    void SetLightmapST(const Vector4f& scaleOffset, int which);

    const StaticBatchInfo& GetStaticBatchInfo() const { return m_StaticBatchInfo; }
    const RendererTransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    // The per-renderer property overrides, shared with the render nodes that copied them; null for none.
    const ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }
    ShaderPropertySheet* GetCustomPropertiesForNode() const { return m_CustomProperties; }

    // The transform whose position probes are sampled at instead of the bounds' centre; 0 for none.
    int32_t GetProbeAnchor() const { return m_ProbeAnchor; }
    void SetProbeAnchor(int32_t transformInstanceID) { m_ProbeAnchor = transformInstanceID; }
    // The game object whose proxy volume the light probes come from; 0 for none.
    int32_t GetLightProbeVolumeOverride() const { return m_LightProbeVolumeOverride; }
    void SetLightProbeVolumeOverride(int32_t gameObjectInstanceID) { m_LightProbeVolumeOverride = gameObjectInstanceID; }
    // The tetrahedron the probes were last found in (the next search starts there), or the one probe a
    // renderer with a fixed probe takes; -1 for none.
    int32_t GetLightProbeIndex() const { return m_LightProbeIndex; }
    void SetLightProbeIndex(int32_t index) { m_LightProbeIndex = index; }
    // The instance ID of a renderer that is a component (types below 10), 0 for the others.
    virtual int32_t GetRendererInstanceID() const { return 0; }
    // The game object a component renderer sits on, 0 for the others.
    virtual int32_t GetGameObjectInstanceID() const { return 0; }

protected:
    void SetFlagField(uint32_t shift, uint32_t width, uint32_t value)
    {
        const uint32_t mask = (1u << width) - 1;
        m_RendererFlags = (m_RendererFlags & ~(mask << shift)) | (value & mask) << shift;
    }
    // The sheet made this renderer's own (cloned under label when shared, new when absent).
    ShaderPropertySheet& WritableCustomProperties(MemLabelIdentifier label);
    void ReleaseCustomProperties();
    // The instance ID that messages about this renderer are reported against; 0 for none.
    virtual int32_t GetLogContext() const { return 0; }

    RendererTransformInfo m_TransformInfo;
    StaticBatchInfo m_StaticBatchInfo;
    uint32_t m_SortingKey = 0x80008000u;
    // Bits 12-31 the sorting-group index, 0-11 the order within the group.
    uint32_t m_SortingGroup = 0xFFFFF000u;
    ShaderPropertySheet* m_CustomProperties = nullptr;
    Vector4f m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    Vector4f m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    uint16_t m_LightmapIndex = 0xFFFF;
    uint16_t m_LightmapIndexDynamic = 0xFFFF;
    int32_t m_LightProbeIndex = -1;
    // Bits 0-5 type, 6-7 cast shadows, 8 receive shadows, 9 last-position data, 10-11 motion vectors,
    // 12 visible, 13 fixed light probe, 14-15 reflection probes, 16-17 light probes.
    uint32_t m_RendererFlags;
    int32_t m_LightProbeVolumeOverride = 0;
    int32_t m_ProbeAnchor = 0;
};

// False when any centre or extent component is infinite or not a number.
bool IsFiniteAABB(const AABB& bounds);
