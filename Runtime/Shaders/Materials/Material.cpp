/*
 * Keeps a material's values in two places, the saved properties and a reference-counted record,
 * and applies them to shader passes. The record's property sheet starts from the shader's defaults
 * and takes the saved values on top. Render code can hold a reference to the record, so a write
 * goes to a new copy while anyone else holds it. Flags on the record tell whether the sheet is
 * built and whether the pass state hashes are stale. ApplyPass and AcquireSharedMaterialData bring
 * these up to date first, while ApplyPassFromSharedData takes the record as it is.
 */
#include "Runtime/Shaders/Materials/Material.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/MaterialTransfer.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

#include <algorithm>

PLIMO_IMPLEMENT_OBJECT_SERIALIZE(Material)

namespace
{
// Programs of the six stages a pass application reports.
const int kApplyStageCount = 6;

// The list must be in ascending order, because a binary search can miss names in an unsorted one.
bool ContainsSorted(const dynamic_array<int32_t>& sorted, int32_t name)
{
    return std::binary_search(sorted.begin(), sorted.end(), name);
}

// Linear search for ID lists whose order is not relied on.
bool ContainsAny(const dynamic_array<int32_t>& ids, int32_t name)
{
    return std::find(ids.begin(), ids.end(), name) != ids.end();
}

SharedMaterialData* NewSharedData()
{
    return PLIMO_NEW(SharedMaterialData, kMemMaterial)(kMemMaterial);
}
} // namespace

Material::Material(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_ShaderKeywords(kMemMaterial)
{
}

Material::~Material()
{
    ReleaseSharedData();
}

// Gives up this material's reference and clears the pointer, so a second call does nothing. That
// matters because both OnWillDestroy and the destructor come through here.
void Material::ReleaseSharedData()
{
    if (m_SharedMaterialData == nullptr)
        return;
    // Render jobs may still read a record they hold: only a record nobody else holds is written.
    if (m_SharedMaterialData->GetRefCount() == 1)
        m_SharedMaterialData->SetFlag(SharedMaterialData::kPropertiesBuilt, false);
    m_SharedMaterialData->Release();
    m_SharedMaterialData = nullptr;
}

void Material::OnWillDestroy()
{
    ReleaseSharedData();
}

// The record counts only once its sheet is built. For example, 100 bytes of values in 5 properties
// add the size of the record plus 100 + 5 * 8 = 140 bytes.
int64_t Material::GetMemoryUsage() const
{
    int64_t size = sizeof(Material);
    if (m_SharedMaterialData != nullptr &&
        m_SharedMaterialData->HasFlag(SharedMaterialData::kPropertiesBuilt))
        size += static_cast<int64_t>(sizeof(SharedMaterialData) +
                                     m_SharedMaterialData->m_Properties.GetValueSize() +
                                     m_SharedMaterialData->m_Properties.GetPropertyCount() * 8);
    return size;
}

// Overwrites the pointer without releasing what it held, so it is for a material that has no
// record yet.
SharedMaterialData& Material::CreateSharedMaterialData()
{
    m_SharedMaterialData = NewSharedData();
    return *m_SharedMaterialData;
}

// Forces a record of the material's own ahead of a write; a material without a record stays
// without one.
void Material::UnshareMaterialData()
{
    if (m_SharedMaterialData != nullptr)
        MakeDataWritable();
}

// Copy on write. With a count of 1 the record is returned as it is. With a count of 2, say this
// material and a render job, the material moves to a copy and the job goes on reading the old
// record. A reference or pointer to the record taken before this call may therefore name the old
// one afterwards and has to be fetched again.
SharedMaterialData& Material::MakeDataWritable()
{
    SharedMaterialData* data = m_SharedMaterialData;
    if (data == nullptr)
        return CreateSharedMaterialData();
    // Other holders can only lower the count: a stale read costs an unneeded copy at worst.
    if (data->GetRefCount() == 1)
        return *data;
    // The copy is made while this material still holds its reference; releasing first could let
    // the last other holder free the source during the copy.
    SharedMaterialData* copy = PLIMO_NEW(SharedMaterialData, kMemMaterial)(*data);
    m_SharedMaterialData = copy;
    data->Release();
    return *copy;
}

Shader* Material::GetShaderReference() const
{
    const int32_t instanceID = m_Shader.GetInstanceID();
    return instanceID != 0 ? ObjectCast<Shader>(Object::IDToPointer(instanceID)) : nullptr;
}

// Falls back to the error shader, which can itself be null, so callers still check the result.
Shader* Material::GetShader() const
{
    Shader* shader = GetShaderReference();
    return shader != nullptr ? shader : Shader::GetErrorShader();
}

// Rebuilds the sheet from nothing: shader defaults first, then the saved values over them. Values
// that exist only in the sheet are lost here. With no usable shader, not even the error shader, it
// returns early and leaves the record and its flags as they were.
void Material::BuildProperties()
{
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetShaderLabShader() == nullptr)
        return;
    SharedMaterialData& data = WritableData();
    const ShaderPropertySheet* defaults = shader->GetShaderLabShader()->GetDefaultProperties();
    if (defaults != nullptr)
        data.m_Properties = *defaults;
    else
        data.m_Properties.Clear(false);
    // Gives the saved properties an entry for what the shader declares and they lack. Setters such
    // as SetFloat update only entries that exist, so this is what lets later changes be kept
    // across rebuilds.
    m_SavedProperties.AddMissingFromPropertySheet(data.m_Properties);
    m_SavedProperties.ApplyToPropertySheet(data.m_Properties);
    data.m_ResolvedShader = shader;
    // Must be set before UpdatePassState, which computes nothing for a record that is not marked
    // as built.
    data.SetFlag(SharedMaterialData::kPropertiesBuilt, true);
    data.m_MaterialInstanceID = GetInstanceID();
    UpdatePassState();
}

