#pragma once

#include "Runtime/Animation/Kinevra/Clip/ClipEvaluation.h"
#include "Runtime/Animation/Kinevra/Constants/ValueArray.h"

#include <cstdint>

// A clip's sampled floats as typed animation values, with defaults for what the clip does not animate,
// and the start, stop and reference values of a muscle clip for loop poses and additive layers.
namespace kinevra
{
// Which clip floats feed each value slot, -1 for none; one array per slot kind, as long as that kind's
// slots in the value arrays it is used with. Filled by the animator's clip binding.
struct ClipValueBindings
{
    // First of x, y, z.
    const int16_t* positions = nullptr;
    // First of x, y, z, w.
    const int16_t* quaternions = nullptr;
    // First of three Euler angles in degrees, with the slot's rotation order 0..5.
    const int16_t* eulers = nullptr;
    const int16_t* eulerOrders = nullptr;
    const int16_t* scales = nullptr;
    const int16_t* floats = nullptr;
    // One float holding an entry of the integer table.
    const int16_t* ints = nullptr;
    const uint8_t* intTable = nullptr;
    uint32_t intTableCount = 0;
};

// The written mask takes true for a clip value and defaultWritten for a default. Slots the selection mask
// (may be null) clears are left alone in both; ints ignore it.
void ValuesFromClipSamples(const ValueArray& defaults, const ClipValueBuffer& samples,
                           const ClipValueBindings& bindings, uint32_t intStride, ValueArray& values,
                           ValueArrayMask& written, bool defaultWritten, const ValueArrayMask* selection);
// The parts of ValuesFromClipSamples.
void TransformValuesFromClipSamples(const ValueArray& defaults, const ClipValueBuffer& samples,
                                    const ClipValueBindings& bindings, ValueArray& values,
                                    ValueArrayMask& written, bool defaultWritten,
                                    const ValueArrayMask* selection);
void IntValuesFromClipSamples(const ValueArray& defaults, const ClipValueBuffer& samples,
                              const ClipValueBindings& bindings, uint32_t intStride, ValueArray& values,
                              ValueArrayMask& written, bool defaultWritten);
void FloatValuesFromClipSamples(const ValueArray& defaults, const ClipValueBuffer& samples,
                                const ClipValueBindings& bindings, ValueArray& values,
                                ValueArrayMask& written, bool defaultWritten,
                                const ValueArrayMask* selection);
// One transform's slots; -1 skips a part.
void BoneValuesFromClipSamples(int32_t position, int32_t quaternion, int32_t scale,
                               const ValueArray& defaults, const ClipValueBuffer& samples,
                               const ClipValueBindings& bindings, ValueArray& values, ValueArrayMask& written,
                               bool defaultWritten);

// Start, stop and reference values of each selected, bound slot; the reference is the start without a
// reference pose. Slot counts are those of start.
void DeltaValuesFromClip(const ClipMuscleConstant& constant, const ClipValueBindings& bindings,
                         const ValueArrayMask& selection, ValueArray& start, ValueArray& stop,
                         ValueArray& reference);
void FloatDeltaValuesFromClip(const ClipMuscleConstant& constant, const ClipValueBindings& bindings,
                              const ValueArrayMask& selection, ValueArray& start, ValueArray& stop,
                              ValueArray& reference);
// The identity's parts where a part is missing, unselected or unbound.
void BoneDeltaValuesFromClip(int32_t position, int32_t quaternion, int32_t scale,
                             const ClipMuscleConstant& constant, const ClipValueBindings& bindings,
                             const ValueArrayMask& selection, xform& start, xform& stop, xform& reference);

// Not normalised.
float4 EulerDegreesToQuaternion(const float3& degrees, int32_t order);
} // namespace kinevra
