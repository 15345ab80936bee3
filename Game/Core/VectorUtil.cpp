/*
 * Provides stateless range tests, clamped interpolation, truncation and line intersection for the
 * rest of the game. The range tests compare squared distances and come in complementary pairs,
 * with a point exactly at the range counting as outside. The vector overloads apply the scalar
 * versions to each component.
 */
#include "Game/Core/VectorUtil.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Numbers.h"

namespace Marrowtide
{
namespace
{
float SqrDistanceXZ(PlimoEngine::Vector3 a, PlimoEngine::Vector3 b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz;
}
} // namespace

bool VectorUtil::IsWithinRange(Vector3 a, Vector3 b, float range)
{
    // At distance 5 and range 5, 25 < 25 fails, so IsOutOfRange holds instead. Squaring drops the
    // sign of the range.
    return Vector3::op_Subtraction(a, b).get_sqrMagnitude() < range * range;
}

bool VectorUtil::IsOutOfRange(Vector3 a, Vector3 b, float range)
{
    return Vector3::op_Subtraction(a, b).get_sqrMagnitude() >= range * range;
}

bool VectorUtil::IsWithinRangeXZ(Vector3 a, Vector3 b, float range)
{
    return SqrDistanceXZ(a, b) < range * range;
}

bool VectorUtil::IsOutOfRangeXZ(Vector3 a, Vector3 b, float range)
{
    return SqrDistanceXZ(a, b) >= range * range;
}

bool VectorUtil::IsWithinSquareXZ(Vector3 a, Vector3 b, float range)
{
    // The range is half the side of an axis-aligned square: offsets of 4 and 4 pass with range 5,
    // although the circular test fails at 32 against 25.
    if (!(PlimoEngine::Mathf::Abs(a.x - b.x) < range))
        return false;
    return PlimoEngine::Mathf::Abs(a.z - b.z) < range;
}

int32_t VectorUtil::RoundToInt(float x)
{
    // 2.5 becomes 3.0 and gives 3, where rounding halves to even would give 2.
    return brenic::FloatToInt32(x + 0.5f);
}

float VectorUtil::ClampedLerp(float a, float b, float t)
{
    // Beyond the ends the exact end value is returned, free of rounding; t = 0.25 between 2 and 10
    // gives 4.
    if (t > 1.0f)
        return b;
    if (t < 0.0f)
        return a;
    return a + (b - a) * t;
}

PlimoEngine::Vector2 VectorUtil::ClampedLerp(Vector2 a, Vector2 b, float t)
{
    return {ClampedLerp(a.x, b.x, t), ClampedLerp(a.y, b.y, t)};
}

PlimoEngine::Vector3 VectorUtil::ClampedLerp(Vector3 a, Vector3 b, float t)
{
    return {ClampedLerp(a.x, b.x, t), ClampedLerp(a.y, b.y, t), ClampedLerp(a.z, b.z, t)};
}

float VectorUtil::Truncate(float x, float steps)
{
    // With 10 steps, 1.37 becomes 13.7, then 13, then 1.3; -1.37 gives -1.3.
    return static_cast<float>(brenic::FloatToInt32(x * steps)) / steps;
}

PlimoEngine::Vector3 VectorUtil::Truncate(Vector3 v, float steps)
{
    return {Truncate(v.x, steps), Truncate(v.y, steps), Truncate(v.z, steps)};
}

PlimoEngine::Vector3 VectorUtil::ClearAxes(Vector3 v, Vector3 mask)
{
    // Mask (0, 1, 0) turns (3, 7, 2) into (3, 0, 2). A mask component of 0.5 truncates to 0 and
    // keeps its axis.
    return {brenic::FloatToInt32(mask.x) == 0 ? v.x : 0.0f, brenic::FloatToInt32(mask.y) == 0 ? v.y : 0.0f,
            brenic::FloatToInt32(mask.z) == 0 ? v.z : 0.0f};
}

PlimoEngine::Vector3 VectorUtil::PointOnRayAtHeight(PlimoEngine::Ray ray, float y)
{
    return PointOnLineAtHeight(ray.get_origin(), ray.get_direction(), y);
}

PlimoEngine::Vector3 VectorUtil::PointOnLineAtHeight(Vector3 origin, Vector3 direction, float y)
{
    const float k = y - origin.y;
    // Dividing by direction.y means the direction need not be normalised. From (0, 10, 0) along
    // (1, -2, 0) to height 0, k is -10 and x is 5. The line extends both ways, so the point can
    // lie behind the origin.
    return {origin.x + k * direction.x / direction.y, y, origin.z + k * direction.z / direction.y};
}
} // namespace Marrowtide

using Marrowtide::VectorUtil;
PLIMO_DESCRIBE(VectorUtil, kMarrowtideImage, "", "VectorUtil")
{
    d.Method("IsWithinRange", &VectorUtil::IsWithinRange);
    d.Method("IsOutOfRange", &VectorUtil::IsOutOfRange);
    d.Method("IsWithinRangeXZ", &VectorUtil::IsWithinRangeXZ);
    d.Method("IsOutOfRangeXZ", &VectorUtil::IsOutOfRangeXZ);
    d.Method("IsWithinSquareXZ", &VectorUtil::IsWithinSquareXZ);
    d.Method("RoundToInt", &VectorUtil::RoundToInt);
    // The cast picks the scalar overload, as the name alone is ambiguous.
    d.Method("Truncate", static_cast<float (*)(float, float)>(&VectorUtil::Truncate));
    d.Method("ClearAxes", &VectorUtil::ClearAxes);
    d.Method("PointOnLineAtHeight", &VectorUtil::PointOnLineAtHeight);
}
