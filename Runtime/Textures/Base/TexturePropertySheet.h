#pragma once

#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

class Object;
class Texture;

// Binding texture objects to property sheets. The sheets sit below the textures and know textures only
// by description, so these describe the texture and go through the sheet's id-based operations.

// Which of a texture's queries describe it: the id and size it keeps, or its virtual id and size queries
// (a texture may answer with a device texture other than the one it keeps).
enum class TextureQueries
{
    kStored,
    kVirtual,
};

// Fills the texture slot (added when absent) from the texture; no texture unbinds, resetting texel size
// and HDR decode values. "_ST" is left as it is.
void SetTextureAt(ShaderPropertySheet& sheet, const ShaderPropertySheet::TexturePropertyNames& names,
                  const Texture* texture, TextureQueries queries);
// A texture excluded from binding binds as no texture.
void SetTexture(ShaderPropertySheet& sheet, const ShaderPropertySheet::TexturePropertyNames& names,
                const Texture* texture);
// Binds and sets "_ST"; scale and offset snap to the identity as the sheet's setter does.
void SetTextureWithScaleOffset(ShaderPropertySheet& sheet, const ShaderPropertySheet::TexturePropertyNames& names,
                               const Texture* texture, const float scale[2], const float offset[2],
                               TextureQueries queries = TextureQueries::kStored);
// Materials know textures only as objects: the material texture hook. An object that is no texture
// unbinds; with a scale the "_ST" vector is set too.
void BindTextureObject(ShaderPropertySheet& sheet, const ShaderPropertySheet::TexturePropertyNames& names,
                       Object* object, const float* scale, const float* offset);
