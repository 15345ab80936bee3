/*
 * Applies a force, given as one curve per axis, to particle velocities. Update does this step by
 * step, adding force times delta time, while ApplyToNewborn adds in closed form what the force
 * would have done over the age a new particle already has. GetBoundsExtent uses the same double
 * integral to bound the displacement. Update and ApplyToNewborn turn the force into simulation
 * space through ForceMatrix, and without per-frame randomness both take their blend factors from
 * the particle seeds.
 */
#include "Runtime/Particles/Modules/ForceModule.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/ParticleModuleSupport.h"
#include "Runtime/Particles/Modules/ParticleVectorCurves.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

#include <type_traits>

namespace
{
// Built once per call, since the simulation space, the force's space and the emitter's transform
// are the same for the whole range.
Matrix3x3f ForceMatrix(const ForceModule& module, const ParticleSystemMainSettings& settings,
                       const ParticleRuntimeState& state)
{
    Matrix3x3f m;
    GetModuleToSimulationMatrix(m, settings.moveWithTransform == kWorldSpace, module.inWorldSpace,
                                state.localToWorld, state.worldToLocal, state.emitterScale);
    return m;
}

// The three factors of the lanes of one group: the particles' own draws, or the frame generator's.
struct ForceRandoms
{
    float x[4], y[4], z[4];

    template <class Lanes>
    ForceRandoms(const uint32_t* seeds, size_t i, Lanes lanes, bool draws)
    {
        // Skips the seed work when the curves ignore the factors. A new variant that reads them
        // must be added to kVariantDraws, or it would be evaluated with factor 0 for every
        // particle.
        if (!draws)
        {
            for (int k = 0; k < 4; ++k)
                x[k] = y[k] = z[k] = 0.0f;
            return;
        }
        uint32_t group[4];
        GroupSeeds(seeds, i, lanes, group);
        // Update and ApplyToNewborn both come through here with the same salt, so a particle's
        // catch-up uses the same factors as its later steps. A different salt in one of them would
        // break that match.
        ModuleRandom01x3x4(group, kForceModuleSalt, x, y, z);
    }
    // Takes four words per axis, x then y then z, even when a group has fewer than four particles.
    // The sequence thus depends on how many groups are processed, not on the particles' seeds.
    explicit ForceRandoms(XorShiftRandom4& frame)
    {
        float* axes[3] = {x, y, z};
        for (float* axis : axes)
        {
            uint32_t words[4];
            frame.Next(words);
            for (int k = 0; k < 4; ++k)
                axis[k] = XorShiftRandom::ToFloat01(words[k]);
        }
    }
};

// The random modes read the factors; the others skip the particles' draws (the frame generator steps all
// the same).
template <class Variant>
constexpr bool kVariantDraws = std::is_same_v<Variant, MinMaxCurveVariants::TwoConstants> ||
                               std::is_same_v<Variant, ModuleCurveVariants::TwoCurvesPolynomial> ||
                               std::is_same_v<Variant, MinMaxCurveVariants::General>;

// The random source and curve variant are template parameters, so neither is chosen again inside
// the particle loop.
template <bool kPerFrame, class Variant>
void UpdateLoop(const Variant& vx, const Variant& vy, const Variant& vz, const Matrix3x3f& m, ParticleBuffer& b,
                size_t first, size_t end, ParticleDeltaTimes dt, XorShiftRandom4& frame)
{
    float* ox = b.velocity.x.data();
    float* oy = b.velocity.y.data();
    float* oz = b.velocity.z.data();
    const float* age = b.agePercent.data();
    const uint32_t* seeds = b.particleSeed.data();
    const float m00 = m.Get(0, 0), m01 = m.Get(0, 1), m02 = m.Get(0, 2);
    const float m10 = m.Get(1, 0), m11 = m.Get(1, 1), m12 = m.Get(1, 2);
    const float m20 = m.Get(2, 0), m21 = m.Get(2, 1), m22 = m.Get(2, 2);
    WithDeltaTimes(dt.perParticle, dt.all, first, [&](const auto& deltaAt) {
        ForEachParticleGroup(first, end, [&](size_t i, auto lanes) {
            float t[4], fx[4], fy[4], fz[4];
            GroupTimes(age, i, lanes, t);
            const ForceRandoms r =
                kPerFrame ? ForceRandoms(frame) : ForceRandoms(seeds, i, lanes, kVariantDraws<Variant>);
            vx.Evaluate4(t, r.x, fx);
            vy.Evaluate4(t, r.y, fy);
            vz.Evaluate4(t, r.z, fz);
            // Four values are evaluated for each group, but only the group's own lanes are
            // written, so a short group does not touch particles past the range.
            for (size_t k = 0; k < lanes; ++k)
            {
                // Takes the absolute particle index; first was handed to WithDeltaTimes for the
                // offset.
                const float d = deltaAt(i + k);
                ox[i + k] += d * (m00 * fx[k] + m01 * fy[k] + m02 * fz[k]);
                oy[i + k] += d * (m10 * fx[k] + m11 * fy[k] + m12 * fz[k]);
                oz[i + k] += d * (m20 * fx[k] + m21 * fy[k] + m22 * fz[k]);
            }
        });
    });
}

// The single and double integral over normalised time [0, t] of one axis, on the path of x's mode; a
// factor r takes min + r (max - min) of the integrals.
struct ForceIntegrals
{
    // The mode given by the caller, not the curve's own, so the three axes follow one path.
    uint16_t mode;
    bool optimized;
    float lo, hi;
    MinMaxSplitCubicCurves split1, split2;
    MinMaxSegmentedCubicCurves segmented1, segmented2;

