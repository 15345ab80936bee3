/*
 * Declares a volume texture that holds its pixels on the CPU until they are uploaded. InitTexture
 * or Transfer sets up the buffer, GetPixelData gives access to it, and Apply or Upload sends it to
 * the device; Upload then frees it unless the texture is readable.
 */
#pragma once

#include "Runtime/Images/ImageReference.h"
#include "Runtime/Textures/Base/TextureWithOwnedData.h"

// A volume texture with its own CPU buffer (the data, then one spare pixel).
class Texture3D : public TextureWithOwnedData
{
    PLIMO_DECLARE_OBJECT_CLASS(Texture3D, Texture)
public:
    Texture3D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Texture3D() override;

    static Texture3D* CreateFromCode(MemLabelIdentifier label = kMemTexture);

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetSliceCount() const override { return m_Depth; }
    TextureDimension GetDimension() const override { return kTexDim3D; }
    bool ExtractImage(ImageReference& destination, int32_t blitMode) const;

    bool InitTexture(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipMaps);
    void Apply(bool rebuildMips);
    void Upload();
    void RebuildMipMap();

    TextureFormat GetTextureFormat() const { return static_cast<TextureFormat>(m_Format); }
    // Points at the first slice of level 0. An empty volume can still own the spare pixel, so the
    // pointer may be non-null while GetDataSize() is 0.
    uint8_t* GetPixelData() { return m_DataSize == 0 && m_Data.empty() ? nullptr : m_Data.data(); }
    uint64_t GetDataSize() const { return m_DataSize; }
    // Upload reads this flag to decide whether to free the buffer; setting it does not bring back
    // pixels already freed.
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

private:
    bool AllocatePixelData(uint64_t size, TextureFormat format, bool fill);
    void UploadOwnedData() override { Upload(); }

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    // Bytes of image data in the buffer, without the spare pixel.
    uint64_t m_DataSize = 0;
};

// Bytes of the first `levels` levels of a volume: each level halves every side down to 1.
int64_t ComputeVolumeMipChainSize(int32_t levels, int32_t width, int32_t height, int32_t depth,
                                  TextureFormat format);
