/*
 * Multiplies particle colours by a gradient, read over age by one module and over speed by the
 * other. TintParticleColors copies the buffer's colours, pads them to whole groups of four and
 * lets each enabled module multiply its tint in. The batch path goes through RunColorKernel, which
 * picks samplers for baked gradients or the general evaluator for the other modes, and
 * ForEachColorGroup, which supplies times and random numbers four at a time. The single-particle
 * path evaluates the gradient directly in TintOne and rounds differently, so the two paths need
 * not agree to the last unit.
 */
#include "Runtime/Particles/Modules/ColorModule.h"

#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/ColorBySpeedModule.h"
#include "Runtime/Particles/Modules/ParticleModuleSupport.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/Modules/ParticleVectorCurves.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <cmath>
#include <cstring>

namespace
{
// a + floor(((b - a) f + 128) / 256): the shift rounds toward minus infinity.
inline uint8_t LerpChannel(uint8_t a, uint8_t b, int f)
{
    // From 200 to 100 with f = 128 the sum is -12672, which shifts to -50 and gives 150. At f =
    // 255, the largest weight the sampler passes, 0 to 255 gives 254.
    return uint8_t(int(a) + (((int(b) - int(a)) * f + 128) >> 8));
}

// A baked gradient sampled with blended keys: each time takes the segment that holds it; times past the
// last key stay white.
struct BlendSampler
{
    static void Sample(const GradientBakedTable& g, const float t[4], ColorRGBA8 out[4])
    {
        bool open[4];
        for (int e = 0; e < 4; ++e)
        {
            // White is the result when the table has fewer than two entries and so no segment to
            // sample.
            out[e] = ColorRGBA8(255, 255, 255, 255);
            open[e] = true;
        }
        int k = 1;
        // Skips the segments that end before all four times. With keys at 0, 0.5 and 1 and all
        // four times above 0.5, sampling starts at k = 2.
        while (k < g.count && !(g.times[k] >= t[0] || g.times[k] >= t[1] || g.times[k] >= t[2] || g.times[k] >= t[3]))
            ++k;
        for (; k < g.count && (open[0] || open[1] || open[2] || open[3]); ++k)
        {
            const ColorRGBA8 a = g.colours[k - 1], b = g.colours[k];
            for (int e = 0; e < 4; ++e)
            {
                if (!open[e])
                    continue;
                float x = t[e] - g.times[k - 1];
                x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
                // A segment of no width (a key at the closing 1.0) has an infinite inverse width.
                float w = x > 0.0f ? x * g.inverseSegmentLengths[k] : 0.0f;
                // A positive x over a segment of no width gives infinity, which this brings down
                // to 1. Zero times infinity would be NaN, hence the separate case for x = 0.
                w = w < 1.0f ? w : 1.0f;
                const int f = int(w * 255.0f);
                out[e] = ColorRGBA8(LerpChannel(a.r, b.r, f), LerpChannel(a.g, b.g, f), LerpChannel(a.b, b.b, f),
                                    LerpChannel(a.a, b.a, f));
                // The test is strict, so a time equal to a key stays open and the next segment
                // overwrites it with that key's exact colour; at the last key it keeps the colour
                // just written.
                if (t[e] < g.times[k])
                    open[e] = false;
            }
        }
    }
};

// A baked gradient with held keys: each time takes the first key after it.
struct FixedSampler
{
    static void Sample(const GradientBakedTable& g, const float t[4], ColorRGBA8 out[4])
    {
        bool open[4];
        for (int e = 0; e < 4; ++e)
        {
            out[e] = ColorRGBA8(255, 255, 255, 255);
            open[e] = true;
        }
        // Starts at 0, not 1, because a held key colours the span that ends at it, so the first
        // key has a span too.
        int k = 0;
        while (k < g.count && !(g.times[k] >= t[0] || g.times[k] >= t[1] || g.times[k] >= t[2] || g.times[k] >= t[3]))
            ++k;
        for (; k < g.count && (open[0] || open[1] || open[2] || open[3]); ++k)
            for (int e = 0; e < 4; ++e)
            {
                if (!open[e])
                    continue;
                out[e] = g.colours[k];
                // A time equal to a key goes on to the next one: with keys at 0.5 and 1, a time of
                // 0.5 takes the colour at 1.
                if (t[e] < g.times[k])
                    open[e] = false;
            }
    }
};

// c x g / 255 rounded to nearest, in 16-bit steps.
inline uint8_t CombineChannel(uint8_t c, uint8_t g)
{
    // For c = 200 and g = 255, x is 51128 and the result is (51128 + 199) >> 8 = 200, so white
    // leaves a channel unchanged.
    const unsigned x = unsigned(c) * g + 128u;
    return uint8_t((x + (x >> 8)) >> 8);
}

inline void Combine(ColorRGBA8& c, const ColorRGBA8& g)
{
    c = ColorRGBA8(CombineChannel(c.r, g.r), CombineChannel(c.g, g.g), CombineChannel(c.b, g.b),
                   CombineChannel(c.a, g.a));
}

// Calls body(i, t, r) for every group of four particles with the group's times and unit numbers.
template <class Time, class Body>
void ForEachColorGroup(const ParticleBuffer& b, uint32_t salt, Time&& time, Body&& body)
{
    const size_t count = b.GetParticleCount();
    const uint32_t* seeds = b.particleSeed.data();
    for (size_t i = 0; i < count; i += 4)
    {
        float t[4], r[4];
        uint32_t group[4];
        for (size_t k = 0; k < 4; ++k)
        {
            // The last group may be short. Its spare lanes get time 0 and seed 0, and body still
            // receives all four, so the array it writes to must reach the next multiple of four.
            const bool in = i + k < count;
            t[k] = in ? time(i + k) : 0.0f;
            group[k] = in ? seeds[i + k] : 0u;
        }
        ModuleRandom01x4(group, salt, r);
        body(i, t, r);
    }
}

template <class Sampler, class Time>
void OneGradientKernel(const GradientBakedTable& g, const ParticleBuffer& b, uint32_t salt, ColorRGBA8* colors,
                       const Time& time)
{
    ForEachColorGroup(b, salt, time, [&](size_t i, const float t[4], const float*) {
        ColorRGBA8 out[4];
        Sampler::Sample(g, t, out);
        for (int k = 0; k < 4; ++k)
            Combine(colors[i + k], out[k]);
    });
}

template <class MinSampler, class MaxSampler, class Time>
void TwoGradientsKernel(const GradientBakedTable baked[2], const ParticleBuffer& b, uint32_t salt,
                        ColorRGBA8* colors, const Time& time)
{
    ForEachColorGroup(b, salt, time, [&](size_t i, const float t[4], const float r[4]) {
        ColorRGBA8 lo[4], hi[4];
        // Index 1 of the baked pair is the minimum gradient and index 0 the maximum; the
        // particle's random number picks the point between them.
        MinSampler::Sample(baked[1], t, lo);
        MaxSampler::Sample(baked[0], t, hi);
        for (int k = 0; k < 4; ++k)
            Combine(colors[i + k], LerpColorRGBA8(lo[k], hi[k], r[k]));
    });
}

// One kernel per mode and pair of key kinds, chosen once per call.
template <class Time>
void RunColorKernel(const MinMaxGradient& gradient, const ParticleBuffer& b, uint32_t salt, ColorRGBA8* colors,
                    const Time& time)
{
    const uint16_t mode = gradient.GetMode();
    if (mode == kMinMaxGradientGradient || mode == kMinMaxGradientTwoGradients)
    {
        GradientBakedTable baked[2];
        gradient.BuildOptimizedGradients(baked);
        const bool maxFixed = gradient.GetMaxGradientIfAny()->m_Mode != 0;
        if (mode == kMinMaxGradientGradient)
        {
            if (maxFixed)
                OneGradientKernel<FixedSampler>(baked[0], b, salt, colors, time);
            else
                OneGradientKernel<BlendSampler>(baked[0], b, salt, colors, time);
            return;
        }
        const bool minFixed = gradient.GetMinGradientIfAny()->m_Mode != 0;
        if (!minFixed && !maxFixed)
            TwoGradientsKernel<BlendSampler, BlendSampler>(baked, b, salt, colors, time);
        else if (!minFixed)
            TwoGradientsKernel<BlendSampler, FixedSampler>(baked, b, salt, colors, time);
        else if (!maxFixed)
            TwoGradientsKernel<FixedSampler, BlendSampler>(baked, b, salt, colors, time);
        else
            TwoGradientsKernel<FixedSampler, FixedSampler>(baked, b, salt, colors, time);
        return;
    }
    const MinMaxGradientVariant variant = SelectMinMaxGradientVariant(gradient);
    ForEachColorGroup(b, salt, time, [&](size_t i, const float t[4], const float r[4]) {
        ColorRGBA8 out[4];
        if (variant.maxFixed)
            EvaluateMinMaxGradient4<false, true>(gradient, t, r, out);
        else
            EvaluateMinMaxGradient4<false, false>(gradient, t, r, out);
        for (int k = 0; k < 4; ++k)
            Combine(colors[i + k], out[k]);
    });
}

// Equal speeds would make the scale infinite: they map as validation would leave them.
void SpeedScaleOffset(Vector2f range, float& scale, float& offset)
{
    // A range of (5, 5) becomes (4.999, 5); the change stays in the local copy.
    if (range.x == range.y)
        range.x = range.y - 0.001f;
    ComputeRangeScaleOffset(range, scale, offset);
}

// The single-particle tint: c (g + 1) / 256 per channel.
void TintOne(const MinMaxGradient& gradient, float t, float r, ColorRGBA8& color)
{
    const float times[4] = {t, t, t, t}, randoms[4] = {r, r, r, r};
    ColorRGBA8 g[4];
    const MinMaxGradientVariant v = SelectMinMaxGradientVariant(gradient);
    if (v.minFixed && v.maxFixed)
        EvaluateMinMaxGradient4<true, true>(gradient, times, randoms, g);
    else if (v.minFixed)
        EvaluateMinMaxGradient4<true, false>(gradient, times, randoms, g);
    else if (v.maxFixed)
        EvaluateMinMaxGradient4<false, true>(gradient, times, randoms, g);
    else
        EvaluateMinMaxGradient4<false, false>(gradient, times, randoms, g);
    // Adding 1 makes white neutral, as c * 256 >> 8 is c. The result rounds down where
    // CombineChannel rounds to nearest: c = 3 with 128 gives 1 here and 2 there.
    const auto ch = [](uint8_t c, uint8_t k) { return uint8_t((unsigned(c) * (unsigned(k) + 1u)) >> 8); };
    color = ColorRGBA8(ch(color.r, g[0].r), ch(color.g, g[0].g), ch(color.b, g[0].b), ch(color.a, g[0].a));
}
} // namespace

