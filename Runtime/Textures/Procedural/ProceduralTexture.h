/*
 * Declares a texture that answers size and mip queries from one parameter set and keeps its baked
 * bytes with a second set of their own. The two sets are stored separately and may differ, so a
 * reader of the baked bytes has to use the baked set. A flag marks generated content, and
 * HasVisibleContent combines it with the current width. The link to a material exists both as a
 * stored reference and as a plain owner id that Transfer leaves out.
 */
#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/Procedural/SubstanceOutputInfo.h"

struct ImageReference;
class ProceduralMaterial;

// One texture output of a procedural material: it shows baked pixels stored with it, the kit's
// generated pixels, or a one-pixel placeholder until either arrives.
class ProceduralTexture : public Texture
{
    PLIMO_DECLARE_OBJECT_CLASS(ProceduralTexture, Texture)
public:
    ProceduralTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PostLoad(PostLoadMode mode) override;
    void PostLoadThreaded() override;
    void OnWillDestroy() override;
    bool IsSharedResource() const override { return false; }

    // Only a count of exactly 1 means no mip chain, so a count of 0 also answers true.
    bool HasMipMap() const override { return m_TextureParameters.mipLevels != 1; }
    int32_t GetMipCount() const override { return m_TextureParameters.mipLevels; }
    int32_t GetDataWidth() const override { return m_TextureParameters.width; }
    int32_t GetDataHeight() const override { return m_TextureParameters.height; }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    void UnloadFromDevice(bool force) override;
    void ReloadToDevice() override;
    bool ExtractImage(ImageReference& destination, int32_t blitMode) const;

    void UploadGenerated(const GeneratedOutput& output);
    void UploadBakedData();
    void UploadPlaceholder();
    void RebindInMaterial();
    // The baked RGBA pixels as 32-bit colours, for readable RAW outputs only.
    bool CopyPixels32(uint8_t* destination) const;

    // A texture for a material clone, showing the placeholder until the clone generates its own.
    static ProceduralTexture* CreateFrom(ProceduralTexture& old, ProceduralMaterial& material);

    SubstanceOutputInfo& GetOutputInfo() { return m_OutputInfo; }
    const SubstanceOutputInfo& GetOutputInfo() const { return m_OutputInfo; }
    // The id comes from the reference itself; the material object is not asked for here.
    int32_t GetSubstanceMaterialID() const { return m_SubstanceMaterial.GetInstanceID(); }
    void SetSubstanceMaterial(ProceduralMaterial* material);
    int32_t GetOwnerID() const { return m_Owner; }
    void SetOwnerID(int32_t owner) { m_Owner = owner; }
    bool HasGeneratedContent() const { return m_HasGeneratedContent; }
    // Generated content of non-zero width: what the material's present marks follow.
    bool HasVisibleContent() const { return m_HasGeneratedContent && m_TextureParameters.width != 0; }
    // Drops only the flag: sizes and baked bytes stay as they are, and HasVisibleContent turns
    // false even while the width is non-zero.
    void ClearGeneratedContent() { m_HasGeneratedContent = false; }
    const dynamic_array<uint8_t>& GetBakedData() const { return m_BakedData; }
    // Writable access: a caller that replaces the bytes with pixels of another size or format must
    // also call SetBakedParameters, because nothing in this accessor ties the two together.
    dynamic_array<uint8_t>& GetBakedData() { return m_BakedData; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    void SetBakedParameters(const TextureParameters& parameters) { m_BakedParameters = parameters; }
    const TextureParameters& GetTextureParameters() const { return m_TextureParameters; }
    TextureID GetReplacedTextureID() const { return m_ReplacedTextureID; }

private:
    void ApplySettingsAfterUpload(bool mipmaps);
    void UploadPixels(const uint8_t* data, int32_t width, int32_t height, int32_t mipCount,
                      TextureFormat format);
    ProceduralMaterial* GetOwner() const;

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    // Left out of Transfer, so the id does not survive saving; 0 is the start value.
    int32_t m_Owner = 0;
    TextureParameters m_TextureParameters;
    dynamic_array<uint8_t> m_BakedData;
    // Describes m_BakedData only; the public size queries never read it.
    TextureParameters m_BakedParameters;
    TextureID m_ReplacedTextureID = 0;
    SubstanceOutputInfo m_OutputInfo;
    // Not stored either: a new object starts without generated content, whatever the saved one
    // had.
    bool m_HasGeneratedContent = false;
};
