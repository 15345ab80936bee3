#include "Runtime/Particles/System/ParticleBufferRequirements.h"

#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"

#include <algorithm>
#include <cmath>

namespace
{
bool Animated(const MinMaxCurve& curve)
{
    return curve.GetMode() != kMinMaxCurveConstant;
}

// A size setting asks for per-axis sizes with separate axes, and for scaled sizes with a curve that
// varies: x, or y or z once the sizes are per axis.
template <class SizeSetting>
void AskSizes(const SizeSetting& module, bool& size3D, bool& scaled)
{
    if (!module.enabled)
        return;
    size3D = size3D || module.separateAxes;
    scaled = scaled || Animated(module.curve) || (size3D && (Animated(module.y) || Animated(module.z)));
}

float Largest(const MinMaxCurve& curve)
{
    return std::max(curve.GetScalarRange().max, 0.0f);
}
} // namespace

void ConfigureParticleBuffer(const ParticleSystemModules& modules, const ParticleRendererNeeds& renderer,
                             const ParticleRuntimeState& state, ParticleBuffer& b)
{
    if (renderer.meshes)
        b.SetHasRotationAxis(true);
    bool rotation3D = modules.initial.rotation3D;
    bool size3D = modules.initial.size3D;
    if (modules.shape.enabled && modules.shape.alignToDirection)
        rotation3D = true;
    const RotationModule& rotation = modules.rotation;
    const RotationBySpeedModule& bySpeed = modules.rotationBySpeed;
    if (rotation.enabled || bySpeed.enabled)
    {
        rotation3D = rotation3D || (rotation.enabled && rotation.separateAxes) ||
                     (bySpeed.enabled && bySpeed.separateAxes);
        b.SetHasAngularVelocity(true);
    }
    bool scaled = false;
    AskSizes(modules.size, size3D, scaled);
    AskSizes(modules.sizeBySpeed, size3D, scaled);
    // The layouts first: switching per-axis sizes on copies x into y and z of the scaled sizes too.
    b.SetHas3DRotation(rotation3D || state.keep3DRotation);
    b.SetHas3DSize(size3D || state.keep3DSize);

    if (modules.inheritVelocity.enabled && modules.inheritVelocity.RecordsBirthVelocity())
        b.SetHasInheritedVelocity(true);
    const NoiseModule& noise = modules.noise;
    const bool noiseSizes = noise.enabled && noise.sizeAmount.GetScalar() > 0.0f;
    b.SetHasNoiseSum(noise.enabled && renderer.noiseSums);
    b.SetHasNoiseImpulse(noise.enabled && (renderer.noiseImpulses || noiseSizes));
    scaled = scaled || noiseSizes;
    // Without scaled sizes the renderers read the birth sizes again, not the last scaled ones.
    if (!scaled)
        b.SetHasScaledSize(false);
    else if (!b.HasScaledSize() && b.SetHasScaledSize(true))
    {
        // Until the next size pass the living particles keep the size they had.
        const size_t count = b.GetParticleCount();
        std::copy_n(b.birthSize.x.data(), count, b.scaledSize.x.data());
        if (b.Has3DSize())
        {
            std::copy_n(b.birthSize.y.data(), count, b.scaledSize.y.data());
            std::copy_n(b.birthSize.z.data(), count, b.scaledSize.z.data());
        }
    }
    b.SetHasTrailHistory(modules.trail.enabled);
    b.SetHasLightBits(modules.lights.enabled);
    // Custom data slots stay once made: a disabled module leaves the last values for the renderer.
    for (int slot = 0; slot < CustomDataModule::kStreams; ++slot)
        if (modules.customData.enabled && modules.customData.mode[slot] != 0)
            b.SetHasCustomData(slot, true);
}

size_t EstimateParticleCapacity(const ParticleSystemModules& modules)
{
    const float lifetime = Largest(modules.initial.startLifetime);
    const EmissionModule& emission = modules.emission;
    double estimate = std::ceil(double(lifetime) * (double(Largest(emission.rateOverTime)) +
                                                    double(Largest(emission.rateOverDistance))));
    const int bursts = std::clamp(emission.m_BurstCount, 0, EmissionModule::kMaxBursts);
    double mostBursts = 0;
    for (int i = 0; i < bursts; ++i)
    {
        double born = 0;
        for (int j = 0; j < bursts; ++j)
        {
            const float after = emission.m_Bursts[j].time - emission.m_Bursts[i].time;
            if (after >= 0.0f && after <= lifetime)
                born += double(std::max(emission.m_Bursts[j].minCount, emission.m_Bursts[j].maxCount));
        }
        mostBursts = std::max(mostBursts, born);
    }
    estimate += mostBursts;
    // Not a number or below zero reserves nothing.
    if (!(estimate > 0.0))
        estimate = 0.0;
    estimate = std::min(estimate, 50000.0);
    estimate = std::min(estimate, double(std::max(modules.initial.maxNumParticles, 0)));
    const size_t count = size_t(estimate);
    return (count + 31) & ~size_t(31);
}
