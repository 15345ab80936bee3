/*
 * Creates BGRA pixel buffers in ordinary memory and uploads them into GL or Metal textures made
 * through a cache object. Both paths work alike: they clear the output, check the arguments,
 * format and buffer attributes, and only then create and fill the texture. The caches here supply
 * just the context or device; each call makes a new texture. GL entry points are looked up at run
 * time, and the GL path needs the cache's context to be current.
 */
#include "Platform/CoreVideo/CoreVideo.h"

#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalResources.h"

#ifndef GL_GLES_PROTOTYPES
// With prototypes off, the GL headers give the function pointer types without declaring the
// functions, so calls go through the looked-up table.
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <utility>

namespace
{
// The few GL calls the stand-in makes itself, looked up once.
struct CacheGL
{
    PFNGLGETSTRINGPROC getString;
    PFNGLGETINTEGERVPROC getIntegerv;
    PFNGLGENTEXTURESPROC genTextures;
    PFNGLDELETETEXTURESPROC deleteTextures;
    PFNGLBINDTEXTUREPROC bindTexture;
    PFNGLTEXIMAGE2DPROC texImage2D;
    PFNGLPIXELSTOREIPROC pixelStorei;
};

// T is deduced from the slot, so each address is cast to the type of the field it fills.
template <typename T>
void Load(T& slot, const char* name)
{
    slot = reinterpret_cast<T>(EAGLGetProcAddress(name));
}

const CacheGL& GL()
{
    // The lookup runs on the first call, and later calls return the same table.
    static const CacheGL gl = []
    {
        CacheGL t;
        Load(t.getString, "glGetString");
        Load(t.getIntegerv, "glGetIntegerv");
        Load(t.genTextures, "glGenTextures");
        Load(t.deleteTextures, "glDeleteTextures");
        Load(t.bindTexture, "glBindTexture");
        Load(t.texImage2D, "glTexImage2D");
        Load(t.pixelStorei, "glPixelStorei");
        return t;
    }();
    return gl;
}

// Whether the extension string names the extension as a whole word.
bool HasExtension(const char* extensions, const char* name)
{
    if (extensions == nullptr)
        return false;
    const size_t length = std::strlen(name);
    // A hit inside a longer name is passed over and the search resumes one character on: looking
    // for "GL_A" in "GL_AB GL_A" rejects the first hit, since "B" follows it, and accepts the
    // second.
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + 1, name))
    {
        const bool starts = at == extensions || at[-1] == ' ';
        if (starts && (at[length] == ' ' || at[length] == '\0'))
            return true;
    }
    return false;
}
} // namespace

