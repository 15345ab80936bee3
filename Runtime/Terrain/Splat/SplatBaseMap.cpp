/*
 * Builds a terrain's colour base map and its smaller metallic or specular companion from the splat
 * layers and alphamaps. Generation can run on the loading thread, where it stops after filling
 * pixels and mips; the main thread then calls PrepareBaseMap, which registers and uploads the
 * result. An instance ID of 0 marks a texture still waiting for that step. The colour space used
 * is remembered in m_ColorSpace, so GetBaseMap can tell when the map has to be generated again.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Terrain/Data/SplatDatabase.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Splat/BaseMapBlending.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace
{
const uint32_t kBaseMapHideFlags = 61;
// These two share a value but belong to different scales: the first is compared with the active
// colour space, the second with a texture's stored colour space.
const int32_t kBaseMapLinearSpace = 1;
const int32_t kBaseMapSRGBTexture = 1;

// Changes only the settings; FinishBaseMap applies them later on the main thread.
void SetClamp(Texture2D& texture)
{
    GLTextureSettings& settings = texture.GetSettings();
    settings.m_WrapU = kTexWrapClamp;
    settings.m_WrapV = kTexWrapClamp;
    settings.m_WrapW = kTexWrapClamp;
}

ColorRGBA8 ToColor8(float r, float g, float b, float a)
{
    // Clamps first because converting an out-of-range float to uint8_t is undefined, then rounds
    // to nearest: 0.5 becomes 128.
    auto channel = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return ColorRGBA8(channel(r), channel(g), channel(b), channel(a));
}

int32_t OwnerID(const TerrainData* owner)
{
    return owner != nullptr ? owner->GetInstanceID() : 0;
}

// Reads the chosen mip of a layer texture into the sampler; unreadable pixels stay zero.
void ReadLayerPixels(Texture2D& texture, const SplatPrototype& splat, int32_t resolution, float tilesX,
                     float tilesZ, bool forceSmoothness, int32_t owner, BaseMapLayerSampler& sampler)
{
    const int32_t mip = ChooseBaseMapMip(texture.GetDataWidth(), texture.GetDataHeight(),
                                         texture.GetMipCount(), resolution, tilesX, tilesZ);
    const int32_t block = GetTextureFormatBlockSize(texture.GetTextureFormat());
    // Small mips are read at no less than the format's block size: with a block of 4, a mip 2
    // texels wide is read as 4 wide. The pixel count and the sampler's steps both follow from
    // these sizes.
    sampler.width = std::max(block, std::max(1, texture.GetDataWidth() >> mip));
    sampler.height = std::max(block, std::max(1, texture.GetDataHeight() >> mip));
    const size_t count = size_t(sampler.width) * size_t(sampler.height);
    sampler.pixels.resize_initialized(count, ColorRGBA8(0, 0, 0, 0));
    if (!texture.GetPixels32(mip, sampler.pixels.data(), int64_t(count)))
    {
        // Clears whatever a failed read may have written, so the layer does not blend partial
        // data.
        std::fill(sampler.pixels.begin(), sampler.pixels.end(), ColorRGBA8(0, 0, 0, 0));
        LogReport(kLogModeError, owner, "Failed to get pixels of splat texture");
    }
    // A format without alpha has no smoothness of its own, so the layer's single value fills the
    // channel. It truncates, so 0.5 becomes 127.
    if (forceSmoothness && !HasAlphaTextureFormat(texture.GetTextureFormat()))
    {
        const uint8_t alpha = uint8_t(std::clamp(splat.smoothness, 0.0f, 1.0f) * 255.0f);
        for (ColorRGBA8& pixel : sampler.pixels)
            pixel.a = alpha;
    }
    // Has to follow the size assignments above, since steps, masks and starts are computed from
    // the sampler's width and height.
    SetupBaseMapSampler(sampler, resolution, tilesX, tilesZ, splat.tileSize, splat.tileOffset);
}
} // namespace

// Returns null for an empty reference. The threaded lookup finds only objects already registered
// in memory, so callers on the loading thread must expect null for a texture that is not loaded
// yet.
Texture2D* SplatDatabase::ResolveTexture(const PPtr<Texture2D>& texture, bool threaded) const
{
    const int32_t id = texture.GetInstanceID();
    if (id == 0)
        return nullptr;
    Object* object = threaded ? Object::FindInstanceIDInMapThreadSafe(id) : Object::IDToPointer(id);
    return ObjectCast<Texture2D>(object);
}

void SplatDatabase::ClampResolutions()
{
    const int32_t alphamap =
        std::clamp(m_AlphamapResolution, int32_t(TerrainData::kMinimumAlphamapResolution),
                   int32_t(TerrainData::kMaximumAlphamapResolution));
    const int32_t baseMap = std::clamp(m_BaseMapResolution, int32_t(TerrainData::kMinimumBaseMapResolution),
                                       int32_t(TerrainData::kMaximumBaseMapResolution));
    if (alphamap == m_AlphamapResolution && baseMap == m_BaseMapResolution)
        return;
    // Logged before the assignments below, because the message prints the old values next to the
    // new ones.
    LogReport(kLogModeError, OwnerID(m_Owner),
              "Terrain data '%s' has alphamap resolution %d and base map resolution %d; %d and %d are used.",
              m_Owner != nullptr ? m_Owner->GetName() : "", int(m_AlphamapResolution),
              int(m_BaseMapResolution), int(alphamap), int(baseMap));
    m_AlphamapResolution = alphamap;
    m_BaseMapResolution = baseMap;
}

// Gets the texture ready to take pixels at this resolution. One that already matches in size,
// format and mips is reused as it is; otherwise the same object is initialised again, so pointers
// to it stay valid. The object stays in the caller's member even when InitTexture fails.
bool SplatDatabase::PrepareBaseMapTexture(Texture2D*& texture, int32_t resolution, bool threaded)
{
    if (texture == nullptr)
    {
        if (threaded)
        {
            // The instance ID is given on the main thread, when the texture is finished.
            texture = static_cast<Texture2D*>(
                Texture2D::GetClassTypeRecord()->factory(kMemTerrain, kCreateObjectFromNonMainThread));
            if (texture != nullptr)
                texture->ResetDefaults();
        }
        else
        {
            texture = Texture2D::CreateFromCode(kMemTerrain);
            if (texture != nullptr)
                texture->SetHideFlags(kBaseMapHideFlags);
        }
        if (texture == nullptr)
            return false;
    }
    else if (texture->GetDataWidth() == resolution && texture->GetDataHeight() == resolution &&
             texture->GetTextureFormat() == kTexFormatRGBA32 && texture->HasMipMap())
        return true;
    return texture->InitTexture(resolution, resolution, kTexFormatRGBA32, kTextureOptionMipMaps);
}

// Prepares both textures, samples the layers, reads the weights, blends and rebuilds the mips. The
// early returns leave m_ColorSpace and m_BaseMapDirty as they were, so a failed run is not
// recorded as done.
void SplatDatabase::GenerateBaseMap(bool threaded)
{
    const int32_t owner = OwnerID(m_Owner);
    const int32_t layerCount = int32_t(m_Splats.size());
    if (threaded)
    {
        // The loading thread never loads: without every texture in memory the main thread makes it.
        for (const SplatPrototype& splat : m_Splats)
            if (splat.texture.GetInstanceID() != 0 && ResolveTexture(splat.texture, true) == nullptr)
                return;
        // Stricter than the layer check: an empty alphamap reference also stops the threaded run,
        // while a layer with no texture set is let through and drawn white. EnsureAlphamapTextures
        // can fill the empty slot on the main thread.
        for (const PPtr<Texture2D>& alpha : m_AlphaTextures)
            if (ResolveTexture(alpha, true) == nullptr)
                return;
    }
    const int32_t resolution = m_BaseMapResolution;
    const int32_t alphamapResolution = m_AlphamapResolution;
    // A 1024 base map with a 512 alphamap gets a metallic map of min(512, 256) = 256.
    const int32_t metallicResolution = std::min(alphamapResolution, resolution / 4);
    if (!PrepareBaseMapTexture(m_BaseMap, resolution, threaded) ||
        !PrepareBaseMapTexture(m_BaseMapMetallic, metallicResolution, threaded))
    {
        LogReport(kLogModeError, owner, "Unable to create base map");
        return;
    }

    Vector2f size(0, 0);
    if (m_Owner != nullptr)
    {
        const Heightmap& heightmap = m_Owner->GetHeightmap();
        // N height samples span N - 1 cells, so 513 samples at a scale of 2 make 1024 units. The
        // vector's y holds the extent along z.
        size = Vector2f(heightmap.GetScale().x * float(heightmap.GetWidth() - 1),
                        heightmap.GetScale().z * float(heightmap.GetHeight() - 1));
    }
    dynamic_array<BaseMapLayerSampler> layers(size_t(layerCount), kMemTempAlloc);
    bool anySRGB = false;
    for (int32_t k = 0; k < layerCount; ++k)
    {
        const SplatPrototype& splat = m_Splats[size_t(k)];
        BaseMapLayerSampler& sampler = layers[size_t(k)];
        Texture2D* texture = ResolveTexture(splat.texture, threaded);
        if (texture == nullptr)
        {
            LogReport(kLogModeError, owner, "TerrainData is missing splat texture %d.", int(k));
            // The sampler's defaults, size 1 x 1 with zero steps, make every lookup hit this one
            // white pixel.
            sampler.pixels.resize_initialized(1, ColorRGBA8(255, 255, 255, 255));
            continue;
        }
        ReadLayerPixels(*texture, splat, resolution, BaseMapTileCount(size.x, splat.tileSize.x),
                        BaseMapTileCount(size.y, splat.tileSize.y), m_MaterialRequiresSmoothness, owner,
                        sampler);
        anySRGB = anySRGB || texture->GetStoredColorSpace() == kBaseMapSRGBTexture;
    }

    const int32_t activeColorSpace = GetActiveColorSpace();
    const int32_t baseMapColorSpace = anySRGB ? kBaseMapSRGBTexture : 0;
    // Settled before any pixels are set, because the texture may be initialised again here.
    if (m_BaseMap->GetStoredColorSpace() != baseMapColorSpace)
    {
        m_BaseMap->SetStoredColorSpaceNoApply(baseMapColorSpace);
        if (activeColorSpace == kBaseMapLinearSpace &&
            !m_BaseMap->InitTexture(resolution, resolution, kTexFormatRGBA32, kTextureOptionMipMaps))
        {
            LogReport(kLogModeError, owner, "Unable to create base map");
            return;
        }
    }
    // Without linear rendering or an sRGB layer, the stored bytes are blended directly.
    const bool linearBlend = activeColorSpace == kBaseMapLinearSpace && anySRGB && layerCount >= 1;

    dynamic_array<uint8_t> weights(kMemTempAlloc);
    ReadAlphamaps(threaded, weights);
    // The alphamap resolution may have followed the first alphamap's size.
    const int32_t weightResolution = m_AlphamapResolution;

    dynamic_array<ColorRGBA8> pixels(size_t(resolution) * size_t(resolution), kMemTempAlloc);
    if (layerCount == 0)
        std::fill(pixels.begin(), pixels.end(), ColorRGBA8(255, 255, 255, 255));
    else if (linearBlend)
        BlendBaseMapLinear(layers.data(), layerCount, weights.data(), weightResolution, resolution,
                           pixels.data());
    else
        BlendBaseMap8Bit(layers.data(), layerCount, weights.data(), weightResolution, resolution,
                         pixels.data());
    m_BaseMap->SetPixels32(0, pixels.data(), int64_t(pixels.size()));

    dynamic_array<ColorRGBA8> colors(size_t(layerCount), kMemTempAlloc);
    for (int32_t k = 0; k < layerCount; ++k)
    {
        const Vector4f& value = m_Splats[size_t(k)].specularMetallic;
        // Metallic materials take w as a grey level, while the others take x, y and z as a
        // specular colour.
        colors[size_t(k)] = m_MaterialRequiresMetallic ? ToColor8(value.w, value.w, value.w, 1)
                                                       : ToColor8(value.x, value.y, value.z, value.w);
        colors[size_t(k)].a = 255;
    }
    dynamic_array<ColorRGBA8> metallic(size_t(metallicResolution) * size_t(metallicResolution),
                                       kMemTempAlloc);
    // Reads weights at the alphamap's resolution but writes at the size chosen before the
    // alphamaps were read, which is the size the texture was created with.
    BlendBaseMapColors(colors.data(), layerCount, weights.data(), weightResolution, metallicResolution,
                       metallic.data());
    m_BaseMapMetallic->SetPixels32(0, metallic.data(), int64_t(metallic.size()));

    for (Texture2D* texture : {m_BaseMap, m_BaseMapMetallic})
    {
        SetClamp(*texture);
        // Has to come after SetPixels32, which wrote only mip 0.
        texture->RebuildMipMap();
    }
    if (!threaded)
        FinishBaseMap();
    // Reached only when both maps have been filled. GetBaseMap compares this value with the active
    // colour space, so after a failed run for a new space it tries again on the next call.
    m_ColorSpace = activeColorSpace;
    m_BaseMapDirty = false;
}

// Regenerates on the main thread after a colour space change. A map from the loading thread that
// has not been finished is withheld as null.
Texture2D* SplatDatabase::GetBaseMap()
{
    if (m_ColorSpace != GetActiveColorSpace())
        GenerateBaseMap(false);
    return m_BaseMap != nullptr && m_BaseMap->GetInstanceID() != 0 ? m_BaseMap : nullptr;
}

// The main-thread half of generation. Textures that already have an ID skip registration but are
// still applied and uploaded, so it serves both new and regenerated maps.
void SplatDatabase::FinishBaseMap()
{
    for (Texture2D* texture : {m_BaseMap, m_BaseMapMetallic})
    {
        if (texture == nullptr)
            continue;
        if (texture->GetInstanceID() == 0)
        {
            Object::AllocateAndRegisterInstanceID(texture);
            texture->SetHideFlags(kBaseMapHideFlags);
        }
        texture->ApplySettings();
        texture->UploadTexture(false);
    }
}

void SplatDatabase::PrepareBaseMap()
{
    // Runs first because generating reads the alphamaps, and a missing one would leave its layers
    // without weight.
    EnsureAlphamapTextures();
    // A map that exists with ID 0 came from the loading thread and only needs finishing. With no
    // map, or one already registered, the pixels are generated anew.
    if (m_BaseMap == nullptr || m_BaseMap->GetInstanceID() != 0)
        GenerateBaseMap(false);
    else
        FinishBaseMap();
}
