#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/Shaders/Materials/SavedProperties.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"

#include <cstdint>

struct Matrix4x4f;
struct ShaderPassContext;

namespace ShaderLab
{
class Pass;
class SubProgram;
} // namespace ShaderLab

// A shader and the values its author set. Rendering gets a reference-counted snapshot of what it needs
// (SharedMaterialData); the material copies that record before changing one anybody else holds.
class Material : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(Material, NamedObject)
public:
    Material(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Material() override;

    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void ResetDefaults() override { ResetWithShader(GetShaderReference()); }
    int64_t GetMemoryUsage() const override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Creation. Materials made here are reset, post-loaded and built.
    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    static Material* CreateMaterialCopy(Material& source, uint32_t hideFlags);
    // The owner's private copy of the material (the default material for null); flags bit 0 silences
    // the edit-mode error.
    static Material* GetInstantiatedMaterial(Material* material, Object& owner, int flags);
    static Material* GetDefaultMaterial();
    static Material* GetStencilWriteMaterial();
    static Material* GetMissingMaterial();
    // Every material whose record uses the shader (null: no shader) draws with the error shader.
    static void RedirectMaterialsUsingShader(Shader* shader);

    // The shader, or the error shader when the reference does not resolve.
    Shader* GetShader() const;
    int32_t GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    void SetShader(Shader* shader);
    void ResetWithShader(Shader* shader);
    void CopySettingsFrom(Material& source);
    void CopyPropertiesFrom(Material& source);
    // Empties the sheet; the next use builds it again.
    void ClearProperties();

    void SetFloat(int32_t name, float value);
    void SetColor(int32_t name, const ColorRGBA& color);
    void SetColorComponent(int32_t name, int component, float value);
    void SetVectorOnSheet(int32_t name, const Vector4f& value);
    void SetMatrix(int32_t name, const Matrix4x4f& value);
    void SetFloatArray(int32_t name, const float* values, int count);
    void SetVectorArray(int32_t name, const Vector4f* values, int count);
    void SetTexture(int32_t name, Object* texture);
    void SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleOrOffsetComponent(int32_t name, int component, float value);
    float GetFloat(int32_t name);
    ColorRGBA GetColor(int32_t name);
    Object* GetTexture(int32_t name) const;
    Vector4f GetTextureScaleAndOffset(int32_t name);
    bool HasProperty(int32_t name);

    const core::string& GetShaderKeywords() const { return m_ShaderKeywords; }
    // Replaces the keywords; the string becomes the sorted names joined by single spaces.
    void SetShaderKeywords(const ShaderKeywordSet& keywords);
    const ShaderKeywordSet& GetShaderKeywordSet();
    int GetActualRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    void SetTagOverride(ShaderTagID name, ShaderTagID value);
    int32_t GetOwnerInstanceID() const { return m_OwnerInstanceID; }

    int GetPassCount() const;
    int SetPass(int passIndex, ShaderPassContext& context, int subShaderIndex);
    // Applies the pass with the material's values; the context's keyword set is restored afterwards.
    int ApplyPass(ShaderLab::Pass& pass, ShaderPassContext& context, Shader* shader, int passIndex);
    // For render jobs that hold only the record; outPrograms, when given, receives the six stages'
    // applied programs.
    static int ApplyPassFromSharedData(const SharedMaterialData& data, ShaderPassContext& context,
                                       Shader* shader, ShaderLab::Pass& pass, int passIndex,
                                       const void* grabRecords, ShaderLab::SubProgram** outPrograms);

    // Built and current: one reference for the caller.
    SharedMaterialData* AcquireSharedMaterialData();
    // Null unless the record is built and current; never builds (render jobs).
    SharedMaterialData* AcquireSharedMaterialDataIfReady() const;
    void UnshareMaterialData();
    // The record as it stands, without building; made when missing.
    SharedMaterialData& GetSharedMaterialData()
    {
        return m_SharedMaterialData != nullptr ? *m_SharedMaterialData : CreateSharedMaterialData();
    }

    uint32_t ComputeCRC();

    PlimoPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const PlimoPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    bool GetEnableInstancingVariants() const { return m_EnableInstancingVariants; }
    void SetEnableInstancingVariants(bool enable) { m_EnableInstancingVariants = enable; }
    bool GetDoubleSidedGI() const { return m_DoubleSidedGI; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }

    void BuildProperties();
    void UpdatePassState();

private:
    Shader* GetShaderReference() const;
    // Setters run this and the two below on every call: the settled cases stay inline.
    void EnsureBuilt()
    {
        const SharedMaterialData* data = m_SharedMaterialData;
        if (data == nullptr || !data->HasFlag(SharedMaterialData::kPropertiesBuilt) ||
            data->m_ResolvedShader == nullptr)
            BuildMissingProperties();
    }
    void BuildMissingProperties();
    // Only a material with a shader can have a change that puts its pass state out of date.
    void OnPropertyChanged(int32_t name)
    {
        if (m_Shader.GetInstanceID() != 0)
            MarkPassStateIfAffected(name);
    }
    void MarkPassStateIfAffected(int32_t name);
    void ResetAfterShaderChange();
    void ReleaseSharedData();
    // The writable record: made when missing, copied when shared.
    SharedMaterialData& WritableData()
    {
        SharedMaterialData* data = m_SharedMaterialData;
        if (data != nullptr && data->GetRefCount() == 1)
            return *data;
        return MakeDataWritable();
    }
    SharedMaterialData& MakeDataWritable();
    SharedMaterialData& CreateSharedMaterialData();
    template <class TransferFunction>
    void TransferTagsAndPasses(TransferFunction& transfer);

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerInstanceID = 0;
    PlimoPropertySheet m_SavedProperties;
    core::string m_ShaderKeywords;
    bool m_EnableInstancingVariants = false;
    bool m_DoubleSidedGI = false;
    uint32_t m_LightmapFlags = 4;
    SharedMaterialData* m_SharedMaterialData = nullptr;
};
