/*
 * Adds the velocity curves' values to the particles, turned from the module's space into the
 * simulation space. Two paths share this work: a stepped update that only adds to the module
 * velocity of a range, and a closed form that also moves the positions of the whole buffer from
 * the curves' integrals. Both build the matrix once per call, dispatch once on the curve modes and
 * then run over groups of up to four particles: times, random draws, curve values, mapped add.
 * Both add to the arrays and never clear them, so whatever was in the module velocity before the
 * call stays in the sum.
 */
#include "Runtime/Particles/Modules/VelocityModule.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Particles/Modules/ParticleModuleSupport.h"
#include "Runtime/Particles/Modules/ParticleVectorCurves.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

namespace
{
Matrix3x3f ModuleMatrix(const VelocityModule& module, const ParticleSystemMainSettings& settings,
                        const ParticleRuntimeState& state)
{
    Matrix3x3f m;
    GetModuleToSimulationMatrix(m, settings.moveWithTransform == kWorldSpace, module.inWorldSpace,
                                state.localToWorld, state.worldToLocal, state.emitterScale);
    return m;
}

// The matrix's entries held in locals, so writes to the particle arrays cannot make the loop read them
// again. Adds M (a, b, c) of a group's lanes to the three arrays from index i.
struct MappedAdd
{
    explicit MappedAdd(const Matrix3x3f& m)
        : m00(m.Get(0, 0)), m01(m.Get(0, 1)), m02(m.Get(0, 2)), m10(m.Get(1, 0)), m11(m.Get(1, 1)),
          m12(m.Get(1, 2)), m20(m.Get(2, 0)), m21(m.Get(2, 1)), m22(m.Get(2, 2))
    {
    }
    // Element k of a, b and c belongs to particle i + k, so lanes must not exceed four. A short
    // last group passes fewer lanes, and nothing past its particles is written.
    template <class Lanes>
    inline void Add(const float a[4], const float b[4], const float c[4], float* ox, float* oy, float* oz, size_t i,
                    Lanes lanes) const
    {
        for (size_t k = 0; k < lanes; ++k)
        {
            ox[i + k] += m00 * a[k] + m01 * b[k] + m02 * c[k];
            oy[i + k] += m10 * a[k] + m11 * b[k] + m12 * c[k];
            oz[i + k] += m20 * a[k] + m21 * b[k] + m22 * c[k];
        }
    }
    float m00, m01, m02, m10, m11, m12, m20, m21, m22;
};

// Only the random modes read the draws, the others skip making them: x's mode, or on the keyed curves'
// path a component whose own mode is two curves.
bool ReadsDraws(const VelocityModule& module)
{
    const auto random = [](const MinMaxCurve& c) {
        return c.GetMode() == kMinMaxCurveTwoConstants || c.GetMode() == kMinMaxCurveTwoCurves;
    };
    return random(module.x) || module.y.GetMode() == kMinMaxCurveTwoCurves ||
           module.z.GetMode() == kMinMaxCurveTwoCurves;
}

// One random number per axis and lane, made from the particle seeds and the module's own salt.
// Without draws all twelve stay 0, which is enough for modes that do not read them.
struct AxisRandoms
{
    float x[4] = {}, y[4] = {}, z[4] = {};
    template <class Lanes>
    AxisRandoms(const uint32_t* seeds, size_t i, Lanes lanes, bool draws)
    {
        if (!draws)
            return;
        uint32_t group[4];
        GroupSeeds(seeds, i, lanes, group);
        ModuleRandom01x3x4(group, kVelocityModuleSalt, x, y, z);
    }
};

} // namespace

// Changes the curves, so it has to run before the const update methods; Transfer calls it after
// reading or remapping.
void VelocityModule::EnsureCurveRecords()
{
    EnsureVectorCurveRecords(x, y, z);
}