void ColorModule::Update(const ParticleBuffer& b, ColorRGBA8* colors) const
{
    if (b.GetParticleCount() == 0)
        return;
    const float* age = b.agePercent.data();
    // Age is kept in percent while the gradient is sampled over 0 to 1, so 50 samples at 0.5.
    RunColorKernel(gradient, b, kColorModuleSalt, colors, [age](size_t j) { return age[j] * 0.01f; });
}

void ColorBySpeedModule::Update(const ParticleBuffer& b, ColorRGBA8* colors) const
{
    if (b.GetParticleCount() == 0)
        return;
    float scale, offset;
    SpeedScaleOffset(range, scale, offset);
    const ParticleVectorArrays &v = b.velocity, &m = b.moduleVelocity;
    RunColorKernel(gradient, b, kColorBySpeedModuleSalt, colors, [&](size_t j) {
        const float x = v.x[j] + m.x[j], y = v.y[j] + m.y[j], z = v.z[j] + m.z[j];
        return SpeedCurveTime(std::sqrt(x * x + y * y + z * z), scale, offset);
    });
}

void ColorModule::ApplyToParticle(const ParticleRecord& p, ColorRGBA8& color) const
{
    // A start lifetime of 5 with 2 remaining gives 0.6; a start lifetime of zero cannot be divided
    // by and reads as time 0.
    const float t = p.startLifetime == 0.0f ? 0.0f : (p.startLifetime - p.remainingLifetime) / p.startLifetime;
    // The salt is the one Update uses, so both paths derive the random number from the same
    // inputs.
    TintOne(gradient, t, ModuleRandom01(p.particleSeed, kColorModuleSalt), color);
}

