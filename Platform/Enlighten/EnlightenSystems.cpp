#include "Platform/Enlighten/EnlightenSystems.h"

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/GeoCore.h"

#include <cstring>
#include <new>

namespace Enlighten
{
namespace
{
float* AllocateFloats(size_t count, const char* description)
{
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
    const size_t values = size_t(w) * size_t(h) * 4;
    space->m_Irradiance = AllocateFloats(values, "SolutionSpace irradiance");
    space->m_Directions = AllocateFloats(values, "SolutionSpace directions");
    if (space->m_Irradiance == nullptr || space->m_Directions == nullptr)
    {
        // The textures stay the caller's when no space took them.
        space->Release();
        return nullptr;
    }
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
    this->~SolutionSpace();
    GEO_FREE(this, "SolutionSpace");
}

void SolutionSpace::WriteKind(int32_t kind, int32_t format, const float* values)
{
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
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(pitch));
        for (int32_t x = 0; x < m_Width; ++x)
        {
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
    m_HasNewOutput = false;
}

BaseSystem::~BaseSystem()
{
    GEO_FREE(m_InputLighting, "BaseSystem input lighting");
}

void DestroySystem(BaseSystem* system)
{
    if (system == nullptr)
        return;
    system->~BaseSystem();
    GEO_FREE(system, "System this");
}

void BaseSystem::SetAlbedoData(const SystemAlbedoData& data)
{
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
    m_SolutionSpaceCount = count < 0 ? 0 : (count > kMaxSolutionSpaces ? kMaxSolutionSpaces : count);
    for (int32_t i = 0; i < kMaxSolutionSpaces; ++i)
        m_SolutionSpaces[i] = i < m_SolutionSpaceCount ? spaces[i] : nullptr;
}

bool BaseSystem::Initialise(const Geo::GeoGuid& id, const InputWorkspace& workspace, const void* visibility)
{
    m_Id = id;
    m_Workspace = &workspace;
    m_Visibility = visibility;
    const size_t clusters = workspace.header.clusterCount;
    m_InputLightingSize = (clusters == 0 ? 1 : clusters) * 4 * sizeof(float);
    m_InputLighting = AllocateFloats(m_InputLightingSize / sizeof(float), "BaseSystem input lighting");
    return m_InputLighting != nullptr;
}

void BaseSystem::Solve()
{
    if (!BeginSolve())
        return;
    // The radiosity solve fills the solution spaces once the inputs reach the worker; until then each
    // solve hands on what the spaces hold.
    m_HasNewAlbedo = false;
    m_InputLightingValid = true;
    for (int32_t i = 0; i < m_SolutionSpaceCount; ++i)
        if (m_SolutionSpaces[i] != nullptr)
            m_SolutionSpaces[i]->MarkNewOutput();
}

BaseProbeSet* BaseProbeSet::Create(const RadProbeSetCore& core, int32_t, const void*, int32_t shFloats,
                                   float* output, size_t outputBytes)
{
    const uint32_t probes = core.header.probeCount;
    if (output == nullptr || shFloats != 9 || outputBytes != size_t(probes) * kBytesPerProbe)
        return nullptr;
    void* room = GEO_ALLOC(sizeof(BaseProbeSet), alignof(BaseProbeSet), "BaseProbeSet");
    if (room == nullptr)
        return nullptr;
    BaseProbeSet* probeSet = new (room) BaseProbeSet();
    probeSet->m_Id = Geo::GeoGuid::FromBytes(core.header.probeSetId);
    probeSet->m_ProbeCount = probes;
    probeSet->m_Output = output;
    return probeSet;
}

void BaseProbeSet::Release()
{
    this->~BaseProbeSet();
    GEO_FREE(this, "BaseProbeSet");
}

void BaseProbeSet::Solve()
{
    if (!BeginSolve())
        return;
    // Until the solver has inputs the probes hold no light.
    std::memset(m_Output, 0, size_t(m_ProbeCount) * kBytesPerProbe);
    ++m_OutputCounter;
}
} // namespace Enlighten
