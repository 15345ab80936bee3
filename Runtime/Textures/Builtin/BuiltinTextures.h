#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

class Texture2D;
class Cubemap;

// The small textures the engine makes at start: neutral defaults for texture properties without a
// texture, the lookup tables of the built-in shaders and the LOD dither masks. Main thread only.
void GenerateBuiltinTextures();
// Writes the device's built-in texture slots from the generated textures.
void SetBuiltinShaderTextures();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Cubemap* GetBlackCubeTexture();
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
TextureID GetDefaultTextureID(int dimension);
const ShaderPropertySheet::TexEnv* GetDefaultTexEnv(int dimension);

// A small texture made from code for an engine system: every pixel of level 0 filled by the function,
// no mip maps, then uploaded. Hidden and not saved.
typedef void (*BuiltinTexturePixelFunction)(uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height);
Texture2D* CreateBuiltinTexture(const char* name, int32_t width, int32_t height, TextureFormat format,
                                BuiltinTexturePixelFunction fill);

// The table's textures by name order, for tests and tools: null before generation or when not made.
Texture2D* GetBuiltinTexture2D(const char* name);

// Destroys the generated textures and restores the start state, for a device restart and for tests.
void CleanupBuiltinTextures();

// The lighting code's attenuation curve (of squared distance over squared range) that "PlimoAttenuation"
// samples when it is generated; without one the table is 0. The textures sit below the lighting, so the
// lighting hands its curve down rather than the textures keeping a copy.
typedef float (*LightAttenuationCurve)(float sqrDistanceOverSqrRange);
void SetLightAttenuationCurve(LightAttenuationCurve curve);
