/*
 * Keeps a run of cubemaps in one owned CPU block and sends it to the device as a single cube-array
 * texture. Face f of cubemap c starts at (c * 6 + f) * m_FaceBytes, so m_FaceBytes, m_CubemapCount
 * and m_Data have to change together. InitTexture makes a new block and a reading Transfer loads a
 * stored one; both drop the old device texture and neither uploads by itself. Apply rebuilds the
 * mips before it uploads, since the upload reads the same block.
 */
#include "Runtime/Textures/Cubemap/CubemapArray.h"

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

#include <algorithm>
#include <type_traits>

// The build's class table has no cube arrays, so no file names this class: it is made by code only, and
// its id lies outside the stored ids.
PLIMO_REGISTER_CLASS(CubemapArray, 100189);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(CubemapArray)

namespace
{
const int32_t kFacesPerCube = 6;
// Bounds the side read from stored data without asking the device; InitTexture uses the device's
// own limit instead.
const int32_t kMaxStoredCubeSide = 16384;

bool DeviceHasCubeArrays()
{
    return (GetGraphicsCaps().shaderCapsFlags & kShaderCapsCubeArrays) != 0;
}

// Shares the block evenly among the faces, rounding down: 1000 bytes for 2 cubemaps give 1000 / 12
// = 83 per face. It runs before the count is validated. The unsigned product may wrap for a huge
// count but is never zero for a positive one, and the validation then refuses such a count.
uint32_t FaceBytesOf(uint32_t dataSize, int32_t cubemapCount)
{
    return dataSize != 0 && cubemapCount > 0
               ? dataSize / (static_cast<uint32_t>(cubemapCount) * kFacesPerCube)
               : 0;
}
} // namespace

bool IsValidStoredCubemapArray(int32_t width, int32_t cubemapCount, TextureFormat format, int32_t mipCount,
                               uint32_t faceBytes, uint32_t byteCount)
{
    // The count limit keeps cubemapCount * 6 inside an int32_t, as GetSliceCount and the face loop
    // in RebuildMipMap compute it.
    if (width < 0 || width > kMaxStoredCubeSide || cubemapCount < 0 ||
        cubemapCount > INT32_MAX / kFacesPerCube)
        return false;
    // The two crunched formats are accepted in addition to what IsValidTextureFormat allows.
    if (!IsValidTextureFormat(format) && format != kTexFormatDXT1Crunched && format != kTexFormatDXT5Crunched)
        return false;
    // A side of 8 has levels 8, 4, 2 and 1, so 1 to 4 mips pass. The outer max lets an empty
    // texture of width 0 through with one mip.
    if (mipCount < 1 || mipCount > std::max(CalculateMipMapCount3D(width, width, 1), 1))
        return false;
    // The shape has been checked by now; with no bytes present there is nothing to measure it
    // against.
    if (byteCount == 0)
        return true;
    // Worked in 64 bits so that large products cannot wrap. With a 4x4 face of 4-byte texels and 3
    // mips the chain is 64 + 16 + 4 = 84 bytes, so one cubemap needs 504. A block of 503 gives 83
    // bytes per face and is refused.
    const uint64_t chain = static_cast<uint64_t>(ComputeMipChainSize(width, width, format, mipCount));
    return faceBytes >= chain &&
           static_cast<uint64_t>(faceBytes) * static_cast<uint64_t>(cubemapCount) * kFacesPerCube <=
               byteCount;
}

CubemapArray::CubemapArray(MemLabelIdentifier label, ObjectCreationMode mode)
    : TextureWithOwnedData(label, mode)
{
}

CubemapArray::~CubemapArray() = default;

CubemapArray* CubemapArray::CreateFromCode(MemLabelIdentifier label)
{
    return CreateWithDefaults<CubemapArray>(label);
}

