#pragma once

#include <cmath>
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

namespace particle_writer_detail
{
// 2pi x a minimax fit of sin over a quarter turn, evaluated at v = 0.25 - |t - round(t)|.
inline float QuarterWave(float t)
{
    const float magic = std::copysign(8388608.0f, t);
    const float rounded = (t + magic) - magic;
    const float v = 0.25f - std::fabs(t - rounded);
    const float v2 = v * v;
    return v * (6.283185f + v2 * (-41.34166f + v2 * (81.60182f + v2 * (-76.56862f + v2 * 39.657032f))));
}
} // namespace particle_writer_detail

// Sine and cosine by the writers' shared polynomial, so every writer turns a particle alike. Inline: the
// writers call it once per particle.
inline void ParticleSinCos(float angle, float& s, float& c)
{
    const float t = angle * 0.15915494f;
    c = particle_writer_detail::QuarterWave(t);
    s = particle_writer_detail::QuarterWave(t - 0.25f);
}

// Billboards aligned to the view, the world or the system's rotation, rotated in 2-D, with no pivot and
// square sizes: four vertices per particle in draw order (corners top-left, top-right, bottom-right,
// bottom-left), in the 36-byte layout or the custom stream layout. False only when the stream records
// could not be allocated; nothing is written then.
bool WriteFastBillboards(uint8_t* out, const ParticleRenderData& data, const ParticleWriterSettings& settings,
                         const ParticleBuffer& buffer, const ParticleRenderScratch& scratch, size_t count);
