#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Textures/Base/TextureTransfer.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Texture2D/TextureDataValidation.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <type_traits>

PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

bool Texture2D::ReplaceTextureDataForRead(int32_t width, int32_t height, TextureFormat format,
                                          int32_t completeImageSize, int32_t imageCount, int32_t mipCount,
                                          bool allocate)
{
    ReleaseImageData();
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = completeImageSize;
    m_ImageCount = imageCount;
    m_MipCount = mipCount;
    m_GLWidth = GetGLTextureSize(width, mipCount > 1, format);
    m_GLHeight = GetGLTextureSize(height, mipCount > 1, format);
    m_TexData = SharedTextureData::Create(GetTextureDataLabel(), width, height, format, completeImageSize,
                                          imageCount, mipCount, false, allocate);
    m_TexelSizeX = m_GLWidth > 0 ? 1.0f / static_cast<float>(m_GLWidth) : 1.0f;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0f / static_cast<float>(m_GLHeight) : 1.0f;
    UpdatePOTFlag();
    // An allocation refused for its size leaves no pixels rather than a short buffer.
    if (allocate && m_TexData->GetDataSize() == 0)
    {
        ReleaseCPUCopy();
        return false;
    }
    return true;
}

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        Super::Transfer(transfer);
        return;
    }
    else
    {
        UnshareTextureData();
        Super::Transfer(transfer);
        transfer.SetVersion(2);

        const bool hasData = m_TexData != nullptr;
        int32_t width = hasData ? m_TexData->GetWidth() : 0;
        int32_t height = hasData ? m_TexData->GetHeight() : 0;
        int32_t completeImageSize = hasData ? static_cast<int32_t>(m_TexData->GetImageSize()) : 0;
        int32_t format = hasData ? m_TexData->GetFormat() : 0;
        int32_t mipCount = hasData ? m_TexData->GetMipCount() : 1;
        int32_t imageCount = hasData ? m_TexData->GetImageCount() : 0;

        transfer.Transfer(width, "m_Width", kMetaNoIndexInTypeTree);
        transfer.Transfer(height, "m_Height", kMetaNoIndexInTypeTree);
        transfer.Transfer(completeImageSize, "m_CompleteImageSize", kMetaNoIndexInTypeTree);
        transfer.Transfer(format, "m_TextureFormat", kMetaHideInEditor);
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            bool mipMap = false;
            transfer.Transfer(mipMap, "m_MipMap");
            mipCount = mipMap ? CalculateMipMapCount3D(GetGLTextureSize(width, true, static_cast<TextureFormat>(format)),
                                                       GetGLTextureSize(height, true, static_cast<TextureFormat>(format)), 1)
                              : 1;
        }
        else
            transfer.Transfer(mipCount, "m_MipCount", kMetaNoIndexInTypeTree);
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount", kMetaNoIndexInTypeTree);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", kMetaHideInEditor);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_UsageMode, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");

        uint32_t byteCount = 0;
        if (hasData && m_TexData->GetDataSize() != 0)
            byteCount = static_cast<uint32_t>(m_TexData->GetImageSize() * m_TexData->GetImageCount());
        transfer.TransferTypeless(&byteCount, "image data", kMetaHideInEditor);

        if (transfer.IsReading())
        {
            const TextureFormat storedFormat = static_cast<TextureFormat>(format);
            const bool allocate = byteCount != 0 || IsReadable() || (transfer.GetFlags() & 1u) != 0;
            if (!IsValidStoredTexture2D(width, height, storedFormat, mipCount, completeImageSize, imageCount,
                                        byteCount) ||
                !ReplaceTextureDataForRead(width, height, storedFormat, completeImageSize, imageCount, mipCount,
                                           allocate))
            {
                LogReport(kLogModeError, GetInstanceID(),
                          "Texture '%s' has an invalid image description and is left without pixel data", GetName());
                ReleaseImageData();
                m_Width = m_Height = m_GLWidth = m_GLHeight = 0;
                m_CompleteImageSize = m_ImageCount = 0;
                m_MipCount = 1;
                transfer.TransferTypelessData(byteCount, nullptr);
            }
            else
            {
                uint8_t* pixels = m_TexData != nullptr && m_TexData->GetDataSize() != 0 ? m_TexData->GetData() : nullptr;
                transfer.TransferTypelessData(byteCount, pixels);
                if (pixels != nullptr && transfer.ConvertEndianess())
                    SwapTextureDataBytes(storedFormat, pixels, byteCount);
            }
        }
        else
            transfer.TransferTypelessData(byteCount, hasData && byteCount != 0 ? m_TexData->GetData() : nullptr);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
}
