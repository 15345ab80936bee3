/*
 * Turns emission requests into particles and carries them through each step. EmitParticles and
 * EmitFromSubEmitterEvent fill an EmitRequest; EmitBlock writes the new particles behind a gap
 * that keeps groups of four whole, and CompactBlock must close that gap afterwards.
 * SimulateParticles runs the module chain, moves and ages particles, then removes the dead through
 * KillParticle, which can start sub-emitters. Procedural systems instead keep records, age them,
 * and rebuild the whole buffer from them in closed form. The emission pair in the runtime state,
 * spacing and carry, feeds both routes, and DeliverParticleMessages reports collisions and
 * triggers to scripts.
 */
#include "Runtime/Particles/System/ParticleEmission.h"

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Modules/ParticleModuleSupport.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"

#include <cmath>

namespace
{
// Step of a sub-emitter target until the update hands over the time manager's fixed step.
constexpr float kSubEmitterFixedStep = 0.02f;

size_t RoundUp4(size_t n)
{
    // Adding 3 and clearing the two low bits gives the next multiple of four: 5 becomes 8, while 8
    // stays 8 and 0 stays 0.
    return (n + 3) & ~size_t(3);
}

size_t RoundUp32(size_t n)
{
    // Same method with 31: 33 becomes 64 and 32 stays 32.
    return (n + 31) & ~size_t(31);
}

// One batch for EmitBlock. The system's own emission and sub-emitter events differ in frame,
// velocity and spread, and with these as data both take the same path.
struct EmitRequest
{
    // Maps emitter space to the space the particles are simulated in, so it is the identity for a
    // system in local space.
    Matrix4x4f emitter;
    // In simulation space. It serves twice: to shift each birth position back along the emitter's
    // path, and as the velocity to inherit. EmitParticles passes zero outside world space, which
    // disables both.
    Vector3f emitterVelocity;
    // Sub-emitter events inherit as world-space systems do, whatever the target's space.
    bool inheritAsWorld;
    // The emit parameters give the rotation axis, so the shape does not derive one.
    bool explicitAxis;
    // Distance between two consecutive births as a fraction of the step, not in seconds.
    float spacing;
    // Offset of the first birth in units of spacing: 0.5 with a spacing of 0.25 puts the first
    // particle at 0.125 of the step.
    float firstFraction;
    // Only this many particles from the start of the block are spread over the step; those after
    // them get a spread of 0 and do not advance within it.
    uint64_t spreadCount;
    uint32_t count;
    // System time of the emission; divided by the system's length it is the position at which
    // start curves are read.
    float time;
    float delta;
    // Extra part of the step added to the shift along the emitter's path only; it does not age the
    // particle.
    float fraction;
};

// The evaluator works on four lanes, so a single value fills all of them and the first result is
// taken.
float CurveAt(const MinMaxCurve& curve, float t, float r)
{
    const float times[4] = {t, t, t, t};
    const float randoms[4] = {r, r, r, r};
    float out[4];
    EvaluateMinMaxCurve4(curve, times, randoms, out);
    return out[0];
}

// The same condition under which ConfigureParticleBuffer switches the angular velocity arrays on.
bool ClearsAngularVelocity(const ParticleSystemModules& modules)
{
    return modules.rotation.enabled || modules.rotationBySpeed.enabled;
}

// Expects velocity to hold the unscaled start direction. The start speed is multiplied in before
// any emitter velocity is added; in the other order the inherited part would be scaled by the
// speed too.
void ApplyStartSpeedAndInheritance(const ParticleUpdateContext& c, ParticleBuffer& b, const EmitRequest& request,
                                   size_t from, size_t to)
{
    const ParticleSystemModules& modules = c.system->GetModules();
    const float t = request.time / c.settings->lengthInSec;
    for (size_t j = from; j < to; ++j)
    {
        // The random number follows from the particle's seed and a salt, so it is independent of
        // the emission order. MaterialiseProceduralEmissions uses the same salt and gets the same
        // draw for the same seed.
        const float speed = CurveAt(modules.initial.startSpeed, t, ModuleRandom01(b.particleSeed[j], kStartSpeedSalt));
        b.velocity.x[j] *= speed;
        b.velocity.y[j] *= speed;
        b.velocity.z[j] *= speed;
    }
    const InheritVelocityModule& inherit = modules.inheritVelocity;
    const bool world = request.inheritAsWorld || c.settings->moveWithTransform == kWorldSpace;
    if (!world || !inherit.enabled || inherit.m_Mode == 1)
        return;
    const Vector3f v = request.emitterVelocity;
    // Without a recorded birth velocity, inheritance is a single addition at birth: an emitter
    // velocity of 4 with a curve value of 0.5 adds 2. Otherwise the emitter velocity is stored
    // unscaled and the particle's own velocity is left alone here.
    if (!inherit.RecordsBirthVelocity())
    {
        for (size_t j = from; j < to; ++j)
        {
            const float factor = CurveAt(inherit.m_Curve, t, ModuleRandom01(b.particleSeed[j], kInheritVelocitySalt));
            b.velocity.x[j] += v.x * factor;
            b.velocity.y[j] += v.y * factor;
            b.velocity.z[j] += v.z * factor;
        }
    }
    else if (b.HasInheritedVelocity())
    {
        for (size_t j = from; j < to; ++j)
        {
            b.inheritedVelocity.x[j] = v.x;
            b.inheritedVelocity.y[j] = v.y;
            b.inheritedVelocity.z[j] = v.z;
        }
    }
}

// The per-step modules that move particles, in their fixed order, on first..end - 1.
void RunModuleChain(ParticleUpdateContext& c, ParticleBuffer& b, size_t first, size_t end, ParticleDeltaTimes dt,
                    bool clearAngular)
{
    ParticleSystemModules& modules = c.system->GetModules();
    const ParticleSystemMainSettings& settings = *c.settings;
    const ParticleRuntimeState& state = *c.state;
    // Runs unconditionally and ahead of the others. It receives clearAngular, so it has to come
    // before the rotation modules that contribute angular velocity for this step.
    modules.initial.UpdateGravity(settings, state, b, first, end, dt, clearAngular);
    const float flip = modules.initial.randomizeRotationDirection;
    if (modules.rotation.enabled)
        modules.rotation.Update(b, flip, first, end);
    if (modules.velocity.enabled)
        modules.velocity.UpdateVelocities(settings, state, b, first, end);
    if (modules.noise.enabled)
    {
        // The main step gives one delta for all; the step of new particles one per lane of its group.
        float deltas[4];
        // A perParticle array is read at indices 0 to 3 whatever first is, so a caller that passes
        // one must limit the range to a single group of four, as EmitBlock does.
        for (size_t k = 0; k < 4; ++k)
            deltas[k] = dt.perParticle != nullptr ? dt.perParticle[k] : dt.all;
        modules.noise.Update(settings, b, first, end, deltas, dt.perParticle == nullptr, state.playbackTime);
    }
    if (modules.inheritVelocity.enabled)
        modules.inheritVelocity.Update(settings, state, b, first, end);
    if (modules.force.enabled)
        modules.force.Update(settings, state, b, first, end, dt);
    if (modules.externalForces.enabled)
        modules.externalForces.Update(c, b, first, end, dt);
    if (modules.clampVelocity.enabled)
        modules.clampVelocity.Update(settings, state, b, first, end, dt);
    // After the velocity modules, so the speed it reads is this step's.
    if (modules.rotationBySpeed.enabled)
        modules.rotationBySpeed.Update(b, flip, first, end);
    if (modules.customData.enabled)
        modules.customData.Update(b, first, end);
}

// Z is the axis used by flat rotation; x and y join only with the 3D layout. Without angular
// velocities the rotation stays as it is.
void AdvanceRotation(ParticleBuffer& b, size_t j, float dt)
{
    if (!b.HasAngularVelocity())
        return;
    b.rotation.z[j] += b.angularVelocity.z[j] * dt;
    if (b.Has3DRotation())
    {
        b.rotation.x[j] += b.angularVelocity.x[j] * dt;
        b.rotation.y[j] += b.angularVelocity.y[j] * dt;
    }
}

// Writes the new particles from roundup4(a) so that every group of four is new, spreads them over the
// step and kills those already dead. The block [s, count) is left for CompactBlock.
bool EmitBlock(ParticleUpdateContext& c, ParticleBuffer& b, const EmitRequest& request, size_t& a, size_t& s)
{
    // On a false return a and s may be unset, so callers must test the result before they use
    // them.
    if (request.count == 0)
        return false;
    a = b.GetParticleCount();
    const size_t maximum = c.system->GetMaxParticles();
    // A maximum lowered below the live count emits nothing and keeps what lives.
    if (a >= maximum)
        return false;
    const size_t room = maximum - a;
    // A request larger than the free room is cut, not refused: with a maximum of 100 and 95 alive,
    // a request for 20 emits 5.
    const size_t count = request.count < room ? request.count : room;
    // With 5 particles alive and 6 to emit, s is 8 and blockEnd 16: entries 5 to 7 are the gap, 8
    // to 13 the new particles, 14 and 15 padding for the last group.
    s = RoundUp4(a);
    const size_t blockEnd = s + RoundUp4(count);
    // Capacity is asked for in steps of 32, so small emissions do not each grow the arrays. If
    // memory is refused, nothing is emitted.
    if (!b.Reserve(RoundUp32(blockEnd)) || !b.Resize(blockEnd))
        return false;

    ParticleSystemModules& modules = c.system->GetModules();
    // Spawn, shape placement and start speed must run in this order, since each works on what the
    // one before left in the block.
    modules.initial.Spawn(*c.settings, b, request.emitter, s, request.time);
    if (modules.shape.enabled)
    {
        // The emission pair of this request spreads loop-mode placements over the step.
        EmissionAccumulator spread = c.state->emission;
        // Spread is a copy, so the system's own spacing and carry survive the placement.
        spread.spacing = request.spacing;
        spread.carry = request.firstFraction;
        Matrix3x3f emission;
        emission.FromMatrix3x4Padded(request.emitter);
        modules.shape.PlaceParticles(*c.settings, *c.state, b, spread, emission, s, !request.explicitAxis,
                                     uint32_t(count));
    }
    ApplyStartSpeedAndInheritance(c, b, request, s, blockEnd);

    const bool clearAngular = ClearsAngularVelocity(modules);
    const Vector3f ev = request.emitterVelocity;
    for (size_t i = s; i < blockEnd; i += 4)
    {
        float u[4], d[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            // Counted from s rather than from the buffer's start, so the spread begins anew with
            // each request.
            const uint64_t k = i - s + size_t(lane);
            float spread = 0.0f;
            if (k < request.spreadCount)
            {
                // With firstFraction 0.5 and spacing 0.25, the first four particles get 0.125,
                // 0.375, 0.625 and 0.875. The clamp keeps rounding or a large count from giving a
                // particle more than the whole step.
                spread = (request.firstFraction + float(k)) * request.spacing;
                spread = spread < 0.0f ? 0.0f : (spread > 1.0f ? 1.0f : spread);
            }
            u[lane] = spread;
            // The seconds the particle has already lived when the step ends: a spread of 0.25 in a
            // step of 0.1 gives 0.025.
            d[lane] = request.delta * spread;
        }
        // Each particle has its own delta, so the chain runs once per group. It comes before the
        // move below, which needs the velocities the modules produce.
        RunModuleChain(c, b, i, i + 4, ParticleDeltaTimes{d, 0.0f}, clearAngular);
        for (int lane = 0; lane < 4; ++lane)
        {
            const size_t j = i + size_t(lane);
            // Puts the birth where the emitter was at that moment: with delta 0.1, fraction 0 and
            // spread 0.5, an emitter moving at 10 shifts the particle back by 0.5. The particle
            // then travels with its own velocity for d.
            const float back = request.delta * (request.fraction + u[lane]);
            b.position.x[j] -= ev.x * back;
            b.position.y[j] -= ev.y * back;
            b.position.z[j] -= ev.z * back;
            // Age is a percentage of the lifetime: 0.025 seconds of a 0.5 second life (inverse 2)
            // adds 5.
            b.agePercent[j] += d[lane] * 100.0f * b.invStartLifetime[j];
            b.position.x[j] += (b.velocity.x[j] + b.moduleVelocity.x[j]) * d[lane];
            b.position.y[j] += (b.velocity.y[j] + b.moduleVelocity.y[j]) * d[lane];
            b.position.z[j] += (b.velocity.z[j] + b.moduleVelocity.z[j]) * d[lane];
            AdvanceRotation(b, j, d[lane]);
        }
    }

    size_t end = s + count;
    // Drops the padding entries, which were computed only to complete the last group.
    b.Resize(end);
    if (modules.lights.enabled)
        modules.lights.SelectParticles(b, s, count);
    // KillParticle lowers end and moves the last particle into j, so j advances only past a living
    // one. The buffer keeps its size until the loop is done.
    for (size_t j = s; j < end;)
    {
        if (IsParticleAlive(b.agePercent[j]))
            ++j;
        else
            KillParticle(c, b, j, end);
    }
    b.Resize(end);
    return true;
}

// Closes the gap between a and s with particles from the end of the new block.
void CompactBlock(ParticleBuffer& b, size_t a, size_t s)
{
    // Read again because particles may have died since the block was written. If all of them did,
    // end equals s, nothing is copied, and the buffer returns to a entries.
    const size_t end = b.GetParticleCount();
    if (s == a || end < s)
        return;
    const size_t added = end - s;
    const size_t gap = s - a;
    // With a 5, s 8 and end 14, entries 11 to 13 move to 5 to 7 and 11 remain. With end 10 only
    // two particles exist to move: 8 and 9 go to 5 and 6, and 7 remain. Sources start at s or
    // later, so they do not overlap the gap.
    const size_t moved = added < gap ? added : gap;
    for (size_t j = 0; j < moved; ++j)
        b.CopyParticle(a + j, end - moved + j);
    b.Resize(a + added);
}

// In local space the particles are already relative to the system, so no transform is applied; the
// other spaces use the matrix kept in the state.
Matrix4x4f SystemEmitterMatrix(const ParticleUpdateContext& c)
{
    Matrix4x4f emitter;
    if (c.settings->moveWithTransform == kLocalSpace)
        emitter.SetIdentity();
    else
        emitter = c.state->emitterToSimulation;
    return emitter;
}

// Ages and moves particles first..count - 1. The arrays are distinct: told so, the compiler takes several
// particles per instruction.
void IntegrateParticles(float* __restrict age, const float* __restrict inv, float* __restrict px,
                        float* __restrict py, float* __restrict pz, const float* __restrict vx,
                        const float* __restrict vy, const float* __restrict vz, const float* __restrict mx,
                        const float* __restrict my, const float* __restrict mz, size_t first, size_t count,
                        float delta, float dead)
{
    for (size_t j = first; j < count; ++j)
    {
        // An age of 98 with a lifetime of 2 seconds gains 5 in a step of 0.1; the 103 is cut to
        // the dead age, which still counts as dead because it lies just above 100. A result that
        // is not a number also fails the comparison and becomes dead.
        const float aged = age[j] + 100.0f * delta * inv[j];
        age[j] = aged < dead ? aged : dead;
        px[j] += (vx[j] + mx[j]) * delta;
        py[j] += (vy[j] + my[j]) * delta;
        pz[j] += (vz[j] + mz[j]) * delta;
    }
}

// Removes the dead from first on and does not keep the order of the survivors. The buffer is
// resized once, after the loop.
void KillDead(ParticleUpdateContext& c, ParticleBuffer& b, size_t first)
{
    const ParticleSystemModules& modules = c.system->GetModules();
    const bool trailsOutlive = modules.trail.enabled && !modules.trail.dieWithParticles && b.HasTrailHistory();
    size_t count = b.GetParticleCount();
    // Most steps kill nobody: one pass without branches tells, before the pass that moves particles.
    const float* age = b.agePercent.data();
    bool anyDead = false;
    for (size_t j = first; j < count; ++j)
        anyDead |= !IsParticleAlive(age[j]);
    if (!anyDead)
        return;
    for (size_t j = first; j < count;)
    {
        if (IsParticleAlive(b.agePercent[j]))
        {
            ++j;
            continue;
        }
        // A dead particle whose trail still has points stays in the buffer, since the trail
        // history is stored per particle. Its velocities are zeroed so the trail's end stops
        // moving, and it is removed in a later step once its point count is 0.
        if (trailsOutlive && b.trailHistory.count[j] != 0)
        {
            b.velocity.x[j] = b.velocity.y[j] = b.velocity.z[j] = 0;
            b.moduleVelocity.x[j] = b.moduleVelocity.y[j] = b.moduleVelocity.z[j] = 0;
            ++j;
            continue;
        }
        // The moved particle lands in j and is examined next.
        KillParticle(c, b, j, count);
    }
    b.Resize(count);
}
} // namespace

