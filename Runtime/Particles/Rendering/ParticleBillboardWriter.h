#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// 1/sqrt(x) from the float's bits and one Newton step: at most 0.18 % low, never high. The stretch writer
// scales it by 1.0019569 and takes it as is; every other normalisation refines it twice.
inline float ParticleRsqrtEstimate(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    bits = 0x5F3759DFu - (bits >> 1);
    float y;
    std::memcpy(&y, &bits, sizeof(y));
    return y * (1.5f - 0.5f * x * y * y);
}

inline float ParticleRsqrt(float x)
{
    float y = ParticleRsqrtEstimate(x);
    y = y * (1.5f - 0.5f * x * y * y);
    return y * (1.5f - 0.5f * x * y * y);
}

// Which of the writers a call takes: the choice the settings and the particles make, or one forced (the
// fast path ignores pivots, separate y sizes and sprites).
enum class ParticleQuadPath
{
    kAuto,
    kGeneral,
    kFast,
};

// Every quad render mode (billboards by alignment and 2-D or 3-D rotation, stretched, horizontal and
// vertical): four vertices per particle in draw order (corners top-left, top-right, bottom-right,
// bottom-left), in the 36-byte layout or the custom stream layout. False only when the stream records
// could not be allocated; nothing is written then.
bool WriteParticleQuads(uint8_t* out, const ParticleRenderData& data, const ParticleWriterSettings& settings,
                        const ParticleBuffer& buffer, const ParticleRenderScratch& scratch, size_t count,
                        ParticleQuadPath path = ParticleQuadPath::kAuto);

// The common case's member: billboards aligned to the view, the world or the system's rotation, rotated in
// 2-D, with no pivot and square sizes.
bool WriteFastBillboards(uint8_t* out, const ParticleRenderData& data, const ParticleWriterSettings& settings,
                         const ParticleBuffer& buffer, const ParticleRenderScratch& scratch, size_t count);
