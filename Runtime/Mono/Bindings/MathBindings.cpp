/*
 * Carries out vector, quaternion and matrix operations for scripts, taking structures by pointer
 * and writing the answer through a result pointer. The interpolations clamp their factor first,
 * and degenerate input to the look rotation, the Euler conversion and the matrix inverse gets a
 * fixed replacement value. The random calls draw on shared engine state, so their order affects
 * what later calls return.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Bindings/LookRotation.h"

#include <algorithm>
#include <cmath>

// The math value types and PlimoEngine.Random: pure functions of their by-reference arguments, and the
// engine-wide generator.

namespace
{
float Clamp01(float t)
{
    // 1.5 gives 1 and -0.2 gives 0. A NaN passes both comparisons unchanged and stays NaN.
    return std::min(std::max(t, 0.0f), 1.0f);
}
} // namespace

namespace PlimoBindings
{
void Vector3_INTERNAL_CALL_Slerp(Vector3f* a, Vector3f* b, float t, Vector3f* result)
{
    *result = Vector3Slerp(*a, *b, Clamp01(t));
}
PLIMO_REGISTER_BINDING(Vector3, INTERNAL_CALL_Slerp, Vector3_INTERNAL_CALL_Slerp)

void Quaternion_INTERNAL_CALL_Slerp(Quaternionf* a, Quaternionf* b, float t, Quaternionf* result)
{
    *result = QuaternionSlerp(*a, *b, Clamp01(t));
}
PLIMO_REGISTER_BINDING(Quaternion, INTERNAL_CALL_Slerp, Quaternion_INTERNAL_CALL_Slerp)

void Quaternion_INTERNAL_CALL_Lerp(Quaternionf* a, Quaternionf* b, float t, Quaternionf* result)
{
    t = Clamp01(t);
    const Quaternionf& from = *a;
    // A copy, since it may be negated below and the caller's quaternion must not change.
    Quaternionf to = *b;
    // q and -q are the same rotation, so a negative dot product means the blend would go the long
    // way round. From (0, 0, 0, 1) to (0, 0, 0, -1) the dot is -1; after the flip both ends are
    // equal and the blend stays put, where without it t = 0.5 would give length 0.
    if (Dot(from, to) < 0.0f)
        to = Quaternionf(-to.x, -to.y, -to.z, -to.w);
    const Quaternionf r = from + (to - from) * t;
    // No guard against length 0, as the managed interface defines it.
    *result = r / Magnitude(r);
}
PLIMO_REGISTER_BINDING(Quaternion, INTERNAL_CALL_Lerp, Quaternion_INTERNAL_CALL_Lerp)

void Quaternion_INTERNAL_CALL_FromToRotation(Vector3f* from, Vector3f* to, Quaternionf* result)
{
    *result = FromToRotationQuaternion(*from, *to);
}
PLIMO_REGISTER_BINDING(Quaternion, INTERNAL_CALL_FromToRotation, Quaternion_INTERNAL_CALL_FromToRotation)

void Quaternion_INTERNAL_CALL_LookRotation(Vector3f* forward, Vector3f* up, Quaternionf* result)
{
    // Starts as the identity because LookRotationOrFromZ leaves q untouched on failure; the script
    // then gets the identity along with the message.
    Quaternionf q(0.0f, 0.0f, 0.0f, 1.0f);
    if (!LookRotationOrFromZ(*forward, *up, q))
        LogReport(kLogModeLog, 0, "Look rotation viewing vector is zero");
    *result = q;
}
PLIMO_REGISTER_BINDING(Quaternion, INTERNAL_CALL_LookRotation, Quaternion_INTERNAL_CALL_LookRotation)

// The conjugate, not the inverse: scripts pass unit quaternions.
void Quaternion_INTERNAL_CALL_Inverse(Quaternionf* q, Quaternionf* result)
{
    // The new quaternion is complete before it is assigned, so the result may be the argument
    // itself.
    const Quaternionf& value = *q;
    *result = Quaternionf(-value.x, -value.y, -value.z, value.w);
}
PLIMO_REGISTER_BINDING(Quaternion, INTERNAL_CALL_Inverse, Quaternion_INTERNAL_CALL_Inverse)

void Quaternion_INTERNAL_CALL_Internal_ToEulerRad(Quaternionf* q, Vector3f* result)
{
    const Quaternionf& value = *q;
    const float length = Magnitude(value);
    // The conversion gets a unit quaternion: (0, 0, 0, 2) is divided by 2 first. Below 1e-5 the
    // identity is used, as dividing by so small a length would give meaningless or infinite
    // components.
    const Quaternionf unit = length < 1e-5f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : value / length;
    *result = QuaternionToEuler(unit, kOrderZXY);
}
PLIMO_REGISTER_BINDING(Quaternion, INTERNAL_CALL_Internal_ToEulerRad,
                       Quaternion_INTERNAL_CALL_Internal_ToEulerRad)

void Quaternion_INTERNAL_CALL_Internal_FromEulerRad(Vector3f* euler, Quaternionf* result)
{
    *result = EulerToQuaternion(*euler, kOrderZXY);
}
PLIMO_REGISTER_BINDING(Quaternion, INTERNAL_CALL_Internal_FromEulerRad,
                       Quaternion_INTERNAL_CALL_Internal_FromEulerRad)

void Matrix4x4_INTERNAL_CALL_Inverse(Matrix4x4f* m, Matrix4x4f* result)
{
    // On a copy: the result may be the argument itself.
    const Matrix4x4f source = *m;
    Matrix4x4f& inverse = *result;
    // A matrix that cannot be inverted yields all 16 elements zero, which also overwrites whatever
    // the attempt left in the result. Scripts get no exception or message from here.
    if (!InvertMatrix4x4Full(source, inverse))
        std::fill(inverse.m_Data, inverse.m_Data + 16, 0.0f);
}
PLIMO_REGISTER_BINDING(Matrix4x4, INTERNAL_CALL_Inverse, Matrix4x4_INTERNAL_CALL_Inverse)

void Matrix4x4_INTERNAL_CALL_TRS(Vector3f* position, Quaternionf* rotation, Vector3f* scale,
                                 Matrix4x4f* result)
{
    result->SetTRS(*position, *rotation, *scale);
}
PLIMO_REGISTER_BINDING(Matrix4x4, INTERNAL_CALL_TRS, Matrix4x4_INTERNAL_CALL_TRS)

float Random_get_value()
{
    return GetGlobalRandom().NextFloat01();
}
PLIMO_REGISTER_BINDING(Random, get_value, Random_get_value)

float Random_Range(float min, float max)
{
    // The bounds go over in the order given; neither range call sorts or checks them here.
    return RandomRangeFloat(min, max);
}
PLIMO_REGISTER_BINDING(Random, Range, Random_Range)

int32_t Random_RandomRangeInt(int32_t min, int32_t max)
{
    return RandomRangeInt(min, max);
}
PLIMO_REGISTER_BINDING(Random, RandomRangeInt, Random_RandomRangeInt)

void Random_INTERNAL_get_insideUnitSphere(Vector3f* result)
{
    *result = RandomInsideUnitSphere();
}
PLIMO_REGISTER_BINDING(Random, INTERNAL_get_insideUnitSphere, Random_INTERNAL_get_insideUnitSphere)
} // namespace PlimoBindings
