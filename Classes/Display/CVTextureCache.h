#pragma once

#include <cstddef>
#include <cstdint>

struct PlimoDisplaySurfaceBase;

// Textures of either rendering API made from pixel buffers through a texture cache: the selected API
// decides which. Caches, textures and pixel buffers are opaque here; each is released by its owner.

// A new cache: Metal's for the process's Metal device, else OpenGL ES's for the main display's context.
// Null, with the error printed, on failure.
void* CreateCVTextureCache();
void FlushCVTextureCache(void* cache);
// A texture of the image's first plane; null, with the error printed, on failure.
void* CreateTextureFromCVTextureCache(void* cache, void* image, size_t width, size_t height);
// The GL texture name (not on Metal) and the Metal texture (on Metal only): a wrong API is a contract
// failure.
unsigned GetGLTextureFromCVTextureCache(void* texture);
void* GetMetalTextureFromCVTextureCache(void* texture);
// The Metal texture on Metal, else the GL name.
uintptr_t GetTextureFromCVTextureCache(void* texture);
// A 32-bit BGRA pixel buffer of the size that the selected API can make textures of; null on failure.
void* CreatePixelBufferForCVTextureCache(size_t width, size_t height);
// A pixel buffer (through pixelBuffer) and its texture.
void* CreateReadableRTFromCVTextureCache(void* cache, size_t width, size_t height, void** pixelBuffer);
// Releases the surface's texture-cache texture, pixel buffer and cache, and clears the three.
void ReleaseCVTextureCacheObjects(PlimoDisplaySurfaceBase& surface);