// Recomputes the two hashes that depend on property values: the shadow caster's parameters and the
// render state key. It uses the material's own shader only, so while the error shader stands in
// both stay 0.
void Material::UpdatePassState()
{
    SharedMaterialData& data = WritableData();
    // Cleared and zeroed before the early returns, so a material without a usable shader ends with
    // zero hashes rather than stale ones and is not updated again at each application.
    data.SetFlag(SharedMaterialData::kPassStateOutOfDate, false);
    data.m_ShadowCasterHash = 0;
    data.m_RenderStateKey = 0;
    Shader* shader = GetShaderReference();
    if (shader == nullptr || !data.HasFlag(SharedMaterialData::kPropertiesBuilt))
        return;
    ShaderLab::RuntimeShader* runtime = shader->GetShaderLabShader();
    if (runtime == nullptr)
        return;
    ShaderPassContext* context = GetDefaultPassContext();
    const ShaderPropertySheet* global = context != nullptr ? &context->properties : nullptr;
    int casterIndex = 0;
    ShaderLab::Pass* caster = shader->GetShadowCasterPass(shader->GetActiveSubShaderIndex(), &casterIndex);
    if (caster != nullptr && context != nullptr)
        data.m_ShadowCasterHash =
            caster->ComputeParameterValuesHash(data.m_ShaderKeywordSet, &data.m_Properties, *context);
    data.m_RenderStateKey = runtime->ComputeStateValuesHash(&data.m_Properties, global);
    // State objects are made by the device; without one they are made at the first application.
    if (IsGfxDevice())
        runtime->PrepareStateObjects(data.m_RenderStateKey, &data.m_Properties, global);
}

void Material::BuildMissingProperties()
{
    BuildProperties();
    // Without a shader nothing is built, yet setters still write into a record.
    GetSharedMaterialData();
}

