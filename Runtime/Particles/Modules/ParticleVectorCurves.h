#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"

#include <cstddef>
#include <type_traits>

struct Matrix4x4f;

// The polynomial variants of a module loop: a split cubic evaluated lane by lane without a branch, so the
// four lanes of a group evaluate side by side. The arithmetic is SplitCubicCurve::Evaluate's.
struct SplitCubicLanes
{
    explicit SplitCubicLanes(const SplitCubicCurve& curve) : split(curve.split)
    {
        for (int k = 0; k < 4; ++k)
        {
            first[k] = curve.segment0[k];
            second[k] = curve.segment1[k];
        }
    }
    float At(float t) const
    {
        const bool one = t <= split;
        const float x = one ? t : t - split;
        const float a = one ? first[0] : second[0];
        const float b = one ? first[1] : second[1];
        const float c = one ? first[2] : second[2];
        const float d = one ? first[3] : second[3];
        return d + x * (c + x * (b + x * a));
    }
    float first[4], second[4];
    float split;
};

namespace ModuleCurveVariants
{
struct CurvePolynomial
{
    explicit CurvePolynomial(const MinMaxCurve& curve) : hi(curve.GetMaxRecord()->polynomial) {}
    void Evaluate4(const float times[4], const float*, float out[4]) const
    {
        for (int k = 0; k < 4; ++k)
            out[k] = hi.At(times[k]);
    }
    SplitCubicLanes hi;
};

struct TwoCurvesPolynomial
{
    explicit TwoCurvesPolynomial(const MinMaxCurve& curve)
        : lo(curve.GetMinRecord()->polynomial), hi(curve.GetMaxRecord()->polynomial)
    {
    }
    void Evaluate4(const float times[4], const float randoms[4], float out[4]) const
    {
        for (int k = 0; k < 4; ++k)
        {
            const float a = lo.At(times[k]);
            out[k] = a + randoms[k] * (hi.At(times[k]) - a);
        }
    }
    SplitCubicLanes lo, hi;
};
} // namespace ModuleCurveVariants

// One curve setting of a module loop: the variant its mode and flag select, as DispatchMinMaxCurve, with
// the polynomial paths evaluated lane by lane.
template <class Function>
void DispatchModuleCurve(const MinMaxCurve& curve, Function&& fn)
{
    using namespace MinMaxCurveVariants;
    if (curve.GetMode() == kMinMaxCurveTwoConstants)
        fn(TwoConstants(curve));
    else if (curve.GetMode() == kMinMaxCurveConstant)
        fn(Constant(curve));
    else if (curve.IsOptimized() && curve.GetMode() == kMinMaxCurveTwoCurves)
        fn(ModuleCurveVariants::TwoCurvesPolynomial(curve));
    else if (curve.IsOptimized())
        fn(ModuleCurveVariants::CurvePolynomial(curve));
    else
        fn(General(curve));
}

// A vector setting of three curves (velocity, force) is evaluated on the path the mode of x selects; the
// polynomial paths need the fast form of all three. Each component keeps its own constants and records.
template <class Function>
void DispatchVectorCurves(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, Function&& fn)
{
    using namespace MinMaxCurveVariants;
    const uint16_t mode = x.GetMode();
    const bool optimized = x.IsOptimized() && y.IsOptimized() && z.IsOptimized();
    if (mode == kMinMaxCurveConstant)
        fn(Constant(x), Constant(y), Constant(z));
    else if (mode == kMinMaxCurveTwoConstants)
        fn(TwoConstants(x), TwoConstants(y), TwoConstants(z));
    else if (optimized && mode == kMinMaxCurveTwoCurves)
        fn(ModuleCurveVariants::TwoCurvesPolynomial(x), ModuleCurveVariants::TwoCurvesPolynomial(y),
           ModuleCurveVariants::TwoCurvesPolynomial(z));
    else if (optimized)
        fn(ModuleCurveVariants::CurvePolynomial(x), ModuleCurveVariants::CurvePolynomial(y),
           ModuleCurveVariants::CurvePolynomial(z));
    else
        fn(General(x), General(y), General(z));
}

