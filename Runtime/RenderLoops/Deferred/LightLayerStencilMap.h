#pragma once

#include <cstdint>

// The layers some light leaves unlit, each of the first four given one of the low stencil bits, so the
// light pass can skip their pixels.
struct LightLayerStencilMap
{
    int32_t excludedMask = 0;
    // The stencil bit (3..0) of each layer, -1 for none.
    int32_t layerBit[32];
    // May exceed four: the layers past the fourth get no bit.
    int32_t excludedCount = 0;
};

void BuildLightLayerStencilMap(LightLayerStencilMap& map, int32_t excludedMask);
// The stencil value of the layer's bit, 0 when the layer has none.
uint8_t LayerStencilValue(const LightLayerStencilMap& map, int32_t layer);
// The bits of the layers the culling mask leaves out (all ones: none).
uint8_t ExcludedLayerBits(const LightLayerStencilMap& map, uint32_t cullingMask);
