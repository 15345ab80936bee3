#pragma once

#include "Platform/Enlighten/EnlightenForward.h"
#include "Runtime/GI/Enlighten/SortedHash128.h"

struct GITexelIdMap;
struct ProbeSetPositions;

// The precomputed data of one GI system, zero-filled when its entry is made; each data file fills one
// field, the material code the last five.
struct RadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace;
    void* visibilityData;
    Enlighten::RadSystemCore* radSystemCore;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* clusterMaterials;
    Geo::GeoRGBXTexture* rgbxTexture;
    GITexelIdMap* texelIdMap;
    void* albedoTextureData;
    void* emissionTextureData;
    void* dynamicMaterialWorkspace;
    void* albedoBuffer;
    void* emissionBuffer;
};
static_assert(sizeof(RadiosityData) == 88);

// The precomputed data of one probe set.
struct ProbeSetData
{
    Enlighten::RadProbeSetCore* radProbeSetCore;
    ProbeSetPositions* positions;
};
static_assert(sizeof(ProbeSetData) == 16);

typedef Hash128OrderedMap<RadiosityData> RadiosityDataMap;
typedef Hash128OrderedMap<ProbeSetData> ProbeSetDataMap;
