/*
 * Manages a 2D texture's life between a reference-counted CPU pixel copy and up to two device
 * textures, one at the device size and one unscaled. InitTexture validates a request and hands it
 * to InitTextureInternal, which drops the old storage, records the sizes and allocates a new copy;
 * writers then go through UnshareTextureData so that other holders keep the old pixels. The Apply
 * methods push the copy to the device, while PostLoad tries the resource file first. Device
 * textures and the unscaled handle must be given back in OnWillDestroy, because the destructor
 * releases only the CPU copy.
 */
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/MipMaps.h"
#include "Runtime/Textures/Base/DecompressionChecks.h"
#include "Runtime/Textures/Base/TextureIDRegistry.h"

#include <algorithm>

PLIMO_REGISTER_CLASS(Texture2D, 28);

namespace
{
const int32_t kMaxTextureDimension = 16384;

bool IsPow2(int32_t value)
{
    // A power of two has a single set bit, so subtracting one clears it: 64 & 63 is 0, while 96 &
    // 95 is 64. The sign test keeps 0 from passing.
    return value > 0 && (value & (value - 1)) == 0;
}

// Doubles from 1 until value is reached, so 100 gives 128 and 64 stays 64. Zero gives 1, and the
// cap at 1 << 30 stops the shift before it overflows.
int32_t NextPow2(int32_t value)
{
    int32_t result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// The formats that need device support to be created at all.
bool NeedsDeviceSupportToCreate(TextureFormat format)
{
    // A range test that relies on the order of the enum: a format inserted between these two
    // becomes subject to the device check in InitTexture.
    return format >= kTexFormatRHalf && format <= kTexFormatRGB9e5Float;
}
} // namespace

int32_t GetGLTextureSize(int32_t size, bool hasMipMap, TextureFormat format)
{
    // Rounds up to whole 4-pixel blocks: 5 becomes (5 + 3) & ~3 = 8, and 8 stays 8. This comes
    // before the power-of-two steps, which leave a multiple of 4 a multiple of 4.
    if (GetTextureFormatBlockSize(format) == 4)
        size = (size + 3) & ~3;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (IsCompressedTextureFormat(format) && caps.npotSupport != 2 && caps.requiresPOTCompressedTextures)
        size = NextPow2(size);
    if (!IsNPOTTextureAllowed(hasMipMap))
        size = NextPow2(size);
    return size;
}

int32_t GetMipCountForData(int32_t width, int32_t height, bool hasMipMap)
{
    return hasMipMap ? CalculateMipMapCount3D(width, height, 1) : 1;
}

Texture2D::Texture2D(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode)
{
    // Without a device the id stays 0, which OnWillDestroy takes to mean there is nothing to free.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        m_UnscaledTexID = device->AllocateTextureID();
}

Texture2D::~Texture2D()
{
    ReleaseCPUCopy();
}

Texture2D* Texture2D::CreateFromCode(MemLabelIdentifier label)
{
    auto* texture = static_cast<Texture2D*>(Object::CreateObjectOfType(GetClassTypeRecord(), 0, label));
    if (texture == nullptr)
        return nullptr;
    texture->ResetDefaults();
    texture->PostLoad(kPostLoadDefault);
    return texture;
}

// The device textures go first because deleting the unscaled one still needs m_UnscaledTexID. The
// registry entry is removed even when no device exists, and zeroing the id makes a second pass
// skip the block.
void Texture2D::OnWillDestroy()
{
    UnloadFromDeviceInternal();
    if (m_UnscaledTexID != 0)
    {
        TextureIDRegistry::Remove(m_UnscaledTexID);
        if (GfxDevice* device = GetUncheckedRealGfxDevice())
            device->FreeTextureID(m_UnscaledTexID);
        m_UnscaledTexID = 0;
    }
    Super::OnWillDestroy();
}

void Texture2D::ResetDefaults()
{
    Super::ResetDefaults();
    m_TextureSettings.Reset();
}

void Texture2D::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    // With this mode bit set, the base class has done its work but no pixels are sent to the
    // device.
    if ((mode & 0x20) != 0)
        return;
    // A streamed texture never falls through to UploadTexture, even if queueing failed, since
    // UploadStreamedData returns true whenever a path is set.
    if (!UploadStreamedData() && m_TexData != nullptr)
        UploadTexture(false);
}

// The result says whether the texture is backed by a resource file, not whether the upload was
// queued.
bool Texture2D::UploadStreamedData()
{
    if (m_StreamData.path.empty())
        return false;
    // Queued here rather than on the loading thread; a damaged description has been reported and leaves
    // the texture without pixel data.
    if (QueueStreamedUpload())
        Super::UploadStreamedData();
    // The pixels are in the resource file, whatever a readable CPU copy was allocated.
    ReleaseCPUCopy();
    return true;
}

