#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"

#include <cstdint>

// Nearest, wrapping 16.16 fixed-point walk over one splat layer's pixels, set up so that one base-map
// texel steps over the layer's tiles across the terrain.
struct BaseMapLayerSampler
{
    dynamic_array<ColorRGBA8> pixels{kMemTerrain};
    int32_t width = 1;
    int32_t height = 1;
    uint32_t xStep = 0;
    uint32_t yStep = 0;
    uint32_t xMask = 0xFFFF;
    uint32_t yMask = 0xFFFF;
    uint32_t xStart = 0;
    uint32_t yStart = 0;
};

// Tiles of a layer across the terrain; a tile size that is not a finite positive value counts as one
// tile across, so no step turns infinite.
float BaseMapTileCount(float terrainSize, float tileSize);
// The mip whose texel about matches one base-map texel of a texture of width x height.
int32_t ChooseBaseMapMip(int32_t width, int32_t height, int32_t mipCount, int32_t resolution, float tilesX,
                         float tilesZ);
// Steps and starts for pixels of width x height already in the sampler.
void SetupBaseMapSampler(BaseMapLayerSampler& sampler, int32_t resolution, float tilesX, float tilesZ,
                         const Vector2f& tileSize, const Vector2f& tileOffset);

// Blends resolution² texels from layers and the interleaved weights (alphamapResolution² × layer count).
// Eight-bit blending adds (channel × weight) >> 8 per layer with no saturation; linear blending adds
// squared layer colours and takes the root.
void BlendBaseMap8Bit(const BaseMapLayerSampler* layers, int32_t layerCount, const uint8_t* weights,
                      int32_t alphamapResolution, int32_t resolution, ColorRGBA8* out);
void BlendBaseMapLinear(const BaseMapLayerSampler* layers, int32_t layerCount, const uint8_t* weights,
                        int32_t alphamapResolution, int32_t resolution, ColorRGBA8* out);
// One colour per layer blended over resolution² texels.
void BlendBaseMapColors(const ColorRGBA8* colors, int32_t layerCount, const uint8_t* weights,
                        int32_t alphamapResolution, int32_t resolution, ColorRGBA8* out);
