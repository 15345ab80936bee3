/*
 * Turns reflection-probe pairs and sets of 27 light-probe coefficients into built-in shader
 * vectors and cube textures. The job-start resets write straight to the device, while per-node
 * changes go through the batcher, whose pending draws are flushed first because they still rely on
 * the old values. A setter record mirrors what was last set, so a node with equal probes costs
 * nothing. SetReflectionProbeValues and SetShadingCoefficientValues do not touch that record, so
 * their callers have to keep it in step.
 */
#include "Runtime/RenderLoops/Drawing/ProbeShaderValues.h"

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Images/TextureDecodeValues.h"
#include "Runtime/RenderLoops/Drawing/RenderNodeBatcher.h"
#include "Runtime/RenderLoops/Lighting/LightingServices.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"

#include <cstring>

namespace
{
const int kBuiltinVectorSpecCube0HDR = 97;
const int kBuiltinVectorSHAr = 66;
const int kBuiltinTexSpecCube0 = 20;

// In the order HDR, box minimum, box maximum, probe position of each probe, and their built-in indices.
void ProbeVectors(const ReflectionProbePairValues& values, Vector4f out[8], int indices[8])
{
    for (int p = 0; p < 2; ++p)
    {
        const ReflectionProbePairValues::Probe& probe = values.probes[p];
        const Vector3f max = probe.boxCentre + probe.boxExtent;
        const Vector3f min = probe.boxCentre - probe.boxExtent;
        // Each probe owns four consecutive slots: 97 to 100 for the first, 101 to 104 for the
        // second. Output order and slot order differ, since the minimum comes second but goes to
        // base + 2 and the maximum third but to base + 1, so a vector must stay paired with its
        // index.
        const int base = kBuiltinVectorSpecCube0HDR + 4 * p;
        out[4 * p + 0] = probe.decodeValues;
        indices[4 * p + 0] = base;
        // The blend weight travels in w of the first probe's box minimum; the second probe carries
        // 1 there.
        out[4 * p + 1] = Vector4f(min.x, min.y, min.z, p == 0 ? values.blend : 1.0f);
        indices[4 * p + 1] = base + 2;
        out[4 * p + 2] = Vector4f(max.x, max.y, max.z, 1.0f);
        indices[4 * p + 2] = base + 1;
        out[4 * p + 3] = probe.position;
        indices[4 * p + 3] = base + 3;
    }
}

void SetOnDevice(GfxDevice& device, int index, const Vector4f& value)
{
    device.SetBuiltinVector(index, BuiltinVector{value.x, value.y, value.z, value.w});
}
} // namespace

void PackShadingCoefficients(const float coefficients[27], Vector4f out[7])
{
    SphericalHarmonicsL2 sh;
    // The size comes from the destination array because the parameter is only a pointer; the
    // caller must supply all 27 floats.
    std::memcpy(sh.sh, coefficients, sizeof(sh.sh));
    sh.PackShaderConstants(out);
}

void ResetReflectionProbeValues(ReflectionProbeSetter& setter, GfxDevice& device)
{
    setter.values = ReflectionProbePairValues();
    Vector4f vectors[8];
    int indices[8];
    ProbeVectors(setter.values, vectors, indices);
    for (int i = 0; i < 8; ++i)
        SetOnDevice(device, indices[i], vectors[i]);
    for (int p = 0; p < 2; ++p)
        device.SetBuiltinTexture(kBuiltinTexSpecCube0 + p, BuiltinTextureValue{0, {kTexDimCUBE, 0, 0, 0}});
}

void SetReflectionProbeValues(RenderNodeBatcher& batcher, const ReflectionProbePairValues& values)
{
    batcher.Flush();
    Vector4f vectors[8];
    int indices[8];
    ProbeVectors(values, vectors, indices);
    for (int i = 0; i < 8; ++i)
        batcher.SetBuiltinVector(indices[i], vectors[i]);
    for (int p = 0; p < 2; ++p)
        batcher.SetBuiltinTexture(kBuiltinTexSpecCube0 + p, values.probes[p].texture, kTexDimCUBE);
}

void UpdateNodeReflectionProbeValues(RenderNodeBatcher& batcher, ReflectionProbeSetter& setter,
                                     const SharedRenderData& data, const RenderNode& node)
{
    ReflectionProbePairValues pair;
    GetNodeReflectionProbePair(data, node, pair);
    // The comparison is bitwise over the whole pair, so 0.0 against -0.0 counts as a change and
    // merely costs an extra flush.
    if (std::memcmp(&pair, &setter.values, sizeof(pair)) == 0)
        return;
    setter.values = pair;
    SetReflectionProbeValues(batcher, pair);
}

void SetBlackCubeReflectionProbeValues(RenderNodeBatcher& batcher, ReflectionProbeSetter& setter)
{
    ReflectionProbePairValues black;
    const Vector4f decode = GetTextureDecodeValues(0, GetActiveColorSpace() == 1);
    for (ReflectionProbePairValues::Probe& probe : black.probes)
    {
        probe.texture = GetBlackCubeTextureID();
        probe.decodeValues = decode;
    }
    // Recording the black pair lets the next UpdateNodeReflectionProbeValues compare against what
    // is really set. There is no comparison here, so each call flushes.
    setter.values = black;
    SetReflectionProbeValues(batcher, black);
}

void ResetShadingCoefficientValues(ShadingCoefficientSetter& setter, GfxDevice& device)
{
    std::memset(setter.coefficients, 0, sizeof(setter.coefficients));
    CopyShadingCoefficientsToBlock(device, setter.coefficients);
}

void SetShadingCoefficientsOnSheet(PerDrawPropertyWriter& writer, const float coefficients[27])
{
    Vector4f vectors[7];
    PackShadingCoefficients(coefficients, vectors);
    // Room for all seven vectors is reserved up front, so the loop need not grow the sheet step by
    // step.
    writer.GetSheet().ReserveProperties(size_t(writer.GetSheet().GetPropertyCount()) + 7);
    for (int i = 0; i < 7; ++i)
        writer.SetBuiltinVector(kBuiltinVectorSHAr + i, vectors[i]);
}

void SetShadingCoefficientValues(RenderNodeBatcher& batcher, const float coefficients[27])
{
    // Must precede the write: queued nodes were added under the previous coefficients.
    batcher.Flush();
    SetShadingCoefficientsOnSheet(batcher, coefficients);
}

void CopyShadingCoefficientsToBlock(GfxDevice& device, const float coefficients[27])
{
    Vector4f vectors[7];
    PackShadingCoefficients(coefficients, vectors);
    for (int i = 0; i < 7; ++i)
        SetOnDevice(device, kBuiltinVectorSHAr + i, vectors[i]);
}
