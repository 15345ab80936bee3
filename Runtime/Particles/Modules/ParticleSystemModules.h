#pragma once

#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/InheritVelocityModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"

// One instance of every module of a system, by value. Shared with render jobs through the buffer's
// count: the holder that releases the last count destroys this set and then the buffer.
struct ParticleSystemModules
{
    // Every module back to its defaults, in list order; construction-only fields keep their values.
    void Reset()
    {
        initial.Reset();
        emission.Reset();
        inheritVelocity.Reset();
    }

    InitialModule initial;
    EmissionModule emission;
    InheritVelocityModule inheritVelocity;
};
