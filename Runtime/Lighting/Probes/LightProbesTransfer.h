/*
 * Describes the light-probe asset's stored form as one templated walk that serves reading and
 * writing alike, so the order of the calls is the stored layout. LightProbes::Transfer drives it:
 * the base class first, then the "m_Data" compound, the baked coefficients and the occlusion. The
 * compound is put together from small wrappers that hold references, so a read lands straight in
 * the asset's own members. After a read the render view is brought up to date before the
 * light-probe callback is invoked.
 */
#pragma once

#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Lighting/Probes/LightProbes.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Tags/NamedObjectTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

// The light-probe asset's stored form, for the engine's back ends and the tools' record readers.

// Stored records of the asset's arrays, described where the render loops' view types cannot be.
#define LIGHT_PROBE_RECORD_TRAITS(CppType, Name, MinSize)                                                    \
    template <>                                                                                              \
    struct SerializeTraits<CppType>                                                                          \
    {                                                                                                        \
        static const char* GetTypeString() { return Name; }                                                  \
        static constexpr bool kIsBasicType = false;                                                          \
        static constexpr bool kIsContainer = false;                                                          \
        static constexpr uint64_t kMinStreamedSize = MinSize;                                                \
        template <class TransferFunction>                                                                    \
        static void Transfer(CppType& data, TransferFunction& transfer);                                     \
    };                                                                                                       \
    template <>                                                                                              \
    struct MightContainObjectReference<CppType>                                                              \
    {                                                                                                        \
        static constexpr bool value = false;                                                                 \
    };                                                                                                       \
    template <class TransferFunction>                                                                        \
    void SerializeTraits<CppType>::Transfer(CppType& data, TransferFunction& transfer)

// The 80 bytes are four 4-byte indices, four 4-byte neighbours and 48 bytes of matrix; a field
// added here has to be added to that sum.
LIGHT_PROBE_RECORD_TRAITS(LightProbeTetrahedron, "Tetrahedron", 80)
{
    static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    // Each element is a field of its own, with the subscript as part of its name, rather than an
    // entry of a counted array.
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(data.indices[i], kIndices[i]);
    // A second loop, because all four indices come before the first neighbour; merging the loops
    // would interleave them and change the layout.
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(data.neighbors[i], kNeighbors[i]);
    transfer.Transfer(data.matrix, "matrix");
}

// A 16-byte hash and two 4-byte integers make the 24.
LIGHT_PROBE_RECORD_TRAITS(ProbeSetIndex, "ProbeSetIndex", 24)
{
    transfer.Transfer(data.m_Hash, "m_Hash");
    transfer.Transfer(data.m_Offset, "m_Offset");
    transfer.Transfer(data.m_Size, "m_Size");
}

namespace light_probes_transfer
{
// A fixed four-slot array stored as a counted "staticvector". Reads keep at most four stored values (the
// surplus is read past) and leave the slots beyond a shorter stored count as they were.
template <typename T, class TransferFunction>
void TransferFourSlots(TransferFunction& transfer, T (&slots)[4], const char* name)
{
    dynamic_array<T> values(kMemTempAlloc);
    // Filled from the slots beforehand so that a write stores exactly four values; a read replaces
    // the contents and may change the size.
    values.assign(slots, slots + 4);
    transfer.TransferWithTypeString(values, name, "staticvector");
    // A stored count of 2 sets slots 0 and 1 only, while a stored count of 6 sets all four from
    // its first four values. Without the minimum the copy would run past the end of slots.
    if (transfer.IsReading())
        std::copy_n(values.begin(), std::min<size_t>(values.size(), 4), slots);
}
} // namespace light_probes_transfer

// The minimum is far below a full record because each of the three lists may be stored empty:
// three 4-byte counts make 12.
LIGHT_PROBE_RECORD_TRAITS(LightProbeOcclusion, "LightProbeOcclusion", 12)
{
    light_probes_transfer::TransferFourSlots(transfer, data.lightIndices, "m_ProbeOcclusionLightIndex");
    light_probes_transfer::TransferFourSlots(transfer, data.occlusion, "m_Occlusion");
    light_probes_transfer::TransferFourSlots(transfer, data.channels, "m_OcclusionMaskChannel");
}

#undef LIGHT_PROBE_RECORD_TRAITS

namespace light_probes_transfer
{
// The stored "LightProbeData" compound over the asset's members.
struct StoredProbeData
{
    DECLARE_SERIALIZE_TYPE("LightProbeData")
    LightProbes& probes;

    // This nesting exists in the stored form only; in memory both arrays are direct members of
    // LightProbeData.
    struct Tessellation
    {
        DECLARE_SERIALIZE_TYPE("ProbeSetTetrahedralization")
        LightProbeData& data;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(data.tetrahedra, "m_Tetrahedra");
            transfer.Align();
            transfer.Transfer(data.hullRays, "m_HullRays");
            transfer.Align();
        }
    };

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The wrapper only carries a reference, so nothing has to be copied back after a read.
        Tessellation tessellation{probes.m_Data};
        transfer.Transfer(tessellation, "m_Tetrahedralization");
        transfer.Transfer(probes.m_ProbeSets, "m_ProbeSets");
        transfer.Align();
        transfer.Transfer(probes.m_Data.positions, "m_Positions");
        transfer.Align();
        // Stored under the type name "map", although in memory it stays a plain array of pairs.
        transfer.TransferWithTypeString(probes.m_NonTetrahedralizedProbeSetIndexMap,
                                        "m_NonTetrahedralizedProbeSetIndexMap", "map");
    }
};
} // namespace light_probes_transfer

// A rejected root returns before any member is touched, so neither RefreshRenderData nor the
// callback runs for it. The type test is made at compile time because the other back ends need not
// offer GetStoredRoot.
template <class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    // Stored data of another shape has no "Base" root: nothing of it is ours.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeReadTransfer>)
        if (std::strcmp(transfer.GetStoredRoot().Name(), "Base") != 0)
            return;
    Super::Transfer(transfer);
    light_probes_transfer::StoredProbeData data{*this};
    transfer.Transfer(data, "m_Data");
    transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
    transfer.Align();
    // Stored beside "m_Data" at the top level, although in memory it belongs to the view; moving
    // it into StoredProbeData would change the layout.
    transfer.Transfer(m_Data.occlusion, "m_BakedLightOcclusion");
    transfer.Align();
    // The coefficients were read into the asset, not into the view, so they still have to be
    // copied over. This precedes the callback so that listeners find the view in step with the
    // fields just read.
    if (transfer.IsReading())
        RefreshRenderData();
    EngineCallbackHub::Get().lightProbesChanged.Invoke();
}

