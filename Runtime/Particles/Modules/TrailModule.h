#pragma once

#include "Runtime/Particles/Modules/ParticleSystemModule.h"

// Trails behind particles. So far only what particle death reads: whether a dead particle waits for its
// trail to fade. The rest, with the stored form, comes with the trail geometry.
class TrailModule : public ParticleSystemModule
{
public:
    TrailModule() { Reset(); }
    void Reset()
    {
        enabled = false;
        dieWithParticles = true;
    }

    bool dieWithParticles;
};
