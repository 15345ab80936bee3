/*
 * Registers Texture2D with the serializer and rebuilds the object's size fields and pixel storage
 * from a description read from a stream. Transfer calls ReplaceTextureDataForRead once that
 * description has passed validation, and then fills the new buffer itself.
 */
#include "Runtime/Textures/Texture2D/Texture2DTransfer.h"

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
    // A GL size of 0 gives a texel size of 1 instead of a division by zero; a GL size of 256 gives
    // 1/256.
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