    ForceIntegrals(const MinMaxCurve& curve, uint16_t pathMode, bool allOptimized)
        : mode(pathMode), optimized(allOptimized), lo(curve.GetMinScalar()), hi(curve.GetScalar())
    {
        // Constants are integrated directly in Evaluate4, so the curve members stay unfilled and
        // must not be read in these modes.
        if (mode == kMinMaxCurveConstant || mode == kMinMaxCurveTwoConstants)
            return;
        if (optimized)
        {
            curve.CopySplitCubics(split1);
            // Copied before the next line integrates split1 in place; the double integral has to
            // start from the original coefficients too. The segmented path keeps the same order.
            split2 = split1;
            IntegrateSplit(split1);
            DoubleIntegrateSplit(split2);
        }
        else
        {
            curve.BuildSegmentedCubics(segmented1);
            segmented2 = segmented1;
            IntegrateSegmented(segmented1);
            DoubleIntegrateSegmented(segmented2);
        }
    }
    void Evaluate4(const float t[4], const float r[4], float once[4], float twice[4]) const
    {
        if (mode == kMinMaxCurveConstant || mode == kMinMaxCurveTwoConstants)
        {
            for (int k = 0; k < 4; ++k)
            {
                // With lo 2, hi 6 and r 0.25 the force is 3; at t 0.5 the single integral is 1.5
                // and the double one 3 * 0.25 * 0.5 = 0.375.
                const float c = mode == kMinMaxCurveConstant ? hi : lo + r[k] * (hi - lo);
                once[k] = c * t[k];
                twice[k] = c * t[k] * t[k] * 0.5f;
            }
            return;
        }
        // The a arrays hold the minimum curve's integrals and the b arrays the maximum's. Blending
        // the integrals equals integrating the blended force, because r is constant over the
        // particle's life.
        float a1[4], b1[4], a2[4], b2[4];
        if (optimized)
            for (int k = 0; k < 4; ++k)
            {
                b1[k] = split1.max.EvaluateIntegral(t[k]);
                a1[k] = split1.min.EvaluateIntegral(t[k]);
                b2[k] = split2.max.EvaluateDoubleIntegral(t[k]);
                a2[k] = split2.min.EvaluateDoubleIntegral(t[k]);
            }
        else
        {
            EvaluateCurveIntegral4(segmented1.max, t, b1);
            EvaluateCurveIntegral4(segmented1.min, t, a1);
            EvaluateCurveDoubleIntegral4(segmented2.max, t, b2);
            EvaluateCurveDoubleIntegral4(segmented2.min, t, a2);
        }
        // Only the two-curve mode blends; a single curve is stored as the maximum, and the
        // minimum's values are ignored.
        const bool two = mode == kMinMaxCurveTwoCurves;
        for (int k = 0; k < 4; ++k)
        {
            once[k] = two ? a1[k] + r[k] * (b1[k] - a1[k]) : b1[k];
            twice[k] = two ? a2[k] + r[k] * (b2[k] - a2[k]) : b2[k];
        }
    }
};

void AddMapped(const Matrix3x3f& m, float a, float b, float c, float& ox, float& oy, float& oz)
{
    ox += m.Get(0, 0) * a + m.Get(0, 1) * b + m.Get(0, 2) * c;
    oy += m.Get(1, 0) * a + m.Get(1, 1) * b + m.Get(1, 2) * c;
    oz += m.Get(2, 0) * a + m.Get(2, 1) * b + m.Get(2, 2) * c;
}
} // namespace