// Returns how many particles were really added, which can be fewer than count: the maximum may cut
// the request, and particles that outlived their lifetime within the step are gone already.
size_t EmitParticles(ParticleUpdateContext& c, ParticleBuffer& b, uint64_t spreadCount, uint32_t count, float time,
                     float delta, float fraction)
{
    const bool world = c.settings->moveWithTransform == kWorldSpace;
    const EmitRequest request{SystemEmitterMatrix(c),
                              world ? c.state->emitterVelocity : Vector3f(0, 0, 0),
                              false,
                              false,
                              c.state->emission.spacing,
                              c.state->emission.carry,
                              spreadCount,
                              count,
                              time,
                              delta,
                              fraction};
    size_t a = 0, s = 0;
    if (!EmitBlock(c, b, request, a, s))
        return 0;
    // Must precede the return value, as until then the buffer's count still includes the gap.
    CompactBlock(b, a, s);
    return b.GetParticleCount() - a;
}

// Only lowers the caller's count; the caller resizes the buffer when done and has to examine index
// again, because another particle now sits there.
void KillParticle(ParticleUpdateContext& c, ParticleBuffer& b, size_t index, size_t& count)
{
    if (c.deathCount != 0)
    {
        // Death events are spawned before the copy below overwrites the dying particle's data.
        // They get a scratch accumulator seeded from the system's random state, so the system's
        // own carry is not the one they use.
        EmissionAccumulator scratch;
        scratch.random.Seed(c.state->emission.random.x);
        for (size_t n = 0; n < c.deathCount; ++n)
            SpawnSubEmitterParticles(scratch, c, b, kSubEmitterDeath, n, index, 0.0001f, 0.0001f);
    }
    b.CopyParticle(index, count - 1);
    --count;
}

