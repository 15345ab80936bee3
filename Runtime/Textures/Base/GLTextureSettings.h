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

    static const char* GetTypeString() { return "GLTextureSettings"; }
    // Version 1 stored one wrap mode for every axis; reading it sets all three.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            int32_t wrapMode = m_WrapU;
            transfer.Transfer(wrapMode, "m_WrapMode");
            m_WrapU = m_WrapV = m_WrapW = wrapMode;
            return;
        }
        transfer.Transfer(m_WrapU, "m_WrapU");
        transfer.Transfer(m_WrapV, "m_WrapV");
        transfer.Transfer(m_WrapW, "m_WrapW");
    }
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
