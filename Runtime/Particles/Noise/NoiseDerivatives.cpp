/*
 * Computes slopes of gradient noise directly from the interpolation formula instead of by finite
 * differences. Each coordinate is scaled by the frequency and split into a lattice cell and a
 * fraction; the cell numbers are hashed through the permutation table to pick a gradient per
 * corner, and the corner values are blended with a quintic fade whose own derivative enters by the
 * product rule. The chain rule then brings in the frequency as a factor, so results are slopes per
 * unit of the unscaled point. The fractal version sums such layers at changing frequencies and
 * divides by the total weight. Nothing here keeps state, so calls may run on several threads at
 * once.
 */
#include "Runtime/Particles/Noise/NoiseDerivatives.h"

#include "Runtime/Core/Math/NoisePermutation.h"

#include <cmath>

const float kNoiseGradients1D[2] = {1.0f, -1.0f};

// Unit vectors, four along the axes and four along the diagonals; the 2D scale factor relies on
// this length.
const float kNoiseGradients2D[8][2] = {
    {1.0f, 0.0f},
    {-1.0f, 0.0f},
    {0.0f, 1.0f},
    {0.0f, -1.0f},
    {0.70710677f, 0.70710677f},
    {-0.70710677f, 0.70710677f},
    {0.70710677f, -0.70710677f},
    {-0.70710677f, -0.70710677f},
};

// The twelve cube-edge directions, then four of them again so the hash can pick by its low four bits.
const float kNoiseGradients3D[16][3] = {
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0},  {-1, 1, 0}, {0, -1, 1}, {0, -1, -1},
};

