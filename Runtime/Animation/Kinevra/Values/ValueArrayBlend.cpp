/*
 * Blends arrays of positions, quaternions, scales, floats and ints value by value, under masks. A
 * weighted mix runs Accumulate once per input and then Complete once; layering calls BlendLayer in
 * layer order, each call building on the last; Subtract and AddDifference work on offsets from a
 * reference. The written mask ties the calls of a pass together: it decides whether a value is
 * started afresh or built upon, so it must be clear before the first call. The small per-value
 * rules are passed to loops that pick the arrays of one kind, and the single-transform forms call
 * the same rules directly.
 */
#include "Runtime/Animation/Kinevra/Values/ValueArrayBlend.h"

#include "Runtime/Animation/Kinevra/Math/QuaternionMath.h"

namespace kinevra
{
using namespace math;

namespace
{
// Per-value rules, shared by the whole-array, float-only and triple forms.

template <typename V>
void AccumulateLinear(const V& input, V& output, bool& written, float& weight, float w)
{
    // The first contribution resets the sum and its weight, so the caller has to clear only the
    // written mask and not the values or weights.
    if (!written)
    {
        weight = 0;
        output = V(0, 0, 0, 0);
        written = true;
    }
    // The sum is not divided by the weight. Inputs 2 at 0.25 and 4 at 0.5 leave 2.5 with weight
    // 0.75, and completion supplies the missing 0.25.
    weight += w;
    output = MulAdd(output, input, w);
}

// The float form of the linear rule, with the same reset on first use and the same running weight.
void AccumulateFloat(float input, float& output, bool& written, float& weight, float w)
{
    if (!written)
    {
        weight = 0;
        output = 0;
        written = true;
    }
    weight += w;
    output += w * input;
}

void AccumulateQuaternion(const float4& input, float4& output, bool& written, float& weight, float w)
{
    if (!written)
    {
        weight = 0;
        output = float4(0, 0, 0, 0);
        written = true;
    }
    weight += w;
    // A quaternion and its negation are the same rotation, so the input is aligned with the sum so
    // far; opposite signs would otherwise cancel. The sum is not of unit length until
    // CompleteQuaternion normalises it.
    output = MulAdd(output, Align(input, output), w);
}

// Integers cannot be averaged, so the input with the largest weight wins. Here the weight holds
// the largest seen so far and not a sum.
void AccumulateInt(int32_t input, int32_t& output, bool& written, float& weight, float w)
{
    if (!written)
    {
        // Below zero, so that a first input of weight 0 still passes the test below and stores its
        // value.
        weight = -1;
        output = 0;
        written = true;
    }
    // Strictly greater, so a tie keeps the earlier input: 7 at 0.4 followed by 9 at 0.4 stays 7.
    if (w > weight)
    {
        weight = w;
        output = input;
    }
}

// Gives the default the share of weight the inputs left open: a sum of 2.5 at weight 0.75 with
// default 10 becomes 2.5 + 0.25 * 10 = 5. With no defaults, or a weight of 1 or more, the sum
// stays as it is.
template <typename V>
void CompleteLinear(const V* defaults, float weight, V& output)
{
    if (defaults != nullptr && weight < 1)
        output = MulAdd(output, *defaults, 1 - weight);
}

void CompleteFloat(const float* defaults, float weight, float& output)
{
    if (defaults != nullptr && weight < 1)
        output += (1 - weight) * *defaults;
}

void CompleteQuaternion(const float4* defaults, float weight, float4& output)
{
    if (defaults != nullptr && weight < 1)
        output = MulAdd(output, Align(*defaults, output), 1 - weight);
    // Runs with or without defaults, because the accumulated sum is not normalised before this
    // point.
    output = Normalize(output);
}

// Additive layers add their value scaled by w; others move from previous towards the layer. With
// previous 10, layer 20 and w 0.25 that is 15 when additive and 12.5 otherwise. At w of 1 or more,
// a layer that is not additive replaces the value exactly, without rounding from the mix.
template <typename V>
void LayerLinear(const V& layer, const V& previous, bool additive, float w, V& output)
{
    if (additive)
        output = MulAdd(previous, layer, w);
    else if (w < 1)
        output = MulAdd(previous, Sub(layer, previous), w);
    else
        output = layer;
}

// Gives the same results as LayerLinear, written out for plain floats.
void LayerFloat(float layer, float previous, bool additive, float w, float& output)
{
    if (additive)
        output = layer * w + previous;
    else if (w < 1)
        output = layer * w + (1 - w) * previous;
    else
        output = layer;
}

void LayerQuaternion(const float4& layer, const float4& previous, bool additive, float w, float4& output)
{
    // The weighted layer rotation goes on the right of previous, matching the side on which
    // SubtractQuaternion leaves its offset.
    if (additive)
        output = Mul(previous, QuatWeight(layer, w));
    else if (w < 1)
        output = Normalize(MulAdd(previous, Sub(Align(layer, previous), previous), w));
    else
        output = layer;
}

// Adds to what output already holds: output 1, a 5, b 3 and w 0.5 give 1 + 0.5 * 2 = 2.
template <typename V>
void Difference(const V& a, const V& b, float w, V& output)
{
    output = MulAdd(output, Sub(a, b), w);
}

void DifferenceQuaternion(const float4& a, const float4& b, float w, float4& output)
{
    // For unit quaternions Conj(b) * a is the rotation that takes b to a when multiplied on its
    // right, so it is applied to output on the right as well.
    output = Normalize(Mul(output, QuatWeight(Mul(Conj(b), a), w)));
}

// Kinds of value: which typed array, mask and weight belong together.
#define KINEVRA_KIND_ACCESSORS(Name, Field)                                                                  \
    struct Name                                                                                              \
    {                                                                                                        \
        static auto& Values(const ValueArray& v) { return v.m_##Field##Values; }                             \
        static uint32_t Count(const ValueArray& v) { return v.m_##Field##Count; }                            \
        static const OffsetPtr<bool>& Mask(const ValueArrayMask& m) { return m.m_##Field##Values; }          \
        static const OffsetPtr<float>& Weight(const ValueArrayWeight& w) { return w.m_##Field##Values; }     \
    };
// One loop can serve several kinds by taking such a struct as K. Ints is used by accumulation
// alone; layering has its own loop for integers, and the other operations leave them out.
KINEVRA_KIND_ACCESSORS(Positions, Position)
KINEVRA_KIND_ACCESSORS(Quaternions, Quaternion)
KINEVRA_KIND_ACCESSORS(Scales, Scale)
KINEVRA_KIND_ACCESSORS(Floats, Float)
KINEVRA_KIND_ACCESSORS(Ints, Int)
#undef KINEVRA_KIND_ACCESSORS

template <typename K, typename Rule>
void AccumulateKind(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& output,
                    ValueArrayMask& written, ValueArrayWeight& weights, float w, Rule rule)
{
    // The output sets the length, so the input, both masks and the weights need at least as many
    // values of this kind.
    const uint32_t count = K::Count(output);
    for (uint32_t i = 0; i < count; ++i)
        if (K::Mask(inputMask)[i])
            rule(K::Values(input)[i], K::Values(output)[i], K::Mask(written)[i], K::Weight(weights)[i], w);
}

// Values that nothing wrote are skipped, not filled from the defaults; they keep whatever output
// held.
template <typename K, typename Rule>
void CompleteKind(const ValueArray* defaults, const ValueArrayMask& written, const ValueArrayWeight& weights,
                  ValueArray& output, Rule rule)
{
    const uint32_t count = K::Count(output);
    for (uint32_t i = 0; i < count; ++i)
        if (K::Mask(written)[i])
            rule(defaults ? &K::Values(*defaults)[i] : nullptr, K::Weight(weights)[i], K::Values(output)[i]);
}

// Puts one layer over the result so far. The length comes from the layer, and base is read only
// for values not yet written.
template <typename K, typename Rule>
void LayerKind(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask,
               bool additive, ValueArray& output, ValueArrayMask& written, float w, Rule rule)
{
    const uint32_t count = K::Count(layer);
    for (uint32_t i = 0; i < count; ++i)
    {
        // A value outside the layer's mask is left alone: base is not copied to output for it.
        if (!K::Mask(layerMask)[i])
            continue;
        bool& wasWritten = K::Mask(written)[i];
        // Taken by value, because for a value already written it is the same element the rule is
        // about to overwrite.
        const auto previous = wasWritten ? K::Values(output)[i] : K::Values(base)[i];
        rule(K::Values(layer)[i], previous, additive, w, K::Values(output)[i]);
        wasWritten = true;
    }
}

// Integers take no additive flag, as a layer either replaces the value or leaves the previous one.
void LayerInts(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask,
               ValueArray& output, ValueArrayMask& written, float w)
{
    for (uint32_t i = 0; i < layer.m_IntCount; ++i)
    {
        if (!layerMask.m_IntValues[i])
            continue;
        bool& wasWritten = written.m_IntValues[i];
        const int32_t previous = wasWritten ? output.m_IntValues[i] : base.m_IntValues[i];
        // The layer has to outweigh what lies beneath: w of 0.6 takes the layer's value, while
        // exactly 0.5 keeps the previous one.
        output.m_IntValues[i] = w > 0.5f ? layer.m_IntValues[i] : previous;
        wasWritten = w > 0.5f;
    }
}

// Works in place: values goes in as a pose and comes out as its offset from reference, where the
// mask allows.
template <typename K, typename Rule>
void SubtractKind(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values, Rule rule)
{
    const uint32_t count = K::Count(values);
    for (uint32_t i = 0; i < count; ++i)
        if (K::Mask(mask)[i])
            rule(K::Values(reference)[i], K::Values(values)[i]);
}

// There is no written mask here, so output must already hold valid values for the rules to add to.
template <typename K, typename Rule>
void DifferenceKind(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask, ValueArray& output,
                    float w, Rule rule)
{
    const uint32_t count = K::Count(output);
    for (uint32_t i = 0; i < count; ++i)
        if (K::Mask(mask)[i])
            rule(K::Values(a)[i], K::Values(b)[i], w, K::Values(output)[i]);
}

auto SubtractLinear = [](const auto& reference, auto& value) { value = Sub(value, reference); };
auto SubtractFloat = [](float reference, float& value) { value -= reference; };
// Taking the reference off on the left makes an additive layer its inverse: reference *
// (Conj(reference) * value) gives value back for unit quaternions.
auto SubtractQuaternion = [](const float4& reference, float4& value)
{ value = Normalize(Mul(Conj(reference), value)); };
auto DifferenceFloat = [](float a, float b, float w, float& output) { output += w * (a - b); };
} // namespace

// Called once per input with the same output, written mask and weights;
// ValueArrayCompleteWithDefault then finishes the mix.
void ValueArrayAccumulate(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& output,
                          ValueArrayMask& written, ValueArrayWeight& weights, float w)
{
    AccumulateKind<Positions>(input, inputMask, output, written, weights, w, AccumulateLinear<float3>);
    AccumulateKind<Quaternions>(input, inputMask, output, written, weights, w, AccumulateQuaternion);
    AccumulateKind<Scales>(input, inputMask, output, written, weights, w, AccumulateLinear<float3>);
    AccumulateKind<Floats>(input, inputMask, output, written, weights, w, AccumulateFloat);
    AccumulateKind<Ints>(input, inputMask, output, written, weights, w, AccumulateInt);
}

// Touches only the float values, flags and weights, so the other kinds can be accumulated
// separately, for instance by AccumulateTransform.
void ValueArrayAccumulateFloats(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& output,
                                ValueArrayMask& written, ValueArrayWeight& weights, float w)
{
    AccumulateKind<Floats>(input, inputMask, output, written, weights, w, AccumulateFloat);
}

void AccumulateTransform(int32_t position, int32_t quaternion, int32_t scale, const ValueArray& input,
                         const ValueArrayMask& inputMask, ValueArray& output, ValueArrayMask& written,
                         ValueArrayWeight& weights, float w)
{
    // An index of -1 means the transform has no such value. Other indices are used unchecked and
    // must lie within the arrays.
    if (position != -1 && inputMask.m_PositionValues[position])
        AccumulateLinear(input.m_PositionValues[position], output.m_PositionValues[position],
                         written.m_PositionValues[position], weights.m_PositionValues[position], w);
    if (quaternion != -1 && inputMask.m_QuaternionValues[quaternion])
        AccumulateQuaternion(input.m_QuaternionValues[quaternion], output.m_QuaternionValues[quaternion],
                             written.m_QuaternionValues[quaternion], weights.m_QuaternionValues[quaternion],
                             w);
    if (scale != -1 && inputMask.m_ScaleValues[scale])
        AccumulateLinear(input.m_ScaleValues[scale], output.m_ScaleValues[scale],
                         written.m_ScaleValues[scale], weights.m_ScaleValues[scale], w);
}

// Call it once after the last accumulation: the weights are not updated, so a second call would
// add the default's share again. Integers are left out because accumulation already stored the
// winning value whole.
void ValueArrayCompleteWithDefault(const ValueArray* defaults, const ValueArrayMask& written,
                                   const ValueArrayWeight& weights, ValueArray& output)
{
    CompleteKind<Positions>(defaults, written, weights, output, CompleteLinear<float3>);
    CompleteKind<Quaternions>(defaults, written, weights, output, CompleteQuaternion);
    CompleteKind<Scales>(defaults, written, weights, output, CompleteLinear<float3>);
    CompleteKind<Floats>(defaults, written, weights, output, CompleteFloat);
}

// Finishes what ValueArrayAccumulateFloats gathered and leaves the other kinds as they are.
void ValueArrayCompleteFloatsWithDefault(const ValueArray* defaults, const ValueArrayMask& written,
                                         const ValueArrayWeight& weights, ValueArray& output)
{
    CompleteKind<Floats>(defaults, written, weights, output, CompleteFloat);
}

// Finishes the values AccumulateTransform gathered for one transform; an index of -1 or a value
// never written is skipped.
void CompleteTransformWithDefault(int32_t position, int32_t quaternion, int32_t scale,
                                  const ValueArray* defaults, const ValueArrayMask& written,
                                  const ValueArrayWeight& weights, ValueArray& output)
{
    if (position != -1 && written.m_PositionValues[position])
        CompleteLinear(defaults ? &defaults->m_PositionValues[position] : nullptr,
                       weights.m_PositionValues[position], output.m_PositionValues[position]);
    if (quaternion != -1 && written.m_QuaternionValues[quaternion])
        CompleteQuaternion(defaults ? &defaults->m_QuaternionValues[quaternion] : nullptr,
                           weights.m_QuaternionValues[quaternion], output.m_QuaternionValues[quaternion]);
    if (scale != -1 && written.m_ScaleValues[scale])
        CompleteLinear(defaults ? &defaults->m_ScaleValues[scale] : nullptr, weights.m_ScaleValues[scale],
                       output.m_ScaleValues[scale]);
}

// The order of calls matters, since each layer covers the result of those before it. Over base 0,
// a layer of 10 at 0.5 gives 5, and a second of 20 at 0.5 then gives 12.5.
void ValueArrayBlendLayer(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask,
                          bool additive, ValueArray& output, ValueArrayMask& written, float w)
{
    LayerKind<Positions>(base, layer, layerMask, additive, output, written, w, LayerLinear<float3>);
    LayerKind<Quaternions>(base, layer, layerMask, additive, output, written, w, LayerQuaternion);
    LayerKind<Scales>(base, layer, layerMask, additive, output, written, w, LayerLinear<float3>);
    LayerKind<Floats>(base, layer, layerMask, additive, output, written, w, LayerFloat);
    LayerInts(base, layer, layerMask, output, written, w);
}

// Layers the floats alone, with their own part of the written mask, for callers that handle
// transforms through BlendLayerTransform.
void ValueArrayBlendLayerFloats(const ValueArray& base, const ValueArray& layer,
                                const ValueArrayMask& layerMask, bool additive, ValueArray& output,
                                ValueArrayMask& written, float w)
{
    LayerKind<Floats>(base, layer, layerMask, additive, output, written, w, LayerFloat);
}

// Repeats the steps of LayerKind for the three values of one transform, so both forms give the
// same result for a given index.
void BlendLayerTransform(int32_t position, int32_t quaternion, int32_t scale, const ValueArray& base,
                         const ValueArray& layer, const ValueArrayMask& layerMask, bool additive,
                         ValueArray& output, ValueArrayMask& written, float w)
{
    if (position != -1 && layerMask.m_PositionValues[position])
    {
        bool& wasWritten = written.m_PositionValues[position];
        const float3 previous =
            wasWritten ? output.m_PositionValues[position] : base.m_PositionValues[position];
        LayerLinear(layer.m_PositionValues[position], previous, additive, w,
                    output.m_PositionValues[position]);
        wasWritten = true;
    }
    if (quaternion != -1 && layerMask.m_QuaternionValues[quaternion])
    {
        bool& wasWritten = written.m_QuaternionValues[quaternion];
        // A copy, as LayerQuaternion overwrites the element it may have come from.
        const float4 previous =
            wasWritten ? output.m_QuaternionValues[quaternion] : base.m_QuaternionValues[quaternion];
        LayerQuaternion(layer.m_QuaternionValues[quaternion], previous, additive, w,
                        output.m_QuaternionValues[quaternion]);
        wasWritten = true;
    }
    if (scale != -1 && layerMask.m_ScaleValues[scale])
    {
        bool& wasWritten = written.m_ScaleValues[scale];
        const float3 previous = wasWritten ? output.m_ScaleValues[scale] : base.m_ScaleValues[scale];
        LayerLinear(layer.m_ScaleValues[scale], previous, additive, w, output.m_ScaleValues[scale]);
        wasWritten = true;
    }
}

// Produces the offsets that additive layering expects: 12 against a reference of 10 becomes 2, and
// layered at 0.5 over 20 gives 21. Integers keep their full values.
void ValueArraySubtract(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values)
{
    SubtractKind<Positions>(reference, mask, values, SubtractLinear);
    SubtractKind<Quaternions>(reference, mask, values, SubtractQuaternion);
    SubtractKind<Scales>(reference, mask, values, SubtractLinear);
    SubtractKind<Floats>(reference, mask, values, SubtractFloat);
}

void ValueArraySubtractFloats(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values)
{
    SubtractKind<Floats>(reference, mask, values, SubtractFloat);
}

// Takes its reference from a transform instead of an array and has no mask, so -1 is the only way
// to leave a value out.
void SubtractTransform(int32_t position, int32_t quaternion, int32_t scale, const xform& reference,
                       ValueArray& values)
{
    if (position != -1)
        SubtractLinear(reference.t, values.m_PositionValues[position]);
    if (quaternion != -1)
        SubtractQuaternion(reference.q, values.m_QuaternionValues[quaternion]);
    if (scale != -1)
        SubtractLinear(reference.s, values.m_ScaleValues[scale]);
}

// Adds the weighted step from b to a onto output, for masked values other than integers. Where a
// equals b, linear values do not change.
void ValueArrayAddDifference(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask,
                             ValueArray& output, float w)
{
    DifferenceKind<Positions>(a, b, mask, output, w, Difference<float3>);
    DifferenceKind<Quaternions>(a, b, mask, output, w, DifferenceQuaternion);
    DifferenceKind<Scales>(a, b, mask, output, w, Difference<float3>);
    DifferenceKind<Floats>(a, b, mask, output, w, DifferenceFloat);
}

void ValueArrayAddDifferenceFloats(const ValueArray& a, const ValueArray& b, const ValueArrayMask& mask,
                                   ValueArray& output, float w)
{
    DifferenceKind<Floats>(a, b, mask, output, w, DifferenceFloat);
}

// The counterpart of SubtractTransform: a and b are whole transforms, no mask is read, and output
// must already be filled for each index given.
void AddTransformDifference(int32_t position, int32_t quaternion, int32_t scale, const xform& a,
                            const xform& b, ValueArray& output, float w)
{
    if (position != -1)
        Difference(a.t, b.t, w, output.m_PositionValues[position]);
    if (quaternion != -1)
        DifferenceQuaternion(a.q, b.q, w, output.m_QuaternionValues[quaternion]);
    if (scale != -1)
        Difference(a.s, b.s, w, output.m_ScaleValues[scale]);
}
} // namespace kinevra