// Marks the pass state stale only if the changed property feeds the shadow caster's programs or
// state, or the shader's render state. Other changes keep the hashes, which spares recomputing
// them. An unbuilt record needs no mark, since building it computes the hashes anyway.
void Material::MarkPassStateIfAffected(int32_t name)
{
    Shader* shader = GetShaderReference();
    if (shader == nullptr || m_SharedMaterialData == nullptr ||
        !m_SharedMaterialData->HasFlag(SharedMaterialData::kPropertiesBuilt))
        return;
    SharedMaterialData& data = WritableData();
    data.m_ResolvedShader = shader;
    ShaderLab::RuntimeShader* runtime = shader->GetShaderLabShader();
    if (runtime == nullptr)
        return;
    int casterIndex = 0;
    ShaderLab::Pass* caster = shader->GetShadowCasterPass(shader->GetActiveSubShaderIndex(), &casterIndex);
    bool relevant = false;
    if (caster != nullptr)
        relevant = ContainsSorted(caster->GetProgramPropertyIDs(), name) ||
                   ContainsAny(caster->GetState().GetStatePropertyIDs(), name);
    if (!relevant)
        relevant = ContainsAny(runtime->GetStatePropertyIDs(), name);
    if (relevant)
        data.SetFlag(SharedMaterialData::kPassStateOutOfDate, true);
}

// The keyword set and the instancing flag in the record are derived from the loaded fields, so
// they are restored before the build, whose shadow caster hash reads the keywords.
void Material::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    WritableData().m_ShaderKeywordSet.FromString(m_ShaderKeywords.c_str());
    SharedMaterialData& data = WritableData();
    data.m_Properties.Clear(false);
    // Cleared first, because BuildProperties may return without building and the emptied sheet
    // must not then pass for a built one.
    data.SetFlag(SharedMaterialData::kPropertiesBuilt, false);
    data.SetFlag(SharedMaterialData::kEnableInstancing, m_EnableInstancingVariants);
    BuildProperties();
}

// Drops the saved values as well as the sheet, unlike SetShader, which keeps them.
void Material::ResetWithShader(Shader* shader)
{
    SharedMaterialData& data = WritableData();
    data.m_Properties.Clear(false);
    data.SetFlag(SharedMaterialData::kPropertiesBuilt, false);
    m_SavedProperties.Clear();
    WritableData().m_ResolvedShader = shader;
    if (shader == nullptr && Shader::GetErrorShader() == nullptr)
        return;
    m_EnableInstancingVariants = false;
    m_DoubleSidedGI = false;
    ResetAfterShaderChange();
}

// Resets what belonged to the former shader. A custom queue of -1 makes GetActualRenderQueue ask
// the shader again, and an override of the render type tag is removed. The keywords are read back
// from the string, so m_ShaderKeywords has to be current before the call.
void Material::ResetAfterShaderChange()
{
    m_CustomRenderQueue = -1;
    SharedMaterialData& data = WritableData();
    // FindTag returns a pointer into the tag array; its distance from the first element is the
    // index RemoveTagAt needs.
    if (const SharedMaterialData::TagEntry* entry =
            data.FindTag(ShaderTagRegistry::GetBuiltinTag(kShaderTagRenderType)))
        data.RemoveTagAt(static_cast<size_t>(entry - data.GetTags().begin()));
    data.m_ShaderKeywordSet.FromString(m_ShaderKeywords.c_str());
    BuildProperties();
}

// The saved properties survive the change and are applied over the new shader's defaults, so
// values of the same name carry over.
void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader);
    ResetAfterShaderChange();
}

// Copies keywords, flags, queue, tags and disabled passes, but neither the property values nor the
// shader. Keywords and instancing exist both as fields and in the record, and both forms are
// copied so that they agree.
void Material::CopySettingsFrom(Material& source)
{
    EnsureBuilt();
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_EnableInstancingVariants = source.m_EnableInstancingVariants;
    m_DoubleSidedGI = source.m_DoubleSidedGI;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    m_LightmapFlags = source.m_LightmapFlags;
    SharedMaterialData& from = source.GetSharedMaterialData();
    SharedMaterialData& data = WritableData();
    data.m_ShaderKeywordSet = from.m_ShaderKeywordSet;
    data.AssignTags(from);
    data.AssignDisabledPasses(from);
    data.SetFlag(SharedMaterialData::kEnableInstancing, from.HasFlag(SharedMaterialData::kEnableInstancing));
}

