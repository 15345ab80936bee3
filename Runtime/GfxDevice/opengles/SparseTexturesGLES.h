#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Images/GraphicsFormat.h"

#include <cstddef>
#include <cstdint>

class CallLayerGLES;

// What the device keeps of one sparse (partially resident) 2-D texture. Levels from sparseLevels on form
// the mip tail, committed once at creation.
struct SparseTextureGLES
{
    int32_t width;
    int32_t height;
    int32_t tileWidth;
    int32_t tileHeight;
    int32_t sparseLevels;
    GraphicsFormat format;
};

// Makes the id's texture sparse and answers its tile size as (tile height << 32) | tile width; 1 × 1, with
// no entry kept, when the size is not a multiple of the driver's page size.
uint64_t CreateSparseTextureGLES(CallLayerGLES& layer, TextureID texture, int width, int height,
                                 GraphicsFormat format, int mipCount);
// Commits the tile's page and fills it from data; null data gives the page back. Levels of the mip tail
// are only filled. A tile whose bytes exceed dataSize is refused with an error.
void UploadSparseTextureTileGLES(CallLayerGLES& layer, TextureID texture, int tileX, int tileY, int mip,
                                 const uint8_t* data, size_t dataSize);
// The device's texture deletion drops the entry of every texture it deletes.
void ForgetSparseTexture(TextureID texture);
const SparseTextureGLES* FindSparseTextureGLES(TextureID texture);
