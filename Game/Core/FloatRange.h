#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

// A tuning interval set in the scene: random draws, clamped interpolation, and a running value that
// ramps between the ends over a duration.

namespace Marrowtide
{
class FloatRange : public System::Object
{
    PLIMO_CLASS(FloatRange, System::Object)
public:
    void Ctor() {}
    void CtorRange(float min_, float max_)
    {
        min = min_;
        max = max_;
    }
    static brenic::Ref<FloatRange> New(float min, float max);

    // Uniform in [min, max].
    float GetRandom();
    float Lerp(float t);
    // 1 at min, 0 at max; outside the range clamped to its ends.
    float RemainingFraction(float x);
    // Moves the running value by amount (down unless direction >= 1) within [0, duration] and answers
    // the matching point of the range.
    float Advance(float direction, float amount, float duration);

    float min;
    float max;
    float value;
};
} // namespace Marrowtide
