#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Modules/ParticleCollisionRecords.h"
#include "Runtime/Particles/Modules/EmissionModule.h"

#include <cstdint>

struct ParticleSystemMainSettings;

// Particles recorded as an emission instead of simulated one by one, while the system runs in closed form.
struct ParticleProceduralEmission
{
    float emitTime;
    float age;
    float firstFraction;
    float spacing;
    int32_t count;
    int32_t unused;
    uint64_t spreadCount;
};

// Playback state of one system; never stored.
struct ParticleRuntimeState
{
    ParticleRuntimeState();

    // Once per update: looping subtracts one duration at most, so a long step loses no loop count.
    void AdvancePlaybackTime(const ParticleSystemMainSettings& settings, float dt);

    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }

    float accumulatedTime = 0;
    float remainingStartDelay = 0;
    int32_t playState = 0;
    bool needRestart = true;
    bool stopEmitting = false;
    int64_t raycastBudgetThisStep = 0;
    uint64_t nextQueryStart = 0;
    bool isSubEmitter = false;
    bool supportsProcedural = true;
    bool proceduralBlocked = false;
    bool transformChangePending = false;
    bool keep3DSize = false;
    bool keep3DRotation = false;
    bool culled = false;
    bool firstUpdate = true;
    double cullTime = 0;
    double stopTime = 0;
    int32_t loopCount = 0;
    Matrix4x4f localToWorld;
    Matrix4x4f emitterToSimulation;
    Matrix4x4f worldToLocal;
    Matrix3x3f emitterRotation;
    Vector3f previousEmitterPosition{0, 0, 0};
    Vector3f emitterVelocity{0, 0, 0};
    Vector3f shapeScale{1, 1, 1};
    Vector3f emitterScale{1, 1, 1};
    bool rigidbodyValid = false;
    Vector3f previousRigidbodyPosition{0, 0, 0};
    Vector3f rigidbodyPosition{0, 0, 0};
    Vector3f rigidbodyVelocity{0, 0, 0};
    // A zero box, not an empty one: handed on before the first computation it is a point.
    MinMaxAABB bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    float maxParticleSize = 0;
    float playbackTime = 0;
    dynamic_array<ParticleProceduralEmission> proceduralEmissions;
    // The emission pair (spacing and carry of the last count) with the system's generator.
    EmissionAccumulator emission;
    dynamic_array<ColliderForceRecord> colliderForces;
};