bool CubemapArray::ExtractImage(ImageReference& destination, int32_t blitMode) const
{
    // The first face's top level must lie inside the block.
    if (m_Data.empty() ||
        static_cast<uint64_t>(ComputeTextureSize(m_Width, m_Width, GetTextureFormat())) > m_Data.size())
        return false;
    BlitFirstImage(m_Width, m_Width, GetTextureFormat(), destination, blitMode);
    return true;
}

// Every check, and the allocation, comes before the first member is changed, so a refused call
// leaves the previous image and its device texture as they were.
bool CubemapArray::InitTexture(int32_t width, int32_t height, int32_t cubemapCount, TextureFormat format,
                               bool mipMaps)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t id = GetInstanceID();
    if (!DeviceHasCubeArrays())
    {
        LogReport(kLogModeError, id, "TextureCubeArray is not supported on this platform/GPU");
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        LogReport(kLogModeError, id, "Invalid texture format (%i) for TextureCubeArray",
                  static_cast<int>(format));
        return false;
    }
    if (width <= 0 || width > caps.maxTextureSize)
    {
        LogReport(kLogModeError, id, "TextureCubeArray has out of range width (got %i max supported %i)",
                  width, caps.maxTextureSize);
        return false;
    }
    if (height <= 0 || height > caps.maxTextureSize)
    {
        LogReport(kLogModeError, id, "TextureCubeArray has out of range height (got %i max supported %i)",
                  height, caps.maxTextureSize);
        return false;
    }
    // Each cubemap takes six array slices: a limit of 2048 slices allows 341 cubemaps (2046
    // slices), not 342. The 64-bit product keeps a huge count from overflowing past the test.
    if (cubemapCount <= 0 || static_cast<int64_t>(cubemapCount) * kFacesPerCube > caps.maxTextureArraySlices)
    {
        LogReport(kLogModeError, id,
                  "TextureCubeArray has out of range cubemap count (got %i max supported %i)", cubemapCount,
                  caps.maxTextureArraySlices / kFacesPerCube);
        return false;
    }
    const int32_t mipCount = mipMaps ? CalculateMipMapCount3D(width, width, 1) : 1;
    const uint64_t faceBytes = static_cast<uint64_t>(ComputeMipChainSize(width, width, format, mipCount));
    const uint64_t total = faceBytes * static_cast<uint64_t>(cubemapCount) * kFacesPerCube;
    // The limit also keeps the face size and the data size within their 32-bit types. A 2048 side
    // with 4-byte texels and no mips takes 16 MB per face, so 21 cubemaps (126 faces) pass and 22
    // (132 faces) reach the limit.
    if (total >= (uint64_t(1) << 31))
    {
        LogReport(kLogModeError, id, "TextureCubeArray is too large; only support up to 2GB sizes");
        return false;
    }
    // The new block is built aside and swapped in at the end; the old one is then freed with this
    // local.
    dynamic_array<uint8_t> data(kMemTexture);
    if (!data.resize_uninitialized(static_cast<size_t>(total), true))
        return false;
    // Gives the texture a defined content until pixels are written; in plain 8-bit RGBA this is
    // opaque white.
    std::fill(data.begin(), data.end(), 0xFF);
    m_Width = width;
    m_CubemapCount = cubemapCount;
    m_Format = format;
    m_MipCount = mipCount;
    // The device texture still has the old shape, so it must not outlive the change; the next
    // upload fills a new one.
    DeleteDeviceTexture();
    m_Data.swap(data);
    m_FaceBytes = static_cast<uint32_t>(faceBytes);
    m_TexelSizeX = m_TexelSizeY = 1.0f / static_cast<float>(width);
    return true;
}

void CubemapArray::Apply(bool updateMipMaps)
{
    if (updateMipMaps)
        RebuildMipMap();
    UploadTexture();
}

