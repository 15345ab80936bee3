/*
 * Keeps a system's albedo and emission per cluster in blocks the caller supplies, filled from
 * precomputed arrays or from averaged texture texels. Each Calc function gives the size of the
 * block that its Create partner zeroes and lays out, header first and arrays behind. Emission has
 * two stages: base holds the precomputed or texture values, and values is rebuilt from it with the
 * dynamic clusters' colours on top. A colour set in the dynamic workspace therefore reaches an
 * emissive buffer at that buffer's next update or texture initialisation, not at once.
 */
#include "Platform/Enlighten/EnlightenMaterials.h"

#include <algorithm>
#include <cstring>

namespace Enlighten
{
namespace
{
// Rounds up to a multiple of 16: 0 stays 0, 16 stays 16 and 40 becomes 48.
constexpr size_t Align16(size_t size)
{
    return (size + 15) & ~size_t(15);
}

uint32_t ClusterCountOf(const InputWorkspace* workspace)
{
    return workspace != nullptr ? workspace->header.clusterCount : 0;
}

// A bit counts only where both masks have it set, so masks with no bit in common make every entry
// match.
bool Matches(const ClusterInstance& entry, const Geo::GeoGuid& instance, const Geo::GeoGuid& mask,
             const Geo::GeoGuid& maskHigh)
{
    const Geo::GeoGuid hash = Geo::GeoGuid::FromBytes(entry.instanceHash);
    // Both masks narrow the comparison; all ones compares every bit.
    const uint64_t a = mask.a & maskHigh.a;
    const uint64_t b = mask.b & maskHigh.b;
    return (hash.a & a) == (instance.a & a) && (hash.b & b) == (instance.b & b);
}

// The instance's clusters, into the lookup block; their count.
size_t FindInstanceClusters(const ClusterAlbedoWorkspaceMaterialData& materials, const Geo::GeoGuid& instance,
                            const Geo::GeoGuid& mask, const Geo::GeoGuid& maskHigh, uint32_t* found)
{
    // The block needs room for instanceCount indices, as every entry may match. A cluster named by
    // two matching entries is listed twice, which the callers tolerate because they write the same
    // value again.
    size_t count = 0;
    for (uint32_t i = 0; i < materials.header.instanceCount; ++i)
    {
        const ClusterInstance& entry = materials.instances[i];
        // Entries naming no cluster of the data are ignored.
        if (entry.cluster < materials.header.clusterCount && Matches(entry, instance, mask, maskHigh))
            found[count++] = entry.cluster;
    }
    return count;
}

// The mean of the texels under the cluster's points, each channel in [0, 1] (alpha in the fourth).
bool SampleCluster(const InputWorkspace& workspace, uint32_t cluster, const TextureParameters& texture,
                   float (&mean)[4])
{
    std::fill(mean, mean + 4, 0.0f);
    const InputCluster& c = workspace.clusters[cluster];
    // Summed in 64 bits so that a large first point and count cannot wrap round and pass the range
    // check.
    const uint64_t end = uint64_t(c.firstPoint) + c.pointCount;
    if (end > workspace.header.pointCount || workspace.pointTexels == nullptr)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(texture.texels);
    uint32_t samples = 0;
    for (uint64_t p = c.firstPoint; p < end; ++p)
    {
        // Points without a valid chart, such as a negative index, are left out of both the sum and
        // the sample count, so they do not darken the mean.
        const InputPointTexel& texel = workspace.pointTexels[p];
        if (texel.chart < 0 || uint32_t(texel.chart) >= workspace.header.chartCount)
            continue;
        const InputChart& chart = workspace.charts[texel.chart];
        // u and v run across the chart: with x = 10, a width of 4 and u = 0.5 the column is 12.
        // The clamp holds to the texture's edges, so a chart reaching past them reads the border
        // texels.
        const int32_t x = std::clamp(int32_t(float(chart.x) + texel.u * float(chart.width)), 0, texture.width - 1);
        const int32_t y = std::clamp(int32_t(float(chart.y) + texel.v * float(chart.height)), 0, texture.height - 1);
        const uint8_t* t = bytes + size_t(y) * size_t(texture.rowBytes) + size_t(x) * 4;
        for (int k = 0; k < 4; ++k)
            mean[k] += float(t[k]) / 255.0f;
        ++samples;
    }
    // A cluster without samples keeps the zero mean and still succeeds; false is kept for a point
    // range outside the workspace or a workspace without point texels.
    if (samples != 0)
        for (float& v : mean)
            v /= float(samples);
    return true;
}

// Rows may be padded but not shorter than their texels: at four bytes each, a width of 100 needs a
// rowBytes of at least 400.
bool TextureUsable(const TextureParameters& texture)
{
    return texture.texels != nullptr && texture.width > 0 && texture.height > 0 && texture.rowBytes >= texture.width * 4;
}

// Calls store(cluster, mean) for every cluster of the buffer's workspace.
template <class Buffer, class Store>
bool SampleClusters(const Buffer& buffer, const TextureParameters& texture, Store store)
{
    // Stops at the first cluster that cannot be sampled, and those stored before it keep their new
    // values. The buffer's workspace must not be null here; the callers check it.
    for (uint32_t c = 0; c < buffer.clusterCount; ++c)
    {
        float mean[4];
        if (!SampleCluster(*buffer.workspace, c, texture, mean))
            return false;
        store(c, mean);
    }
    return true;
}

// The size must come from the matching Calc function for the same workspace, since that many bytes
// are zeroed. The buffer keeps the workspace pointer for later sampling, so the workspace has to
// outlive it. Setting the array pointers is left to the caller.
template <class Buffer>
Buffer* PlaceBuffer(const InputWorkspace* workspace, void* block, size_t size)
{
    if (workspace == nullptr || block == nullptr)
        return nullptr;
    std::memset(block, 0, size);
    auto* buffer = new (block) Buffer();
    buffer->clusterCount = ClusterCountOf(workspace);
    buffer->workspace = workspace;
    return buffer;
}

// The offset is the one the Calc functions reserve for the header, so the two must change
// together. It is a multiple of 16, which keeps the array as aligned as the block itself, up to 16
// bytes.
template <class Buffer>
ClusterMaterial* ValuesAfter(Buffer* buffer)
{
    return reinterpret_cast<ClusterMaterial*>(reinterpret_cast<uint8_t*>(buffer) + Align16(sizeof(Buffer)));
}

// Starts again from base each time, so a dynamic colour never overwrites the underlying emission
// and an older colour does not linger. Without a workspace the values equal base.
void ApplyDynamicEmission(const DynamicMaterialWorkspace* workspace, EmissiveBuffer& buffer)
{
    std::memcpy(buffer.values, buffer.base, sizeof(ClusterMaterial) * buffer.clusterCount);
    if (workspace == nullptr)
        return;
    // The two counts come from different objects, the material data and the input workspace, so
    // only clusters known to both are replaced.
    const uint32_t count = std::min(workspace->clusterCount, buffer.clusterCount);
    for (uint32_t c = 0; c < count; ++c)
        if (workspace->dynamic[c] != 0)
            buffer.values[c] = workspace->dynamicEmission[c];
}
} // namespace

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materials)
{
    const size_t n = materials != nullptr ? materials->header.clusterCount : 0;
    // The flag bytes are padded so that the materials start on a 16-byte step: 20 clusters take 20
    // flags but 32 bytes.
    return Align16(sizeof(DynamicMaterialWorkspace)) + Align16(n) + n * sizeof(ClusterMaterial);
}

DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materials,
                                                         void* block)
{
    if (materials == nullptr || block == nullptr)
        return nullptr;
    const uint32_t n = materials->header.clusterCount;
    std::memset(block, 0, CalcDynamicMaterialWorkspaceSize(materials));
    auto* bytes = static_cast<uint8_t*>(block);
    auto* workspace = new (block) DynamicMaterialWorkspace();
    workspace->clusterCount = n;
    // Same order and rounding as in CalcDynamicMaterialWorkspaceSize: header, one flag per
    // cluster, then the colours. The zeroed flags mean that no cluster starts out dynamic.
    workspace->dynamic = bytes + Align16(sizeof(DynamicMaterialWorkspace));
    workspace->dynamicEmission =
        reinterpret_cast<ClusterMaterial*>(bytes + Align16(sizeof(DynamicMaterialWorkspace)) + Align16(n));
    return workspace;
}

size_t CalcAlbedoBufferSize(const InputWorkspace* workspace)
{
    return Align16(sizeof(AlbedoBuffer)) + size_t(ClusterCountOf(workspace)) * sizeof(ClusterMaterial);
}

AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* block)
{
    AlbedoBuffer* buffer = PlaceBuffer<AlbedoBuffer>(workspace, block, CalcAlbedoBufferSize(workspace));
    if (buffer != nullptr)
        buffer->values = ValuesAfter(buffer);
    return buffer;
}

size_t CalcEmissiveBufferSize(const InputWorkspace* workspace)
{
    // Twice the cluster count, for base and values.
    return Align16(sizeof(EmissiveBuffer)) + 2 * size_t(ClusterCountOf(workspace)) * sizeof(ClusterMaterial);
}

EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* block)
{
    EmissiveBuffer* buffer = PlaceBuffer<EmissiveBuffer>(workspace, block, CalcEmissiveBufferSize(workspace));
    if (buffer != nullptr)
    {
        // The two arrays lie back to back: with 10 clusters, values begins at the eleventh
        // material after the header.
        buffer->base = ValuesAfter(buffer);
        buffer->values = buffer->base + buffer->clusterCount;
    }
    return buffer;
}

bool GetTextureSize(const RadSystemCore* core, TextureKind, int32_t& width, int32_t& height)
{
    // Cleared first, so a false return leaves a size of 0 by 0. The kind is not looked at: each
    // texture has the same size.
    width = height = 0;
    if (core == nullptr || core->header.outputWidth <= 0 || core->header.outputHeight <= 0)
        return false;
    width = core->header.outputWidth;
    height = core->header.outputHeight;
    return true;
}

