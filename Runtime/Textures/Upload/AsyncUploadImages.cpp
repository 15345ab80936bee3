/*
 * Turns staged texture bytes into device textures in two steps. AsyncUploadProcessJob fills the
 * scaled and unscaled images of a request from its staging data, level by level, using blits for
 * plain formats and block copies for compressed ones. UploadStagedRequest then sends either those
 * derived images or the staging data itself, according to the request's dimension and flags. The
 * job must have finished before a request with derived images is uploaded, because the upload
 * reads the buffers the job writes.
 */
#include "Runtime/Textures/Upload/AsyncUploadImages.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/Decompression/TextureDecompression.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageReference.h"
#include "Runtime/Textures/Base/GLTextureSettings.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/Texture2D/TextureUpload.h"
#include "Runtime/Textures/Upload/AsyncUploadRequest.h"

#include <algorithm>

namespace
{
// Must stay equal to the usage mode constant in the Texture2D upload code, which decides from it
// whether an unscaled texture is requested.
const uint32_t kUsageAlwaysPadded = 6;
const int32_t kUploadColorSpaceSRGB = 1;

// A view of the staging bytes that owns nothing. Images lie bytesPerImage apart, and each holds
// its own chain with the largest level first.
struct SourceImage
{
    const uint8_t* data;
    uint64_t bytesPerImage;
    int32_t width;
    int32_t height;
    TextureFormat format;
    int32_t mipCount;
};

bool IsPowerOfTwoSide(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Picks the source level to use for a wanted size. The result is clamped to 0..mipCount - 1, so a
// source with one level supplies level 0 for every destination level.
int32_t MatchingLevel(const SourceImage& source, int32_t width, int32_t height)
{
    return std::max(
        0, std::min(GetMipLevelsToDrop(source.width, source.height, width, height), source.mipCount - 1));
}

// Skips whole images, then the levels before the wanted one. A 4 x 4 RGBA32 chain takes 64 + 16 +
// 4 = 84 bytes, so level 1 of image 1 starts at 84 + 64 = 148.
const uint8_t* SourceMip(const SourceImage& source, uint32_t image, int32_t level)
{
    return source.data + image * source.bytesPerImage +
           ComputeMipChainSize(source.width, source.height, source.format, level);
}

// Uses the same layout as the source, but with the descriptor's own size and format. bytesPerImage
// must therefore be at least the full chain size, or images would overlap.
uint8_t* DestinationMip(const UploadImageDescriptor& image, uint32_t index, int32_t level)
{
    const TextureFormat format = static_cast<TextureFormat>(image.format);
    return image.data + index * image.bytesPerImage +
           ComputeMipChainSize(image.width, image.height, format, level);
}

// Fills one destination level from the best matching source level. Plain data is blitted directly,
// while compressed data is decoded into a temporary buffer first. The mode decides whether the
// source is stretched over the target or placed at its own size.
void BlitMipToImage(const SourceImage& source, const UploadImageDescriptor& destination, int32_t mode,
                    uint32_t image, int32_t level)
{
    const TextureFormat destFormat = static_cast<TextureFormat>(destination.format);
    const int32_t w = std::max(destination.width >> level, 1);
    const int32_t h = std::max(destination.height >> level, 1);
    // Wraps the destination memory itself, so the blit writes straight into the derived image.
    ImageReference target(w, h, GetRowBytesFromWidthAndFormat(w, destFormat), destFormat,
                          DestinationMip(destination, image, level));
    const int32_t sourceLevel = MatchingLevel(source, w, h);
    const int32_t sw = std::max(source.width >> sourceLevel, 1);
    const int32_t sh = std::max(source.height >> sourceLevel, 1);
    const uint8_t* from = SourceMip(source, image, sourceLevel);
    if (!IsCompressedTextureFormat(source.format))
    {
        // ImageReference takes a writable pointer; the cast is acceptable because this view serves
        // just as the source of the blit.
        ImageReference view(sw, sh, GetRowBytesFromWidthAndFormat(sw, source.format), source.format,
                            const_cast<uint8_t*>(from));
        ImageReference::BlitImage(view, target, mode);
    }
    else
    {
        // Decoded into RGBA32 at a whole number of blocks, then its top-left corner blitted.
        const int32_t dw = (sw + 3) & ~3;
        // Rounds up to a multiple of 4: 1 becomes 4, 5 becomes 8 and 8 stays 8.
        const int32_t dh = (sh + 3) & ~3;
        // The first factor is widened so that the product is computed as size_t and not as int.
        const size_t bytes = static_cast<size_t>(dw) * dh * 4;
        auto* pixels = static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempJobAlloc));
        const bool decoded = DecompressNativeTextureFormat(
            source.format, kTexFormatRGBA32, sw, sh, from,
            static_cast<size_t>(ComputeTextureSize(sw, sh, source.format)), dw, dh, pixels);
        if (decoded)
        {
            ImageReference whole(dw, dh, dw * 4, kTexFormatRGBA32, pixels);
            // The clipped view keeps the filler texels of partial blocks out of the result; a
            // bilinear blit would otherwise blend them in at the right and bottom edges.
            const ImageReference view = whole.ClipImage(0, 0, sw, sh);
            ImageReference::BlitImage(view, target, mode);
        }
        // Freed before the failure check so that both outcomes release the buffer.
        FreeWithLabel(pixels, kMemTempJobAlloc);
        if (!decoded)
            return;
    }
    // A copy covers just the overlap of the two sizes, so the rest is filled from the edge: 100
    // columns in a 128 wide target leave 28 to extend. The minimum handles a source level larger
    // than the target. A bilinear blit already covers the whole target.
    if (mode == kBlitModeCopy)
        ExtendImageEdges(target, std::min(sw, w), std::min(sh, h));
}

