/*
 * Turns a Texture into the plain binding record a property sheet stores, so the sheet never
 * handles the object itself. The entry points all end in SetTextureAt, which either hands over a
 * description built by DescribeTexture or unbinds the slot. Scale and offset travel separately,
 * after the binding.
 */
#include "Runtime/Textures/Base/TexturePropertySheet.h"

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Images/TextureDecodeValues.h"
#include "Runtime/Textures/Base/Texture.h"

namespace
{
const int kLinearColorSpace = 1;

ShaderPropertySheet::TextureBinding DescribeTexture(const Texture& texture, TextureQueries queries)
{
    const bool stored = queries == TextureQueries::kStored;
    ShaderPropertySheet::TextureBinding binding;
    binding.textureID =
        static_cast<int32_t>(stored ? texture.GetTextureID() : texture.GetUnscaledTextureID());
    binding.dimension = texture.GetDimension();
    binding.auxiliary = texture.GetAuxiliaryValue();
    // Taken from the stored values for both kinds of query, so an override of GetTexelSize has no
    // effect on what the sheet receives. Only the id and the size in slots 2 and 3 depend on
    // queries.
    texture.GetStoredTexelSize(&binding.texelSize[0], &binding.texelSize[1]);
    binding.texelSize[2] = static_cast<float>(stored ? texture.GetStoredWidth() : texture.GetDataWidth());
    binding.texelSize[3] = static_cast<float>(stored ? texture.GetStoredHeight() : texture.GetDataHeight());
    // The texture's colour space matters only when the project renders in linear space.
    const bool linear = GetActiveColorSpace() == kLinearColorSpace && texture.GetStoredColorSpace() != 0;
    const Vector4f decode = GetTextureDecodeValues(texture.GetUsageMode(), linear);
    binding.hdrDecode[0] = decode.x;
    binding.hdrDecode[1] = decode.y;
    binding.hdrDecode[2] = decode.z;
    binding.hdrDecode[3] = decode.w;
    return binding;
}
} // namespace

void SetTextureAt(ShaderPropertySheet& sheet, const ShaderPropertySheet::TexturePropertyNames& names,
                  const Texture* texture, TextureQueries queries)
{
    if (texture == nullptr)
    {
        sheet.SetTextureFromBinding(names, nullptr);
        return;
    }
    const ShaderPropertySheet::TextureBinding binding = DescribeTexture(*texture, queries);
    sheet.SetTextureFromBinding(names, &binding);
}

void SetTexture(ShaderPropertySheet& sheet, const ShaderPropertySheet::TexturePropertyNames& names,
                const Texture* texture)
{
    // Exclusion is tested here, before SetTextureAt, which binds whatever texture it is given.
    if (texture != nullptr && texture->IsExcludedFromBinding())
        texture = nullptr;
    SetTextureAt(sheet, names, texture, TextureQueries::kStored);
}

void SetTextureWithScaleOffset(ShaderPropertySheet& sheet, const ShaderPropertySheet::TexturePropertyNames& names,
                               const Texture* texture, const float scale[2], const float offset[2],
                               TextureQueries queries)
{
    SetTextureAt(sheet, names, texture, queries);
    // SetTextureAt leaves "_ST" alone, hence the second call. It runs for a null texture too, so
    // the vector is set even when the slot is unbound.
    sheet.SetTextureScaleAndOffset(names, scale, offset);
}

void BindTextureObject(ShaderPropertySheet& sheet, const ShaderPropertySheet::TexturePropertyNames& names,
                       Object* object, const float* scale, const float* offset)
{
    const Texture* texture = ObjectCast<Texture>(object);
    // Only scale is tested, so a caller that passes it must pass offset as well.
    if (scale != nullptr)
        SetTextureWithScaleOffset(sheet, names, texture, scale, offset);
    else
        SetTexture(sheet, names, texture);
}
