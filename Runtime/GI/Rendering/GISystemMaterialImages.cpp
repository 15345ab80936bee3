/*
 * Renders the albedo and emission of one system and feeds them to the lighting kit.
 * RenderSystemMaterialImages gathers the system's renderers from the scene mapping, picks a usable
 * texel map, renders through one scratch buffer and copies each finished image into the system's
 * texture data. Only then are the kit's albedo and emissive buffers filled from those textures.
 * The scratch buffer keeps a failed render from overwriting the texture it was meant for.
 */
#include "Runtime/GI/Rendering/GISystemMaterialImages.h"

#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GI/Enlighten/GITexelIdMap.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GI/Enlighten/SortedHash128.h"
#include "Runtime/GI/Rendering/GIMetaPassRendering.h"
#include "Runtime/Lighting/Settings/LightmapSettings.h"

#include <algorithm>
#include <cstring>

namespace
{
// A system that is not in the mapping leaves the list empty, which is no error: the render then
// shows only the cleared background.
void CollectSystemRenderers(const EnlightenSceneMapping& mapping, const Hash128& inputSystem,
                            GIRendererInputs& inputs)
{
    const EnlightenSystemInformation* system = nullptr;
    for (const EnlightenSystemInformation& candidate : mapping.m_Systems)
        if (candidate.inputSystemHash == inputSystem)
        {
            system = &candidate;
            break;
        }
    if (system == nullptr)
        return;
    // Widened to size_t before adding so the sum cannot wrap, then cut to the list: index 3 with
    // size 4 in a list of 5 visits renderers 3 and 4.
    const size_t end = std::min<size_t>(mapping.m_Renderers.size(), size_t(system->rendererIndex) + system->rendererSize);
    for (size_t i = system->rendererIndex; i < end; ++i)
    {
        const EnlightenRendererInformation& renderer = mapping.m_Renderers[i];
        GIRendererInput& input = *inputs.emplace_back();
        input.instanceID = renderer.renderer.GetInstanceID();
        input.lightmapScaleOffset = renderer.dynamicLightmapSTInSystem;
    }
}

const GITexelIdMap* UsableTexelIdMap(const GITexelIdMap* ids, const Hash128& inputSystem, int width, int height,
                                     Hash128SortedVector& warned)
{
    if (ids == nullptr || (ids->width == width && ids->height == height))
        return ids;
    // A map of another size would be read past its end; the charts then bleed into each other instead.
    if (warned.Insert(inputSystem))
    {
        // Sixteen bytes make 32 hex digits, plus one place for the terminator set below.
        char hex[33];
        BytesToHexString(inputSystem.bytes, 16, hex);
        hex[32] = '\0';
        LogReport(kLogModeWarning, 0,
                  "GI: the texel identifier map of system %s is %d x %d, not the albedo render size %d x %d; "
                  "dilating without it.",
                  hex, ids->width, ids->height, width, height);
    }
    return nullptr;
}
} // namespace

bool RenderSystemMaterialImages(RadiosityData& data, const Hash128& inputSystem,
                                const EnlightenSceneMapping& mapping, bool emission, Hash128SortedVector& warned)
{
    int32_t w = 0, h = 0;
    // Both textures are required even with emission off, because the emission texture is then
    // zeroed and still read by the kit.
    if (!Enlighten::GetTextureSize(data.radSystemCore, Enlighten::kAlbedoTexture, w, h) || w <= 0 || h <= 0 ||
        data.albedoTextureData == nullptr || data.emissionTextureData == nullptr)
        return false;
    // Sized for the finished image, not the render: a system of 16 x 16 renders at 32 x 32, and
    // the single halving brings it back to 16 x 16.
    const size_t bytes = size_t(w) * size_t(h) * 4;
    uint8_t* buffer = static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempAlloc, kAllocateOptionMayFail));
    if (buffer == nullptr)
        return false;
    GIRendererInputs inputs(kMemTempAlloc);
    CollectSystemRenderers(mapping, inputSystem, inputs);
    const GITexelIdMap* ids = UsableTexelIdMap(data.texelIdMap, inputSystem, 2 * w, 2 * h, warned);
    // A run without a device that draws (batch mode's null device) is no fault: nothing is rendered and
    // nothing said, and the system keeps the albedo it has, as after a failed render.
    bool rendered =
        CanRenderGIInputImages() && RenderGIAlbedo(2 * w, 2 * h, inputs, buffer, 1, 1, kGIMetaAlbedo, true, ids);
    if (rendered)
        std::memcpy(data.albedoTextureData, buffer, bytes);
    if (rendered && emission)
    {
        rendered = RenderGIEmission(2 * w, 2 * h, inputs, buffer, 1, 1, kGIMetaRealtimeEmission, true, ids);
        if (rendered)
            std::memcpy(data.emissionTextureData, buffer, bytes);
    }
    else if (rendered)
        std::memset(data.emissionTextureData, 0, bytes);
    // Freed before the result is looked at, so failed renders release it too.
    FreeWithLabel(buffer, kMemTempAlloc);
    if (!rendered)
        return false;
    auto* workspace = static_cast<const Enlighten::DynamicMaterialWorkspace*>(data.dynamicMaterialWorkspace);
    // The last value is the row stride in bytes: rows are packed at four bytes a texel.
    const Enlighten::TextureParameters albedo = {data.albedoTextureData, w, h, 4 * w};
    const Enlighten::TextureParameters emissive = {data.emissionTextureData, w, h, 4 * w};
    // The emissive buffer is filled only if the albedo buffer was; true means that both now match
    // the textures.
    return Enlighten::InitialiseAlbedoBufferFromTexture(workspace, data.clusterMaterials, albedo, 1,
                                                        static_cast<Enlighten::AlbedoBuffer*>(data.albedoBuffer)) &&
           Enlighten::InitialiseEmissiveBufferFromTexture(workspace, data.clusterMaterials, emissive, 1,
                                                          static_cast<Enlighten::EmissiveBuffer*>(data.emissionBuffer),
                                                          97.0f);
}
