#pragma once

// Stands in for CoreVideo's pixel buffers and their texture caches: a pixel buffer is 32-bit BGRA memory,
// and a cache turns one into a texture of either rendering API. An OpenGL ES cache uploads the buffer's
// bytes into a GL texture of its context (as BGRA where the context offers it, else turned to RGBA); a
// Metal cache copies them into a texture of the Metal-shaped layer. Nothing is shared afterwards: what is
// rendered into such a texture stays in the texture.

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Metal/MetalObject.h"
#include "Platform/Metal/MetalTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mtl
{
class Device;
class Texture;
} // namespace mtl

namespace cv
{
typedef int32_t Status;
enum : int32_t
{
    kStatusSuccess = 0,
    kStatusError = -6660,
    kStatusInvalidArgument = -6661,
    kStatusAllocationFailed = -6662,
    kStatusInvalidPixelFormat = -6680,
    kStatusNotOpenGLCompatible = -6683,
    kStatusNotMetalCompatible = -6684,
};

// The one pixel format the stand-in knows: 32-bit BGRA.
constexpr uint32_t kPixelFormat32BGRA = 0x42475241; // 'BGRA'

struct PixelBufferAttributes
{
    bool openGLESCompatible = false;
    bool metalCompatible = false;
    // An IOSurface property dictionary was given (empty or not): the buffer may back textures.
    bool ioSurfaceProperties = false;
};

class PixelBuffer : public mtl::Object
{
public:
    PixelBuffer(size_t width, size_t height, const PixelBufferAttributes& attributes);
    size_t width() const { return m_Width; }
    size_t height() const { return m_Height; }
    size_t bytesPerRow() const { return m_Width * 4; }
    uint32_t pixelFormat() const { return kPixelFormat32BGRA; }
    const PixelBufferAttributes& attributes() const { return m_Attributes; }
    // Rows top-down, BGRA.
    uint8_t* baseAddress() { return m_Bytes.data(); }
    const uint8_t* baseAddress() const { return m_Bytes.data(); }
    const char* kindName() const override { return "PixelBuffer"; }

private:
    size_t m_Width;
    size_t m_Height;
    PixelBufferAttributes m_Attributes;
    std::vector<uint8_t> m_Bytes;
};

// A new (+1) buffer through out; formats other than 32-bit BGRA and empty sizes are refused.
Status PixelBufferCreate(size_t width, size_t height, uint32_t format, const PixelBufferAttributes& attributes,
                         PixelBuffer** out);

// A GL texture a cache made; deleting it on release needs its context current (the cache's).
class GLTexture : public mtl::Object
{
public:
    GLTexture(uint32_t target, uint32_t name) : m_Target(target), m_Name(name) {}
    ~GLTexture() override;
    uint32_t target() const { return m_Target; }
    uint32_t name() const { return m_Name; }
    // Whether the upload had to turn BGRA into RGBA (the context lacks BGRA textures).
    bool swizzled = false;
    const char* kindName() const override { return "GLTexture"; }

private:
    uint32_t m_Target;
    uint32_t m_Name;
};

class GLTextureCache : public mtl::Object
{
public:
    explicit GLTextureCache(EAGLNativeContext context) : m_Context(context) {}
    EAGLNativeContext context() const { return m_Context; }
    int flushes() const { return m_Flushes; }
    void flush() { ++m_Flushes; }
    const char* kindName() const override { return "GLTextureCache"; }

private:
    EAGLNativeContext m_Context;
    int m_Flushes = 0;
};

// A new (+1) cache for the context; refused without one.
Status GLTextureCacheCreate(EAGLNativeContext context, GLTextureCache** out);
// A new (+1) texture of the image's plane (only plane 0) at width x height, uploaded on the calling
// thread's current context, which must be the cache's. Format must be GL_BGRA_EXT and the type
// GL_UNSIGNED_BYTE; the buffer must be OpenGL ES compatible and have an IOSurface.
Status GLTextureCacheCreateTextureFromImage(GLTextureCache* cache, const PixelBuffer* image, uint32_t target,
                                            int32_t internalFormat, int32_t width, int32_t height, uint32_t format,
                                            uint32_t type, size_t plane, GLTexture** out);

class MetalTexture : public mtl::Object
{
public:
    explicit MetalTexture(mtl::Texture* texture);
    ~MetalTexture() override;
    mtl::Texture* texture() const { return m_Texture; }
    const char* kindName() const override { return "MetalTexture"; }

private:
    mtl::Texture* m_Texture;
};

class MetalTextureCache : public mtl::Object
{
public:
    explicit MetalTextureCache(mtl::Device* device) : m_Device(device) {}
    mtl::Device* device() const { return m_Device; }
    int flushes() const { return m_Flushes; }
    void flush() { ++m_Flushes; }
    const char* kindName() const override { return "MetalTextureCache"; }

private:
    mtl::Device* m_Device;
    int m_Flushes = 0;
};

Status MetalTextureCacheCreate(mtl::Device* device, MetalTextureCache** out);
// A new (+1) texture of the image's plane 0 in a BGRA pixel format (80 or 81); the buffer must be Metal
// compatible and have an IOSurface.
Status MetalTextureCacheCreateTextureFromImage(MetalTextureCache* cache, const PixelBuffer* image,
                                               mtl::PixelFormat format, size_t width, size_t height,
                                               size_t plane, MetalTexture** out);
} // namespace cv
