#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

struct Matrix4x4f;
class ParticleBuffer;
struct ParticleRuntimeState;
struct ParticleSystemMainSettings;

// The delta time of each particle of a range, or one for all of them.
struct ParticleDeltaTimes
{
    const float* perParticle;
    float all;
    float operator[](size_t i) const { return perParticle != nullptr ? perParticle[i] : all; }
};

// Particles of one counting call of the per-step emission. The k-th is born spreadInterval x
// (spreadPhase + k) earlier when k is below spreadCount; every one is at least baseAge old.
struct EmissionBatch
{
    float time;
    float baseAge;
    float spreadPhase;
    float spreadInterval;
    int32_t count;
    float spreadCount;
};

// The start values of new particles; always enabled.
class InitialModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("InitialModule")

    InitialModule();
    void Reset();
    void Validate();

    // Lane k of the start random gets seed + 367 k.
    void ResetSeed(uint32_t seed) { startRandom.Seed(seed); }
    // What a script emission with parameters gives its particles; the neutral values undo it.
    void SetEmitOverrides(ColorRGBA8 tint, const Vector3f& sizeScale, const Vector3f& rotationOffset,
                          const Vector3f& rotationAxis);
    void ResetEmitOverrides();

    // Start values of the particles from first to the buffer's count, born now at the emitter matrix's
    // position heading along its third column. Groups of four are written whole: the buffer's capacity
    // must reach the count rounded up to four.
    void Spawn(const ParticleSystemMainSettings& settings, ParticleBuffer& buffer, const Matrix4x4f& emitter,
               size_t first, float emissionTime);
    // Start values of one batch, written from count on; a group of four whose particles are all dead at
    // birth takes no slots. count grows by the particles kept.
    void SpawnBatch(const ParticleSystemMainSettings& settings, ParticleBuffer& buffer, const Matrix4x4f& emitter,
                    const Vector3f& emitterVelocity, const EmissionBatch& batch, size_t& count);
    // Gravity of one step on particles first..end with one delta time each; clears the per-step module
    // velocity, and the angular velocity when the rotation modules add it anew.
    void UpdateGravity(const ParticleSystemMainSettings& settings, const ParticleRuntimeState& state,
                       ParticleBuffer& buffer, size_t first, size_t end, ParticleDeltaTimes deltaTimes,
                       bool clearAngularVelocity) const;
    // The physics gravity, (0, -9.81, 0) without physics, zero when the modifier's scalar is 0.
    Vector3f GetGravity() const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize, startSizeY, startSizeZ;
    MinMaxCurve startRotationX, startRotationY, startRotation;
    float randomizeRotationDirection;
    int32_t maxNumParticles;
    bool size3D;
    bool rotation3D;
    MinMaxCurve gravityModifier;

    // Read from the oldest data only; the system turns it into the inherit-velocity module.
    float legacyInheritVelocity = 0;
    XorShiftRandom4 startRandom;
    ColorRGBA8 emitTint;
    Vector3f emitSizeScale;
    Vector3f emitRotationOffset;
    Vector3f emitRotationAxis;
};

template <class TransferFunction>
void InitialModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    enabled = true;
    TransferBase(transfer);
    TRANSFER(startLifetime);
    TRANSFER(startSpeed);
    TRANSFER(startColor);
    TRANSFER(startSize);
    TRANSFER(startSizeY);
    TRANSFER(startSizeZ);
    TRANSFER(startRotationX);
    TRANSFER(startRotationY);
    TRANSFER(startRotation);
    TRANSFER(randomizeRotationDirection);
    TRANSFER(maxNumParticles);
    TRANSFER(size3D);
    TRANSFER(rotation3D);
    transfer.Align();
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        float gravity = 0.0f;
        transfer.Transfer(gravity, "gravityModifier");
        gravityModifier.Init(kMinMaxCurveConstant, transfer.DidReadLastField() ? gravity : 0.0f);
    }
    else
        TRANSFER(gravityModifier);
    if (transfer.IsVersionSmallerOrEqual(1))
        transfer.Transfer(legacyInheritVelocity, "inheritVelocity");
}