// Falls back to the main handle when no separate unscaled texture was uploaded, so the answer
// changes with m_IsUnscaledUploaded.
TextureID Texture2D::GetUnscaledTextureID() const
{
    return m_IsUnscaledUploaded ? m_UnscaledTexID : m_TexID;
}

void Texture2D::GetTexelSize(float* x, float* y) const
{
    // The unscaled texture has the data size, so a 100 x 50 image gives 0.01 and 0.02 here,
    // whereas m_TexelSizeX and m_TexelSizeY are set from the padded device size.
    if (m_IsUnscaledUploaded && m_Width > 0 && m_Height > 0)
    {
        *x = 1.0f / static_cast<float>(m_Width);
        *y = 1.0f / static_cast<float>(m_Height);
        return;
    }
    Super::GetTexelSize(x, y);
}

bool Texture2D::IsNPOTAllowed() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.npotSupport == 0)
        return false;
    if (caps.npotSupport == 1 && caps.requiresPOTCompressedTextures &&
        IsCompressedTextureFormat(GetTextureFormat()))
        return false;
    return IsNPOTTextureAllowed(HasMipMap());
}

// An unreloadable texture is refused first, even if its CPU copy still exists. Otherwise a copy,
// the readable flag or a source on disk is enough.
bool Texture2D::IsReloadable() const
{
    if (m_IsUnreloadable)
        return false;
    if (m_TexData != nullptr || m_IsReadable)
        return true;
    return IsAvailableOnDisk();
}

void Texture2D::UpdatePOTFlag()
{
    // Tests the data size, not the device size: a 100 x 64 image padded to 128 x 64 still counts
    // as non-power-of-two when ApplySettings passes the flag on.
    m_PowerOfTwo = IsPow2(m_Width) && IsPow2(m_Height);
}

MemLabelIdentifier Texture2D::GetTextureDataLabel() const
{
    return GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
}

// Gives up this texture's reference only; other holders of the same data keep theirs. Clearing the
// pointer makes repeated calls harmless.
void Texture2D::ReleaseCPUCopy()
{
    if (m_TexData != nullptr)
    {
        m_TexData->Release();
        m_TexData = nullptr;
    }
}

void Texture2D::ReleaseImageData()
{
    ReleaseCPUCopy();
    UnloadFromDeviceInternal();
}

// Every check runs before any state is changed, so a refused request leaves the earlier pixels and
// sizes in place. Zero width or height is accepted. The size limit at the end of the checks is the
// one refusal that logs nothing.
bool Texture2D::InitTexture(int32_t width, int32_t height, TextureFormat format, int32_t options,
                            int32_t imageCount, int32_t mipCount, intptr_t nativeTexture)
{
    if (width < 0 || height < 0 || width > kMaxTextureDimension || height > kMaxTextureDimension)
    {
        LogReport(kLogModeError, GetInstanceID(), "Texture has out of range width / height");
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        LogReport(kLogModeError, GetInstanceID(), "TextureFormat is invalid!");
        return false;
    }
    if (NeedsDeviceSupportToCreate(format) &&
        !IsFormatSampleable(GetGraphicsCaps(), GetGraphicsFormatFromTextureFormat(format, false),
                            kFormatQueryExact))
    {
        LogReport(kLogModeError, GetInstanceID(), "TextureFormat %d is not supported on this platform",
                  static_cast<int>(format));
        return false;
    }

    const bool mipMaps = (options & kTextureOptionMipMaps) != 0;
    int64_t imageSize;
    if (mipCount != -1)
        imageSize = ComputeMipChainSize(width, height, format, mipMaps ? mipCount : 1);
    else if (mipMaps)
    {
        // Levels are counted on the device size, which can be larger than the data size: 100 x 50
        // padded to 128 x 64 has 8 levels, not 7.
        mipCount = CalculateMipMapCount3D(GetGLTextureSize(width, true, format),
                                          GetGLTextureSize(height, true, format), 1);
        imageSize = ComputeMipChainSize(width, height, format, mipCount);
    }
    else
    {
        imageSize = ComputeTextureSize(width, height, format);
        mipCount = 1;
    }
    // Computed in 64 bits because the sizes are later kept as int32_t. One 16384 x 16384 image at
    // 4 bytes per pixel takes 1073741824 bytes and fits; two take 2147483648, one more than
    // INT32_MAX, and are refused.
    const int64_t total = imageSize * std::max(imageCount, 0);
    if (imageSize > INT32_MAX || total > INT32_MAX ||
        total + GetUncompressedBytesPerPixel(format) > INT32_MAX)
        return false;

    if (nativeTexture != 0)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->RegisterNativeTexture(m_TexID, nativeTexture, kTexDim2D);
        options |= kTextureOptionNativeTexture;
    }
    InitTextureInternal(width, height, format, static_cast<int32_t>(imageSize), options, imageCount,
                        mipCount);
    return true;
}

