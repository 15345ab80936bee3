#pragma once

#include "Runtime/Animation/Kinevra/Constants/ValueArray.h"

// Blending of value arrays: positions, scales and floats linearly, quaternions aligned to the running
// result and renormalised, ints by the strongest input, bools never. Each operation has a float-only twin
// and a twin on one transform triple (indices of -1 skipped). Values outside the mask are left as they are.
namespace kinevra
{
void ValueArrayAccumulate(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& output,
                          ValueArrayMask& written, ValueArrayWeight& weights, float w);
void ValueArrayAccumulateFloats(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& output,
                                ValueArrayMask& written, ValueArrayWeight& weights, float w);
void AccumulateTransform(int32_t position, int32_t quaternion, int32_t scale, const ValueArray& input,
                         const ValueArrayMask& inputMask, ValueArray& output, ValueArrayMask& written,
                         ValueArrayWeight& weights, float w);

// Fills values whose weights sum below 1 with the default (which may be null) and renormalises quaternions.
void ValueArrayCompleteWithDefault(const ValueArray* defaults, const ValueArrayMask& written,
                                   const ValueArrayWeight& weights, ValueArray& output);
void ValueArrayCompleteFloatsWithDefault(const ValueArray* defaults, const ValueArrayMask& written,
                                         const ValueArrayWeight& weights, ValueArray& output);
void CompleteTransformWithDefault(int32_t position, int32_t quaternion, int32_t scale,
                                  const ValueArray* defaults, const ValueArrayMask& written,
                                  const ValueArrayWeight& weights, ValueArray& output);

// Puts a layer over the values below it, overriding or adding; loops run over the layer's counts.
void ValueArrayBlendLayer(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask,
                          bool additive, ValueArray& output, ValueArrayMask& written, float w);
void ValueArrayBlendLayerFloats(const ValueArray& base, const ValueArray& layer,
                                const ValueArrayMask& layerMask, bool additive, ValueArray& output,
                                ValueArrayMask& written, float w);
void BlendLayerTransform(int32_t position, int32_t quaternion, int32_t scale, const ValueArray& base,
                         const ValueArray& layer, const ValueArrayMask& layerMask, bool additive,
                         ValueArray& output, ValueArrayMask& written, float w);

// Turns absolute values into differences from a reference.
void ValueArraySubtract(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values);
void ValueArraySubtractFloats(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values);
void SubtractTransform(int32_t position, int32_t quaternion, int32_t scale, const xform& reference,
                       ValueArray& values);

// Applies w times the difference a - b to the output.
void ValueArrayAddDifference(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask,
                             ValueArray& output, float w);
void ValueArrayAddDifferenceFloats(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask,
                                   ValueArray& output, float w);
void AddTransformDifference(int32_t position, int32_t quaternion, int32_t scale, const xform& a,
                            const xform& b, ValueArray& output, float w);
} // namespace kinevra
