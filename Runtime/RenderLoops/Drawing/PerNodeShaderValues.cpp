/*
 * Supplies the built-in values that differ from node to node: LOD fade, lightmap scale and offset,
 * probe occlusion, probe lighting and probe volume. The setters remember what they last sent, or
 * that the default is set, to skip writes that would change nothing. Where a setter calls Flush,
 * it does so before writing, so that nodes already gathered are drawn with the values they were
 * gathered under. SetLODFadeValues and SetVertexLitLightmapMatrix bypass the batcher and write
 * straight to the device.
 */
#include "Runtime/RenderLoops/Drawing/PerNodeShaderValues.h"

#include "Runtime/Cameras/Renderers/BaseRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Instancing/InstancingPropertyNames.h"
#include "Runtime/RenderLoops/Drawing/ProbeShaderValues.h"
#include "Runtime/RenderLoops/Drawing/RenderNodeBatcher.h"
#include "Runtime/RenderLoops/Lighting/LightProbeData.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const int kBuiltinVectorProbesOcclusion = 46;
const int kBuiltinVectorLODFade = 63;
const int kBuiltinVectorLightmapST = 64;
const int kBuiltinVectorDynamicLightmapST = 65;
const int kBuiltinVectorProbeVolumeMin = 108;
const int kBuiltinVectorProbeVolumeSizeInv = 109;
const int kBuiltinVectorProbeVolumeParams = 110;
const int kBuiltinMatrixLightmapMatrix = 10;
const int kBuiltinMatrixProbeVolumeWorldToObject = 18;
const int kBuiltinTexProbeVolumeSH = 22;

int Sign(float value)
{
    return value == 0.0f ? 0 : (value < 0.0f ? -1 : 1);
}

Vector4f LODFadeValue(float value)
{
    // x is the fade without its sign, y the same rounded down to sixteenths: 0.3 gives 4.8, then
    // 4, then 0.25. The cap at 15 keeps a full fade of 1 at 0.9375.
    const float fade = std::fabs(value);
    return Vector4f(fade, std::min(std::floor(fade * 16.0f), 15.0f) * 0.0625f, 0, 0);
}

bool HasLightmap(const RenderNode& node)
{
    // Index values 0xFFFE and 0xFFFF both mean no lightmap, and one real index of the two is
    // enough. A node with a static batch sub-mesh count is treated as having none.
    const bool none = node.lightmapIndex >= 0xFFFE && node.dynamicLightmapIndex >= 0xFFFE;
    return !none && node.staticBatchSubMeshCount == 0;
}

int CellProbeCount(const LightProbeTetrahedron& cell)
{
    // A negative fourth index marks a cell of three probes, whose fourth weight is then never
    // read.
    return cell.indices[3] < 0 ? 3 : 4;
}

bool ValidCell(const LightProbeData& probes, int32_t index)
{
    return index >= 0 && uint32_t(index) < probes.tetrahedra.size();
}

