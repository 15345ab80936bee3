#include "Platform/Enlighten/EnlightenSystems.h"

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Platform/Enlighten/EnlightenSolver.h"
#include "Platform/Enlighten/EnlightenUpdateManager.h"
#include "Platform/Enlighten/GeoCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Enlighten
{
namespace
{
float* AllocateFloats(size_t count, const char* description)
{
    // The zero fill matters: the first solve reads the gathered light and the last exitant light
    // before anything has written them.
    void* p = GEO_ALLOC(count * sizeof(float), 16, description);
    if (p != nullptr)
        std::memset(p, 0, count * sizeof(float));
    return static_cast<float*>(p);
}
} // namespace

SolutionSpace* SolutionSpace::Create(const RadSystemCore& core, IGpuTexture* const textures[kSolutionSpaceTextureSlots],
                                     uint32_t irradianceFormat)
{
    const int32_t w = core.header.outputWidth;
    const int32_t h = core.header.outputHeight;
    if (w <= 0 || h <= 0 || (irradianceFormat != kIrradianceOutputRGB9E5 && irradianceFormat != kIrradianceOutputRGBM))
        return nullptr;
    void* room = GEO_ALLOC(sizeof(SolutionSpace), alignof(SolutionSpace), "SolutionSpace");
    if (room == nullptr)
        return nullptr;
    SolutionSpace* space = new (room) SolutionSpace();
    space->m_Width = w;
    space->m_Height = h;
    space->m_IrradianceFormat = irradianceFormat;
    // Kept by pointer, so the core must outlive the space.
    space->m_Core = &core;
    const size_t values = size_t(w) * size_t(h) * 4;
    space->m_Irradiance = AllocateFloats(values, "SolutionSpace irradiance");
    space->m_Directions = AllocateFloats(values, "SolutionSpace directions");
    if (space->m_Irradiance == nullptr || space->m_Directions == nullptr)
    {
        // The textures stay the caller's when no space took them.
        space->Release();
        return nullptr;
    }
    // Taken last, after every step that can fail, because Release would otherwise release textures
    // the caller still owns.
    for (int32_t i = 0; i < kSolutionSpaceTextureSlots; ++i)
        space->m_Textures[i] = textures != nullptr ? textures[i] : nullptr;
    return space;
}

void SolutionSpace::Release()
{
    for (IGpuTexture*& texture : m_Textures)
        if (texture != nullptr)
        {
            texture->Release();
            texture = nullptr;
        }
    GEO_FREE(m_Irradiance, "SolutionSpace irradiance");
    GEO_FREE(m_Directions, "SolutionSpace directions");
    // The object was placement-constructed, so its destructor is run by hand before its memory
    // goes back. The pointer is dead after this call.
    this->~SolutionSpace();
    GEO_FREE(this, "SolutionSpace");
}

void SolutionSpace::WriteKind(int32_t kind, int32_t format, const float* values)
{
    // Cleared first, so each early return below leaves the kind reported as not written.
    m_Wrote[kind] = false;
    IGpuTexture* texture = m_Textures[kind];
    IGpuTextureUpdater* updater = texture != nullptr ? texture->GetTextureUpdater() : nullptr;
    if (updater == nullptr || !updater->IsFormat(format))
        return;
    auto* data = static_cast<unsigned char*>(updater->GetTextureData());
    if (data == nullptr)
        return;
    const int32_t pitch = updater->GetTextureRowPitch();
    updater->BeginUpdate();
    for (int32_t y = 0; y < m_Height; ++y)
    {
        // The pitch is in bytes and may exceed the width's four bytes per texel, so rows are found
        // through it and not by counting texels.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(pitch));
        for (int32_t x = 0; x < m_Width; ++x)
        {
            // Four floats per texel without padding: in a space 8 wide, x = 3 and y = 2 is texel
            // 19 and starts at float 76.
            const float* texel = values + (size_t(y) * size_t(m_Width) + size_t(x)) * 4;
            const uint32_t packed = format == kOutputFormatRGB9E5 ? EncodeRGB9E5(texel) : EncodeRGBM(texel);
            std::memcpy(row + x, &packed, sizeof(packed));
        }
    }
    updater->EndUpdate();
    m_Wrote[kind] = true;
}

void SolutionSpace::Commit()
{
    const int32_t irradianceFormat =
        m_IrradianceFormat == kIrradianceOutputRGB9E5 ? kOutputFormatRGB9E5 : kOutputFormatRGBM;
    WriteKind(kOutputIrradiance, irradianceFormat, m_Irradiance);
    WriteKind(kOutputDirectionality, kOutputFormatRGBM, m_Directions);
    // Cleared even when no texture accepted the data; WroteOutput tells which kinds were written
    // by the last commit.
    m_HasNewOutput = false;
}

BaseSystem::~BaseSystem()
{
    // Only the four cluster buffers belong to the system. Its workspace, visibility data, albedo
    // buffers and solution spaces are left alone.
    GEO_FREE(m_InputLighting, "BaseSystem input lighting");
    GEO_FREE(m_Gathered, "BaseSystem gathered");
    GEO_FREE(m_Sky, "BaseSystem sky");
    GEO_FREE(m_Next, "BaseSystem next");
}

void DestroySystem(BaseSystem* system)
{
    if (system == nullptr)
        return;
    // The destructor is virtual, so a derived system is destroyed whole through the base pointer
    // before its block is freed.
    system->~BaseSystem();
    GEO_FREE(system, "System this");
}

void BaseSystem::SetAlbedoData(const SystemAlbedoData& data)
{
    // Copies the pointers and not the buffers behind them, which must stay valid for as long as
    // the system may solve.
    m_AlbedoData = data;
    m_HasNewAlbedo = true;
    m_NeedsSolve = true;
}

void BaseSystem::CommitOutput()
{
    for (int32_t i = 0; i < m_SolutionSpaceCount; ++i)
        if (m_SolutionSpaces[i] != nullptr && m_SolutionSpaces[i]->HasNewOutput())
            m_SolutionSpaces[i]->Commit();
}

void BaseSystem::SetSolutionSpaces(SolutionSpace* const* spaces, int32_t count)
{
    // Clamped to the array: a count of 6 keeps the first four spaces, a negative one keeps none.
    m_SolutionSpaceCount = count < 0 ? 0 : (count > kMaxSolutionSpaces ? kMaxSolutionSpaces : count);
    // Unused slots are nulled so that no pointer to an earlier space remains. This does not ask
    // for a solve; MarkForResolve does that.
    for (int32_t i = 0; i < kMaxSolutionSpaces; ++i)
        m_SolutionSpaces[i] = i < m_SolutionSpaceCount ? spaces[i] : nullptr;
}

bool BaseSystem::Initialise(const Geo::GeoGuid& id, const InputWorkspace& workspace, const void* visibility)
{
    m_Id = id;
    m_Workspace = &workspace;
    m_Visibility = visibility;
    const size_t clusters = workspace.header.clusterCount;
    // At least one cluster's room is taken, so an empty workspace still gets real buffers. 100
    // clusters take 1600 bytes, or 400 floats, in each of the four.
    m_InputLightingSize = (clusters == 0 ? 1 : clusters) * 4 * sizeof(float);
    const size_t floats = m_InputLightingSize / sizeof(float);
    m_InputLighting = AllocateFloats(floats, "BaseSystem input lighting");
    m_Gathered = AllocateFloats(floats, "BaseSystem gathered");
    m_Sky = AllocateFloats(floats, "BaseSystem sky");
    m_Next = AllocateFloats(floats, "BaseSystem next");
    // After a failure the buffers that were made stay in the members, and the destructor frees
    // them. Meant to run once per object, as it overwrites those members.
    return m_InputLighting != nullptr && m_Gathered != nullptr && m_Sky != nullptr && m_Next != nullptr;
}

namespace
{
// A bounce changing no cluster by more than this share of the brightest has settled.
constexpr float kSettledChange = 1e-4f;

// Direct light and sky over the cluster's points, weighted by their areas.
void LightCluster(const InputWorkspace& workspace, uint32_t cluster, const CpuWorker& worker, const float* skySH,
                  float direct[3], float sky[3])
{
    const InputCluster& c = workspace.clusters[cluster];
    // Summed in 64 bits, so a large first point and count cannot wrap round and pass the range
    // test. A cluster that fails it stays unlit.
    const uint64_t end = uint64_t(c.firstPoint) + c.pointCount;
    if (end > workspace.header.pointCount || workspace.points == nullptr)
        return;
    float total = 0.0f;
    for (uint64_t p = c.firstPoint; p < end; ++p)
    {
        const InputPoint& point = workspace.points[p];
        // A negative or NaN area counts as zero and cannot upset the average.
        const float weight = point.area > 0.0f ? point.area : 0.0f;
        float lit[3] = {0, 0, 0};
        for (const auto& entry : worker.m_Lights)
            AddDirectLight(entry.second, point.position, point.normal, lit);
        float fromSky[3] = {0, 0, 0};
        if (skySH != nullptr)
            EvaluateIrradiance(skySH, point.normal, fromSky);
        for (int i = 0; i < 3; ++i)
        {
            direct[i] += lit[i] * weight;
            sky[i] += fromSky[i] * weight;
        }
        total += weight;
    }
    // Turns the sums into area-weighted means: points of area 1 and 3, lit by 1 and 0, give 0.25.
    // With no area at all the sums are already zero. The caller passes direct and sky in as zero.
    for (int i = 0; total > 0.0f && i < 3; ++i)
    {
        direct[i] /= total;
        sky[i] /= total;
    }
}

const ClusterMaterial* MaterialOf(const ClusterMaterial* values, uint32_t count, uint32_t cluster)
{
    // Null for a cluster the buffer does not cover; Solve then takes its albedo or emission as
    // black.
    return values != nullptr && cluster < count ? &values[cluster] : nullptr;
}
} // namespace

void BaseSystem::Solve(const CpuWorker& worker)
{
    // This clears m_NeedsSolve, so the test at the end can raise it again for a further bounce.
    if (!BeginSolve())
        return;
    m_HasNewAlbedo = false;
    // The first solution space supplies the core. Without it there are no form factors: clusters
    // exchange no light and see the whole sky.
    SolutionSpace* space = GetSolutionSpace(0);
    const RadSystemCore* core = space != nullptr ? space->GetCore() : nullptr;
    const uint32_t clusters = m_Workspace != nullptr && m_Workspace->clusters != nullptr ? m_Workspace->header.clusterCount : 0;
    const UpdateManagerWorkerProperties& properties = worker.GetProperties();

    float skySH[kShFloats];
    // Without an environment skySH stays unset, which is why LightCluster is then given null in
    // its place.
    const StoredEnvironment* environment = worker.FindEnvironment(m_EnvironmentId);
    if (environment != nullptr)
    {
        ClearSH(skySH);
        AddEnvironmentToSH(skySH, *environment, 1.0f);
    }

    // The share of each cluster's hemisphere that its system's other clusters cover is hidden from the sky.
    const FormFactor* formFactors = core != nullptr ? core->formFactors : nullptr;
    const uint32_t formFactorCount = formFactors != nullptr ? core->header.formFactorCount : 0;
    // The fourth float of each cluster in m_Next serves as scratch for its summed form factor
    // weights until the loop below has read it and sets it to 1.
    std::fill(m_Next, m_Next + size_t(clusters) * 4, 0.0f);
    for (uint32_t i = 0; i < formFactorCount; ++i)
        if (formFactors[i].receiver < clusters)
            m_Next[formFactors[i].receiver * 4 + 3] += formFactors[i].weight;

    const AlbedoBuffer* albedo = m_AlbedoData.albedoBuffer;
    const EmissiveBuffer* emission = m_AlbedoData.emissionBuffer;
    float brightest = 0.0f;
    for (uint32_t c = 0; c < clusters; ++c)
    {
        float direct[3] = {0, 0, 0};
        float sky[3] = {0, 0, 0};
        LightCluster(*m_Workspace, c, worker, environment != nullptr ? skySH : nullptr, direct, sky);
        // Weights of 0.3 and 0.45 leave a quarter of the sky; sums above 1 are clamped to no sky
        // at all.
        const float skyShare = std::clamp(1.0f - m_Next[c * 4 + 3], 0.0f, 1.0f);
        const ClusterMaterial* a = albedo != nullptr ? MaterialOf(albedo->values, albedo->clusterCount, c) : nullptr;
        const ClusterMaterial* e = emission != nullptr ? MaterialOf(emission->values, emission->clusterCount, c) : nullptr;
        for (int i = 0; i < 3; ++i)
        {
            // The sky is stored here and reaches the exitant light through m_Gathered, so it
            // starts to count on the solve after this one.
            m_Sky[c * 4 + i] = sky[i] * skyShare;
            // One bounce further than the last solve: what was gathered then lights the cluster now.
            const float incoming = direct[i] + properties.m_BounceScale * m_Gathered[c * 4 + i];
            // With albedo 0.5, direct light 1, gathered light 0.4, a bounce scale of 1 and
            // emission 0.1, the cluster gives off 0.5 * 1.4 + 0.1 = 0.8.
            m_Next[c * 4 + i] = (a != nullptr ? a->rgb[i] : 0.0f) * incoming + (e != nullptr ? e->rgb[i] : 0.0f);
            brightest = std::max(brightest, m_Next[c * 4 + i]);
        }
        m_Next[c * 4 + 3] = 1.0f;
    }

    float change = 0.0f;
    for (size_t i = 0; i < size_t(clusters) * 4; ++i)
    {
        // The fourth float is compared too. It goes from 0 to 1 on the first solve, so change is
        // then at least 1 and a second solve follows unless the brightest value reaches 10000.
        change = std::max(change, std::fabs(m_Next[i] - m_InputLighting[i]));
        m_InputLighting[i] = m_Next[i];
    }
    // Gathered light: the sky seen past the other clusters, and their exitant light by form factor.
    for (uint32_t c = 0; c < clusters; ++c)
        for (int i = 0; i < 4; ++i)
            m_Gathered[c * 4 + i] = i < 3 ? m_Sky[c * 4 + i] : 1.0f;
    // Runs after m_InputLighting is complete, so all receivers gather from the same bounce
    // whatever the order of the form factors.
    for (uint32_t i = 0; i < formFactorCount; ++i)
    {
        const FormFactor& f = formFactors[i];
        if (f.receiver >= clusters || f.sender >= clusters)
            continue;
        for (int k = 0; k < 3; ++k)
            m_Gathered[f.receiver * 4 + k] += f.weight * m_InputLighting[f.sender * 4 + k];
    }

    // The texel list must match the space exactly, since one index runs through both; otherwise
    // the float buffers keep their earlier values.
    if (space != nullptr && core != nullptr && core->texelClusters != nullptr &&
        int64_t(core->header.texelCount) == int64_t(space->GetWidth()) * space->GetHeight())
    {
        float* irradiance = space->GetIrradiance();
        float* directions = space->GetDirections();
        for (uint32_t t = 0; t < core->header.texelCount; ++t)
        {
            const int32_t c = core->texelClusters[t];
            const bool shown = c >= 0 && uint32_t(c) < clusters;
            // Only gathered light is written, so direct light on the cluster itself is not in the
            // output. Texels without a valid cluster, such as a negative index, are black.
            for (int k = 0; k < 3; ++k)
                irradiance[t * 4 + k] = shown ? properties.m_IndirectOutputScale * m_Gathered[c * 4 + k] : 0.0f;
            irradiance[t * 4 + 3] = 1.0f;
            // Directions as 0..1 per axis.
            const float* d = core->texelDirections != nullptr ? core->texelDirections[t].direction : nullptr;
            // Maps -1 to 0, 0 to 0.5 and 1 to 1; a core without directions gives 0.5, the zero
            // vector.
            for (int k = 0; k < 3; ++k)
                directions[t * 4 + k] = d != nullptr ? d[k] * 0.5f + 0.5f : 0.5f;
            directions[t * 4 + 3] = 1.0f;
        }
    }
    for (int32_t i = 0; i < m_SolutionSpaceCount; ++i)
        if (m_SolutionSpaces[i] != nullptr)
            m_SolutionSpaces[i]->MarkNewOutput();
    m_InputLightingValid = true;
    // Probe sets compare this count to learn that the exitant light was computed again.
    ++m_SolveCount;
    // The limit is relative only above a brightness of 1: at 20 it is 0.002, and in dim scenes it
    // stays 0.0001, so tiny values do not keep the system solving.
    if (change > kSettledChange * std::max(brightest, 1.0f))
        m_NeedsSolve = true;
}

BaseProbeSet* BaseProbeSet::Create(const RadProbeSetCore& core, int32_t, const void* positions, int32_t shFloats,
                                   float* output, size_t outputBytes)
{
    const uint32_t probes = core.header.probeCount;
    // shFloats counts coefficients per channel, not the 27 of a probe. Ten probes need exactly
    // 1080 bytes.
    if (output == nullptr || shFloats != 9 || outputBytes != size_t(probes) * kBytesPerProbe)
        return nullptr;
    void* room = GEO_ALLOC(sizeof(BaseProbeSet), alignof(BaseProbeSet), "BaseProbeSet");
    if (room == nullptr)
        return nullptr;
    BaseProbeSet* probeSet = new (room) BaseProbeSet();
    probeSet->m_Id = Geo::GeoGuid::FromBytes(core.header.probeSetId);
    probeSet->m_ProbeCount = probes;
    // Output, core and positions are borrowed; they must outlive the probe set, and Release does
    // not free them.
    probeSet->m_Output = output;
    probeSet->m_Core = &core;
    probeSet->m_Positions = static_cast<const float*>(positions);
    return probeSet;
}

void BaseProbeSet::Release()
{
    this->~BaseProbeSet();
    GEO_FREE(this, "BaseProbeSet");
}

void BaseProbeSet::Solve(const CpuWorker& worker)
{
    const uint32_t systemCount = m_Core->systems != nullptr ? m_Core->header.systemCount : 0;
    // Two systems solved 3 and 5 times give 4 + 6 = 10. The added 1 makes a system that has
    // appeared but not yet solved change the sum as well.
    uint64_t stamp = 0;
    for (uint32_t s = 0; s < systemCount; ++s)
        if (const BaseSystem* system = worker.FindSystem(Geo::GeoGuid::FromBytes(m_Core->systems[s].bytes)))
            stamp += uint64_t(system->GetSolveCount()) + 1;
    // Done before BeginSolve, which would otherwise see no reason to solve. If the update counter
    // is 0 the flag stays raised and the change is not lost.
    if (stamp != m_SystemsStamp)
    {
        m_SystemsStamp = stamp;
        m_NeedsSolve = true;
    }
    if (!BeginSolve())
        return;

    float skySH[kShFloats];
    // Cleared even without an environment, as every probe copies it below; the sky is then black.
    ClearSH(skySH);
    if (const StoredEnvironment* environment = worker.FindEnvironment(m_EnvironmentId))
        AddEnvironmentToSH(skySH, *environment, 1.0f);
    const RadProbeSetCore& core = *m_Core;
    for (uint32_t probe = 0; probe < m_ProbeCount; ++probe)
    {
        float* sh = m_Output + size_t(probe) * kFloatsPerProbe;
        const float visibility = core.environmentVisibility != nullptr ? core.environmentVisibility[probe] : 1.0f;
        // Assigns where the steps below add, so each solve starts afresh from the sky alone. That
        // is also what a probe keeps when it has no usable weights.
        for (int32_t k = 0; k < kShFloats; ++k)
            sh[k] = skySH[k] * visibility;
        if (core.weightRanges == nullptr || core.weights == nullptr)
            continue;
        const ProbeWeightRange range = core.weightRanges[probe];
        // The 64-bit sum cannot wrap, so a range reaching past the weights is refused whole.
        if (uint64_t(range.first) + range.count > core.header.weightCount)
            continue;
        const float* at = m_Positions != nullptr ? m_Positions + size_t(probe) * 4 : nullptr;
        for (uint32_t w = range.first; w < range.first + range.count; ++w)
        {
            const ProbeWeight& weight = core.weights[w];
            if (weight.system >= systemCount)
                continue;
            const BaseSystem* system = worker.FindSystem(Geo::GeoGuid::FromBytes(core.systems[weight.system].bytes));
            const InputWorkspace* workspace = system != nullptr ? system->GetWorkspace() : nullptr;
            // A system that has not solved yet is passed over; its first solve changes the stamp
            // and brings the probe set back here.
            if (workspace == nullptr || !system->IsInputLightingValid() || workspace->clusters == nullptr ||
                weight.cluster >= workspace->header.clusterCount)
                continue;
            const float* exitant = system->GetInputLightingBuffer() + size_t(weight.cluster) * 4;
            // Each cluster fills its weight's share of the probe's sphere, from where it lies.
            float direction[3] = {0, 0, 0};
            float length = 0.0f;
            if (at != nullptr)
            {
                for (int i = 0; i < 3; ++i)
                    direction[i] = workspace->clusters[weight.cluster].center[i] - at[i];
                length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
            }
            const float rgb[3] = {exitant[0] * weight.weight, exitant[1] * weight.weight, exitant[2] * weight.weight};
            if (length > 0.0f)
            {
                for (float& v : direction)
                    v /= length;
                // The weight is already in rgb, so the whole sphere is passed: a weight of 0.25
                // acts as a solid angle of pi.
                AddRadianceToSH(sh, direction, rgb, 4.0f * float(M_PI));
            }
            else
            {
                // Without a place the cluster's light comes from all around.
                for (int c = 0; c < 3; ++c)
                    sh[c * 9] += rgb[c];
            }
        }
    }
    // Raised once per solve after all probes are written, so a changed count means the whole
    // output is new.
    ++m_OutputCounter;
}
} // namespace Enlighten
