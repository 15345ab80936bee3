#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/Colors.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>

// Textures: sizes and wrap mode of every kind, and textures that scripts create and paint pixel by pixel.

namespace PlimoEngine
{
struct Internal_DrawTextureArguments;

// Both passed through to the engine unchanged.
enum class TextureFormat : int32_t
{
    Alpha8 = 1,
    ARGB4444 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
};

enum class TextureWrapMode : int32_t
{
    Repeat = 0,
    Clamp = 1,
};

class Texture : public Object
{
    PLIMO_CLASS(Texture, Object)
public:
    // Render textures answer with their own size.
    virtual int32_t get_width();
    virtual int32_t get_height();
    void set_wrapMode(TextureWrapMode value);

    static int32_t Internal_GetWidth(brenic::Ref<Texture> t);
    static int32_t Internal_GetHeight(brenic::Ref<Texture> t);
};

class Texture2D : public Texture
{
    PLIMO_CLASS(Texture2D, Texture)
public:
    // RGBA32 with mipmaps.
    void Ctor(int32_t width, int32_t height);
    void Ctor(int32_t width, int32_t height, TextureFormat format, bool mipmap);
    static brenic::Ref<Texture2D> New(int32_t width, int32_t height);
    static brenic::Ref<Texture2D> New(int32_t width, int32_t height, TextureFormat format, bool mipmap);
    // PlimoException when the engine refuses the parameters.
    static void Internal_Create(brenic::Ref<Texture2D> mono, int32_t width, int32_t height,
                                TextureFormat format, bool mipmap, bool linear, void* nativeTex);

    // Unreadable textures raise PlimoException.
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                   brenic::Ref<brenic::Array<Color>> colors, int32_t miplevel);
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                   brenic::Ref<brenic::Array<Color>> colors)
    {
        SetPixels(x, y, blockWidth, blockHeight, colors, 0);
    }
    // The whole mip level, its size from width and height.
    void SetPixels(brenic::Ref<brenic::Array<Color>> colors, int32_t miplevel);
    void SetPixels(brenic::Ref<brenic::Array<Color>> colors) { SetPixels(colors, 0); }
    // Null when the block's pixel count does not fit 32 bits.
    brenic::Ref<brenic::Array<Color>> GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                                int32_t miplevel);
    brenic::Ref<brenic::Array<Color>> GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
    {
        return GetPixels(x, y, blockWidth, blockHeight, 0);
    }
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void Apply() { Apply(true, false); }
};

class RenderTexture : public Texture
{
    PLIMO_CLASS(RenderTexture, Texture)
public:
    int32_t get_width() override;
    int32_t get_height() override;

    static int32_t Internal_GetWidth(brenic::Ref<RenderTexture> mono);
    static int32_t Internal_GetHeight(brenic::Ref<RenderTexture> mono);
};

class CustomRenderTexture : public RenderTexture
{
    PLIMO_CLASS(CustomRenderTexture, RenderTexture)
};

struct CustomRenderTextureUpdateZone
{
    PLIMO_VALUE_TYPE(CustomRenderTextureUpdateZone)
};

class ProceduralPropertyDescription : public System::Object
{
    PLIMO_CLASS(ProceduralPropertyDescription, System::Object)
};

// Immediate drawing; here only the instancing limit, read once from the engine.
class Graphics : public System::Object
{
    PLIMO_CLASS(Graphics, System::Object)
public:
    static void Cctor();
    static int32_t Internal_GetMaxDrawMeshInstanceCount();
    static void Internal_DrawTexture(Internal_DrawTextureArguments& args);

    static int32_t kMaxDrawMeshInstanceCount;
};
} // namespace PlimoEngine
PLIMO_DECLARE_ENUM(PlimoEngine::TextureFormat)
PLIMO_DECLARE_ENUM(PlimoEngine::TextureWrapMode)