// Pads a level while it stays compressed, without decoding. The padding call receives the source
// format alone, so the destination must have the same format for its level offsets to agree.
void CopyCompressedMipToSize(const SourceImage& source, const UploadImageDescriptor& destination,
                             uint32_t image, int32_t level)
{
    const int32_t w = std::max(destination.width >> level, 1);
    const int32_t h = std::max(destination.height >> level, 1);
    const int32_t sourceLevel = MatchingLevel(source, w, h);
    const int32_t sw = std::max(source.width >> sourceLevel, 1);
    const int32_t sh = std::max(source.height >> sourceLevel, 1);
    PadCompressedImage(source.format, SourceMip(source, image, sourceLevel), std::min(sw, w), std::min(sh, h),
                       DestinationMip(destination, image, level), w, h, true);
}

// Rebuilds the sampler settings from the packed bits. The masks bound the results: filter 0..7,
// aniso 0..63 and each wrap mode 0..3.
GLTextureSettings SettingsOf(const AsyncUploadRequest& request)
{
    GLTextureSettings settings;
    const uint32_t packed = request.packedSettings;
    settings.m_FilterMode = static_cast<int32_t>((packed >> kUploadPackedFilterShift) & 0x7);
    settings.m_Aniso = static_cast<int32_t>((packed >> kUploadPackedAnisoShift) & 0x3f);
    settings.m_MipBias = request.mipBias;
    settings.m_WrapU = static_cast<int32_t>((packed >> kUploadPackedWrapUShift) & 0x3);
    settings.m_WrapV = static_cast<int32_t>((packed >> kUploadPackedWrapVShift) & 0x3);
    settings.m_WrapW = static_cast<int32_t>((packed >> kUploadPackedWrapWShift) & 0x3);
    // Float data the device cannot filter is sampled with point filtering.
    const TextureFormat format = static_cast<TextureFormat>(request.textureFormat);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Relies on the half formats being consecutive in the enum; a format inserted between them
    // would be treated as half. The float formats are listed one by one instead.
    const bool half = format >= kTexFormatRHalf && format <= kTexFormatRGBAHalf;
    const bool single = format == kTexFormatARGBFloat || format == kTexFormatRFloat ||
                        format == kTexFormatRGFloat || format == kTexFormatRGBAFloat ||
                        format == kTexFormatRGBFloat;
    if ((half && !caps.hasHalfFloatLinearFilter) || (single && !caps.hasFloatLinearFilter))
        settings.m_FilterMode = kTexFilterNearest;
    return settings;
}

