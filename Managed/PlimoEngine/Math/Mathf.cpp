/*
 * Implements the float maths that managed code calls, on top of the C++ library. Two class
 * constructors work in sequence: FloatLimits sets the smallest float values, then Mathf picks its
 * Epsilon from them. Approximately depends on that value and so makes sure the set-up has run.
 * Round and RoundToInt share one helper, and PingPong is built on Repeat.
 */
#include "Managed/PlimoEngine/Math/Mathf.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Numbers.h"

#include <bit>
#include <cmath>

namespace PlimoEngine
{
// These hold zero until the class constructors have run, so native code must trigger the set-up
// before reading them.
float FloatLimits::smallestNormal;
float FloatLimits::smallestDenormal;
bool FloatLimits::flushesToZero;
float Mathf::Epsilon;

void FloatLimits::Cctor()
{
    // Built from bit patterns to get the exact values: 2^-126, about 1.18e-38, and below it
    // 2^-149, about 1.4e-45.
    smallestNormal = std::bit_cast<float>(0x00800000u);
    smallestDenormal = std::bit_cast<float>(0x00000001u);
    flushesToZero = true;
}

void Mathf::Cctor()
{
    // FloatLimits must be ready first, or Epsilon would be chosen from fields that are still zero.
    MathSupport::EnsureInitialized<FloatLimits>();
    // With flushesToZero set to true, Epsilon is the smallest normal value; a denormal could be
    // treated as zero in arithmetic.
    Epsilon = FloatLimits::flushesToZero ? FloatLimits::smallestNormal : FloatLimits::smallestDenormal;
}

float Mathf::Sin(float radians)
{
    // The trigonometric functions compute in double and narrow only the result.
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}

float Mathf::Cos(float radians)
{
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}

float Mathf::Tan(float radians)
{
    return static_cast<float>(std::tan(static_cast<double>(radians)));
}

float Mathf::Asin(float value)
{
    // Outside -1 to 1 the result is NaN, as it is for Acos.
    return static_cast<float>(std::asin(static_cast<double>(value)));
}

float Mathf::Acos(float value)
{
    return static_cast<float>(std::acos(static_cast<double>(value)));
}

float Mathf::Abs(float value)
{
    return std::fabs(value);
}

int32_t Mathf::Abs(int32_t value)
{
    // Wrapping: the most negative value stays as it is.
    return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
}

float Mathf::Ceil(float value)
{
    return std::ceil(value);
}

float Mathf::Floor(float value)
{
    return std::floor(value);
}

namespace
{
// Half to even, on the double the float widens to.
double RoundHalfEven(float value)
{
    // Widening makes adding 0.5 exact enough for values just under a half: 0.49999997 rounds to 0,
    // where a float sum could reach 1.
    const double d = value;
    double integral;
    const double fraction = std::modf(d, &integral);
    if (d >= 0.0)
    {
        // Exact ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A float with a half in
        // it is below 2^23, so the integer cast fits.
        if (fraction == 0.5)
            return (static_cast<int64_t>(integral) & 1) == 0 ? integral : integral + 1.0;
        return std::floor(d + 0.5);
    }
    // The mirror image for negative values: -2.5 gives -2, -3.5 gives -4, and -2.7 gives
    // ceil(-3.2), which is -3. NaN also lands here and comes out as NaN.
    if (fraction == -0.5)
        return (static_cast<int64_t>(integral) & 1) == 0 ? integral : integral - 1.0;
    return std::ceil(d - 0.5);
}
} // namespace

float Mathf::Round(float value)
{
    return static_cast<float>(RoundHalfEven(value));
}

int32_t Mathf::RoundToInt(float value)
{
    // Converts the rounded double directly, without passing through float.
    return brenic::FloatToInt32(RoundHalfEven(value));
}

float Mathf::Sign(float value)
{
    // Zero counts as positive, negative zero too; NaN fails the test and gives -1.
    return value >= 0.0f ? 1.0f : -1.0f;
}

float Mathf::Lerp(float a, float b, float t)
{
    // A NaN t passes the first test and stays NaN.
    const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // At t = 1 this is (b - a) + a, which rounding can leave slightly off b.
    return (b - a) * clamped + a;
}

bool Mathf::Approximately(float a, float b)
{
    // With Epsilon still zero, comparing 0 with 0 would have a tolerance of 0 and fail the strict
    // test below.
    EnsureInitialized();
    const float absA = Abs(a);
    const float absB = Abs(b);
    const float largest = absA > absB ? absA : absB;
    // Relative for ordinary values, with a tiny floor near zero: around 1000 the tolerance is
    // about 0.001.
    const float tolerance = Max(largest * 1e-6f, Epsilon * 8.0f);
    return Abs(b - a) < tolerance;
}

float Mathf::Repeat(float t, float length)
{
    // Floor, not truncation, keeps negative input in range: Repeat(-1, 3) is -1 + 3 = 2. A length
    // of zero gives NaN, which passes both tests below.
    const float r = t - Floor(t / length) * length;
    // For a positive length, these two tests catch results that rounding pushes just past either
    // end.
    if (r > length)
        return length;
    if (r < 0.0f)
        return 0.0f;
    return r;
}

float Mathf::PingPong(float t, float length)
{
    // One full cycle is twice the length, up and back down: PingPong(4, 3) has r = 4 and gives 3 -
    // 1 = 2.
    const float r = Repeat(t, length + length);
    return length - Abs(r - length);
}
} // namespace PlimoEngine

