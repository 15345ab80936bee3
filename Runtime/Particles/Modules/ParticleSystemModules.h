#pragma once

#include "Runtime/Particles/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/Modules/ColorBySpeedModule.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/ColorModule.h"
#include "Runtime/Particles/Modules/CustomDataModule.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/InheritVelocityModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/LightsModule.h"
#include "Runtime/Particles/Modules/NoiseModule.h"
#include "Runtime/Particles/Modules/RotationBySpeedModule.h"
#include "Runtime/Particles/Modules/RotationModule.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/Modules/SizeBySpeedModule.h"
#include "Runtime/Particles/Modules/SizeModule.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/Modules/TrailModule.h"
#include "Runtime/Particles/Modules/TriggerModule.h"
#include "Runtime/Particles/Modules/UVModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"

// One instance of every module of a system, by value, in list order. Shared with render jobs through the
// buffer's count: the holder that releases the last count destroys this set and then the buffer.
struct ParticleSystemModules
{
    // Every module back to its defaults, in list order; construction-only fields keep their values.
    void Reset()
    {
        initial.Reset();
        shape.Reset();
        emission.Reset();
        size.Reset();
        rotation.Reset();
        color.Reset();
        uv.Reset();
        velocity.Reset();
        inheritVelocity.Reset();
        force.Reset();
        externalForces.Reset();
        clampVelocity.Reset();
        noise.Reset();
        sizeBySpeed.Reset();
        rotationBySpeed.Reset();
        colorBySpeed.Reset();
        collision.Reset();
        trigger.Reset();
        sub.Reset();
        lights.Reset();
        trail.Reset();
        customData.Reset();
    }

    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    InheritVelocityModule inheritVelocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    NoiseModule noise;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    CollisionModule collision;
    TriggerModule trigger;
    SubModule sub;
    LightsModule lights;
    TrailModule trail;
    CustomDataModule customData;
};