void Texture2D::InitTextureInternal(int32_t width, int32_t height, TextureFormat format, int32_t imageSize,
                                    int32_t options, int32_t imageCount, int32_t mipCount)
{
    // Must run before m_CreationOptions is overwritten: UnloadFromDeviceInternal reads the
    // native-texture bit of the previous options to decide whether to unregister the handle.
    if ((options & kTextureOptionKeepDeviceTexture) != 0)
        ReleaseCPUCopy();
    else
        ReleaseImageData();

    const bool mipMaps = (options & kTextureOptionMipMaps) != 0;
    m_CreationOptions = options;
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = imageSize;
    m_ImageCount = imageCount;
    m_GLWidth = GetGLTextureSize(width, mipMaps, format);
    m_GLHeight = GetGLTextureSize(height, mipMaps, format);

    // A count of zero or less, or one longer than the full chain of the device size, falls back to
    // a single level. For 64 x 64 the longest chain is 7, so 9 gives 1.
    m_MipCount = 1;
    if (mipCount > 0 && mipCount <= CalculateMipMapCount3D(m_GLWidth, m_GLHeight, 1))
        m_MipCount = mipCount;

    // A native texture gets no CPU copy, so m_TexData stays null and pixel access and mip
    // rebuilding refuse it.
    if ((options & kTextureOptionNativeTexture) == 0)
        m_TexData =
            SharedTextureData::Create(GetTextureDataLabel(), width, height, format, imageSize, imageCount,
                                      m_MipCount, (options & kTextureOptionDontClearPixels) == 0, true);

    m_TexelSizeX = m_GLWidth > 0 ? 1.0f / static_cast<float>(m_GLWidth) : 1.0f;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0f / static_cast<float>(m_GLHeight) : 1.0f;
    UpdatePOTFlag();
}

// Copy on write: a sole owner keeps its data, while shared data is duplicated and this texture's
// reference moves to the duplicate. Pointers taken from the old copy before the call no longer
// address this texture's pixels, so fetch them afterwards.
void Texture2D::UnshareTextureData()
{
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1)
        return;
    // Created uncleared because the copy below overwrites it. Data that holds no pixels is
    // duplicated without any.
    SharedTextureData* copy = SharedTextureData::Create(
        kMemTexture, m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->GetFormat(),
        m_TexData->GetImageSize(), m_TexData->GetImageCount(), m_TexData->GetMipCount(), false,
        m_TexData->GetDataSize() != 0);
    if (copy->GetDataSize() == m_TexData->GetDataSize() && copy->GetDataSize() != 0)
        std::copy(m_TexData->GetData(), m_TexData->GetData() + m_TexData->GetDataSize(), copy->GetData());
    m_TexData->Release();
    m_TexData = copy;
}

bool Texture2D::GetWriteImageReference(ImageReference* image, int32_t imageIndex, int32_t mipLevel)
{
    if (m_TexData == nullptr)
        return false;
    // The record checks neither index; an image outside the copy would address foreign memory.
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount() || mipLevel < 0 ||
        mipLevel >= m_TexData->GetMipCount())
        return false;
    // Comes after the index checks, so a refused call does not pay for a duplicate, and before the
    // reference is taken, so the caller writes to this texture's own pixels.
    UnshareTextureData();
    return m_TexData->GetImageReference(image, imageIndex, mipLevel);
}

void Texture2D::ApplySettings()
{
    const TextureFormat format = GetTextureFormat();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The nearest filter is written into the stored settings, not just passed to the device, and
    // this happens even when there is no device.
    if ((IsHalfTextureFormat(format) && !caps.hasHalfFloatLinearFilter) ||
        (IsFloatTextureFormat(format) && !caps.hasFloatLinearFilter))
        m_TextureSettings.m_FilterMode = kTexFilterNearest;

    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const int32_t colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    m_TextureSettings.Apply(*device, m_TexID, GetDimension(), HasMipMap(), colorSpace,
                            GetShadowSamplingMode(), !m_PowerOfTwo);
    // The unscaled texture is a separate device object and needs the same settings applied to its
    // own handle.
    if (m_IsUnscaledUploaded)
        m_TextureSettings.Apply(*device, m_UnscaledTexID, GetDimension(), HasMipMap(), colorSpace,
                                GetShadowSamplingMode(), !m_PowerOfTwo);
}

