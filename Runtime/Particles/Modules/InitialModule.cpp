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
    SetEmitOverrides(ColorRGBA8(255, 255, 255, 255), Vector3f(1, 1, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

namespace
{
struct StartDraw
{
    uint32_t words[4];
    float units[4];
};

void Draw(XorShiftRandom4& random, StartDraw& draw)
{
    random.Next(draw.words);
    for (int k = 0; k < 4; ++k)
        draw.units[k] = XorShiftRandom::ToFloat01(draw.words[k]);
}

void Evaluate(XorShiftRandom4& random, const MinMaxCurve& curve, const float times[4], float out[4])
{
    StartDraw draw;
    Draw(random, draw);
    EvaluateMinMaxCurve4(curve, times, draw.units, out);
}

void EvaluateColors(XorShiftRandom4& random, const MinMaxGradient& gradient, const float times[4],
                    ColorRGBA8 out[4])
{
    StartDraw draw;
    Draw(random, draw);
    const MinMaxGradientVariant v = SelectMinMaxGradientVariant(gradient);
    if (v.minFixed && v.maxFixed)
        EvaluateMinMaxGradient4<true, true>(gradient, times, draw.units, out);
    else if (v.minFixed)
        EvaluateMinMaxGradient4<true, false>(gradient, times, draw.units, out);
    else if (v.maxFixed)
        EvaluateMinMaxGradient4<false, true>(gradient, times, draw.units, out);
    else
        EvaluateMinMaxGradient4<false, false>(gradient, times, draw.units, out);
}

uint8_t TintChannel(uint8_t c, uint8_t t)
{
    const uint32_t x = uint32_t(c) * uint32_t(t) + 128u;
    return uint8_t((x + (x >> 8)) >> 8);
}

float RotationSign(uint32_t seed, float randomizeRotationDirection)
{
    return ModuleRandom01(seed, kStartRotationSignSalt) > randomizeRotationDirection ? 1.0f : -1.0f;
}

float NonNegative(float v)
{
    return v > 0.0f ? v : 0.0f;
}

// What both spawn forms write alike for slots i..i+3: place, heading, and the arrays new particles zero.
void WriteBirthPlace(ParticleBuffer& b, size_t i, const Matrix4x4f& emitter)
{
    const Vector3f origin = emitter.GetPosition();
    const Vector3f axis = emitter.GetAxisZ();
    const float sq = SqrMagnitude(axis);
    const Vector3f heading = sq > 1e-30f ? axis / std::sqrt(sq) : Vector3f(0, 0, 0);
    for (size_t j = i; j < i + 4; ++j)
    {
        b.position.x[j] = origin.x;
        b.position.y[j] = origin.y;
        b.position.z[j] = origin.z;
        b.velocity.x[j] = heading.x;
        b.velocity.y[j] = heading.y;
        b.velocity.z[j] = heading.z;
        b.moduleVelocity.x[j] = 0;
        b.moduleVelocity.y[j] = 0;
        b.moduleVelocity.z[j] = 0;
    }
}

void ZeroVector(ParticleVectorArrays& v, size_t j)
{
    v.x[j] = 0;
    v.y[j] = 0;
    v.z[j] = 0;
}

void ClearOptionalStarts(ParticleBuffer& b, size_t j, const Vector3f& inherited, bool clearTriggerAndTrail)
{
    if (b.HasAngularVelocity())
    {
        b.angularVelocity.z[j] = 0;
        if (b.Has3DRotation())
            b.angularVelocity.x[j] = b.angularVelocity.y[j] = 0;
    }
    if (b.HasInheritedVelocity())
    {
        b.inheritedVelocity.x[j] = inherited.x;
        b.inheritedVelocity.y[j] = inherited.y;
        b.inheritedVelocity.z[j] = inherited.z;
    }
    if (b.HasNoiseSum())
        ZeroVector(b.noiseSum, j);
    if (b.HasNoiseImpulse())
        ZeroVector(b.noiseImpulse, j);
    for (int s = 0; s < b.GetSubEmitterAccumulatorCount(); ++s)
        b.subEmitterAccumulator[s][j] = 0;
    // Bit sets and the trail rings end at the count; slots of a group past it are not theirs.
    if (b.HasLightBits() && j < b.lightBits.size())
        b.lightBits.set(j, false);
    for (int s = 0; s < 2; ++s)
        if (b.HasCustomData(s))
            b.customData[s].x[j] = b.customData[s].y[j] = b.customData[s].z[j] = b.customData[s].w[j] = 0;
    if (!clearTriggerAndTrail)
        return;
    if (b.HasTriggerInsideBits() && j < b.triggerInsideBits.size())
        b.triggerInsideBits.set(j, false);
    if (b.HasTrailHistory() && j < b.trailHistory.head.size())
    {
        b.trailHistory.head[j] = b.trailHistory.pointsPerParticle - 1;
        b.trailHistory.start[j] = 0;
        b.trailHistory.count[j] = 0;
    }
}
} // namespace

void InitialModule::Spawn(const ParticleSystemMainSettings& settings, ParticleBuffer& b, const Matrix4x4f& emitter,
                          size_t first, float emissionTime)
{
    const size_t end = b.GetParticleCount();
    const float t = emissionTime / settings.lengthInSec;
    const float times[4] = {t, t, t, t};
    const bool axisGiven = SqrMagnitude(emitRotationAxis) > 1e-5f;
    const Vector3f axis = axisGiven ? emitRotationAxis : Vector3f(0, 0, 1);
    float values[4], signs[4];
    for (size_t i = first; i < end; i += 4)
    {
        StartDraw seeds;
        Draw(startRandom, seeds);
        for (int k = 0; k < 4; ++k)
        {
            b.particleSeed[i + k] = seeds.words[k];
            signs[k] = RotationSign(seeds.words[k], randomizeRotationDirection);
            b.agePercent[i + k] = 0;
        }
        WriteBirthPlace(b, i, emitter);

        Evaluate(startRandom, startLifetime, times, values);
        for (int k = 0; k < 4; ++k)
            b.invStartLifetime[i + k] = 1.0f / (values[k] > 1e-5f ? values[k] : 1e-5f);

        float sx[4], sy[4], sz[4];
        Evaluate(startRandom, startSize, times, values);
        for (int k = 0; k < 4; ++k)
            sx[k] = emitSizeScale.x * NonNegative(values[k]);
        if (b.Has3DSize())
        {
            if (size3D)
            {
                Evaluate(startRandom, startSizeY, times, values);
                for (int k = 0; k < 4; ++k)
                    sy[k] = emitSizeScale.y * NonNegative(values[k]);
                Evaluate(startRandom, startSizeZ, times, values);
                for (int k = 0; k < 4; ++k)
                    sz[k] = emitSizeScale.z * NonNegative(values[k]);
            }
            else
            {
                for (int k = 0; k < 4; ++k)
                {
                    sy[k] = emitSizeScale.y * sx[k];
                    sz[k] = emitSizeScale.z * sx[k];
                }
            }
        }
        for (int k = 0; k < 4; ++k)
        {
            b.birthSize.x[i + k] = sx[k];
            if (b.HasScaledSize())
                b.scaledSize.x[i + k] = sx[k];
            if (!b.Has3DSize())
                continue;
            b.birthSize.y[i + k] = sy[k];
            b.birthSize.z[i + k] = sz[k];
            if (b.HasScaledSize())
            {
                b.scaledSize.y[i + k] = sy[k];
                b.scaledSize.z[i + k] = sz[k];
            }
        }

        Evaluate(startRandom, startRotation, times, values);
        for (int k = 0; k < 4; ++k)
            b.rotation.z[i + k] = signs[k] * (emitRotationOffset.z + values[k]);
        if (b.Has3DRotation())
        {
            if (rotation3D)
            {
                Evaluate(startRandom, startRotationX, times, values);
                for (int k = 0; k < 4; ++k)
                    b.rotation.x[i + k] = signs[k] * (emitRotationOffset.x + values[k]);
                Evaluate(startRandom, startRotationY, times, values);
                for (int k = 0; k < 4; ++k)
                    b.rotation.y[i + k] = signs[k] * (emitRotationOffset.y + values[k]);
            }
            else
                for (int k = 0; k < 4; ++k)
                    b.rotation.x[i + k] = b.rotation.y[i + k] = 0;
        }
        for (int k = 0; k < 4; ++k)
            ClearOptionalStarts(b, i + k, Vector3f(0, 0, 0), true);

        ColorRGBA8 colors[4];
        EvaluateColors(startRandom, startColor, times, colors);
        for (int k = 0; k < 4; ++k)
        {
            const ColorRGBA8 c = colors[k];
            b.color[i + k] = ColorRGBA8(TintChannel(c.r, emitTint.r), TintChannel(c.g, emitTint.g),
                                        TintChannel(c.b, emitTint.b), TintChannel(c.a, emitTint.a));
            if (b.HasRotationAxis())
            {
                b.rotationAxis.x[i + k] = axis.x;
                b.rotationAxis.y[i + k] = axis.y;
                b.rotationAxis.z[i + k] = axis.z;
            }
        }
    }
}

void InitialModule::SpawnBatch(const ParticleSystemMainSettings& settings, ParticleBuffer& b,
                               const Matrix4x4f& emitter, const Vector3f& emitterVelocity,
                               const EmissionBatch& batch, size_t& count)
{
    const float t = batch.time / settings.lengthInSec;
    const float times[4] = {t, t, t, t};
    float values[4];
    for (int32_t k0 = 0; k0 < batch.count; k0 += 4)
    {
        float lifetime[4], remaining[4];
        Evaluate(startRandom, startLifetime, times, lifetime);
        bool anyAlive = false;
        for (int k = 0; k < 4; ++k)
        {
            lifetime[k] = lifetime[k] > 1e-6f ? lifetime[k] : 1e-6f;
            const float index = float(k0 + k);
            const float extra = index < batch.spreadCount ? batch.spreadInterval * (batch.spreadPhase + index) : 0.0f;
            remaining[k] = lifetime[k] - batch.baseAge - extra;
            anyAlive = anyAlive || remaining[k] > 0.0f;
        }
        if (!anyAlive)
            continue;
        const size_t i = count;
        const int32_t left = batch.count - k0;
        count += size_t(left < 4 ? left : 4);

        StartDraw seeds;
        Draw(startRandom, seeds);
        float signs[4];
        for (int k = 0; k < 4; ++k)
        {
            b.particleSeed[i + k] = seeds.words[k];
            signs[k] = RotationSign(seeds.words[k], randomizeRotationDirection);
            b.agePercent[i + k] = (1.0f - remaining[k] / lifetime[k]) * 100.0f;
            b.invStartLifetime[i + k] = 1.0f / lifetime[k];
        }
        WriteBirthPlace(b, i, emitter);

        Evaluate(startRandom, startSize, times, values);
        for (int k = 0; k < 4; ++k)
            b.birthSize.x[i + k] = NonNegative(values[k]);
        if (b.Has3DSize())
        {
            if (size3D)
            {
                Evaluate(startRandom, startSizeY, times, values);
                for (int k = 0; k < 4; ++k)
                    b.birthSize.y[i + k] = NonNegative(values[k]);
                Evaluate(startRandom, startSizeZ, times, values);
                for (int k = 0; k < 4; ++k)
                    b.birthSize.z[i + k] = NonNegative(values[k]);
            }
            else
                for (int k = 0; k < 4; ++k)
                    b.birthSize.y[i + k] = b.birthSize.z[i + k] = b.birthSize.x[i + k];
        }
        if (b.HasScaledSize())
            for (int k = 0; k < 4; ++k)
            {
                b.scaledSize.x[i + k] = b.birthSize.x[i + k];
                if (b.Has3DSize())
                {
                    b.scaledSize.y[i + k] = b.birthSize.y[i + k];
                    b.scaledSize.z[i + k] = b.birthSize.z[i + k];
                }
            }

        Evaluate(startRandom, startRotation, times, values);
        for (int k = 0; k < 4; ++k)
            b.rotation.z[i + k] = signs[k] * values[k];
        if (b.Has3DRotation())
        {
            if (rotation3D)
            {
                Evaluate(startRandom, startRotationX, times, values);
                for (int k = 0; k < 4; ++k)
                    b.rotation.x[i + k] = signs[k] * values[k];
                Evaluate(startRandom, startRotationY, times, values);
                for (int k = 0; k < 4; ++k)
                    b.rotation.y[i + k] = signs[k] * values[k];
            }
            else
                for (int k = 0; k < 4; ++k)
                    b.rotation.x[i + k] = b.rotation.y[i + k] = 0;
        }
        for (int k = 0; k < 4; ++k)
            ClearOptionalStarts(b, i + k, emitterVelocity, false);

        ColorRGBA8 colors[4];
        EvaluateColors(startRandom, startColor, times, colors);
        for (int k = 0; k < 4; ++k)
        {
            b.color[i + k] = colors[k];
            if (b.HasRotationAxis())
            {
                b.rotationAxis.x[i + k] = 0;
                b.rotationAxis.y[i + k] = 0;
                b.rotationAxis.z[i + k] = 1;
            }
        }
    }
}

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
    const float t = state.playbackTime / settings.lengthInSec;
    const float times[4] = {t, t, t, t};
    const uint16_t mode = gravityModifier.GetMode();
    if (mode == kMinMaxCurveTwoCurves || mode == kMinMaxCurveTwoConstants)
    {
        for (size_t i = first; i < end; i += 4)
        {
            float randoms[4] = {0, 0, 0, 0}, m[4];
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
        const float ones[4] = {1, 1, 1, 1};
        float m[4];
        EvaluateMinMaxCurve4(gravityModifier, times, ones, m);
        for (size_t j = first; j < end; ++j)
        {
            const float s = m[0] * deltaTimes[j - first];
            b.velocity.x[j] += g.x * s;
            b.velocity.y[j] += g.y * s;
            b.velocity.z[j] += g.z * s;
        }
    }
    for (size_t j = first; j < end; ++j)
        ZeroVector(b.moduleVelocity, j);
    if (clearAngularVelocity && b.HasAngularVelocity())
        for (size_t j = first; j < end; ++j)
        {
            b.angularVelocity.z[j] = 0;
            if (b.Has3DRotation())
                b.angularVelocity.x[j] = b.angularVelocity.y[j] = 0;
        }
}
