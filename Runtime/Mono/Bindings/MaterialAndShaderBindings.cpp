/*
 * Reads and writes material properties for scripts, which first turn a property name into an
 * integer and then pass that integer with each call. The wrapper is resolved through MaterialOf
 * and the value forwarded to the Material. A texture's scale and offset live together in one
 * four-component value, scale in x and y, offset in z and w, so setting one half has to read the
 * other first.
 */
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"

// PlimoEngine.Shader (property identifiers) and PlimoEngine.Material (property values by identifier).

namespace
{
Material& MaterialOf(ScriptingObjectPtr self)
{
    return Scripting::RequireInstance<Material>(self);
}
} // namespace

namespace PlimoBindings
{
int32_t Shader_PropertyToID(ScriptingStringPtr name)
{
    // Tested before the conversion, so a null name gives -1 and creates no identifier.
    if (name == nullptr)
        return -1;
    // The temporary string lives to the end of the full expression, so the pointer is valid
    // throughout the call.
    return FastPropertyName::IDFromString(ToUTF8(name).c_str());
}
PLIMO_REGISTER_BINDING(Shader, PropertyToID, Shader_PropertyToID)

void Material_SetFloatImpl(ScriptingObjectPtr self, int32_t name, float value)
{
    MaterialOf(self).SetFloat(name, value);
}
PLIMO_REGISTER_BINDING(Material, SetFloatImpl, Material_SetFloatImpl)

void Material_INTERNAL_CALL_SetColorImpl(ScriptingObjectPtr self, int32_t name, ColorRGBA* color)
{
    MaterialOf(self).SetColor(name, *color);
}
PLIMO_REGISTER_BINDING(Material, INTERNAL_CALL_SetColorImpl, Material_INTERNAL_CALL_SetColorImpl)

// Vectors and colours share the one setter.
void Material_INTERNAL_CALL_SetVectorImpl(ScriptingObjectPtr self, int32_t name, Vector4f* vector)
{
    // The components go over in order and are not clamped here, so values outside 0 to 1 reach the
    // setter.
    MaterialOf(self).SetColor(name, ColorRGBA(vector->x, vector->y, vector->z, vector->w));
}
PLIMO_REGISTER_BINDING(Material, INTERNAL_CALL_SetVectorImpl, Material_INTERNAL_CALL_SetVectorImpl)

void Material_SetTextureImpl(ScriptingObjectPtr self, int32_t name, ScriptingObjectPtr texture)
{
    // Unlike the material, the texture does not go through RequireInstance; the setter gets the
    // pointer cached in its wrapper.
    MaterialOf(self).SetTexture(name, Scripting::GetCachedNativePointer(texture));
}
PLIMO_REGISTER_BINDING(Material, SetTextureImpl, Material_SetTextureImpl)

ScriptingObjectPtr Material_GetTextureImpl(ScriptingObjectPtr self, int32_t name)
{
    return Scripting::GetOrCreateScriptingWrapper(MaterialOf(self).GetTexture(name));
}
PLIMO_REGISTER_BINDING(Material, GetTextureImpl, Material_GetTextureImpl)

void Material_INTERNAL_CALL_SetTextureOffsetImpl(ScriptingObjectPtr self, int32_t name, Vector2f* offset)
{
    Material& material = MaterialOf(self);
    // The setter takes both halves, so the current scale is passed back unchanged. With (2, 2, 0,
    // 0) stored and an offset of (0.5, 0), the call gets scale (2, 2) and offset (0.5, 0).
    const Vector4f current = material.GetTextureScaleAndOffset(name);
    material.SetTextureScaleAndOffset(name, Vector2f(current.x, current.y), *offset);
}
PLIMO_REGISTER_BINDING(Material, INTERNAL_CALL_SetTextureOffsetImpl,
                       Material_INTERNAL_CALL_SetTextureOffsetImpl)

void Material_INTERNAL_CALL_SetTextureScaleImpl(ScriptingObjectPtr self, int32_t name, Vector2f* scale)
{
    Material& material = MaterialOf(self);
    // The mirror case: with (2, 2, 0.5, 0) stored, a scale of (4, 4) is written together with the
    // old offset (0.5, 0).
    const Vector4f current = material.GetTextureScaleAndOffset(name);
    material.SetTextureScaleAndOffset(name, *scale, Vector2f(current.z, current.w));
}
PLIMO_REGISTER_BINDING(Material, INTERNAL_CALL_SetTextureScaleImpl,
                       Material_INTERNAL_CALL_SetTextureScaleImpl)
} // namespace PlimoBindings
