#pragma once

#include "Runtime/Core/Math/AnimationCurve.h"

#include <initializer_list>
#include <limits>

// Curves for the particle curve tests: keys given as {time, value, inSlope, outSlope}.
struct TestKey
{
    float time, value, inSlope, outSlope;
};

inline AnimationCurveFloat MakeTestCurve(std::initializer_list<TestKey> keys, int32_t pre = kCurveClamp,
                                         int32_t post = kCurveClamp)
{
    AnimationCurveFloat curve;
    for (const TestKey& k : keys)
    {
        Keyframe<float> key(k.time, k.value);
        key.inSlope = k.inSlope;
        key.outSlope = k.outSlope;
        curve.AddKey(key);
    }
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

inline const float kStep = std::numeric_limits<float>::infinity();

// Simpson's rule on [0, t] of the curve's own value times scale.
template <class F>
double NumericIntegral(F f, double t, int steps = 2000)
{
    if (t <= 0.0)
        return 0.0;
    const double h = t / steps;
    double sum = f(0.0) + f(t);
    for (int i = 1; i < steps; ++i)
        sum += f(i * h) * (i % 2 != 0 ? 4.0 : 2.0);
    return sum * h / 3.0;
}
