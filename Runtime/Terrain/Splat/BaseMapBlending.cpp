/*
 * Works out base-map pixels on the CPU by blending tiled splat layers under alphamap weights. A
 * layer's tile count picks its mip, and the mip's size has to be in the sampler before its
 * fixed-point steps are set up, because the steps depend on it. The blend functions copy the start
 * positions into local arrays and advance all layers together, so the samplers are not changed by
 * a blend.
 */
#include "Runtime/Terrain/Splat/BaseMapBlending.h"

#include <algorithm>
#include <cmath>

float BaseMapTileCount(float terrainSize, float tileSize)
{
    // The negated comparison also sends NaN down this branch.
    if (!(tileSize > 0.0f) || !std::isfinite(tileSize))
        return 1.0f;
    const float tiles = terrainSize / tileSize;
    return std::isfinite(tiles) ? tiles : 1.0f;
}

int32_t ChooseBaseMapMip(int32_t width, int32_t height, int32_t mipCount, int32_t resolution, float tilesX,
                         float tilesZ)
{
    // One tile covers resolution / tiles base-map texels. The minimum of one keeps the divisor
    // below from being zero when a tile is smaller than a texel.
    const int64_t texelsX = std::max<int64_t>(1, int64_t(float(resolution) / tilesX));
    const int64_t texelsZ = std::max<int64_t>(1, int64_t(float(resolution) / tilesZ));
    // The ratio compares areas and each mip quarters the area, so half its log2 is the mip. A 1024
    // x 1024 texture tiled 8 times over a 1024 base map gets 128 x 128 texels per tile: 1048576 /
    // 16384 = 64, log2 is 6, and mip 3 is 128 wide.
    const int64_t ratio = (int64_t(width) * height) / (texelsX * texelsZ);
    int32_t mip = ratio > 0 ? int32_t(std::log2(double(ratio)) * 0.5) : 0;
    return std::clamp(mip, 0, std::max(0, mipCount - 1));
}

namespace
{
// Fixed-point conversions saturate: a huge tile count would otherwise overflow the integer.
uint32_t ToFixed(double value)
{
    // A negative value that fits goes through int32_t to keep its two's-complement bits, so adding
    // such a step and masking walks backwards. NaN gives 0.
    if (!(value > 0.0))
        return value < 0.0 && value > -2147483648.0 ? uint32_t(int32_t(value)) : 0u;
    return value >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(value);
}

// The alphamap texel each base-map row or column reads.
void AlphamapIndices(int32_t alphamapResolution, int32_t resolution, dynamic_array<int32_t>& indices)
{
    // With a 512 alphamap and a 1024 base map the step is 32768, half a texel, so rows 2 and 3
    // both read alphamap row 1. The resolution must not be zero.
    const uint32_t step = uint32_t((int64_t(alphamapResolution) * 65536) / resolution);
    indices.resize_uninitialized(size_t(resolution));
    for (int32_t i = 0; i < resolution; ++i)
        indices[size_t(i)] = std::min(int32_t((uint64_t(i) * step) >> 16), alphamapResolution - 1);
}
} // namespace

