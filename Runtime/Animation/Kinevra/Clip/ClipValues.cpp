/*
 * Turns the flat floats sampled from a clip into typed positions, rotations, scales, floats and
 * ints, and gathers the matching start, stop and reference values from the muscle constant. A
 * binding gives the first curve of a value slot, and the same curve number addresses both the
 * sample buffer and the constant's delta arrays. When sampling, a selected slot without a binding
 * takes its default; the array forms of the delta functions leave such a slot untouched, and the
 * single-bone form gives it the identity. Both halves resolve rotations alike, from four
 * quaternion curves or from three Euler curves.
 */
#include "Runtime/Animation/Kinevra/Clip/ClipValues.h"

#include "Runtime/Animation/Kinevra/Math/FastMath.h"
#include "Runtime/Animation/Kinevra/Skeleton/SkeletonOps.h"

#include <cmath>
#include <cstring>

namespace kinevra
{
// Each component is the sum of two products of half-angle sines and cosines; the rotation order
// changes only their signs, which come from a pair of table rows. For (90, 0, 0) degrees sx and cx
// are about 0.707, sy and sz are 0 and cy and cz are 1, so the result is about (0.707 * a.x, 0, 0,
// 0.707 * a.w).
float4 EulerDegreesToQuaternion(const float3& degrees, int32_t order)
{
    // Half angles in radians.
    const float k = 0.017453292f * 0.5f;
    const float hx = degrees.x * k, hy = degrees.y * k, hz = degrees.z * k;
    const float sx = math::FastSin(hx), cx = math::FastCos(hx);
    const float sy = math::FastSin(hy), cy = math::FastCos(hy);
    const float sz = math::FastSin(hz), cz = math::FastCos(hz);
    // An order outside 0..5 is treated as 0, which keeps the table index within 0..11; order 5
    // reads entries 10 and 11.
    const int32_t row = order >= 0 && order < 6 ? order : 0;
    const float4& a = kEulerSignTable[2 * row];
    const float4& b = kEulerSignTable[2 * row + 1];
    return float4(a.x * sx * cy * cz + b.x * cx * sy * sz, a.y * sx * cy * sz + b.y * cx * sy * cz,
                  a.z * cx * cy * sz + b.z * sx * sy * cz, a.w * cx * cy * cz + b.w * sx * sy * sz);
}

namespace
{
// The member pointer picks the mask array for the slot kind, so one test serves them all. A null
// selection selects every slot.
bool Selected(const ValueArrayMask* selection, const OffsetPtr<bool> ValueArrayMask::*kind, uint32_t i)
{
    return selection == nullptr || (selection->*kind)[i];
}

// The three components are adjacent curves, so b and the two floats after it must lie inside the
// sample buffer. The fourth lane is set to 0.
float3 Sample3(const float* s, int32_t b)
{
    return float3(s[b], s[b + 1], s[b + 2], 0);
}

// Serves positions and scales alike: both are three plain floats, and the member pointers choose
// which arrays of the values, defaults and mask are used.
void WritePosition(uint32_t i, const ValueArray& defaults, const float* s, const int16_t* bindings,
                   OffsetPtr<float3> ValueArray::*kind, OffsetPtr<bool> ValueArrayMask::*maskKind,
                   ValueArray& values, ValueArrayMask& written, bool defaultWritten)
{
    // A missing binding array counts as -1 for every slot, so callers need not fill arrays for
    // kinds the clip does not animate.
    const int32_t b = bindings != nullptr ? bindings[i] : -1;
    if (b == -1)
    {
        (values.*kind)[i] = (defaults.*kind)[i];
        (written.*maskKind)[i] = defaultWritten;
        return;
    }
    (values.*kind)[i] = Sample3(s, b);
    (written.*maskKind)[i] = true;
}

// A quaternion binding wins when a slot has both kinds. Only that path normalises; the Euler path
// stores the conversion's result as it is. eulerOrders must be present whenever eulers is.
void WriteQuaternion(uint32_t i, const ValueArray& defaults, const float* s,
                     const ClipValueBindings& bindings, ValueArray& values, ValueArrayMask& written,
                     bool defaultWritten)
{
    const int32_t q = bindings.quaternions != nullptr ? bindings.quaternions[i] : -1;
    const int32_t e = bindings.eulers != nullptr ? bindings.eulers[i] : -1;
    if (q == -1 && e == -1)
    {
        values.m_QuaternionValues[i] = defaults.m_QuaternionValues[i];
        written.m_QuaternionValues[i] = defaultWritten;
        return;
    }
    if (q != -1)
    {
        const float4 v(s[q], s[q + 1], s[q + 2], s[q + 3]);
        // The four floats come from separate curves and need not form a unit quaternion, so they
        // are rescaled: (0, 0, 0, 2) has a squared length of 4, k is 0.5 and the result is (0, 0,
        // 0, 1).
        const float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w;
        // A length near zero has no usable direction and would blow up in the division, so it
        // becomes the identity. A NaN sum fails this comparison too and ends the same way.
        if (lengthSquared > 1e-30f)
        {
            const float k = 1.0f / std::sqrt(lengthSquared);
            values.m_QuaternionValues[i] = float4(v.x * k, v.y * k, v.z * k, v.w * k);
        }
        else
            values.m_QuaternionValues[i] = float4(0, 0, 0, 1);
    }
    else
        values.m_QuaternionValues[i] = EulerDegreesToQuaternion(Sample3(s, e), bindings.eulerOrders[i]);
    written.m_QuaternionValues[i] = true;
}

void WriteFloat(uint32_t i, const ValueArray& defaults, const float* s, const ClipValueBindings& bindings,
                ValueArray& values, ValueArrayMask& written, bool defaultWritten)
{
    const int32_t b = bindings.floats != nullptr ? bindings.floats[i] : -1;
    values.m_FloatValues[i] = b == -1 ? defaults.m_FloatValues[i] : s[b];
    written.m_FloatValues[i] = b == -1 ? defaultWritten : true;
}
} // namespace

// The loops run over the counts in values, so the defaults, the written mask, the selection and
// any binding array present must have at least that many slots of each kind.
void TransformValuesFromClipSamples(const ValueArray& defaults, const ClipValueBuffer& samples,
                                    const ClipValueBindings& bindings, ValueArray& values,
                                    ValueArrayMask& written, bool defaultWritten,
                                    const ValueArrayMask* selection)
{
    const float* s = samples.values;
    for (uint32_t i = 0; i < values.m_PositionCount; ++i)
        if (Selected(selection, &ValueArrayMask::m_PositionValues, i))
            WritePosition(i, defaults, s, bindings.positions, &ValueArray::m_PositionValues,
                          &ValueArrayMask::m_PositionValues, values, written, defaultWritten);
    for (uint32_t i = 0; i < values.m_QuaternionCount; ++i)
        if (Selected(selection, &ValueArrayMask::m_QuaternionValues, i))
            WriteQuaternion(i, defaults, s, bindings, values, written, defaultWritten);
    for (uint32_t i = 0; i < values.m_ScaleCount; ++i)
        if (Selected(selection, &ValueArrayMask::m_ScaleValues, i))
            WritePosition(i, defaults, s, bindings.scales, &ValueArray::m_ScaleValues,
                          &ValueArrayMask::m_ScaleValues, values, written, defaultWritten);
}

// The sampled float is not the value itself but the number of an entry in intTable. intStride is
// the distance between entries in bytes, and the value is the 32-bit word at the entry's start.
void IntValuesFromClipSamples(const ValueArray& defaults, const ClipValueBuffer& samples,
                              const ClipValueBindings& bindings, uint32_t intStride, ValueArray& values,
                              ValueArrayMask& written, bool defaultWritten)
{
    const float* s = samples.values;
    for (uint32_t i = 0; i < values.m_IntCount; ++i)
    {
        const int32_t b = bindings.ints != nullptr ? bindings.ints[i] : -1;
        // The buffer is not read for an unbound slot; the 0 only stands in until the test below
        // picks the default.
        const float sample = b == -1 ? 0.0f : s[b];
        // Zero, negative and NaN samples give entry 0, and fractions are cut off, so 2.9 gives
        // entry 2. The cap is the largest float below 2^32: converting a greater one to uint32_t
        // would be undefined.
        const uint32_t entry = sample > 0.0f ? static_cast<uint32_t>(std::fmin(sample, 4294967040.0f)) : 0u;
        // A sample past the table takes the default rather than reading beyond it.
        if (b == -1 || bindings.intTable == nullptr || entry >= bindings.intTableCount)
        {
            values.m_IntValues[i] = defaults.m_IntValues[i];
            written.m_IntValues[i] = defaultWritten;
            continue;
        }
        int32_t word;
        // The table is raw bytes with a stride chosen by the caller, so an entry may not be
        // aligned for an int32_t and is copied instead of dereferenced. Entry 3 at a stride of 12
        // reads bytes 36 to 39. The cast widens the product where size_t is 64 bits.
        std::memcpy(&word, bindings.intTable + static_cast<size_t>(entry) * intStride, sizeof(word));
        values.m_IntValues[i] = word;
        written.m_IntValues[i] = true;
    }
}

void ValuesFromClipSamples(const ValueArray& defaults, const ClipValueBuffer& samples,
                           const ClipValueBindings& bindings, uint32_t intStride, ValueArray& values,
                           ValueArrayMask& written, bool defaultWritten, const ValueArrayMask* selection)
{
    // The three parts write different arrays, so their order does not affect the result.
    TransformValuesFromClipSamples(defaults, samples, bindings, values, written, defaultWritten, selection);
    IntValuesFromClipSamples(defaults, samples, bindings, intStride, values, written, defaultWritten);
    FloatValuesFromClipSamples(defaults, samples, bindings, values, written, defaultWritten, selection);
}

void FloatValuesFromClipSamples(const ValueArray& defaults, const ClipValueBuffer& samples,
                                const ClipValueBindings& bindings, ValueArray& values,
                                ValueArrayMask& written, bool defaultWritten, const ValueArrayMask* selection)
{
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
        if (Selected(selection, &ValueArrayMask::m_FloatValues, i))
            WriteFloat(i, defaults, samples.values, bindings, values, written, defaultWritten);
}

// Goes through the same writers as the full pass, so a bone gets the same result either way. No
// selection mask is consulted: each part with a slot is written.
void BoneValuesFromClipSamples(int32_t position, int32_t quaternion, int32_t scale,
                               const ValueArray& defaults, const ClipValueBuffer& samples,
                               const ClipValueBindings& bindings, ValueArray& values, ValueArrayMask& written,
                               bool defaultWritten)
{
    const float* s = samples.values;
    if (position != -1)
        WritePosition(uint32_t(position), defaults, s, bindings.positions, &ValueArray::m_PositionValues,
                      &ValueArrayMask::m_PositionValues, values, written, defaultWritten);
    if (quaternion != -1)
        WriteQuaternion(uint32_t(quaternion), defaults, s, bindings, values, written, defaultWritten);
    if (scale != -1)
        WritePosition(uint32_t(scale), defaults, s, bindings.scales, &ValueArray::m_ScaleValues,
                      &ValueArrayMask::m_ScaleValues, values, written, defaultWritten);
}

namespace
{
// Start, stop and reference of one curve; deltas and the reference pose are read only inside their counts.
struct CurveDelta
{
    float start, stop, reference;
};

// Curves past the delta count give start and stop 0. With 10 deltas and no reference pose, curve 4
// starting at 1.5 has reference 1.5, while curve 12 gives 0 for all three.
CurveDelta DeltaOf(const ClipMuscleConstant& constant, uint32_t curve)
{
    CurveDelta d{0, 0, 0};
    if (curve < constant.m_ValueArrayCount)
    {
        d.start = constant.m_ValueArrayDelta[curve].m_Start;
        d.stop = constant.m_ValueArrayDelta[curve].m_Stop;
    }
    // Comes after the start has been read, because the start is the fallback. The null test covers
    // a count without an array behind it.
    d.reference =
        curve < constant.m_ValueArrayReferencePoseCount && !constant.m_ValueArrayReferencePose.IsNull()
            ? constant.m_ValueArrayReferencePose[curve]
            : d.start;
    return d;
}

struct Delta3
{
    float3 start, stop, reference;
};

// The same layout of three adjacent curves as in Sample3, but each curve is checked against the
// counts on its own.
Delta3 DeltaOf3(const ClipMuscleConstant& constant, int32_t b)
{
    const CurveDelta x = DeltaOf(constant, b), y = DeltaOf(constant, b + 1), z = DeltaOf(constant, b + 2);
    return {float3(x.start, y.start, z.start), float3(x.stop, y.stop, z.stop),
            float3(x.reference, y.reference, z.reference)};
}

struct Delta4
{
    float4 start, stop, reference;
};

// False for a slot with neither binding.
bool QuaternionDelta(const ClipMuscleConstant& constant, const ClipValueBindings& bindings, uint32_t i,
                     Delta4& out)
{
    // The choice between quaternion and Euler curves has to match WriteQuaternion, or the deltas
    // would describe other curves than the sampled rotation.
    const int32_t q = bindings.quaternions != nullptr ? bindings.quaternions[i] : -1;
    const int32_t e = bindings.eulers != nullptr ? bindings.eulers[i] : -1;
    if (q != -1)
    {
        CurveDelta c[4];
        for (int32_t k = 0; k < 4; ++k)
            c[k] = DeltaOf(constant, q + k);
        // The components are taken as stored, without the normalising that WriteQuaternion applies
        // to samples.
        out.start = float4(c[0].start, c[1].start, c[2].start, c[3].start);
        out.stop = float4(c[0].stop, c[1].stop, c[2].stop, c[3].stop);
        out.reference = float4(c[0].reference, c[1].reference, c[2].reference, c[3].reference);
        return true;
    }
    if (e == -1)
        return false;
    // All three rotations are converted with the slot's one order, so they can be compared with
    // each other and with the sampled value.
    const Delta3 d = DeltaOf3(constant, e);
    const int32_t order = bindings.eulerOrders[i];
    out.start = EulerDegreesToQuaternion(d.start, order);
    out.stop = EulerDegreesToQuaternion(d.stop, order);
    out.reference = EulerDegreesToQuaternion(d.reference, order);
    return true;
}

// Shared by positions and scales. A slot that is unselected or unbound keeps what the three
// outputs held before, so callers that read it must have filled it themselves.
void LinearDeltas(const ClipMuscleConstant& constant, const int16_t* bindings, uint32_t count,
                  const OffsetPtr<bool>& selection, OffsetPtr<float3>& start, OffsetPtr<float3>& stop,
                  OffsetPtr<float3>& reference)
{
    if (bindings == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!selection[i] || bindings[i] == -1)
            continue;
        const Delta3 d = DeltaOf3(constant, bindings[i]);
        start[i] = d.start;
        stop[i] = d.stop;
        reference[i] = d.reference;
    }
}
} // namespace

