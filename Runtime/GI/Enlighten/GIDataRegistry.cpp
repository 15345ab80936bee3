/*
 * Holds the GI data records by identifier, and tracks in separate sets which of them are pending
 * and which are loaded. Loading fills the maps through the ReadGIData overloads and marks
 * identifiers pending; CommitLoadedData then moves the identifiers, not the data, to the loaded
 * sets. Pruning looks at the loaded sets alone, so data still pending survives it. Every unload
 * goes through one function per kind, which keeps the map and both sets in step.
 */
#include "Runtime/GI/Enlighten/GIDataRegistry.h"

#include "Platform/Enlighten/EnlightenReaders.h"
#include "Platform/Enlighten/GeoCore.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/GI/Enlighten/GIDataReaders.h"
#include "Runtime/GI/Enlighten/GITexelIdMap.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions.h"

namespace
{
// Each field goes back through the function that matches how it was made. The last five are the
// material buffers, which are not read from files but filled in later through the non-const
// FindSystemData.
void ReleaseRadiosityData(RadiosityData& data)
{
    Enlighten::DeleteInputWorkspace(data.inputWorkspace);
    Enlighten::FreeVisibilityData(data.visibilityData);
    Enlighten::DeleteRadSystemCore(data.radSystemCore);
    Enlighten::DeleteClusterAlbedoWorkspaceMaterialData(data.clusterMaterials);
    if (data.rgbxTexture != nullptr)
        data.rgbxTexture->Release();
    GITexelIdMap::Destroy(data.texelIdMap);
    for (void* buffer : {data.albedoBuffer, data.emissionBuffer, data.dynamicMaterialWorkspace,
                         data.albedoTextureData, data.emissionTextureData})
        GEO_FREE(buffer, "GI material buffer");
    // Clears the freed pointers, so that the record owns nothing if it is looked at again.
    data = RadiosityData();
}

void ReleaseProbeSetData(ProbeSetData& data)
{
    Enlighten::DeleteRadProbeSetCore(data.radProbeSetCore);
    ProbeSetPositions::Destroy(data.positions);
    data = ProbeSetData();
}

// The loaded identifiers that are not wanted, in identifier order.
dynamic_array<Hash128> UnwantedOf(SortedHash128Set& loaded, SortedHash128Set& wanted)
{
    // The identifiers are copied out first because the callers unload them one by one, which
    // erases from the very set walked here.
    dynamic_array<Hash128> unwanted(kMemTempAlloc);
    for (const Hash128& identifier : loaded)
        if (!wanted.Contains(identifier))
            unwanted.push_back(identifier);
    return unwanted;
}
} // namespace

GIDataRegistry::~GIDataRegistry()
{
    for (auto& [identifier, data] : m_SystemData)
        ReleaseRadiosityData(data);
    for (auto& [identifier, data] : m_ProbeSetData)
        ReleaseProbeSetData(data);
}

// The field's type selects the ReadGIData overload. The map entry is made only after a successful
// read, so a system with no readable file gets none.
template <class T>
bool GIDataRegistry::ReadSystemField(T* RadiosityData::*field, const core::string& folder, const Hash128& identifier)
{
    T* object = nullptr;
    if (!ReadGIData(object, folder, identifier))
        return false;
    EmplaceIfAbsent(m_SystemData, identifier).first->second.*field = object;
    return true;
}

template <class T>
bool GIDataRegistry::ReadProbeSetField(T* ProbeSetData::*field, const core::string& folder, const Hash128& identifier)
{
    T* object = nullptr;
    if (!ReadGIData(object, folder, identifier))
        return false;
    EmplaceIfAbsent(m_ProbeSetData, identifier).first->second.*field = object;
    return true;
}

bool GIDataRegistry::LoadSystemData(const core::string& folder, SortedHash128Set& wanted)
{
    bool allLoaded = true;
    for (const Hash128& identifier : wanted)
    {
        // Having an entry is what counts as held: the files are not read again and the system does
        // not affect the result.
        if (m_SystemData.find(identifier) != m_SystemData.end())
            continue;
        // All four are attempted, whatever the others give.
        const bool workspace = ReadSystemField(&RadiosityData::inputWorkspace, folder, identifier);
        const bool visibility = ReadSystemField(&RadiosityData::visibilityData, folder, identifier);
        bool core = ReadSystemField(&RadiosityData::radSystemCore, folder, identifier);
        if (core)
        {
            // The core is of no use without the texture it is copied into and the texel map.
            core = ReadSystemField(&RadiosityData::rgbxTexture, folder, identifier) &&
                   ReadSystemField(&RadiosityData::texelIdMap, folder, identifier);
            // Pending depends on the core, texture and texel map alone. The workspace, visibility
            // and material reads affect the log and the returned value.
            if (core)
                m_PendingSystems.Add(identifier);
            else
                UnloadSystemData(identifier);
        }
        const bool materials = ReadSystemField(&RadiosityData::clusterMaterials, folder, identifier);
        if (!(workspace && visibility && core && materials))
        {
            LogReport(kLogModeError, 0, "Failed loading Enlighten system data for hash: 0x%s",
                      Hash128ToString(identifier).c_str());
            allLoaded = false;
        }
    }
    return allLoaded;
}