// Takes over the source's values and settings while this material keeps its own m_Shader. The
// sheet is copied whole from the source rather than rebuilt from this material's shader.
void Material::CopyPropertiesFrom(Material& source)
{
    if (&source == this)
        return;
    m_SavedProperties = source.m_SavedProperties;
    WritableData();
    source.EnsureBuilt();
    SharedMaterialData& data = WritableData();
    data.m_Properties = source.GetSharedMaterialData().m_Properties;
    data.SetFlag(SharedMaterialData::kPropertiesBuilt, true);
    CopySettingsFrom(source);
    if (GetShaderReference() == nullptr)
        Shader::GetErrorShader();
    // The hashes in the record were computed from the former values and keywords, so the next
    // application has to compute them again.
    WritableData().SetFlag(SharedMaterialData::kPassStateOutOfDate, true);
}

// Empties only the sheet. The saved properties stay, and the next BuildProperties applies them
// again.
void Material::ClearProperties()
{
    SharedMaterialData& data = WritableData();
    data.m_Properties.Clear(false);
    data.SetFlag(SharedMaterialData::kPropertiesBuilt, false);
}

// The sheet always takes the value, the saved properties only if they already have an entry of
// that name. A value without a saved entry lasts until the next rebuild of the sheet.
void Material::SetFloat(int32_t name, float value)
{
    EnsureBuilt();
    auto saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    WritableData().m_Properties.SetFloat(name, value);
    OnPropertyChanged(name);
}

void Material::SetColor(int32_t name, const ColorRGBA& color)
{
    EnsureBuilt();
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    WritableData().m_Properties.SetVector(name, &color.r);
    OnPropertyChanged(name);
}

// Changes one of the four floats and leaves the others: component 2 writes the third float of the
// saved color, counted from r. An index outside 0 to 3 is ignored.
void Material::SetColorComponent(int32_t name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    EnsureBuilt();
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        (&saved->second.r)[component] = value;
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    WritableData().m_Properties.SetVectorComponent(name, component, kZero, 0, value);
    OnPropertyChanged(name);
}

// Writes the sheet alone, as do the matrix and array setters below. None of these values reaches
// the saved properties, so they vanish when the sheet is rebuilt and do not count in ComputeCRC.
void Material::SetVectorOnSheet(int32_t name, const Vector4f& value)
{
    EnsureBuilt();
    WritableData().m_Properties.SetVector(name, value);
    OnPropertyChanged(name);
}

void Material::SetMatrix(int32_t name, const Matrix4x4f& value)
{
    EnsureBuilt();
    WritableData().m_Properties.SetMatrix(name, value);
    OnPropertyChanged(name);
}

void Material::SetFloatArray(int32_t name, const float* values, int count)
{
    EnsureBuilt();
    WritableData().m_Properties.SetArray(name, ShaderPropertySheet::kFloat, values, count);
    OnPropertyChanged(name);
}

void Material::SetVectorArray(int32_t name, const Vector4f* values, int count)
{
    EnsureBuilt();
    WritableData().m_Properties.SetArray(name, ShaderPropertySheet::kVector, values, count);
    OnPropertyChanged(name);
}

// A null texture is saved as instance id 0. The sheet is bound only when the material's own shader
// is usable; otherwise just the saved entry changes, and a later build picks it up from there.
void Material::SetTexture(int32_t name, Object* texture)
{
    EnsureBuilt();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
    Shader* shader = GetShaderReference();
    if (shader != nullptr && shader->GetShaderLabShader() != nullptr)
        BindMaterialTexture(WritableData().m_Properties, name, texture, nullptr, nullptr);
    OnPropertyChanged(name);
}