void CubemapArray::RebuildMipMap()
{
    if (m_MipCount <= 1 || m_Data.empty())
        return;
    const TextureFormat format = GetTextureFormat();
    if (IsCompressedTextureFormat(format))
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Rebuilding mipmaps of compressed CubemapArray textures is not supported");
        return;
    }
    // The builder writes levels down to 1x1 whatever m_MipCount says, so a loaded texture with a
    // shorter chain is skipped. A side of 8 with 4-byte texels needs 256 + 64 + 16 + 4 = 340
    // bytes, while a face stored with two mips has only 320.
    if (m_Width <= 0 || !IsValidImageFormat(format) ||
        m_FaceBytes < static_cast<uint64_t>(ComputeTextureSizeWithMips(m_Width, m_Width, format)))
        return;
    for (int32_t face = 0; face < m_CubemapCount * kFacesPerCube; ++face)
        BuildMipMaps(m_Data.data() + static_cast<size_t>(face) * m_FaceBytes, m_Width, m_Width, 1, format);
}

void CubemapArray::UploadTexture()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // Returns without a log message. Stored data that was refused on reading ends here too, as it
    // leaves an empty block and a face size of 0.
    if (device == nullptr || !DeviceHasCubeArrays() || m_Data.empty() || m_FaceBytes == 0)
        return;
    const int32_t colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    device->UploadTextureCubeArray(m_TexID, m_Data.data(), m_FaceBytes, m_Width, m_CubemapCount,
                                   GetGraphicsFormatFromTextureFormat(GetTextureFormat(), colorSpace == 1),
                                   m_MipCount, 0, colorSpace);
    TextureIDRegistry::Add(m_TexID, this);
    ApplySettings();
    device->SetTextureName(m_TexID, GetName());
    m_IsUploaded = true;
}

template <class TransferFunction>
void CubemapArray::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A pass that only remaps references has nothing to do here, since these fields hold sizes,
    // settings and pixels.
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        // On writing this is the size of the block; on reading it is replaced by the stored size,
        // which the face size is derived from.
        uint32_t dataSize = static_cast<uint32_t>(m_Data.size());
        transfer.Transfer(m_Width, "m_Width", kMetaNoIndexInTypeTree);
        transfer.Transfer(m_CubemapCount, "m_CubemapCount", kMetaNoIndexInTypeTree);
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(m_MipCount, "m_MipCount", kMetaNoIndexInTypeTree);
        transfer.Transfer(dataSize, "m_DataSize", kMetaNoIndexInTypeTree);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Align();
        // Starts as the described size, but after a read it is the number of bytes actually
        // present, which is 0 for streamed data. The validation compares the two.
        uint32_t byteCount = dataSize;
        transfer.TransferTypeless(&byteCount, "image data", kMetaHideInEditor);
        if (transfer.IsReading())
        {
            // The fields above already describe the new image, so the old pixels and device
            // texture go before anything can fail.
            m_Data.clear_dealloc();
            DeleteDeviceTexture();
            // Rounded down, as stored sizes need not divide evenly; the faces must still fit the block.
            m_FaceBytes = FaceBytesOf(dataSize, m_CubemapCount);
            const bool valid = IsValidStoredCubemapArray(m_Width, m_CubemapCount, GetTextureFormat(),
                                                         m_MipCount, m_FaceBytes, byteCount);
            if (!valid)
            {
                LogReport(kLogModeError, GetInstanceID(),
                          "Texture '%s' has an invalid image description and is left without pixel data",
                          GetName());
                // The stored width, count and format are kept; the zero face size and the empty
                // block are what stop later uploads and mip rebuilds.
                m_FaceBytes = 0;
            }
            // Both branches make the call with the full byte count, because the streaming info
            // follows the pixel bytes in the stream.
            if (valid && byteCount != 0 && m_Data.resize_uninitialized(byteCount, true))
                transfer.TransferTypelessData(byteCount, m_Data.data());
            else
                transfer.TransferTypelessData(byteCount, nullptr);
            // A width of 0 gets a texel size of 1 instead of a division by zero.
            m_TexelSizeX = m_TexelSizeY = m_Width > 0 ? 1.0f / static_cast<float>(m_Width) : 1.0f;
        }
        else
            transfer.TransferTypelessData(byteCount, m_Data.empty() ? nullptr : m_Data.data());
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
}
