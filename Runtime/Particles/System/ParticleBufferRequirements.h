#pragma once

#include <cstddef>

class ParticleBuffer;
struct ParticleRuntimeState;
struct ParticleSystemModules;

// What the system's renderer reads of the particles besides the arrays every particle has.
struct ParticleRendererNeeds
{
    bool meshes = false;
    bool noiseSums = false;
    bool noiseImpulses = false;
};

// Switches the optional arrays the modules and the renderer read on, and the 3D layouts of sizes and
// rotations off again when nothing asks for them and the state keeps no request. Runs before every
// update and before emitting into an empty buffer.
void ConfigureParticleBuffer(const ParticleSystemModules& modules, const ParticleRendererNeeds& renderer,
                             const ParticleRuntimeState& state, ParticleBuffer& buffer);

// The particles a system starting to play is expected to hold at once: the longest lifetime times the
// highest rates, plus the most burst particles born within one longest lifetime; at most 50000 and the
// system's maximum, rounded up to 32.
size_t EstimateParticleCapacity(const ParticleSystemModules& modules);