void Material::SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    EnsureBuilt();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
        saved->second.m_Offset = offset;
    }
    WritableData().m_Properties.SetTextureScaleAndOffset(ShaderPropertySheet::TexturePropertyNames(name),
                                                         &scale.x, &offset.x);
    OnPropertyChanged(name);
}

// Components 0 and 1 are the scale's x and y, 2 and 3 the offset's. For 3 the pair is the offset,
// and 3 % 2 = 1 selects y.
void Material::SetTextureScaleOrOffsetComponent(int32_t name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    EnsureBuilt();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        Vector2f& pair = component < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        (component % 2 == 0 ? pair.x : pair.y) = value;
    }
    WritableData().m_Properties.SetTextureScaleOffsetComponent(
        ShaderPropertySheet::TexturePropertyNames(name), component, value);
    OnPropertyChanged(name);
}

// Reads the sheet, so shader defaults count too. The search is by type: a name that exists only as
// a vector or texture gives 0, just as an unknown name does.
float Material::GetFloat(int32_t name)
{
    EnsureBuilt();
    const ShaderPropertySheet& sheet = m_SharedMaterialData->m_Properties;
    const int index = sheet.FindPropertyIndex(name, ShaderPropertySheet::kFloat);
    return index < 0 ? 0.0f : sheet.GetFloat(index);
}

// Colors are stored as vectors in the sheet, so this also returns what SetVectorOnSheet wrote. An
// unknown name gives four zeros.
ColorRGBA Material::GetColor(int32_t name)
{
    EnsureBuilt();
    const ShaderPropertySheet& sheet = m_SharedMaterialData->m_Properties;
    const int index = sheet.FindPropertyIndex(name, ShaderPropertySheet::kVector);
    if (index < 0)
        return ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector4f value = sheet.GetVector(index);
    return ColorRGBA(value.x, value.y, value.z, value.w);
}

// Answers from the saved properties, not the sheet; a name without a saved entry gives null.
Object* Material::GetTexture(int32_t name) const
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Texture.Resolve() : nullptr;
}

// Returns scale in x and y and offset in z and w. The sheet is asked first, and the saved entry
// only if the sheet has no such texture. Without any value the result is scale 1 and offset 0.
Vector4f Material::GetTextureScaleAndOffset(int32_t name)
{
    EnsureBuilt();
    const ShaderPropertySheet& sheet = m_SharedMaterialData->m_Properties;
    const int index = sheet.FindPropertyIndex(name, ShaderPropertySheet::kTexture);
    if (index >= 0)
    {
        const ShaderPropertySheet::TexEnv* slot =
            sheet.GetValueAt<ShaderPropertySheet::TexEnv>(sheet.GetValueOffset(index));
        // The slot's index counts from the start of the vector range: with a range starting at 6
        // and an index of 2, the vector is number 8. A negative index, or one past the range's
        // end, gives the neutral scale and offset.
        const int vector = sheet.GetRangeStart(ShaderPropertySheet::kVector) + slot->scaleOffsetIndex;
        if (slot->scaleOffsetIndex >= 0 && vector < sheet.GetRangeEnd(ShaderPropertySheet::kVector))
            return sheet.GetVector(vector);
        return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved == m_SavedProperties.m_TexEnvs.end())
        return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    const PlimoTexEnv& env = saved->second;
    return Vector4f(env.m_Scale.x, env.m_Scale.y, env.m_Offset.x, env.m_Offset.y);
}

bool Material::HasProperty(int32_t name)
{
    EnsureBuilt();
    return m_SharedMaterialData->m_Properties.HasProperty(name);
}

// An equal set returns early, which avoids copying a shared record and marking the pass state
// stale. The string is rewritten along with the set because PostLoad and ResetAfterShaderChange
// restore the set from it.
void Material::SetShaderKeywords(const ShaderKeywordSet& keywords)
{
    if (GetSharedMaterialData().m_ShaderKeywordSet == keywords)
        return;
    SharedMaterialData& data = WritableData();
    data.m_ShaderKeywordSet = keywords;
    keywords.ToString(m_ShaderKeywords);
    data.SetFlag(SharedMaterialData::kPassStateOutOfDate, true);
}