Vector4f OcclusionOf(const LightProbeData* probes, const RenderNode& node, bool useProbes)
{
    Vector4f value(1, 1, 1, 1);
    if (!useProbes || probes == nullptr || probes->occlusion.empty())
        return value;
    const int32_t index = node.probeInterpolation.tetrahedronIndex;
    // With the fixed-probe bit, tetrahedronIndex is the number of a single probe, not of a cell,
    // so it is checked against the probe records.
    if ((node.rendererFlags & BaseRenderer::kFixedLightProbeBit) != 0)
    {
        if (index < 0 || uint32_t(index) >= probes->occlusion.size())
            return value;
        // Channels that the record doesn't name stay 0 here, while the interpolated path below
        // gives such channels 1.
        value = Vector4f(0, 0, 0, 0);
        const LightProbeOcclusion& record = probes->occlusion[size_t(index)];
        for (int i = 0; i < 4; ++i)
            if (record.channels[i] >= 0 && record.channels[i] < 4)
                value[record.channels[i]] += record.occlusion[i];
        return value;
    }
    if (!ValidCell(*probes, index))
        return value;
    const LightProbeTetrahedron& cell = probes->tetrahedra[size_t(index)];
    float sum[4] = {0, 0, 0, 0};
    bool marked[4] = {false, false, false, false};
    for (int p = 0; p < CellProbeCount(cell); ++p)
    {
        const int32_t probe = cell.indices[p];
        // A skipped probe adds nothing, and the remaining weights are not rescaled.
        if (probe < 0 || uint32_t(probe) >= probes->occlusion.size())
            continue;
        const LightProbeOcclusion& record = probes->occlusion[size_t(probe)];
        for (int i = 0; i < 4; ++i)
        {
            const int channel = record.channels[i];
            if (channel < 0 || channel >= 4)
                continue;
            sum[channel] += node.probeInterpolation.weights[p] * record.occlusion[i];
            marked[channel] = true;
        }
    }
    // With weights 0.25 and 0.75 and occlusions 1 and 0 on channel 2, that channel becomes 0.25; a
    // channel no probe names stays fully unoccluded at 1.
    for (int c = 0; c < 4; ++c)
        value[c] = marked[c] ? sum[c] : 1.0f;
    return value;
}
} // namespace

LodFadeSetter::LodFadeSetter(RenderNodeBatcher& batcher) : m_Batcher(batcher)
{
    m_Batcher.SetBuiltinVectorOnDevice(kBuiltinVectorLODFade, Vector4f(0, 0, 0, 0));
}

void SetLODFadeValues(GfxDevice& device, ShaderPassContext& passContext, float fade)
{
    const Vector4f v = LODFadeValue(fade);
    device.SetBuiltinVector(kBuiltinVectorLODFade, BuiltinVector{v.x, v.y, v.z, v.w});
    // The value itself carries no sign, so the direction of the fade reaches the shader through
    // the keywords.
    LodFadeKeywords(passContext, Sign(fade));
}

void LodFadeSetter::Set(float value)
{
    // Instanced passes read each instance's fade from their arrays: the block value is only a default.
    if (m_Batcher.IsInstancingActive() &&
        (m_Batcher.GetInstancing().builtinMask & (1u << kInstancingLODFade)) != 0)
    {
        // No Flush here, so nodes with different fades can stay in one instanced batch.
        m_Batcher.SetBuiltinVectorOnDevice(kBuiltinVectorLODFade, LODFadeValue(value));
        m_Last = value;
        return;
    }
    const int sign = Sign(value);
    // Within the same sign, a positive fade counts as changed only when it enters another
    // sixteenth: 0.26 and 0.30 both floor to 4 and share a batch. A negative one is compared
    // almost exactly. A skipped value isn't stored in m_Last, so small steps add up against the
    // last value sent.
    if (sign == Sign(m_Last))
    {
        if (sign == 0)
            return;
        if (sign < 0 && std::fabs(m_Last - value) <= 0.000001f)
            return;
        if (sign > 0 && std::floor(m_Last * 16.0f) == std::floor(value * 16.0f))
            return;
    }
    m_Batcher.Flush();
    m_Batcher.SetBuiltinVector(kBuiltinVectorLODFade, LODFadeValue(value));
    m_Last = value;
}

void LightmapSTSetter::Set(const RenderNode& node)
{
    if (!HasLightmap(node))
    {
        // A run of nodes without lightmaps ends the batch only once, at its first node.
        if (m_DefaultSet)
            return;
        m_DefaultSet = true;
        m_Batcher.Flush();
        m_Batcher.SetBuiltinVector(kBuiltinVectorLightmapST, Vector4f(1, 1, 0, 0));
        m_Batcher.SetBuiltinVector(kBuiltinVectorDynamicLightmapST, Vector4f(1, 1, 0, 0));
        return;
    }
    m_DefaultSet = false;
    // Lightmapped nodes aren't compared with the previous one: each of them flushes, even with an
    // equal scale and offset.
    m_Batcher.Flush();
    m_Batcher.SetBuiltinVector(kBuiltinVectorLightmapST, node.lightmapST);
    m_Batcher.SetBuiltinVector(kBuiltinVectorDynamicLightmapST, node.dynamicLightmapST);
}

