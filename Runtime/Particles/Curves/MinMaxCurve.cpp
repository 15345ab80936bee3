/*
 * Implements a value that is a constant, a curve, or a range between two constants or two curves,
 * with the scalar multiplying the curves. Curves that fit are also kept as split polynomials with
 * the scalar already multiplied in, so a change of scalar, mode or keys has to be followed by
 * UpdateOptimized. Curves that do not fit are turned into segmented cubics on demand. The range
 * methods use whichever form applies to bound the value, its integral and its double integral over
 * times 0 to 1.
 */
#include "Runtime/Particles/Curves/MinMaxCurve.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <cmath>
#include <cstring>
#include <limits>

CurveRecord::CurveRecord() : curve(kMemParticles)
{
}

MinMaxCurve::MinMaxCurve()
    : m_MinMaxState(kMinMaxCurveConstant), m_Flags(0), m_MinScalar(1.0f), m_Scalar(1.0f), m_MinCurve(nullptr),
      m_MaxCurve(nullptr)
{
    Init(kMinMaxCurveConstant, 1.0f);
}

// The pointers must be null before CopyFrom runs, because it reuses any record it finds and
// allocates only where there is none.
MinMaxCurve::MinMaxCurve(const MinMaxCurve& other)
    : m_MinMaxState(kMinMaxCurveConstant), m_Flags(0), m_MinScalar(1.0f), m_Scalar(1.0f), m_MinCurve(nullptr),
      m_MaxCurve(nullptr)
{
    CopyFrom(other);
}

