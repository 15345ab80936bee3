#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Images/TextureFormat.h"

#include <cstdint>

class GfxDevice;

// Levels the master texture limit drops from a width x height chain of mipCount levels: at most the
// limit and all but one level, never leaving level 0 below 8 texels on a side.
int32_t GetLevelsDroppedByLimit(int32_t width, int32_t height, int32_t mipCount, int32_t limit);

// Uploads one two-dimensional image (its first mipCount levels at data) after dropping levels for the
// master limit and the device's maximum size; the 1x1 fallback texel when no level fits.
void UploadTexture2DImage(GfxDevice& device, TextureID texture, const uint8_t* data, int32_t width,
                          int32_t height, TextureFormat format, int32_t mipCount, uint32_t uploadFlags,
                          TextureUsageMode usage, TextureColorSpace colorSpace, int32_t masterTextureLimit);
