/*
 * Builds the engine's small constant and lookup textures on the CPU, uploads them and keeps them
 * in one file-wide state object. Generation runs once: it creates the textures, records a default
 * texture id and TexEnv per dimension, registers the id query and then fills the device's built-in
 * slots. The fill functions compute one pixel each and are passed as plain function pointers to a
 * shared creation routine. The getters read the state object, so they give null or 0 before
 * generation and after cleanup. Cleanup destroys the textures and resets the state, after which
 * generation can run again.
 */
#include "Runtime/Textures/Builtin/BuiltinTextures.h"

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuPrograms/DefaultTextures.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Images/ImageReference.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Cubemap/CubemapArray.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Volume/Texture2DArray.h"
#include "Runtime/Textures/Volume/Texture3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// CreateTexture uses this value; the cubes, dither masks and default volumes and arrays use the
// next one. The two differ only in bit 64 (125 = 64 + 61).
const uint32_t kCommonHideFlags = 125;
const uint32_t kDefaultsHideFlags = 61;
// Sizes both per-dimension tables and bounds the lookups into them. The Fresh() list in
// BuiltinState has one entry per dimension, so it has to change together with this number.
const int32_t kDimensionCount = 7;
const int32_t kShaderSlotCount = 21;
const float kTwoPi = 6.2831853071795864f;

// Holds the sole record of the generated textures. Cleanup assigns a fresh object over it, so a
// new field needs a default initializer that means "not generated".
struct BuiltinState
{
    Texture2D* normalMap = nullptr;
    Texture2D* white = nullptr;
    Texture2D* black = nullptr;
    Texture2D* randomRotation = nullptr;
    Texture2D* red = nullptr;
    Texture2D* grey = nullptr;
    Texture2D* grayscaleRamp = nullptr;
    Texture2D* halo = nullptr;
    Texture2D* attenuation = nullptr;
    Cubemap* blackCube = nullptr;
    Texture2D* default2D = nullptr;
    Cubemap* defaultCube = nullptr;
    Texture2D* ditherMask2D = nullptr;
    Texture3D* default3D = nullptr;
    Texture2DArray* default2DArray = nullptr;
    Texture3D* ditherMask3D = nullptr;
    CubemapArray* defaultCubeArray = nullptr;
    Texture2D* nhxRoughness = nullptr;
    // Indexed by texture dimension. An entry stays 0 when no texture was made for that dimension.
    TextureID defaultTextureIDs[kDimensionCount] = {};
    // GetDefaultTexEnv hands out addresses inside this array. The addresses stay the same across
    // cleanup and generation, while the contents change.
    ShaderPropertySheet::TexEnv defaultTexEnvs[kDimensionCount] = {
        ShaderPropertySheet::TexEnv::Fresh(), ShaderPropertySheet::TexEnv::Fresh(),
        ShaderPropertySheet::TexEnv::Fresh(), ShaderPropertySheet::TexEnv::Fresh(),
        ShaderPropertySheet::TexEnv::Fresh(), ShaderPropertySheet::TexEnv::Fresh(),
        ShaderPropertySheet::TexEnv::Fresh()};
    // xorshift-128 state; it persists, so the rotation table depends on the generation order.
    uint32_t randomRotationState[4] = {0, 1, 0x6C078966u, 0x714ACB3Fu};
    bool generated = false;
};

BuiltinState s_State;
// Kept outside BuiltinState, so the curve survives cleanup and the next generation samples it
// again.
LightAttenuationCurve s_AttenuationCurve = nullptr;

typedef BuiltinTexturePixelFunction FillFunction;