namespace
{
// The table is stored once; the hash sums reach up to 511, which wrap onto the same permutation.
inline int NoisePerm(int i)
{
    return kNoisePermutation[i & 255];
}

// 6t^5 - 15t^4 + 10t^3: 0 at 0, 0.5 at 0.5 and 1 at 1. Its first and second derivatives are 0 at
// both ends, which keeps the noise slopes continuous from one cell to the next.
inline float NoiseFade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// The exact derivative of NoiseFade, 30 t^2 (1 - t)^2, for example 1.875 at 0.5. The two must be
// changed together, or the slopes no longer belong to the noise.
inline float NoiseFadeDerivative(float t)
{
    return 30.0f * t * t * (t * (t - 2.0f) + 1.0f);
}

// Truncation, one lower where it rounded up (negative values): floor without the library call.
inline int NoiseFloorToInt(float v)
{
    // The value has to fit an int, which NoiseLocate ensures by its range test. -1.25 truncates to
    // -1, which is above it, and so gives -2.
    const int truncated = static_cast<int>(v);
    return static_cast<float>(truncated) > v ? truncated - 1 : truncated;
}

// Cell number in 0 to 255 and the position inside the cell, from 0 up to 1.
struct NoiseCell
{
    int i;
    float f;
};

inline NoiseCell NoiseLocate(float coordinate, float frequency)
{
    // The test is written negated so that NaN also takes this branch; NaN and infinity end in cell
    // 0 with fraction 0.
    const float scaled = coordinate * frequency;
    // From 2^23 on every float is whole: no fraction, and the cell is the value modulo 256.
    if (!(std::fabs(scaled) < 8388608.0f))
    {
        const float wrapped = std::isfinite(scaled) ? std::fmod(scaled, 256.0f) : 0.0f;
        return NoiseCell{static_cast<int>(wrapped) & 255, 0.0f};
    }
    const int floored = NoiseFloorToInt(scaled);
    // The mask also wraps negative cells onto the table: -1.25 floors to -2, giving cell 254 and
    // fraction 0.75. The pattern therefore repeats every 256 cells.
    return NoiseCell{floored & 255, scaled - static_cast<float>(floored)};
}

// Derivative of (1 - u) * g0 * f + u * g1 * (f - 1). The factor 2 belongs to noise scaled to a
// peak of 1, as the raw value reaches 0.5 in mid-cell. With both gradients 1 and f = 0.5 the
// bracket is 1 + 1.875 * (-0.5 - 0.5) = -0.875, so da is -1.75 times the frequency.
void NoiseDerivative1D(float x, float frequency, float& da)
{
    const NoiseCell cx = NoiseLocate(x, frequency);
    const float g0 = kNoiseGradients1D[NoisePerm(cx.i) & 1];
    const float g1 = kNoiseGradients1D[NoisePerm(cx.i + 1) & 1];
    const float f = cx.f;
    const float u = NoiseFade(f);
    da = 2.0f * frequency * (g0 + u * (g1 - g0) + NoiseFadeDerivative(f) * ((f - 1.0f) * g1 - f * g0));
}

void NoiseDerivative2D(float x, float y, float frequency, float& da, float& db)
{
    const NoiseCell cx = NoiseLocate(x, frequency), cy = NoiseLocate(y, frequency);
    // Hashing x first and then adding y gives neighbouring cells the same gradient at a shared
    // corner; without that the field would jump at cell borders.
    const int a = NoisePerm(cx.i), b = NoisePerm(cx.i + 1);
    const float* g00 = kNoiseGradients2D[NoisePerm(a + cy.i) & 7];
    const float* g10 = kNoiseGradients2D[NoisePerm(b + cy.i) & 7];
    const float* g01 = kNoiseGradients2D[NoisePerm(a + cy.i + 1) & 7];
    const float* g11 = kNoiseGradients2D[NoisePerm(b + cy.i + 1) & 7];
    const float fx = cx.f, fy = cy.f;
    // Each corner's gradient dotted with the offset from that corner to the point.
    const float d00 = g00[0] * fx + g00[1] * fy;
    const float d10 = g10[0] * (fx - 1.0f) + g10[1] * fy;
    const float d01 = g01[0] * fx + g01[1] * (fy - 1.0f);
    const float d11 = g11[0] * (fx - 1.0f) + g11[1] * (fy - 1.0f);
    const float u = NoiseFade(fx), v = NoiseFade(fy);
    const float cross = d00 - d10 - d01 + d11;
    // Two parts: the corner gradients blended like the values, and the change of the blend weights
    // as the point moves.
    const float dx = g00[0] + u * (g10[0] - g00[0]) + v * (g01[0] - g00[0]) +
                     u * v * (g00[0] - g10[0] - g01[0] + g11[0]) + NoiseFadeDerivative(fx) * ((d10 - d00) + v * cross);
    const float dy = g00[1] + u * (g10[1] - g00[1]) + v * (g01[1] - g00[1]) +
                     u * v * (g00[1] - g10[1] - g01[1] + g11[1]) + NoiseFadeDerivative(fy) * ((d01 - d00) + u * cross);
    // The square root of two: in mid-cell the raw noise reaches at most 0.7071 with unit
    // gradients, and the factor makes that 1.
    da = 1.4142135f * frequency * dx;
    db = 1.4142135f * frequency * dy;
}

// NoiseTrilinear interpolation of eight corner values by (u, v, w); corners indexed x + 2y + 4z.
inline float NoiseTrilinear(const float c[8], float u, float v, float w)
{
    const float x00 = c[0] + u * (c[1] - c[0]);
    const float x10 = c[2] + u * (c[3] - c[2]);
    const float x01 = c[4] + u * (c[5] - c[4]);
    const float x11 = c[6] + u * (c[7] - c[6]);
    const float y0 = x00 + v * (x10 - x00);
    const float y1 = x01 + v * (x11 - x01);
    return y0 + w * (y1 - y0);
}

// Gives the slopes along x and y only, so the z components of the gradients enter the corner
// values but are not kept. No scale factor is needed: in mid-cell each corner value is at most 1,
// and so is their average.
void NoiseDerivative3D(float x, float y, float z, float frequency, float& da, float& db)
{
    const NoiseCell cx = NoiseLocate(x, frequency), cy = NoiseLocate(y, frequency), cz = NoiseLocate(z, frequency);
    const int A = NoisePerm(cx.i) + cy.i, B = NoisePerm(cx.i + 1) + cy.i;
    const int AA = NoisePerm(A) + cz.i, BA = NoisePerm(B) + cz.i, AB = NoisePerm(A + 1) + cz.i, BB = NoisePerm(B + 1) + cz.i;
    // Corner n = i + 2j + 4k.
    const int hashes[8] = {AA, BA, AB, BB, AA + 1, BA + 1, AB + 1, BB + 1};
    const float fx = cx.f, fy = cy.f, fz = cz.f;
    float d[8], gx[8], gy[8];
    for (int n = 0; n < 8; ++n)
    {
        const float* g = kNoiseGradients3D[NoisePerm(hashes[n]) & 15];
        // The bits of n select the corner: n = 5 is x + 1, y, z + 1, hashed as BA + 1 and with the
        // offset (fx - 1, fy, fz - 1).
        const float ox = fx - float(n & 1), oy = fy - float((n >> 1) & 1), oz = fz - float(n >> 2);
        d[n] = g[0] * ox + g[1] * oy + g[2] * oz;
        gx[n] = g[0];
        gy[n] = g[1];
    }
    const float u = NoiseFade(fx), v = NoiseFade(fy), w = NoiseFade(fz);
    // The coefficient of u * v * w in the expanded trilinear blend; it appears in both partial
    // derivatives below.
    const float cubic = d[1] + d[2] + d[4] + d[7] - d[0] - d[3] - d[5] - d[6];
    const float dndu = (d[1] - d[0]) + v * (d[0] - d[1] - d[2] + d[3]) + w * (d[0] - d[1] - d[4] + d[5]) +
                       v * w * cubic;
    const float dndv = (d[2] - d[0]) + u * (d[0] - d[1] - d[2] + d[3]) + w * (d[0] - d[2] - d[4] + d[6]) +
                       u * w * cubic;
    da = frequency * (NoiseTrilinear(gx, u, v, w) + NoiseFadeDerivative(fx) * dndu);
    db = frequency * (NoiseTrilinear(gy, u, v, w) + NoiseFadeDerivative(fy) * dndv);
}
} // namespace

