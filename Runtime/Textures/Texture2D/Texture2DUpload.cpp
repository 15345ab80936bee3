/*
 * Sends a texture's pixels to the graphics device by two routes. UploadTexture works at once from
 * pixels in memory: PrepareUploadImages picks or builds a main and an unscaled image, which are
 * then uploaded as needed. QueueStreamedUpload checks the stream description, lets
 * FillUploadRequest describe the file range and any derived images, and queues the request. Both
 * routes register the texture IDs and set m_IsUploaded, and both use the same test of block size
 * and power-of-two sides to decide whether the stored size can be used as it is.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/FileSystem/AsyncRead/StreamedResource.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Textures/Base/TextureIDRegistry.h"
#include "Runtime/Textures/Base/TextureMipExtraction.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Texture2D/TextureUpload.h"
#include "Runtime/Textures/Upload/TextureUploadQueue.h"

#include <algorithm>

namespace
{
// In this mode the padded image goes to the main texture and no unscaled texture is uploaded. The
// staged upload code compares against its own constant of the same value, so the two must change
// together.
const int32_t kUsageModeAlwaysPadded = 6;
// Includes the default bit: 3 is 1 | 2.
const uint32_t kUploadFlagsReadable = 3;
const uint32_t kUploadFlagsDefault = 1;

// A power of two shares no bits with the number below it: 64 & 63 is 0, but 96 & 95 is 64. Zero
// would pass that test, hence the check for a positive value.
bool IsPow2Size(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

// Needs m_TexData for the image count. The new image has the GL size and a full chain of its own
// if the texture has mips, so 128 x 64 gets 8 levels whatever the source holds. The caller owns
// the returned reference.
SharedTextureData* Texture2D::CreatePaddedImageData(TextureFormat format) const
{
    const int32_t mipCount = HasMipMap() ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1;
    return SharedTextureData::Create(kMemTexture, m_GLWidth, m_GLHeight, format,
                                     ComputeMipChainSize(m_GLWidth, m_GLHeight, format, mipCount),
                                     m_TexData->GetImageCount(), mipCount, true, true);
}

// Hands back two references that the caller must release separately, even when both point to the
// same object. Data that fits is passed through without a copy. Otherwise a padded image is built,
// plus a scaled one for uncompressed data outside the always-padded mode.
void Texture2D::PrepareUploadImages(SharedTextureData*& main, SharedTextureData*& unscaled)
{
    const TextureFormat format = m_TexData->GetFormat();
    const int32_t block = GetTextureFormatBlockSize(format);
    const int32_t width = m_TexData->GetWidth();
    const int32_t height = m_TexData->GetHeight();
    // Sides must be whole blocks as well as acceptable to the device: with 4-texel blocks a width
    // of 130 leaves 2 and takes the padding path.
    if (width % block == 0 && height % block == 0 && (m_PowerOfTwo || IsNPOTAllowed()))
    {
        // One reference for each output, on top of the one the texture itself holds.
        m_TexData->AddRef();
        m_TexData->AddRef();
        main = unscaled = m_TexData;
        m_TexelSizeX = 1.0f / static_cast<float>(width);
        m_TexelSizeY = 1.0f / static_cast<float>(height);
        return;
    }

    const bool compressed = IsCompressedTextureFormat(format);
    const bool padOnly = m_UsageMode == kUsageModeAlwaysPadded;
    SharedTextureData* padded = CreatePaddedImageData(format);
    // Compressed data would be decoded into an RGBA32 main image; without the software decoder the
    // padded blocks serve as both images.
    SharedTextureData* scaled = (padOnly || compressed) ? nullptr : CreatePaddedImageData(format);
    for (int32_t image = 0; image < m_TexData->GetImageCount(); ++image)
    {
        for (int32_t level = 0; level < padded->GetMipCount(); ++level)
        {
            // The shorter side reaches 1 first and stays there: level 7 of 128 x 64 is 1 x 1, not
            // 1 x 0.
            const int32_t levelWidth = std::max(m_GLWidth >> level, 1);
            const int32_t levelHeight = std::max(m_GLHeight >> level, 1);
            if (compressed)
            {
                // A level the source lacks at this size keeps its fill rather than a mismatched one.
                if (BestMatchingMipLevel(*m_TexData, levelWidth, levelHeight) == level)
                    CopyPixelDataMip(*m_TexData, *padded, image, level, true, false);
                continue;
            }
            // Both images are filled from the same source; the last argument is what separates the
            // scaled copy from the padded one.
            CopyPixelDataMip(*m_TexData, *padded, image, level, false, false);
            if (scaled != nullptr)
                CopyPixelDataMip(*m_TexData, *scaled, image, level, false, true);
        }
    }
    if (scaled == nullptr)
    {
        main = padded;
        if (padOnly)
        {
            // This image is not uploaded in the always-padded mode, but the output still has to
            // hold a reference for the caller to release.
            m_TexData->AddRef();
            unscaled = m_TexData;
        }
        else
        {
            padded->AddRef();
            unscaled = padded;
        }
        return;
    }
    main = scaled;
    unscaled = padded;
}

// Uploads at once on the calling path. Returns without setting m_IsUploaded when there is no data,
// no size or no device.
void Texture2D::UploadTexture(bool)
{
    if (m_TexData == nullptr)
    {
        LogReport(kLogModeError, GetInstanceID(), "No texture data available to upload");
        return;
    }
    if (m_Width == 0 || m_Height == 0 || m_TexData->GetDataSize() == 0)
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;

    SharedTextureData* main = nullptr;
    SharedTextureData* unscaled = nullptr;
    PrepareUploadImages(main, unscaled);
    // If the stored data fitted, main is that data and may differ from the GL size computed
    // earlier, so the GL and texel sizes are taken from the image really sent.
    if (m_UsageMode == kUsageModeAlwaysPadded)
    {
        m_GLWidth = main->GetWidth();
        m_GLHeight = main->GetHeight();
        m_TexelSizeX = 1.0f / static_cast<float>(m_GLWidth);
        m_TexelSizeY = 1.0f / static_cast<float>(m_GLHeight);
    }

    // Limits the count to levels that exist in the image. A 100 x 100 texture has 7 levels; padded
    // to 128 x 128 the image has 8, and 7 are sent.
    int32_t mipCount = std::min(m_MipCount, main->GetMipCount());
    const GfxDeviceRenderer renderer = device->GetRenderer();
    if ((renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
         renderer == kGfxRendererOpenGLCore) &&
        !GetGraphicsCaps().gles.hasTextureStorage)
    {
        // Without immutable storage the device wants the whole chain; the image holds what it has.
        mipCount = HasMipMap() ? CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1) : 1;
        // In the same example the full chain of 8 is now sent, as the padded image holds all 8.
        mipCount = std::min(mipCount, main->GetMipCount());
    }

    // The texture's own colour space counts only while the active one is 1; otherwise 0 is used
    // for both the format and the sampler settings.
    const int32_t colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    const int32_t limit = GetMasterTextureLimit();
    UploadTexture2DImage(
        *device, m_TexID, main->GetData(), main->GetWidth(), main->GetHeight(), main->GetFormat(), mipCount,
        m_IsReadable ? kUploadFlagsReadable : kUploadFlagsDefault, m_UsageMode, colorSpace, limit);
    TextureIDRegistry::Add(m_TexID, this);
    const bool mainNPOT = !IsPow2Size(main->GetWidth()) || !IsPow2Size(main->GetHeight());
    m_TextureSettings.Apply(*device, m_TexID, kTexDim2D, main->GetMipCount() > 1, colorSpace,
                            GetShadowSamplingMode(), mainNPOT);
    m_IsUploaded = true;
    // Gives up main's reference, so main must not be used below. If unscaled is the same object,
    // it is still held by its own reference.
    device->ReleaseSharedTextureData(main);

    // When the stored size equals the GL size, a second texture would show the same pixels, so the
    // unscaled reference is dropped unused.
    if (m_UsageMode == kUsageModeAlwaysPadded ||
        (m_TexData->GetWidth() == m_GLWidth && m_TexData->GetHeight() == m_GLHeight))
        unscaled->Release();
    else
    {
        m_IsUnscaledUploaded = true;
        // The unscaled texture gets the default flags even when the texture is readable.
        UploadTexture2DImage(*device, m_UnscaledTexID, unscaled->GetData(), unscaled->GetWidth(),
                             unscaled->GetHeight(), unscaled->GetFormat(),
                             std::min(mipCount, unscaled->GetMipCount()), kUploadFlagsDefault, m_UsageMode,
                             colorSpace, limit);
        TextureIDRegistry::Add(m_UnscaledTexID, this);
        const bool unscaledNPOT = !IsPow2Size(unscaled->GetWidth()) || !IsPow2Size(unscaled->GetHeight());
        m_TextureSettings.Apply(*device, m_UnscaledTexID, kTexDim2D, unscaled->GetMipCount() > 1, colorSpace,
                                GetShadowSamplingMode(), unscaledNPOT);
        device->ReleaseSharedTextureData(unscaled);
    }

    device->SetTextureName(m_TexID, GetName());
    // Has to come after the size comparison above, which still reads m_TexData.
    if (!m_IsReadable)
        ReleaseCPUCopy();
}

// Describes the stored bytes first, which is enough when they can be uploaded unchanged. For
// uncompressed data that does not fit, it also describes two images of the GL size to be built
// from the staged bytes. It works from the object's fields, not from m_TexData.
void Texture2D::FillUploadRequest(AsyncUploadRequest& request, const core::string& resolvedPath)
{
    const TextureFormat format = GetTextureFormat();
    request.textureFormat = static_cast<uint32_t>(format);
    request.filePath = resolvedPath;
    request.fileOffset = m_StreamData.offset;
    request.imageBytes = static_cast<uint64_t>(m_CompleteImageSize);
    request.imageCount = static_cast<uint32_t>(m_ImageCount);
    request.width = m_Width;
    request.height = m_Height;
    request.unscaledTextureID = m_UnscaledTexID;
    request.uploadFlags = kUploadFlagsDefault;
    if (HasMipMap())
        request.flags |= kUploadFlagHasMipMaps;
    const int32_t block = GetTextureFormatBlockSize(format);
    const bool fits = m_Width % block == 0 && m_Height % block == 0 && (m_PowerOfTwo || IsNPOTAllowed());
    // Block data is uploaded as it is stored: resampling it would need decoding first.
    if (fits || IsCompressedTextureFormat(format))
        return;
    const uint32_t mipCount =
        HasMipMap() ? static_cast<uint32_t>(CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1)) : 1;
    // Both derived images share one layout, since they differ in content and not in size. Their
    // data pointers are not set here.
    for (UploadImageDescriptor* image : {&request.scaledImage, &request.unscaledImage})
    {
        image->width = m_GLWidth;
        image->height = m_GLHeight;
        image->imageCount = static_cast<uint32_t>(m_ImageCount);
        image->format = static_cast<uint32_t>(format);
        image->mipCount = mipCount;
        image->bytesPerImage = static_cast<uint64_t>(
            ComputeMipChainSize(m_GLWidth, m_GLHeight, format, static_cast<int32_t>(mipCount)));
    }
    // The low byte holds the level count. It is cleared first because merging would mix the bits:
    // 7 | 8 would give 15.
    request.packedSettings = (request.packedSettings & ~0xffu) | mipCount;
    request.flags |= kUploadFlagBuildDerivedImages;
    // Without this flag UploadStagedRequest sends no second texture; in the always-padded mode it
    // puts the padded image under the main ID.
    if (m_UsageMode != kUsageModeAlwaysPadded)
    {
        request.flags |= kUploadFlagUploadUnscaled;
        m_IsUnscaledUploaded = true;
    }
    m_TexelSizeX = 1.0f / static_cast<float>(m_GLWidth);
    m_TexelSizeY = 1.0f / static_cast<float>(m_GLHeight);
}

// Returns false, with nothing queued, on a size mismatch, an unresolved path or no request. Of
// these, just the mismatch is logged here.
bool Texture2D::QueueStreamedUpload()
{
    // Widened before multiplying so that large images do not wrap at 32 bits. A negative image
    // count becomes 0 and is refused below, where a plain cast would make it huge.
    const uint64_t expected =
        static_cast<uint64_t>(m_CompleteImageSize) * static_cast<uint64_t>(std::max(m_ImageCount, 0));
    if (expected == 0 || m_StreamData.size != expected)
    {
        LogReport(
            kLogModeError, GetInstanceID(),
            "Texture '%s' streams %u bytes where its description needs %llu; it is left without pixel data",
            GetName(), m_StreamData.size, static_cast<unsigned long long>(expected));
        return false;
    }
    core::string resolved(kMemFile);
    if (!ResolveStreamedResourcePath(m_StreamData.path, &resolved))
        return false;
    AsyncUploadRequest* request = CreateUploadRequest(0);
    if (request == nullptr)
        return false;
    FillUploadRequest(*request, resolved);
    m_UploadHandle = GetAsyncUploadManager()->QueueUpload(request);
    TextureIDRegistry::Add(m_TexID, this);
    if ((request->flags & kUploadFlagUploadUnscaled) != 0)
        TextureIDRegistry::Add(m_UnscaledTexID, this);
    // Set as soon as the request is queued, not when the pixels have arrived.
    m_IsUploaded = true;
    return true;
}