// Maps -1..1 to a byte, rounding to nearest: -1 gives 0, 0 gives 128 and 1 gives 255. Input
// outside that range is clamped first.
uint8_t EncodeUnit(float value)
{
    return static_cast<uint8_t>(std::clamp(value * 0.5f + 0.5f, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Advances the generator by one step and returns the newest word. From the start state the first
// word is 0, so t is 0 and the result is 0x714ACB3F ^ (0x714ACB3F >> 19) = 0x714AC516.
uint32_t NextRandom()
{
    uint32_t* state = s_State.randomRotationState;
    const uint32_t t = state[0] ^ (state[0] << 11);
    state[0] = state[1];
    state[1] = state[2];
    state[2] = state[3];
    // The right side still reads the old last word, which the line above has already moved down
    // one place.
    state[3] = state[3] ^ (state[3] >> 19) ^ t ^ (t >> 8);
    return state[3];
}

// The colour is a template argument, so each colour becomes its own function that fits
// FillFunction without extra data. It writes four bytes and therefore needs a four-byte format.
template <uint8_t R, uint8_t G, uint8_t B, uint8_t A>
void FillColor(uint8_t* pixel, int32_t, int32_t, int32_t, int32_t)
{
    pixel[0] = R;
    pixel[1] = G;
    pixel[2] = B;
    pixel[3] = A;
}

void FillRandomRotation(uint8_t* pixel, int32_t, int32_t, int32_t, int32_t)
{
    // The low 23 bits divided by 2^23 give a fraction in 0..1 with 1 excluded, and a float holds
    // 23 bits exactly. The first draw gives 0x4AC516 / 8388608 = 0.584, an angle of about 3.67
    // radians.
    const float angle = static_cast<float>(NextRandom() & 0x7FFFFFu) * (1.0f / 8388608.0f) * kTwoPi;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The channels hold the 2x2 rotation matrix (c, -s, s, c), moved from -1..1 into bytes. For
    // the first angle of 3.67 this writes 17, 192, 63, 17.
    pixel[0] = EncodeUnit(c);
    pixel[1] = EncodeUnit(-s);
    pixel[2] = EncodeUnit(s);
    pixel[3] = EncodeUnit(c);
}

// The column index is the value itself, which covers 0..255 exactly because the ramp is 256 wide.
// A wider texture would wrap around in the cast.
void FillGrayscaleRamp(uint8_t* pixel, int32_t x, int32_t, int32_t, int32_t)
{
    pixel[0] = pixel[1] = pixel[2] = pixel[3] = static_cast<uint8_t>(x);
}

// A radial falloff of one minus squared distance, written as a single byte. The constant 32 is
// half the 64-texel side, so the function is tied to that size. Texel (31, 31) gives 255, and
// corner (0, 0) has a squared distance of about 1.94, which is cut to 1 and gives 0.
void FillHalo(uint8_t* pixel, int32_t x, int32_t y, int32_t, int32_t)
{
    const float u = (static_cast<float>(x) - 32.0f + 0.5f) / 32.0f;
    const float v = (static_cast<float>(y) - 32.0f + 0.5f) / 32.0f;
    pixel[0] = static_cast<uint8_t>((1.0f - std::min(u * u + v * v, 1.0f)) * 255.0f + 0.5f);
}

// Stores a unit value into an Alpha8 or Alpha16 texel.
void StoreUnit(uint8_t* pixel, float value, bool sixteenBit)
{
    // The value has to be within 0..1 already, since the casts below do not clamp. The memcpy
    // writes two bytes without assuming that the pixel pointer is aligned for uint16_t.
    if (sixteenBit)
    {
        const uint16_t texel = static_cast<uint16_t>(value * 65535.0f + 0.5f);
        std::memcpy(pixel, &texel, sizeof(texel));
    }
    else
        pixel[0] = static_cast<uint8_t>(value * 255.0f + 0.5f);
}

template <bool kSixteenBit>
void FillAttenuation(uint8_t* pixel, int32_t x, int32_t, int32_t width, int32_t)
{
    // Texel x samples the curve at x / width, so texel 512 of 1024 samples 0.5. The last texel is
    // forced to 0, and with clamped wrapping, lookups at or past the end of the range read that 0.
    // The curve has to return values in 0..1.
    const float value = x < width - 1 && s_AttenuationCurve != nullptr
                            ? s_AttenuationCurve(static_cast<float>(x) / static_cast<float>(width))
                            : 0.0f;
    StoreUnit(pixel, value, kSixteenBit);
}

// The standard sRGB transfer function: a straight segment near black and a power curve above it,
// with results limited to 0..1. For example 0.5 becomes about 0.735.
float EncodeSRGB(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return 12.92f * value;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.4166667f) - 0.055f;
    return 1.0f;
}

template <bool kSixteenBit>
void FillNHxRoughness(uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The column stores the fourth power of n, which gives more texels to values near 1, where the
    // highlight changes fastest. Column 128 of 256 already stands for n of about 0.84.
    const float n = std::pow(static_cast<float>(x) / static_cast<float>(width - 1), 0.25f);
    // Subtracting half a row keeps r below 1: the last of 64 rows gives 63 / 63.5 = 0.992.
    const float r = static_cast<float>(y) / (static_cast<float>(height) - 0.5f);
    // The logarithm's argument stays between 0.03 and 0.998, so the result is negative and not
    // zero, and the division is defined. Squaring below removes the sign. Row 0 gives a power of
    // about 3 million, the last row about 1.1.
    const float root = 10.0f / std::log2((1.0f - r) * 0.968f + 0.03f);
    const float power = root * root * 0.25f;
    // The factor (power + 2) / 2π is the usual normalization of a Blinn-Phong lobe. For sharp rows
    // at n = 1 the scaled result is far above 1, so the clamp on the next line is what limits it.
    float value = std::pow(n, power) * (power + 2.0f) / kTwoPi / 445.72195f;
    value = EncodeSRGB(std::clamp(value, 0.0f, 1.0f));
    // In the n = 1 column the sharpest rows fade towards 0 instead of staying saturated. With 64
    // rows this touches rows 0 to 3: row 0 becomes 0 and row 1 is scaled by about 0.315. The fade
    // acts on the already encoded value.
    if (x == width - 1 && r <= 0.05f)
        value *= r / 0.05f;
    StoreUnit(pixel, value, kSixteenBit);
}

bool CanSampleAlpha16()
{
    return IsFormatSampleable(GetGraphicsCaps(), GetGraphicsFormatFromTextureFormat(kTexFormatAlpha16, false),
                              kFormatQueryExact);
}

// Sets the three axes to clamp and then applies the settings, so lookups past an edge repeat the
// edge texel instead of wrapping to the opposite side.
void Clamp(Texture& texture)
{
    GLTextureSettings& settings = texture.GetSettings();
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = kTexWrapClamp;
    texture.ApplySettings();
}

// The common path: made from code, filled pixel by pixel on level 0, then uploaded.
Texture2D* CreateTexture(const char* name, int32_t width, int32_t height, TextureFormat format,
                         int32_t colorSpace, bool mipMaps, FillFunction fill)
{
    Texture2D* texture = Texture2D::CreateFromCode();
    texture->SetHideFlags(kCommonHideFlags);
    texture->InitTexture(width, height, format, mipMaps ? kTextureOptionMipMaps : 0, 1, -1);
    texture->SetStoredColorSpaceNoApply(colorSpace);
    texture->SetName(name);
    texture->SetAnisoLevel(0);
    // The pixels are made this texture's own before the data pointer is fetched, because the loop
    // below writes through it.
    texture->UnshareTextureData();
    SharedTextureData* data = texture->GetTextureData();
    // Two-byte pixels step by the pixel size rounded down to even.
    const int32_t stride = std::max(GetBytesFromTextureFormat(format) & ~1, 1);
    // The pointer walks level 0 row after row without padding. Four-byte pixels step by 4,
    // two-byte pixels by 2, and a one-byte pixel rounds down to 0 and is raised to 1.
    uint8_t* pixel = data->GetData();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x, pixel += stride)
            fill(pixel, x, y, width, height);
    // The fill wrote level 0 and nothing else. PlimoRed is the one texture created here with mip
    // maps.
    if (mipMaps)
        texture->ApplyWithMipMaps(false);
    else
        texture->ApplyWithoutMipMaps();
    return texture;
}

Cubemap* CreateCube(const char* name, uint8_t value)
{
    Cubemap* cube = Cubemap::CreateFromCode();
    cube->SetHideFlags(kDefaultsHideFlags);
    cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6, 1);
    cube->SetStoredColorSpaceNoApply(1);
    cube->SetName(name);
    cube->UnshareTextureData();
    // One RGBA32 texel on each of six faces is 24 bytes. Every channel, alpha included, gets the
    // same value.
    std::memset(cube->GetTextureData()->GetData(), value, 4 * 6);
    cube->UploadTexture(false);
    Clamp(*cube);
    return cube;
}

