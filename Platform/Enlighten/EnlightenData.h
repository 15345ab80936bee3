#pragma once

#include <cstdint>

// What the GI kit's precomputed files hold once read: a system's input workspace (its sample points,
// clusters and charts), its clusters' materials, its radiosity core (output texels, form factors) and a
// probe set's core (probe weights on the clusters of its systems). Every record is little-endian on disk
// and in memory; every array is a block of the kit's allocator, 16-byte aligned, null when empty.
namespace Enlighten
{
// The tag that opens every kit file, then the file's format version.
constexpr uint32_t kGeoFileTag = 0xAD105174u;
constexpr uint32_t kInputWorkspaceVersion = 16;
constexpr uint32_t kClusterAlbedoWorkspaceMaterialVersion = 12;
constexpr uint32_t kRadSystemCoreVersion = 37;
constexpr uint32_t kRadProbeSetCoreVersion = 40;

// One sample point of the system's surface; cluster indexes the workspace's clusters.
struct InputPoint
{
    float position[3];
    float normal[3];
    int32_t cluster;
    float area;
};
static_assert(sizeof(InputPoint) == 32);

// Points firstPoint.. firstPoint + pointCount - 1 make up the cluster; chart indexes the charts.
struct InputCluster
{
    float center[3];
    float area;
    uint32_t firstPoint;
    uint32_t pointCount;
    int32_t chart;
    uint32_t reserved;
};
static_assert(sizeof(InputCluster) == 32);

// A chart's rectangle in the system's output texels.
struct InputChart
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
static_assert(sizeof(InputChart) == 16);

// Where a point falls in its chart's output texels.
struct InputPointTexel
{
    float u;
    float v;
    int32_t chart;
    uint32_t reserved;
};
static_assert(sizeof(InputPointTexel) == 16);

struct InputWorkspaceHeader
{
    uint32_t pointCount;
    uint32_t clusterCount;
    uint32_t chartCount;
    uint32_t flags;
};
static_assert(sizeof(InputWorkspaceHeader) == 16);

// Sections in file order: points, clusters, charts, point texels (one per point).
struct InputWorkspace
{
    InputWorkspaceHeader header;
    InputPoint* points;
    InputCluster* clusters;
    InputChart* charts;
    InputPointTexel* pointTexels;
};

// A cluster's albedo or emission, linear RGB; w is the transparency of albedo and unused for emission.
struct ClusterMaterial
{
    float rgb[3];
    float w;
};
static_assert(sizeof(ClusterMaterial) == 16);

struct ClusterAlbedoWorkspaceMaterialHeader
{
    uint32_t clusterCount;
    uint32_t instanceCount;
    uint32_t reserved[2];
};
static_assert(sizeof(ClusterAlbedoWorkspaceMaterialHeader) == 16);

// One cluster of a renderer's material instance; an instance owns every cluster it is listed with.
struct ClusterInstance
{
    uint8_t instanceHash[16];
    uint32_t cluster;
    uint32_t reserved[3];
};
static_assert(sizeof(ClusterInstance) == 32);

// Sections in file order: albedo and emission, one per cluster each, then the clusters' instances.
struct ClusterAlbedoWorkspaceMaterialData
{
    ClusterAlbedoWorkspaceMaterialHeader header;
    ClusterMaterial* albedo;
    ClusterMaterial* emission;
    ClusterInstance* instances;
};

struct ClusterBounds
{
    float min[3];
    float max[3];
};
static_assert(sizeof(ClusterBounds) == 24);

// How much of the sender's exitant light reaches the receiver.
struct FormFactor
{
    uint32_t receiver;
    uint32_t sender;
    float weight;
    uint32_t reserved;
};
static_assert(sizeof(FormFactor) == 16);

// The dominant incoming direction at an output texel, for directional output.
struct TexelDirection
{
    float direction[3];
    float reserved;
};
static_assert(sizeof(TexelDirection) == 16);

// The first 16 bytes are the system's identifier; texelCount is outputWidth x outputHeight.
struct RadSystemCoreHeader
{
    uint8_t systemId[16];
    int32_t outputWidth;
    int32_t outputHeight;
    uint32_t clusterCount;
    uint32_t formFactorCount;
    uint32_t texelCount;
    uint32_t reserved[3];
};
static_assert(sizeof(RadSystemCoreHeader) == 48);

// Sections selectable when reading a core: the texel clusters are always read.
enum RadSystemCoreSections : uint32_t
{
    kCoreSectionClusterBounds = 1u << 1,
    kCoreSectionFormFactors = 1u << 2,
    kCoreSectionTexelDirections = 1u << 3,
    kCoreSectionsAll = kCoreSectionClusterBounds | kCoreSectionFormFactors | kCoreSectionTexelDirections,
};

// Sections in file order: the cluster each output texel shows (-1 for none), the clusters' bounds, the
// form factors, the texels' directions. Sections not selected at read time stay null.
struct RadSystemCore
{
    RadSystemCoreHeader header;
    int32_t* texelClusters;
    ClusterBounds* clusterBounds;
    FormFactor* formFactors;
    TexelDirection* texelDirections;
};

// A probe's weights are weights[first .. first + count - 1].
struct ProbeWeightRange
{
    uint32_t first;
    uint32_t count;
};
static_assert(sizeof(ProbeWeightRange) == 8);

// A cluster of one of the probe set's systems (system indexes its system identifiers).
struct ProbeWeight
{
    uint32_t system;
    uint32_t cluster;
    float weight;
    uint32_t reserved;
};
static_assert(sizeof(ProbeWeight) == 16);

struct SystemIdentifier
{
    uint8_t bytes[16];
};

// The first 16 bytes are the probe set's identifier.
struct RadProbeSetCoreHeader
{
    uint8_t probeSetId[16];
    uint32_t probeCount;
    uint32_t systemCount;
    uint32_t weightCount;
    uint32_t shOrder;
    uint32_t reserved[40];
};
static_assert(sizeof(RadProbeSetCoreHeader) == 192);

// Sections in file order: the systems whose clusters light the probes, the probes' weight ranges, the
// weights, each probe's validity and its environment visibility (one float per probe each).
struct RadProbeSetCore
{
    RadProbeSetCoreHeader header;
    SystemIdentifier* systems;
    ProbeWeightRange* weightRanges;
    ProbeWeight* weights;
    float* validity;
    float* environmentVisibility;
};
} // namespace Enlighten
