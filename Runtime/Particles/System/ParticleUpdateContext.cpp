/*
 * Builds and frees what one system's step reads. Init binds the context to a system,
 * PrepareSubEmitters then fills the sub-emitter lists, and Clear gives back what the step was
 * lent. The lists share one kMemTempJobAlloc block that only the birth pointer addresses; the
 * counts locate the other two lists inside it.
 */
#include "Runtime/Particles/System/ParticleUpdateContext.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Particles/Curves/MinMaxCurveEvaluation.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

#include <cfloat>

// Overwrites every field without freeing, so a context that still holds lists needs Clear first.
void ParticleUpdateContext::Init(ParticleSystem& s)
{
    *this = ParticleUpdateContext();
    system = &s;
    settings = &s.GetSettings();
    state = &s.GetState();
}

void ParticleUpdateContext::Clear()
{
    if (subEmitters != nullptr)
        FreeWithLabel(const_cast<SubEmitterRecord*>(subEmitters), kMemTempJobAlloc);
    // Pointer and counts are reset together, since Collision() and Death() are computed from both.
    subEmitters = nullptr;
    birthCount = 0;
    collisionCount = 0;
    deathCount = 0;
    CollisionModule::ReleasePlanes(*this);
    ExternalForcesModule::Release(*this);
}

void PrepareSubEmitterSystem(SubEmitterRecord& record, ParticleSystem& sub, int32_t properties)
{
    sub.GetState().isSubEmitter = true;
    ShapeModule& shape = sub.GetModules().shape;
    if (shape.enabled)
        shape.AcquireMeshData(sub.GetState().worldToLocal);
    record.properties = properties;
    record.system = &sub;
}

void PrepareSubEmitters(ParticleUpdateContext& c, const ParticleSystem& system)
{
    const SubModule& module = system.GetModules().sub;
    const size_t capacity = module.GetSubEmitterCapacity();
    if (!module.enabled || capacity == 0)
        return;
    dynamic_array<ParticleSystem*> systems(kMemTempAlloc);
    dynamic_array<int32_t> properties(kMemTempAlloc);
    systems.resize_uninitialized(capacity);
    properties.resize_uninitialized(capacity);
    size_t birth = 0, collision = 0, death = 0;
    // The targets come back grouped by kind. With 2 birth, 1 collision and 1 death target,
    // Collision() starts at record 2 and Death() at record 3.
    const size_t total = module.GetUsableSubEmitters(systems.data(), properties.data(), birth, collision, death);
    if (total == 0)
        return;
    SubEmitterRecord* records = static_cast<SubEmitterRecord*>(
        AllocateWithLabel(total * sizeof(SubEmitterRecord), 16, kMemTempJobAlloc, kAllocateOptionsNone));
    for (size_t i = 0; i < birth; ++i)
    {
        ParticleSystem& sub = *systems[i];
        const ParticleSystemMainSettings& settings = sub.GetSettings();
        SubEmitterRecord& record = records[i];
        record.lifetime = sub.GetModules().initial.startLifetime.GetScalar();
        XorShiftRandom random;
        // Seeding from the sub-system's own seed gives the same delay at every step while the seed
        // and the curve stay the same.
        random.Seed(uint32_t(settings.randomSeed));
        const float r = random.NextFloat01();
        // The evaluator works on four lanes; all get time 0 and the same draw, and lane 0 is used.
        const float times[4] = {0, 0, 0, 0}, randoms[4] = {r, r, r, r};
        float delay[4];
        EvaluateMinMaxCurve4(settings.startDelay, times, randoms, delay);
        record.startDelay = delay[0];
        // A looping target has no end, so its duration is the largest float.
        record.duration = settings.looping ? FLT_MAX : settings.lengthInSec;
        PrepareSubEmitterSystem(record, sub, properties[i]);
    }
    for (size_t i = birth; i < total; ++i)
    {
        records[i].lifetime = records[i].startDelay = records[i].duration = 0.0f;
        PrepareSubEmitterSystem(records[i], *systems[i], properties[i]);
    }
    c.subEmitters = records;
    c.birthCount = birth;
    c.collisionCount = collision;
    c.deathCount = death;
}
