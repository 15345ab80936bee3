#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;
class Shader;
class ShaderPropertySheet;
struct ColorRGBA;

// Clears the current target. A viewport smaller than the target is cleared by drawing where the device
// cannot clear part of a target itself, and every clear is drawn where the device asks for that.
void GraphicsHelperClear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil,
                         const ShaderPropertySheet* properties);
// Draws the clear shader's pass for the flags over the viewport; the shader when it drew, else null.
// Depth comes from the quad's own depth, not from a value.
Shader* DrawClearQuad(uint32_t clearFlags, const ColorRGBA& color, const ShaderPropertySheet* properties);

// A full-viewport quad of position and first texture coordinate in a dynamic vertex buffer chunk; with
// flipV the coordinates run from the top of uvRect down. False when the buffer has no room.
bool FillQuadChunk(GfxDevice& device, bool flipV, const float uvRect[4], DynamicVBOChunkHandle& chunk);
void DrawQuadChunk(GfxDevice& device, uint32_t shaderChannels, const DynamicVBOChunkHandle& chunk);

// Binds up to eight colour surfaces and a depth surface, passing on and then clearing each surface's
// pending load and store actions.
void SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colors,
                                  RenderSurfaceBase* depth, int mipLevel, int cubemapFace, int depthSlice,
                                  uint32_t flags);