const ShaderKeywordSet& Material::GetShaderKeywordSet()
{
    return GetSharedMaterialData().m_ShaderKeywordSet;
}

// A custom queue of 0 or more wins, so 0 is a valid override and only negative values mean the
// shader decides.
int Material::GetActualRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetShaderLabShader() == nullptr)
        return 2000;
    return shader->GetShaderLabShader()->GetQueue();
}

void Material::SetTagOverride(ShaderTagID name, ShaderTagID value)
{
    WritableData().SetTag(name, value);
}

// Counts the passes of the active subshader. SetPass checks against the subshader it is given, so
// this count bounds its pass index only if both are the same subshader.
int Material::GetPassCount() const
{
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetShaderLabShader() == nullptr)
        return 0;
    return shader->GetShaderLabShader()->GetActiveSubShader().GetPassCount();
}

// Returns -1 without touching the context when there is no usable shader or an index is out of
// range; otherwise the result is that of the pass.
int Material::SetPass(int passIndex, ShaderPassContext& context, int subShaderIndex)
{
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetShaderLabShader() == nullptr)
        return -1;
    ShaderLab::RuntimeShader& runtime = *shader->GetShaderLabShader();
    if (subShaderIndex < 0 || subShaderIndex >= runtime.GetSubShaderCount())
        return -1;
    ShaderLab::SubShader& subShader = runtime.GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
        return -1;
    return ApplyPass(*subShader.GetPass(passIndex), context, shader, passIndex);
}

namespace
{
// Puts the material's keywords into the context for one application and takes them out again.
class ScopedKeywords
{
public:
    // The context's set is saved before the keywords are merged in. A word 0101 merged with 0010
    // becomes 0111, and the destructor puts 0101 back. Restoring the saved set, rather than
    // clearing the material's bits, keeps keywords that the context and the material had in
    // common.
    ScopedKeywords(ShaderPassContext& context, const ShaderKeywordSet& keywords)
        : m_Context(context), m_Saved(context.keywords)
    {
        for (int i = 0; i < 4; ++i)
            context.keywords.words[i] |= keywords.words[i];
    }
    ~ScopedKeywords() { m_Context.keywords = m_Saved; }
    // A copy would restore the saved keywords a second time at its own end, so copying is ruled
    // out.
    ScopedKeywords(const ScopedKeywords&) = delete;
    ScopedKeywords& operator=(const ScopedKeywords&) = delete;

private:
    ShaderPassContext& m_Context;
    ShaderKeywordSet m_Saved;
};
} // namespace

// Applies the pass with this material's record, first bringing the sheet and the hashes up to
// date. The programs reported by the pass are not passed on.
int Material::ApplyPass(ShaderLab::Pass& pass, ShaderPassContext& context, Shader* shader, int passIndex)
{
    EnsureBuilt();
    if (m_SharedMaterialData->HasFlag(SharedMaterialData::kPassStateOutOfDate))
        UpdatePassState();
    // Bound only after UpdatePassState, which can replace a shared record and would leave an
    // earlier reference on the old one.
    const SharedMaterialData& data = *m_SharedMaterialData;
    ScopedKeywords keywords(context, data.m_ShaderKeywordSet);
    ShaderLab::SubProgram* programs[kApplyStageCount] = {};
    return pass.ApplyPass(data.m_RenderStateKey, &data.m_Properties, context, shader, passIndex, nullptr,
                          programs);
}

// Works from the given record alone and updates nothing, so a caller needs a record that is
// already built and current, and must keep its reference until the call returns. If outPrograms is
// given it needs room for kApplyStageCount entries; stages the pass does not fill in come back
// null.
int Material::ApplyPassFromSharedData(const SharedMaterialData& data, ShaderPassContext& context,
                                      Shader* shader, ShaderLab::Pass& pass, int passIndex,
                                      const void* grabRecords, ShaderLab::SubProgram** outPrograms)
{
    ScopedKeywords keywords(context, data.m_ShaderKeywordSet);
    ShaderLab::SubProgram* programs[kApplyStageCount] = {};
    const int result = pass.ApplyPass(data.m_RenderStateKey, &data.m_Properties, context, shader, passIndex,
                                      grabRecords, programs);
    if (outPrograms != nullptr)
        std::copy(programs, programs + kApplyStageCount, outPrograms);
    return result;
}

