#pragma once

#include <cstdint>

class Texture2D;

// The kinds of run-time texture in which GI output and GI debug data are shown.
enum GITextureType : int32_t
{
    kGITextureCharting = 0,
    kGITextureAlbedo = 1,
    kGITextureEmissive = 2,
    kGITextureIrradiance = 3,
    kGITextureDirectionality = 4,
    kGITextureBaked = 5,
    kGITextureBakedDirectional = 6,
    kGITextureInputWorkspace = 7,
    kGITextureUnhandled = 8,
    kGITextureBakedAlbedo = 9,
    kGITextureBakedEmissive = 10,
    kGITextureBakedCharting = 11,
    kGITextureBakedTexelValidity = 12,
};

// A new hidden texture of the size, zero-filled and uploaded, named and formatted for the type. The
// caller owns it (an engine object: destroyed through the object system). Main thread only.
Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t type);
