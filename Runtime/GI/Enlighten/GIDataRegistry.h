#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"

// The precomputed data of the GI systems and probe sets in use, by identifier. A load reads every file
// of the identifiers not yet held and makes them pending; a commit makes them loaded; pruning and
// unloading release data through the operations that match how it was read. Main thread only.
class GIDataRegistry
{
public:
    GIDataRegistry() = default;
    // Releases whatever is still held.
    ~GIDataRegistry();
    GIDataRegistry(const GIDataRegistry&) = delete;
    GIDataRegistry& operator=(const GIDataRegistry&) = delete;

    // True when every wanted system without data loaded completely.
    bool LoadSystemData(const core::string& folder, SortedHash128Set& wanted);
    bool LoadProbeSetData(const core::string& folder, SortedHash128Set& wanted);
    void CommitLoadedData();
    // Unloads the loaded identifiers that are not wanted, in identifier order.
    void PruneSystemData(SortedHash128Set& wanted);
    void PruneProbeSetData(SortedHash128Set& wanted);
    void UnloadSystemData(const Hash128& identifier);
    void UnloadProbeSetData(const Hash128& identifier);
    // Unloads the data of every system for which isInUse answers false.
    void UnloadOrphanSystemData(bool (*isInUse)(const Hash128& identifier, void* user), void* user);

    const RadiosityData* FindSystemData(const Hash128& identifier) const;
    // The material code fills the record's material buffers.
    RadiosityData* FindSystemData(const Hash128& identifier);
    const ProbeSetData* FindProbeSetData(const Hash128& identifier) const;
    const RadiosityDataMap& GetSystemData() const { return m_SystemData; }
    const ProbeSetDataMap& GetProbeSetData() const { return m_ProbeSetData; }
    SortedHash128Set& GetLoadedSystems() { return m_LoadedSystems; }
    SortedHash128Set& GetPendingSystems() { return m_PendingSystems; }
    SortedHash128Set& GetLoadedProbeSets() { return m_LoadedProbeSets; }
    SortedHash128Set& GetPendingProbeSets() { return m_PendingProbeSets; }

private:
    // Reads one field of the system's entry, making the entry on the first success.
    template <class T>
    bool ReadSystemField(T* RadiosityData::*field, const core::string& folder, const Hash128& identifier);
    template <class T>
    bool ReadProbeSetField(T* ProbeSetData::*field, const core::string& folder, const Hash128& identifier);

    SortedHash128Set m_LoadedSystems;
    SortedHash128Set m_PendingSystems;
    RadiosityDataMap m_SystemData;
    SortedHash128Set m_LoadedProbeSets;
    SortedHash128Set m_PendingProbeSets;
    ProbeSetDataMap m_ProbeSetData;
};
