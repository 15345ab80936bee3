#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/Modules/EmissionModule.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystem;
struct ParticleUpdateContext;

// Particles a sub-emitter sends into its target: where and how the parent particle was, what the target
// inherits of it, how many to emit and when. Consumed inside the emitting system's step.
struct SubEmitterEvent
{
    ParticleSystem* target;
    Vector3f position;
    Vector3f velocity;
    ColorRGBA8 color;
    Vector3f size;
    Vector3f rotation;
    Vector3f axis;
    uint32_t count;
    uint64_t spreadCount;
    float time;
    float delta;
    float age;
    EmissionAccumulator emission;
};

// Adds up to count particles born during the last delta seconds that end at cycle time `time`: the first
// spreadCount spread over the step by the emission pair, the rest born at its end. fraction moves every
// one further back along the emitter's motion. Gives the number added.
size_t EmitParticles(ParticleUpdateContext& context, ParticleBuffer& buffer, uint64_t spreadCount, uint32_t count,
                     float time, float delta, float fraction);
// The step runs its module chain on ranges of this many particles, so each range stays in the cache from
// the first module to the last.
constexpr size_t kModuleChainRange = 1024;

// Ages and moves particles first.. by delta and kills the dead.
void SimulateParticles(ParticleUpdateContext& context, ParticleBuffer& buffer, size_t first, float delta);
// Raises the death sub-emitters of particle index, moves particle count - 1 into its place and counts it
// out; the caller resizes the buffer to count.
void KillParticle(ParticleUpdateContext& context, ParticleBuffer& buffer, size_t index, size_t& count);
// Emits the event's particles into its target and advances them by the event's age.
void EmitFromSubEmitterEvent(const SubEmitterEvent& event);

// Closed-form mode: an emission is kept as a record, records age instead of particles, and the buffer is
// rebuilt from the records at the end of a step.
void RecordProceduralEmission(ParticleSystem& system, uint64_t spreadCount, uint32_t count, float time,
                              float delta);
void AgeProceduralEmissions(ParticleSystem& system, float delta);
void MaterialiseProceduralEmissions(ParticleUpdateContext& context, ParticleBuffer& buffer);

// Main thread, after a step: "OnParticleCollision" for the collision events when the collision module
// sends messages, "OnParticleTrigger" when the trigger module is enabled.
void DeliverParticleMessages(ParticleSystem& system, bool sendCollisionMessages, bool triggerEnabled);
