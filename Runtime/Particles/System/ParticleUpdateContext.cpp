#include "Runtime/Particles/System/ParticleUpdateContext.h"

#include "Runtime/Particles/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/System/ParticleSystem.h"

void ParticleUpdateContext::Init(ParticleSystem& s)
{
    *this = ParticleUpdateContext();
    system = &s;
    settings = &s.GetSettings();
    state = &s.GetState();
}

void ParticleUpdateContext::Clear()
{
    subEmitters = nullptr;
    birthCount = 0;
    collisionCount = 0;
    deathCount = 0;
    ExternalForcesModule::Release(*this);
}