void VelocityModule::UpdateVelocities(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                                      ParticleBuffer& b, size_t first, size_t end) const
{
    // An empty range leaves before the matrix and the curve dispatch are set up.
    if (first >= end)
        return;
    const MappedAdd m(ModuleMatrix(*this, settings, state));
    float* mx = b.moduleVelocity.x.data();
    float* my = b.moduleVelocity.y.data();
    float* mz = b.moduleVelocity.z.data();
    const float* age = b.agePercent.data();
    const uint32_t* seeds = b.particleSeed.data();
    const bool draws = ReadsDraws(*this);
    DispatchVectorCurves(x, y, z, [&](const auto& vx, const auto& vy, const auto& vz) {
        ForEachParticleGroup(first, end, [&](size_t i, auto lanes) {
            float t[4], a[4], bb[4], c[4];
            GroupTimes(age, i, lanes, t);
            const AxisRandoms r(seeds, i, lanes, draws);
            vx.Evaluate4(t, r.x, a);
            vy.Evaluate4(t, r.y, bb);
            vz.Evaluate4(t, r.z, c);
            m.Add(a, bb, c, mx, my, mz, i, lanes);
        });
    });
}

// Both the position and the velocity are added to, so the buffer must hold the start values on
// entry; a second call on the same buffer would count the displacement twice.
void VelocityModule::UpdateClosedForm(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                                      ParticleBuffer& b) const
{
    const size_t end = b.GetParticleCount();
    if (end == 0)
        return;
    const MappedAdd m(ModuleMatrix(*this, settings, state));
    const uint16_t mode = x.GetMode();
    // One curve that is not optimized takes all three integrals off the optimized form, since they
    // share one mode and one flag.
    const bool optimized = x.IsOptimized() && y.IsOptimized() && z.IsOptimized();
    // The integrated curves are built once for the whole call.
    const MinMaxCurveIntegral ix(x, mode, optimized), iy(y, mode, optimized), iz(z, mode, optimized);
    const float* age = b.agePercent.data();
    const float* inv = b.invStartLifetime.data();
    const uint32_t* seeds = b.particleSeed.data();
    const bool draws = ReadsDraws(*this);
    DispatchVectorCurves(x, y, z, [&](const auto& vx, const auto& vy, const auto& vz) {
        ForEachParticleGroup(0, end, [&](size_t i, auto lanes) {
            float t[4], a[4], bb[4], c[4];
            GroupTimes(age, i, lanes, t);
            // The integrals and the velocities below read the same draws, so a particle's
            // displacement matches the velocity it is given.
            const AxisRandoms r(seeds, i, lanes, draws);
            ix.Evaluate4(t, r.x, a);
            iy.Evaluate4(t, r.y, bb);
            iz.Evaluate4(t, r.z, c);
            for (size_t k = 0; k < lanes; ++k)
            {
                // The integral runs over age as a fraction of the lifetime, so the lifetime in
                // seconds turns it into a distance. A constant speed of 2 at half of a 5 second
                // life integrates to 1, and 1 * 5 = 5 is the same as 2 * 2.5 seconds.
                const float lifetime = 1.0f / inv[i + k];
                a[k] *= lifetime;
                bb[k] *= lifetime;
                c[k] *= lifetime;
            }
            m.Add(a, bb, c, b.position.x.data(), b.position.y.data(), b.position.z.data(), i, lanes);
            // The lane arrays are reused: the displacements have been added to the positions by
            // now and may be overwritten.
            vx.Evaluate4(t, r.x, a);
            vy.Evaluate4(t, r.y, bb);
            vz.Evaluate4(t, r.z, c);
            m.Add(a, bb, c, b.moduleVelocity.x.data(), b.moduleVelocity.y.data(), b.moduleVelocity.z.data(), i,
                  lanes);
        });
    });
}

// Scales each axis' range of curve values by the time. With x between -1 and 3 and a duration of 2
// the box spans -2 to 6 on x. A negative duration would swap the corners.
MinMaxAABB VelocityModule::GetBoundsContribution(const Matrix4x4f& worldToLocal, float duration) const
{
    const FloatRange rx = x.GetScalarRange(), ry = y.GetScalarRange(), rz = z.GetScalarRange();
    const MinMaxAABB box(Vector3f(rx.min, ry.min, rz.min) * duration, Vector3f(rx.max, ry.max, rz.max) * duration);
    return inWorldSpace ? RotateDisplacementBox(box, worldToLocal) : box;
}
