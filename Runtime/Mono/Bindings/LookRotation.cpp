/*
 * Builds the rotation in up to two attempts, normalising the direction only for the second.
 */
#include "Runtime/Mono/Bindings/LookRotation.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"

bool LookRotationOrFromZ(const Vector3f& forward, const Vector3f& up, Quaternionf& q)
{
    if (LookRotationToQuaternion(forward, up, q))
        return true;
    const float length = Magnitude(forward);
    // Negated so that a NaN length, which fails every comparison, also returns false before the
    // division.
    if (!(length > 1e-5f))
        return false;
    Matrix3x3f turn;
    turn.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
    Matrix3x3ToQuaternion(turn.m_Data, q);
    return true;
}
