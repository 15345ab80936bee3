#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"

#include <cstddef>

// Four particles at once: times (normalised, not clamped) and unit random numbers in, values out.
void EvaluateMinMaxCurve4(const MinMaxCurve& curve, const float times[4], const float randoms[4], float out[4]);

// The mode variants. A module picks one per call with DispatchMinMaxCurve, outside its particle loop;
// each gives exactly EvaluateMinMaxCurve4's result.
namespace MinMaxCurveVariants
{
struct Constant
{
    static void Evaluate4(const MinMaxCurve& curve, const float*, const float*, float out[4])
    {
        for (int k = 0; k < 4; ++k)
            out[k] = curve.GetScalar();
    }
};

struct TwoConstants
{
    static void Evaluate4(const MinMaxCurve& curve, const float*, const float randoms[4], float out[4])
    {
        const float lo = curve.GetMinScalar();
        const float span = curve.GetScalar() - lo;
        for (int k = 0; k < 4; ++k)
            out[k] = lo + randoms[k] * span;
    }
};

struct TwoCurvesPolynomial
{
    static void Evaluate4(const MinMaxCurve& curve, const float times[4], const float randoms[4], float out[4])
    {
        const SplitCubicCurve& lo = curve.GetMinRecord()->polynomial;
        const SplitCubicCurve& hi = curve.GetMaxRecord()->polynomial;
        for (int k = 0; k < 4; ++k)
        {
            const float a = lo.Evaluate(times[k]);
            out[k] = a + randoms[k] * (hi.Evaluate(times[k]) - a);
        }
    }
};

struct CurvePolynomial
{
    static void Evaluate4(const MinMaxCurve& curve, const float times[4], const float*, float out[4])
    {
        const SplitCubicCurve& hi = curve.GetMaxRecord()->polynomial;
        for (int k = 0; k < 4; ++k)
            out[k] = hi.Evaluate(times[k]);
    }
};

// The keyed curves, through their own evaluation caches: one thread per curve at a time.
struct General
{
    static void Evaluate4(const MinMaxCurve& curve, const float times[4], const float randoms[4], float out[4])
    {
        const AnimationCurveFloat& hi = curve.GetMaxRecord()->curve;
        const float scalar = curve.GetScalar();
        if (curve.GetMode() != kMinMaxCurveTwoCurves)
        {
            for (int k = 0; k < 4; ++k)
                out[k] = hi.Evaluate(times[k]) * scalar;
            return;
        }
        const AnimationCurveFloat& lo = curve.GetMinRecord()->curve;
        for (int k = 0; k < 4; ++k)
        {
            const float a = lo.Evaluate(times[k]) * scalar;
            out[k] = a + randoms[k] * (hi.Evaluate(times[k]) * scalar - a);
        }
    }
};
} // namespace MinMaxCurveVariants

// Calls fn with a value of the variant type the curve's mode and flag select.
template <class Function>
void DispatchMinMaxCurve(const MinMaxCurve& curve, Function&& fn)
{
    if (curve.GetMode() == kMinMaxCurveTwoConstants)
        fn(MinMaxCurveVariants::TwoConstants());
    else if (curve.GetMode() == kMinMaxCurveConstant)
        fn(MinMaxCurveVariants::Constant());
    else if (curve.IsOptimized() && curve.GetMode() == kMinMaxCurveTwoCurves)
        fn(MinMaxCurveVariants::TwoCurvesPolynomial());
    else if (curve.IsOptimized())
        fn(MinMaxCurveVariants::CurvePolynomial());
    else
        fn(MinMaxCurveVariants::General());
}

// One value per particle for count particles (rounded up to a group of four: the arrays have the room), at
// normalised age percentAge * 0.01, random by seed and salt.
void EvaluateMinMaxCurveByAge(const MinMaxCurve& curve, const float* percentAge, const uint32_t* seeds, uint32_t salt,
                              float* out, size_t count);
