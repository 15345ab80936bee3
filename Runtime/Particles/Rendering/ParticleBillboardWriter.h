#pragma once

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
struct ParticleRenderData;
struct ParticleRenderScratch;
struct ParticleWriterSettings;

// The fixed vertex when custom streams are off.
struct ParticleQuadVertex
{
    float position[3];
    float normal[3];
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(ParticleQuadVertex) == 36, "the default particle vertex is 36 bytes");

// Sine and cosine by the writers' shared polynomial, so every writer turns a particle alike.
void ParticleSinCos(float angle, float& s, float& c);

// Billboards aligned to the view, the world or the system's rotation, rotated in 2-D, with no pivot and
// square sizes: four vertices per particle in draw order (corners top-left, top-right, bottom-right,
// bottom-left), in the 36-byte layout or the custom stream layout. False only when the stream records
// could not be allocated; nothing is written then.
bool WriteFastBillboards(uint8_t* out, const ParticleRenderData& data, const ParticleWriterSettings& settings,
                         const ParticleBuffer& buffer, const ParticleRenderScratch& scratch, size_t count);
