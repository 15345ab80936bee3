#pragma once

#include "Runtime/Images/ImageReference.h"
#include "Runtime/Textures/Base/TextureWithOwnedData.h"

// Cubemaps sampled as one cube-array texture: one owned block, cubemap after cubemap, six faces each,
// every face with its mip chain.
class CubemapArray : public TextureWithOwnedData
{
    PLIMO_DECLARE_OBJECT_CLASS(CubemapArray, Texture)
public:
    CubemapArray(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CubemapArray() override;

    static CubemapArray* CreateFromCode(MemLabelIdentifier label = kMemTexture);

    int64_t GetMemoryUsage() const override { return static_cast<int64_t>(m_Data.size()); }

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Width; }
    int32_t GetSliceCount() const override { return m_CubemapCount * 6; }
    TextureDimension GetDimension() const override { return kTexDimCubeArray; }
    bool ExtractImage(ImageReference& destination, int32_t blitMode) const;

    bool InitTexture(int32_t width, int32_t height, int32_t cubemapCount, TextureFormat format, bool mipMaps);
    void Apply(bool updateMipMaps);
    void RebuildMipMap();
    void UploadTexture();

    TextureFormat GetTextureFormat() const { return static_cast<TextureFormat>(m_Format); }
    int32_t GetCubemapCount() const { return m_CubemapCount; }
    uint8_t* GetPixelData() { return m_Data.empty() ? nullptr : m_Data.data(); }
    uint32_t GetDataSize() const { return static_cast<uint32_t>(m_Data.size()); }
    uint32_t GetFaceBytes() const { return m_FaceBytes; }

private:
    void UploadOwnedData() override { UploadTexture(); }

    int32_t m_Width = 0;
    int32_t m_CubemapCount = 0;
    int32_t m_Format = 5;
    uint32_t m_FaceBytes = 0;
};

// Whether stored cube-array data fits its block: the faces' bytes hold the chain of (width, format, mip
// count), and all faces lie inside the bytes read. A zero byte count (streamed) passes.
bool IsValidStoredCubemapArray(int32_t width, int32_t cubemapCount, TextureFormat format, int32_t mipCount,
                               uint32_t faceBytes, uint32_t byteCount);
