/*
 * Limits a curve's scalar for the modules' validation and fills the four lanes of a generator from
 * one scalar generator.
 */
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"

void ClampCurveScalar(MinMaxCurve& curve, float lo, float hi)
{
    const float s = curve.GetScalar();
    if (s < lo)
        curve.SetScalar(lo);
    else if (s > hi)
        curve.SetScalar(hi);
    // Runs for an unchanged scalar too.
    curve.UpdateOptimized();
}

void SeedFourWayWithZero(XorShiftRandom4& random)
{
    XorShiftRandom one;
    one.Seed(0);
    for (int k = 0; k < 4; ++k)
    {
        random.x[k] = one.x;
        random.y[k] = one.y;
        random.z[k] = one.z;
        random.w[k] = one.w;
    }
}
