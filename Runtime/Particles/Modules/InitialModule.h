#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/Curves/MinMaxCurve.h"
#include "Runtime/Particles/Curves/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstdint>

// The start values of new particles; always enabled.
class InitialModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("InitialModule")

    InitialModule();
    void Reset();
    void Validate();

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