// Advances the particles from first to the end by delta and leaves those before it alone, which
// lets a sub-emitter catch up its new block without ageing older particles.
void SimulateParticles(ParticleUpdateContext& c, ParticleBuffer& b, size_t first, float delta)
{
    const size_t count = b.GetParticleCount();
    if (first >= count)
        return;
    const bool clearAngular = ClearsAngularVelocity(c.system->GetModules());
    // The whole chain finishes one range before it starts the next; the last range is cut at
    // count.
    for (size_t from = first; from < count; from += kModuleChainRange)
        RunModuleChain(c, b, from, count - from < kModuleChainRange ? count : from + kModuleChainRange,
                       ParticleDeltaTimes{nullptr, delta}, clearAngular);
    // Needs the chain's velocities for all ranges. Collision follows because it works on the moved
    // positions, and it comes before KillDead so that particles it ends are removed in the same
    // step.
    IntegrateParticles(b.agePercent.data(), b.invStartLifetime.data(), b.position.x.data(), b.position.y.data(),
                       b.position.z.data(), b.velocity.x.data(), b.velocity.y.data(), b.velocity.z.data(),
                       b.moduleVelocity.x.data(), b.moduleVelocity.y.data(), b.moduleVelocity.z.data(), first,
                       count, delta, ParticleDeadAgePercent());
    ParticleSystemModules& modules = c.system->GetModules();
    if (modules.collision.enabled)
        modules.collision.Update(c, b, first, delta);
    KillDead(c, b, first);
    // The count is read afresh, as KillDead may have shrunk the buffer.
    for (size_t j = first; j < b.GetParticleCount(); ++j)
        AdvanceRotation(b, j, delta);
    if (c.birthCount != 0)
        modules.sub.EmitBirth(c, b, first, delta);
    // With the module off, any history still allocated is emptied so that old points do not
    // reappear later.
    TrailModule& trail = modules.trail;
    if (trail.enabled)
        trail.UpdateTrails(c, b, first, delta);
    else if (b.HasTrailHistory())
        b.trailHistory.Clear();
    if (modules.trigger.enabled)
        modules.trigger.UpdateTriggers(c, b, first, delta);
}

