/*
 * Keeps a volume and its mip levels in one CPU buffer and sends it to the device. InitTexture or a
 * reading Transfer sets the description and gets the buffer from AllocatePixelData; Apply then
 * rebuilds the lower levels if asked and calls Upload. The buffer is one pixel longer than
 * m_DataSize, so sizes are checked against m_DataSize and not the buffer length. Upload frees the
 * CPU copy of a texture that is not readable, so pixel work has to come before it.
 */
#include "Runtime/Textures/Volume/Texture3D.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/MipMaps.h"
#include "Runtime/Textures/Base/DecompressionChecks.h"
#include "Runtime/Textures/Base/TextureIDRegistry.h"
#include "Runtime/Textures/Base/TextureTransfer.h"
#include "Runtime/Textures/Volume/VolumeDataValidation.h"

#include <algorithm>
#include <climits>
#include <type_traits>

PLIMO_REGISTER_CLASS(Texture3D, 117);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

namespace
{
const uint32_t kMaxVolumeSide = 2048;

// A power of two has a single set bit, so clearing the lowest one leaves 0: 8 & 7 is 0, while 6 &
// 5 is 4. Zero and negative sides fail.
bool IsPow2Side(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

int64_t ComputeVolumeMipChainSize(int32_t levels, int32_t width, int32_t height, int32_t depth,
                                  TextureFormat format)
{
    // An empty volume holds nothing, whatever its level count.
    if (width <= 0 || height <= 0 || depth <= 0)
        return 0;
    int64_t size = 0;
    const int64_t pixel = GetBytesFromTextureFormat(format);
    // Each side stops at 1 on its own. For 4x2x1 with 3 levels at 4 bytes a pixel the levels have
    // 8, 2 and 1 pixels, 44 bytes in all. The 64-bit pixel size comes first, which keeps the whole
    // product in 64 bits.
    for (int32_t level = 0; level < levels; ++level)
        size +=
            pixel * std::max(1, width >> level) * std::max(1, height >> level) * std::max(1, depth >> level);
    return size;
}

Texture3D::Texture3D(MemLabelIdentifier label, ObjectCreationMode mode) : TextureWithOwnedData(label, mode)
{
}

Texture3D::~Texture3D() = default;

Texture3D* Texture3D::CreateFromCode(MemLabelIdentifier label)
{
    return CreateWithDefaults<Texture3D>(label);
}

// The level is measured against m_DataSize, so the spare pixel does not count as image data.
bool Texture3D::ExtractImage(ImageReference& destination, int32_t blitMode) const
{
    // Level 0 of the first slice must lie inside the data (an empty volume has none).
    if (m_Data.empty() || m_Depth <= 0 ||
        static_cast<uint64_t>(ComputeTextureSize(m_Width, m_Height, GetTextureFormat())) > m_DataSize)
        return false;
    BlitFirstImage(m_Width, m_Height, GetTextureFormat(), destination, blitMode);
    return true;
}

// Swaps in a new buffer after the allocation has succeeded, so a failure leaves the old pixels and
// device texture in place. A size of 0 still asks for a buffer of one pixel. Without fill the
// bytes are uninitialised and the caller must write the data.
bool Texture3D::AllocatePixelData(uint64_t size, TextureFormat format, bool fill)
{
    dynamic_array<uint8_t> data(kMemTexture);
    if (!data.resize_uninitialized(static_cast<size_t>(size + GetBytesFromTextureFormat(format)), true))
        return false;
    if (fill)
        std::fill(data.begin(), data.end(), 0xCD);
    DeleteDeviceTexture();
    m_Data.swap(data);
    m_DataSize = size;
    return true;
}

bool Texture3D::InitTexture(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipMaps)
{
    const int32_t id = GetInstanceID();
    // Sides that are not powers of two pass if they are allowed for this mip setting. A side of 0
    // counts among them and then gives an empty volume.
    if ((!IsPow2Side(width) || !IsPow2Side(height) || !IsPow2Side(depth)) && !IsNPOTTextureAllowed(mipMaps))
    {
        LogReport(kLogModeError, id, "NPOT Texture3D is not supported (%dx%dx%d)", width, height, depth);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        LogReport(kLogModeError, id, "Invalid texture format (%d) for Texture3D", static_cast<int>(format));
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        LogReport(kLogModeError, id, "Texture3D does not support compressed formats (format %d)",
                  static_cast<int>(format));
        return false;
    }
    // As unsigned values negative sides become huge, so one comparison refuses them along with
    // sides that are too long: -1 turns into 4294967295.
    if (static_cast<uint32_t>(width) > kMaxVolumeSide || static_cast<uint32_t>(height) > kMaxVolumeSide ||
        static_cast<uint32_t>(depth) > kMaxVolumeSide)
    {
        LogReport(kLogModeError, id,
                  "Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width,
                  height, depth, static_cast<int>(kMaxVolumeSide));
        return false;
    }
    const int32_t mipCount = mipMaps ? CalculateMipMapCount3D(width, height, depth) : 1;
    const int64_t size = ComputeVolumeMipChainSize(mipCount, width, height, depth, format);
    // A volume of 1024x1024x512 at 4 bytes a pixel is exactly 2^31 bytes without mips and is
    // refused.
    if (size >= (int64_t(1) << 31))
    {
        LogReport(kLogModeError, id, "Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed",
                  width, height, depth);
        return false;
    }
    if (!AllocatePixelData(static_cast<uint64_t>(size), format, true))
        return false;
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = std::max(mipCount, 1);
    m_TexelSizeX = width > 0 ? 1.0f / static_cast<float>(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / static_cast<float>(height) : 1.0f;
    return true;
}

void Texture3D::Apply(bool rebuildMips)
{
    if (rebuildMips)
        RebuildMipMap();
    Upload();
}

void Texture3D::Upload()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || !GetGraphicsCaps().has3DTextures || m_Data.empty())
        return;
    // Passing m_DataSize leaves the spare pixel out of the upload.
    device->UploadTexture3D(m_TexID, m_Data.data(), static_cast<int>(m_DataSize), m_Width, m_Height, m_Depth,
                            GetGraphicsFormatFromTextureFormat(GetTextureFormat(), false), m_MipCount, 0);
    TextureIDRegistry::Add(m_TexID, this);
    ApplySettings();
    device->SetTextureName(m_TexID, GetName());
    m_IsUploaded = true;
    // Has to follow the upload, which reads this buffer. From here on RebuildMipMap, ExtractImage
    // and another Upload find no data and return early until new data is set.
    if (!m_IsReadable)
    {
        m_Data.clear_dealloc();
        m_DataSize = 0;
    }
}

void Texture3D::RebuildMipMap()
{
    if (m_MipCount <= 1 || m_Data.empty())
        return;
    if (IsCompressedTextureFormat(GetTextureFormat()))
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    // The builder needs pixels it can read and the whole chain of a non-empty volume.
    if (m_Width <= 0 || m_Height <= 0 || m_Depth <= 0 || !IsValidImageFormat(GetTextureFormat()))
        return;
    const int32_t fullChain = CalculateMipMapCount3D(m_Width, m_Height, m_Depth);
    // The builder is given no level count, so a shorter stored chain is left alone. A 4x4x4 volume
    // at 4 bytes a pixel needs (64 + 8 + 1) * 4 = 292 bytes, and two levels with 288 are not
    // enough.
    if (m_DataSize < static_cast<uint64_t>(ComputeVolumeMipChainSize(fullChain, m_Width, m_Height, m_Depth,
                                                                     GetTextureFormat())))
        return;
    BuildMipMaps(m_Data.data(), m_Width, m_Height, m_Depth, GetTextureFormat());
}

template <class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        transfer.SetVersion(2);
        uint32_t dataSize = static_cast<uint32_t>(m_DataSize);
        transfer.Transfer(m_Width, "m_Width", kMetaNoIndexInTypeTree);
        transfer.Transfer(m_Height, "m_Height", kMetaNoIndexInTypeTree);
        transfer.Transfer(m_Depth, "m_Depth", kMetaNoIndexInTypeTree);
        transfer.Transfer(m_Format, "m_Format");
        // Version 1 stored a flag instead of a count, so the count is derived from the sides,
        // which must be read before this point.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            bool mipMap = false;
            transfer.Transfer(mipMap, "m_MipMap");
            m_MipCount = mipMap ? CalculateMipMapCount3D(m_Width, m_Height, m_Depth) : 1;
        }
        else
            transfer.Transfer(m_MipCount, "m_MipCount", kMetaNoIndexInTypeTree);
        transfer.Align();
        transfer.Transfer(dataSize, "m_DataSize", kMetaNoIndexInTypeTree);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Align();
        uint32_t byteCount = static_cast<uint32_t>(m_DataSize);
        transfer.TransferTypeless(&byteCount, "image data", kMetaHideInEditor);
        if (transfer.IsReading())
        {
            // The old pixels and device texture go first, so data that fails below leaves an empty
            // texture and not the previous image.
            m_Data.clear_dealloc();
            m_DataSize = 0;
            DeleteDeviceTexture();
            const bool allocate = byteCount != 0 || IsReadable() || (transfer.GetFlags() & 1u) != 0;
            const bool valid =
                IsValidStoredVolume(m_Width, m_Height, m_Depth, GetTextureFormat(), m_MipCount, byteCount);
            if (!valid)
                LogReport(kLogModeError, GetInstanceID(),
                          "Texture '%s' has an invalid image description and is left without pixel data",
                          GetName());
            // No fill is needed, as the stored bytes overwrite the data. If validation or
            // allocation fails, m_DataSize stays 0 and the typeless call still runs with null,
            // ahead of the streaming info.
            if (valid && allocate && byteCount != 0 &&
                AllocatePixelData(byteCount, GetTextureFormat(), false))
                transfer.TransferTypelessData(byteCount, m_Data.data());
            else
                transfer.TransferTypelessData(byteCount, nullptr);
            // Sides of 0 can pass validation, and the fallback of 1 avoids dividing by them.
            m_TexelSizeX = m_Width > 0 ? 1.0f / static_cast<float>(m_Width) : 1.0f;
            m_TexelSizeY = m_Height > 0 ? 1.0f / static_cast<float>(m_Height) : 1.0f;
        }
        else
            transfer.TransferTypelessData(byteCount, m_Data.empty() ? nullptr : m_Data.data());
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
}
