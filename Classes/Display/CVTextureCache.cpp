/*
 * Wraps the CoreVideo texture caches of Metal and OpenGL ES behind untyped pointers. Each call
 * asks for the selected API again and casts accordingly, so the selection must not change while a
 * cache or texture lives. A cache is made first, textures are made from it and a pixel buffer, and
 * the getters then give the API's own texture. The release function takes all three objects off a
 * display surface.
 */
#include "Classes/Display/CVTextureCache.h"

#include "Classes/Display/DisplayManager.h"
#include "Classes/Display/DisplaySurface.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/LifeCycle/RenderingAPIChoice.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#ifndef GL_GLES_PROTOTYPES
// Only constants are used from the GL headers, so their function prototypes are left out.
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

namespace
{
constexpr int kApiMetal = 4;

bool OnMetal()
{
    return PlimoSelectedRenderingAPI() == kApiMetal;
}

// Prefers the real device and falls back to the other one when there is none. The renderer check
// must come before the cast, which is valid for a Metal device only.
mtl::Device* ProcessMetalDevice()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
        device = GetUncheckedGfxDevice();
    if (device == nullptr || device->GetRenderer() != kGfxRendererMetal)
        return nullptr;
    return static_cast<GfxDeviceMetal*>(device)->GetMetalDevice();
}
} // namespace

void* CreateCVTextureCache()
{
    cv::Status status = cv::kStatusSuccess;
    void* cache = nullptr;
    if (OnMetal())
    {
        // A typed pointer is needed for the call's out parameter and is then widened to void*; the
        // GL branch does the same.
        cv::MetalTextureCache* metal = nullptr;
        status = cv::MetalTextureCacheCreate(ProcessMetalDevice(), &metal);
        cache = metal;
    }
    else
    {
        cv::GLTextureCache* gl = nullptr;
        status = cv::GLTextureCacheCreate(MainDisplayGLESContext(), &gl);
        cache = gl;
    }
    if (status != cv::kStatusSuccess)
    {
        ConsolePrintf("Error at CVOpenGLESTextureCacheCreate: %d", status);
        return nullptr;
    }
    return cache;
}

void FlushCVTextureCache(void* cache)
{
    if (cache == nullptr)
        return;
    // Nothing in the pointer tells which cache it is; the cast holds only under the API that was
    // selected when it was created.
    if (OnMetal())
        static_cast<cv::MetalTextureCache*>(cache)->flush();
    else
        static_cast<cv::GLTextureCache*>(cache)->flush();
}

void* CreateTextureFromCVTextureCache(void* cache, void* image, size_t width, size_t height)
{
    cv::Status status = cv::kStatusSuccess;
    void* texture = nullptr;
    const cv::PixelBuffer* buffer = static_cast<const cv::PixelBuffer*>(image);
    if (OnMetal())
    {
        cv::MetalTexture* metal = nullptr;
        // BGRA8Unorm matches the 32BGRA buffers made by CreatePixelBufferForCVTextureCache, so an
        // image from elsewhere needs that layout too. The 0 is the plane index.
        status = cv::MetalTextureCacheCreateTextureFromImage(static_cast<cv::MetalTextureCache*>(cache), buffer,
                                                             mtl::kPixelFormatBGRA8Unorm, width, height, 0, &metal);
        texture = metal;
    }
    else
    {
        cv::GLTexture* gl = nullptr;
        // The texture is RGBA while its data is described as BGRA bytes, the pixel buffer's order.
        status = cv::GLTextureCacheCreateTextureFromImage(static_cast<cv::GLTextureCache*>(cache), buffer,
                                                          GL_TEXTURE_2D, GL_RGBA, int32_t(width), int32_t(height),
                                                          GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &gl);
        texture = gl;
    }
    if (status != cv::kStatusSuccess)
    {
        ConsolePrintf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", status);
        return nullptr;
    }
    return texture;
}

unsigned GetGLTextureFromCVTextureCache(void* texture)
{
    PlatformAssert(!OnMetal(), "PlimoSelectedRenderingAPI() != apiMetal");
    // A null texture gives name 0, which in OpenGL ES is no texture object.
    return texture != nullptr ? static_cast<cv::GLTexture*>(texture)->name() : 0;
}

void* GetMetalTextureFromCVTextureCache(void* texture)
{
    PlatformAssert(OnMetal(), "PlimoSelectedRenderingAPI() == apiMetal");
    return texture != nullptr ? static_cast<cv::MetalTexture*>(texture)->texture() : nullptr;
}

uintptr_t GetTextureFromCVTextureCache(void* texture)
{
    // The selection is tested here first, so the assertion of the getter called holds.
    return OnMetal() ? reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture))
                     : GetGLTextureFromCVTextureCache(texture);
}

void* CreatePixelBufferForCVTextureCache(size_t width, size_t height)
{
    cv::PixelBufferAttributes attributes;
    // Exactly one of the two compatibility flags is true, following the selected API.
    attributes.metalCompatible = OnMetal();
    attributes.openGLESCompatible = !OnMetal();
    attributes.ioSurfaceProperties = true;
    cv::PixelBuffer* buffer = nullptr;
    // The status is not looked at; a failed creation shows as the buffer staying null.
    cv::PixelBufferCreate(width, height, cv::kPixelFormat32BGRA, attributes, &buffer);
    return buffer;
}

void* CreateReadableRTFromCVTextureCache(void* cache, size_t width, size_t height, void** pixelBuffer)
{
    void* buffer = CreatePixelBufferForCVTextureCache(width, height);
    *pixelBuffer = buffer;
    // pixelBuffer has been set by now, so when the texture comes back null the caller still has
    // the buffer to release.
    return CreateTextureFromCVTextureCache(cache, buffer, width, height);
}

void ReleaseCVTextureCacheObjects(PlimoDisplaySurfaceBase& surface)
{
    // The texture goes first, then the buffer it was made from, and the cache last. Each pointer
    // is cleared at once, so the surface does not keep a released object.
    for (void** object : {&surface.cvTextureCacheTexture, &surface.targetPixelBuffer, &surface.cvTextureCache})
    {
        mtl::Release(static_cast<mtl::Object*>(*object));
        *object = nullptr;
    }
}
