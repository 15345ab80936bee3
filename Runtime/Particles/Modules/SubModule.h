#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Particles/Modules/ModuleObjectReference.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystem;
struct ParticleUpdateContext;

// One sub-emitter: the system that receives particles, when (0 birth, 1 collision, 2 death) and what
// the children take of their parent (the SubEmitterInherit bits).
struct SubEmitterData
{
    DECLARE_SERIALIZE_TYPE("SubEmitterData")
    typedef ModuleObjectReference<kParticleSystemReferenceType> EmitterReference;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(emitter);
        TRANSFER(type);
        TRANSFER(properties);
    }

    EmitterReference emitter;
    int32_t type = 0;
    int32_t properties = 0;
};

// Spawns particles of other systems when this system's particles are born (over a window of their
// life), collide or die.
class SubModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_TYPE("SubModule")

    SubModule() : subEmitters(kMemParticles) {}
    void Reset()
    {
        enabled = false;
        subEmitters.clear();
    }

    static ParticleSystem* GetEmitter(const SubEmitterData& entry);
    // Entries to size scratch arrays by; one entry without an emitter counts as none.
    size_t GetSubEmitterCapacity() const;
    // The entries with a live system on an active game object, by type then instance ID, repeats of one
    // system and type dropped. properties may be null. Gives the number of systems written.
    size_t GetUsableSubEmitters(ParticleSystem** systems, int32_t* properties, size_t& birthCount,
                                size_t& collisionCount, size_t& deathCount) const;
    // After the size pass of a step: the birth sub-emitters of parents [first, count).
    void EmitBirth(const ParticleUpdateContext& context, ParticleBuffer& buffer, size_t first, float dt) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferBase(transfer);
        TRANSFER(subEmitters);
        transfer.Align();
        if (transfer.IsTypeTreeReading())
            TransferLegacy(transfer);
    }

    dynamic_array<SubEmitterData> subEmitters;

private:
    // Version 1 named up to two systems per type in six loose fields.
    template <class TransferFunction>
    void TransferLegacy(TransferFunction& transfer);
};

template <class TransferFunction>
void SubModule::TransferLegacy(TransferFunction& transfer)
{
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        subEmitters.clear();
        SubEmitterData::EmitterReference a, b;
        const char* names[3][2] = {{"subEmitterBirth", "subEmitterBirth1"},
                                   {"subEmitterCollision", "subEmitterCollision1"},
                                   {"subEmitterDeath", "subEmitterDeath1"}};
        for (int32_t type = 0; type < 3; ++type)
        {
            transfer.Transfer(a, names[type][0]);
            transfer.Transfer(b, names[type][1]);
            for (const SubEmitterData::EmitterReference* slot : {&a, &b})
                if (slot->GetInstanceID() != 0)
                {
                    SubEmitterData entry;
                    entry.emitter = *slot;
                    entry.type = type;
                    subEmitters.push_back(entry);
                }
        }
        if (subEmitters.empty())
            subEmitters.push_back(SubEmitterData());
    }
}
