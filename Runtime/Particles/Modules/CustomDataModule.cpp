/*
 * Writes the custom data streams that particles carry, up to four floats per particle and stream.
 * Update goes through the streams the buffer holds: mode 1 evaluates one curve per component, mode
 * 2 writes a colour's red, green, blue and alpha to x, y, z and w, and other modes leave the slot
 * as it was. Both paths work in groups of four, with time taken from the particle's age and a
 * random number from its seed and a salt that differs by stream.
 */
#include "Runtime/Particles/Modules/CustomDataModule.h"

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/Modules/ParticleVectorCurves.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

namespace
{
// A gradient the mode needs but was never made reads as the default one: white throughout.
const Gradient& CustomDataGradientOrWhite(const Gradient* g)
{
    static const Gradient white;
    return g != nullptr ? *g : white;
}

inline void CustomDataLerp4(const float a[4], const float b[4], const float r[4], float out[4])
{
    // out may be the same array as b, as the two-gradients case below passes it, because each lane
    // is read before it is written.
    for (int k = 0; k < 4; ++k)
        out[k] = a[k] + r[k] * (b[k] - a[k]);
}

// The colour loop for one pairing of held or blended gradients, chosen once per call: the channels go to
// the slot as floats, unclamped.
template <bool MinFixed, bool MaxFixed>
void WriteCustomDataColors(const MinMaxGradient& color, ParticleBuffer& b, uint32_t salt, ParticleCustomDataArrays& out)
{
    const size_t count = b.GetParticleCount();
    const uint16_t mode = color.GetMode();
    const Gradient& hi = CustomDataGradientOrWhite(color.GetMaxGradientIfAny());
    const Gradient& lo = CustomDataGradientOrWhite(color.GetMinGradientIfAny());
    const auto sample = [](const Gradient& g, const float t[4], ColorRGBAx4& c, bool fixed) {
        if (fixed)
            GradientEvaluateFixed4(g, t, c);
        else
            GradientEvaluateBlend4(g, t, c);
    };
    ForEachParticleGroup(0, count, [&](size_t i, auto lanes) {
        float t[4], r[4];
        uint32_t seeds[4];
        GroupTimes(b.agePercent.data(), i, lanes, t);
        GroupSeeds(b.particleSeed.data(), i, lanes, seeds);
        ModuleRandom01x4(seeds, salt, r);
        ColorRGBAx4 c;
        switch (mode)
        {
            case kMinMaxGradientColor:
                for (int k = 0; k < 4; ++k)
                    c.r[k] = color.maxColor.r, c.g[k] = color.maxColor.g, c.b[k] = color.maxColor.b,
                    c.a[k] = color.maxColor.a;
                break;
            case kMinMaxGradientGradient:
                sample(hi, t, c, MaxFixed);
                break;
            case kMinMaxGradientTwoColors:
                for (int k = 0; k < 4; ++k)
                {
                    // One random number serves all four channels, so the colour lies on the line
                    // between the two: from 0.2 to 0.6 with r = 0.5 gives 0.4.
                    c.r[k] = color.minColor.r + r[k] * (color.maxColor.r - color.minColor.r);
                    c.g[k] = color.minColor.g + r[k] * (color.maxColor.g - color.minColor.g);
                    c.b[k] = color.minColor.b + r[k] * (color.maxColor.b - color.minColor.b);
                    c.a[k] = color.minColor.a + r[k] * (color.maxColor.a - color.minColor.a);
                }
                break;
            case kMinMaxGradientTwoGradients:
            {
                ColorRGBAx4 a;
                sample(lo, t, a, MinFixed);
                sample(hi, t, c, MaxFixed);
                // a holds the minimum colour and c the maximum, which the blend then replaces in
                // place.
                CustomDataLerp4(a.r, c.r, r, c.r);
                CustomDataLerp4(a.g, c.g, r, c.g);
                CustomDataLerp4(a.b, c.b, r, c.b);
                CustomDataLerp4(a.a, c.a, r, c.a);
                break;
            }
            default:
                // The remaining modes pass the random number as the time, so a particle picks its
                // colour along the maximum gradient whatever its age.
                sample(hi, r, c, MaxFixed);
                break;
        }
        // All four lanes were computed, but a short last group stores just its own, so nothing is
        // written past the particles.
        for (size_t k = 0; k < size_t(lanes); ++k)
        {
            out.x[i + k] = c.r[k];
            out.y[i + k] = c.g[k];
            out.z[i + k] = c.b[k];
            out.w[i + k] = c.a[k];
        }
    });
}
} // namespace

void CustomDataModule::Update(ParticleBuffer& b, size_t first, size_t end) const
{
    for (int s = 0; s < kStreams; ++s)
    {
        if (!b.HasCustomData(s))
            continue;
        ParticleCustomDataArrays& slot = b.customData[s];
        if (mode[s] == 1)
        {
            dynamic_array<float>* components[kComponents] = {&slot.x, &slot.y, &slot.z, &slot.w};
            // A larger count would index past components, and zero or less writes nothing.
            // Components from count up keep their earlier values.
            const int count = vectorComponentCount[s] > kComponents ? kComponents : vectorComponentCount[s];
            for (int c = 0; c < count; ++c)
            {
                float* out = components[c]->data();
                // Each component draws with its own salt: stream 1, component 2 uses the base plus
                // 6.
                const uint32_t salt = kCustomDataVectorSalt + uint32_t(4 * s + c);
                DispatchModuleCurve(vector[s][c], [&](const auto& variant) {
                    ForEachParticleGroup(first, end, [&](size_t i, auto lanes) {
                        float t[4], r[4], v[4];
                        uint32_t seeds[4];
                        GroupTimes(b.agePercent.data(), i, lanes, t);
                        GroupSeeds(b.particleSeed.data(), i, lanes, seeds);
                        ModuleRandom01x4(seeds, salt, r);
                        variant.Evaluate4(t, r, v);
                        for (size_t k = 0; k < size_t(lanes); ++k)
                            out[i + k] = v[k];
                    });
                });
            }
        }
        else if (mode[s] == 2)
        {
            const MinMaxGradient& g = color[s];
            const Gradient* hi = g.GetMaxGradientIfAny();
            const Gradient* lo = g.GetMinGradientIfAny();
            // The plain colour modes read no gradient, and a missing gradient reads as white,
            // where held and blended keys look the same; all of these count as blended.
            const bool maxFixed = g.GetMode() != kMinMaxGradientColor && g.GetMode() != kMinMaxGradientTwoColors &&
                                  hi != nullptr && hi->m_Mode != 0;
            const bool minFixed = g.GetMode() == kMinMaxGradientTwoGradients && lo != nullptr && lo->m_Mode != 0;
            // Colour salts count down from their base, while vector salts count up.
            const uint32_t salt = kCustomDataColorSalt - uint32_t(s);
            if (minFixed && maxFixed)
                WriteCustomDataColors<true, true>(g, b, salt, slot);
            else if (minFixed)
                WriteCustomDataColors<true, false>(g, b, salt, slot);
            else if (maxFixed)
                WriteCustomDataColors<false, true>(g, b, salt, slot);
            else
                WriteCustomDataColors<false, false>(g, b, salt, slot);
        }
    }
}
