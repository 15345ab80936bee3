#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Images/ImageReference.h"
#include "Runtime/Textures/Base/Texture.h"

// Slices of one size and format, uploaded as one array texture; the CPU buffer is the texture's own.
class Texture2DArray : public Texture
{
    PLIMO_DECLARE_OBJECT_CLASS(Texture2DArray, Texture)
public:
    Texture2DArray(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Texture2DArray() override;

    static Texture2DArray* CreateFromCode(MemLabelIdentifier label = kMemTexture);

    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void ResetDefaults() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetSliceCount() const override { return m_Depth; }
    TextureDimension GetDimension() const override { return kTexDim2DArray; }
    bool IsReadable() const override { return m_IsReadable; }
    bool IsReloadable() const override;
    void UnloadFromDevice(bool force) override;
    void ReloadToDevice() override;
    bool ExtractImage(ImageReference& destination, int32_t blitMode) const;

    bool InitTexture(int32_t width, int32_t height, int32_t slices, TextureFormat format, bool mipMaps);
    void Apply(bool rebuildMips);
    void Upload();
    void RebuildMipMap();

    TextureFormat GetTextureFormat() const { return static_cast<TextureFormat>(m_Format); }
    uint8_t* GetPixelData() { return m_Data.empty() ? nullptr : m_Data.data(); }
    uint64_t GetDataSize() const { return m_Data.size(); }
    uint64_t GetBytesPerSlice() const { return m_BytesPerSlice; }
    bool IsUploaded() const { return m_IsUploaded; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

private:
    void DeleteDeviceTexture();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    dynamic_array<uint8_t> m_Data;
    uint64_t m_BytesPerSlice = 0;
    bool m_IsUploaded = false;
    bool m_IsReadable = true;
    bool m_IsUnreloadable = false;
};
