#pragma once

#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"

#include <cstddef>

// The mode variants. A module picks one per call with DispatchMinMaxCurve, outside its particle loop;
// each gives exactly EvaluateMinMaxCurve4's result. A variant copies what it reads when it is made, so the
// loop keeps it in registers: the output arrays cannot alias it.
namespace MinMaxCurveVariants
{
struct Constant
{
    explicit Constant(const MinMaxCurve& curve) : scalar(curve.GetScalar()) {}
    void Evaluate4(const float*, const float*, float out[4]) const
    {
        for (int k = 0; k < 4; ++k)
            out[k] = scalar;
    }
    float scalar;
};

struct TwoConstants
{
    explicit TwoConstants(const MinMaxCurve& curve)
        : lo(curve.GetMinScalar()), span(curve.GetScalar() - curve.GetMinScalar())
    {
    }
    void Evaluate4(const float*, const float randoms[4], float out[4]) const
    {
        for (int k = 0; k < 4; ++k)
            out[k] = lo + randoms[k] * span;
    }
    float lo, span;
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
            const float a = lo.Evaluate(times[k]);
            out[k] = a + randoms[k] * (hi.Evaluate(times[k]) - a);
        }
    }
    SplitCubicCurve lo, hi;
};

struct CurvePolynomial
{
    explicit CurvePolynomial(const MinMaxCurve& curve) : hi(curve.GetMaxRecord()->polynomial) {}
    void Evaluate4(const float times[4], const float*, float out[4]) const
    {
        for (int k = 0; k < 4; ++k)
            out[k] = hi.Evaluate(times[k]);
    }
    SplitCubicCurve hi;
};

// The keyed curves, through their own evaluation caches: one thread per curve at a time.
struct General
{
    explicit General(const MinMaxCurve& curve)
        : hi(&curve.GetMaxRecord()->curve),
          lo(curve.GetMode() == kMinMaxCurveTwoCurves ? &curve.GetMinRecord()->curve : nullptr),
          scalar(curve.GetScalar())
    {
    }
    void Evaluate4(const float times[4], const float randoms[4], float out[4]) const
    {
        if (lo == nullptr)
        {
            for (int k = 0; k < 4; ++k)
                out[k] = hi->Evaluate(times[k]) * scalar;
            return;
        }
        for (int k = 0; k < 4; ++k)
        {
            const float a = lo->Evaluate(times[k]) * scalar;
            out[k] = a + randoms[k] * (hi->Evaluate(times[k]) * scalar - a);
        }
    }
    const AnimationCurveFloat* hi;
    const AnimationCurveFloat* lo;
    float scalar;
};
} // namespace MinMaxCurveVariants

// Calls fn with the variant the curve's mode and flag select, made from the curve.
template <class Function>
void DispatchMinMaxCurve(const MinMaxCurve& curve, Function&& fn)
{
    if (curve.GetMode() == kMinMaxCurveTwoConstants)
        fn(MinMaxCurveVariants::TwoConstants(curve));
    else if (curve.GetMode() == kMinMaxCurveConstant)
        fn(MinMaxCurveVariants::Constant(curve));
    else if (curve.IsOptimized() && curve.GetMode() == kMinMaxCurveTwoCurves)
        fn(MinMaxCurveVariants::TwoCurvesPolynomial(curve));
    else if (curve.IsOptimized())
        fn(MinMaxCurveVariants::CurvePolynomial(curve));
    else
        fn(MinMaxCurveVariants::General(curve));
}

// Four particles at once: times (normalised, not clamped) and unit random numbers in, values out. Called
// per group it reads the curve in place; loops over many groups use DispatchMinMaxCurve instead.
inline void EvaluateMinMaxCurve4(const MinMaxCurve& curve, const float times[4], const float randoms[4],
                                 float out[4])
{
    const uint16_t mode = curve.GetMode();
    if (mode == kMinMaxCurveTwoConstants || mode == kMinMaxCurveConstant)
    {
        const float lo = mode == kMinMaxCurveConstant ? curve.GetScalar() : curve.GetMinScalar();
        const float span = mode == kMinMaxCurveConstant ? 0.0f : curve.GetScalar() - lo;
        for (int k = 0; k < 4; ++k)
            out[k] = mode == kMinMaxCurveConstant ? lo : lo + randoms[k] * span;
    }
    else if (curve.IsOptimized())
    {
        const SplitCubicCurve& hi = curve.GetMaxRecord()->polynomial;
        if (mode == kMinMaxCurveTwoCurves)
        {
            const SplitCubicCurve& lo = curve.GetMinRecord()->polynomial;
            float a[4], b[4];
            for (int k = 0; k < 4; ++k)
            {
                a[k] = lo.Evaluate(times[k]);
                b[k] = hi.Evaluate(times[k]);
            }
            for (int k = 0; k < 4; ++k)
                out[k] = a[k] + randoms[k] * (b[k] - a[k]);
        }
        else
        {
            float b[4];
            for (int k = 0; k < 4; ++k)
                b[k] = hi.Evaluate(times[k]);
            for (int k = 0; k < 4; ++k)
                out[k] = b[k];
        }
    }
    else
        MinMaxCurveVariants::General(curve).Evaluate4(times, randoms, out);
}

// A curve at one normalised time for many particles: base + r x span is exactly what EvaluateMinMaxCurve4
// gives at that time for the unit number r.
struct MinMaxCurveAtTime
{
    float base;
    float span;
    float Evaluate(float r) const { return base + r * span; }
};

inline MinMaxCurveAtTime EvaluateMinMaxCurveAtTime(const MinMaxCurve& curve, float time)
{
    const uint16_t mode = curve.GetMode();
    if (mode == kMinMaxCurveConstant)
        return MinMaxCurveAtTime{curve.GetScalar(), 0.0f};
    if (mode == kMinMaxCurveTwoConstants)
        return MinMaxCurveAtTime{curve.GetMinScalar(), curve.GetScalar() - curve.GetMinScalar()};
    float hi, lo;
    if (curve.IsOptimized())
    {
        hi = curve.GetMaxRecord()->polynomial.Evaluate(time);
        if (mode != kMinMaxCurveTwoCurves)
            return MinMaxCurveAtTime{hi, 0.0f};
        lo = curve.GetMinRecord()->polynomial.Evaluate(time);
    }
    else
    {
        hi = curve.GetMaxRecord()->curve.Evaluate(time) * curve.GetScalar();
        if (mode != kMinMaxCurveTwoCurves)
            return MinMaxCurveAtTime{hi, 0.0f};
        lo = curve.GetMinRecord()->curve.Evaluate(time) * curve.GetScalar();
    }
    return MinMaxCurveAtTime{lo, hi - lo};
}

// One value per particle for count particles (rounded up to a group of four: the arrays have the room), at
// normalised age percentAge * 0.01, random by seed and salt.
void EvaluateMinMaxCurveByAge(const MinMaxCurve& curve, const float* percentAge, const uint32_t* seeds,
                              uint32_t salt, float* out, size_t count);
