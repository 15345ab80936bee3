#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>
#include <limits>

class GfxDevice;
class RenderNodeBatcher;
struct ShaderPassContext;
struct LightProbeData;
struct RenderNode;
struct RenderNodeProbeInterpolation;
struct ShadingCoefficientSetter;

// The built-in values that change from node to node inside one applied pass. Each setter remembers the
// last value it set; a node with another value first draws the pending batch (queued nodes still see the
// old value), then writes the new value into the device's block and the batcher's per-draw sheet. Nodes
// with equal values keep batching. One of each per render job, on the job's stack.

// plimo_LODFade and the cross-fade keywords of one node drawn by itself.
void SetLODFadeValues(GfxDevice& device, ShaderPassContext& passContext, float fade);

// plimo_LODFade: (fade, fade in sixteenths, 0, 0). Made reset to zero.
class LodFadeSetter
{
public:
    explicit LodFadeSetter(RenderNodeBatcher& batcher);
    void Set(float value);

private:
    RenderNodeBatcher& m_Batcher;
    float m_Last = 0.0f;
};

// plimo_LightmapST and plimo_DynamicLightmapST: the node's scale-offsets, (1, 1, 0, 0) for a node without
// lightmap or statically batched (its coordinates are already in the lightmap).
class LightmapSTSetter
{
public:
    explicit LightmapSTSetter(RenderNodeBatcher& batcher) : m_Batcher(batcher) {}
    void Set(const RenderNode& node);

private:
    bool m_DefaultSet = false;
    RenderNodeBatcher& m_Batcher;
};

// plimo_ProbesOcclusion: the occlusion of up to four baked lights, (1, 1, 1, 1) without probe data.
class ProbeOcclusionSetter
{
public:
    explicit ProbeOcclusionSetter(RenderNodeBatcher& batcher) : m_Batcher(batcher) {}
    void Set(const LightProbeData* probes, const RenderNode& node, bool useProbes);

private:
    RenderNodeBatcher& m_Batcher;
    Vector4f m_Last = Vector4f(0, 0, 0, 0);
};

// The light-probe coefficients of a node: the probes' (one fixed probe, or interpolated) or the ambient
// ones, handed to the coefficient writer when they differ bit for bit from the last node's.
class ShadingCoefficientsSetter
{
public:
    ShadingCoefficientsSetter(RenderNodeBatcher& batcher, ShadingCoefficientSetter& target)
        : m_Batcher(batcher), m_Target(target)
    {
    }
    void Set(const LightProbeData& probes, const RenderNode& node, bool useProbes);

private:
    RenderNodeBatcher& m_Batcher;
    ShadingCoefficientSetter& m_Target;
};

// One light-probe proxy volume as the shaders see it; the default record stands for no volume.
struct ProbeVolumeValues
{
    ProbeVolumeValues() { worldToObject.SetIdentity(); }

    uint32_t texture = 0;
    float textureParam = 1.0f;
    Vector3f centre = Vector3f(0, 0, 0);
    Vector3f extent = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::infinity());
    Matrix4x4f worldToObject;
    bool modeFlag = true;
};

// The proxy-volume values; made with the no-volume values on the device.
class ProbeVolumeSetter
{
public:
    ProbeVolumeSetter(RenderNodeBatcher& batcher, const ProbeVolumeValues* volumes, uint32_t volumeCount);
    // Applies the node's volume when its index differs from the last one.
    void Set(const RenderNode& node);

private:
    uint16_t m_LastIndex = 0xFFFF;
    RenderNodeBatcher& m_Batcher;
    const ProbeVolumeValues* m_Volumes;
    uint32_t m_VolumeCount;
};

// The 27 coefficients of probe i: its baked ones (zeros past the baked set) plus its realtime ones
// weighted.
void EvaluateProbe(const LightProbeData& probes, int32_t probeIndex, float out[27]);
// The cell's probes weighted; zeros outside any cell.
void InterpolateProbes(const LightProbeData& probes, const RenderNodeProbeInterpolation& interpolation,
                       float out[27]);
// plimo_LightmapMatrix for vertex-lit lightmapped passes, device block only.
void SetVertexLitLightmapMatrix(const RenderNode& node, GfxDevice& device);
// Index -1 (or one past the table) gives the default record.
void LookUpProbeVolume(const ProbeVolumeValues* volumes, uint32_t volumeCount, int32_t index,
                       ProbeVolumeValues& out);
void ApplyProbeVolume(RenderNodeBatcher& batcher, const ProbeVolumeValues& values, bool enabled);
