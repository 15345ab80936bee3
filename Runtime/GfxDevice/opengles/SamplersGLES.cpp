/*
 * Translates the engine's filter, wrap, comparison and swizzle numbers into GL parameters, either
 * on the currently bound texture or on a separate sampler object. Both routes share the same
 * clamping helpers and translation tables, so an out-of-range setting becomes a valid GL value
 * instead of reading past a table. Settings that depend on a device capability are skipped or
 * replaced when the caps say it is missing.
 */
#include "Runtime/GfxDevice/opengles/SamplersGLES.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <algorithm>

// A desktop parameter the OpenGL ES headers lack.
#ifndef GL_TEXTURE_LOD_BIAS
#define GL_TEXTURE_LOD_BIAS 0x8501
#endif

namespace
{
// Mirror-once falls back to mirrored repeat where the driver lacks it; out-of-range modes repeat.
uint32_t WrapMode(const GraphicsCaps& caps, int mode)
{
    // This must come before the table lookup, so that the replacement is what gets translated:
    // without mirror-once, mode 3 is looked up as 2.
    if (mode == 3 && !caps.hasMirrorOnce)
        mode = 2;
    return mode >= 0 && mode < 4 ? kWrapModeGLES[mode] : GL_REPEAT;
}

// Keeps the index inside the three-entry filter tables: -1 becomes 0 and 7 becomes 2.
int FilterIndex(int filter)
{
    return std::clamp(filter, 0, 2);
}

int SwizzleIndex(int source)
{
    return std::clamp(source, 0, 5);
}
} // namespace

void ApplySamplerParameters(CallLayerGLES& layer, uint32_t target, const GfxTextureParams& params, int srgbDecode)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    EntryPointsGLES& gl = layer.GL();
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, WrapMode(caps, params.wrapU));
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, WrapMode(caps, params.wrapV));
    // The R coordinate exists for volume textures, so without them the parameter is not sent.
    if (caps.has3DTextures)
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_R, WrapMode(caps, params.wrapW));

    const int filter = FilterIndex(params.filterMode);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, kMagFilterGLES[filter]);
    // A minifying filter that reads mipmaps makes a texture without a full chain incomplete in GL,
    // so the mipmap column is used just when the texture has mips.
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                       params.hasMipMaps ? kMinFilterMipmapGLES[filter] : kMinFilterGLES[filter]);

    // A level of 0 leaves the texture's anisotropy untouched; higher levels are capped, so 16 on a
    // device with a limit of 8 sends 8.
    if (params.anisoLevel > 0 && caps.hasAnisoFilter)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(params.anisoLevel, caps.maxAnisoLevel));
    // OpenGL ES has no bias parameter on textures (its shaders take the bias): only desktop GL gets it.
    if (caps.hasMipLevelBias && !IsContextLevelES(layer.Level()))
        gl.glTexParameterf(target, GL_TEXTURE_LOD_BIAS, params.mipBias);

    // Mode 1 turns comparison off and mode 0 turns it on; other values keep whatever the texture
    // already has, which the surface storage code relies on when it passes 2.
    if (caps.hasShadowSamplers)
    {
        if (params.compareMode == 1)
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        else if (params.compareMode == 0)
        {
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
    }
    // Any non-zero srgbDecode selects the second table entry, so callers need not pass exactly 1.
    if (caps.gles.hasSRGBDecode)
        gl.glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, kSRGBDecodeGLES[srgbDecode != 0 ? 1 : 0]);
}

// Sets the four channels one by one, since OpenGL ES lacks the combined RGBA swizzle parameter of
// desktop GL. Sources outside 0 to 5 are clamped.
void SetTextureSwizzle(CallLayerGLES& layer, uint32_t target, int r, int g, int b, int a)
{
    EntryPointsGLES& gl = layer.GL();
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, kTextureSwizzleGLES[SwizzleIndex(r)]);
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, kTextureSwizzleGLES[SwizzleIndex(g)]);
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, kTextureSwizzleGLES[SwizzleIndex(b)]);
    gl.glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, kTextureSwizzleGLES[SwizzleIndex(a)]);
}

// While a sampler object is bound to a unit, its state overrides that of the texture there. Unlike
// ApplySamplerParameters, this sets no comparison, bias or sRGB decode, which keep GL's defaults.
uint32_t CreateSampler(CallLayerGLES& layer, int filter, int wrapU, int wrapV, int wrapW, int anisotropy)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    EntryPointsGLES& gl = layer.GL();
    GLuint sampler = 0;
    gl.glGenSamplers(1, &sampler);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, WrapMode(caps, wrapU));
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, WrapMode(caps, wrapV));
    if (caps.has3DTextures)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, WrapMode(caps, wrapW));
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, kMagFilterGLES[FilterIndex(filter)]);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, kMinFilterGLES[FilterIndex(filter)]);
    if (anisotropy > 0 && caps.hasAnisoFilter)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisoLevel));
    return sampler;
}

void DeleteSampler(CallLayerGLES& layer, uint32_t& sampler)
{
    // The invalid marker is not a name GL gave out, so it is never passed on; this also makes a
    // second delete do nothing.
    if (sampler != 0 && sampler != kInvalidNameGLES)
        layer.GL().glDeleteSamplers(1, &sampler);
    sampler = kInvalidNameGLES;
}
