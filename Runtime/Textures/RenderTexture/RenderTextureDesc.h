#pragma once

#include <cstdint>

// Flag bits of a render texture's description.
enum RenderTextureFlags : uint32_t
{
    kRTFlagMipMap = 1u << 0,
    kRTFlagGenerateMips = 1u << 1,
    kRTFlagSRGB = 1u << 2,
    kRTFlagNoAniso = 1u << 3,
    kRTFlagRandomWrite = 1u << 4,
    kRTFlagCreatedFromPool = 1u << 5,
    kRTFlagDepthOption = 1u << 6,
    kRTFlagAllowVerticalFlip = 1u << 7,
    kRTFlagNoResolve = 1u << 8,
};

// Memoryless bits: the surfaces that live only on the GPU tile.
enum RenderTextureMemoryless : int32_t
{
    kRTMemorylessColor = 1,
    kRTMemorylessDepth = 2,
    kRTMemorylessMSAA = 4,
};

// What a render texture is made from; frozen once its surfaces exist.
struct RenderTextureDesc
{
    int32_t width = 256;
    int32_t height = 256;
    int32_t antiAliasing = 1;
    int32_t volumeDepth = 1;
    int32_t colorFormat = 0;
    int32_t depthFormat = 2;
    int32_t dimension = 2;
    int32_t shadowSamplingMode = 2;
    int32_t stereoUsage = 0;
    uint32_t flags = kRTFlagGenerateMips | kRTFlagAllowVerticalFlip;
    int32_t memorylessMode = 0;
};