// 16 layers of a 4x4 ordered pattern: layers 0-7 light 0..7 texels, layers 8-15 light 9..16.
void BuildDitherLayers(uint8_t layers[16][16])
{
    static const uint8_t kPattern[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int layer = 0; layer < 16; ++layer)
        for (int i = 0; i < 16; ++i)
        {
            // Layer 3 lights the cells with ranks 0, 1 and 2. Layer 8 lights rank 7 and the eight
            // cells marked 9, which makes 9 texels, and layer 15 lights all 16. No layer has
            // exactly 8 lit.
            const bool lit = layer < 8 ? kPattern[i] < layer : kPattern[i] >= 15 - layer;
            layers[layer][i] = lit ? 255 : 0;
        }
}

// Stacks the 16 layers vertically in a 4x64 texture, so layer n starts at row 4n. The pixels are
// filled but not uploaded here; GenerateBuiltinTextures does that afterwards.
Texture2D* CreateDitherMask2D()
{
    uint8_t layers[16][16];
    BuildDitherLayers(layers);
    Texture2D* mask = Texture2D::CreateFromCode();
    mask->SetHideFlags(kDefaultsHideFlags);
    mask->InitTexture(4, 64, kTexFormatAlpha8, 0, 1, 1);
    mask->SetName("PlimoDitherMask2D");
    // Nearest filtering keeps each sample at 0 or 255; blending would mix neighbouring texels and,
    // at the 4-row borders, neighbouring layers.
    mask->GetSettings().m_FilterMode = kTexFilterNearest;
    mask->GetSettings().m_Aniso = 0;
    mask->ApplySettings();
    mask->UnshareTextureData();
    std::memcpy(mask->GetTextureData()->GetData(), layers, sizeof(layers));
    return mask;
}

