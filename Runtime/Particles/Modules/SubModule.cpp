/*
 * Finds the particle systems that act as sub-emitters and spawns the birth children of living
 * parents. GetUsableSubEmitters turns the serialized entries into a compact list grouped as birth,
 * collision, death, with a count for each group. EmitBirth works from the birth records in the
 * update context and steps through each parent's emission window, keeping the fraction of a
 * particle still owed in the buffer where there is room for it.
 */
#include "Runtime/Particles/Modules/SubModule.h"

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/ParticleModuleSupport.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <algorithm>
#include <cmath>

// Null when the ID is 0, when no object is found for it, or when the object is of another type;
// the type test has to come before the cast.
ParticleSystem* SubModule::GetEmitter(const SubEmitterData& entry)
{
    const int32_t id = entry.emitter.GetInstanceID();
    if (id == 0)
        return nullptr;
    Object* object = Object::IDToPointer(id);
    return object != nullptr && object->Is<ParticleSystem>() ? static_cast<ParticleSystem*>(object) : nullptr;
}

size_t SubModule::GetSubEmitterCapacity() const
{
    // A lone empty entry is also what loading version 1 data without any emitters leaves behind.
    if (subEmitters.size() == 1 && GetEmitter(subEmitters[0]) == nullptr)
        return 0;
    return subEmitters.size();
}

// systems, and properties if given, need room for GetSubEmitterCapacity() elements.
size_t SubModule::GetUsableSubEmitters(ParticleSystem** systems, int32_t* properties, size_t& birthCount,
                                       size_t& collisionCount, size_t& deathCount) const
{
    birthCount = collisionCount = deathCount = 0;
    if (!enabled)
        return 0;
    struct Usable
    {
        int32_t type;
        int32_t instanceID;
        int32_t properties;
        ParticleSystem* system;
    };
    dynamic_array<Usable> usable(kMemTempAlloc);
    for (const SubEmitterData& entry : subEmitters)
    {
        ParticleSystem* system = GetEmitter(entry);
        GameObject* owner = system != nullptr ? system->GetGameObjectPtr() : nullptr;
        if (owner != nullptr && owner->IsActive())
            usable.push_back(Usable{entry.type, system->GetInstanceID(), entry.properties, system});
    }
    // Sorting by type makes each group contiguous, and the ID order puts repeats of a system side
    // by side, so comparing with the previous element finds them.
    std::sort(usable.begin(), usable.end(), [](const Usable& a, const Usable& b) {
        return a.type != b.type ? a.type < b.type : a.instanceID < b.instanceID;
    });
    size_t written = 0;
    // Runs when a type's group ends and subtracts the groups before it, so it relies on ascending
    // types. Birth A, birth A, death B writes two systems and gives counts of 1, 0 and 1.
    const auto closeType = [&](int32_t type) {
        if (type == kSubEmitterBirth)
            birthCount = written;
        else if (type == kSubEmitterCollision)
            collisionCount = written - birthCount;
        else
            deathCount = written - birthCount - collisionCount;
    };
    for (size_t i = 0; i < usable.size(); ++i)
    {
        if (i > 0 && usable[i].type != usable[i - 1].type)
            closeType(usable[i - 1].type);
        if (i > 0 && usable[i].type == usable[i - 1].type && usable[i].system == usable[i - 1].system)
            continue;
        systems[written] = usable[i].system;
        if (properties != nullptr)
            properties[written] = usable[i].properties;
        ++written;
    }
    if (!usable.empty())
        closeType(usable.back().type);
    return written;
}

void SubModule::EmitBirth(const ParticleUpdateContext& c, ParticleBuffer& b, size_t first, float dt) const
{
    const size_t count = b.GetParticleCount();
    for (size_t entry = 0; entry < c.birthCount; ++entry)
    {
        const SubEmitterRecord& record = c.Birth()[entry];
        if (record.system == nullptr)
            continue;
        const EmissionModule& emission = record.system->GetModules().emission;
        const float rate = emission.rateOverTime.GetScalar() + emission.rateOverDistance.GetScalar();
        const bool kept = entry < size_t(b.GetSubEmitterAccumulatorCount());
        for (size_t i = first; i < count; ++i)
        {
            // Age in seconds: 25 percent with an inverse lifetime of 0.25 (4 seconds) is 1 second.
            const float age = b.agePercent[i] * 0.01f / b.invStartLifetime[i];
            const float rel = age - record.startDelay;
            // The window includes its start and excludes its end; the negated form also skips NaN.
            if (!(rel >= 0.0f && rel < record.duration))
                continue;
            EmissionAccumulator generator;
            generator.random.Seed(c.state->emission.random.x);
            // Entries without a stored accumulator rebuild the fraction from the age: 0.25 seconds
            // at a rate of 10 is 2.5 particles, so the carry is 0.5.
            generator.carry = kept ? b.subEmitterAccumulator[entry][i] : rel * rate - std::floor(rel * rate);
            SpawnSubEmitterParticles(generator, c, b, kSubEmitterBirth, entry, i, dt, 0.0001f);
            if (kept)
                b.subEmitterAccumulator[entry][i] = generator.carry;
        }
    }
}
