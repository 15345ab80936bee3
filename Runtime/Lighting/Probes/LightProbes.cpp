/*
 * Holds baked probe lighting and prepares the flat arrays that rendering reads. RefreshRenderData
 * copies the baked coefficients and discards a tessellation with bad indices, and
 * SetRealtimeCoefficients attaches or detaches a second set. Probe sets are looked up by hash
 * through binary search, so the maps involved have to be ordered by Hash128Less.
 */
#include "Runtime/Lighting/Probes/LightProbes.h"

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Probes/LightProbeInterpolation.h"
#include "Runtime/Lighting/Probes/LightProbesTransfer.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{
uint64_t HashWord(const Hash128& hash, int word)
{
    uint64_t value = 0;
    // Bytes are joined from the highest down, so byte 0 is the least significant and the order of
    // hashes does not depend on the machine's byte order.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | hash.bytes[word * 8 + i];
    return value;
}

// The first entry whose key is not below the hash, when its key equals it.
template <typename Entry>
const Entry* FindKey(const dynamic_array<Entry>& entries, const Hash128& hash)
{
    // The search assumes entries sorted by Hash128Less; in an unsorted map, present keys can be
    // missed.
    const Entry* found = std::lower_bound(entries.begin(), entries.end(), hash,
                                          [](const Entry& e, const Hash128& h) { return Hash128Less(e.first, h); });
    if (found == entries.end() || Hash128Less(hash, found->first))
        return nullptr;
    return found;
}
} // namespace

PLIMO_REGISTER_CLASS(LightProbes, 258);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(LightProbes)

bool Hash128Less(const Hash128& a, const Hash128& b)
{
    // The first eight bytes decide, and the second eight matter only on a tie.
    const uint64_t a0 = HashWord(a, 0), b0 = HashWord(b, 0);
    if (a0 != b0)
        return a0 < b0;
    return HashWord(a, 1) < HashWord(b, 1);
}

int32_t ProbeSetMap::FindOffset(const Hash128& hash) const
{
    const auto* entry = FindKey(entries, hash);
    // -1 stands for an unknown hash, so callers must test for it before using the offset.
    return entry != nullptr ? entry->second.m_Offset : -1;
}

LightProbes::LightProbes(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

LightProbes::~LightProbes() = default;

void LightProbes::RefreshRenderData()
{
    // The size is counted in floats but the copy below in whole SphericalHarmonicsL2 objects, so
    // the two agree only while that type is exactly kFloatCount packed floats.
    m_Data.bakedCoefficients.resize_uninitialized(m_BakedCoefficients.size() * SphericalHarmonicsL2::kFloatCount);
    if (!m_BakedCoefficients.empty())
        std::memcpy(m_Data.bakedCoefficients.data(), m_BakedCoefficients.data(),
                    m_BakedCoefficients.size() * sizeof(SphericalHarmonicsL2));
    if (!ValidateLightProbeTessellation(m_Data))
    {
        LogReport(kLogModeError, GetInstanceID(),
                  "Light probes '%s': the tetrahedralization names probes or cells that do not exist; the "
                  "probes are used without it.",
                  GetName());
        // Dropping just the cells keeps the coefficients usable, but leaves a tessellation that
        // FindTetrahedron must not be called with.
        m_Data.tetrahedra.clear_dealloc();
    }
}

std::pair<int32_t, int32_t> LightProbes::FindNonTetrahedralizedProbeSet(const Hash128& hash) const
{
    // The map stores an index into m_ProbeSets, not an offset, so a hit needs this second lookup.
    // A miss returns offset -1 and size 0.
    const auto* entry = FindKey(m_NonTetrahedralizedProbeSetIndexMap, hash);
    // The map is read as stored; an index past the directory names no set.
    if (entry == nullptr || entry->second < 0 || size_t(entry->second) >= m_ProbeSets.size())
        return {-1, 0};
    const ProbeSetIndex& set = m_ProbeSets[size_t(entry->second)];
    return {set.m_Offset, set.m_Size};
}

void LightProbes::BuildProbeSetMap(ProbeSetMap& map) const
{
    map.entries.clear();
    map.entries.reserve(m_ProbeSets.size());
    for (const ProbeSetIndex& set : m_ProbeSets)
        map.entries.push_back(std::make_pair(set.m_Hash, set));
    // Entries were added in directory order, and FindOffset works only after this sort. Of several
    // sets with the same hash, the lookup returns whichever the sort puts first.
    std::sort(map.entries.begin(), map.entries.end(),
              [](const auto& a, const auto& b) { return Hash128Less(a.first, b.first); });
}

void LightProbes::SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients)
{
    // A count that differs from the probe count is ignored: the former attachment stays and no
    // callback runs. Null passes through and detaches.
    if (coefficients != nullptr && int32_t(coefficients->size()) != GetProbeCount())
        return;
    // Render jobs read the attached coefficients.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->SyncFrameJobFences();
    // The pointer is kept besides the flat copy, so the array must remain alive while attached.
    // The copy is taken at this call, and later edits to the array do not reach it by themselves.
    m_Realtime = coefficients;
    if (coefficients != nullptr && !coefficients->empty())
    {
        m_Data.realtimeCoefficients.resize_uninitialized(coefficients->size() * SphericalHarmonicsL2::kFloatCount);
        std::memcpy(m_Data.realtimeCoefficients.data(), coefficients->data(),
                    coefficients->size() * sizeof(SphericalHarmonicsL2));
    }
    else
        m_Data.realtimeCoefficients.clear_dealloc();
    // Invoked last so that listeners find the pointer and the flat copy already in step, also
    // after a detach.
    EngineCallbackHub::Get().lightProbesChanged.Invoke();
}
