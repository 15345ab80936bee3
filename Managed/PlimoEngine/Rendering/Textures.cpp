/*
 * Implements texture sizes, script-made textures and their pixel access as thin layers over the
 * engine's internal calls. The shorter overloads fill in defaults and end in one full overload,
 * which makes the engine call. Pixel writes for a whole mip level first work out the level's size
 * from the texture's width and height. The only state kept here is the instancing limit, which the
 * static constructor of Graphics reads once. The describe blocks at the end list the methods under
 * their managed names.
 */
#include "Managed/PlimoEngine/Rendering/Textures.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Managed/PlimoEngine/GUI/GUIDrawTexture.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Array;
using brenic::Ref;
using PlimoEngine::Color;
using PlimoEngine::Graphics;
using PlimoEngine::RenderTexture;
using PlimoEngine::Texture;
using PlimoEngine::Texture2D;
using PlimoEngine::TextureFormat;
using PlimoEngine::TextureWrapMode;

// Zero until Cctor has run, so code that reads it earlier sees 0 and not the engine's limit.
int32_t Graphics::kMaxDrawMeshInstanceCount;

// The static internal call takes the texture as an explicit argument, so this is wrapped in a
// reference first. Being virtual, the getter gives a render texture's own size even when called
// through a Texture reference.
int32_t Texture::get_width()
{
    return Internal_GetWidth(Ref<Texture>(this));
}

int32_t Texture::get_height()
{
    return Internal_GetHeight(Ref<Texture>(this));
}

// The enum travels as its 32-bit value, matching the int32_t in the function pointer type; no
// range check is made here.
void Texture::set_wrapMode(TextureWrapMode value)
{
    PLIMO_ICALL("PlimoEngine.Texture::set_wrapMode(PlimoEngine.TextureWrapMode)",
                void (*)(System::Object*, int32_t))
    (this, int32_t(value));
}

int32_t Texture::Internal_GetWidth(Ref<Texture> t)
{
    return PLIMO_ICALL("PlimoEngine.Texture::Internal_GetWidth(PlimoEngine.Texture)",
                       int32_t(*)(System::Object*))(t.Get());
}

int32_t Texture::Internal_GetHeight(Ref<Texture> t)
{
    return PLIMO_ICALL("PlimoEngine.Texture::Internal_GetHeight(PlimoEngine.Texture)",
                       int32_t(*)(System::Object*))(t.Get());
}

// Repeats the defaults of the two-argument New, so a change to the format or mipmap default has to
// be made in both places.
void Texture2D::Ctor(int32_t width, int32_t height)
{
    Ctor(width, height, TextureFormat::RGBA32, true);
}

// The last two arguments are fixed for textures made this way: linear is false and there is no
// existing native texture to wrap.
void Texture2D::Ctor(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    Internal_Create(Ref<Texture2D>(this), width, height, format, mipmap, false, nullptr);
}

Ref<Texture2D> Texture2D::New(int32_t width, int32_t height)
{
    return New(width, height, TextureFormat::RGBA32, true);
}

// Allocation and construction are separate steps. If Ctor raises, the exception leaves before the
// return and the caller gets no half-made texture.
Ref<Texture2D> Texture2D::New(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    Ref<Texture2D> texture = brenic::New<Texture2D>();
    texture->Ctor(width, height, format, mipmap);
    return texture;
}

// The string is split over two literals that the compiler joins, so no space may slip in at the
// seam. The native pointer crosses as an intptr_t to match System.IntPtr, and a null pointer is
// passed when the engine is to make the texture itself.
void Texture2D::Internal_Create(Ref<Texture2D> mono, int32_t width, int32_t height, TextureFormat format,
                                bool mipmap, bool linear, void* nativeTex)
{
    PLIMO_ICALL("PlimoEngine.Texture2D::Internal_Create(PlimoEngine.Texture2D,System.Int32,System.Int32,"
                "PlimoEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)",
                void (*)(System::Object*, int32_t, int32_t, int32_t, bool, bool, intptr_t))
    (mono.Get(), width, height, int32_t(format), mipmap, linear, reinterpret_cast<intptr_t>(nativeTex));
}

