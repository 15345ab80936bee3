#pragma once

#include "Runtime/Particles/Rendering/ParticleRenderData.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;

// The draw order of a system's particles for one camera: keys by the sort mode (distance along the view,
// or age), first drawn first, padded to a multiple of four with the last entry. out holds the particle
// count rounded up to four. modelView maps the simulation space to the camera. Returns the entries
// written, padding included; 0 for sort mode none.
size_t SortParticlesForDrawing(ParticleSortRecord* out, const ParticleBuffer& buffer, uint16_t sortMode,
                               const Matrix4x4f& modelView);
