/*
 * Reads and writes a Texture2D through one template, so the order of the calls is the stored
 * layout. The description goes first, then the byte count and pixels, then the streaming info.
 * Locals carry the description: writing fills them from m_TexData, while reading overwrites them
 * and hands them to IsValidStoredTexture2D and ReplaceTextureDataForRead before the object takes
 * them over.
 */
#pragma once

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Textures/Base/TextureTransfer.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Texture2D/TextureDataValidation.h"

#include <type_traits>

// Every transfer works on an unshared copy; reading validates the description against the stored byte
// count before any pixel buffer is sized by it.
template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    // The branch is taken at compile time, so the pixel code below is not instantiated for the
    // remap pass, which needs no more than the base class transfer.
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

        // Describes the data held before the transfer. Reading replaces m_TexData further down, so
        // this flag must not be used for the new buffer.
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
        // Version 1 stored a flag in place of a level count. A set flag means the full chain of
        // the GL size, so 256 x 256 gives 9 levels; a clear one means 1.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            bool mipMap = false;
            transfer.Transfer(mipMap, "m_MipMap");
            mipCount = mipMap ? CalculateMipMapCount3D(
                                    GetGLTextureSize(width, true, static_cast<TextureFormat>(format)),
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

        // Stays 0 when no pixels are in memory, which marks the image as having no inline bytes.
        // Reading replaces it with the stored count.
        uint32_t byteCount = 0;
        if (hasData && m_TexData->GetDataSize() != 0)
            byteCount = static_cast<uint32_t>(m_TexData->GetImageSize() * m_TexData->GetImageCount());
        transfer.TransferTypeless(&byteCount, "image data", kMetaHideInEditor);

        if (transfer.IsReading())
        {
            const TextureFormat storedFormat = static_cast<TextureFormat>(format);
            // A buffer is needed when bytes follow, when scripts may read the pixels, or when bit
            // 0 of the transfer flags asks for one. Otherwise just the description is kept.
            const bool allocate = byteCount != 0 || IsReadable() || (transfer.GetFlags() & 1u) != 0;
            // The order matters: the second call sizes a buffer from these values and runs only if
            // the first accepts them.
            if (!IsValidStoredTexture2D(width, height, storedFormat, mipCount, completeImageSize, imageCount,
                                        byteCount) ||
                !ReplaceTextureDataForRead(width, height, storedFormat, completeImageSize, imageCount,
                                           mipCount, allocate))
            {
                LogReport(kLogModeError, GetInstanceID(),
                          "Texture '%s' has an invalid image description and is left without pixel data",
                          GetName());
                ReleaseImageData();
                // Leaves a consistent empty texture: no size, no images, and the same single level
                // that an object without data writes.
                m_Width = m_Height = m_GLWidth = m_GLHeight = 0;
                m_CompleteImageSize = m_ImageCount = 0;
                m_MipCount = 1;
                // The call is still made with the stored byte count, because the streaming info
                // comes after the pixel bytes.
                transfer.TransferTypelessData(byteCount, nullptr);
            }
            else
            {
                uint8_t* pixels =
                    m_TexData != nullptr && m_TexData->GetDataSize() != 0 ? m_TexData->GetData() : nullptr;
                transfer.TransferTypelessData(byteCount, pixels);
                // Swapping works in place, so it has to follow the read that fills the buffer.
                if (pixels != nullptr && transfer.ConvertEndianess())
                    SwapTextureDataBytes(storedFormat, pixels, byteCount);
            }
        }
        else
            transfer.TransferTypelessData(byteCount,
                                          hasData && byteCount != 0 ? m_TexData->GetData() : nullptr);
        transfer.TransferStreamingInfo(m_StreamData, "m_StreamData");
    }
}
