#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Materials and shaders. Every material property is set by its property ID; the by-name forms convert
// the name with Shader.PropertyToID first, so keeping the ID saves the lookup.

namespace PlimoEngine
{
class Shader : public Object
{
    PLIMO_CLASS(Shader, Object)
public:
    // The same name gives the same ID for the whole run.
    static int32_t PropertyToID(brenic::Ref<System::String> name);
};

class Material : public Object
{
    PLIMO_CLASS(Material, Object)
public:
    void SetFloat(brenic::Ref<System::String> name, float value)
    {
        SetFloat(Shader::PropertyToID(name), value);
    }
    void SetFloat(int32_t nameID, float value) { SetFloatImpl(nameID, value); }
    void SetColor(brenic::Ref<System::String> name, Color value)
    {
        SetColor(Shader::PropertyToID(name), value);
    }
    void SetColor(int32_t nameID, Color value) { SetColorImpl(nameID, value); }
    void SetVector(brenic::Ref<System::String> name, Vector4 value)
    {
        SetVector(Shader::PropertyToID(name), value);
    }
    void SetVector(int32_t nameID, Vector4 value) { SetVectorImpl(nameID, value); }
    void SetTexture(brenic::Ref<System::String> name, brenic::Ref<Texture> value)
    {
        SetTexture(Shader::PropertyToID(name), value);
    }
    void SetTexture(int32_t nameID, brenic::Ref<Texture> value) { SetTextureImpl(nameID, value); }
    brenic::Ref<Texture> GetTexture(brenic::Ref<System::String> name)
    {
        return GetTexture(Shader::PropertyToID(name));
    }
    brenic::Ref<Texture> GetTexture(int32_t nameID) { return GetTextureImpl(nameID); }
    void SetTextureOffset(brenic::Ref<System::String> name, Vector2 offset)
    {
        SetTextureOffset(Shader::PropertyToID(name), offset);
    }
    void SetTextureOffset(int32_t nameID, Vector2 offset) { SetTextureOffsetImpl(nameID, offset); }
    void SetTextureScale(brenic::Ref<System::String> name, Vector2 scale)
    {
        SetTextureScale(Shader::PropertyToID(name), scale);
    }
    void SetTextureScale(int32_t nameID, Vector2 scale) { SetTextureScaleImpl(nameID, scale); }

    // The main colour and main texture properties.
    void set_color(Color value);
    brenic::Ref<Texture> get_mainTexture();
    void set_mainTexture(brenic::Ref<Texture> value);

    void SetFloatImpl(int32_t nameID, float value);
    void SetColorImpl(int32_t nameID, Color value);
    // Stored exactly as a colour is.
    void SetVectorImpl(int32_t nameID, Vector4 value);
    // Null clears the slot.
    void SetTextureImpl(int32_t nameID, brenic::Ref<Texture> value);
    brenic::Ref<Texture> GetTextureImpl(int32_t nameID);
    // Each keeps the other half of the property's scale and offset.
    void SetTextureOffsetImpl(int32_t nameID, Vector2 offset);
    void SetTextureScaleImpl(int32_t nameID, Vector2 scale);

    static const char* const kMainColorName;
    static const char* const kMainTextureName;
};
} // namespace PlimoEngine
