/*
 * Passes material property reads and writes to the engine by integer property ID. A by-name call
 * resolves the name through Shader::PropertyToID, moves to the ID overload and ends in an Impl
 * method that makes one engine call. The main colour and main texture accessors start a step
 * earlier, turning a fixed property name into a managed string. No property value is cached here,
 * so a read goes to the engine each time.
 */
#include "Managed/PlimoEngine/Rendering/Material.h"

#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"

using brenic::Ref;
using PlimoEngine::Material;
using PlimoEngine::Shader;
using PlimoEngine::Texture;

// set_color and the main texture accessors reach only properties with exactly these names; a
// shader that names its main colour differently is not affected by set_color.
const char* const Material::kMainColorName = "_Color";
const char* const Material::kMainTextureName = "_MainTex";

int32_t Shader::PropertyToID(Ref<System::String> name)
{
    // The managed method is static, so the name is the first argument and no object is passed.
    return PLIMO_ICALL("PlimoEngine.Shader::PropertyToID(System.String)",
                       int32_t(*)(System::String*))(name.Get());
}

void Material::set_color(Color value)
{
    // Each call repeats the string conversion and the ID lookup; code that sets the colour often
    // can keep the ID and call the integer overload.
    SetColor(brenic::Strings::FromUtf8(kMainColorName), value);
}

Ref<Texture> Material::get_mainTexture()
{
    return GetTexture(brenic::Strings::FromUtf8(kMainTextureName));
}

void Material::set_mainTexture(Ref<Texture> value)
{
    SetTexture(brenic::Strings::FromUtf8(kMainTextureName), value);
}

void Material::SetFloatImpl(int32_t nameID, float value)
{
    PLIMO_ICALL("PlimoEngine.Material::SetFloatImpl(System.Int32,System.Single)",
                void (*)(System::Object*, int32_t, float))
    (this, nameID, value);
}

void Material::SetColorImpl(int32_t nameID, Color value)
{
    // The INTERNAL_CALL_ form names the material as an explicit first parameter and takes the
    // colour by reference. The pointer refers to this call's own copy of value, so it is valid
    // only until the method returns.
    PLIMO_ICALL("PlimoEngine.Material::INTERNAL_CALL_SetColorImpl(PlimoEngine.Material,System.Int32,"
                "PlimoEngine.Color&)",
                void (*)(System::Object*, int32_t, ColorRGBA*))
    (this, nameID, AsNative<ColorRGBA>(value));
}

void Material::SetVectorImpl(int32_t nameID, Vector4 value)
{
    PLIMO_ICALL("PlimoEngine.Material::INTERNAL_CALL_SetVectorImpl(PlimoEngine.Material,System.Int32,"
                "PlimoEngine.Vector4&)",
                void (*)(System::Object*, int32_t, Vector4f*))
    (this, nameID, AsNative<Vector4f>(value));
}

void Material::SetTextureImpl(int32_t nameID, Ref<Texture> value)
{
    // A texture is an object, so its pointer is passed directly, without AsNative; a null
    // reference arrives as a null pointer.
    PLIMO_ICALL("PlimoEngine.Material::SetTextureImpl(System.Int32,PlimoEngine.Texture)",
                void (*)(System::Object*, int32_t, System::Object*))
    (this, nameID, value.Get());
}

Ref<Texture> Material::GetTextureImpl(int32_t nameID)
{
    // The engine returns a plain object, which FromObject turns into the typed reference.
    return Ref<Texture>::FromObject(
        PLIMO_ICALL("PlimoEngine.Material::GetTextureImpl(System.Int32)",
                    System::Object * (*)(System::Object*, int32_t))(this, nameID));
}

void Material::SetTextureOffsetImpl(int32_t nameID, Vector2 offset)
{
    PLIMO_ICALL("PlimoEngine.Material::INTERNAL_CALL_SetTextureOffsetImpl(PlimoEngine.Material,System.Int32,"
                "PlimoEngine.Vector2&)",
                void (*)(System::Object*, int32_t, Vector2f*))
    (this, nameID, AsNative<Vector2f>(offset));
}

void Material::SetTextureScaleImpl(int32_t nameID, Vector2 scale)
{
    PLIMO_ICALL("PlimoEngine.Material::INTERNAL_CALL_SetTextureScaleImpl(PlimoEngine.Material,System.Int32,"
                "PlimoEngine.Vector2&)",
                void (*)(System::Object*, int32_t, Vector2f*))
    (this, nameID, AsNative<Vector2f>(scale));
}

PLIMO_DESCRIBE(Shader, kPlimoEngineImage, "PlimoEngine", "Shader")
{
    d.Method("PropertyToID", &Shader::PropertyToID);
}

PLIMO_DESCRIBE(Material, kPlimoEngineImage, "PlimoEngine", "Material")
{
    using Name = Ref<System::String>;
    // The by-name and by-ID overloads share one managed name. The cast selects which one's address
    // is taken; without it the expression would be ambiguous.
    d.Method("SetFloat", static_cast<void (Material::*)(Name, float)>(&Material::SetFloat));
    d.Method("SetFloat", static_cast<void (Material::*)(int32_t, float)>(&Material::SetFloat));
    d.Method("SetColor", static_cast<void (Material::*)(Name, PlimoEngine::Color)>(&Material::SetColor));
    d.Method("SetColor", static_cast<void (Material::*)(int32_t, PlimoEngine::Color)>(&Material::SetColor));
    d.Method("SetVector", static_cast<void (Material::*)(Name, PlimoEngine::Vector4)>(&Material::SetVector));
    d.Method("SetVector",
             static_cast<void (Material::*)(int32_t, PlimoEngine::Vector4)>(&Material::SetVector));
    d.Method("SetTexture", static_cast<void (Material::*)(Name, Ref<Texture>)>(&Material::SetTexture));
    d.Method("SetTexture", static_cast<void (Material::*)(int32_t, Ref<Texture>)>(&Material::SetTexture));
    d.Method("GetTexture", static_cast<Ref<Texture> (Material::*)(Name)>(&Material::GetTexture));
    d.Method("GetTexture", static_cast<Ref<Texture> (Material::*)(int32_t)>(&Material::GetTexture));
    d.Method("SetTextureOffset",
             static_cast<void (Material::*)(Name, PlimoEngine::Vector2)>(&Material::SetTextureOffset));
    d.Method("SetTextureOffset",
             static_cast<void (Material::*)(int32_t, PlimoEngine::Vector2)>(&Material::SetTextureOffset));
    d.Method("SetTextureScale",
             static_cast<void (Material::*)(Name, PlimoEngine::Vector2)>(&Material::SetTextureScale));
    d.Method("SetTextureScale",
             static_cast<void (Material::*)(int32_t, PlimoEngine::Vector2)>(&Material::SetTextureScale));
    // The Impl methods are not described; they are reached through the ID overloads above.
    d.Method("set_color", &Material::set_color);
    d.Method("get_mainTexture", &Material::get_mainTexture);
    d.Method("set_mainTexture", &Material::set_mainTexture);
}
