/*
 * Gives new particles their start values and applies gravity to living ones. Spawn and SpawnBatch
 * sample the start curves at the emission time, then fill the buffer in groups of four, drawing
 * from one shared generator, startRandom, whose order of draws decides which particle gets which
 * value. Both finish by clearing the optional arrays over the slots they wrote. Spawn also applies
 * the emit overrides. UpdateGravity changes the velocity and zeroes the per-step module velocity,
 * so it has to run before modules that add to the latter, such as InheritVelocityModule.
 */
#include "Runtime/Particles/Modules/InitialModule.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Modules/IPhysics.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

#include <cmath>

// The generator is seeded here and not in Reset, so resetting the settings leaves the random
// sequence where it was. The emit overrides get their first values through Reset.
InitialModule::InitialModule() : ParticleSystemModule(true)
{
    SeedFourWayWithZero(startRandom);
    Reset();
}

void InitialModule::Reset()
{
    enabled = true;
    startLifetime.Init(kMinMaxCurveConstant, 5.0f);
    startSpeed.Init(kMinMaxCurveConstant, 5.0f);
    startColor.ResetToWhite(kMinMaxGradientColor);
    startSize.Init(kMinMaxCurveConstant, 1.0f);
    startSizeY.Init(kMinMaxCurveConstant, 1.0f);
    startSizeZ.Init(kMinMaxCurveConstant, 1.0f);
    startRotationX.Init(kMinMaxCurveConstant, 0.0f);
    startRotationY.Init(kMinMaxCurveConstant, 0.0f);
    startRotation.Init(kMinMaxCurveConstant, 0.0f);
    randomizeRotationDirection = 0.0f;
    maxNumParticles = 1000;
    size3D = false;
    rotation3D = false;
    gravityModifier.Init(kMinMaxCurveConstant, 0.0f);
    legacyInheritVelocity = 0.0f;
    ResetEmitOverrides();
}

void InitialModule::Validate()
{
    ClampCurveScalar(startLifetime, 0.05f, 100000.0f);
    ClampCurveScalar(startSpeed, -100000.0f, 100000.0f);
    ClampCurveScalar(startSize, 0.0f, 100000.0f);
    ClampCurveScalar(startSizeY, 0.0f, 100000.0f);
    ClampCurveScalar(startSizeZ, 0.0f, 100000.0f);
    ClampCurveScalar(gravityModifier, -100000.0f, 100000.0f);
    if (maxNumParticles < 0)
        maxNumParticles = 0;
    if (randomizeRotationDirection < 0.0f)
        randomizeRotationDirection = 0.0f;
    else if (randomizeRotationDirection > 1.0f)
        randomizeRotationDirection = 1.0f;
}

// The values stay in force for each later Spawn until ResetEmitOverrides runs, so a caller has to
// reset them after its own emission. SpawnBatch doesn't read them.
void InitialModule::SetEmitOverrides(ColorRGBA8 tint, const Vector3f& sizeScale, const Vector3f& rotationOffset,
                                     const Vector3f& rotationAxis)
{
    emitTint = tint;
    emitSizeScale = sizeScale;
    emitRotationOffset = rotationOffset;
    emitRotationAxis = rotationAxis;
}

