/*
 * Binds the records of a values-buffer block straight from the buffer, without copying them first,
 * and returns where the next block starts, so a caller can chain the calls.
 */
#include "Runtime/GfxDevice/GpuPrograms/ValuesBufferBlocks.h"

#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstring>

namespace
{
uint32_t ReadCount(const uint8_t* block)
{
    uint32_t count;
    // Copying the bytes avoids requiring the block to be aligned for a 32-bit read.
    std::memcpy(&count, block, sizeof(count));
    return count;
}
} // namespace

const uint8_t* ApplyTextureBlock(const uint8_t* block, GfxDevice& device, ShaderType stage)
{
    const uint32_t count = ReadCount(block);
    const uint8_t* records = block + 4;
    // An empty block makes no device call but still advances past its count.
    if (count != 0)
        device.SetTextures(stage, static_cast<int>(count), reinterpret_cast<const GfxTextureParam*>(records));
    return records + sizeof(GfxTextureParam) * count;
}

const uint8_t* ApplyStageResourceBlock(const uint8_t* block, GfxDevice& device, ShaderType stage)
{
    const uint32_t count = ReadCount(block);
    const uint8_t* records = block + 4;
    if (count != 0)
        device.SetShaderStageResources(stage, static_cast<int>(count),
                                       reinterpret_cast<void* const*>(const_cast<uint8_t*>(records)));
    // Two entries end 20 bytes after the block's start: 4 for the count and 16 for the entries.
    return records + 8 * count;
}
