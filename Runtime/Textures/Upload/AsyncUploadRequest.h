#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/AtomicNode.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class Texture;

// One image chain in staging memory: image i, mip m starts at data + i x bytesPerImage + the chain size
// of the first m levels.
struct UploadImageDescriptor
{
    uint8_t* data = nullptr;
    uint64_t bytesPerImage = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t imageCount = 0;
    uint32_t format = 0;
    uint32_t mipCount = 0;
};

// Bits of AsyncUploadRequest::packedSettings.
enum AsyncUploadPackedShifts : uint32_t
{
    kUploadPackedMipCountShift = 0,
    kUploadPackedAnisoShift = 8,
    kUploadPackedDimensionShift = 14,
    kUploadPackedUsageShift = 18,
    kUploadPackedFilterShift = 22,
    kUploadPackedWrapUShift = 25,
    kUploadPackedWrapVShift = 27,
    kUploadPackedWrapWShift = 29,
};

// Bits of AsyncUploadRequest::flags.
enum AsyncUploadFlags : uint8_t
{
    kUploadFlagColorSpaceMask = 0x3,
    kUploadFlagBuildDerivedImages = 0x4,
    kUploadFlagUploadUnscaled = 0x8,
    kUploadFlagHasMipMaps = 0x10,
};

// One streamed upload, pooled and reused. The generation moves on each time the request finishes, which
// is how a texture's (request, generation) handle learns it is complete.
struct AsyncUploadRequest : AtomicNode
{
    TextureID textureID = 0;
    TextureID unscaledTextureID = 0;
    uint64_t imageBytes = 0;
    uint64_t faceBytes = 0;
    uint64_t layerBytes = 0;
    uint32_t imageCount = 0;
    uint32_t cubemapCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t layerCount = 0;
    int32_t dataWidth = 0;
    int32_t dataHeight = 0;
    uint32_t uploadFlags = 0;
    float mipBias = 0.0f;
    uint32_t textureFormat = 0;
    uint32_t packedSettings = 0;
    uint8_t flags = 0;
    uint8_t* stagingData = nullptr;
    UploadImageDescriptor unscaledImage;
    UploadImageDescriptor scaledImage;
    Texture* texture = nullptr;
    uint64_t fileOffset = 0;
    uint32_t generation = 1;
    uint32_t stagingBytes = 0;
    uint32_t count = 0;
    JobDoneFence jobFence;
    core::string filePath;
    core::string textureName;
    uint8_t jobScheduled = 0;
    // Staging bytes of later requests whose reads failed, released with this one's so that the ring is
    // always released in the order it was allocated.
    uint32_t deferredStagingBytes = 0;

    uint32_t GetMipCount() const { return packedSettings & 0xff; }
    uint32_t GetDimension() const { return (packedSettings >> kUploadPackedDimensionShift) & 0xf; }
    uint32_t GetUsageMode() const { return (packedSettings >> kUploadPackedUsageShift) & 0xf; }
    uint32_t GetColorSpace() const { return flags & kUploadFlagColorSpaceMask; }
    uint32_t GetGeneration() const { return __atomic_load_n(&generation, __ATOMIC_ACQUIRE); }
};

// What a texture keeps of its queued upload.
struct AsyncUploadHandle
{
    AsyncUploadRequest* request = nullptr;
    uint32_t generation = 0;
};