void ColorBySpeedModule::ApplyToParticle(const ParticleRecord& p, ColorRGBA8& color) const
{
    float scale, offset;
    SpeedScaleOffset(range, scale, offset);
    const float x = p.velocity[0] + p.moduleVelocity[0], y = p.velocity[1] + p.moduleVelocity[1],
                z = p.velocity[2] + p.moduleVelocity[2];
    const float t = SpeedCurveTime(std::sqrt(x * x + y * y + z * z), scale, offset);
    TintOne(gradient, t, ModuleRandom01(p.particleSeed, kColorBySpeedModuleSalt), color);
}

void TintParticleColors(const ParticleSystemModules& modules, const ParticleBuffer& b, ColorRGBA8* colors)
{
    const size_t count = b.GetParticleCount();
    std::memcpy(colors, b.color.data(), count * sizeof(ColorRGBA8));
    // The modules multiply whole groups, so the entries past the count need a defined value: 5
    // particles get white at 5, 6 and 7.
    for (size_t i = count; i < ((count + 3) & ~size_t(3)); ++i)
        colors[i] = ColorRGBA8(255, 255, 255, 255);
    if (modules.color.enabled)
        modules.color.Update(b, colors);
    if (modules.colorBySpeed.enabled)
        modules.colorBySpeed.Update(b, colors);
}
