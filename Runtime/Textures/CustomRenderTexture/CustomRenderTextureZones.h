#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>

// The update zones of a material-driven render texture and what its zone draws are fed: centres, sizes
// with rotations, primitive IDs and the batches of at most 16 zones drawn with one pass.

struct CustomRenderTextureUpdateZone
{
    float centerX = 0.5f, centerY = 0.5f, centerZ = 0.5f;
    float sizeX = 1.0f, sizeY = 1.0f, sizeZ = 1.0f;
    float rotation = 0.0f;
    // -1: the texture's shader pass.
    int32_t pass = -1;
    uint8_t needsSwap = 0;
};

struct CustomRenderTextureZoneBatch
{
    int32_t pass;
    int32_t zoneCount;
    uint8_t needsSwap;
};

struct CustomRenderTextureZoneData
{
    dynamic_array<Vector4f> centers{kMemTexture};
    dynamic_array<Vector4f> sizesAndRotations{kMemTexture};
    dynamic_array<uint32_t> primitiveIDs{kMemTexture};
    dynamic_array<CustomRenderTextureZoneBatch> batches{kMemTexture};
};

struct CustomRenderTextureZoneSpace
{
    // Pixels when true, else normalised 0..1.
    bool pixels = false;
    bool wrap = false;
    int32_t width = 1, height = 1, depth = 1;
    int32_t shaderPass = 0;
};

inline constexpr int kMaxZonesPerBatch = 16;

// Rebuilds the derived arrays from the zones; no zones give one zone covering the whole texture.
void RebuildCustomRenderTextureZones(const CustomRenderTextureUpdateZone* zones, size_t count,
                                     const CustomRenderTextureZoneSpace& space,
                                     CustomRenderTextureZoneData& data);

// Whether a texture is updated this frame: a periodic one only once its accumulated time has reached the
// period. An update starts the count again.
bool TickCustomRenderTexturePeriod(bool periodic, float period, float& accumulated);

// The update order of textures that read one another: each after every texture it depends on, directly
// or not; those without dependencies first, the rest in their given order. dependencies[i] lists the
// indices texture i reads. Textures caught in a cycle keep their given order at the end.
void SortCustomRenderTexturesByDependency(const dynamic_array<dynamic_array<int32_t>>& dependencies,
                                          dynamic_array<int32_t>& order);
