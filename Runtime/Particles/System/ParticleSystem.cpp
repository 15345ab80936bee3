#include "Runtime/Particles/System/ParticleSystem.h"

#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(ParticleSystem, 198);

ParticleSystem::ParticleSystem(MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode), m_ParticleCount(0), m_MaxParticles(1000)
{
}

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::SyncJobs(ParticleSystem& system, bool flag)
{
    (void)system;
    (void)flag;
}

void ParticleSystem::Emit(int32_t count)
{
    if (count <= 0)
        return;
    const uint32_t room = m_MaxParticles - m_ParticleCount;
    m_ParticleCount += uint32_t(count) < room ? uint32_t(count) : room;
}
