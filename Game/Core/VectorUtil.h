#pragma once

#include "Managed/PlimoEngine/Math/Ray.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Geometric helpers of the game. Every comparison is strict; the XZ tests ignore heights, which is how
// arrival, nearness and sight range are decided.

namespace Marrowtide
{
class VectorUtil : public System::Object
{
    PLIMO_CLASS(VectorUtil, System::Object)
public:
    using Vector2 = PlimoEngine::Vector2;
    using Vector3 = PlimoEngine::Vector3;

    static bool IsWithinRange(Vector3 a, Vector3 b, float range);
    static bool IsOutOfRange(Vector3 a, Vector3 b, float range);
    static bool IsWithinRangeXZ(Vector3 a, Vector3 b, float range);
    static bool IsOutOfRangeXZ(Vector3 a, Vector3 b, float range);
    static bool IsWithinSquareXZ(Vector3 a, Vector3 b, float range);
    // x + 0.5 truncated toward zero; not the engine's rounding, which takes halves to even.
    static int32_t RoundToInt(float x);
    static float ClampedLerp(float a, float b, float t);
    static Vector2 ClampedLerp(Vector2 a, Vector2 b, float t);
    static Vector3 ClampedLerp(Vector3 a, Vector3 b, float t);
    // Truncated toward zero to a multiple of 1 / steps.
    static float Truncate(float x, float steps);
    static Vector3 Truncate(Vector3 v, float steps);
    // Zeroes the components whose mask component, truncated, is not 0.
    static Vector3 ClearAxes(Vector3 v, Vector3 mask);
    // A horizontal direction gives non-finite coordinates; callers never pass one.
    static Vector3 PointOnRayAtHeight(PlimoEngine::Ray ray, float y);
    static Vector3 PointOnLineAtHeight(Vector3 origin, Vector3 direction, float y);
};
} // namespace Marrowtide
