/*
 * Gives scripts texture sizes, wrap mode, creation and pixel access. Pixel reads, pixel writes and
 * Apply all pass one check that the texture is readable, and raise an error naming the texture if
 * it is not. Creation builds the native texture completely before tying it to the managed wrapper,
 * so a failed one is destroyed without the wrapper ever pointing at it.
 */
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <cstdint>

// PlimoEngine.Texture (size, wrap mode), PlimoEngine.RenderTexture (size), PlimoEngine.Texture2D (creation
// and pixel access) and PlimoEngine.Graphics (the instancing limit).

namespace
{
// Pixels are reached only on a CPU copy.
Texture2D& ReadableTextureOf(ScriptingObjectPtr self)
{
    Texture2D& texture = Scripting::RequireInstance<Texture2D>(self);
    if (!texture.IsReadable())
        Scripting::RaisePlimoException(
            "Texture '%s' is not readable, the texture memory can not be accessed from "
            "scripts. You can make the texture readable in the Texture Import Settings.",
            texture.GetName());
    return texture;
}

const int32_t kMaxDrawMeshInstanceCount = 1023;
} // namespace

namespace PlimoBindings
{
int32_t Texture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    // Width and height come from the texture's data size here, while the RenderTexture bindings
    // below read them from the descriptor.
    return Scripting::RequireInstance<Texture>(texture).GetDataWidth();
}
PLIMO_REGISTER_BINDING(Texture, Internal_GetWidth, Texture_Internal_GetWidth)

int32_t Texture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return Scripting::RequireInstance<Texture>(texture).GetDataHeight();
}
PLIMO_REGISTER_BINDING(Texture, Internal_GetHeight, Texture_Internal_GetHeight)

void Texture_set_wrapMode(ScriptingObjectPtr self, int32_t mode)
{
    Scripting::RequireInstance<Texture>(self).SetWrapMode(mode);
}
PLIMO_REGISTER_BINDING(Texture, set_wrapMode, Texture_set_wrapMode)

int32_t RenderTexture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    return Scripting::RequireInstance<RenderTexture>(texture).GetDesc().width;
}
PLIMO_REGISTER_BINDING(RenderTexture, Internal_GetWidth, RenderTexture_Internal_GetWidth)

int32_t RenderTexture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return Scripting::RequireInstance<RenderTexture>(texture).GetDesc().height;
}
PLIMO_REGISTER_BINDING(RenderTexture, Internal_GetHeight, RenderTexture_Internal_GetHeight)

void Texture2D_Internal_Create(ScriptingObjectPtr wrapper, int32_t width, int32_t height, int32_t format,
                               bool mipmap, bool linear, intptr_t nativeTexture)
{
    // The native object starts out unconnected; the managed wrapper passed in is attached only
    // after size, format and colour space are set.
    Texture2D* texture = static_cast<Texture2D*>(
        Object::CreateObjectOfType(Texture2D::GetClassTypeRecord(), 0, kMemBaseObject));
    if (texture == nullptr)
        return;
    texture->ResetDefaults();
    if (!texture->InitTexture(width, height, TextureFormat(format), mipmap ? kTextureOptionMipMaps : 0, 1, -1,
                              nativeTexture))
    {
        // The raise below does not come back and no wrapper refers to the object yet, so it has to
        // be freed here.
        Object::DestroyAndFree(texture);
        Scripting::RaisePlimoException("Failed to create texture because of invalid parameters.");
    }
    // The stored colour space says whether the data is sRGB; settings follow a change.
    const int32_t colorSpace = linear ? 0 : 1;
    // Example: linear = false gives 1; if the texture already stores 1, both calls are skipped.
    // Otherwise the value is stored without applying and then applied by ApplySettings.
    if (texture->GetStoredColorSpace() != colorSpace)
    {
        texture->SetStoredColorSpaceNoApply(colorSpace);
        texture->ApplySettings();
    }
    Scripting::ConnectScriptingWrapper(wrapper, texture);
    texture->PostLoad(kPostLoadCloned);
}
PLIMO_REGISTER_BINDING(Texture2D, Internal_Create, Texture2D_Internal_Create)

void Texture2D_SetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t blockWidth,
                         int32_t blockHeight, ScriptingArrayPtr colors, int32_t mipLevel)
{
    Texture2D& texture = ReadableTextureOf(self);
    const int32_t count = GetScriptingArrayLength(colors);
    // An empty array has no element 0 to take the address of, so SetPixels then gets a null
    // pointer with a count of 0.
    const ColorRGBA* first =
        count > 0 ? static_cast<const ColorRGBA*>(ScriptingArrayElementAddress(colors, 0, sizeof(ColorRGBA)))
                  : nullptr;
    texture.SetPixels(x, y, blockWidth, blockHeight, count, first, mipLevel, 0);
}
PLIMO_REGISTER_BINDING(Texture2D, SetPixels, Texture2D_SetPixels)

ScriptingArrayPtr Texture2D_GetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t width,
                                      int32_t height, int32_t mipLevel)
{
    Texture2D& texture = ReadableTextureOf(self);
    // Multiplied in 64 bits so that the range test sees the true product: 65536 x 65536 is
    // 4294967296 and returns null, where 32 bits would keep only 0.
    const int64_t count = int64_t(width) * int64_t(height);
    if (count > INT32_MAX || count < INT32_MIN)
        return nullptr;
    ScriptingArrayPtr colors =
        ScriptingArrayNew(GetCoreScriptingClasses().color, sizeof(ColorRGBA), int32_t(count));
    // With a width or height of 0 the script gets an empty array and the texture is not read.
    if (count > 0)
        texture.GetPixels(x, y, width, height, mipLevel,
                          static_cast<ColorRGBA*>(ScriptingArrayElementAddress(colors, 0, sizeof(ColorRGBA))),
                          0);
    return colors;
}
PLIMO_REGISTER_BINDING(Texture2D, GetPixels, Texture2D_GetPixels)

void Texture2D_Apply(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable)
{
    // Apply passes the same readable check as the pixel calls, so it raises for a texture without
    // a CPU copy.
    ReadableTextureOf(self).Apply(updateMipmaps, makeNoLongerReadable);
}
PLIMO_REGISTER_BINDING(Texture2D, Apply, Texture2D_Apply)

int32_t Graphics_Internal_GetMaxDrawMeshInstanceCount()
{
    return kMaxDrawMeshInstanceCount;
}
PLIMO_REGISTER_BINDING(Graphics, Internal_GetMaxDrawMeshInstanceCount,
                       Graphics_Internal_GetMaxDrawMeshInstanceCount)
} // namespace PlimoBindings