bool InitialiseAlbedoBufferFromTexture(const DynamicMaterialWorkspace*, const ClusterAlbedoWorkspaceMaterialData* materials,
                                       const TextureParameters& texture, int32_t, AlbedoBuffer* buffer)
{
    if (materials == nullptr || buffer == nullptr || buffer->workspace == nullptr || !TextureUsable(texture) ||
        !SampleClusters(*buffer, texture, [buffer](uint32_t c, const float (&mean)[4])
                        { buffer->values[c] = {{mean[0], mean[1], mean[2]}, mean[3]}; }))
        return false;
    // Set only once every cluster was sampled; from then on UpdateAlbedoBuffer leaves the values
    // alone instead of copying the precomputed ones.
    buffer->fromTexture = 1;
    return true;
}

bool InitialiseEmissiveBufferFromTexture(const DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materials,
                                         const TextureParameters& texture, int32_t, EmissiveBuffer* buffer,
                                         float maximum)
{
    // RGBM: the fourth channel scales the colour up to the range.
    if (materials == nullptr || buffer == nullptr || buffer->workspace == nullptr || !TextureUsable(texture) ||
        !SampleClusters(*buffer, texture, [buffer, maximum](uint32_t c, const float (&mean)[4])
                        {
                            // Applied to the averaged channels rather than to each texel: a mean
                            // of (0.5, 0.25, 0) with alpha 0.5 and a maximum of 8 has scale 4 and
                            // gives (2, 1, 0).
                            const float scale = mean[3] * maximum;
                            buffer->base[c] = {{mean[0] * scale, mean[1] * scale, mean[2] * scale}, 0.0f};
                        }))
        return false;
    buffer->fromTexture = 1;
    // The solve reads values, not base, so the new base has to be carried over before returning.
    ApplyDynamicEmission(workspace, *buffer);
    return true;
}

bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace*, const ClusterAlbedoWorkspaceMaterialData* materials,
                        AlbedoBuffer* buffer)
{
    // True means the arguments were usable, not that anything was copied. When the counts differ,
    // clusters beyond the smaller one keep what they held.
    if (materials == nullptr || buffer == nullptr)
        return false;
    // Until a texture gave the albedo, the precomputed values stand.
    if (buffer->fromTexture == 0 && materials->albedo != nullptr)
        std::memcpy(buffer->values, materials->albedo,
                    sizeof(ClusterMaterial) * std::min(buffer->clusterCount, materials->header.clusterCount));
    return true;
}

bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials,
                          EmissiveBuffer* buffer)
{
    if (materials == nullptr || buffer == nullptr)
        return false;
    if (buffer->fromTexture == 0 && materials->emission != nullptr)
        std::memcpy(buffer->base, materials->emission,
                    sizeof(ClusterMaterial) * std::min(buffer->clusterCount, materials->header.clusterCount));
    // Runs even when a texture gave the base, since this is how colours set after the last update
    // get into the values.
    ApplyDynamicEmission(workspace, *buffer);
    return true;
}

size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materials)
{
    const size_t n = materials != nullptr ? materials->header.instanceCount : 0;
    // One index per instance entry, and at least one so that the size is never zero: no entries
    // give 16 bytes, five give 32.
    return Align16(std::max<size_t>(n, 1) * sizeof(uint32_t));
}

bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materials, const Geo::GeoGuid& instance,
                                         const Geo::GeoGuid& mask, const Geo::GeoGuid& maskHigh, void* lookup)
{
    if (workspace == nullptr || materials == nullptr || lookup == nullptr)
        return false;
    auto* found = static_cast<uint32_t*>(lookup);
    const size_t count = FindInstanceClusters(*materials, instance, mask, maskHigh, found);
    // Clusters that are already dynamic are passed over, so a repeated call keeps their colour;
    // new ones are black until one is set.
    for (size_t i = 0; i < count; ++i)
        if (found[i] < workspace->clusterCount && workspace->dynamic[found[i]] == 0)
        {
            workspace->dynamic[found[i]] = 1;
            workspace->dynamicEmission[found[i]] = {{0, 0, 0}, 0};
        }
    // Reports whether the instance matched, so it is also true when its clusters were dynamic
    // before.
    return count != 0;
}

bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materials,
                               const Geo::GeoGuid& instance, const Geo::GeoGuid& mask, const Geo::GeoGuid& maskHigh,
                               const float (&colour)[4], void* lookup)
{
    if (workspace == nullptr || materials == nullptr || lookup == nullptr)
        return false;
    auto* found = static_cast<uint32_t*>(lookup);
    const size_t count = FindInstanceClusters(*materials, instance, mask, maskHigh, found);
    bool set = false;
    // Only clusters marked by InitialiseMaterialEmissiveAsDynamic take the colour, so that call
    // must come first; otherwise nothing is written and the result is false.
    for (size_t i = 0; i < count; ++i)
        if (found[i] < workspace->clusterCount && workspace->dynamic[found[i]] != 0)
        {
            workspace->dynamicEmission[found[i]] = {{colour[0], colour[1], colour[2]}, colour[3]};
            set = true;
        }
    return set;
}
} // namespace Enlighten