MinMaxCurve& MinMaxCurve::operator=(const MinMaxCurve& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

MinMaxCurve::~MinMaxCurve()
{
    PLIMO_DELETE(m_MinCurve, kMemParticles);
    PLIMO_DELETE(m_MaxCurve, kMemParticles);
}

// Gives this curve records of its own, so the two never share one. The flags and polynomials are
// copied together, which keeps the optimized flag true to the polynomials without a rebuild.
void MinMaxCurve::CopyFrom(const MinMaxCurve& other)
{
    m_MinMaxState = other.m_MinMaxState;
    m_Flags = other.m_Flags;
    m_MinScalar = other.m_MinScalar;
    m_Scalar = other.m_Scalar;
    const CurveRecord* sources[2] = {other.m_MinCurve, other.m_MaxCurve};
    CurveRecord** targets[2] = {&m_MinCurve, &m_MaxCurve};
    for (int i = 0; i < 2; ++i)
    {
        if (sources[i] == nullptr)
            continue;
        if (*targets[i] == nullptr)
            *targets[i] = PLIMO_NEW(CurveRecord, kMemParticles)();
        (*targets[i])->curve = sources[i]->curve;
        (*targets[i])->polynomial = sources[i]->polynomial;
    }
}

// The scalar multiplies the keys, so a flat 1 stands for the scalar itself: with 5, the curve
// gives 1 * 5. A scalar within 1e-6 of 0 gives keys of 0, and raising the scalar later still
// leaves that curve at 0.
void MinMaxCurve::ResetFlat(CurveRecord& record, float owningScalar)
{
    const float v = std::fabs(owningScalar) > 1e-6f ? 1.0f : 0.0f;
    const Keyframe<float> keys[2] = {Keyframe<float>(0.0f, v), Keyframe<float>(1.0f, v)};
    record.curve.Assign(keys, 2);
}

// Takes the pointer by reference so that the new record lands in the member. Only a new record
// gets flat keys; an existing one keeps its own.
CurveRecord& MinMaxCurve::EnsureRecord(CurveRecord*& record, float owningScalar)
{
    if (record == nullptr)
    {
        record = PLIMO_NEW(CurveRecord, kMemParticles)();
        ResetFlat(*record, owningScalar);
    }
    return *record;
}

// The scalars are set first because the flat reset reads them, and the polynomials are built last
// from the final keys. In the curve modes the flat keys give way to a ramp.
void MinMaxCurve::Init(int mode, float value)
{
    m_MinMaxState = static_cast<uint16_t>(mode);
    m_Scalar = value;
    m_MinScalar = value;
    SetOptimized(false);
    if (m_MaxCurve != nullptr)
        ResetFlat(*m_MaxCurve, m_Scalar);
    if (m_MinCurve != nullptr)
        ResetFlat(*m_MinCurve, m_MinScalar);
    if (mode == kMinMaxCurveCurve || mode == kMinMaxCurveTwoCurves)
    {
        // Slopes of 1 make the ramp a straight line: with a value of 3 it gives 0 at time 0, 1.5
        // at 0.5 and 3 at 1.
        Keyframe<float> ramp[2] = {Keyframe<float>(0.0f, 0.0f), Keyframe<float>(1.0f, 1.0f)};
        ramp[0].outSlope = 1.0f;
        ramp[1].inSlope = 1.0f;
        GetMaxCurve().Assign(ramp, 2);
        if (mode == kMinMaxCurveTwoCurves)
            GetMinCurve().Assign(ramp, 2);
    }
    UpdateOptimized();
}

void MinMaxCurve::SetScalar(float value)
{
    m_Scalar = value;
    // The old scalar is multiplied into the polynomials, so they have to be built again.
    UpdateOptimized();
}

// Sets the mode only. The polynomials and the optimized flag still belong to the previous mode
// until UpdateOptimized runs.
void MinMaxCurve::ReadMode(uint16_t stored)
{
    if (stored > kMinMaxCurveTwoConstants)
    {
        // Damaged data: a mode that never created the curves it would read.
        LogReport(kLogModeError, 0,
                  "MinMaxCurve: minMaxState %u is no curve mode; it is read as 0 (constant).",
                  static_cast<unsigned>(stored));
        stored = kMinMaxCurveConstant;
    }
    m_MinMaxState = stored;
}

// Returns false for the two constant modes, which have no polynomials. In the curve modes it also
// creates missing records, so the curves it reads exist afterwards.
bool MinMaxCurve::UpdateOptimized()
{
    bool ok = false;
    if (m_MinMaxState == kMinMaxCurveCurve || m_MinMaxState == kMinMaxCurveTwoCurves)
    {
        CurveRecord& max = EnsureRecord(m_MaxCurve, m_Scalar);
        // The general path of two curves reads both, whether or not the max curve fits.
        CurveRecord* min =
            m_MinMaxState == kMinMaxCurveTwoCurves ? &EnsureRecord(m_MinCurve, m_MinScalar) : nullptr;
        ok = max.polynomial.BuildFrom(max.curve, m_Scalar);
        // Both curves are scaled by m_Scalar; m_MinScalar only shapes a newly made flat min curve.
        // If either curve fails to fit, the flag stays off for both.
        if (ok && min != nullptr)
            ok = min->polynomial.BuildFrom(min->curve, m_Scalar);
    }
    SetOptimized(ok);
    return ok;
}

// Tests the fit without building or creating anything. Constants count as usable here, although
// UpdateOptimized leaves their flag off.
bool MinMaxCurve::CanUsePiecewisePolynomials() const
{
    if (m_MinMaxState == kMinMaxCurveConstant || m_MinMaxState == kMinMaxCurveTwoConstants)
        return true;
    if (m_MaxCurve == nullptr || ClassifyCurveForPolynomials(m_MaxCurve->curve) != kCurveFitsPolynomials)
        return false;
    if (m_MinMaxState == kMinMaxCurveTwoCurves)
        return m_MinCurve != nullptr &&
               ClassifyCurveForPolynomials(m_MinCurve->curve) == kCurveFitsPolynomials;
    return true;
}

// Builds from the keys on each call, so it works whether or not the curve is optimized. With a
// single curve min is a copy of max, so callers can treat both halves alike without looking at the
// mode.
void MinMaxCurve::BuildSegmentedCubics(MinMaxSegmentedCubicCurves& out) const
{
    static const AnimationCurveFloat kEmpty(kMemParticles);
    out.max.BuildFrom(m_MaxCurve != nullptr ? m_MaxCurve->curve : kEmpty, m_Scalar);
    if (m_MinMaxState == kMinMaxCurveTwoCurves)
        out.min.BuildFrom(m_MinCurve != nullptr ? m_MinCurve->curve : kEmpty, m_Scalar);
    else
        out.min = out.max;
}

// Copies the stored polynomials as they are, so they are current only while IsOptimized holds.
// Callers get copies because integrating changes them in place.
void MinMaxCurve::CopySplitCubics(MinMaxSplitCubicCurves& out) const
{
    out.max = m_MaxCurve != nullptr ? m_MaxCurve->polynomial : SplitCubicCurve();
    if (m_MinMaxState == kMinMaxCurveTwoCurves && m_MinCurve != nullptr)
        out.min = m_MinCurve->polynomial;
    else
        out.min = out.max;
}

void IntegrateSegmented(MinMaxSegmentedCubicCurves& curves)
{
    curves.max.Integrate();
    curves.min.Integrate();
}

void DoubleIntegrateSegmented(MinMaxSegmentedCubicCurves& curves)
{
    curves.max.DoubleIntegrate();
    curves.min.DoubleIntegrate();
}

// Leaves min as the plain curve, so only max may be evaluated as a double integral afterwards.
void DoubleIntegrateSegmentedMaxOnly(MinMaxSegmentedCubicCurves& curves)
{
    curves.max.DoubleIntegrate();
}

void IntegrateSplit(MinMaxSplitCubicCurves& curves)
{
    curves.max.Integrate();
    curves.min.Integrate();
}

void DoubleIntegrateSplit(MinMaxSplitCubicCurves& curves)
{
    curves.max.DoubleIntegrate();
    curves.min.DoubleIntegrate();
}

namespace
{
// Widens range by F at every interior extreme of [start, end) (roots of the plain cubic) and at end.
template <class Integral>
void WidenBySegment(FloatRange& range, const float plain[4], float start, float end, Integral integral)
{
    // An integral turns where its plain curve crosses 0. For 1 - 2t that is at 0.5, where the
    // integral t - t² is 0.25; at time 1 it is back to 0, so looking at the end alone would miss
    // the peak.
    float roots[3];
    const int count = SolveCubic(plain[0], plain[1], plain[2], plain[3], roots);
    for (int i = 0; i < count; ++i)
        if (roots[i] >= 0.0f && start + roots[i] < end)
            range.Widen(integral(start + roots[i]));
    range.Widen(integral(end));
}

void WidenBySplit(FloatRange& range, const SplitCubicCurve& plain)
{
    // Integrating works in place, so it is done on a copy; the plain cubics are still needed for
    // their roots.
    SplitCubicCurve integrated = plain;
    integrated.Integrate();
    const auto F = [&](float t) { return integrated.EvaluateIntegral(t); };
    WidenBySegment(range, plain.segment0, 0.0f, plain.split, F);
    // Segment 1's cubic is in time from the split.
    float roots[3];
    const int count =
        SolveCubic(plain.segment1[0], plain.segment1[1], plain.segment1[2], plain.segment1[3], roots);
    // These roots count from the split, while F takes time from 0, hence the added split. With a
    // split of 1 no root passes the test and only the end is used.
    for (int i = 0; i < count; ++i)
        if (roots[i] >= 0.0f && plain.split + roots[i] < 1.0f)
            range.Widen(F(plain.split + roots[i]));
    range.Widen(F(1.0f));
}

void WidenBySegmented(FloatRange& range, const SegmentedCubicCurve& plain)
{
    SegmentedCubicCurve integrated = plain;
    integrated.Integrate();
    for (int i = 0; i < plain.segmentCount; ++i)
    {
        const float start = plain.SegmentStart(i);
        // The last segment runs past 1 only so that 1 finds it; the range is over [0, 1].
        const float end = i == plain.segmentCount - 1 ? 1.0f : plain.segmentEnd[i];
        const float* s = plain.coefficients[i];
        const float* c = integrated.coefficients[i];
        // The integral gathered up to the start of this segment; F adds the part inside it, with x
        // counted from that start.
        const float cache = integrated.firstTerm[i];
        float roots[3];
        const int count = SolveCubic(s[0], s[1], s[2], s[3], roots);
        const auto F = [&](float x) { return cache + x * (c[3] + x * (c[2] + x * (c[1] + x * c[0]))); };
        for (int k = 0; k < count; ++k)
            if (roots[k] >= 0.0f && start + roots[k] < end)
                range.Widen(F(roots[k]));
        // A last segment that starts past 1 has its end cut to before its start, so it adds
        // nothing.
        if (end >= start)
            range.Widen(F(end - start));
    }
}
} // namespace

FloatRange MinMaxCurve::GetScalarRange() const
{
    if (m_MinMaxState == kMinMaxCurveTwoConstants)
        return {std::fmin(m_MinScalar, m_Scalar), std::fmax(m_MinScalar, m_Scalar)};
    // A constant's range is stretched to take in 0: 5 gives 0 to 5 and -2 gives -2 to 0. Two
    // constants give just the span between them.
    if (m_MinMaxState == kMinMaxCurveConstant || m_MaxCurve == nullptr)
        return {std::fmin(0.0f, m_Scalar), std::fmax(0.0f, m_Scalar)};
    const float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so that the first key sets both ends. If there are no keys, min stays
    // above max and the scalar is used like a constant.
    FloatRange keys = {inf, -inf};
    GetCurveValueRange(keys, m_MaxCurve->curve);
    if (m_MinMaxState == kMinMaxCurveTwoCurves && m_MinCurve != nullptr)
        GetCurveValueRange(keys, m_MinCurve->curve);
    if (keys.min > keys.max)
        return {std::fmin(0.0f, m_Scalar), std::fmax(0.0f, m_Scalar)};
    // A negative scalar swaps the ends: keys from 0 to 1 with -3 give -3 to 0, which is why both
    // products are compared.
    const float a = keys.min * m_Scalar;
    const float b = keys.max * m_Scalar;
    return {std::fmin(a, b), std::fmax(a, b)};
}

FloatRange MinMaxCurve::GetIntegralRange() const
{
    if (m_MinMaxState == kMinMaxCurveTwoConstants)
        return {std::fmin(m_MinScalar, m_Scalar), std::fmax(m_MinScalar, m_Scalar)};
    if (m_MinMaxState == kMinMaxCurveConstant)
        return {std::fmin(0.0f, m_Scalar), std::fmax(0.0f, m_Scalar)};
    // The integral is 0 at time 0, so the range starts there and the helpers need only look at
    // turning points and segment ends.
    FloatRange range = {0.0f, 0.0f};
    if (IsOptimized())
    {
        MinMaxSplitCubicCurves curves;
        CopySplitCubics(curves);
        WidenBySplit(range, curves.max);
        // With a single curve min equals max, so this second pass changes nothing.
        WidenBySplit(range, curves.min);
    }
    else
    {
        MinMaxSegmentedCubicCurves curves;
        BuildSegmentedCubics(curves);
        WidenBySegmented(range, curves.max);
        WidenBySegmented(range, curves.min);
    }
    return range;
}

FloatRange MinMaxCurve::GetDoubleIntegralRange() const
{
    // Integrating a constant s twice gives s * t² / 2, which is s / 2 at time 1: 5 gives 2.5.
    if (m_MinMaxState == kMinMaxCurveTwoConstants)
        return {std::fmin(m_MinScalar, m_Scalar) * 0.5f, std::fmax(m_MinScalar, m_Scalar) * 0.5f};
    if (m_MinMaxState == kMinMaxCurveConstant)
        return {std::fmin(0.0f, m_Scalar * 0.5f), std::fmax(0.0f, m_Scalar * 0.5f)};
    FloatRange range = {0.0f, 0.0f};
    float values[4];
    if (IsOptimized())
    {
        MinMaxSplitCubicCurves curves;
        CopySplitCubics(curves);
        DoubleIntegrateSplit(curves);
        // The double integral is sampled, not solved for its turning points: 20 steps of 0.05,
        // from 0.05 at group 0, k 0 to 1 at group 4, k 3. Time 0 is covered by the starting range.
        for (const SplitCubicCurve* half : {&curves.max, &curves.min})
            for (int group = 0; group < 5; ++group)
                for (int k = 0; k < 4; ++k)
                    range.Widen(half->EvaluateDoubleIntegral(0.05f * static_cast<float>(group * 4 + k + 1)));
    }
    else
    {
        MinMaxSegmentedCubicCurves curves;
        BuildSegmentedCubics(curves);
        DoubleIntegrateSegmented(curves);
        for (const SegmentedCubicCurve* half : {&curves.max, &curves.min})
            for (int group = 0; group < 5; ++group)
            {
                float times[4];
                for (int k = 0; k < 4; ++k)
                    times[k] = 0.05f * static_cast<float>(group * 4 + k + 1);
                // Evaluates four times per call, which is why the 20 samples are split into five
                // groups.
                EvaluateCurveDoubleIntegral4(*half, times, values);
                for (float v : values)
                    range.Widen(v);
            }
    }
    return range;
}
