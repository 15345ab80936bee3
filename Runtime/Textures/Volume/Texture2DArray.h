/*
 * Declares an array texture whose slices share one size, one format and one CPU buffer.
 * InitTexture or Transfer sets up the buffer, callers may edit it through GetPixelData, and Apply
 * or Upload sends it to the device.
 */
#pragma once

#include "Runtime/Images/ImageReference.h"
#include "Runtime/Textures/Base/TextureWithOwnedData.h"

// Slices of one size and format, uploaded as one array texture; the CPU buffer is the texture's own.
class Texture2DArray : public TextureWithOwnedData
{
    PLIMO_DECLARE_OBJECT_CLASS(Texture2DArray, Texture)
public:
    Texture2DArray(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Texture2DArray() override;

    static Texture2DArray* CreateFromCode(MemLabelIdentifier label = kMemTexture);

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetSliceCount() const override { return m_Depth; }
    TextureDimension GetDimension() const override { return kTexDim2DArray; }
    bool ExtractImage(ImageReference& destination, int32_t blitMode) const;

    bool InitTexture(int32_t width, int32_t height, int32_t slices, TextureFormat format, bool mipMaps);
    void Apply(bool rebuildMips);
    void Upload();
    void RebuildMipMap();

    TextureFormat GetTextureFormat() const { return static_cast<TextureFormat>(m_Format); }
    // Points at slice 0; slice i starts i * GetBytesPerSlice() bytes further on. InitTexture and a
    // reading Transfer replace the buffer, so the pointer must be fetched again after them.
    uint8_t* GetPixelData() { return m_Data.empty() ? nullptr : m_Data.data(); }
    uint64_t GetDataSize() const { return m_Data.size(); }
    uint64_t GetBytesPerSlice() const { return m_BytesPerSlice; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

private:
    void UploadOwnedData() override { Upload(); }

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    // Stride between slices, covering the mip chain of one slice; 0 stops Upload.
    uint64_t m_BytesPerSlice = 0;
};
