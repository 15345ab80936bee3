#pragma once

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/System/ParticleUpdateContext.h"

#include <cstddef>

class ParticleBuffer;
class dynamic_bitset;
struct ParticleSweepGroup;
struct EmissionAccumulator;
struct Matrix3x3f;
struct Matrix4x4f;

// Small routines that several modules and the system share; none keeps state.

// value * scale + offset maps range.x to 0 and range.y to 1.
void ComputeRangeScaleOffset(const Vector2f& range, float& scale, float& offset);

// Carries a module's vectors, given in the module's space, into the simulation's.
void GetModuleToSimulationMatrix(Matrix3x3f& out, bool simulationInWorld, bool moduleInWorld,
                                 const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal,
                                 const Vector3f& emitterScale);
// The pair between module and simulation space; false, with identities, when the spaces agree.
bool GetSpaceConversionMatrices(Matrix3x3f& toSimulation, Matrix3x3f& toModule, bool simulationInWorld,
                                bool moduleInWorld, const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal);

// The size collisions and trails go by: the drawn size when there is one, else the birth size; the largest
// axis of a 3D size.
float ParticleLargestSize(const ParticleBuffer& buffer, size_t particle);
// Where a particle was a step of dt ago, by its velocity and module velocity.
Vector3f ParticleStepStart(const ParticleBuffer& buffer, size_t particle, float dt);

// One column of a group of four particles handed to the physics queries.
void SetSweepColumn(ParticleSweepGroup& group, int column, int32_t index, const Vector3f& start, const Vector3f& end,
                    float radius);

// A parent particle's position and velocity in world space.
void GetParticleWorldPositionAndVelocity(const ParticleUpdateContext& parent, const ParticleBuffer& buffer,
                                         size_t particle, Vector3f& position, Vector3f& velocity);

// Emits into sub-emitter number of the kind's list for one parent particle. Collision and death take a
// count of the target's first burst drawn from generator's random words; birth counts the target's
// rates over the step with generator as the parent particle's accumulator.
void SpawnSubEmitterParticles(EmissionAccumulator& generator, const ParticleUpdateContext& parent,
                              const ParticleBuffer& buffer, SubEmitterKind kind, size_t number, size_t particle,
                              float deltaTime, float age);

// Copies one bit of a per-particle bit set, as compaction moves particles.
void CopyParticleBit(dynamic_bitset& destination, size_t destinationIndex, const dynamic_bitset& source,
                     size_t sourceIndex);
