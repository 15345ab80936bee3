#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Images/GraphicsFormat.h"

#include <cstdint>

// The device's record of one engine texture's GL object, kept in the texture-id map by id. The depth is
// the layer count for arrays (cube arrays count faces) and 6 for cube maps.
struct TextureRecordGLES
{
    uint32_t name;
    uint32_t target;
    GraphicsFormat format;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t mipCount;
    // When the GPU last wrote the texture, for the barrier tracking.
    uint64_t writeSerial;
};

// Looks the id up under the map's reader lock; null when there is no record.
TextureRecordGLES* FindTextureRecordGLES(TextureID texture);
// The id's record, made when missing: GL name 0, GL_TEXTURE_2D, RGBA8, 1 × 1 × 1, one mip.
TextureRecordGLES* FindOrCreateTextureRecordGLES(TextureID texture);
// Takes the record out of the map and frees it; its GL name is left to the caller.
void ForgetTextureRecordGLES(TextureID texture);