// An unreloadable texture could not be brought back by ReloadToDevice, so it stays on the device
// unless the caller forces it out.
void Texture2D::UnloadFromDevice(bool force)
{
    if (m_IsUnreloadable && !force)
        return;
    UnloadFromDeviceInternal();
}

void Texture2D::UnloadFromDeviceInternal()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // Without a device the uploaded flags keep their values.
    if (device == nullptr)
        return;
    if ((m_CreationOptions & kTextureOptionNativeTexture) != 0 && m_TexID != 0)
        device->UnregisterNativeTexture(m_TexID);
    if (m_IsUploaded)
    {
        device->DeleteTexture(m_TexID);
        m_IsUploaded = false;
    }
    if (m_IsUnscaledUploaded)
    {
        // The flag must still be set here: once it is cleared, GetUnscaledTextureID returns
        // m_TexID and the wrong texture would be deleted.
        device->DeleteTexture(GetUnscaledTextureID());
        m_IsUnscaledUploaded = false;
    }
}

void Texture2D::ReloadToDevice()
{
    if (m_IsUnreloadable)
        return;
    // The CPU copy is uploaded only when the reload from disk reports false.
    if (!ReloadFromDisk(m_TexData, m_IsReadable))
        UploadTexture(false);
}

void Texture2D::ApplyWithMipMaps(bool flag)
{
    // Rebuilt first so that the upload carries the new levels. The upload happens even when the
    // rebuild refuses.
    RebuildMipMap();
    UploadTexture(flag);
}

void Texture2D::ApplyWithoutMipMaps()
{
    UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
    if ((m_CreationOptions & kTextureOptionMipMaps) == 0 && !HasMipMap())
        return;
    const TextureFormat format = GetTextureFormat();
    if (IsCompressedTextureFormat(format))
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    if (m_TexData == nullptr || m_TexData->GetImageCount() < 1 || m_TexData->GetDataSize() == 0)
        return;
    // The rebuild writes in place, so shared pixels are duplicated first.
    UnshareTextureData();
    // The mip builder writes the chain the size implies; a shorter stored chain would overflow it.
    if (m_Width <= 0 || m_Height <= 0 || !IsValidImageFormat(format) ||
        m_TexData->GetImageSize() < ComputeTextureSizeWithMips(m_Width, m_Height, format))
        return;
    // Images lie one after another, each GetImageSize bytes long with its own chain, so every
    // image is rebuilt from its own start.
    for (int32_t image = 0; image < m_TexData->GetImageCount(); ++image)
        BuildMipMaps(m_TexData->GetData() + image * m_TexData->GetImageSize(), m_Width, m_Height, 1, format);
}

bool Texture2D::ExtractImage(ImageReference& destination, int32_t blitMode, bool pickLevel,
                             int32_t imageIndex) const
{
    if (m_TexData == nullptr || m_TexData->GetDataSize() == 0)
    {
        LogReport(kLogModeError, GetInstanceID(), "Texture is not accessible.");
        return false;
    }
    if (imageIndex < 0 || imageIndex >= m_TexData->GetImageCount())
        return false;
    int32_t level = 0;
    // The wanted level is clamped to the stored chain: with 3 levels the result is at most 2.
    if (pickLevel)
        level = std::min(GetMipLevelsToDrop(m_Width, m_Height, destination.width, destination.height),
                         m_TexData->GetMipCount() - 1);
    ImageReference source;
    // Compressed data would need the software decoder first, which this build does not carry.
    if (!m_TexData->GetImageReference(&source, imageIndex, level))
        return false;
    ImageReference::BlitImage(source, destination, blitMode);
    // After a plain copy the destination may be larger than the source. With 100 source columns
    // and 128 in the destination, the edge is extended from column 100.
    if (blitMode == kBlitModeCopy)
        ExtendImageEdges(destination, std::min(source.width, destination.width),
                         std::min(source.height, destination.height));
    return true;
}

void SwapTextureDataBytes(TextureFormat format, uint8_t* data, size_t size)
{
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
    {
        // Stopping at i + 1 < size leaves an odd last byte untouched: 5 bytes swap as two pairs
        // and the fifth stays.
        for (size_t i = 0; i + 1 < size; i += 2)
            std::swap(data[i], data[i + 1]);
    }
    else if (format == kTexFormatARGBFloat)
    {
        // Reverses each 4-byte unit, so bytes 0 1 2 3 become 3 2 1 0. An incomplete unit at the
        // end is left as it is.
        for (size_t i = 0; i + 3 < size; i += 4)
        {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
    }
}
