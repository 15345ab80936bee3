#pragma once

#include <cstdint>

class BillboardRenderData;
struct WindModel;

// A billboard renderer's asset and the settings its tree renderers copy.
struct TreeBillboardRendererInfo
{
    int32_t asset = 0;
    int32_t shadowCastingMode = 1;
    bool receiveShadows = true;
    int32_t lightProbeUsage = 0;
};

// Billboard renderers, billboard assets and wind assets are no engine components yet: whoever provides
// them answers for them here. Any entry may be null, which answers "none".
struct TreeComponentLookups
{
    // True, with its info, when the object is a billboard renderer.
    bool (*billboardRenderer)(int32_t renderer, TreeBillboardRendererInfo& info) = nullptr;
    // The shared data and material of a billboard asset; false when it does not resolve.
    bool (*billboardAsset)(int32_t asset, BillboardRenderData*& data, int32_t& material) = nullptr;
    // The wind asset reference held by a component beside the renderer: true for a holder (its reference
    // may be 0), false when no component holds one.
    bool (*windAssetHolder)(int32_t renderer, int32_t& asset) = nullptr;
    // The wind model inside a wind asset; null when it does not resolve.
    const WindModel* (*windModel)(int32_t asset) = nullptr;
};

// Null restores the empty lookups. The record stays the caller's.
void SetTreeComponentLookups(const TreeComponentLookups* lookups);
const TreeComponentLookups& GetTreeComponentLookups();
