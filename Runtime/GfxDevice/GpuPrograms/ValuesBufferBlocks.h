#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;

// Back ends walk a program's values buffer block by block. These bind the texture block (count, then
// 12-byte records) and the sampler block (count, then 8-byte entries) on the device in place, and return
// the address right after the block.
const uint8_t* ApplyTextureBlock(const uint8_t* block, GfxDevice& device, ShaderType stage);
const uint8_t* ApplyStageResourceBlock(const uint8_t* block, GfxDevice& device, ShaderType stage);
