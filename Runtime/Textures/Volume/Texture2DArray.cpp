/*
 * Keeps the pixels of an array texture in one CPU buffer, slice after slice with each slice's mip
 * chain together, and sends it to the device. InitTexture or a reading Transfer sets the
 * description and the buffer; Apply then rebuilds the lower levels if asked and calls Upload.
 * m_BytesPerSlice is the stride that uploading and mip building share, so it has to match the
 * buffer. Both ways of setting the data drop the old device texture.
 */
#include "Runtime/Textures/Volume/Texture2DArray.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/MipMaps.h"
#include "Runtime/Textures/Base/DecompressionChecks.h"
#include "Runtime/Textures/Base/TextureIDRegistry.h"
#include "Runtime/Textures/Base/TextureTransfer.h"
#include "Runtime/Textures/Volume/VolumeDataValidation.h"

#include <climits>
#include <type_traits>

PLIMO_REGISTER_CLASS(Texture2DArray, 187);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Texture2DArray)

namespace
{
bool DeviceHasArrays()
{
    return (GetGraphicsCaps().shaderCapsFlags & kShaderCapsTextureArrays) != 0;
}
} // namespace

Texture2DArray::Texture2DArray(MemLabelIdentifier label, ObjectCreationMode mode)
    : TextureWithOwnedData(label, mode)
{
}

Texture2DArray::~Texture2DArray() = default;

Texture2DArray* Texture2DArray::CreateFromCode(MemLabelIdentifier label)
{
    return CreateWithDefaults<Texture2DArray>(label);
}

// Copies level 0 of the first slice, which starts at the front of the buffer. No data, a
// compressed format or a level larger than the data gives false before the destination is touched.
bool Texture2DArray::ExtractImage(ImageReference& destination, int32_t blitMode) const
{
    if (m_Data.empty() || IsCompressedTextureFormat(GetTextureFormat()) ||
        static_cast<uint64_t>(ComputeTextureSize(m_Width, m_Height, GetTextureFormat())) > m_Data.size())
        return false;
    BlitFirstImage(m_Width, m_Height, GetTextureFormat(), destination, blitMode);
    return true;
}

// Checks come first and members change last, so a false result leaves the texture as it was. After
// success the new pixels exist on the CPU side until Upload runs.
bool Texture2DArray::InitTexture(int32_t width, int32_t height, int32_t slices, TextureFormat format,
                                 bool mipMaps)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t id = GetInstanceID();
    if (!DeviceHasArrays())
    {
        LogReport(kLogModeError, id, "Texture2DArray is not supported on this platform/GPU");
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        LogReport(kLogModeError, id, "Invalid texture format (%i) for Texture2DArray",
                  static_cast<int>(format));
        return false;
    }
    if (width < 1 || width > caps.maxTextureSize)
    {
        LogReport(kLogModeError, id, "Texture2DArray has out of range width (got %i max supported %i)", width,
                  caps.maxTextureSize);
        return false;
    }
    if (height < 1 || height > caps.maxTextureSize)
    {
        LogReport(kLogModeError, id, "Texture2DArray has out of range height (got %i max supported %i)",
                  height, caps.maxTextureSize);
        return false;
    }
    if (slices < 1 || slices > caps.maxTextureArraySlices)
    {
        LogReport(kLogModeError, id, "Texture2DArray has out of range depth (got %i max supported %i)",
                  slices, caps.maxTextureArraySlices);
        return false;
    }
    // Depth is given as 1 because the number of slices stays the same on each level; it is not
    // halved as in a volume.
    const int32_t mipCount = mipMaps ? CalculateMipMapCount3D(width, height, 1) : 1;
    const uint64_t bytesPerSlice =
        static_cast<uint64_t>(ComputeMipChainSize(width, height, format, mipCount));
    // Multiplied in 64 bits so that the limit test sees the true size: 128 slices of 2048x2048 at
    // 4 bytes a pixel without mips are 2^31 bytes, one more than INT32_MAX, and are refused, while
    // 127 pass.
    const uint64_t total = bytesPerSlice * static_cast<uint64_t>(slices);
    if (total > INT32_MAX)
    {
        LogReport(kLogModeError, id, "Texture2DArray is too large; only support up to 2GB sizes");
        return false;
    }
    dynamic_array<uint8_t> data(kMemTexture);
    if (!data.resize_uninitialized(static_cast<size_t>(total), true))
        return false;
    // Bytes of 0xFF read as opaque white in formats with 8-bit colour and alpha channels.
    std::fill(data.begin(), data.end(), 0xFF);
    m_Width = width;
    m_Height = height;
    m_Depth = slices;
    m_Format = format;
    m_MipCount = mipCount;
    DeleteDeviceTexture();
    m_Data.swap(data);
    m_BytesPerSlice = bytesPerSlice;
    m_TexelSizeX = 1.0f / static_cast<float>(width);
    m_TexelSizeY = 1.0f / static_cast<float>(height);
    return true;
}