// The 16 layers as slices of a 4x4x16 volume, on a device with volumes.
Texture3D* CreateDitherMask3D()
{
    // The null result is expected by the users of the state: the slot table then carries texture
    // id 0 and cleanup skips the entry.
    if (!GetGraphicsCaps().has3DTextures)
        return nullptr;
    uint8_t layers[16][16];
    BuildDitherLayers(layers);
    Texture3D* mask = Texture3D::CreateFromCode();
    mask->SetHideFlags(kDefaultsHideFlags);
    mask->InitTexture(4, 4, 16, kTexFormatAlpha8, false);
    mask->SetName("PlimoDitherMask3D");
    mask->GetSettings().m_FilterMode = kTexFilterNearest;
    mask->GetSettings().m_Aniso = 0;
    mask->ApplySettings();
    std::memcpy(mask->GetPixelData(), layers, sizeof(layers));
    mask->Upload();
    return mask;
}

// Writes exactly one RGBA32 texel, so a caller with several faces has to call it once for each.
void ClearToDefaultGrey(uint8_t* pixel)
{
    ImageReference image(1, 1, 4, kTexFormatRGBA32, pixel);
    image.ClearImage(ColorRGBA8(128, 128, 128, 128), 3);
}

uint32_t QueryDefaultTextureID(int dimension)
{
    return static_cast<uint32_t>(GetDefaultTextureID(dimension));
}
} // namespace

