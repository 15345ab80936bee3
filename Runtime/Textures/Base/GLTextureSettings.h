#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;

enum TextureFilterMode : int32_t
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2,
};

enum TextureWrapMode : int32_t
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
    kTexWrapMirror = 2,
    kTexWrapMirrorOnce = 3,
};

// The sampler settings of a texture, and their translation into the device's sampler state.
struct GLTextureSettings
{
    int32_t m_FilterMode = kTexFilterBilinear;
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    int32_t m_WrapU = kTexWrapRepeat;
    int32_t m_WrapV = kTexWrapRepeat;
    int32_t m_WrapW = kTexWrapRepeat;

    void Reset() { *this = GLTextureSettings(); }
    // Clamps values read from files: filter to 0..2, wraps to 0..3.
    void CheckConsistency();
    // The sampler state this texture gets on the device, after the device's limits and the global
    // anisotropy limits.
    GfxTextureParams MakeSamplerState(TextureDimension dimension, bool hasMipMap, int32_t colorSpace,
                                      int32_t shadowMode, bool npot) const;
    void Apply(GfxDevice& device, TextureID texture, TextureDimension dimension, bool hasMipMap,
               int32_t colorSpace, int32_t shadowMode, bool npot) const;
};

// The process-wide anisotropy limits the sampler states are clamped to.
int32_t GetUserMinAniso();
int32_t GetUserMaxAniso();
// Stores both, then reports a minimum below 1 or a maximum above 16; the values stay stored.
void StoreGlobalAnisoLimits(int32_t minimum, int32_t maximum);
