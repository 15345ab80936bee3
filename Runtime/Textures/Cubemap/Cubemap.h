#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

// A six-faced texture: a Texture2D whose data holds six square images with the same mip chain, uploaded
// as a cube and always sampled with clamped wrapping.
class Cubemap : public Texture2D
{
    PLIMO_DECLARE_OBJECT_CLASS(Cubemap, Texture2D)
public:
    Cubemap(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Cubemap() override;

    static Cubemap* CreateFromCode(MemLabelIdentifier label = kMemTexture);

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetSliceCount() const override { return 6; }
    TextureDimension GetDimension() const override { return kTexDimCUBE; }
    void UploadTexture(bool flag) override;
    // Faces must be square and, unless the device allows it, a power of two; always six images.
    bool InitTexture(int32_t width, int32_t height, TextureFormat format, int32_t options,
                     int32_t imageCount = 6, int32_t mipCount = -1, intptr_t nativeTexture = 0) override;
    void RebuildMipMap() override;

    const dynamic_array<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

private:
    // Kept for tools; rendering never reads them.
    dynamic_array<PPtr<Texture2D>> m_SourceTextures;
};
