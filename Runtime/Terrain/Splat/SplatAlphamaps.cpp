/*
 * Turns the alphamap textures into one interleaved weight array for the base-map blend, and fills
 * alphamap slots whose texture cannot be resolved. Each texture carries four layers, so layer k
 * sits in texture k / 4, channel k % 4. Reading can change m_AlphamapResolution, so code that
 * indexes the weights must take the resolution after the read.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Terrain/Data/SplatDatabase.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cstdio>

void SplatDatabase::ReadAlphamaps(bool threaded, dynamic_array<uint8_t>& weights)
{
    const int32_t owner = m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
    const int32_t layerCount = int32_t(m_Splats.size());
    const int32_t alphaCount = int32_t(m_AlphaTextures.size());
    dynamic_array<Texture2D*> textures(size_t(alphaCount), kMemTempAlloc);
    // The size has to be settled over all textures before any weights are laid out. Texture 0
    // comes first and may change the resolution, so later ones are compared with the value it
    // leaves.
    for (int32_t i = 0; i < alphaCount; ++i)
    {
        Texture2D* texture = ResolveTexture(m_AlphaTextures[size_t(i)], threaded);
        textures[size_t(i)] = texture;
        if (texture == nullptr)
        {
            LogReport(kLogModeError, owner, "splatdatabase alphamap %d is null", int(i));
            continue;
        }
        const int32_t width = texture->GetDataWidth();
        if (width < 1 || width == m_AlphamapResolution)
            continue;
        if (i > 0)
            LogReport(kLogModeError, owner,
                      "splatdatabase alphamap %d texture size doesn't match to other alphamap textures.",
                      int(i));
        else
        {
            LogReport(
                kLogModeWarning, owner,
                "splatdatabase alphamap %d texture size doesn't match alphamap resolution setting: please "
                "resave the terrain asset.",
                int(i));
            // An image larger than the engine allows is refused below instead of followed.
            if (width <= TerrainData::kMaximumAlphamapResolution)
                m_AlphamapResolution = width;
        }
    }

    const int32_t resolution = m_AlphamapResolution;
    const size_t texels = size_t(resolution) * size_t(resolution);
    weights.clear();
    // Starting from zero means that layers of a null or unreadable texture simply contribute
    // nothing.
    weights.resize_initialized(texels * size_t(layerCount), 0);
    dynamic_array<ColorRGBA8> pixels(kMemTempAlloc);
    for (int32_t i = 0; i < alphaCount; ++i)
    {
        // The last texture may be partly used: with 6 layers, texture 1 supplies min(4, 6 - 4) = 2
        // channels. Textures beyond the layer count are not read.
        const int32_t channels = std::min(4, layerCount - 4 * i);
        if (channels <= 0)
            break;
        Texture2D* texture = textures[size_t(i)];
        bool read = false;
        // The first loop compares widths only, so a texture that is not square is turned away
        // here.
        if (texture != nullptr && texture->GetDataWidth() == resolution &&
            texture->GetDataHeight() == resolution)
        {
            pixels.resize_uninitialized(texels);
            read = texture->GetPixels32(0, pixels.data(), int64_t(texels));
        }
        if (!read)
        {
            LogReport(kLogModeError, owner, "splatdatabase alphamap %d is invalid", int(i));
            continue;
        }
        for (size_t t = 0; t < texels; ++t)
        {
            const uint8_t values[4] = {pixels[t].r, pixels[t].g, pixels[t].b, pixels[t].a};
            // With 6 layers, texel 10 of texture 1 starts at index 10 * 6 + 4 = 64.
            for (int32_t n = 0; n < channels; ++n)
                weights[t * size_t(layerCount) + size_t(4 * i + n)] = values[n];
        }
    }
}

Texture2D* SplatDatabase::CreateAlphamapTexture(const ColorRGBA8& color)
{
    Texture2D* texture = Texture2D::CreateFromCode(kMemTerrain);
    if (texture == nullptr)
        return nullptr;
    const int32_t resolution = m_AlphamapResolution;
    if (!texture->InitTexture(resolution, resolution, kTexFormatARGB32, kTextureOptionMipMaps))
    {
        Object::DestroyAndFree(texture);
        return nullptr;
    }
    GLTextureSettings& settings = texture->GetSettings();
    // Clamping keeps filtering at the terrain's border from blending in weights of the opposite
    // edge.
    settings.m_WrapU = kTexWrapClamp;
    settings.m_WrapV = kTexWrapClamp;
    settings.m_WrapW = kTexWrapClamp;
    dynamic_array<ColorRGBA8> pixels(size_t(resolution) * size_t(resolution), color, kMemTempAlloc);
    // Only mip 0 is written, so the mips are rebuilt from it before the upload.
    texture->SetPixels32(0, pixels.data(), int64_t(pixels.size()));
    texture->RebuildMipMap();
    char name[32];
    std::snprintf(name, sizeof(name), "SplatAlpha %u", unsigned(m_AlphaTextures.size()));
    texture->SetName(name);
    texture->ApplySettings();
    texture->UploadTexture(false);
    return texture;
}

void SplatDatabase::EnsureAlphamapTextures()
{
    // Rounds up to whole textures: 5 layers need (5 + 3) / 4 = 2. The loop below replaces entries
    // of the existing list and does not lengthen it.
    const size_t needed = (m_Splats.size() + 3) / 4;
    for (size_t i = 0; i < needed && i < m_AlphaTextures.size(); ++i)
    {
        if (ResolveTexture(m_AlphaTextures[i], false) != nullptr)
            continue;
        // Red at 255 in the first texture gives layer 0 full weight everywhere, and the zeros in
        // the others keep the remaining layers out.
        Texture2D* texture =
            CreateAlphamapTexture(i == 0 ? ColorRGBA8(255, 0, 0, 0) : ColorRGBA8(0, 0, 0, 0));
        // On failure the slot keeps its old reference, and a later call tries again.
        if (texture == nullptr)
            continue;
        m_AlphaTextures[i] = PPtr<Texture2D>(texture);
        m_BaseMapDirty = true;
    }
}