// Takes effect at the next generation. Setting a curve after the textures exist does not rebuild
// the attenuation table.
void SetLightAttenuationCurve(LightAttenuationCurve curve)
{
    s_AttenuationCurve = curve;
}

void GenerateBuiltinTextures()
{
    // Repeated calls do nothing until CleanupBuiltinTextures clears the flag.
    if (s_State.generated)
        return;
    s_State.generated = true;
    BuiltinState& s = s_State;
    // One decision drives both the texture format and the fill variant chosen below. They have to
    // agree, because the 16-bit variants write two bytes per texel.
    const bool alpha16 = CanSampleAlpha16();
    const TextureFormat lookupFormat = alpha16 ? kTexFormatAlpha16 : kTexFormatAlpha8;

    // The normal map and the lookup tables are stored with colour space 0, while the plain colours
    // and the default textures pass 1.
    s.normalMap =
        CreateTexture("PlimoNormalMap", 4, 4, kTexFormatRGBA32, 0, false, &FillColor<127, 127, 255, 127>);
    s.white = CreateTexture("PlimoWhite", 4, 4, kTexFormatRGBA32, 1, false, &FillColor<255, 255, 255, 255>);
    s.black = CreateTexture("PlimoBlack", 4, 4, kTexFormatRGBA32, 1, false, &FillColor<0, 0, 0, 0>);
    s.randomRotation =
        CreateTexture("PlimoRandomRotation", 16, 16, kTexFormatRGBA32, 0, false, &FillRandomRotation);
    s.red = CreateTexture("PlimoRed", 4, 4, kTexFormatRGBA32, 1, true, &FillColor<255, 0, 0, 0>);
    s.grey = CreateTexture("PlimoGrey", 4, 4, kTexFormatRGBA32, 1, false, &FillColor<127, 127, 127, 127>);
    s.grayscaleRamp =
        CreateTexture("PlimoGrayscaleRamp", 256, 2, kTexFormatRGBA32, 0, false, &FillGrayscaleRamp);
    Clamp(*s.grayscaleRamp);
    s.halo = CreateTexture("PlimoHalo", 64, 64, kTexFormatAlpha8, 0, false, &FillHalo);
    Clamp(*s.halo);
    s.attenuation = CreateTexture("PlimoAttenuation", 1024, 1, lookupFormat, 0, false,
                                  alpha16 ? &FillAttenuation<true> : &FillAttenuation<false>);
    Clamp(*s.attenuation);

    s.blackCube = CreateCube("PlimoBlackCube", 0);
    s.default2D =
        CreateTexture("PlimoDefault2D", 16, 16, kTexFormatRGBA32, 1, false, &FillColor<128, 128, 128, 128>);
    s.defaultTextureIDs[kTexDim2D] = s.default2D->GetTextureID();
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.has3DTextures)
    {
        s.default3D = Texture3D::CreateFromCode();
        s.default3D->SetHideFlags(kDefaultsHideFlags);
        s.default3D->InitTexture(1, 1, 1, kTexFormatRGBA32, false);
        s.default3D->SetStoredColorSpaceNoApply(1);
        s.default3D->SetName("PlimoDefault3D");
        ClearToDefaultGrey(s.default3D->GetPixelData());
        s.default3D->Upload();
        s.defaultTextureIDs[kTexDim3D] = s.default3D->GetTextureID();
    }
    if ((caps.shaderCapsFlags & kShaderCapsTextureArrays) != 0)
    {
        s.default2DArray = Texture2DArray::CreateFromCode();
        s.default2DArray->SetHideFlags(kDefaultsHideFlags);
        s.default2DArray->InitTexture(1, 1, 1, kTexFormatRGBA32, false);
        s.default2DArray->SetStoredColorSpaceNoApply(1);
        s.default2DArray->SetName("PlimoDefault2DArray");
        ClearToDefaultGrey(s.default2DArray->GetPixelData());
        s.default2DArray->Upload();
        s.defaultTextureIDs[kTexDim2DArray] = s.default2DArray->GetTextureID();
    }
    // Cube arrays are made by code only; where the class is not registered that dimension keeps id 0.
    if ((caps.shaderCapsFlags & kShaderCapsCubeArrays) != 0 &&
        CubemapArray::GetClassTypeRecord()->IsRegistered())
    {
        s.defaultCubeArray = CubemapArray::CreateFromCode();
        s.defaultCubeArray->SetHideFlags(kDefaultsHideFlags);
        s.defaultCubeArray->InitTexture(1, 1, 1, kTexFormatRGBA32, false);
        s.defaultCubeArray->SetStoredColorSpaceNoApply(1);
        s.defaultCubeArray->SetName("PlimoDefaultCubeArray");
        // The six faces lie one after another, four bytes each, so face 5 starts at byte 20.
        for (int face = 0; face < 6; ++face)
            ClearToDefaultGrey(s.defaultCubeArray->GetPixelData() + 4 * face);
        s.defaultCubeArray->UploadTexture();
        s.defaultTextureIDs[kTexDimCubeArray] = s.defaultCubeArray->GetTextureID();
    }
    s.defaultCube = CreateCube("PlimoDefaultCube", 128);
    s.defaultTextureIDs[kTexDimCUBE] = s.defaultCube->GetTextureID();

    const int32_t texEnvName = FastPropertyName::IDFromString("default TexEnvs");
    // A dimension for which no texture was made gets an entry with id 0.
    for (int32_t dimension = 0; dimension < kDimensionCount; ++dimension)
        s.defaultTexEnvs[dimension].Assign(static_cast<int32_t>(s.defaultTextureIDs[dimension]), dimension, 0,
                                           texEnvName);

    s.ditherMask3D = CreateDitherMask3D();
    s.ditherMask2D = CreateDitherMask2D();
    // Uploads the pixels that CreateDitherMask2D left on the CPU side.
    s.ditherMask2D->ApplyWithMipMaps(false);

    s.nhxRoughness = CreateTexture("PlimoNHxRoughness", 256, 64, lookupFormat, 0, false,
                                   alpha16 ? &FillNHxRoughness<true> : &FillNHxRoughness<false>);
    Clamp(*s.nhxRoughness);

    // A property that accepts any dimension falls back to the 2D default.
    s.defaultTextureIDs[kTexDimAny] = s.defaultTextureIDs[kTexDim2D];
    SetDefaultTextureIdQuery(&QueryDefaultTextureID);
    // Comes last because the slot table reads the pointers stored above, the dither masks and the
    // roughness table included.
    SetBuiltinShaderTextures();
}