void SetupBaseMapSampler(BaseMapLayerSampler& sampler, int32_t resolution, float tilesX, float tilesZ,
                         const Vector2f& tileSize, const Vector2f& tileOffset)
{
    const int32_t w = sampler.width;
    const int32_t h = sampler.height;
    // Source texels per base-map texel: 8 tiles of width 128 over a resolution of 1024 give
    // exactly one texel, 65536.
    sampler.xStep = ToFixed(double(tilesX) * w / resolution * 65536.0);
    sampler.yStep = ToFixed(double(tilesZ) * h / resolution * 65536.0);
    // ANDing with the mask acts as a modulo for power-of-two sizes: at width 128 the mask is
    // 0x7FFFFF and position 128.0 becomes 0. A masked position shifted right by 16 is below the
    // width, which keeps the blend functions' pixel index inside the layer.
    sampler.xMask = (uint32_t(w) << 16) - 1;
    sampler.yMask = (uint32_t(h) << 16) - 1;
    // A bad tile size samples one tile with no offset, like the tile count.
    const bool goodX = tileSize.x > 0.0f && std::isfinite(tileSize.x) && std::isfinite(tileOffset.x);
    const bool goodY = tileSize.y > 0.0f && std::isfinite(tileSize.y) && std::isfinite(tileOffset.y);
    const double offsetX = goodX ? double(tileOffset.x) / tileSize.x * w * 65536.0 : 0.0;
    const double offsetY = goodY ? double(tileOffset.y) / tileSize.y * h * 65536.0 : 0.0;
    // Offsets of whole tiles wrap away; keep the fraction so the conversion stays in range.
    const double wrapX = double(sampler.xMask) + 1.0;
    const double wrapY = double(sampler.yMask) + 1.0;
    // fmod keeps the sign, so a negative offset gets one tile added: -0.5 tiles at width 128 is
    // -64 texels and starts at 64. Negative whole tiles land on the wrap value itself, which the
    // mask turns into 0.
    sampler.xStart = ToFixed(std::fmod(offsetX, wrapX) + (offsetX < 0 ? wrapX : 0.0)) & sampler.xMask;
    // The half step that centres the sample is already in yStart but not in xStart; the blend
    // functions add xStep / 2 themselves at the start of each row.
    sampler.yStart = (ToFixed(std::fmod(offsetY, wrapY) + (offsetY < 0 ? wrapY : 0.0)) + sampler.yStep / 2) &
                     sampler.yMask;
}

void BlendBaseMap8Bit(const BaseMapLayerSampler* layers, int32_t layerCount, const uint8_t* weights,
                      int32_t alphamapResolution, int32_t resolution, ColorRGBA8* out)
{
    dynamic_array<int32_t> alpha(kMemTempAlloc);
    AlphamapIndices(alphamapResolution, resolution, alpha);
    dynamic_array<uint32_t> y(size_t(layerCount), kMemTempAlloc);
    for (int32_t k = 0; k < layerCount; ++k)
        y[size_t(k)] = layers[k].yStart;
    dynamic_array<uint32_t> x(size_t(layerCount), kMemTempAlloc);
    for (int32_t r = 0; r < resolution; ++r)
    {
        for (int32_t k = 0; k < layerCount; ++k)
            x[size_t(k)] = (layers[k].xStart + layers[k].xStep / 2) & layers[k].xMask;
        const uint8_t* row =
            weights + size_t(alpha[size_t(r)]) * size_t(alphamapResolution) * size_t(layerCount);
        for (int32_t c = 0; c < resolution; ++c)
        {
            const uint8_t* texelWeights = row + size_t(alpha[size_t(c)]) * size_t(layerCount);
            uint32_t rb = 0;
            uint32_t ga = 0;
            for (int32_t k = 0; k < layerCount; ++k)
            {
                const BaseMapLayerSampler& layer = layers[k];
                const ColorRGBA8 p =
                    layer.pixels[size_t(y[size_t(k)] >> 16) * size_t(layer.width) + (x[size_t(k)] >> 16)];
                // The largest product, 255 * 255 = 65025, fits in 16 bits, so the low channel
                // cannot carry into the high one, and the mask drops the bits that the shift moves
                // across. White at weight 255 gives 254.
                const uint32_t weight = texelWeights[k];
                // Two channels per multiply, one in each 16-bit half.
                rb += (((uint32_t(p.r) | uint32_t(p.b) << 16) * weight) >> 8) & 0x00FF00FF;
                ga += (((uint32_t(p.g) | uint32_t(p.a) << 16) * weight) >> 8) & 0x00FF00FF;
                x[size_t(k)] = (x[size_t(k)] + layer.xStep) & layer.xMask;
            }
            out[size_t(r) * size_t(resolution) + size_t(c)] =
                ColorRGBA8(uint8_t(rb), uint8_t(ga), uint8_t(rb >> 16), uint8_t(ga >> 16));
        }
        for (int32_t k = 0; k < layerCount; ++k)
            y[size_t(k)] = (y[size_t(k)] + layers[k].yStep) & layers[k].yMask;
    }
}

