#pragma once

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/GeoGuid.h"

#include <cstddef>
#include <cstdint>

// The materials a system's solve reads: per cluster albedo and emission, first the precomputed values,
// then what the engine's albedo and emission textures give, with the emission of dynamic instances
// replaced by their colour. Every object lives in a block its caller allocated, of the size asked first.
namespace Enlighten
{
struct DynamicMaterialWorkspace
{
    uint32_t clusterCount;
    uint32_t reserved;
    // Per cluster: 1 when an instance made its emission dynamic.
    uint8_t* dynamic;
    ClusterMaterial* dynamicEmission;
};

// What the solve reads for each cluster; fromTexture once a texture initialised it.
struct AlbedoBuffer
{
    uint32_t clusterCount;
    uint32_t fromTexture;
    const InputWorkspace* workspace;
    ClusterMaterial* values;
};

struct EmissiveBuffer
{
    uint32_t clusterCount;
    uint32_t fromTexture;
    const InputWorkspace* workspace;
    // The emission the texture gave, and what the solve reads: that with the dynamic colours.
    ClusterMaterial* base;
    ClusterMaterial* values;
};

// Four bytes per texel; albedo as RGBA8, emission as RGBM with the caller's range.
struct TextureParameters
{
    const void* texels;
    int32_t width;
    int32_t height;
    int32_t rowBytes;
};

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materials);
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materials,
                                                         void* block);
size_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* block);
size_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* block);

enum TextureKind : int32_t
{
    kAlbedoTexture = 0,
};
// The size of the system's albedo (and emission) texture: its output texels.
bool GetTextureSize(const RadSystemCore* core, TextureKind kind, int32_t& width, int32_t& height);

bool InitialiseAlbedoBufferFromTexture(const DynamicMaterialWorkspace* workspace,
                                       const ClusterAlbedoWorkspaceMaterialData* materials,
                                       const TextureParameters& texture, int32_t scale, AlbedoBuffer* buffer);
bool InitialiseEmissiveBufferFromTexture(const DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materials,
                                         const TextureParameters& texture, int32_t scale, EmissiveBuffer* buffer,
                                         float maximum);
bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials,
                        AlbedoBuffer* buffer);
bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace,
                          const ClusterAlbedoWorkspaceMaterialData* materials, EmissiveBuffer* buffer);

size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materials);
// The instance's clusters take their emission from SetMaterialEmissiveColour from now on; false when no
// cluster belongs to it. The two masks select the instance bits compared (all ones: all of them).
bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materials, const Geo::GeoGuid& instance,
                                         const Geo::GeoGuid& mask, const Geo::GeoGuid& maskHigh, void* lookup);
bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials,
                               const Geo::GeoGuid& instance, const Geo::GeoGuid& mask, const Geo::GeoGuid& maskHigh,
                               const float (&colour)[4], void* lookup);
} // namespace Enlighten
