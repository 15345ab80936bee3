/*
 * Sets the noise module's defaults and limits, samples the turbulence field for a range of
 * particles and rescales their drawn size. Update first scrolls the field on the main step, then
 * turns quality, octaves and separateAxes into template arguments of the job it schedules.
 * ApplySize is a later pass that reads the impulses kept in the buffer, so it has to run after the
 * sampling it should show. scrollOffset carries over from step to step; it is run-time state that
 * Transfer does not store.
 */
#include "Runtime/Particles/Modules/NoiseModule.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Modules/ParticleVectorCurves.h"
#include "Runtime/Particles/Noise/NoiseJobs.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

namespace
{
// The identity remap: -1 at 0 to 1 at 1, straight.
void ResetRemap(MinMaxCurve& curve)
{
    curve.Init(kMinMaxCurveCurve, 1.0f);
    Keyframe<float> keys[2] = {Keyframe<float>(0.0f, -1.0f), Keyframe<float>(1.0f, 1.0f)};
    // The straight line through both keys has slope (1 - (-1)) / (1 - 0) = 2. With other tangents
    // the cubic would bend between the keys and 0.5 would not be sure to map to 0.
    for (Keyframe<float>& key : keys)
        key.inSlope = key.outSlope = 2.0f;
    curve.GetMaxCurve().Assign(keys, 2);
    curve.UpdateOptimized();
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

// The enabled flag belongs to the base and keeps its value here.
void NoiseModule::Reset()
{
    strength.Init(kMinMaxCurveConstant, 1.0f);
    strengthY.Init(kMinMaxCurveConstant, 1.0f);
    strengthZ.Init(kMinMaxCurveConstant, 1.0f);
    separateAxes = false;
    frequency = 0.5f;
    damping = true;
    octaves = 1;
    octaveMultiplier = 0.5f;
    octaveScale = 2.0f;
    quality = 2;
    scrollSpeed.Init(kMinMaxCurveConstant, 0.0f);
    ResetRemap(remap);
    ResetRemap(remapY);
    ResetRemap(remapZ);
    remapEnabled = false;
    positionAmount.Init(kMinMaxCurveConstant, 1.0f);
    rotationAmount.Init(kMinMaxCurveConstant, 0.0f);
    // A size amount of 0 makes ScalesSize false and ApplySize return at once.
    sizeAmount.Init(kMinMaxCurveConstant, 0.0f);
    scrollOffset = 0.0f;
}

void NoiseModule::Validate()
{
    // ClampCurveScalar also rebuilds the fast form, so the curves go through it even when their
    // scalars are in range.
    for (MinMaxCurve* curve : {&strength, &strengthY, &strengthZ})
        ClampCurveScalar(*curve, -100000.0f, 100000.0f);
    // The lower bound is above 0, so a zero or negative frequency becomes 0.0001.
    frequency = frequency < 0.0001f ? 0.0001f : (frequency > 100000.0f ? 100000.0f : frequency);
    octaves = octaves < 1 ? 1 : (octaves > 4 ? 4 : octaves);
    octaveMultiplier = Clamp(octaveMultiplier, 0.0f, 1.0f);
    octaveScale = Clamp(octaveScale, 1.0f, 4.0f);
    // Update's switch handles exactly 0, 1 and 2.
    quality = quality < 0 ? 0 : (quality > 2 ? 2 : quality);
    for (MinMaxCurve* curve : {&scrollSpeed, &remap, &remapY, &remapZ})
        ClampCurveScalar(*curve, -100000.0f, 100000.0f);
}

namespace
{
template <int Dimensions>
void UpdateNoiseDimension(const NoiseModule& m, ParticleBuffer& b, unsigned seed, size_t from, size_t to,
                     const float dt[4])
{
    // One octave takes the jobs whose second template argument is false.
    if (m.octaves >= 2)
    {
        if (m.separateAxes)
            ScheduleNoiseJobs<Dimensions, true, true>(m, b, seed, from, to, dt);
        else
            ScheduleNoiseJobs<Dimensions, true, false>(m, b, seed, from, to, dt);
    }
    else if (m.separateAxes)
        ScheduleNoiseJobs<Dimensions, false, true>(m, b, seed, from, to, dt);
    else
        ScheduleNoiseJobs<Dimensions, false, false>(m, b, seed, from, to, dt);
}
} // namespace

void NoiseModule::Update(const ParticleSystemMainSettings& settings, ParticleBuffer& buffer, size_t from, size_t to,
                         const float deltaTimes[4], bool advanceTime, float systemTime)
{
    if (advanceTime)
    {
        // Curve time is the fraction of the system's length: 2.5 s of 5 s reads the curve at 0.5.
        // A length of 0 reads time 0 instead of dividing by it.
        const float t = settings.lengthInSec > 0.0f ? systemTime / settings.lengthInSec : 0.0f;
        // The field has one offset for all particles, so the four lanes are equal and lane 0 is
        // used. A random factor of 1 takes the upper end of a two-value speed.
        const float times[4] = {t, t, t, t}, ones[4] = {1, 1, 1, 1};
        float speed[4];
        EvaluateMinMaxCurve4(scrollSpeed, times, ones, speed);
        scrollOffset += deltaTimes[0] * speed[0];
    }
    // Tested after the scroll, so the field moves on even while there are no particles.
    if (to <= from)
        return;
    const unsigned seed = unsigned(settings.randomSeed);
    switch (quality)
    {
        case 0:
            UpdateNoiseDimension<1>(*this, buffer, seed, from, to, deltaTimes);
            break;
        case 1:
            UpdateNoiseDimension<2>(*this, buffer, seed, from, to, deltaTimes);
            break;
        case 2:
            UpdateNoiseDimension<3>(*this, buffer, seed, from, to, deltaTimes);
            break;
        default:
            LogReport(kLogModeError, 0, "Unexpected number of dimensions passed to particle noise");
            break;
    }
}

void NoiseModule::ApplySize(ParticleBuffer& b, bool sizeAlreadyScaled, size_t from, size_t to) const
{
    if (sizeAmount.GetScalar() == 0.0f || !b.HasNoiseImpulse() || !b.HasScaledSize() || to <= from)
        return;
    const float* age = b.agePercent.data();
    const uint32_t* seeds = b.particleSeed.data();
    // Starting from the birth size when no size module wrote this step keeps the factor from
    // compounding on last step's result.
    const ParticleVectorArrays& base = sizeAlreadyScaled ? b.scaledSize : b.birthSize;
    const float* impulses[3] = {b.noiseImpulse.x.data(), b.noiseImpulse.y.data(), b.noiseImpulse.z.data()};
    const float* bases[3] = {base.x.data(), base.y.data(), base.z.data()};
    float* sizes[3] = {b.scaledSize.x.data(), b.scaledSize.y.data(), b.scaledSize.z.data()};
    // A uniform size lives in x alone, so only the x impulse scales it.
    const int axes = b.Has3DSize() ? 3 : 1;
    DispatchModuleCurve(sizeAmount, [&](const auto& variant) {
        ForEachParticleGroup(from, to, [&](size_t i, auto lanes) {
            float t[4], r[4], s[4];
            uint32_t group[4];
            GroupTimes(age, i, lanes, t);
            GroupSeeds(seeds, i, lanes, group);
            ModuleRandom01x4(group, kNoiseSizeSalt, r);
            variant.Evaluate4(t, r, s);
            for (int axis = 0; axis < axes; ++axis)
                for (size_t k = 0; k < size_t(lanes); ++k)
                {
                    // An amount of 1 and an impulse of -0.5 give 1 + 0.5 * 1 * -0.5 = 0.75. An
                    // amount of 4 and an impulse of -1 give -1, which is held at 0 so that a size
                    // never turns negative.
                    const float factor = 1.0f + 0.5f * s[k] * impulses[axis][i + k];
                    sizes[axis][i + k] = bases[axis][i + k] * (factor > 0.0f ? factor : 0.0f);
                }
        });
    });
}