// The selection is a reference here, so unlike in the sampling functions there is no form that
// means all slots. The stop and reference arrays need at least as many slots as start.
void DeltaValuesFromClip(const ClipMuscleConstant& constant, const ClipValueBindings& bindings,
                         const ValueArrayMask& selection, ValueArray& start, ValueArray& stop,
                         ValueArray& reference)
{
    LinearDeltas(constant, bindings.positions, start.m_PositionCount, selection.m_PositionValues,
                 start.m_PositionValues, stop.m_PositionValues, reference.m_PositionValues);
    for (uint32_t i = 0; i < start.m_QuaternionCount; ++i)
    {
        Delta4 d;
        // d is filled only when QuaternionDelta returns true, so the outputs may be written only
        // after this test.
        if (!selection.m_QuaternionValues[i] || !QuaternionDelta(constant, bindings, i, d))
            continue;
        start.m_QuaternionValues[i] = d.start;
        stop.m_QuaternionValues[i] = d.stop;
        reference.m_QuaternionValues[i] = d.reference;
    }
    LinearDeltas(constant, bindings.scales, start.m_ScaleCount, selection.m_ScaleValues, start.m_ScaleValues,
                 stop.m_ScaleValues, reference.m_ScaleValues);
    FloatDeltaValuesFromClip(constant, bindings, selection, start, stop, reference);
}