void SetVertexLitLightmapMatrix(const RenderNode& node, GfxDevice& device)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    if (HasLightmap(node))
    {
        // Scale goes on the diagonal and offset in the fourth column: with x = 0.5 and z = 0.25, a
        // u of 1 becomes 0.75. Without a lightmap the matrix stays identity.
        matrix.Get(0, 0) = node.lightmapST.x;
        matrix.Get(1, 1) = node.lightmapST.y;
        matrix.Get(0, 3) = node.lightmapST.z;
        matrix.Get(1, 3) = node.lightmapST.w;
    }
    device.SetBuiltinMatrix(kBuiltinMatrixLightmapMatrix, matrix);
}

void ProbeOcclusionSetter::Set(const LightProbeData* probes, const RenderNode& node, bool useProbes)
{
    const Vector4f value = OcclusionOf(probes, node, useProbes);
    float squared = 0.0f;
    for (int c = 0; c < 4; ++c)
        squared += (value[c] - m_Last[c]) * (value[c] - m_Last[c]);
    // The limit is on the squared distance, so a change of up to 0.00001 across the four channels
    // keeps the batch going.
    if (squared <= 1e-10f)
        return;
    m_Last = value;
    m_Batcher.Flush();
    m_Batcher.SetBuiltinVector(kBuiltinVectorProbesOcclusion, value);
}

void EvaluateProbe(const LightProbeData& probes, int32_t probeIndex, float out[27])
{
    if (probeIndex >= 0 && uint32_t(probeIndex) < probes.GetBakedProbeCount())
        std::memcpy(out, probes.bakedCoefficients.data() + size_t(probeIndex) * 27, 27 * sizeof(float));
    else
        std::fill(out, out + 27, 0.0f);
    // The baked and realtime ranges are checked separately: a probe outside the baked data starts
    // from zero and can still receive its weighted realtime part.
    if (probeIndex >= 0 && uint32_t(probeIndex) < probes.GetRealtimeProbeCount())
    {
        const float* realtime = probes.realtimeCoefficients.data() + size_t(probeIndex) * 27;
        for (int i = 0; i < 27; ++i)
            out[i] += realtime[i] * probes.realtimeWeight;
    }
}

void InterpolateProbes(const LightProbeData& probes, const RenderNodeProbeInterpolation& interpolation,
                       float out[27])
{
    std::fill(out, out + 27, 0.0f);
    // Without a valid cell the result is all zeros, not the ambient coefficients.
    if (!ValidCell(probes, interpolation.tetrahedronIndex))
        return;
    const LightProbeTetrahedron& cell = probes.tetrahedra[size_t(interpolation.tetrahedronIndex)];
    float probe[27];
    for (int p = 0; p < CellProbeCount(cell); ++p)
    {
        EvaluateProbe(probes, cell.indices[p], probe);
        for (int i = 0; i < 27; ++i)
            out[i] += interpolation.weights[p] * probe[i];
    }
}

void ShadingCoefficientsSetter::Set(const LightProbeData& probes, const RenderNode& node, bool useProbes)
{
    float coefficients[27];
    // Three sources: the ambient set when probes are off, one probe when the node is fixed to it,
    // otherwise the weighted probes of its cell.
    if (!useProbes)
        std::memcpy(coefficients, probes.ambient, sizeof(coefficients));
    else if ((node.rendererFlags & BaseRenderer::kFixedLightProbeBit) != 0)
        EvaluateProbe(probes, node.probeInterpolation.tetrahedronIndex, coefficients);
    else
        InterpolateProbes(probes, node.probeInterpolation, coefficients);
    // The comparison is bit for bit, so even the smallest difference sends a new set.
    if (std::memcmp(coefficients, m_Target.coefficients, sizeof(coefficients)) == 0)
        return;
    std::memcpy(m_Target.coefficients, coefficients, sizeof(coefficients));
    SetShadingCoefficientValues(m_Batcher, coefficients);
}

