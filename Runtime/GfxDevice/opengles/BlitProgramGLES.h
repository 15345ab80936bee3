#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"

#include <cstdint>

class CallLayerGLES;
class GfxDeviceGLES;
struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;

// Alpha of the blitted colour: forced to 1, or kept from the texture.
enum BlitAlphaModeGLES
{
    kBlitAlphaOpaque = 0,
    kBlitAlphaKeep = 1,
};

// Draws a texture onto the current render target with one full-screen triangle and a small program
// built from source on first use: presentation (sRGB conversion, opaque alpha), copies between render
// surfaces (alpha kept) and region blits. Its GL objects live until released.
struct BlitProgramGLES
{
    uint32_t program = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    int32_t textureLocation = 0;
    int32_t uvOffsetAndScaleLocation = 0;
    const DeviceDepthState* depthState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
    const DeviceBlendState* blendState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
};

// The GLSL of the program at a context level.
void MakeBlitShaderSources(GLContextLevel level, BlitAlphaModeGLES alphaMode, bool linearToSRGB,
                           core::string& vertex, core::string& fragment);

// Builds the GL objects when there are none yet; later calls change nothing, so the first call's modes
// stay. The compile and link status are not read: a failed program draws nothing visible. Answers whether
// the program has a name.
bool InitBlitProgram(GfxDeviceGLES& device, BlitProgramGLES& blit, BlitAlphaModeGLES alphaMode,
                     bool linearToSRGB);
void ReleaseBlitProgram(CallLayerGLES& layer, BlitProgramGLES& blit);

// The texture's coordinates are vertex (0..1) × scale + offset; an id without a GL record draws texture 0.
void DrawBlit(BlitProgramGLES& blit, GfxDeviceGLES& device, TextureID texture,
              const float uvOffsetAndScale[4]);
void DrawBlitFull(BlitProgramGLES& blit, GfxDeviceGLES& device, TextureID texture);
// The source rectangle of a sourceWidth × sourceHeight texture into the destination rectangle, with the
// scissor off; the viewport and scissor are as before afterwards.
void DrawBlitRegion(BlitProgramGLES& blit, GfxDeviceGLES& device, int sourceWidth, int sourceHeight,
                    TextureID texture, const RectInt& source, const RectInt& destination);
