#pragma once

#include "Platform/Metal/MetalTypes.h"
#include "Runtime/Images/TextureFormat.h"

// Translations between the engine's texture and render-texture formats and Metal pixel formats.

struct MetalTextureFormatInfo
{
    mtl::PixelFormat pixelFormat; // 0: no Metal format
    TextureFormat uploadFormat;   // what the texels are converted to before upload
};
MetalTextureFormatInfo MetalPixelFormatForTextureFormat(TextureFormat format, bool sRGB);
// Render-texture formats 0-25; 0 for those Metal makes through the depth path or not at all.
mtl::PixelFormat MetalPixelFormatForRenderTextureFormat(RenderTextureFormat format, bool sRGB);
// The depth texture of a surface with depth, and the separate stencil texture of depth format 2.
mtl::PixelFormat MetalDepthPixelFormat(int depthFormat);
mtl::PixelFormat MetalStencilPixelFormat(int depthFormat);
// The engine format a pixel format reads back as.
TextureFormat ReadbackTextureFormatForPixelFormat(mtl::PixelFormat format);
int MetalPixelFormatBlockWidth(mtl::PixelFormat format);
bool IsUncompressedColorPixelFormat(mtl::PixelFormat format);
