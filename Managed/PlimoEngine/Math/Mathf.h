#pragma once

#include "Managed/PlimoEngine/Math/ValueSupport.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cmath>
#include <cstdint>

// Scalar float functions of game code and the value types. The trigonometry goes through the C
// library in double precision, so results are the same on every machine.

namespace PlimoEngine
{
// The limits of single precision, and whether the machine flushes denormals.
class FloatLimits : public System::Object
{
    PLIMO_CLASS(FloatLimits, System::Object)
public:
    static void Cctor();

    static float smallestNormal;
    static float smallestDenormal;
    static bool flushesToZero;
};

class Mathf : public System::Object
{
    PLIMO_CLASS(Mathf, System::Object)
public:
    static void Cctor();
    static void EnsureInitialized() { MathSupport::EnsureInitialized<Mathf>(); }

    static float Sin(float radians);
    static float Cos(float radians);
    static float Tan(float radians);
    static float Asin(float value);
    static float Acos(float value);
    static float Sqrt(float value) { return std::sqrt(value); }
    static float Abs(float value);
    static int32_t Abs(int32_t value);
    static float Ceil(float value);
    static float Floor(float value);
    static float Round(float value);
    static int32_t RoundToInt(float value);
    static float Sign(float value);
    static int32_t Min(int32_t a, int32_t b) { return a >= b ? b : a; }
    static int32_t Max(int32_t a, int32_t b) { return a <= b ? b : a; }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static float Clamp(float value, float min, float max)
    {
        return value < min ? min : (value > max ? max : value);
    }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max)
    {
        return value < min ? min : (value > max ? max : value);
    }
    // A NaN fails both tests and stays NaN.
    static float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
    static float Lerp(float a, float b, float t);
    static bool Approximately(float a, float b);
    static float Repeat(float t, float length);
    static float PingPong(float t, float length);

    static float Epsilon;
};
} // namespace PlimoEngine