using PlimoEngine::FloatLimits;
using PlimoEngine::Mathf;

PLIMO_DESCRIBE(FloatLimits, kPlimoEngineImage, "PlimoEngine", "FloatLimits")
{
    d.StaticField("smallestNormal", &FloatLimits::smallestNormal, brenic::kFieldPublic);
    d.StaticField("smallestDenormal", &FloatLimits::smallestDenormal, brenic::kFieldPublic);
    d.StaticField("flushesToZero", &FloatLimits::flushesToZero, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(Mathf, kPlimoEngineImage, "PlimoEngine", "Mathf")
{
    d.StaticField("Epsilon", &Mathf::Epsilon, brenic::kFieldPublic);
    d.Method("Sin", &Mathf::Sin);
    d.Method("Cos", &Mathf::Cos);
    d.Method("Tan", &Mathf::Tan);
    d.Method("Asin", &Mathf::Asin);
    d.Method("Acos", &Mathf::Acos);
    d.Method("Sqrt", &Mathf::Sqrt);
    // Overloads are registered under one name, and each cast selects the float or the integer
    // version.
    d.Method("Abs", static_cast<float (*)(float)>(&Mathf::Abs));
    d.Method("Abs", static_cast<int32_t (*)(int32_t)>(&Mathf::Abs));
    d.Method("Ceil", &Mathf::Ceil);
    d.Method("Floor", &Mathf::Floor);
    d.Method("Round", &Mathf::Round);
    d.Method("RoundToInt", &Mathf::RoundToInt);
    d.Method("Sign", &Mathf::Sign);
    d.Method("Min", static_cast<int32_t (*)(int32_t, int32_t)>(&Mathf::Min));
    d.Method("Max", static_cast<int32_t (*)(int32_t, int32_t)>(&Mathf::Max));
    d.Method("Min", static_cast<float (*)(float, float)>(&Mathf::Min));
    d.Method("Max", static_cast<float (*)(float, float)>(&Mathf::Max));
    d.Method("Clamp", static_cast<float (*)(float, float, float)>(&Mathf::Clamp));
    d.Method("Clamp", static_cast<int32_t (*)(int32_t, int32_t, int32_t)>(&Mathf::Clamp));
    d.Method("Clamp01", &Mathf::Clamp01);
    d.Method("Lerp", &Mathf::Lerp);
    d.Method("Approximately", &Mathf::Approximately);
    d.Method("Repeat", &Mathf::Repeat);
    d.Method("PingPong", &Mathf::PingPong);
}