void BlendBaseMapLinear(const BaseMapLayerSampler* layers, int32_t layerCount, const uint8_t* weights,
                        int32_t alphamapResolution, int32_t resolution, ColorRGBA8* out)
{
    dynamic_array<int32_t> alpha(kMemTempAlloc);
    AlphamapIndices(alphamapResolution, resolution, alpha);
    dynamic_array<uint32_t> y(size_t(layerCount), kMemTempAlloc);
    for (int32_t k = 0; k < layerCount; ++k)
        y[size_t(k)] = layers[k].yStart;
    dynamic_array<uint32_t> x(size_t(layerCount), kMemTempAlloc);
    for (int32_t r = 0; r < resolution; ++r)
    {
        for (int32_t k = 0; k < layerCount; ++k)
            x[size_t(k)] = (layers[k].xStart + layers[k].xStep / 2) & layers[k].xMask;
        const uint8_t* row =
            weights + size_t(alpha[size_t(r)]) * size_t(alphamapResolution) * size_t(layerCount);
        for (int32_t c = 0; c < resolution; ++c)
        {
            const uint8_t* texelWeights = row + size_t(alpha[size_t(c)]) * size_t(layerCount);
            float sum[4] = {0, 0, 0, 0};
            for (int32_t k = 0; k < layerCount; ++k)
            {
                const BaseMapLayerSampler& layer = layers[k];
                const ColorRGBA8 p =
                    layer.pixels[size_t(y[size_t(k)] >> 16) * size_t(layer.width) + (x[size_t(k)] >> 16)];
                const float weight = texelWeights[k] / 255.0f;
                const uint8_t channels[4] = {p.r, p.g, p.b, p.a};
                for (int n = 0; n < 4; ++n)
                {
                    // Squaring approximates the sRGB-to-linear curve, and the square root below
                    // undoes it. White at weight 128 over black is stored as 180, where the 8-bit
                    // blend stores 127. Alpha takes the same path.
                    const float v = channels[n] / 255.0f;
                    sum[n] += v * v * weight;
                }
                x[size_t(k)] = (x[size_t(k)] + layer.xStep) & layer.xMask;
            }
            uint8_t result[4];
            // Weights that add up to more than 255 can push a sum past 1, hence the cap before the
            // narrowing cast.
            for (int n = 0; n < 4; ++n)
                result[n] = uint8_t(std::min(255.0f, sum[n] > 0.0f ? std::sqrt(sum[n]) * 255.0f : 0.0f));
            out[size_t(r) * size_t(resolution) + size_t(c)] =
                ColorRGBA8(result[0], result[1], result[2], result[3]);
        }
        for (int32_t k = 0; k < layerCount; ++k)
            y[size_t(k)] = (y[size_t(k)] + layers[k].yStep) & layers[k].yMask;
    }
}

// Uses the rounding of the 8-bit blend but needs no tile walk. With no layers the sums stay zero
// and the output is transparent black.
void BlendBaseMapColors(const ColorRGBA8* colors, int32_t layerCount, const uint8_t* weights,
                        int32_t alphamapResolution, int32_t resolution, ColorRGBA8* out)
{
    dynamic_array<int32_t> alpha(kMemTempAlloc);
    AlphamapIndices(alphamapResolution, resolution, alpha);
    for (int32_t r = 0; r < resolution; ++r)
        for (int32_t c = 0; c < resolution; ++c)
        {
            const uint8_t* texelWeights =
                weights + (size_t(alpha[size_t(r)]) * size_t(alphamapResolution) + size_t(alpha[size_t(c)])) *
                              size_t(layerCount);
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int32_t k = 0; k < layerCount; ++k)
            {
                const uint32_t weight = texelWeights[k];
                sum[0] += (colors[k].r * weight) >> 8;
                sum[1] += (colors[k].g * weight) >> 8;
                sum[2] += (colors[k].b * weight) >> 8;
                sum[3] += (colors[k].a * weight) >> 8;
            }
            out[size_t(r) * size_t(resolution) + size_t(c)] =
                ColorRGBA8(uint8_t(sum[0]), uint8_t(sum[1]), uint8_t(sum[2]), uint8_t(sum[3]));
        }
}