template <int Dimensions>
void GradientNoiseDerivative(const NoisePoint4& p, const float frequency[4], NoiseDerivative4& out)
{
    static_assert(Dimensions >= 1 && Dimensions <= 3);
    for (int k = 0; k < 4; ++k)
    {
        if constexpr (Dimensions == 1)
        {
            NoiseDerivative1D(p.c[0][k], frequency[k], out.da[k]);
            // Written even though it is constant, because the fractal sum reads db in every
            // dimension.
            out.db[k] = 0.0f;
        }
        else if constexpr (Dimensions == 2)
            NoiseDerivative2D(p.c[0][k], p.c[1][k], frequency[k], out.da[k], out.db[k]);
        else
            NoiseDerivative3D(p.c[0][k], p.c[1][k], p.c[2][k], frequency[k], out.da[k], out.db[k]);
    }
}

template <int Dimensions>
void FractalNoiseDerivative(const NoisePoint4& point, const float frequency[4], int32_t octaves,
                            const float octaveScale[4], const float octaveMultiplier[4], NoiseDerivative4& out)
{
    // The first layer has weight 1 and is written straight to out, so octaves of 1 or less give
    // plain noise.
    GradientNoiseDerivative<Dimensions>(point, frequency, out);
    float weightSum[4], weight[4], f[4];
    for (int k = 0; k < 4; ++k)
    {
        weightSum[k] = weight[k] = 1.0f;
        f[k] = frequency[k];
    }
    for (int32_t octave = 1; octave < octaves; ++octave)
    {
        NoiseDerivative4 layer;
        for (int k = 0; k < 4; ++k)
        {
            // With a scale of 2 and a multiplier of 0.5, three octaves run at f, 2f and 4f with
            // weights 1, 0.5 and 0.25, and the sum is divided by 1.75. Since a slope grows with
            // its frequency, these layers contribute about equally here.
            f[k] *= octaveScale[k];
            weight[k] *= octaveMultiplier[k];
        }
        GradientNoiseDerivative<Dimensions>(point, f, layer);
        for (int k = 0; k < 4; ++k)
        {
            out.da[k] += weight[k] * layer.da[k];
            out.db[k] += weight[k] * layer.db[k];
            weightSum[k] += weight[k];
        }
    }
    for (int k = 0; k < 4; ++k)
    {
        // The weight sum must not be 0; multipliers of 0 or more keep it at 1 or above.
        out.da[k] /= weightSum[k];
        out.db[k] /= weightSum[k];
    }
}

// The template bodies are visible only in this source file, so other files can link only to the
// dimensions instantiated here.
template void GradientNoiseDerivative<1>(const NoisePoint4&, const float[4], NoiseDerivative4&);
template void GradientNoiseDerivative<2>(const NoisePoint4&, const float[4], NoiseDerivative4&);
template void GradientNoiseDerivative<3>(const NoisePoint4&, const float[4], NoiseDerivative4&);
template void FractalNoiseDerivative<1>(const NoisePoint4&, const float[4], int32_t, const float[4], const float[4],
                                        NoiseDerivative4&);
template void FractalNoiseDerivative<2>(const NoisePoint4&, const float[4], int32_t, const float[4], const float[4],
                                        NoiseDerivative4&);
template void FractalNoiseDerivative<3>(const NoisePoint4&, const float[4], int32_t, const float[4], const float[4],
                                        NoiseDerivative4&);