void Texture2DArray::Apply(bool rebuildMips)
{
    if (rebuildMips)
        RebuildMipMap();
    Upload();
}

// Does nothing, without a message, when there is no device, no array support or no data. The CPU
// buffer stays after the upload, whatever m_IsReadable says.
void Texture2DArray::Upload()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || !DeviceHasArrays() || m_Data.empty() || m_BytesPerSlice == 0)
        return;
    // Both the active colour space and the texture's own must be 1; the result picks the graphics
    // format and is also passed as the last argument.
    const bool sRGB = GetActiveColorSpace() == 1 && m_ColorSpace == 1;
    // The device takes the bytes of one slice and reads depth of them.
    device->UploadTexture2DArray(m_TexID, m_Data.data(), m_BytesPerSlice, m_Width, m_Height, m_Depth,
                                 GetGraphicsFormatFromTextureFormat(GetTextureFormat(), sRGB), m_MipCount, 0,
                                 sRGB ? 1 : 0);
    TextureIDRegistry::Add(m_TexID, this);
    ApplySettings();
    device->SetTextureName(m_TexID, GetName());
    m_IsUploaded = true;
}

void Texture2DArray::RebuildMipMap()
{
    if (m_MipCount <= 1 || m_Data.empty())
        return;
    if (IsCompressedTextureFormat(GetTextureFormat()))
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Rebuilding mipmaps of compressed 2DArray textures is not supported");
        return;
    }
    // BuildMipMaps gets no level count, so each slice must have room for the full chain. For 4x4
    // at 4 bytes a pixel that is 64 + 16 + 4 = 84 bytes; with a stride of 80 the rebuild is
    // skipped without a message.
    if (m_Width <= 0 || m_Height <= 0 || !IsValidImageFormat(GetTextureFormat()) ||
        m_BytesPerSlice <
            static_cast<uint64_t>(ComputeTextureSizeWithMips(m_Width, m_Height, GetTextureFormat())))
        return;
    // Each slice is built alone with depth 1, so pixels of neighbouring slices are not averaged
    // together.
    for (int32_t slice = 0; slice < m_Depth; ++slice)
        BuildMipMaps(m_Data.data() + slice * m_BytesPerSlice, m_Width, m_Height, 1, GetTextureFormat());
}

template <class TransferFunction>
void Texture2DArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        // Total size of the slices; on reading it is replaced by the stored value, from which the
        // slice stride is worked out. It can be non-zero while byteCount is 0, as with streamed
        // data.
        uint32_t dataSize = static_cast<uint32_t>(m_Data.size());
        transfer.Transfer(m_Width, "m_Width", kMetaNoIndexInTypeTree);
        transfer.Transfer(m_Height, "m_Height", kMetaNoIndexInTypeTree);
        transfer.Transfer(m_Depth, "m_Depth", kMetaNoIndexInTypeTree);
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(m_MipCount, "m_MipCount", kMetaNoIndexInTypeTree);
        transfer.Transfer(dataSize, "m_DataSize", kMetaNoIndexInTypeTree);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Align();
        uint32_t byteCount = static_cast<uint32_t>(m_Data.size());
        transfer.TransferTypeless(&byteCount, "image data", kMetaHideInEditor);
        if (transfer.IsReading())
        {
            m_Data.clear_dealloc();
            DeleteDeviceTexture();
            // A depth of 0 or less gives a stride of 0 instead of a division by zero; 1536 bytes
            // in 6 slices give 256.
            m_BytesPerSlice = dataSize != 0 && m_Depth > 0 ? dataSize / static_cast<uint32_t>(m_Depth) : 0;
            const bool allocate = byteCount != 0 || IsReadable() || (transfer.GetFlags() & 1u) != 0;
            const bool valid = IsValidStoredArray(m_Width, m_Height, m_Depth, GetTextureFormat(), m_MipCount,
                                                  m_BytesPerSlice, byteCount);
            if (!valid)
            {
                LogReport(kLogModeError, GetInstanceID(),
                          "Texture '%s' has an invalid image description and is left without pixel data",
                          GetName());
                m_BytesPerSlice = 0;
            }
            if (valid && allocate && byteCount != 0 && m_Data.resize_uninitialized(byteCount, true))
                transfer.TransferTypelessData(byteCount, m_Data.data());
            else
                transfer.TransferTypelessData(byteCount, nullptr);
            // A stored side of 0 can pass validation, so it gets a texel size of 1 here.
            m_TexelSizeX = m_Width > 0 ? 1.0f / static_cast<float>(m_Width) : 1.0f;
            m_TexelSizeY = m_Height > 0 ? 1.0f / static_cast<float>(m_Height) : 1.0f;
        }
        else
            transfer.TransferTypelessData(byteCount, m_Data.empty() ? nullptr : m_Data.data());
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
}