// The full overload, where the other SetPixels forms end. Block position, size and array length
// are not checked against each other here; they go to the engine as given.
void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                          Ref<Array<Color>> colors, int32_t miplevel)
{
    PLIMO_ICALL("PlimoEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,"
                "PlimoEngine.Color[],System.Int32)",
                void (*)(System::Object*, int32_t, int32_t, int32_t, int32_t, System::Array*, int32_t))
    (this, x, y, blockWidth, blockHeight, colors.Get(), miplevel);
}

namespace
{
// A mip level's side: shifted by the level mod 32, never below 1.
int32_t MipSide(int32_t side, int32_t miplevel)
{
    // The mask keeps the shift count between 0 and 31, since C++ leaves a shift of a 32-bit value
    // by 32 or more, or by a negative count, undefined. Level 33 thus shifts by 1, the same as
    // level 1.
    const int32_t shifted = side >> (miplevel & 31);
    // A side of 256 at level 3 gives 32. A side of 4 at level 5 shifts down to 0 and is raised to
    // 1, so the narrow side of a long texture stays at one pixel while the other side keeps
    // halving.
    return shifted < 1 ? 1 : shifted;
}
} // namespace

// Each side is reduced on its own: a 256 by 4 texture at level 3 is written as a block of 32 by 1,
// starting at 0, 0.
void Texture2D::SetPixels(Ref<Array<Color>> colors, int32_t miplevel)
{
    const int32_t w = MipSide(get_width(), miplevel);
    const int32_t h = MipSide(get_height(), miplevel);
    SetPixels(0, 0, w, h, colors, miplevel);
}

Ref<Array<Color>> Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                       int32_t miplevel)
{
    // Keep this ahead of the engine call, which creates the array that is returned.
    brenic::ClassOf<Array<Color>>(); // the engine's colour arrays are then made as Array<Color>
    return Ref<Array<Color>>::FromObject(
        PLIMO_ICALL("PlimoEngine.Texture2D::GetPixels(System.Int32,System.Int32,System.Int32,System.Int32,"
                    "System.Int32)",
                    System::Array * (*)(System::Object*, int32_t, int32_t, int32_t, int32_t, int32_t))(
            this, x, y, blockWidth, blockHeight, miplevel));
}

// Both flags are passed on as they are; the overload without arguments asks for updated mipmaps
// and a texture that stays readable.
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    PLIMO_ICALL("PlimoEngine.Texture2D::Apply(System.Boolean,System.Boolean)",
                void (*)(System::Object*, bool, bool))
    (this, updateMipmaps, makeNoLongerReadable);
}

// Replaces the base getter because the engine has a separate size call for render textures, with
// its own signature string.
int32_t RenderTexture::get_width()
{
    return Internal_GetWidth(Ref<RenderTexture>(this));
}

int32_t RenderTexture::get_height()
{
    return Internal_GetHeight(Ref<RenderTexture>(this));
}

int32_t RenderTexture::Internal_GetWidth(Ref<RenderTexture> mono)
{
    return PLIMO_ICALL("PlimoEngine.RenderTexture::Internal_GetWidth(PlimoEngine.RenderTexture)",
                       int32_t(*)(System::Object*))(mono.Get());
}

int32_t RenderTexture::Internal_GetHeight(Ref<RenderTexture> mono)
{
    return PLIMO_ICALL("PlimoEngine.RenderTexture::Internal_GetHeight(PlimoEngine.RenderTexture)",
                       int32_t(*)(System::Object*))(mono.Get());
}

// The limit is stored once and not refreshed afterwards.
void Graphics::Cctor()
{
    kMaxDrawMeshInstanceCount = Internal_GetMaxDrawMeshInstanceCount();
}

// Static and without arguments on the managed side, so no object pointer is passed.
int32_t Graphics::Internal_GetMaxDrawMeshInstanceCount()
{
    return PLIMO_ICALL("PlimoEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount()", int32_t(*)())();
}

PLIMO_DESCRIBE_ENUM(TextureFormat, kPlimoEngineImage, "PlimoEngine", "TextureFormat")
{
}

