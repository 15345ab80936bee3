/*
 * Gives the first four excluded layers, lowest number first, the stencil bits 3 down to 0, and
 * turns a layer or a whole culling mask into those bits.
 */
#include "Runtime/RenderLoops/Deferred/LightLayerStencilMap.h"

void BuildLightLayerStencilMap(LightLayerStencilMap& map, int32_t excludedMask)
{
    map.excludedMask = excludedMask;
    map.excludedCount = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        map.layerBit[layer] = -1;
        if ((uint32_t(excludedMask) & (1u << layer)) == 0)
            continue;
        // With layers 2 and 5 excluded, layer 2 gets bit 3 (stencil value 8) and layer 5 gets bit
        // 2 (value 4).
        if (map.excludedCount <= 3)
            map.layerBit[layer] = 3 - map.excludedCount;
        ++map.excludedCount;
    }
}

uint8_t LayerStencilValue(const LightLayerStencilMap& map, int32_t layer)
{
    if (layer < 0 || layer >= 32 || map.layerBit[layer] < 0)
        return 0;
    return uint8_t(1u << map.layerBit[layer]);
}

uint8_t ExcludedLayerBits(const LightLayerStencilMap& map, uint32_t cullingMask)
{
    uint8_t bits = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0)
            bits |= LayerStencilValue(map, layer);
    return bits;
}
