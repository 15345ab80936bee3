/*
 * Builds cube textures on top of Texture2D: the six faces are six square images in one data block,
 * each with its own mip chain. InitTexture checks the shape and leaves the allocation to the base,
 * RebuildMipMap fills the smaller levels on the CPU, and UploadTexture hands the block to the
 * device. The last two share m_TexData, so rebuilt mips reach the device only with an upload made
 * afterwards. An upload of a texture that is not readable ends by releasing the CPU copy.
 */
#include "Runtime/Textures/Cubemap/Cubemap.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/MipMaps.h"
#include "Runtime/Textures/Base/TextureIDRegistry.h"
#include "Runtime/Textures/Texture2D/Texture2DTransfer.h"

PLIMO_REGISTER_CLASS(Cubemap, 89);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

namespace
{
const int32_t kCubeFaceCount = 6;

bool IsPow2Side(int32_t value)
{
    // A power of two has a single bit set, which value - 1 clears: 64 & 63 is 0, while 96 & 95 is
    // 64. Zero would pass the bit test as well, hence the first condition.
    return value > 0 && (value & (value - 1)) == 0;
}
} // namespace

Cubemap::Cubemap(MemLabelIdentifier label, ObjectCreationMode mode)
    : Texture2D(label, mode), m_SourceTextures(label)
{
    // One empty reference for each face, so the array has its six slots before anything is loaded.
    m_SourceTextures.resize_initialized(kCubeFaceCount, PPtr<Texture2D>());
}

Cubemap::~Cubemap() = default;

Cubemap* Cubemap::CreateFromCode(MemLabelIdentifier label)
{
    auto* cubemap = static_cast<Cubemap*>(Object::CreateObjectOfType(GetClassTypeRecord(), 0, label));
    if (cubemap == nullptr)
        return nullptr;
    // Nothing is read from a file here, so the defaults and the post-load step have to be run by
    // hand, in this order.
    cubemap->ResetDefaults();
    cubemap->PostLoad(kPostLoadDefault);
    return cubemap;
}

template <class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

// The fifth parameter is unnamed because a caller's image count is ignored; the base is given six.
bool Cubemap::InitTexture(int32_t width, int32_t height, TextureFormat format, int32_t options, int32_t,
                          int32_t mipCount, intptr_t nativeTexture)
{
    if ((!IsPow2Side(width) || !IsPow2Side(height)) && !IsNPOTTextureAllowed(mipCount > 1))
    {
        LogReport(kLogModeError, GetInstanceID(), "NPOT Cubemaps are not supported");
        return false;
    }
    if (width != height)
    {
        LogReport(kLogModeError, GetInstanceID(), "Cubemap faces must be square");
        return false;
    }
    return Texture2D::InitTexture(width, width, format, options, kCubeFaceCount, mipCount, nativeTexture);
}

void Cubemap::UploadTexture(bool)
{
    const bool faces = m_TexData != nullptr && m_TexData->GetImageCount() == kCubeFaceCount;
    // This test only logs. The next one decides whether to stop, and it covers a null m_TexData
    // too, for which faces is false.
    if (GetGPUWidth() != GetGPUHeight() || !faces)
        LogReport(kLogModeError, 0, "GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6");
    // The device reads six square faces of the GPU size: data that holds fewer, or faces of another
    // size, would be read past its end.
    if (m_TexData == nullptr || m_TexData->GetDataSize() == 0 || !faces ||
        m_TexData->GetWidth() != GetGPUWidth() || m_TexData->GetHeight() != GetGPUWidth())
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;

    UnshareTextureData();
    // Paired with ReleaseSharedTextureData below, so the block stays alive for the whole upload
    // call.
    m_TexData->AddRef();
    // The texture's own colour space counts only when the active one is 1; otherwise 0 goes into
    // both the format choice and the upload.
    const int32_t colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    const int64_t imageSize = m_TexData->GetImageSize();
    device->UploadTextureCube(m_TexID, m_TexData->GetData(), static_cast<int>(imageSize * kCubeFaceCount),
                              static_cast<int>(imageSize), GetGPUWidth(),
                              GetGraphicsFormatFromTextureFormat(m_TexData->GetFormat(), colorSpace == 1),
                              m_MipCount, 1, colorSpace);
    device->ReleaseSharedTextureData(m_TexData);

    TextureIDRegistry::Add(m_TexID, this);
    // Overwrites whatever wrap modes were set, and does it before ApplySettings so that the
    // clamped ones are applied.
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = kTexWrapClamp;
    ApplySettings();
    m_IsUploaded = true;
    device->SetTextureName(m_TexID, GetName());
    // Comes last, because the upload above reads the CPU copy.
    if (!m_IsReadable)
        ReleaseCPUCopy();
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    const TextureFormat format = GetTextureFormat();
    if (IsCompressedTextureFormat(format))
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    if (m_TexData == nullptr || m_TexData->GetDataSize() == 0 || m_TexData->GetImageCount() != kCubeFaceCount)
    {
        LogReport(kLogModeError, GetInstanceID(), "Cubemap must have 6 faces");
        return;
    }
    // The mips are written in place, so the block must not be shared with another holder.
    // m_TexData is read again after this call, not before.
    UnshareTextureData();
    const int32_t side = m_TexData->GetWidth();
    // The builder writes the whole chain of the face size; a face that holds less is left alone.
    if (side <= 0 || !IsValidImageFormat(format) ||
        m_TexData->GetImageSize() < ComputeTextureSizeWithMips(side, side, format))
        return;
    // Faces lie GetImageSize() bytes apart, so face 2 starts at twice that offset.
    for (int32_t face = 0; face < kCubeFaceCount; ++face)
        BuildMipMaps(m_TexData->GetData() + face * m_TexData->GetImageSize(), side, side, 1, format);
}