// A probe set needs both files. If the first fails no entry exists yet, and if the second fails
// the entry is removed, so a failed set is tried again by the next load and a kept one has both
// fields.
bool GIDataRegistry::LoadProbeSetData(const core::string& folder, SortedHash128Set& wanted)
{
    bool allLoaded = true;
    for (const Hash128& identifier : wanted)
    {
        if (m_ProbeSetData.find(identifier) != m_ProbeSetData.end())
            continue;
        if (!ReadProbeSetField(&ProbeSetData::radProbeSetCore, folder, identifier))
        {
            allLoaded = false;
            continue;
        }
        if (!ReadProbeSetField(&ProbeSetData::positions, folder, identifier))
        {
            UnloadProbeSetData(identifier);
            allLoaded = false;
            continue;
        }
        m_PendingProbeSets.Add(identifier);
    }
    return allLoaded;
}

void GIDataRegistry::CommitLoadedData()
{
    // Appending has to come before clearing, since the pending sets are the only record of what
    // was newly loaded.
    m_LoadedSystems.Append(m_PendingSystems);
    m_LoadedProbeSets.Append(m_PendingProbeSets);
    m_PendingSystems.Clear();
    m_PendingProbeSets.Clear();
}

void GIDataRegistry::PruneSystemData(SortedHash128Set& wanted)
{
    for (const Hash128& identifier : UnwantedOf(m_LoadedSystems, wanted))
        UnloadSystemData(identifier);
}

void GIDataRegistry::PruneProbeSetData(SortedHash128Set& wanted)
{
    for (const Hash128& identifier : UnwantedOf(m_LoadedProbeSets, wanted))
        UnloadProbeSetData(identifier);
}

// Works for a loaded, a pending or an unlisted system, which is why LoadSystemData can use it on
// one it has not yet added. The identifier is still used after the map entry is erased, so it must
// not refer to that entry's own key or to an element of the sets.
void GIDataRegistry::UnloadSystemData(const Hash128& identifier)
{
    auto found = m_SystemData.find(identifier);
    if (found != m_SystemData.end())
    {
        ReleaseRadiosityData(found->second);
        m_SystemData.erase(found);
    }
    m_LoadedSystems.Erase(identifier);
    m_PendingSystems.Erase(identifier);
}

void GIDataRegistry::UnloadProbeSetData(const Hash128& identifier)
{
    auto found = m_ProbeSetData.find(identifier);
    if (found != m_ProbeSetData.end())
    {
        ReleaseProbeSetData(found->second);
        m_ProbeSetData.erase(found);
    }
    m_LoadedProbeSets.Erase(identifier);
    m_PendingProbeSets.Erase(identifier);
}

// Walks the data map instead of the loaded set, so it also reaches entries in neither set, such as
// a system whose workspace was read but whose core was not. The callback is asked about every
// entry before the first unload, and collecting the orphans first avoids erasing from the map
// during the walk.
void GIDataRegistry::UnloadOrphanSystemData(bool (*isInUse)(const Hash128& identifier, void* user), void* user)
{
    dynamic_array<Hash128> orphans(kMemTempAlloc);
    for (const auto& [identifier, data] : m_SystemData)
        if (!isInUse(identifier, user))
            orphans.push_back(identifier);
    for (const Hash128& identifier : orphans)
        UnloadSystemData(identifier);
}

const RadiosityData* GIDataRegistry::FindSystemData(const Hash128& identifier) const
{
    auto found = m_SystemData.find(identifier);
    return found != m_SystemData.end() ? &found->second : nullptr;
}

// The pointer leads into the map and must not be used after the identifier is unloaded. A record
// may be incomplete, so a non-null answer does not promise that each field is set.
RadiosityData* GIDataRegistry::FindSystemData(const Hash128& identifier)
{
    auto found = m_SystemData.find(identifier);
    return found != m_SystemData.end() ? &found->second : nullptr;
}

const ProbeSetData* GIDataRegistry::FindProbeSetData(const Hash128& identifier) const
{
    auto found = m_ProbeSetData.find(identifier);
    return found != m_ProbeSetData.end() ? &found->second : nullptr;
}