// Uploads one image and then applies the sampler settings to the same texture. Pixels and size
// come from the descriptor, whereas flags, usage and colour space come from the request, so
// derived images share them.
void Upload2DImage(GfxDevice& device, TextureID texture, const UploadImageDescriptor& image,
                   const AsyncUploadRequest& request, const GLTextureSettings& settings)
{
    const uint32_t colorSpace = request.GetColorSpace();
    UploadTexture2DImage(device, texture, image.data, image.width, image.height,
                         static_cast<TextureFormat>(image.format), static_cast<int32_t>(image.mipCount),
                         request.uploadFlags, static_cast<TextureUsageMode>(request.GetUsageMode()),
                         static_cast<TextureColorSpace>(colorSpace), GetMasterTextureLimit());
    // Tested on the image and not on the request, since a padded image can have power-of-two sides
    // where the stored one does not.
    const bool npot = !IsPowerOfTwoSide(image.width) || !IsPowerOfTwoSide(image.height);
    settings.Apply(device, texture, kTexDim2D, (request.flags & kUploadFlagHasMipMaps) != 0,
                   static_cast<int32_t>(colorSpace), 2, npot);
}

// linearOnly forces a non-sRGB format whatever colour space the request names.
GraphicsFormat DeviceFormat(const AsyncUploadRequest& request, bool linearOnly)
{
    const bool sRGB = !linearOnly && request.GetColorSpace() == kUploadColorSpaceSRGB;
    return GetGraphicsFormatFromTextureFormat(static_cast<TextureFormat>(request.textureFormat), sRGB);
}
} // namespace

// Expects userData to be an AsyncUploadRequest whose staging data is loaded and whose derived
// images have memory for the levels they declare. An image with a mipCount of 0 is left untouched.
void AsyncUploadProcessJob(void* userData)
{
    auto& request = *static_cast<AsyncUploadRequest*>(userData);
    // A level count of 0 is raised to 1 so that the source has a valid last level to clamp to.
    const SourceImage source{request.stagingData,
                             request.imageBytes,
                             request.width,
                             request.height,
                             static_cast<TextureFormat>(request.textureFormat),
                             static_cast<int32_t>(std::max<uint32_t>(request.GetMipCount(), 1))};
    if (source.width <= 0 || source.height <= 0)
        return;
    const bool padOnly = request.GetUsageMode() == kUsageAlwaysPadded;
    const int32_t mipCount = static_cast<int32_t>(request.GetMipCount());
    for (uint32_t image = 0; image < request.imageCount; ++image)
    {
        for (int32_t level = 0; level < mipCount; ++level)
        {
            // The scaled image is skipped in the always-padded mode because UploadStagedRequest
            // does not send it then.
            if (!padOnly && static_cast<uint32_t>(level) < request.scaledImage.mipCount)
                BlitMipToImage(source, request.scaledImage, kBlitModeBilinear, image, level);
            if (static_cast<uint32_t>(level) >= request.unscaledImage.mipCount)
                continue;
            // The destination format chooses the path: compressed blocks are padded as they are,
            // and other formats are copied with their edges extended.
            if (IsCompressedTextureFormat(static_cast<TextureFormat>(request.unscaledImage.format)))
                CopyCompressedMipToSize(source, request.unscaledImage, image, level);
            else
                BlitMipToImage(source, request.unscaledImage, kBlitModeCopy, image, level);
        }
    }
}

