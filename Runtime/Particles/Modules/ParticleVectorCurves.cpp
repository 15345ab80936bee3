/*
 * Prepares three-curve settings for evaluation and turns displacement boxes.
 */
#include "Runtime/Particles/Modules/ParticleVectorCurves.h"

#include "Runtime/Core/Math/Matrix4x4.h"

#include <initializer_list>

void EnsureVectorCurveRecords(const MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z)
{
    const uint16_t mode = x.GetMode();
    if (mode != kMinMaxCurveCurve && mode != kMinMaxCurveTwoCurves)
        return;
    for (MinMaxCurve* component : {&y, &z})
    {
        // Called for its effect: asking for the curve makes the record exist.
        component->GetMaxCurve();
        if (mode == kMinMaxCurveTwoCurves)
            component->GetMinCurve();
    }
}

MinMaxAABB RotateDisplacementBox(const MinMaxAABB& box, const Matrix4x4f& matrix)
{
    Matrix4x4f linear = matrix;
    // A displacement has no origin; with the translation left in, the box would shift by the
    // matrix's position.
    linear.Get(0, 3) = linear.Get(1, 3) = linear.Get(2, 3) = 0.0f;
    return TransformMinMaxAABB(box, linear);
}