void InitialModule::ResetEmitOverrides()
{
    // Neutral in Spawn: white skips the tint, scale 1 and offset 0 change nothing, and the zero
    // axis is too short to use, so Spawn falls back to (0, 0, 1).
    SetEmitOverrides(ColorRGBA8(255, 255, 255, 255), Vector3f(1, 1, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

namespace
{
// Product of two channels as fractions of 255, rounded to nearest without a division. For c 200
// and t 128, x is 25600 + 128 = 25728, x >> 8 is 100, and 25828 >> 8 gives 100, matching 25600 /
// 255 = 100.4. A t of 255 returns c unchanged.
uint8_t TintChannel(uint8_t c, uint8_t t)
{
    const uint32_t x = uint32_t(c) * uint32_t(t) + 128u;
    return uint8_t((x + (x >> 8)) >> 8);
}

// A NaN fails the comparison and so also ends as 0.
float NonNegative(float v)
{
    return v > 0.0f ? v : 0.0f;
}

// The arrays of one spawn held in locals: writes to particle floats then cannot make the compiler read
// the buffer's or the module's fields again.
struct SpawnArrays
{
    // Null marks an array the buffer doesn't carry. Pointers come in pairs, sizeY with sizeZ,
    // scaledY with scaledZ and rotX with rotY, so the spawn loops test one of each pair. The
    // buffer's arrays must not be reallocated while this struct is in use.
    explicit SpawnArrays(ParticleBuffer& b)
        : px(b.position.x.data()), py(b.position.y.data()), pz(b.position.z.data()), vx(b.velocity.x.data()),
          vy(b.velocity.y.data()), vz(b.velocity.z.data()), mx(b.moduleVelocity.x.data()),
          my(b.moduleVelocity.y.data()), mz(b.moduleVelocity.z.data()), age(b.agePercent.data()),
          inv(b.invStartLifetime.data()), sizeX(b.birthSize.x.data()),
          sizeY(b.Has3DSize() ? b.birthSize.y.data() : nullptr), sizeZ(b.Has3DSize() ? b.birthSize.z.data() : nullptr),
          scaledX(b.HasScaledSize() ? b.scaledSize.x.data() : nullptr),
          scaledY(b.HasScaledSize() && b.Has3DSize() ? b.scaledSize.y.data() : nullptr),
          scaledZ(b.HasScaledSize() && b.Has3DSize() ? b.scaledSize.z.data() : nullptr), rotZ(b.rotation.z.data()),
          rotX(b.Has3DRotation() ? b.rotation.x.data() : nullptr),
          rotY(b.Has3DRotation() ? b.rotation.y.data() : nullptr), seed(b.particleSeed.data()), color(b.color.data())
    {
    }
    float *px, *py, *pz, *vx, *vy, *vz, *mx, *my, *mz, *age, *inv;
    float *sizeX, *sizeY, *sizeZ, *scaledX, *scaledY, *scaledZ, *rotZ, *rotX, *rotY;
    uint32_t* seed;
    ColorRGBA8* color;
};

struct BirthPlace
{
    explicit BirthPlace(const Matrix4x4f& emitter) : origin(emitter.GetPosition())
    {
        const Vector3f axis = emitter.GetAxisZ();
        const float sq = SqrMagnitude(axis);
        // Normalising takes the emitter's scale out of the direction. An axis of almost no length
        // gives a zero heading instead of a division by zero.
        heading = sq > 1e-30f ? axis / std::sqrt(sq) : Vector3f(0, 0, 0);
    }
    // Velocity receives the bare unit heading; neither spawn method multiplies it by startSpeed.
    // Module velocity starts at zero because modules add to it.
    void Write(const SpawnArrays& a, size_t j) const
    {
        a.px[j] = origin.x;
        a.py[j] = origin.y;
        a.pz[j] = origin.z;
        a.vx[j] = heading.x;
        a.vy[j] = heading.y;
        a.vz[j] = heading.z;
        a.mx[j] = a.my[j] = a.mz[j] = 0.0f;
    }
    Vector3f origin, heading;
};

// Decided from the particle seed, so it takes no step of the start random. With
// randomizeRotationDirection 0.25, a random of 0.6 gives 1 and one of 0.1 gives -1, so about a
// quarter of the particles are flipped.
float RotationSign(uint32_t seed, float randomizeRotationDirection)
{
    return ModuleRandom01(seed, kStartRotationSignSalt) > randomizeRotationDirection ? 1.0f : -1.0f;
}

// One step of the start random as the unit numbers of its four words, one per particle of the group.
struct StartDraw
{
    // Constructing one advances the generator, so the place of each declaration in the spawn loops
    // is part of the result: moving, adding or dropping one shifts the values drawn after it for
    // the same seed. The step is taken even when the curve is constant.
    explicit StartDraw(XorShiftRandom4& random)
    {
        uint32_t words[4];
        random.Next(words);
        for (int k = 0; k < 4; ++k)
            units[k] = XorShiftRandom::ToFloat01(words[k]);
    }
    float units[4];
};

// The start colour at one time: the colour modes are converted once, the gradient modes sampled per group.
struct ColorDraw
{
    // Keeps a reference to the gradient, which must outlive this object. The particles of a spawn
    // call share one emission time, so it fills all four lanes.
    ColorDraw(const MinMaxGradient& g, float t) : gradient(g), variant(SelectMinMaxGradientVariant(g)), mode(g.GetMode())
    {
        for (float& time : times)
            time = t;
        ColorRGBAToColorRGBA8(lo, g.minColor);
        ColorRGBAToColorRGBA8(hi, g.maxColor);
    }
    void Evaluate(const StartDraw& draw, ColorRGBA8 out[4]) const
    {
        // The single-colour mode uses maxColor alone. Between two colours, one unit number blends
        // all four channels, so the result lies on the line from lo to hi. For gradients the
        // template flags tell which side is fixed, so that choice is made once per group and not
        // per particle.
        if (mode == kMinMaxGradientColor)
            for (int k = 0; k < 4; ++k)
                out[k] = hi;
        else if (mode == kMinMaxGradientTwoColors)
            for (int k = 0; k < 4; ++k)
                out[k] = LerpColorRGBA8(lo, hi, draw.units[k]);
        else if (variant.minFixed && variant.maxFixed)
            EvaluateMinMaxGradient4<true, true>(gradient, times, draw.units, out);
        else if (variant.minFixed)
            EvaluateMinMaxGradient4<true, false>(gradient, times, draw.units, out);
        else if (variant.maxFixed)
            EvaluateMinMaxGradient4<false, true>(gradient, times, draw.units, out);
        else
            EvaluateMinMaxGradient4<false, false>(gradient, times, draw.units, out);
    }
    const MinMaxGradient& gradient;
    MinMaxGradientVariant variant;
    uint16_t mode;
    ColorRGBA8 lo, hi;
    float times[4];
};

// The optional arrays new particles start cleared, over [from, to): one pass per array.
void ClearOptionalStarts(ParticleBuffer& b, size_t from, size_t to, const Vector3f& inherited, bool triggerAndTrail)
{
    const auto fill = [from, to](dynamic_array<float>& array, float value) {
        float* p = array.data();
        for (size_t j = from; j < to; ++j)
            p[j] = value;
    };
    if (b.HasAngularVelocity())
    {
        fill(b.angularVelocity.z, 0.0f);
        if (b.Has3DRotation())
        {
            fill(b.angularVelocity.x, 0.0f);
            fill(b.angularVelocity.y, 0.0f);
        }
    }
    // Spawn passes zero here and SpawnBatch the emitter's velocity. InheritVelocityModule::Update
    // reads these values on later steps unless its mode is 1.
    if (b.HasInheritedVelocity())
    {
        fill(b.inheritedVelocity.x, inherited.x);
        fill(b.inheritedVelocity.y, inherited.y);
        fill(b.inheritedVelocity.z, inherited.z);
    }
    for (ParticleVectorArrays* v : {b.HasNoiseSum() ? &b.noiseSum : nullptr, b.HasNoiseImpulse() ? &b.noiseImpulse : nullptr})
        if (v != nullptr)
        {
            fill(v->x, 0.0f);
            fill(v->y, 0.0f);
            fill(v->z, 0.0f);
        }
    for (int s = 0; s < b.GetSubEmitterAccumulatorCount(); ++s)
        fill(b.subEmitterAccumulator[s], 0.0f);
    for (int s = 0; s < 2; ++s)
        if (b.HasCustomData(s))
        {
            fill(b.customData[s].x, 0.0f);
            fill(b.customData[s].y, 0.0f);
            fill(b.customData[s].z, 0.0f);
            fill(b.customData[s].w, 0.0f);
        }
    // Bit sets and trail rings end at the count; slots of a group past it are not theirs.
    if (b.HasLightBits())
        for (size_t j = from; j < to && j < b.lightBits.size(); ++j)
            b.lightBits.set(j, false);
    // SpawnBatch passes false, so the trigger bits and trail rings of its slots are not touched
    // here.
    if (!triggerAndTrail)
        return;
    if (b.HasTriggerInsideBits())
        for (size_t j = from; j < to && j < b.triggerInsideBits.size(); ++j)
            b.triggerInsideBits.set(j, false);
    if (b.HasTrailHistory())
        for (size_t j = from; j < to && j < b.trailHistory.GetParticleCount(); ++j)
            b.trailHistory.EmptyRing(j);
}

void FillRotationAxis(ParticleBuffer& b, size_t from, size_t to, const Vector3f& axis)
{
    if (!b.HasRotationAxis())
        return;
    for (size_t j = from; j < to; ++j)
    {
        b.rotationAxis.x[j] = axis.x;
        b.rotationAxis.y[j] = axis.y;
        b.rotationAxis.z[j] = axis.z;
    }
}

// velocity += g x dt for particles first..end - 1. The three arrays are distinct, so the loop takes several
// particles per instruction.
void AddGravity(float* __restrict vx, float* __restrict vy, float* __restrict vz, size_t first, size_t end,
                const Vector3f& g, ParticleDeltaTimes deltaTimes)
{
    // With one delta time for all, the step is worked out once: g of (0, -4.905, 0) and 0.02 s add
    // -0.0981 to each vy.
    if (deltaTimes.perParticle == nullptr)
    {
        const Vector3f step = g * deltaTimes.all;
        for (size_t j = first; j < end; ++j)
        {
            vx[j] += step.x;
            vy[j] += step.y;
            vz[j] += step.z;
        }
        return;
    }
    for (size_t j = first; j < end; ++j)
    {
        // Delta times count from the start of the range: entry 0 belongs to particle first.
        const float dt = deltaTimes.perParticle[j - first];
        vx[j] += g.x * dt;
        vy[j] += g.y * dt;
        vz[j] += g.z * dt;
    }
}
} // namespace

void InitialModule::Spawn(const ParticleSystemMainSettings& settings, ParticleBuffer& b, const Matrix4x4f& emitter,
                          size_t first, float emissionTime)
{
    const size_t end = b.GetParticleCount();
    if (first >= end)
        return;
    // Groups are counted from first, not from multiples of four. With first 5 and end 11 the 6 new
    // particles round up to 8, so slots 5 to 12 are written and the arrays need room for them.
    const size_t groupsEnd = first + ((end - first + 3) & ~size_t(3));
    // Start curves run over the system's length: 1 s into a 4 s system samples them at 0.25.
    const float t = emissionTime / settings.lengthInSec;
    const SpawnArrays a(b);
    const BirthPlace place(emitter);
    const MinMaxCurveAtTime lifetime = EvaluateMinMaxCurveAtTime(startLifetime, t);
    const MinMaxCurveAtTime size = EvaluateMinMaxCurveAtTime(startSize, t);
    const MinMaxCurveAtTime sizeY = EvaluateMinMaxCurveAtTime(startSizeY, t);
    const MinMaxCurveAtTime sizeZ = EvaluateMinMaxCurveAtTime(startSizeZ, t);
    const MinMaxCurveAtTime rotation = EvaluateMinMaxCurveAtTime(startRotation, t);
    const MinMaxCurveAtTime rotationX = EvaluateMinMaxCurveAtTime(startRotationX, t);
    const MinMaxCurveAtTime rotationY = EvaluateMinMaxCurveAtTime(startRotationY, t);
    const ColorDraw colors(startColor, t);
    // Per-axis draws need both the buffer's arrays and the module's flag. With the arrays alone, y
    // and z still have to be written: sizes are derived from x, rotations are set to 0.
    const bool perAxisSize = a.sizeY != nullptr && size3D;
    const bool perAxisRotation = a.rotX != nullptr && rotation3D;
    const float flip = randomizeRotationDirection;
    const Vector3f scale = emitSizeScale, offset = emitRotationOffset;
    const ColorRGBA8 tint = emitTint;
    // White leaves every channel as it is.
    const bool tinted = !(tint == ColorRGBA8(255, 255, 255, 255));
    XorShiftRandom4 random = startRandom;
    for (size_t i = first; i < groupsEnd; i += 4)
    {
        uint32_t seeds[4];
        // The seed stays with the particle. Later steps derive their randoms from it and a salt,
        // as UpdateGravity does for the modifier, so those randoms need no storage of their own.
        random.Next(seeds);
        float signs[4];
        for (int k = 0; k < 4; ++k)
        {
            const size_t j = i + size_t(k);
            a.seed[j] = seeds[k];
            signs[k] = RotationSign(seeds[k], flip);
            a.age[j] = 0.0f;
            place.Write(a, j);
        }
        const StartDraw life(random);
        for (int k = 0; k < 4; ++k)
        {
            const float l = lifetime.Evaluate(life.units[k]);
            // The floor keeps the inverse finite: a lifetime of 0 is stored as 1 / 1e-5 = 100000.
            a.inv[i + size_t(k)] = 1.0f / (l > 1e-5f ? l : 1e-5f);
        }
        const StartDraw sx(random);
        for (int k = 0; k < 4; ++k)
            a.sizeX[i + size_t(k)] = scale.x * NonNegative(size.Evaluate(sx.units[k]));
        if (a.sizeY != nullptr)
        {
            if (perAxisSize)
            {
                const StartDraw sy(random);
                for (int k = 0; k < 4; ++k)
                    a.sizeY[i + size_t(k)] = scale.y * NonNegative(sizeY.Evaluate(sy.units[k]));
                const StartDraw sz(random);
                for (int k = 0; k < 4; ++k)
                    a.sizeZ[i + size_t(k)] = scale.z * NonNegative(sizeZ.Evaluate(sz.units[k]));
            }
            else
                for (size_t j = i; j < i + 4; ++j)
                {
                    a.sizeY[j] = scale.y * a.sizeX[j];
                    a.sizeZ[j] = scale.z * a.sizeX[j];
                }
        }
        if (a.scaledX != nullptr)
            for (size_t j = i; j < i + 4; ++j)
            {
                a.scaledX[j] = a.sizeX[j];
                if (a.scaledY != nullptr)
                {
                    a.scaledY[j] = a.sizeY[j];
                    a.scaledZ[j] = a.sizeZ[j];
                }
            }
        const StartDraw rz(random);
        // The sign applies to the sum, so the override's offset is mirrored together with the
        // curve's angle: offset 10 and angle 30 with sign -1 give -40. All axes of a particle
        // share one sign.
        for (int k = 0; k < 4; ++k)
            a.rotZ[i + size_t(k)] = signs[k] * (offset.z + rotation.Evaluate(rz.units[k]));
        if (a.rotX != nullptr)
        {
            if (perAxisRotation)
            {
                const StartDraw rx(random);
                for (int k = 0; k < 4; ++k)
                    a.rotX[i + size_t(k)] = signs[k] * (offset.x + rotationX.Evaluate(rx.units[k]));
                const StartDraw ry(random);
                for (int k = 0; k < 4; ++k)
                    a.rotY[i + size_t(k)] = signs[k] * (offset.y + rotationY.Evaluate(ry.units[k]));
            }
            else
                for (size_t j = i; j < i + 4; ++j)
                    a.rotX[j] = a.rotY[j] = 0.0f;
        }
        const StartDraw cd(random);
        colors.Evaluate(cd, &a.color[i]);
        if (tinted)
            for (size_t j = i; j < i + 4; ++j)
            {
                const ColorRGBA8 c = a.color[j];
                a.color[j] = ColorRGBA8(TintChannel(c.r, tint.r), TintChannel(c.g, tint.g), TintChannel(c.b, tint.b),
                                        TintChannel(c.a, tint.a));
            }
    }
    // Stores the advanced state; without this the next call would draw the same seeds and start
    // values again.
    startRandom = random;
    ClearOptionalStarts(b, first, groupsEnd, Vector3f(0, 0, 0), true);
    // An override axis with a squared length up to 1e-5 gives no usable direction and is replaced
    // by z. A longer one is stored as it is, without normalising.
    FillRotationAxis(b, first, groupsEnd, SqrMagnitude(emitRotationAxis) > 1e-5f ? emitRotationAxis : Vector3f(0, 0, 1));
}

// Particles here may already have some age at birth, so it is worked out per lane. The buffer
// needs room past count for the batch rounded up to four, since a kept group is written whole even
// when it adds fewer particles.
void InitialModule::SpawnBatch(const ParticleSystemMainSettings& settings, ParticleBuffer& b,
                               const Matrix4x4f& emitter, const Vector3f& emitterVelocity,
                               const EmissionBatch& batch, size_t& count)
{
    if (batch.count <= 0)
        return;
    const float t = batch.time / settings.lengthInSec;
    const SpawnArrays a(b);
    const BirthPlace place(emitter);
    const MinMaxCurveAtTime lifetimeAt = EvaluateMinMaxCurveAtTime(startLifetime, t);
    const MinMaxCurveAtTime size = EvaluateMinMaxCurveAtTime(startSize, t);
    const MinMaxCurveAtTime sizeY = EvaluateMinMaxCurveAtTime(startSizeY, t);
    const MinMaxCurveAtTime sizeZ = EvaluateMinMaxCurveAtTime(startSizeZ, t);
    const MinMaxCurveAtTime rotation = EvaluateMinMaxCurveAtTime(startRotation, t);
    const MinMaxCurveAtTime rotationX = EvaluateMinMaxCurveAtTime(startRotationX, t);
    const MinMaxCurveAtTime rotationY = EvaluateMinMaxCurveAtTime(startRotationY, t);
    const ColorDraw colors(startColor, t);
    const bool perAxisSize = a.sizeY != nullptr && size3D;
    const bool perAxisRotation = a.rotX != nullptr && rotation3D;
    const size_t firstNew = count;
    XorShiftRandom4 random = startRandom;
    for (int32_t k0 = 0; k0 < batch.count; k0 += 4)
    {
        float lifetime[4], remaining[4];
        // Lifetime is drawn ahead of the seeds, so a dropped group costs one step of the
        // generator. Spawn draws the seeds first, so the same generator state gives the two
        // methods different particles.
        const StartDraw life(random);
        bool anyAlive = false;
        for (int k = 0; k < 4; ++k)
        {
            const float l = lifetimeAt.Evaluate(life.units[k]);
            lifetime[k] = l > 1e-6f ? l : 1e-6f;
            const float index = float(k0 + k);
            // With interval 0.02 and phase 0.5, index 3 gives 0.02 x 3.5 = 0.07. Lifetime 5 and
            // baseAge 0.1 then leave 4.83, and the age below becomes (1 - 4.83 / 5) x 100 = 3.4
            // percent.
            const float extra = index < batch.spreadCount ? batch.spreadInterval * (batch.spreadPhase + index) : 0.0f;
            remaining[k] = lifetime[k] - batch.baseAge - extra;
            anyAlive = anyAlive || remaining[k] > 0.0f;
        }
        // Groups are kept or dropped as a whole. A dead particle beside a live one keeps its slot
        // with an age of 100 or more: lifetime 0.1 and baseAge 0.15 leave -0.05, which gives 150.
        if (!anyAlive)
            continue;
        const size_t i = count;
        const int32_t left = batch.count - k0;
        // A batch of 6 adds 4 and then 2. Only the last group can be short, so no group of the
        // same batch starts on the surplus lanes of another.
        count += size_t(left < 4 ? left : 4);

        uint32_t seeds[4];
        random.Next(seeds);
        float signs[4];
        for (int k = 0; k < 4; ++k)
        {
            const size_t j = i + size_t(k);
            a.seed[j] = seeds[k];
            signs[k] = RotationSign(seeds[k], randomizeRotationDirection);
            a.age[j] = (1.0f - remaining[k] / lifetime[k]) * 100.0f;
            a.inv[j] = 1.0f / lifetime[k];
            place.Write(a, j);
        }
        const StartDraw sx(random);
        for (int k = 0; k < 4; ++k)
            a.sizeX[i + size_t(k)] = NonNegative(size.Evaluate(sx.units[k]));
        if (a.sizeY != nullptr)
        {
            if (perAxisSize)
            {
                const StartDraw sy(random);
                for (int k = 0; k < 4; ++k)
                    a.sizeY[i + size_t(k)] = NonNegative(sizeY.Evaluate(sy.units[k]));
                const StartDraw sz(random);
                for (int k = 0; k < 4; ++k)
                    a.sizeZ[i + size_t(k)] = NonNegative(sizeZ.Evaluate(sz.units[k]));
            }
            else
                for (size_t j = i; j < i + 4; ++j)
                    a.sizeY[j] = a.sizeZ[j] = a.sizeX[j];
        }
        if (a.scaledX != nullptr)
            for (size_t j = i; j < i + 4; ++j)
            {
                a.scaledX[j] = a.sizeX[j];
                if (a.scaledY != nullptr)
                {
                    a.scaledY[j] = a.sizeY[j];
                    a.scaledZ[j] = a.sizeZ[j];
                }
            }
        const StartDraw rz(random);
        for (int k = 0; k < 4; ++k)
            a.rotZ[i + size_t(k)] = signs[k] * rotation.Evaluate(rz.units[k]);
        if (a.rotX != nullptr)
        {
            if (perAxisRotation)
            {
                const StartDraw rx(random);
                for (int k = 0; k < 4; ++k)
                    a.rotX[i + size_t(k)] = signs[k] * rotationX.Evaluate(rx.units[k]);
                const StartDraw ry(random);
                for (int k = 0; k < 4; ++k)
                    a.rotY[i + size_t(k)] = signs[k] * rotationY.Evaluate(ry.units[k]);
            }
            else
                for (size_t j = i; j < i + 4; ++j)
                    a.rotX[j] = a.rotY[j] = 0.0f;
        }
        const StartDraw cd(random);
        colors.Evaluate(cd, &a.color[i]);
    }
    startRandom = random;
    // Kept groups are written whole: clear up to the last group's end.
    const size_t written = firstNew + ((count - firstNew + 3) & ~size_t(3));
    ClearOptionalStarts(b, firstNew, written, emitterVelocity, false);
    FillRotationAxis(b, firstNew, written, Vector3f(0, 0, 1));
}

// The scalar is tested first, so a system without gravity neither asks for the physics module nor
// logs the warning. The result is in world axes and without the modifier; UpdateGravity turns and
// scales it.
Vector3f InitialModule::GetGravity() const
{
    if (gravityModifier.GetScalar() == 0.0f)
        return Vector3f(0, 0, 0);
    if (IPhysics* physics = GetIPhysics())
        return physics->GetGravity();
    // Not synchronised: two jobs may both say it.
    static bool s_Warned = false;
    if (!s_Warned)
    {
        s_Warned = true;
        LogReport(kLogModeWarning, 0,
                  "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a "
                  "default value  of 9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix "
                  "this.");
    }
    return Vector3f(0, -9.81f, 0);
}

void InitialModule::UpdateGravity(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                                  ParticleBuffer& b, size_t first, size_t end, ParticleDeltaTimes deltaTimes,
                                  bool clearAngularVelocity) const
{
    Vector3f g = GetGravity();
    // A local simulation takes the world's gravity in its own axes.
    if (settings.moveWithTransform != kWorldSpace)
        g = state.worldToLocal.MultiplyVector3(g);
    // The modifier is read at the system's playback time, not at the particle's age, so one time
    // serves all lanes.
    const float t = state.playbackTime / settings.lengthInSec;
    const float times[4] = {t, t, t, t};
    const uint16_t mode = gravityModifier.GetMode();
    if (mode == kMinMaxCurveTwoCurves || mode == kMinMaxCurveTwoConstants)
    {
        for (size_t i = first; i < end; i += 4)
        {
            float randoms[4] = {0, 0, 0, 0}, m[4];
            // Stops at end, so a short last group reads no seeds past the range. Its unused lanes
            // keep random 0 and their results are not applied.
            for (size_t j = i; j < i + 4 && j < end; ++j)
                randoms[j - i] = ModuleRandom01(b.particleSeed[j], kGravityModifierSalt);
            EvaluateMinMaxCurve4(gravityModifier, times, randoms, m);
            for (size_t j = i; j < i + 4 && j < end; ++j)
            {
                const float s = deltaTimes[j - first] * m[j - i];
                b.velocity.x[j] += g.x * s;
                b.velocity.y[j] += g.y * s;
                b.velocity.z[j] += g.z * s;
            }
        }
    }
    else if (SqrMagnitude(g) > 1e-8f)
    {
        // All lanes get the same time and random, so the four results are equal and m[0] serves
        // the whole range.
        const float ones[4] = {1, 1, 1, 1};
        float m[4];
        EvaluateMinMaxCurve4(gravityModifier, times, ones, m);
        AddGravity(b.velocity.x.data(), b.velocity.y.data(), b.velocity.z.data(), first, end, g * m[0], deltaTimes);
    }
    // Done whatever the gravity is; otherwise the modules' additions of the last step would pile
    // up.
    for (size_t j = first; j < end; ++j)
    {
        b.moduleVelocity.x[j] = 0;
        b.moduleVelocity.y[j] = 0;
        b.moduleVelocity.z[j] = 0;
    }
    // With the flag false, the last step's angular velocity carries on. The x and y arrays are
    // touched only when the buffer has 3D rotation.
    if (clearAngularVelocity && b.HasAngularVelocity())
        for (size_t j = first; j < end; ++j)
        {
            b.angularVelocity.z[j] = 0;
            if (b.Has3DRotation())
                b.angularVelocity.x[j] = b.angularVelocity.y[j] = 0;
        }
}
