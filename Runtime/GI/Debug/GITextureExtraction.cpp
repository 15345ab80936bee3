/*
 * Reads what the realtime GI holds for one system back into a plain texture. The caller names the
 * system by its input hash, and the scene mapping translates that into the hash under which the
 * registry keeps the loaded data. Extraction asks for the size first, gathers four-byte texels in
 * a buffer from the material buffers, the atlas or the worker's input lighting, then copies them
 * into a new texture. The lit input points need a round trip to the worker, so that type blocks
 * until the worker has run the command. A separate hash tells a caller when a fresh extraction is
 * worthwhile.
 */
#include "Runtime/GI/Debug/GITextureExtraction.h"

#include "Platform/Enlighten/EnlightenCommands.h"
#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/EnlightenDebugPoints.h"
#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GISystemTextures.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/Images/ImageReference.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const EnlightenSystemInformation* FindMappedSystem(const Hash128& inputSystem)
{
    const LightmapSettings* settings = TryGetLightmapSettings();
    if (settings == nullptr)
        return nullptr;
    for (const EnlightenSystemInformation& system : settings->m_EnlightenSceneMapping.m_Systems)
        if (system.inputSystemHash == inputSystem)
            return &system;
    return nullptr;
}

// Two keys are in play: the mapping is searched by inputSystemHash, while the registry stores its
// data under radiositySystemHash.
RadiosityData* FindSystemData(EnlightenRuntimeManager& runtime, const Hash128& inputSystem)
{
    const EnlightenSystemInformation* system = FindMappedSystem(inputSystem);
    return system != nullptr ? runtime.GetDataRegistry().FindSystemData(system->radiositySystemHash) : nullptr;
}

// The system's lit input points, one texel each in order; the rest stays zero.
bool FillInputWorkspaceTexels(EnlightenRuntimeManager& runtime, const Hash128& inputSystem, const RadiosityData& data,
                              uint32_t* texels)
{
    HLRTManager* kit = runtime.GetUpdateManager();
    const uint32_t count = Enlighten::GetNumberOfPointsInInputWorkspace(data.inputWorkspace);
    if (kit == nullptr || count == 0)
        return false;
    float* lighting = nullptr;
    SubmitGICommand(*kit, Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(
                              &Enlighten::CpuWorker::CopyInputLightingBuffer,
                              Enlighten::CopyInputLightingBufferInfo{Geo::GeoGuid::FromBytes(inputSystem.bytes), &lighting}));
    // The queued command holds the address of the local pointer above, so it must have run before
    // that pointer is read or goes out of scope.
    kit->FlushAndWait();
    if (lighting == nullptr)
        return false;
    bool filled = true;
    // A failing point ends the loop through the flag and not through a return, so the lighting
    // copy is still freed below.
    for (uint32_t i = 0; i < count && filled; ++i)
    {
        Enlighten::InputWorkspaceDebugPoint point;
        Enlighten::InputWorkspaceLitDebugPoint lit;
        filled = Enlighten::GetInputWorkspaceDebugPoint(data.inputWorkspace, &point, i) &&
                 Enlighten::GetInputWorkspaceLitDebugPoint(data.inputWorkspace, &lit, i, lighting);
        ColorRGBA8 colour;
        // Alpha is 1 for each lit point, which sets it apart from the unused texels at the end,
        // whose four bytes stay zero.
        ColorRGBAToColorRGBA8(colour, ColorRGBA(lit.lit[0], lit.lit[1], lit.lit[2], 1.0f));
        std::memcpy(texels + i, &colour, 4);
    }
    GEO_FREE(lighting, "Input lighting copy");
    return filled;
}
} // namespace

bool GetGITextureSize(EnlightenRuntimeManager& runtime, const Hash128& inputSystem, int32_t type, int32_t& width,
                      int32_t& height)
{
    const RadiosityData* data = FindSystemData(runtime, inputSystem);
    if (data == nullptr)
        return false;
    switch (type)
    {
    case kGITextureAlbedo:
    case kGITextureEmissive:
        if (data->radSystemCore == nullptr ||
            (type == kGITextureAlbedo ? data->albedoTextureData : data->emissionTextureData) == nullptr)
            return false;
        // Albedo and emission share one size, so the albedo texture's size answers for both types.
        return Enlighten::GetTextureSize(data->radSystemCore, Enlighten::kAlbedoTexture, width, height);
    case kGITextureCharting:
    case kGITextureIrradiance:
    case kGITextureDirectionality:
        if (data->radSystemCore == nullptr)
            return false;
        width = data->radSystemCore->header.outputWidth;
        height = data->radSystemCore->header.outputHeight;
        return true;
    case kGITextureInputWorkspace:
    {
        const uint32_t points = Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
        if (points == 0)
            return false;
        // Ten points give width 3 and height 10 / 3 + 1 = 4, twelve texels in all. The extra row
        // makes width times height greater than the point count even for a perfect square, so
        // FillInputWorkspaceTexels stays inside the buffer.
        width = std::max(1, int32_t(std::sqrt(double(points))));
        height = int32_t(points) / width + 1;
        return true;
    }
    default:
        return false;
    }
}