// Hands out a reference that the caller must release. While it is held, the material's setters
// write to a copy, so the holder keeps seeing the values as they were at this call.
SharedMaterialData* Material::AcquireSharedMaterialData()
{
    SharedMaterialData* data = m_SharedMaterialData;
    // A null resolved shader also forces a build: RedirectMaterialsUsingShader leaves it null when
    // the shader goes away and no loaded error shader can stand in.
    if (data == nullptr || !data->HasFlag(SharedMaterialData::kPropertiesBuilt) || data->m_ResolvedShader == nullptr)
    {
        BuildProperties();
        // Fetched again because BuildProperties may have replaced the record, or returned early
        // without making one.
        data = &GetSharedMaterialData();
    }
    else if (data->HasFlag(SharedMaterialData::kPassStateOutOfDate))
    {
        // Updating writes the record, which may replace a shared one.
        UpdatePassState();
        data = m_SharedMaterialData;
    }
    data->AddRef();
    return data;
}

// The variant that changes nothing in the material: it returns null instead of building or
// updating. A record that is returned carries a reference for the caller to release.
SharedMaterialData* Material::AcquireSharedMaterialDataIfReady() const
{
    SharedMaterialData* data = m_SharedMaterialData;
    if (data == nullptr || !data->HasFlag(SharedMaterialData::kPropertiesBuilt) ||
        data->HasFlag(SharedMaterialData::kPassStateOutOfDate))
        return nullptr;
    data->AddRef();
    return data;
}

// Hashes the shader, the keywords and the saved textures, floats and colors. Shader and textures
// enter by instance id, not by content. Tags, the custom queue and values held only in the sheet
// do not count, so materials differing just in those get the same result.
uint32_t Material::ComputeCRC()
{
    uint32_t crc = CRC32Begin();
    const int32_t shader = m_Shader.GetInstanceID();
    crc = CRC32Update(crc, &shader, sizeof(shader));
    const ShaderKeywordSet& keywords = GetSharedMaterialData().m_ShaderKeywordSet;
    crc = CRC32Update(crc, keywords.words, sizeof(keywords.words));
    for (const auto& [name, env] : m_SavedProperties.m_TexEnvs)
    {
        const int32_t texture = env.m_Texture.GetInstanceID();
        crc = CRC32Update(crc, &name, sizeof(name));
        crc = CRC32Update(crc, &env.m_Scale, sizeof(env.m_Scale));
        crc = CRC32Update(crc, &env.m_Offset, sizeof(env.m_Offset));
        crc = CRC32Update(crc, &texture, sizeof(texture));
    }
    for (const auto& [name, value] : m_SavedProperties.m_Floats)
    {
        crc = CRC32Update(crc, &name, sizeof(name));
        crc = CRC32Update(crc, &value, sizeof(value));
    }
    for (const auto& [name, color] : m_SavedProperties.m_Colors)
    {
        crc = CRC32Update(crc, &name, sizeof(name));
        crc = CRC32Update(crc, &color, sizeof(color));
    }
    return CRC32End(crc);
}

