/*
 * Creates and updates the albedo and emission storage that the solver reads for one system.
 * Objects are built inside blocks from the Geo allocator, and their pointers are kept in
 * RadiosityData, which carries them between calls. EnsureMaterialBuffers comes first;
 * UpdateMaterialBuffers and SetInstanceEmission then use the pointers as present. Emission travels
 * from the dynamic material workspace into the emission buffer, together with the emission
 * texture.
 */
#include "Runtime/GI/Inputs/GIMaterialInputs.h"

#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"

#include <cstring>

namespace
{
constexpr const char* kBufferDescription = "GI material buffer";

// Allocates a 16-byte aligned block and lets the callback build the object in it. If the callback
// returns null the block is freed here, so a null result leaves nothing to clean up.
template <class Create>
void* CreateOver(size_t size, const char* description, Create create)
{
    void* block = GEO_ALLOC(size, 16, description);
    if (block == nullptr)
        return nullptr;
    if (void* made = create(block))
        return made;
    GEO_FREE(block, description);
    return nullptr;
}

// The last value is the row stride in bytes at four bytes a texel: a width of 32 gives 128.
Enlighten::TextureParameters EmissionTexture(const RadiosityData& data, int32_t w, int32_t h)
{
    return {data.emissionTextureData, w, h, 4 * w};
}
} // namespace

// May fail halfway and still leave the parts that succeeded in the data. A later call keeps the
// workspace and the two buffers that exist and tries only the missing ones, but it starts both
// textures afresh.
bool CreateMaterialBuffers(RadiosityData& data)
{
    const Enlighten::ClusterAlbedoWorkspaceMaterialData* materials = data.clusterMaterials;
    const Enlighten::InputWorkspace* workspace = data.inputWorkspace;
    if (workspace == nullptr || data.radSystemCore == nullptr || materials == nullptr)
        return false;
    // Buffers the kit may hold from an earlier upload stay; only missing ones are made.
    if (data.dynamicMaterialWorkspace == nullptr)
        data.dynamicMaterialWorkspace =
            CreateOver(Enlighten::CalcDynamicMaterialWorkspaceSize(materials), "dynamicMaterialWorkspaceSize 16",
                       [materials](void* block) { return Enlighten::CreateDynamicMaterialWorkspace(materials, block); });
    if (data.albedoBuffer == nullptr)
        data.albedoBuffer = CreateOver(Enlighten::CalcAlbedoBufferSize(workspace), "albedoBuffersSize 16",
                                       [workspace](void* block) { return Enlighten::CreateAlbedoBuffer(workspace, block); });
    if (data.emissionBuffer == nullptr)
        data.emissionBuffer =
            CreateOver(Enlighten::CalcEmissiveBufferSize(workspace), "emissiveBuffersSize 16",
                       [workspace](void* block) { return Enlighten::CreateEmissiveBuffer(workspace, block); });
    int32_t w = 0, h = 0;
    // One size serves both textures. If the kit cannot give it, the old textures are still
    // released, both pointers stay null and the function returns false.
    const bool sized = Enlighten::GetTextureSize(data.radSystemCore, Enlighten::kAlbedoTexture, w, h);
    for (void** texture : {&data.albedoTextureData, &data.emissionTextureData})
    {
        GEO_FREE(*texture, kBufferDescription);
        *texture = nullptr;
        if (!sized)
            continue;
        // Four bytes a texel, widened before multiplying: 64 x 32 gives 8192 bytes.
        const size_t bytes = size_t(w) * size_t(h) * 4;
        *texture = GEO_ALLOC(bytes, 16, "width * height * 4 16");
        if (*texture != nullptr)
            std::memset(*texture, 0, bytes);
    }
    return data.dynamicMaterialWorkspace != nullptr && data.albedoBuffer != nullptr && data.emissionBuffer != nullptr &&
           data.albedoTextureData != nullptr && data.emissionTextureData != nullptr;
}

// With everything present this is only a few pointer tests. One missing piece sends it through
// CreateMaterialBuffers, which discards the contents of both textures.
bool EnsureMaterialBuffers(RadiosityData& data)
{
    const bool complete = data.dynamicMaterialWorkspace != nullptr && data.albedoBuffer != nullptr &&
                          data.emissionBuffer != nullptr && data.albedoTextureData != nullptr &&
                          data.emissionTextureData != nullptr;
    // The materials are tested again because the complete case skips the check in
    // CreateMaterialBuffers, and the later operations pass them to the kit.
    return (complete || CreateMaterialBuffers(data)) && data.clusterMaterials != nullptr;
}

// Call after EnsureMaterialBuffers has succeeded. The results are combined only at the end, so
// emission is updated even when albedo fails.
bool UpdateMaterialBuffers(RadiosityData& data)
{
    auto* workspace = static_cast<const Enlighten::DynamicMaterialWorkspace*>(data.dynamicMaterialWorkspace);
    const bool albedo = Enlighten::UpdateAlbedoBuffer(workspace, data.clusterMaterials,
                                                      static_cast<Enlighten::AlbedoBuffer*>(data.albedoBuffer));
    const bool emission = Enlighten::UpdateEmissiveBuffer(workspace, data.clusterMaterials,
                                                          static_cast<Enlighten::EmissiveBuffer*>(data.emissionBuffer));
    return albedo && emission;
}

bool SetInstanceEmission(RadiosityData& data, const Hash128& instanceHash, const ColorRGBA& linearColour)
{
    auto* workspace = static_cast<Enlighten::DynamicMaterialWorkspace*>(data.dynamicMaterialWorkspace);
    const Enlighten::ClusterAlbedoWorkspaceMaterialData* materials = data.clusterMaterials;
    const Geo::GeoGuid instance = Geo::GeoGuid::FromBytes(instanceHash.bytes);
    // Two identifiers with every bit set are passed beside the instance, so the instance hash is
    // the only one that varies between calls.
    const Geo::GeoGuid all = {~uint64_t(0), ~uint64_t(0)};
    const float colour[4] = {linearColour.r, linearColour.g, linearColour.b, linearColour.a};
    // Scratch memory shared by the two calls below. It is released before their results are
    // tested, so the failure return does not leak it.
    void* lookup = GEO_ALLOC(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(materials), 16,
                             "Enlighten::CalcMaterialGuidsLookupWorkspaceSize(radData->materialData) 16");
    if (lookup == nullptr)
        return false;
    // The emission is made dynamic first, and the colour is then set on the same workspace entry.
    const bool dynamic = Enlighten::InitialiseMaterialEmissiveAsDynamic(workspace, materials, instance, all, all, lookup);
    const bool coloured = Enlighten::SetMaterialEmissiveColour(workspace, materials, instance, all, all, colour, lookup);
    GEO_FREE(lookup, "emissiveWorkspaceMemory");
    int32_t w = 0, h = 0;
    // The albedo size is right for the emission texture too, because CreateMaterialBuffers
    // allocates both with it.
    if (!dynamic || !coloured || !Enlighten::GetTextureSize(data.radSystemCore, Enlighten::kAlbedoTexture, w, h))
        return false;
    return Enlighten::InitialiseEmissiveBufferFromTexture(workspace, materials, EmissionTexture(data, w, h), 1,
                                                          static_cast<Enlighten::EmissiveBuffer*>(data.emissionBuffer),
                                                          97.0f);
}
