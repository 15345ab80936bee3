#include "Runtime/Shaders/Materials/SavedProperties.h"

#include "Runtime/SceneGraph/Objects/Object.h"

namespace
{
MaterialTextureHooks s_TextureHooks;

// The "_ST" vector of the texture property at index, or null when the texture names none.
bool ReadScaleOffset(const ShaderPropertySheet& sheet, int textureIndex, Vector4f& out)
{
    const ShaderPropertySheet::TexEnv* slot =
        sheet.GetValueAt<ShaderPropertySheet::TexEnv>(sheet.GetValueOffset(textureIndex));
    if (slot->scaleOffsetIndex < 0)
        return false;
    const int index = sheet.GetRangeStart(ShaderPropertySheet::kVector) + slot->scaleOffsetIndex;
    if (index >= sheet.GetRangeEnd(ShaderPropertySheet::kVector))
        return false;
    out = sheet.GetVector(index);
    return true;
}
} // namespace

Object* TextureReference::Resolve() const
{
    return m_InstanceID != 0 ? Object::IDToPointer(m_InstanceID) : nullptr;
}

void SetMaterialTextureHooks(const MaterialTextureHooks& hooks)
{
    s_TextureHooks = hooks;
}

const MaterialTextureHooks& GetMaterialTextureHooks()
{
    return s_TextureHooks;
}

void BindMaterialTexture(ShaderPropertySheet& sheet, int32_t name, Object* texture, const float* scale,
                         const float* offset)
{
    const ShaderPropertySheet::TexturePropertyNames names(name);
    if (s_TextureHooks.bindTexture != nullptr)
        s_TextureHooks.bindTexture(sheet, names, texture, scale, offset);
    else if (scale != nullptr)
        sheet.SetTextureScaleAndOffset(names, scale, offset);
}

bool PlimoPropertySheet::operator==(const PlimoPropertySheet& other) const
{
    return m_TexEnvs == other.m_TexEnvs && m_Floats == other.m_Floats && m_Colors == other.m_Colors;
}

void PlimoPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

void PlimoPropertySheet::ApplyToPropertySheet(ShaderPropertySheet& sheet) const
{
    for (const auto& [name, value] : m_Floats)
    {
        if (sheet.FindPropertyIndex(name, ShaderPropertySheet::kFloat) >= 0)
            sheet.SetFloat(name, value);
    }
    for (const auto& [name, color] : m_Colors)
    {
        if (sheet.FindPropertyIndex(name, ShaderPropertySheet::kVector) >= 0)
            sheet.SetVector(name, &color.r);
    }
    for (const auto& [name, env] : m_TexEnvs)
    {
        if (sheet.FindPropertyIndex(name, ShaderPropertySheet::kTexture) >= 0)
            BindMaterialTexture(sheet, name, env.m_Texture.Resolve(), &env.m_Scale.x, &env.m_Offset.x);
    }
}

bool PlimoPropertySheet::AddMissingFromPropertySheet(const ShaderPropertySheet& sheet)
{
    bool added = false;
    for (int i = sheet.GetRangeStart(ShaderPropertySheet::kFloat);
         i < sheet.GetRangeEnd(ShaderPropertySheet::kFloat); ++i)
        added |= m_Floats.try_emplace(sheet.GetName(i), sheet.GetFloat(i)).second;
    for (int i = sheet.GetRangeStart(ShaderPropertySheet::kVector);
         i < sheet.GetRangeEnd(ShaderPropertySheet::kVector); ++i)
    {
        if ((sheet.GetDescriptor(i) & ShaderPropertySheet::kTextureSideBit) != 0 ||
            m_Colors.find(sheet.GetName(i)) != m_Colors.end())
            continue;
        const Vector4f value = sheet.GetVector(i);
        m_Colors.emplace(sheet.GetName(i), ColorRGBA(value.x, value.y, value.z, value.w));
        added = true;
    }
    for (int i = sheet.GetRangeStart(ShaderPropertySheet::kTexture);
         i < sheet.GetRangeEnd(ShaderPropertySheet::kTexture); ++i)
    {
        if (m_TexEnvs.find(sheet.GetName(i)) != m_TexEnvs.end())
            continue;
        PlimoTexEnv env;
        Vector4f st;
        if (ReadScaleOffset(sheet, i, st))
        {
            env.m_Scale = Vector2f(st.x, st.y);
            env.m_Offset = Vector2f(st.z, st.w);
        }
        m_TexEnvs.emplace(sheet.GetName(i), env);
        added = true;
    }
    return added;
}

void PlimoPropertySheet::AddMissingEntries(const PlimoPropertySheet& other)
{
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
}
