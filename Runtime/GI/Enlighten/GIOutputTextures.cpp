/*
 * Builds the two objects through which the kit reaches a block of output pixels: an updater that
 * holds the pixel pointer, row pitch and format, and a texture that owns the updater. Both are
 * constructed in place in memory from the kit's allocator, so Release runs the destructor by hand
 * and returns the memory the same way. The pixels are only pointed at and never freed here.
 */
#include "Runtime/GI/Enlighten/GIOutputTextures.h"

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/Core/Math/ColorUtility.h"

#include <new>

PlimoGPUTextureUpdater* PlimoGPUTextureUpdater::Create(int32_t kind, bool rgb9e5, int32_t rowPitch, int32_t width,
                                                       int32_t height, void* data)
{
    void* room = GEO_ALLOC(sizeof(PlimoGPUTextureUpdater), 8, "PlimoGPUTextureUpdater");
    if (room == nullptr)
        return nullptr;
    auto* updater = new (room) PlimoGPUTextureUpdater();
    // Both conditions are needed for RGB9e5: kind 1 stays RGBM even when rgb9e5 is set.
    updater->m_Format = kind == Enlighten::kOutputIrradiance && rgb9e5 ? Enlighten::kOutputFormatRGB9E5
                                                                       : Enlighten::kOutputFormatRGBM;
    updater->m_RowPitch = rowPitch;
    updater->m_Width = width;
    updater->m_Height = height;
    updater->m_Data = data;
    updater->m_ColorSpace = GetActiveColorSpace();
    updater->m_Kind = kind;
    return updater;
}

void PlimoGPUTextureUpdater::Release()
{
    this->~PlimoGPUTextureUpdater();
    GEO_FREE(this, "PlimoGPUTextureUpdater this");
}

PlimoGPUTexture* PlimoGPUTexture::Create(PlimoGPUTextureUpdater* updater)
{
    void* room = GEO_ALLOC(sizeof(PlimoGPUTexture), 8, "PlimoGPUTexture");
    if (room == nullptr)
    {
        // The updater was handed over on entry, so a failure has to release it here or it would
        // leak.
        if (updater != nullptr)
            updater->Release();
        return nullptr;
    }
    auto* texture = new (room) PlimoGPUTexture();
    texture->m_Updater = updater;
    return texture;
}

void PlimoGPUTexture::Release()
{
    if (m_Updater != nullptr)
        m_Updater->Release();
    m_Updater = nullptr;
    this->~PlimoGPUTexture();
    GEO_FREE(this, "PlimoGPUTexture this");
}