// Emits into the event's target, then simulates only the new block until it has caught up with the
// event's age.
void EmitFromSubEmitterEvent(const SubEmitterEvent& event)
{
    ParticleSystem& target = *event.target;
    ParticleSystemModules& modules = target.GetModules();
    // Particles older than their lifetime would be dead on arrival, so such an event is dropped
    // before the target is touched.
    if (event.count == 0 || event.age >= modules.initial.startLifetime.GetScalar())
        return;
    ParticleSystemMainSettings& settings = target.GetSettings();
    ParticleRuntimeState& state = target.GetState();
    ParticleBuffer& b = target.GetBuffer();
    ParticleUpdateContext c;
    c.Init(target);

    // Older events catch up in coarser steps to bound the work: for a length of 5, an age of 3
    // uses 0.02, an age of 7 uses 0.2 and an age of 12 uses 1. A shorter system length caps the
    // step, so a length of 0.5 gives 0.5 for an age of 12.
    float w = kSubEmitterFixedStep;
    const float length = settings.lengthInSec;
    if (event.age > 10.0f)
        w = w > 1.0f ? w : (length < 1.0f ? length : 1.0f);
    else if (event.age > 5.0f)
        w = w > 0.2f ? w : (length < 0.2f ? length : 0.2f);
    // A looping target wraps the time into its length: 7 with a length of 5 reads the curves at 2.
    const float time = settings.looping ? std::fmod(event.time, length) : event.time;

    // The overrides live in the target's own module, so they must be reset after EmitBlock even if
    // it fails; otherwise the target's later emissions would take this event's colour and size.
    modules.initial.SetEmitOverrides(event.color, event.size, event.rotation, event.axis);

    const float speed = Magnitude(event.velocity);
    const Vector3f direction = speed > 0.00001f ? event.velocity / speed : Vector3f(0, 0, 0);
    // The up vector shifts from z to y as the direction turns towards z: direction (1, 0, 0) gets
    // up (0, 0, 1), and (0, 0, 1) gets (0, 1, 0). If no rotation can be built, as for a particle
    // at rest, the identity is used.
    const float t = std::fabs(direction.z);
    Matrix3x3f rotation;
    if (!LookRotationToMatrix3x3(direction, Vector3f(0, t, 1.0f - t), rotation))
        rotation.SetIdentity();
    state.emitterRotation = rotation;
    Matrix4x4f frame;
    frame.FromMatrix3x3(rotation);
    frame.Get(0, 3) = event.position.x;
    frame.Get(1, 3) = event.position.y;
    frame.Get(2, 3) = event.position.z;
    Vector3f velocity = event.velocity;
    // The event arrives in world space; a target simulated in another space needs the frame and
    // the velocity converted, the velocity without translation.
    if (settings.moveWithTransform != kWorldSpace)
    {
        Matrix4x4f local;
        MultiplyAffineMatrices4x4(state.worldToLocal, frame, local);
        frame = local;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    // Scales the three axis columns only, so the emitter's position in column 3 is unaffected.
    const float scale[3] = {state.emitterScale.x, state.emitterScale.y, state.emitterScale.z};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            frame.Get(row, column) *= scale[column];

    const EmitRequest request{frame,
                              velocity,
                              true,
                              event.axis.x != 0.0f || event.axis.y != 0.0f || event.axis.z != 0.0f,
                              event.emission.spacing,
                              event.emission.carry,
                              event.spreadCount,
                              event.count,
                              time,
                              event.delta,
                              0.0f};
    size_t a = 0, s = 0;
    const bool emitted = EmitBlock(c, b, request, a, s);
    modules.initial.ResetEmitOverrides();
    if (!emitted)
        return;
    float remaining = event.age;
    // An age of 0.05 with a step of 0.02 runs twice and leaves the last 0.01 unsimulated. The
    // lower bound on w prevents an endless loop for a system length of 0, and the count test stops
    // once the whole block has died.
    while (w > 0.0001f && w <= remaining && b.GetParticleCount() > s)
    {
        SimulateParticles(c, b, s, w);
        remaining -= w;
    }
    // Waits until the catch-up is over, because the block is addressed from s throughout the loop.
    CompactBlock(b, a, s);
}

// Keeps a compact record in place of particles; MaterialiseProceduralEmissions later creates the
// particles from it.
void RecordProceduralEmission(ParticleSystem& system, uint64_t spreadCount, uint32_t count, float time, float delta)
{
    ParticleRuntimeState& state = system.GetState();
    uint64_t recorded = 0;
    for (const ParticleProceduralEmission& record : state.proceduralEmissions)
        recorded += uint64_t(record.count);
    const uint64_t maximum = system.GetMaxParticles();
    // Guards the unsigned subtraction when the maximum was lowered below what is recorded. With a
    // maximum of 100 and 90 recorded, a request for 25 keeps 10.
    const uint64_t room = recorded < maximum ? maximum - recorded : 0;
    const uint64_t kept = count < room ? count : room;
    if (kept == 0)
        return;
    ParticleProceduralEmission record;
    record.emitTime = time;
    record.age = 0.0f;
    record.firstFraction = state.emission.carry;
    // Stored in seconds, unlike the fraction of a step in the runtime state, because a record
    // outlives the step it came from.
    record.spacing = state.emission.spacing * delta;
    record.count = int32_t(kept);
    record.unused = 0;
    record.spreadCount = spreadCount < kept ? spreadCount : kept;
    state.proceduralEmissions.push_back(record);
}

// Only the records age; the particles' own ages are derived from them at the next rebuild.
void AgeProceduralEmissions(ParticleSystem& system, float delta)
{
    for (ParticleProceduralEmission& record : system.GetState().proceduralEmissions)
        record.age += delta;
}

// Replaces the buffer's contents with particles computed directly from the records' ages, without
// stepping through the time between.
void MaterialiseProceduralEmissions(ParticleUpdateContext& c, ParticleBuffer& b)
{
    dynamic_array<ParticleProceduralEmission>& records = c.state->proceduralEmissions;
    size_t room = 0;
    // Each record is rounded up on its own, so counts of 5 and 3 reserve 8 + 4 = 12 entries.
    for (const ParticleProceduralEmission& record : records)
        room += RoundUp4(size_t(record.count > 0 ? record.count : 0));
    if (!b.Reserve(RoundUp32(room)) || !b.Resize(room))
        return;

    const InitialModule& initial = c.system->GetModules().initial;
    Vector3f g = initial.GetGravity() * initial.gravityModifier.GetScalar();
    if (c.settings->moveWithTransform != kWorldSpace)
        g = c.state->worldToLocal.MultiplyVector3(g);
    const Matrix4x4f emitter = SystemEmitterMatrix(c);
    Matrix3x3f emission;
    emission.FromMatrix3x4Padded(emitter);
    ShapeModule& shape = c.system->GetModules().shape;
    // Rebuilt every step from the records: each rebuild takes the same draws.
    const XorShiftRandom4 shapeRandom = shape.random;
    size_t count = 0;
    size_t lastProduced = 0;
    for (const ParticleProceduralEmission& record : records)
    {
        const EmissionBatch batch{record.emitTime, record.age,  record.firstFraction,
                                  record.spacing,  record.count, float(record.spreadCount)};
        const size_t before = count;
        c.system->GetModules().initial.SpawnBatch(*c.settings, b, emitter, Vector3f(0, 0, 0), batch, count);
        // SpawnBatch advances count by what it wrote, so the difference is this record's share and
        // before..count - 1 are its particles.
        lastProduced = count - before;
        if (shape.enabled && count > before)
        {
            EmissionAccumulator spread = c.state->emission;
            spread.spacing = record.spacing;
            spread.carry = record.firstFraction;
            // The shape places up to the buffer's count; the room reserved above stays.
            const size_t room = b.GetParticleCount();
            b.Resize(count);
            shape.PlaceParticles(*c.settings, *c.state, b, spread, emission, before, true,
                                 uint32_t(record.count));
            b.Resize(room);
        }
        const float t = record.emitTime / c.settings->lengthInSec;
        for (size_t j = before; j < count; ++j)
        {
            // Turns the percentage back into seconds: 25 percent with an inverse lifetime of 0.5
            // is 0.25 / 0.5 = 0.5 seconds.
            const float age = b.agePercent[j] * 0.01f / b.invStartLifetime[j];
            const float k = CurveAt(initial.startSpeed, t, ModuleRandom01(b.particleSeed[j], kStartSpeedSalt));
            const Vector3f v(b.velocity.x[j], b.velocity.y[j], b.velocity.z[j]);
            // Motion under constant gravity: direction 1, speed 4, gravity -10 and age 0.5 move
            // the particle by 2 - 1.25 = 0.75, and its velocity becomes 4 - 5 = -1.
            const Vector3f p = Vector3f(b.position.x[j], b.position.y[j], b.position.z[j]) + v * (k * age) +
                               g * (0.5f * age * age);
            const Vector3f nv = v * k + g * age;
            b.position.x[j] = p.x;
            b.position.y[j] = p.y;
            b.position.z[j] = p.z;
            b.velocity.x[j] = nv.x;
            b.velocity.y[j] = nv.y;
            b.velocity.z[j] = nv.z;
        }
    }
    // Undoes the draws of this rebuild, so the next one places the same particles at the same
    // spots.
    shape.random = shapeRandom;
    b.Resize(count);
    const ParticleSystemModules& modules = c.system->GetModules();
    if (modules.velocity.enabled)
        modules.velocity.UpdateClosedForm(*c.settings, *c.state, b);
    if (modules.force.enabled)
        modules.force.ApplyToNewborn(*c.settings, *c.state, b);
    if (modules.rotation.enabled)
        modules.rotation.AddRotationSinceBirth(b, modules.initial.randomizeRotationDirection);
    KillDead(c, b, 0);
    if (!records.empty() && lastProduced == 0)
        records.resize_uninitialized(records.size() - 1);
}

void DeliverParticleMessages(ParticleSystem& system, bool sendCollisionMessages, bool triggerEnabled)
{
    // Receivers may not destroy objects at once while the system walks its own lists.
    const uint32_t previous = SetDisallowedCallsMask(GetDisallowedCallsMask() | kDisallowImmediateDestruction);
    ParticleBuffer& b = system.GetBuffer();
    GameObject* own = system.GetGameObjectPtr();
    if (sendCollisionMessages && own != nullptr)
    {
        // Only neighbouring records are compared, so the events must be sorted by body: ids 7, 7,
        // 9 give two deliveries. The flag is needed because a first id of 0 would otherwise look
        // like a repeat.
        int32_t last = 0;
        bool any = false;
        for (size_t i = 0; i < b.collisionEvents.size(); ++i)
        {
            const int32_t id = b.collisionEvents[i].bodyInstanceID;
            if (any && id == last)
                continue;
            any = true;
            last = id;
            // The record holds an id, not a pointer, so a body that no longer exists is skipped
            // here.
            Object* object = Object::IDToPointer(id);
            Component* collider = object != nullptr && object->Is<Component>()
                                      ? static_cast<Component*>(object)
                                      : nullptr;
            GameObject* other = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
            if (other == nullptr)
                continue;
            // Both sides are told, each receiving the other's game object.
            MessageData toSystem(kOnParticleCollision.parameterType, other);
            system.SendMessageToGameObject(kOnParticleCollision, toSystem);
            MessageData toOther(kOnParticleCollision.parameterType, own);
            collider->SendMessageToGameObject(kOnParticleCollision, toOther);
        }
        // Each update delivers its own events once.
        b.collisionEvents.clear();
    }
    if (triggerEnabled)
    {
        MessageData none;
        system.SendMessageToGameObject(kOnParticleTrigger, none);
        // Runs after the receivers: an age raised beyond the dead value is cut back to it, and
        // living particles are not affected.
        const float dead = ParticleDeadAgePercent();
        for (size_t j = 0; j < b.GetParticleCount(); ++j)
            if (b.agePercent[j] > dead)
                b.agePercent[j] = dead;
        // Emptied only after the trigger message has gone out, so receivers can still read the
        // lists.
        b.triggerInside.clear();
        b.triggerOutside.clear();
        b.triggerEnter.clear();
        b.triggerExit.clear();
    }
    // Restores the earlier mask instead of clearing the bit, so a restriction already in force
    // before this call remains.
    SetDisallowedCallsMask(previous);
}
