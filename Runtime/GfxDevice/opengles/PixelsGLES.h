#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDeviceGLES;
struct ImageReference;
struct RenderSurfaceGLES;

// Moving pixels between render targets, textures and memory on the OpenGL ES device: resolves of
// multisampled surfaces, grabs of the current target into a texture and read-back into images. The
// device's operations validate and lead here.

// Whether reading the surface needs a resolve first: multisampled render targets exist, multisampled
// render-to-texture does not, and either the source is multisampled or framebuffer blits exist and the
// two formats differ in being float.
bool NeedsResolveGLES(GfxDeviceGLES& device, const RenderSurfaceGLES& source,
                      GraphicsFormat destinationFormat);
// Resolves the current target's attachment of the source into the destination surface's framebuffer, then
// binds the current target again.
void ResolveSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& destination, RenderSurfaceGLES& source);
// The current target's colour 0 copied into mip 0 of the destination's texture at (0, 0).
void GrabIntoTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES& destination, int x, int y, int width,
                         int height);
// A rectangle of the current target into the image at (destinationX, destinationY), converted to the
// image's format. A rectangle that does not fit the image is refused with an error (false).
bool ReadbackImageGLES(GfxDeviceGLES& device, ImageReference& image, int x, int y, int width, int height,
                       int destinationX, int destinationY);
void ResolveDepthIntoTextureGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface);