void SetBuiltinShaderTextures()
{
    // Without a device there is nothing to write. The function can be called again later, since it
    // just reads the finished state.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const BuiltinState& s = s_State;
    // The position in this list is the slot number, so reordering it changes which texture a slot
    // receives. The dither volume is at 16 and the 2D mask at 17.
    const Texture* const slots[kShaderSlotCount] = {
        s.white,          s.black,        s.red,       s.grey,  s.grey,         s.grayscaleRamp,
        s.grayscaleRamp,  s.normalMap,    s.blackCube, s.black, s.black,        s.black,
        s.white,          s.black,        s.black,     s.black, s.ditherMask3D, s.ditherMask2D,
        s.randomRotation, s.nhxRoughness, s.blackCube};
    for (int32_t slot = 0; slot < kShaderSlotCount; ++slot)
    {
        // Zero-initialized, so a slot whose texture is null is still written, with texture id 0
        // and its own tag.
        BuiltinTextureValue value{};
        if (const Texture* texture = slots[slot])
        {
            value.textureID = texture->GetTextureID();
            value.words[0] = texture->GetDimension();
        }
        value.words[1] = static_cast<int32_t>(kBuiltinTexTag + static_cast<uint32_t>(slot));
        device->SetBuiltinTexture(slot, value);
    }
}

