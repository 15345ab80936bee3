/*
 * Converts vectors between module and simulation space, reads size and motion out of the buffer's
 * per-axis arrays, and turns a parent particle into emission events for a child system.
 * SpawnSubEmitterParticles is the main consumer: it finds the sub-emitter's record, fills an event
 * with the parent's world motion and inherited looks, then emits either a drawn burst or the
 * child's rates. The caller's accumulator is handed through it, and birth copies it into the event
 * again after each count.
 */
#include "Runtime/Particles/Modules/ParticleModuleSupport.h"

#include "Runtime/Core/Containers/DynamicBitset.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Modules/ParticleCollisionRecords.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/System/ParticleBuffer.h"
#include "Runtime/Particles/System/ParticleEmission.h"
#include "Runtime/Particles/System/ParticleRuntimeState.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/Particles/System/ParticleSystemMainSettings.h"

#include <algorithm>

void ComputeRangeScaleOffset(const Vector2f& range, float& scale, float& offset)
{
    // The range 2 to 6 gives scale 0.25 and offset -0.5, so 2 maps to 0 and 6 to 1. The two ends
    // have to differ, as the scale divides by their distance.
    scale = 1.0f / (range.y - range.x);
    offset = -range.x * scale;
}

void GetModuleToSimulationMatrix(Matrix3x3f& out, bool simulationInWorld, bool moduleInWorld,
                                 const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal,
                                 const Vector3f& emitterScale)
{
    if (simulationInWorld && !moduleInWorld)
        out.FromMatrix3x4Padded(localToWorld);
    else if (!simulationInWorld && moduleInWorld)
    {
        out.FromMatrix3x4Padded(worldToLocal);
        // Scaling whole columns applies the emitter scale to the module's vector before
        // worldToLocal turns it; scaling rows would apply it afterwards, along the local axes.
        const float scale[3] = {emitterScale.x, emitterScale.y, emitterScale.z};
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                out.Get(row, column) *= scale[column];
    }
    else if (simulationInWorld)
    {
        // With both in world space no turn is needed, and only the emitter scale is left on the
        // diagonal. With both local, below, no scale is applied here.
        out.SetZero();
        out.Get(0, 0) = emitterScale.x;
        out.Get(1, 1) = emitterScale.y;
        out.Get(2, 2) = emitterScale.z;
    }
    else
        out.SetIdentity();
}

bool GetSpaceConversionMatrices(Matrix3x3f& toSimulation, Matrix3x3f& toModule, bool simulationInWorld,
                                bool moduleInWorld, const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal)
{
    if (simulationInWorld == moduleInWorld)
    {
        toSimulation.SetIdentity();
        toModule.SetIdentity();
        return false;
    }
    // The two matrices are the same pair with the roles swapped. Unlike
    // GetModuleToSimulationMatrix, no emitter scale goes in.
    toSimulation.FromMatrix3x4Padded(simulationInWorld ? localToWorld : worldToLocal);
    toModule.FromMatrix3x4Padded(simulationInWorld ? worldToLocal : localToWorld);
    return true;
}

float ParticleLargestSize(const ParticleBuffer& b, size_t i)
{
    const ParticleVectorArrays& size = b.HasScaledSize() ? b.scaledSize : b.birthSize;
    if (!b.Has3DSize())
        return size.x[i];
    return std::max(size.x[i], std::max(size.y[i], size.z[i]));
}

void SetSweepColumn(ParticleSweepGroup& g, int column, int32_t index, const Vector3f& start, const Vector3f& end,
                    float radius)
{
    g.index[column] = index;
    g.startX[column] = start.x;
    g.startY[column] = start.y;
    g.startZ[column] = start.z;
    g.endX[column] = end.x;
    g.endY[column] = end.y;
    g.endZ[column] = end.z;
    g.radius[column] = radius;
}

Vector3f ParticleStepStart(const ParticleBuffer& b, size_t i, float dt)
{
    // Steps back in a straight line at the current velocity: position 10, velocity 3 plus module
    // velocity 1 and dt 0.5 give 10 - 4 * 0.5 = 8.
    return Vector3f(b.position.x[i] - (b.velocity.x[i] + b.moduleVelocity.x[i]) * dt,
                    b.position.y[i] - (b.velocity.y[i] + b.moduleVelocity.y[i]) * dt,
                    b.position.z[i] - (b.velocity.z[i] + b.moduleVelocity.z[i]) * dt);
}

void GetParticleWorldPositionAndVelocity(const ParticleUpdateContext& parent, const ParticleBuffer& b,
                                         size_t i, Vector3f& position, Vector3f& velocity)
{
    position = Vector3f(b.position.x[i], b.position.y[i], b.position.z[i]);
    velocity = Vector3f(b.velocity.x[i] + b.moduleVelocity.x[i], b.velocity.y[i] + b.moduleVelocity.y[i],
                        b.velocity.z[i] + b.moduleVelocity.z[i]);
    // In a world-space simulation the buffer already holds world values; transforming them again
    // would apply the emitter's placement twice.
    if (parent.settings->moveWithTransform == kWorldSpace)
        return;
    // The position is transformed as a point and takes the translation; the velocity is a
    // direction and must not.
    position = parent.state->localToWorld.MultiplyPoint3(position);
    velocity = parent.state->localToWorld.MultiplyVector3(velocity);
}