void LookUpProbeVolume(const ProbeVolumeValues* volumes, uint32_t volumeCount, int32_t index,
                       ProbeVolumeValues& out)
{
    // A negative or too large index yields default-constructed values, so callers need no range
    // check of their own.
    out = index >= 0 && uint32_t(index) < volumeCount ? volumes[index] : ProbeVolumeValues();
}

namespace
{
void ProbeVolumeVectors(const ProbeVolumeValues& values, bool enabled, Vector4f& min, Vector4f& sizeInv,
                        Vector4f& params)
{
    const Vector3f low = values.centre - values.extent;
    min = Vector4f(low.x, low.y, low.z, 0);
    sizeInv = Vector4f(1, 1, 1, 0);
    // The extent is half the size, so 0.5 / extent is one over the full size: an extent of 2 gives
    // 0.25, which maps an offset of 4 from the minimum corner to 1. A disabled or nearly
    // zero-sized volume keeps a scale of 1.
    if (enabled && SqrMagnitude(values.extent) > 1e-10f)
        sizeInv = Vector4f(0.5f / values.extent.x, 0.5f / values.extent.y, 0.5f / values.extent.z, 0);
    params = Vector4f(enabled ? 1.0f : 0.0f, values.modeFlag ? 1.0f : 0.0f, values.textureParam, 0);
}
} // namespace

ProbeVolumeSetter::ProbeVolumeSetter(RenderNodeBatcher& batcher, const ProbeVolumeValues* volumes,
                                     uint32_t volumeCount)
    : m_Batcher(batcher), m_Volumes(volumes), m_VolumeCount(volumeCount)
{
    // Puts the no-volume state into the device's block alone, so the values are defined before the
    // first Set and no sheet entries are made.
    const ProbeVolumeValues none;
    Vector4f min, sizeInv, params;
    ProbeVolumeVectors(none, false, min, sizeInv, params);
    m_Batcher.SetBuiltinVectorOnDevice(kBuiltinVectorProbeVolumeMin, min);
    m_Batcher.SetBuiltinVectorOnDevice(kBuiltinVectorProbeVolumeSizeInv, sizeInv);
    m_Batcher.SetBuiltinVectorOnDevice(kBuiltinVectorProbeVolumeParams, params);
    m_Batcher.SetBuiltinMatrixOnDevice(kBuiltinMatrixProbeVolumeWorldToObject, none.worldToObject);
    m_Batcher.SetBuiltinTextureOnDevice(kBuiltinTexProbeVolumeSH, none.texture, kTexDim3D);
}

void ProbeVolumeSetter::Set(const RenderNode& node)
{
    // The index is compared in 16 bits, where -1, meaning no volume, becomes 65535. Consecutive
    // nodes in the same volume therefore share a batch.
    const uint16_t index = uint16_t(node.lightProbeProxyVolumeIndex);
    if (index == m_LastIndex)
        return;
    m_LastIndex = index;
    ProbeVolumeValues values;
    LookUpProbeVolume(m_Volumes, m_VolumeCount, node.lightProbeProxyVolumeIndex, values);
    ApplyProbeVolume(m_Batcher, values, node.lightProbeProxyVolumeIndex != -1);
}

void ApplyProbeVolume(RenderNodeBatcher& batcher, const ProbeVolumeValues& values, bool enabled)
{
    // Has to precede the writes below, which replace the volume for whatever is drawn next.
    batcher.Flush();
    Vector4f min, sizeInv, params;
    ProbeVolumeVectors(values, enabled, min, sizeInv, params);
    batcher.SetBuiltinVector(kBuiltinVectorProbeVolumeMin, min);
    batcher.SetBuiltinVector(kBuiltinVectorProbeVolumeSizeInv, sizeInv);
    batcher.SetBuiltinMatrix(kBuiltinMatrixProbeVolumeWorldToObject, values.worldToObject);
    batcher.SetBuiltinVector(kBuiltinVectorProbeVolumeParams, params);
    batcher.SetBuiltinTexture(kBuiltinTexProbeVolumeSH, values.texture, kTexDim3D);
}
