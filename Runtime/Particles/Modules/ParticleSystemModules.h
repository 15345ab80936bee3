#pragma once

#include "Runtime/Particles/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/Modules/ColorBySpeedModule.h"
#include "Runtime/Particles/Modules/ColorModule.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/InheritVelocityModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"

// One instance of every module of a system, by value, in list order. Shared with render jobs through the
// buffer's count: the holder that releases the last count destroys this set and then the buffer.
struct ParticleSystemModules
{
    // Every module back to its defaults, in list order; construction-only fields keep their values.
    void Reset()
    {
        initial.Reset();
        emission.Reset();
        color.Reset();
        inheritVelocity.Reset();
        force.Reset();
        externalForces.Reset();
        clampVelocity.Reset();
        colorBySpeed.Reset();
    }

    InitialModule initial;
    EmissionModule emission;
    ColorModule color;
    InheritVelocityModule inheritVelocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    ColorBySpeedModule colorBySpeed;
};