namespace
{
Vector3f ParentSize(const ParticleBuffer& b, size_t i)
{
    const ParticleVectorArrays& size = b.HasScaledSize() ? b.scaledSize : b.birthSize;
    if (!b.Has3DSize())
        return Vector3f(size.x[i], size.x[i], size.x[i]);
    return Vector3f(size.x[i], size.y[i], size.z[i]);
}

Vector3f ParentRotation(const ParticleBuffer& b, size_t i)
{
    // A particle without 3D rotation keeps its angle in z, which is repeated on all three axes.
    if (!b.Has3DRotation())
        return Vector3f(b.rotation.z[i], b.rotation.z[i], b.rotation.z[i]);
    return Vector3f(b.rotation.x[i], b.rotation.y[i], b.rotation.z[i]);
}
} // namespace

void SpawnSubEmitterParticles(EmissionAccumulator& generator, const ParticleUpdateContext& parent,
                              const ParticleBuffer& b, SubEmitterKind kind, size_t number, size_t particle,
                              float deltaTime, float age)
{
    // All kinds share one array: birth entries first, then collision, then death. With 2 birth
    // entries and 1 collision entry, number 0 is index 0 for birth, 2 for collision and 3 for
    // death. The comparisons rely on the enum having the same order.
    size_t listIndex = number;
    if (kind >= kSubEmitterCollision)
        listIndex += parent.birthCount;
    if (kind >= kSubEmitterDeath)
        listIndex += parent.collisionCount;
    const SubEmitterRecord& record = parent.subEmitters[listIndex];
    // An entry without a system emits nothing and leaves the generator untouched.
    if (record.system == nullptr)
        return;
    ParticleSystem& child = *record.system;
    const EmissionModule& emission = child.GetModules().emission;

    SubEmitterEvent event;
    event.target = &child;
    GetParticleWorldPositionAndVelocity(parent, b, particle, event.position, event.velocity);
    // What is not inherited gets a neutral value: white, size 1, no rotation.
    const int32_t inherit = record.properties;
    event.color = (inherit & kSubEmitterInheritColor) ? b.color[particle] : ColorRGBA8(255, 255, 255, 255);
    event.size = (inherit & kSubEmitterInheritSize) ? ParentSize(b, particle) : Vector3f(1, 1, 1);
    event.rotation = (inherit & kSubEmitterInheritRotation) ? ParentRotation(b, particle) : Vector3f(0, 0, 0);
    event.axis = (inherit & kSubEmitterInheritRotation) && b.HasRotationAxis()
                     ? Vector3f(b.rotationAxis.x[particle], b.rotationAxis.y[particle], b.rotationAxis.z[particle])
                     : Vector3f(0, 0, 0);
    event.delta = deltaTime;
    event.age = age;
    event.emission = generator;
    event.time = child.GetState().playbackTime;

    if (kind != kSubEmitterBirth)
    {
        // Collision and death depend on the first burst alone; a child with rates but no burst
        // emits nothing for them.
        if (emission.m_BurstCount <= 0)
            return;
        const ParticleSystemEmissionBurst& burst = emission.m_Bursts[0];
        event.count = EmissionModule::DrawBurstCount(generator.random, burst.minCount, burst.maxCount);
        event.spreadCount = 0;
        EmitFromSubEmitterEvent(event);
        return;
    }
    // Birth: the child's rates over the parent's life so far, after the child's start delay.
    const float parentAge = b.agePercent[particle] * 0.01f / b.invStartLifetime[particle];
    // The age in seconds is the percentage times the lifetime: 25 percent at an inverse lifetime
    // of 0.25 is 1 s. A start delay of 0.4 s then leaves end at 0.6, and until the delay has
    // passed nothing is emitted.
    const float end = parentAge - record.startDelay;
    if (end <= 0.0f)
        return;
    // In the step in which the delay runs out, start lies below 0: an end of 0.01 with a step of
    // 0.03 gives -0.02.
    const float start = end - deltaTime;
    uint64_t rateCount = 0;
    // Birth runs on the parent particle's age after the delay, so this replaces the child's
    // playback time set above.
    event.time = end;
    event.count = uint32_t(EmissionModule::EmitOverTime(generator, rateCount, emission, start, end, record.duration));
    // The spread count is 0 for the bursts above, the part reported in rateCount here, and the
    // whole count for distance below.
    event.spreadCount = rateCount;
    // Copied again because counting advances the accumulator, and the event should carry the state
    // after it.
    event.emission = generator;
    EmitFromSubEmitterEvent(event);
    // The second event reuses position and inherited values; the distance comes from the parent's
    // world velocity.
    event.count =
        uint32_t(EmissionModule::EmitOverDistance(generator, emission, event.velocity, end, deltaTime, record.duration));
    event.spreadCount = event.count;
    event.emission = generator;
    EmitFromSubEmitterEvent(event);
}

void CopyParticleBit(dynamic_bitset& destination, size_t destinationIndex, const dynamic_bitset& source,
                     size_t sourceIndex)
{
    // Writes a 0 as well as a 1, so no old bit survives at the destination.
    destination.set(destinationIndex, source.test(sourceIndex));
}