Texture2D* ExtractGITexture(EnlightenRuntimeManager& runtime, const Hash128& inputSystem, int32_t type)
{
    int32_t width = 0, height = 0;
    const EnlightenSystemInformation* system = FindMappedSystem(inputSystem);
    RadiosityData* data = FindSystemData(runtime, inputSystem);
    // A positive size is required before the buffer is sized from it, as a negative value would
    // turn into a huge size_t.
    if (system == nullptr || data == nullptr || !GetGITextureSize(runtime, inputSystem, type, width, height) || width <= 0 ||
        height <= 0)
        return nullptr;
    std::vector<uint32_t> texels(size_t(width) * size_t(height), 0);
    bool raw = true;
    switch (type)
    {
    case kGITextureAlbedo:
    case kGITextureEmissive:
        // Copies width * height * 4 bytes, so the material buffers must hold four bytes per texel
        // at the size GetGITextureSize reports.
        std::memcpy(texels.data(), type == kGITextureAlbedo ? data->albedoTextureData : data->emissionTextureData,
                    texels.size() * 4);
        break;
    case kGITextureInputWorkspace:
        if (!FillInputWorkspaceTexels(runtime, inputSystem, *data, texels.data()))
            return nullptr;
        break;
    case kGITextureIrradiance:
    case kGITextureDirectionality:
    {
        Texture2D* atlas = runtime.GetAtlasOutputTexture(
            system->radiositySystemHash, type == kGITextureIrradiance ? 0 : 1);
        if (atlas == nullptr)
            return nullptr;
        // RGB9e5 texels are packed 32-bit values and are copied bit for bit. Directionality and
        // the other irradiance format are read as 8-bit RGBA instead.
        raw = type == kGITextureIrradiance && IsIrradianceFormatRGB9e5();
        if (raw)
        {
            ImageReference image;
            // The row copies below check nothing themselves, so the system's rectangle has to lie
            // inside the atlas image.
            if (!atlas->GetWriteImageReference(&image, 0, 0) || system->atlasOffsetX + width > image.width ||
                system->atlasOffsetY + height > image.height)
                return nullptr;
            for (int32_t y = 0; y < height; ++y)
                std::memcpy(texels.data() + size_t(y) * width,
                            image.GetRowPtr(system->atlasOffsetY + y) + size_t(system->atlasOffsetX) * 4,
                            size_t(width) * 4);
        }
        else if (!atlas->GetPixels32Rect(system->atlasOffsetX, system->atlasOffsetY, width, height, 0,
                                         reinterpret_cast<ColorRGBA8*>(texels.data()), 0))
            return nullptr;
        break;
    }
    default:
        return nullptr;
    }
    Texture2D* texture = BuildSystemTexture(width, height, type);
    ImageReference target;
    if (texture == nullptr || !texture->GetWriteImageReference(&target, 0, 0))
    {
        // The new texture has no owner yet and would leak if it were not destroyed here.
        if (texture != nullptr)
            Object::DestroyAndFree(texture);
        return nullptr;
    }
    // Rows are copied one at a time because the target's rows may be further apart than width * 4
    // bytes.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(target.GetRowPtr(y), texels.data() + size_t(y) * width, size_t(width) * 4);
    texture->Apply(false, false);
    return texture;
}

Hash128 ComputeGITextureHash(const EnlightenRuntimeManager& runtime, const Hash128& inputSystem, int32_t type)
{
    uint64_t words[2];
    std::memcpy(words, inputSystem.bytes, 16);
    // The two words go in as seeds and come out as the hash, so the system, the type and later the
    // version are chained into one value.
    SpookyHash::Hash128(&type, 4, &words[0], &words[1]);
    uint32_t version = 0;
    bool versioned = true;
    if (type == kGITextureAlbedo || type == kGITextureEmissive)
        version = runtime.GetMaterialVersion();
    else if (type == kGITextureIrradiance || type == kGITextureDirectionality || type == kGITextureInputWorkspace)
        version = runtime.GetOutputVersion();
    else
        versioned = false;
    // The versions belong to the whole manager, so new output in one system changes the hashes of
    // all systems for that type. A type without a version, such as charting, keeps its hash.
    if (versioned)
        SpookyHash::Hash128(&version, 4, &words[0], &words[1]);
    Hash128 result;
    std::memcpy(result.bytes, words, 16);
    return result;
}