Texture2D* GetWhiteTexture()
{
    return s_State.white;
}

Texture2D* GetBlackTexture()
{
    return s_State.black;
}

Texture2D* GetAttenuationTexture()
{
    return s_State.attenuation;
}

Texture2D* GetHaloTexture()
{
    return s_State.halo;
}

Cubemap* GetBlackCubeTexture()
{
    return s_State.blackCube;
}

TextureID GetBlackTextureID()
{
    return s_State.black != nullptr ? s_State.black->GetTextureID() : 0;
}

TextureID GetBlackCubeTextureID()
{
    return s_State.blackCube != nullptr ? s_State.blackCube->GetTextureID() : 0;
}

TextureID GetDefaultTextureID(int dimension)
{
    return dimension >= 0 && dimension < kDimensionCount ? s_State.defaultTextureIDs[dimension] : 0;
}

const ShaderPropertySheet::TexEnv* GetDefaultTexEnv(int dimension)
{
    // The returned pointer refers to the state object itself and must not be freed.
    return dimension >= 0 && dimension < kDimensionCount ? &s_State.defaultTexEnvs[dimension] : nullptr;
}

// Searches the 2D textures and the two cubes by exact name; the volumes and arrays are not in the
// list. The name must not be null, because it goes straight to strcmp.
Texture2D* GetBuiltinTexture2D(const char* name)
{
    const BuiltinState& s = s_State;
    Texture2D* const all[] = {s.normalMap, s.white,         s.black,        s.randomRotation, s.red,
                              s.grey,      s.grayscaleRamp, s.halo,         s.attenuation,    s.blackCube,
                              s.default2D, s.defaultCube,   s.ditherMask2D, s.nhxRoughness};
    for (Texture2D* texture : all)
        if (texture != nullptr && std::strcmp(texture->GetName(), name) == 0)
            return texture;
    return nullptr;
}

// Between them the two lists name every texture pointer in BuiltinState. A newly added texture has
// to join one of them, or the reset at the end drops its last reference without destroying it.
void CleanupBuiltinTextures()
{
    Texture2D* const all[] = {s_State.normalMap,      s_State.white,       s_State.black,
                              s_State.randomRotation, s_State.red,         s_State.grey,
                              s_State.grayscaleRamp,  s_State.halo,        s_State.attenuation,
                              s_State.blackCube,      s_State.default2D,   s_State.defaultCube,
                              s_State.ditherMask2D,   s_State.nhxRoughness};
    for (Texture2D* texture : all)
        if (texture != nullptr)
            Object::DestroyAndFree(texture);
    Texture* const volumes[] = {s_State.default3D, s_State.default2DArray, s_State.ditherMask3D,
                                s_State.defaultCubeArray};
    for (Texture* texture : volumes)
        if (texture != nullptr)
            Object::DestroyAndFree(texture);
    SetDefaultTextureIdQuery(nullptr);
    // Also clears the generated flag and restarts the random sequence, so the next generation
    // produces the same rotation table.
    s_State = BuiltinState();
}

// The result is not recorded in the state object, so CleanupBuiltinTextures does not destroy it
// and the caller has to keep track of it. The fill function must write no more bytes than one
// pixel of the format holds.
Texture2D* CreateBuiltinTexture(const char* name, int32_t width, int32_t height, TextureFormat format,
                                BuiltinTexturePixelFunction fill)
{
    return CreateTexture(name, width, height, format, 0, false, fill);
}
