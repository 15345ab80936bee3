#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/RenderLoops/Lighting/LightProbeData.h"
#include "Runtime/SceneGraph/Tags/NamedObject.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <cstdint>
#include <utility>

// A range of probes baked together, named by its hash.
struct ProbeSetIndex
{
    Hash128 m_Hash;
    int32_t m_Offset = 0;
    int32_t m_Size = 0;
};

// Hash order: two little-endian 64-bit words, bytes 0..7 first.
bool Hash128Less(const Hash128& a, const Hash128& b);

// The probe sets by hash, sorted, for the realtime GI runtime.
struct ProbeSetMap
{
    dynamic_array<std::pair<Hash128, ProbeSetIndex>> entries =
        dynamic_array<std::pair<Hash128, ProbeSetIndex>>(kMemGI);

    // The offset of the first set with that hash, -1 without one.
    int32_t FindOffset(const Hash128& hash) const;
};

// A scene's baked light probes: positions, their tessellation, SH lighting and occlusion per probe, and
// the probe-set directory. The tessellation the render loops walk is checked at every read; a damaged one
// is dropped, so renderers fall back to the ambient probe.
class LightProbes : public NamedObject
{
    PLIMO_DECLARE_OBJECT_CLASS(LightProbes, NamedObject)
public:
    LightProbes(MemLabelIdentifier label, ObjectCreationMode mode);
    ~LightProbes() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetProbeCount() const { return int32_t(m_Data.positions.size()); }
    // The render loops' view: tessellation, positions, coefficients, occlusion and realtime part.
    const LightProbeData& GetRenderData() const { return m_Data; }

    // The set the non-tessellated map names for the hash: (offset, size), or (-1, 0).
    std::pair<int32_t, int32_t> FindNonTetrahedralizedProbeSet(const Hash128& hash) const;
    void BuildProbeSetMap(ProbeSetMap& map) const;

    // Attaches (one entry per probe) or detaches (null) the realtime GI coefficients; an array of another
    // size is ignored. The array stays the caller's.
    void SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients);
    const dynamic_array<SphericalHarmonicsL2>* GetRealtimeCoefficients() const { return m_Realtime; }

    // Stored and edited fields; RefreshRenderData makes the view follow them.
    dynamic_array<ProbeSetIndex> m_ProbeSets = dynamic_array<ProbeSetIndex>(kMemGI);
    dynamic_array<std::pair<Hash128, int32_t>> m_NonTetrahedralizedProbeSetIndexMap =
        dynamic_array<std::pair<Hash128, int32_t>>(kMemGI);
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients = dynamic_array<SphericalHarmonicsL2>(kMemRenderer);
    // Tessellation, positions and occlusion are stored in the view itself.
    LightProbeData m_Data;

    // Copies the coefficients into the view and drops a tessellation that names missing probes, rays or
    // cells (with one error naming the asset).
    void RefreshRenderData();

private:
    const dynamic_array<SphericalHarmonicsL2>* m_Realtime = nullptr;
};

PLIMO_DECLARE_CLASS_REGISTRATION(LightProbes);
