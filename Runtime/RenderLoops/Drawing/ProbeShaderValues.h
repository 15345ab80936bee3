#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

class GfxDevice;
class PerDrawPropertyWriter;
class RenderNodeBatcher;
class SharedRenderData;
struct RenderNode;

// What the reflection-probe code computes for one object: up to two probes with their boxes, cube maps
// (texture ID 0 for none), decode values and positions, and the blend weight between them.
struct ReflectionProbePairValues
{
    struct Probe
    {
        Vector3f boxCentre = Vector3f(0, 0, 0);
        Vector3f boxExtent = Vector3f(0, 0, 0);
        uint32_t texture = 0;
        Vector4f decodeValues = Vector4f(0, 0, 0, 0);
        Vector4f position = Vector4f(0, 0, 0, 0);
    };
    Probe probes[2];
    float blend = 0.0f;
};

// A render job's last reflection-probe values: zero at the start of the job.
struct ReflectionProbeSetter
{
    ReflectionProbePairValues values;
};

// A render job's last light-probe coefficients: zero at the start of the job.
struct ShadingCoefficientSetter
{
    float coefficients[27] = {};
};

// The seven packed spherical-harmonics vectors (plimo_SHAr .. plimo_SHC) of 27 coefficients, 9 per
// colour channel.
void PackShadingCoefficients(const float coefficients[27], Vector4f out[7]);

// Start of a render job: the record zeroed and its values (both probes empty, no cube maps) on the device.
void ResetReflectionProbeValues(ReflectionProbeSetter& setter, GfxDevice& device);
// A node whose probes differ from the last node's: the pending draws first, then the eight vectors and
// two cube maps on the device and in the job's per-draw sheet.
void SetReflectionProbeValues(RenderNodeBatcher& batcher, const ReflectionProbePairValues& values);
// The node's probes from the lighting services, set only when they differ from the last node's.
void UpdateNodeReflectionProbeValues(RenderNodeBatcher& batcher, ReflectionProbeSetter& setter,
                                     const SharedRenderData& data, const RenderNode& node);
// Both probes the built-in black cube with the default decode values, for passes whose reflections come
// later from the deferred reflections.
void SetBlackCubeReflectionProbeValues(RenderNodeBatcher& batcher, ReflectionProbeSetter& setter);
// Start of a render job: zero coefficients on the device.
void ResetShadingCoefficientValues(ShadingCoefficientSetter& setter, GfxDevice& device);
// A node whose coefficients differ: the pending draws first, then the seven vectors on the device and in
// the per-draw sheet.
void SetShadingCoefficientValues(RenderNodeBatcher& batcher, const float coefficients[27]);
// The seven vectors on the device and in the writer's sheet, nothing drawn first (single draws).
void SetShadingCoefficientsOnSheet(PerDrawPropertyWriter& writer, const float coefficients[27]);
// The seven vectors into the device's built-in block only.
void CopyShadingCoefficientsToBlock(GfxDevice& device, const float coefficients[27]);
