#pragma once

#include <cstddef>
#include <cstdint>

class ParticleSystem;
struct ParticleRuntimeState;
struct CollisionPlane;
struct ParticleSystemMainSettings;
struct WindSnapshot;

enum SubEmitterKind : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
};

// What a sub-emitter hands its particles of the one that caused them.
enum SubEmitterInherit : int32_t
{
    kSubEmitterInheritColor = 1,
    kSubEmitterInheritSize = 2,
    kSubEmitterInheritRotation = 4,
};

// One target of the step's sub-emitter lists. The three floats are those of birth records only.
struct SubEmitterRecord
{
    float lifetime;
    float startDelay;
    float duration;
    int32_t properties;
    ParticleSystem* system;
};

// The per-step record of one system: its records and the sub-emitter lists made before the step, the
// birth list first, then collision, then death, in one block the maker owns.
struct ParticleUpdateContext
{
    void Init(ParticleSystem& s);
    // The step's end: the sub-emitter lists, the wind snapshot and the collision planes are freed.
    void Clear();

    const SubEmitterRecord* Birth() const { return subEmitters; }
    const SubEmitterRecord* Collision() const { return subEmitters + birthCount; }
    const SubEmitterRecord* Death() const { return subEmitters + birthCount + collisionCount; }

    ParticleSystem* system = nullptr;
    ParticleSystemMainSettings* settings = nullptr;
    ParticleRuntimeState* state = nullptr;
    const SubEmitterRecord* subEmitters = nullptr;
    size_t birthCount = 0;
    size_t collisionCount = 0;
    size_t deathCount = 0;
    // The wind sources as the step's preparation found them, at windTime since the level was loaded.
    const WindSnapshot* windSnapshots = nullptr;
    size_t windCount = 0;
    float windTime = 0;
    // The collision module's live planes, world space until the step brings them into its own.
    CollisionPlane* collisionPlanes = nullptr;
    size_t planeCount = 0;
    // The frame's step, taken when the job is scheduled: the registry's deltas change while jobs run.
    float deltaTime = 0;
    // Real world-collision queries this step may make.
    int64_t raycastBudget = 0;
};

// Main thread, before the step: the usable sub-emitters of the system's sub-emitter module as the three
// lists, each target marked and readied to receive particles.
void PrepareSubEmitters(ParticleUpdateContext& context, const ParticleSystem& system);
void PrepareSubEmitterSystem(SubEmitterRecord& record, ParticleSystem& sub, int32_t properties);
