/*
 * Draws, interpolates and ramps over an interval of floats. The random draw, Lerp and
 * RemainingFraction depend only on the two ends and their argument, while Advance also keeps a
 * running value between calls, so one object can serve only one ramp at a time.
 */
#include "Game/Core/FloatRange.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/NewBlank.h"
#include "Game/Core/VectorUtil.h"
#include "Managed/PlimoEngine/Math/Random.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
Ref<FloatRange> FloatRange::New(float min, float max)
{
    // CtorRange sets only the ends; the running value starts at 0 because the blank object is
    // zeroed.
    Ref<FloatRange> range = NewBlank<FloatRange>();
    range->CtorRange(min, max);
    return range;
}

float FloatRange::GetRandom()
{
    return PlimoEngine::Random::Range(min, max);
}

float FloatRange::Lerp(float t)
{
    return VectorUtil::ClampedLerp(min, max, t);
}

float FloatRange::RemainingFraction(float x)
{
    float clamped = x < max ? x : max;
    clamped = clamped > min ? clamped : min;
    // With ends 2 and 10, x = 4 gives 6 / 8 = 0.75.
    return (max - clamped) / (max - min);
}

float FloatRange::Advance(float direction, float amount, float duration)
{
    if (direction >= 1.0f)
        value += amount;
    else
        value -= amount;
    // Testing the upper end first also covers a duration of 0, so the division below is reached
    // only with a positive duration.
    if (value >= duration)
    {
        value = duration;
        return max;
    }
    if (value <= 0.0f)
    {
        value = 0.0f;
        return min;
    }
    // With ends 2 and 10, duration 4 and a running value of 2, this answers 6.
    return VectorUtil::ClampedLerp(min, max, value / duration);
}
} // namespace Marrowtide

using Marrowtide::FloatRange;
PLIMO_DESCRIBE(FloatRange, kMarrowtideImage, "", "FloatRange")
{
    d.Serializable();
    d.Field("min", &FloatRange::min, brenic::kFieldPublic)
        .Field("max", &FloatRange::max, brenic::kFieldPublic)
        .Field("value", &FloatRange::value);
    d.Method(".ctor", &FloatRange::CtorRange);
    d.Method("GetRandom", &FloatRange::GetRandom);
    d.Method("Lerp", &FloatRange::Lerp);
    d.Method("RemainingFraction", &FloatRange::RemainingFraction);
    d.Method("Advance", &FloatRange::Advance);
}