// The result tells whether the dimension is known, not whether pixels were sent. Dimensions the
// device does not support also return true, and just an unknown one returns false.
bool UploadStagedRequest(GfxDevice& device, AsyncUploadRequest& request)
{
    const GLTextureSettings settings = SettingsOf(request);
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t mipCount = static_cast<int32_t>(request.GetMipCount());
    const bool hasMips = (request.flags & kUploadFlagHasMipMaps) != 0;
    const int32_t colorSpace = static_cast<int32_t>(request.GetColorSpace());
    // An image count of 0 is treated as one image.
    const uint32_t bytes =
        static_cast<uint32_t>(request.imageBytes * std::max<uint32_t>(request.imageCount, 1));
    switch (request.GetDimension())
    {
    case kTexDim2D:
    {
        const bool derived = (request.flags & kUploadFlagBuildDerivedImages) != 0;
        const bool unscaledToo = (request.flags & kUploadFlagUploadUnscaled) != 0;
        if (derived)
        {
            // Whatever the device holds under this ID is deleted first, so the upload does not
            // build on a texture of another size or format.
            device.DeleteTexture(request.textureID);
            // The job left the scaled image unfilled in this mode, so the padded one takes the
            // main ID.
            if (request.GetUsageMode() == kUsageAlwaysPadded)
                Upload2DImage(device, request.textureID, request.unscaledImage, request, settings);
            else
            {
                Upload2DImage(device, request.textureID, request.scaledImage, request, settings);
                if (unscaledToo)
                {
                    device.DeleteTexture(request.unscaledTextureID);
                    Upload2DImage(device, request.unscaledTextureID, request.unscaledImage, request,
                                  settings);
                }
            }
            return true;
        }
        // Describes the staging data in place, without a copy, so that it can go through the same
        // upload function as derived images.
        UploadImageDescriptor image;
        image.data = request.stagingData;
        image.bytesPerImage = request.imageBytes;
        image.width = request.width;
        image.height = request.height;
        image.imageCount = request.imageCount;
        image.format = request.textureFormat;
        image.mipCount = static_cast<uint32_t>(mipCount);
        device.DeleteTexture(request.textureID);
        Upload2DImage(device, request.textureID, image, request, settings);
        // Without derived images both IDs receive the same stored pixels.
        if (unscaledToo)
        {
            device.DeleteTexture(request.unscaledTextureID);
            Upload2DImage(device, request.unscaledTextureID, image, request, settings);
        }
        return true;
    }
    case kTexDim3D:
        if (!caps.has3DTextures)
            return true;
        // The linear format here matches the colour space of 0 given to the sampler settings
        // below.
        device.UploadTexture3D(request.textureID, request.stagingData, static_cast<int>(bytes), request.width,
                               request.height, static_cast<int>(request.layerCount),
                               DeviceFormat(request, true), mipCount, request.uploadFlags);
        settings.Apply(device, request.textureID, kTexDim3D, hasMips, 0, 2, false);
        return true;
    case kTexDimCUBE:
        device.DeleteTexture(request.textureID);
        // Takes one side length, as cube faces are square; faceBytes gives the size of each face
        // within the total.
        device.UploadTextureCube(request.textureID, request.stagingData, static_cast<int>(bytes),
                                 static_cast<int>(request.faceBytes), request.width,
                                 DeviceFormat(request, false), mipCount, request.uploadFlags,
                                 static_cast<TextureColorSpace>(colorSpace));
        settings.Apply(device, request.textureID, kTexDimCUBE, hasMips, colorSpace, 2, false);
        return true;
    case kTexDim2DArray:
        if ((caps.shaderCapsFlags & kShaderCapsTextureArrays) == 0)
            return true;
        // Takes the size of one layer and the layer count instead of the total byte count.
        device.UploadTexture2DArray(request.textureID, request.stagingData, request.layerBytes, request.width,
                                    request.height, static_cast<int>(request.layerCount),
                                    DeviceFormat(request, false), mipCount, request.uploadFlags,
                                    static_cast<TextureColorSpace>(colorSpace));
        settings.Apply(device, request.textureID, kTexDim2DArray, hasMips, colorSpace, 2, false);
        return true;
    case kTexDimCubeArray:
        if ((caps.shaderCapsFlags & kShaderCapsCubeArrays) == 0)
            return true;
        // Counts whole cubes here, where the 2D array above counts layers.
        device.UploadTextureCubeArray(request.textureID, request.stagingData, request.layerBytes,
                                      request.width, static_cast<int>(request.cubemapCount),
                                      DeviceFormat(request, false), mipCount, request.uploadFlags,
                                      static_cast<TextureColorSpace>(colorSpace));
        settings.Apply(device, request.textureID, kTexDimCubeArray, hasMips, colorSpace, 2, false);
        return true;
    default:
        return false;
    }
}
