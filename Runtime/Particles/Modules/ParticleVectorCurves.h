#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"

#include <cstddef>

struct Matrix4x4f;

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
        fn(TwoCurvesPolynomial(x), TwoCurvesPolynomial(y), TwoCurvesPolynomial(z));
    else if (optimized)
        fn(CurvePolynomial(x), CurvePolynomial(y), CurvePolynomial(z));
    else
        fn(General(x), General(y), General(z));
}

// y and z get the curve records the mode of x makes every component read: a component whose own mode
// needs none may hold none. Called after every read and reference remapping of the setting.
void EnsureVectorCurveRecords(const MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z);

// The times of group i of a range ending at end: lanes past the end read age 0, so a curve's own
// evaluation never meets the garbage of the group's spare slots.
inline void GroupTimes(const float* agePercent, size_t i, size_t end, float times[4])
{
    for (size_t k = 0; k < 4; ++k)
        times[k] = i + k < end ? agePercent[i + k] * 0.01f : 0.0f;
}

// Lanes of group i that are particles.
inline size_t GroupLanes(size_t i, size_t end)
{
    return end - i < 4 ? end - i : 4;
}

// The box around the eight corners of a displacement box under the matrix's 3 x 3 part.
MinMaxAABB RotateDisplacementBox(const MinMaxAABB& box, const Matrix4x4f& matrix);