PLIMO_DESCRIBE_ENUM(TextureWrapMode, kPlimoEngineImage, "PlimoEngine", "TextureWrapMode")
{
}

PLIMO_DESCRIBE(Texture, kPlimoEngineImage, "PlimoEngine", "Texture")
{
    d.Method("get_width", &Texture::get_width);
    d.Method("get_height", &Texture::get_height);
    d.Method("set_wrapMode", &Texture::set_wrapMode);
    d.Method("Internal_GetWidth", &Texture::Internal_GetWidth);
    d.Method("Internal_GetHeight", &Texture::Internal_GetHeight);
}

// Overloads share one managed name, so each needs a static_cast to pick the C++ member; without it
// the address of an overloaded method is ambiguous. A new overload needs its own line here.
PLIMO_DESCRIBE(Texture2D, kPlimoEngineImage, "PlimoEngine", "Texture2D")
{
    using Colors = Ref<Array<Color>>;
    // Constructors are listed under the runtime's name for them, .ctor, while the C++ method is
    // called Ctor.
    d.Method(".ctor", static_cast<void (Texture2D::*)(int32_t, int32_t)>(&Texture2D::Ctor));
    d.Method(".ctor",
             static_cast<void (Texture2D::*)(int32_t, int32_t, TextureFormat, bool)>(&Texture2D::Ctor));
    d.Method("Internal_Create", &Texture2D::Internal_Create);
    d.Method("SetPixels",
             static_cast<void (Texture2D::*)(int32_t, int32_t, int32_t, int32_t, Colors, int32_t)>(
                 &Texture2D::SetPixels));
    d.Method("SetPixels", static_cast<void (Texture2D::*)(int32_t, int32_t, int32_t, int32_t, Colors)>(
                              &Texture2D::SetPixels));
    d.Method("SetPixels", static_cast<void (Texture2D::*)(Colors, int32_t)>(&Texture2D::SetPixels));
    d.Method("SetPixels", static_cast<void (Texture2D::*)(Colors)>(&Texture2D::SetPixels));
    d.Method("GetPixels", static_cast<Colors (Texture2D::*)(int32_t, int32_t, int32_t, int32_t, int32_t)>(
                              &Texture2D::GetPixels));
    d.Method("GetPixels",
             static_cast<Colors (Texture2D::*)(int32_t, int32_t, int32_t, int32_t)>(&Texture2D::GetPixels));
    d.Method("Apply", static_cast<void (Texture2D::*)(bool, bool)>(&Texture2D::Apply));
    d.Method("Apply", static_cast<void (Texture2D::*)()>(&Texture2D::Apply));
}

PLIMO_DESCRIBE(RenderTexture, kPlimoEngineImage, "PlimoEngine", "RenderTexture")
{
    d.Method("get_width", &RenderTexture::get_width);
    d.Method("get_height", &RenderTexture::get_height);
    d.Method("Internal_GetWidth", &RenderTexture::Internal_GetWidth);
    d.Method("Internal_GetHeight", &RenderTexture::Internal_GetHeight);
}

PLIMO_DESCRIBE(PlimoEngine::CustomRenderTexture, kPlimoEngineImage, "PlimoEngine", "CustomRenderTexture")
{
}

PLIMO_DESCRIBE_VALUE_TYPE(PlimoEngine::CustomRenderTextureUpdateZone, kPlimoEngineImage, "PlimoEngine",
                          "CustomRenderTextureUpdateZone")
{
}

PLIMO_DESCRIBE(PlimoEngine::ProceduralPropertyDescription, kPlimoEngineImage, "PlimoEngine",
               "ProceduralPropertyDescription")
{
}

PLIMO_DESCRIBE(Graphics, kPlimoEngineImage, "PlimoEngine", "Graphics")
{
    // Registered by address, so the runtime and C++ code share the same variable.
    d.StaticField("kMaxDrawMeshInstanceCount", &Graphics::kMaxDrawMeshInstanceCount, brenic::kFieldPublic);
    d.Method("Internal_GetMaxDrawMeshInstanceCount", &Graphics::Internal_GetMaxDrawMeshInstanceCount);
    d.Method("Internal_DrawTexture", &Graphics::Internal_DrawTexture);
}