namespace cv
{
// Four bytes per pixel, zero-filled and without row padding: a 2 by 3 buffer takes 24 bytes.
PixelBuffer::PixelBuffer(size_t width, size_t height, const PixelBufferAttributes& attributes)
    : m_Width(width), m_Height(height), m_Attributes(attributes), m_Bytes(width * height * 4, 0)
{
}

Status PixelBufferCreate(size_t width, size_t height, uint32_t format, const PixelBufferAttributes& attributes,
                         PixelBuffer** out)
{
    // Without an output pointer there is nowhere to put a result. Past this check the output is
    // cleared first, so a later refusal leaves the caller with null and not a stale pointer.
    if (out == nullptr)
        return kStatusInvalidArgument;
    *out = nullptr;
    if (format != kPixelFormat32BGRA)
        return kStatusInvalidPixelFormat;
    // Far past any texture a device makes: refused rather than allocated.
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return kStatusInvalidArgument;
    *out = new PixelBuffer(width, height, attributes);
    return kStatusSuccess;
}

GLTexture::~GLTexture()
{
    // A GL delete needs a current context, so it is skipped when the thread has none.
    if (m_Name != 0 && EAGLGetCurrentContext() != nullptr)
        GL().deleteTextures(1, &m_Name);
}

Status GLTextureCacheCreate(EAGLNativeContext context, GLTextureCache** out)
{
    if (out == nullptr)
        return kStatusInvalidArgument;
    *out = nullptr;
    if (context == nullptr)
        return kStatusInvalidArgument;
    *out = new GLTextureCache(context);
    return kStatusSuccess;
}

Status GLTextureCacheCreateTextureFromImage(GLTextureCache* cache, const PixelBuffer* image, uint32_t target,
                                            int32_t internalFormat, int32_t width, int32_t height, uint32_t format,
                                            uint32_t type, size_t plane, GLTexture** out)
{
    if (out == nullptr)
        return kStatusInvalidArgument;
    *out = nullptr;
    // Only plane 0 exists for this single-plane format, and the texture must have exactly the
    // image's size; nothing is scaled or cropped.
    if (cache == nullptr || image == nullptr || plane != 0 || target != GL_TEXTURE_2D || width <= 0 ||
        height <= 0 || size_t(width) != image->width() || size_t(height) != image->height())
        return kStatusInvalidArgument;
    if (format != GL_BGRA_EXT || type != GL_UNSIGNED_BYTE || (internalFormat != GL_RGBA && internalFormat != GL_BGRA_EXT))
        return kStatusInvalidPixelFormat;
    if (!image->attributes().openGLESCompatible || !image->attributes().ioSurfaceProperties)
        return kStatusNotOpenGLCompatible;
    // A texture name belongs to the context that is current when it is generated, so this must be
    // the one the cache was made for.
    if (EAGLGetCurrentContext() != cache->context())
        return kStatusError;

    const CacheGL& gl = GL();
    // The caller's texture binding and unpack alignment are read here and put back after the
    // upload, so its GL state is unchanged by the call.
    GLint previous = 0;
    gl.getIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLint unpack = 4;
    gl.getIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    GLuint name = 0;
    gl.genTextures(1, &name);
    gl.bindTexture(GL_TEXTURE_2D, name);
    // Rows of four-byte pixels are multiples of 4, so GL reads them without padding. With an
    // alignment of 8, a row 3 pixels wide (12 bytes) would be read as 16 and the image would
    // shear.
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const char* extensions = reinterpret_cast<const char*>(gl.getString(GL_EXTENSIONS));
    GLTexture* texture = new GLTexture(GL_TEXTURE_2D, name);
    // The requested internal format has only been validated; this extension decides which format
    // GL is given.
    if (HasExtension(extensions, "GL_EXT_texture_format_BGRA8888"))
        gl.texImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                      image->baseAddress());
    else
    {
        // Without BGRA textures the bytes are turned into RGBA on the way.
        std::vector<uint8_t> rgba(image->baseAddress(), image->baseAddress() + image->bytesPerRow() * image->height());
        // Swaps the first and third byte of each pixel, blue and red: 10 20 30 255 becomes 30 20
        // 10 255. The work is done on a copy because the image is const.
        for (size_t i = 0; i < rgba.size(); i += 4)
            std::swap(rgba[i], rgba[i + 2]);
        gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Records that the texture holds RGBA bytes, unlike the BGRA of its image.
        texture->swizzled = true;
    }
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    gl.bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    *out = texture;
    return kStatusSuccess;
}

// Takes over the caller's reference without adding one; the destructor releases it.
MetalTexture::MetalTexture(mtl::Texture* texture) : m_Texture(texture)
{
}

MetalTexture::~MetalTexture()
{
    mtl::Release(m_Texture);
}

Status MetalTextureCacheCreate(mtl::Device* device, MetalTextureCache** out)
{
    if (out == nullptr)
        return kStatusInvalidArgument;
    *out = nullptr;
    if (device == nullptr)
        return kStatusInvalidArgument;
    *out = new MetalTextureCache(device);
    return kStatusSuccess;
}

Status MetalTextureCacheCreateTextureFromImage(MetalTextureCache* cache, const PixelBuffer* image,
                                               mtl::PixelFormat format, size_t width, size_t height,
                                               size_t plane, MetalTexture** out)
{
    if (out == nullptr)
        return kStatusInvalidArgument;
    *out = nullptr;
    if (cache == nullptr || image == nullptr || plane != 0 || width != image->width() || height != image->height())
        return kStatusInvalidArgument;
    // Both formats share the same byte layout, so the image's bytes go in unchanged for either;
    // they differ in whether sampling decodes sRGB.
    if (format != mtl::kPixelFormatBGRA8Unorm && format != mtl::kPixelFormatBGRA8Unorm_sRGB)
        return kStatusInvalidPixelFormat;
    if (!image->attributes().metalCompatible || !image->attributes().ioSurfaceProperties)
        return kStatusNotMetalCompatible;
    mtl::TextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    // Shaders may read and write the texture, and it may be rendered to.
    descriptor.usage = mtl::kTextureUsageShaderRead | mtl::kTextureUsageShaderWrite | mtl::kTextureUsageRenderTarget;
    mtl::Texture* texture = cache->device()->newTextureWithDescriptor(&descriptor);
    // Checked before wrapping, so the caller never receives a wrapper around no texture.
    if (texture == nullptr)
        return kStatusAllocationFailed;
    // Fills the whole of mip level 0 from the buffer, with the row stride the buffer reports.
    texture->replaceRegion(mtl::MakeRegion(0, 0, width, height), 0, image->baseAddress(), image->bytesPerRow());
    *out = new MetalTexture(texture);
    return kStatusSuccess;
}
} // namespace cv