// Moves the records resolved to this shader over to the error shader, or to null if none can be
// used. Passing null instead picks up records that have no resolved shader. Materials without a
// record are skipped, as they resolve their shader when they are built.
void Material::RedirectMaterialsUsingShader(Shader* shader)
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindObjectsOfType(GetClassTypeRecord(), materials);
    bool fetched = false;
    Shader* errorShader = nullptr;
    for (Object* object : materials)
    {
        Material& material = *static_cast<Material*>(object);
        if (material.m_SharedMaterialData == nullptr ||
            material.m_SharedMaterialData->m_ResolvedShader != shader)
            continue;
        // Looked up at the first match only, so the error shader is not asked for when no material
        // is affected.
        if (!fetched)
        {
            // A shader going away (at shutdown, after the built-in resources) does not load the error
            // shader: its materials then build with it at their next use. A dying error shader cannot
            // stand in for itself either.
            errorShader = shader == nullptr ? Shader::GetErrorShader() : Shader::GetLoadedErrorShader();
            if (errorShader == shader)
                errorShader = nullptr;
            fetched = true;
        }
        // True when null was asked for and there is no error shader either. Skipping avoids
        // copying a shared record just to store the same value.
        if (errorShader == shader)
            continue;
        // Copied only when it changes: a held record is never written.
        material.WritableData().m_ResolvedShader = errorShader;
    }
}

// Returns null if the object cannot be created. With a null shader the name is left alone, and the
// build falls back to the error shader if there is one.
Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    Material* material =
        static_cast<Material*>(Object::CreateObjectOfType(GetClassTypeRecord(), 0, kMemBaseObject));
    if (material == nullptr)
        return nullptr;
    material->ResetDefaults();
    material->PostLoad(kPostLoadCloned);
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName());
    material->m_Shader = PPtr<Shader>(shader);
    material->WritableData().m_ResolvedShader = shader;
    // PostLoad already tried to build, but before m_Shader was assigned, so the sheet has to be
    // built again for the given shader.
    material->BuildProperties();
    return material;
}

// Uses the source's own shader reference, so a source that only draws with the error shader does
// not tie the copy to it.
Material* Material::CreateMaterialCopy(Material& source, uint32_t hideFlags)
{
    Material* material = CreateMaterial(source.GetShaderReference(), hideFlags);
    if (material == nullptr)
        return nullptr;
    material->SetName(source.GetName());
    material->m_SavedProperties.AddMissingEntries(source.m_SavedProperties);
    material->BuildProperties();
    material->CopySettingsFrom(source);
    return material;
}

// Gives an owner its private instance of a material. If owner 120 passes a shared material, it
// gets a clone marked with 120; passing that clone again returns it unchanged instead of cloning
// once more. A null material means the default one.
Material* Material::GetInstantiatedMaterial(Material* material, Object& owner, int flags)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    if (owner.GetInstanceID() == material->m_OwnerInstanceID)
        return material;
    // Bit 0 of the flags silences the message, so flags of 3 are silent too. The message does not
    // stop the call: the clone is still made.
    if ((flags & 1) == 0 && !IsPlayModeActive())
        LogReport(kLogModeError, owner.GetInstanceID(), "%s",
                  "Instantiating material due to calling renderer.material during edit mode. This will leak "
                  "materials into the scene. You most likely want to use renderer.sharedMaterial instead.");
    material->EnsureBuilt();
    // Procedural materials clone themselves; that class is not part of this build.
    Material* copy = CreateMaterial(material->GetShaderReference(), 0);
    if (copy == nullptr)
        return nullptr;
    core::string name(material->GetName(), kMemTempAlloc);
    name += " (Instance)";
    copy->SetName(name.c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_OwnerInstanceID = owner.GetInstanceID();
    // CreateMaterial gave the copy a record of its own; it must be released before the pointer is
    // overwritten, or its reference would never be given back.
    copy->ReleaseSharedData();
    copy->m_SharedMaterialData =
        PLIMO_NEW(SharedMaterialData, kMemMaterial)(material->GetSharedMaterialData());
    // The duplicated record still carries the source's instance id.
    copy->m_SharedMaterialData->m_MaterialInstanceID = copy->GetInstanceID();
    copy->CopySettingsFrom(*material);
    // Replaces the defaults that CreateMaterial filled in, so that a later rebuild of the copy
    // starts from the source's saved values.
    copy->m_SavedProperties = material->m_SavedProperties;
    return copy;
}