// Callable on its own when only the float slots are needed; DeltaValuesFromClip ends with it.
void FloatDeltaValuesFromClip(const ClipMuscleConstant& constant, const ClipValueBindings& bindings,
                              const ValueArrayMask& selection, ValueArray& start, ValueArray& stop,
                              ValueArray& reference)
{
    if (bindings.floats == nullptr)
        return;
    for (uint32_t i = 0; i < start.m_FloatCount; ++i)
    {
        if (!selection.m_FloatValues[i] || bindings.floats[i] == -1)
            continue;
        const CurveDelta d = DeltaOf(constant, bindings.floats[i]);
        start.m_FloatValues[i] = d.start;
        stop.m_FloatValues[i] = d.stop;
        reference.m_FloatValues[i] = d.reference;
    }
}

// Writes every part of all three transforms, so unlike the array form it needs no prepared
// outputs.
void BoneDeltaValuesFromClip(int32_t position, int32_t quaternion, int32_t scale,
                             const ClipMuscleConstant& constant, const ClipValueBindings& bindings,
                             const ValueArrayMask& selection, xform& start, xform& stop, xform& reference)
{
    // The slot is compared with -1 before it indexes the mask or the bindings. p is then a curve
    // number, no longer a slot.
    const int32_t p = position != -1 && selection.m_PositionValues[position] && bindings.positions != nullptr
                          ? bindings.positions[position]
                          : -1;
    if (p != -1)
    {
        const Delta3 d = DeltaOf3(constant, p);
        start.t = d.start;
        stop.t = d.stop;
        reference.t = d.reference;
    }
    else
        start.t = stop.t = reference.t = float3(0, 0, 0, 0);

    Delta4 q;
    // The test for -1 must stay first, because the slot is used as an index and cast to unsigned
    // after it.
    if (quaternion != -1 && selection.m_QuaternionValues[quaternion] &&
        QuaternionDelta(constant, bindings, uint32_t(quaternion), q))
    {
        start.q = q.start;
        stop.q = q.stop;
        reference.q = q.reference;
    }
    else
        start.q = stop.q = reference.q = float4(0, 0, 0, 1);

    const int32_t s = scale != -1 && selection.m_ScaleValues[scale] && bindings.scales != nullptr
                          ? bindings.scales[scale]
                          : -1;
    // Without a curve the scale falls back to 1 and not 0, which would collapse the bone.
    if (s != -1)
    {
        const Delta3 d = DeltaOf3(constant, s);
        start.s = d.start;
        stop.s = d.stop;
        reference.s = d.reference;
    }
    else
        start.s = stop.s = reference.s = float3(1, 1, 1, 1);
}
} // namespace kinevra
