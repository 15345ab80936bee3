#pragma once

#include <atomic>
#include <cstdint>

// The three textures of one system atlas (irradiance, directionality, RGBX), shared by every system laid
// out in it. The kit's threads set the upload and valid flags after writing the pixels; the main thread
// clears the upload flags before uploading.
struct GIAtlasTextureSet
{
    static constexpr int kTextureCount = 3;

    int32_t textureIDs[kTextureCount] = {0, 0, 0};
    std::atomic<uint8_t> uploadFlags[kTextureCount] = {0, 0, 0};
    std::atomic<uint8_t> validFlags[kTextureCount] = {0, 0, 0};
    // Two per system that writes into the atlas; changed from any thread.
    std::atomic<int32_t> userCount{1};
    std::atomic<int32_t> pendingCount{1};

    GIAtlasTextureSet() { pendingCount.fetch_sub(1, std::memory_order_acq_rel); }
};
static_assert(sizeof(GIAtlasTextureSet) == 28);