// y and z get the curve records the mode of x makes every component read: a component whose own mode
// needs none may hold none. Called after every read and reference remapping of the setting.
void EnsureVectorCurveRecords(const MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z);

// Calls body(i, lanes) for each group of four of first..end - 1: whole groups with lanes a constant 4, so
// their loops need no lane count, and a last partial group with its own count.
template <class Body>
inline void ForEachParticleGroup(size_t first, size_t end, Body&& body)
{
    size_t i = first;
    for (; i + 4 <= end; i += 4)
        body(i, std::integral_constant<size_t, 4>());
    if (i < end)
        body(i, end - i);
}

// The times of a group: lanes past the particles read age 0, so a curve's own evaluation never meets the
// garbage of a group's spare slots.
template <class Lanes>
inline void GroupTimes(const float* agePercent, size_t i, Lanes lanes, float times[4])
{
    for (size_t k = 0; k < 4; ++k)
        times[k] = k < size_t(lanes) ? agePercent[i + k] * 0.01f : 0.0f;
}

// The seeds of a group's lanes; lanes past the particles take 0.
template <class Lanes>
inline void GroupSeeds(const uint32_t* seeds, size_t i, Lanes lanes, uint32_t out[4])
{
    for (size_t k = 0; k < 4; ++k)
        out[k] = k < size_t(lanes) ? seeds[i + k] : 0u;
}

// Calls body with the particles' delta time as a function of the particle index: one value for the whole
// range, or each particle's own.
template <class Body>
void WithDeltaTimes(const float* perParticle, float all, size_t first, Body&& body)
{
    if (perParticle == nullptr)
        body([all](size_t) { return all; });
    else
        body([perParticle, first](size_t j) { return perParticle[j - first]; });
}

// The integral over normalised time [0, t] of a curve, on the path of a mode (a vector setting's x mode,
// or the curve's own) and with the polynomial form where optimized says so.
struct MinMaxCurveIntegral
{
    uint16_t mode;
    bool optimized;
    float lo, hi;
    MinMaxSplitCubicCurves split;
    MinMaxSegmentedCubicCurves segmented;

    MinMaxCurveIntegral(const MinMaxCurve& curve, uint16_t pathMode, bool allOptimized)
        : mode(pathMode), optimized(allOptimized), lo(curve.GetMinScalar()), hi(curve.GetScalar())
    {
        if (mode == kMinMaxCurveConstant || mode == kMinMaxCurveTwoConstants)
            return;
        if (optimized)
        {
            curve.CopySplitCubics(split);
            IntegrateSplit(split);
        }
        else
        {
            curve.BuildSegmentedCubics(segmented);
            IntegrateSegmented(segmented);
        }
    }
    void Evaluate4(const float t[4], const float r[4], float out[4]) const
    {
        if (mode == kMinMaxCurveConstant || mode == kMinMaxCurveTwoConstants)
        {
            for (int k = 0; k < 4; ++k)
                out[k] = t[k] * (mode == kMinMaxCurveConstant ? hi : lo + r[k] * (hi - lo));
            return;
        }
        float a[4], b[4];
        if (optimized)
            for (int k = 0; k < 4; ++k)
            {
                b[k] = split.max.EvaluateIntegral(t[k]);
                a[k] = split.min.EvaluateIntegral(t[k]);
            }
        else
        {
            EvaluateCurveIntegral4(segmented.max, t, b);
            EvaluateCurveIntegral4(segmented.min, t, a);
        }
        for (int k = 0; k < 4; ++k)
            out[k] = mode == kMinMaxCurveTwoCurves ? a[k] + r[k] * (b[k] - a[k]) : b[k];
    }
};
// A speed mapped through a by-speed module's range onto curve time, clamped to [0, 1]; a speed that is not
// a number (from corrupt particle data) reads time 0, so no curve is sampled outside its keys.
inline float SpeedCurveTime(float speed, float scale, float offset)
{
    const float t = speed * scale + offset;
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

// The box around the eight corners of a displacement box under the matrix's 3 x 3 part.
MinMaxAABB RotateDisplacementBox(const MinMaxAABB& box, const Matrix4x4f& matrix);
