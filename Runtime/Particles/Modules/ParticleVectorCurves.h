#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"

#include <cstddef>
#include <type_traits>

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

// The box around the eight corners of a displacement box under the matrix's 3 x 3 part.
MinMaxAABB RotateDisplacementBox(const MinMaxAABB& box, const Matrix4x4f& matrix);