void ForceModule::EnsureCurveRecords()
{
    EnsureVectorCurveRecords(x, y, z);
}

void ForceModule::Update(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                         ParticleBuffer& b, size_t first, size_t end, ParticleDeltaTimes dt)
{
    // Leaving here also keeps an empty range from advancing the frame generator.
    if (first >= end)
        return;
    const Matrix3x3f m = ForceMatrix(*this, settings, state);
    // A reference, so per-frame draws advance the module's own generator and the next call
    // continues the sequence. This is why Update is not const.
    XorShiftRandom4& frame = frameRandom;
    const bool perFrame = randomizePerFrame;
    DispatchVectorCurves(x, y, z, [&](const auto& vx, const auto& vy, const auto& vz) {
        if (perFrame)
            UpdateLoop<true>(vx, vy, vz, m, b, first, end, dt, frame);
        else
            UpdateLoop<false>(vx, vy, vz, m, b, first, end, dt, frame);
    });
}

// Covers every particle in the buffer, so the buffer must hold newborns only: a particle passed
// twice would get the displacement twice. The frame generator is not used, even with
// randomizePerFrame set.
void ForceModule::ApplyToNewborn(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                                 ParticleBuffer& b) const
{
    const size_t end = b.GetParticleCount();
    if (end == 0)
        return;
    const Matrix3x3f m = ForceMatrix(*this, settings, state);
    const uint16_t mode = x.GetMode();
    // The optimised form is used only if all three curves have it; one that lacks it sends all
    // axes down the segmented path.
    const bool optimized = x.IsOptimized() && y.IsOptimized() && z.IsOptimized();
    const ForceIntegrals ix(x, mode, optimized), iy(y, mode, optimized), iz(z, mode, optimized);
    const float* age = b.agePercent.data();
    const float* inv = b.invStartLifetime.data();
    const uint32_t* seeds = b.particleSeed.data();
    ForEachParticleGroup(0, end, [&](size_t i, auto lanes) {
        float t[4], x1[4], x2[4], y1[4], y2[4], z1[4], z2[4];
        GroupTimes(age, i, lanes, t);
        const ForceRandoms r(seeds, i, lanes, mode == kMinMaxCurveTwoConstants || mode == kMinMaxCurveTwoCurves);
        ix.Evaluate4(t, r.x, x1, x2);
        iy.Evaluate4(t, r.y, y1, y2);
        iz.Evaluate4(t, r.z, z1, z2);
        for (size_t k = 0; k < lanes; ++k)
        {
            const size_t j = i + k;
            // The integrals run over normalised age, so velocity needs one factor of lifetime and
            // position two. For a constant force of 3, lifetime 4 and t 0.5, velocity gains 4 *
            // 1.5 = 6 and position 16 * 0.375 = 6, as 2 seconds of that force give. The inverse
            // lifetime must not be zero.
            const float lifetime = 1.0f / inv[j];
            const float l2 = lifetime * lifetime;
            // Adds only the force's own displacement; travel from the starting velocity is not
            // included.
            AddMapped(m, l2 * x2[k], l2 * y2[k], l2 * z2[k], b.position.x[j], b.position.y[j], b.position.z[j]);
            AddMapped(m, lifetime * x1[k], lifetime * y1[k], lifetime * z1[k], b.velocity.x[j], b.velocity.y[j],
                      b.velocity.z[j]);
        }
    });
}

MinMaxAABB ForceModule::GetBoundsExtent(const Matrix4x4f& worldToLocal, float lifetime) const
{
    const FloatRange rx = x.GetDoubleIntegralRange(), ry = y.GetDoubleIntegralRange(),
                     rz = z.GetDoubleIntegralRange();
    // Displacement grows with lifetime squared: an integral range of -1 to 0.5 with lifetime 2
    // becomes -4 to 2.
    const float l2 = lifetime * lifetime;
    const MinMaxAABB box(Vector3f(rx.min, ry.min, rz.min) * l2, Vector3f(rx.max, ry.max, rz.max) * l2);
    // A world-space force is turned into local axes, which a local force already uses, so the
    // caller gets a local box either way.
    return inWorldSpace ? RotateDisplacementBox(box, worldToLocal) : box;
}
