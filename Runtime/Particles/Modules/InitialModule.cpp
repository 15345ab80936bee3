#include "Runtime/Particles/Modules/InitialModule.h"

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
    emitTint = ColorRGBA8(255, 255, 255, 255);
    emitSizeScale = Vector3f(1, 1, 1);
    emitRotationOffset = Vector3f(0, 0, 0);
    emitRotationAxis = Vector3f(0, 0, 0);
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
