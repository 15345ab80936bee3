#include "Runtime/Images/Decompression/ASTCDecoder.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <astcenc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace
{
// One decompress-only context per footprint, made on first use. The library's context keeps per-image
// progress, so decodes on one context take its lock.
struct FootprintContext
{
    std::mutex lock;
    astcenc_context* context = nullptr;
    bool made = false;
    // Set once the context is made (or failed): later decodes skip the creation lock.
    std::atomic<bool> ready{false};
};

const int32_t kFootprints[] = {4, 5, 6, 8, 10, 12};
FootprintContext g_Contexts[6];
std::mutex g_CreateLock;

FootprintContext* GetContext(int32_t blockSide)
{
    const int32_t* found = std::find(std::begin(kFootprints), std::end(kFootprints), blockSide);
    if (found == std::end(kFootprints))
        return nullptr;
    FootprintContext& slot = g_Contexts[found - std::begin(kFootprints)];
    if (slot.ready.load(std::memory_order_acquire))
        return slot.context != nullptr ? &slot : nullptr;
    std::lock_guard<std::mutex> guard(g_CreateLock);
    if (!slot.made)
    {
        slot.made = true;
        astcenc_config config;
        // The linear profile: the sRGB one differs by one on some blocks, and the callers want the
        // stored values as the device's linear formats return them.
        astcenc_error error = astcenc_config_init(ASTCENC_PRF_LDR, static_cast<unsigned>(blockSide),
                                                  static_cast<unsigned>(blockSide), 1, ASTCENC_PRE_FASTEST,
                                                  ASTCENC_FLG_DECOMPRESS_ONLY, &config);
        if (error == ASTCENC_SUCCESS)
            error = astcenc_context_alloc(&config, 1, &slot.context);
        if (error != ASTCENC_SUCCESS)
        {
            ReportASTCDecoderError(__FILE__, __LINE__);
            slot.context = nullptr;
        }
        slot.ready.store(true, std::memory_order_release);
    }
    return slot.context != nullptr ? &slot : nullptr;
}
} // namespace

void ReportASTCDecoderError(const char* file, int32_t line)
{
    ConsolePrintf("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}

bool DecodeASTCImage(uint8_t* dst, const uint8_t* src, size_t srcSize, int32_t width, int32_t height,
                     int32_t blockSide, int32_t dstWidth, int32_t dstHeight)
{
    if (dst == nullptr || src == nullptr || width <= 0 || height <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return false;
    FootprintContext* slot = GetContext(blockSide);
    if (slot == nullptr)
        return false;
    const size_t blocks = static_cast<size_t>((width + blockSide - 1) / blockSide) *
                          static_cast<size_t>((height + blockSide - 1) / blockSide);
    const size_t dataSize = blocks * 16;
    // A destination of the image's row length and at least its height is decoded into directly; else
    // through an image of its own. Short data is completed with zero blocks (which decode as an error
    // colour) in the same scratch block.
    const bool direct = dstWidth == width && dstHeight >= height;
    const size_t imageBytes = direct ? 0 : static_cast<size_t>(width) * height * 4;
    const size_t padding = srcSize < dataSize ? dataSize : 0;
    uint8_t* buffer = imageBytes + padding != 0
                          ? static_cast<uint8_t*>(AllocateWithLabel(imageBytes + padding, 16, kMemTempAlloc))
                          : nullptr;
    const uint8_t* data = src;
    if (padding != 0)
    {
        std::memcpy(buffer + imageBytes, src, srcSize);
        std::memset(buffer + imageBytes + srcSize, 0, dataSize - srcSize);
        data = buffer + imageBytes;
    }
    void* slices[1] = {direct ? dst : buffer};
    astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8,
                        slices};
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    astcenc_error error;
    {
        std::lock_guard<std::mutex> guard(slot->lock);
        error = astcenc_decompress_image(slot->context, data, dataSize, &image, &identity, 0);
        astcenc_decompress_reset(slot->context);
    }
    if (error != ASTCENC_SUCCESS)
    {
        ReportASTCDecoderError(__FILE__, __LINE__);
        if (direct)
            std::memset(dst, 0, static_cast<size_t>(width) * height * 4);
    }
    else if (!direct)
    {
        const size_t rowBytes = static_cast<size_t>(std::min(dstWidth, width)) * 4;
        const int32_t rows = std::min(dstHeight, height);
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * dstWidth * 4,
                        buffer + static_cast<size_t>(y) * width * 4, rowBytes);
    }
    FreeWithLabel(buffer, kMemTempAlloc);
    return error == ASTCENC_SUCCESS;
}
