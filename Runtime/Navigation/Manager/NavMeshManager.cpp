/*
 * Owns the navigation world and the registries around it: loaded data, scene entries, links and
 * agents. The store, its path query and the height query are created on demand and destroyed once
 * neither data nor link connections remain, while the crowd and the carving are kept for reuse.
 * Surfaces and links are named by integer handles, with 0 for none. Data with tiles is searched
 * through the store, data without tiles through its walkable rectangles. Adding or removing data
 * completes the carving jobs before the store changes, and UpdateNavigation does so before the
 * agents move.
 */
#include "Runtime/Navigation/Manager/NavMeshManager.h"

#include "Runtime/Navigation/Building/NavMeshBuildManager.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/StackOrTempBuffer.h"
#include "Runtime/Navigation/Carving/NavMeshCarving.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/HeightMesh/HeightMeshQuery.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Settings/NavMeshProjectSettings.h"
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/Navigation/Store/NavMeshTileFormat.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Every live manager, so that data going away can leave each of them first.
NavMeshManager* s_FirstManager = nullptr;
// The shared instance behind GetNavMeshManager. Other managers may exist beside it and are reached
// through s_FirstManager.
NavMeshManager* s_Manager = nullptr;
// Set by start-up, above navigation; they outlive any one manager.
NavMeshManager::PreUpdateFunction s_PreUpdate = nullptr;
NavMeshManager::DeltaTimeFunction s_DeltaTime = nullptr;

// A multiple of 32, so rounding a capped count up to blocks of 32 in CalculateStorePath cannot
// exceed it.
const int kMaxPathPolygons = 4096;

// Rectangles of data built at run time map a path's ends within this half-size box.
const Vector3f kRectQueryExtents(2.0f, 4.0f, 2.0f);

const float kDefaultAvoidancePredictionTime = 2.0f;
const int32_t kDefaultPathfindingIterations = 100;

// Lets CalculatePath and SamplePosition turn away points with a NaN or infinite coordinate before
// a search sees them.
bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A rectangle's polygon reference: the surface ID above, the rectangle's index plus one below. Store
// references carry a salt in their top bits, so the two never meet in one path.
NavMeshPolyRef RectRef(int32_t surfaceID, size_t index)
{
    // Surface 3 with rectangle 0 gives 0x300000001. The added one keeps the lower half from being
    // 0, which FindRect rejects.
    return NavMeshPolyRef(uint32_t(surfaceID)) << 32 | NavMeshPolyRef(index + 1);
}

NavMeshWalkableRect Placed(const NavMeshWalkableRect& rect, const Vector3f& position)
{
    NavMeshWalkableRect placed = rect;
    // Only the centre moves, so the rectangle stays aligned with the axes, as NearestOnRect
    // expects.
    placed.center = rect.center + position;
    return placed;
}

Vector3f NearestOnRect(const NavMeshWalkableRect& rect, const Vector3f& point)
{
    // With the centre at x = 0 and a half width of 2, a point at x = 5 is moved to 2, while one at
    // x = 1 keeps its x. The height is the rectangle's own in both cases.
    return Vector3f(std::clamp(point.x, rect.center.x - rect.halfWidth, rect.center.x + rect.halfWidth),
                    rect.center.y,
                    std::clamp(point.z, rect.center.z - rect.halfDepth, rect.center.z + rect.halfDepth));
}

int32_t LinkHandle(int32_t index, uint32_t version)
{
    // Index 5 with version 2 gives 0x20005, which FindLink takes apart again. Versions start at 1
    // and skip 0, so a handle is never 0, the value AddLink returns on failure.
    return int32_t((version & 0xFFFFu) << 16 | uint32_t(index));
}

void ReportCreationFailure(const char* reason)
{
    LogReport(kLogModeError, 0, "Creating NavMesh failed: '%s'", reason);
}
} // namespace

NavMeshManager::NavMeshManager()
    : m_AvoidancePredictionTime(kDefaultAvoidancePredictionTime),
      m_PathfindingIterationsPerUpdate(kDefaultPathfindingIterations),
      m_DefaultQueryExtents(0.5f, 2.0f, 0.5f), m_DefaultLinkExtents(0.5f, 0.4f, 0.5f), m_LinkFreeHead(-1),
      m_LinkSlots(kMemAI), m_Crowd(nullptr), m_Carving(nullptr),
      m_BuildManager(PLIMO_NEW(NavMeshBuildManager, kMemAI)()), m_Store(nullptr), m_Query(nullptr),
      m_HeightQuery(nullptr), m_Loaded(kMemAI), m_SceneEntries(kMemAI), m_Agents(kMemAI),
      m_WriteOrder(kMemAI), m_WriteEntries(kMemAI), m_WriteAccesses(kMemAI), m_WriteAgents(kMemAI),
      m_WriteTransforms(kMemAI), m_WriteFlags(kMemAI), m_Obstacles(kMemAI), m_ChangedObstacleTransforms(kMemAI),
      m_LastWriteGroupCount(0), m_NextManager(s_FirstManager)
{
    // Becomes the head of the list that NotifyNavMeshDataDestroyed walks; the destructor takes it
    // out again.
    s_FirstManager = this;
}

NavMeshManager::~NavMeshManager()
{
    // Builds still running finish on their thread first; none is applied.
    PLIMO_DELETE(m_BuildManager, kMemAI);
    // Agents outliving the manager are left unregistered, without a crowd agent.
    for (NavMeshAgent* agent : m_Agents)
    {
        agent->ReleaseCrowdAgent();
        agent->SetManagerIndex(-1);
    }
    // Emptied first, so that ReleaseAllCrowdAgents inside DestroyNavMesh finds no agent to release
    // a second time.
    m_Agents.clear_dealloc();
    // Must come before the two deletions below: it still completes jobs through m_Carving and
    // releases queries through m_Crowd.
    DestroyNavMesh();
    PLIMO_DELETE(m_Carving, kMemAI);
    PLIMO_DELETE(m_Crowd, kMemAI);
    // Walks the pointers that lead to each manager rather than the managers, so removing the first
    // one needs no special case.
    for (NavMeshManager** at = &s_FirstManager; *at != nullptr; at = &(*at)->m_NextManager)
        if (*at == this)
        {
            *at = m_NextManager;
            break;
        }
}

void NavMeshManager::SetAvoidancePredictionTime(float seconds)
{
    m_AvoidancePredictionTime = seconds;
    if (m_Crowd != nullptr)
        m_Crowd->SetAvoidancePredictionTime(seconds);
}

void NavMeshManager::SetPathfindingIterationsPerUpdate(int32_t iterations)
{
    m_PathfindingIterationsPerUpdate = iterations;
    if (m_Crowd != nullptr)
        m_Crowd->SetPathfindingIterationsPerUpdate(iterations);
}

// ---- The world

void NavMeshManager::CreateNavMesh()
{
    // Any earlier world goes first. The failure paths below end in the same call, which leaves
    // m_Store null; AddNavMeshData recognises a failed creation by that.
    DestroyNavMesh();
    m_Store = PLIMO_NEW(NavMesh, kMemAI)();
    m_Query = PLIMO_NEW(NavMeshQuery, kMemAI)(nullptr, 0);
    if (NavMeshStatusFailed(m_Query->Init(m_Store, kQueryNodeCount)))
    {
        ReportCreationFailure("Query allocation");
        DestroyNavMesh();
        return;
    }
    m_HeightQuery = PLIMO_NEW(HeightMeshQuery, kMemAI)();
    // Runs once the store and the height query exist, since it hands both to the crowd.
    if (!InitializeCrowd())
    {
        ReportCreationFailure("Crowd initialization");
        DestroyNavMesh();
        return;
    }
    // Made once and kept when the store is destroyed, unlike the queries above.
    if (m_Carving == nullptr)
        m_Carving = PLIMO_NEW(NavMeshCarving, kMemAI)(*this);
}

void NavMeshManager::CompleteCarveJobs()
{
    if (m_Carving != nullptr)
        m_Carving->CompleteCarveJobs();
}

void NavMeshManager::DestroyNavMesh()
{
    // The order matters: carving jobs finish, agents leave the crowd and the crowd lets go of its
    // queries while the store still exists. Only after that are the store and both queries
    // deleted.
    CompleteCarveJobs();
    ReleaseAllCrowdAgents();
    if (m_Crowd != nullptr)
        m_Crowd->ReleaseQueries();
    // The store goes as a whole: its tiles and connections need no removal one by one.
    PLIMO_DELETE(m_Store, kMemAI);
    PLIMO_DELETE(m_Query, kMemAI);
    PLIMO_DELETE(m_HeightQuery, kMemAI);
    m_Store = nullptr;
    m_Query = nullptr;
    m_HeightQuery = nullptr;
    m_Loaded.clear_dealloc();
    // Links survive, but the connections they had went with the store.
    for (LinkSlot& slot : m_LinkSlots)
        slot.connection = 0;
    m_AvoidancePredictionTime = kDefaultAvoidancePredictionTime;
    m_PathfindingIterationsPerUpdate = kDefaultPathfindingIterations;
}

void NavMeshManager::DestroyNavMeshIfUnused()
{
    // Only connections present in the store count, so a link whose connection could not be made
    // does not keep the world alive.
    if (m_Store != nullptr && m_Loaded.empty() && m_Store->GetFirstOffMeshConnection() == nullptr)
        DestroyNavMesh();
}

bool NavMeshManager::InitializeCrowd()
{
    if (m_Crowd == nullptr)
    {
        m_Crowd = PLIMO_NEW(CrowdManager, kMemAI)();
        // A crowd that fails to initialise is deleted again, so the next call starts with a fresh
        // one instead of using it half set up.
        if (!m_Crowd->Initialize(kCrowdInitialRoom))
        {
            PLIMO_DELETE(m_Crowd, kMemAI);
            m_Crowd = nullptr;
            return false;
        }
        // Lower avoidance levels sample fewer velocities.
        static const uint8_t kSampling[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        // Level 0 keeps the crowd's own parameters and is the base for the others, which replace
        // just the three sampling values. The table has four rows, so kAvoidanceLevelCount must
        // not exceed 5.
        for (int level = 1; level < CrowdManager::kAvoidanceLevelCount; ++level)
        {
            AvoidanceParams params = m_Crowd->GetAvoidanceParams(0);
            params.adaptiveDivisions = kSampling[level - 1][0];
            params.adaptiveRings = kSampling[level - 1][1];
            params.adaptiveDepth = kSampling[level - 1][2];
            m_Crowd->SetAvoidanceParams(level, params);
        }
    }
    // From here on the steps run on each call: a crowd kept from an earlier world needs the
    // current settings and pointers to the new store and height query.
    m_Crowd->SetAvoidancePredictionTime(m_AvoidancePredictionTime);
    m_Crowd->SetPathfindingIterationsPerUpdate(m_PathfindingIterationsPerUpdate);
    return m_Crowd->InitQueries(m_Store, m_HeightQuery, kQueryNodeCount);
}

// ---- Data instances

NavMeshManager::LoadedData* NavMeshManager::FindLoaded(int32_t surfaceID)
{
    // A binary search, which depends on InsertLoaded keeping m_Loaded sorted by surface ID. The
    // result points into the array, so it must not be used after an insertion or removal.
    auto at = std::lower_bound(m_Loaded.begin(), m_Loaded.end(), surfaceID,
                               [](const LoadedData& loaded, int32_t key) { return loaded.surfaceID < key; });
    return at != m_Loaded.end() && at->surfaceID == surfaceID ? &*at : nullptr;
}

const NavMeshManager::LoadedData* NavMeshManager::FindLoaded(int32_t surfaceID) const
{
    return const_cast<NavMeshManager*>(this)->FindLoaded(surfaceID);
}

void NavMeshManager::InsertLoaded(LoadedData& loaded)
{
    auto at = std::lower_bound(m_Loaded.begin(), m_Loaded.end(), loaded.surfaceID,
                               [](const LoadedData& l, int32_t key) { return l.surfaceID < key; });
    // The record is moved away, so the caller must read what it still needs beforehand, as Load
    // does with the surface ID.
    m_Loaded.insert(at, std::move(loaded));
}

int32_t NavMeshManager::Load(const NavMeshData& data, const Vector3f& position, const Quaternionf& rotation)
{
    // The data added last sets the fallback extents, also when its load then fails.
    const NavMeshBuildSettings& settings = data.GetBuildSettings();
    m_DefaultQueryExtents = Vector3f(settings.agentRadius, settings.agentHeight, settings.agentRadius);
    m_DefaultLinkExtents = Vector3f(settings.agentRadius, settings.agentClimb, settings.agentRadius);

    const dynamic_array<NavMeshTileData>& tiles = data.GetNavMeshTiles();
    // The surface is made first because the tiles are added under its ID.
    LoadedData loaded{m_Store->AddSurface(int(tiles.size()), settings, position, rotation), &data, position,
                      0};
    // Holds one reference per tile of the data at the same index. A 0 stands for a tile that is
    // not in the store, such as one with an empty blob.
    loaded.tiles.resize_initialized(tiles.size(), 0);
    for (size_t t = 0; t < tiles.size(); ++t)
    {
        const dynamic_array<uint8_t>& blob = tiles[t].m_MeshData;
        if (blob.empty())
            continue;
        // Adopted in place: the data outlives its instances, which leave when it goes.
        const NavMeshStatus status = m_Store->AddTile(const_cast<uint8_t*>(blob.data()), int32_t(blob.size()),
                                                      0, loaded.surfaceID, &loaded.tiles[t]);
        if (!NavMeshStatusFailed(status))
            continue;
        if ((status & (kNavMeshWrongMagic | kNavMeshWrongVersion)) != 0)
            LogReport(kLogModeError, 0, "Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
        else if ((status & kNavMeshOutOfMemory) != 0)
            LogReport(kLogModeError, 0, "Loading NavMesh failed - out of memory.");
        else
            LogReport(kLogModeError, 0, "Loading NavMesh tile #%d failed. Error code: %x", int(t), status);
        // No record will name what was added so far, and the data's bytes may go before the next
        // teardown: it leaves the store now.
        loaded.tiles[t] = 0;
        Unload(loaded);
        return 0;
    }

    // Height data stay where they were baked: the placement is not applied to them.
    m_HeightQuery->AddSurface(loaded.surfaceID, &data.GetHeightMeshes(), &data.GetHeightmaps(),
                              std::max(settings.cellSize, 0.001f), settings.agentClimb);

    // Baked links are stored in world space: the instance's placement does not move them either.
    for (const AutoOffMeshLinkData& link : data.GetOffMeshLinks())
    {
        OffMeshConnectionParams params{};
        params.start = link.m_Start;
        params.end = link.m_End;
        params.up = Vector3f(0, 1, 0);
        params.width = 0.0f;
        params.costModifier = -1.0f;
        params.bidirectional = link.m_LinkDirection;
        // The range is checked because shifting a 32-bit value by 32 or more is undefined. Area 3
        // gives the flags 8.
        params.flags = link.m_Area < 32 ? 1u << link.m_Area : 0u;
        // The link type starts at bit 16, above the area: area 3 with type 2 gives 0x20003.
        params.areaAndLinkType = uint32_t(link.m_Area) | uint32_t(link.m_LinkType) << 16;
        params.userID = 0;
        params.agentTypeID = data.GetAgentTypeID();
        const NavMeshPolyRef ref =
            m_Store->AddOffMeshConnection(params, settings.agentRadius, settings.agentClimb);
        // A link that got no connection is left out; it does not make the load fail.
        if (ref != 0)
            loaded.links.push_back(ref);
    }
    const int32_t surfaceID = loaded.surfaceID;
    InsertLoaded(loaded);
    return surfaceID;
}

// Takes back what Load added, but leaves the record in m_Loaded to the caller. It also serves a
// load that stopped half way: tiles not added are 0, and removing a height entry that was never
// made does nothing. The surface goes last, after the tiles that belong to it.
void NavMeshManager::Unload(LoadedData& loaded)
{
    m_HeightQuery->RemoveSurface(loaded.surfaceID);
    for (NavMeshPolyRef ref : loaded.tiles)
        if (ref != 0)
            m_Store->RemoveTile(ref, loaded.surfaceID, nullptr, nullptr);
    for (NavMeshPolyRef ref : loaded.links)
        m_Store->RemoveOffMeshConnection(ref);
    m_Store->RemoveSurface(loaded.surfaceID);
}

int32_t NavMeshManager::AddNavMeshData(const NavMeshData* data, const Vector3f& position,
                                       const Quaternionf& rotation)
{
    if (data == nullptr)
        return 0;
    if (m_Store == nullptr)
        CreateNavMesh();
    if (m_Store == nullptr)
        return 0;
    CompleteCarveJobs();
    const int32_t surfaceID = Load(*data, position, rotation);
    // The world may have been created just for this data. If nothing else uses it, it goes again.
    if (surfaceID == 0)
        DestroyNavMeshIfUnused();
    else
    {
        RefreshCarving(surfaceID);
        // Agents that found no mesh until now may have one with the new surface.
        NotifyAgentsNavMeshAdded();
    }
    return surfaceID;
}

void NavMeshManager::RemoveNavMeshData(int32_t surfaceID)
{
    CompleteCarveJobs();
    LoadedData* loaded = FindLoaded(surfaceID);
    if (loaded == nullptr)
        return;
    // Unload reads the record, so it must run before the record is erased.
    Unload(*loaded);
    m_Loaded.erase(m_Loaded.begin() + (loaded - m_Loaded.begin()));
    DestroyNavMeshIfUnused();
}

bool NavMeshManager::IsValidNavMeshDataHandle(int32_t surfaceID) const
{
    return FindLoaded(surfaceID) != nullptr;
}

bool NavMeshManager::SetNavMeshDataOwner(int32_t surfaceID, int32_t ownerID)
{
    LoadedData* loaded = FindLoaded(surfaceID);
    if (loaded == nullptr)
        return false;
    // The owner is kept in the record for GetNavMeshDataOwner and also given to the connections of
    // the data's baked links as their user ID.
    loaded->ownerID = ownerID;
    for (NavMeshPolyRef ref : loaded->links)
        m_Store->SetOffMeshConnectionUserID(ref, ownerID);
    return true;
}

int32_t NavMeshManager::GetNavMeshDataOwner(int32_t surfaceID) const
{
    const LoadedData* loaded = FindLoaded(surfaceID);
    return loaded != nullptr ? loaded->ownerID : 0;
}

void NavMeshManager::NotifyNavMeshDataDestroyed(const NavMeshData* data)
{
    // The same data can be loaded in more than one manager, and each must drop it before its tile
    // bytes go, because the store uses them in place.
    for (NavMeshManager* manager = s_FirstManager; manager != nullptr; manager = manager->m_NextManager)
        manager->OnNavMeshDataDestroyed(data);
}

void NavMeshManager::OnNavMeshDataDestroyed(const NavMeshData* data)
{
    // Builds for the data are cancelled before its surfaces are removed. The IDs are collected
    // into a separate list because each RemoveNavMeshData erases from m_Loaded, or clears it when
    // the world goes.
    m_BuildManager->CancelBuildOperationsForData(data);
    dynamic_array<int32_t> surfaces(kMemTempAlloc);
    CollectSurfaces(data, surfaces);
    for (int32_t surfaceID : surfaces)
        RemoveNavMeshData(surfaceID);
    // Runs backwards, so erasing an entry does not shift those still to be looked at.
    for (size_t i = m_SceneEntries.size(); i-- > 0;)
        if (m_SceneEntries[i].data == data)
            m_SceneEntries.erase(m_SceneEntries.begin() + i);
    if (m_SceneEntries.empty())
        m_SceneEntries.clear_dealloc();
}

// ---- Run-time building

void NavMeshManager::CollectSurfaces(const NavMeshData* data, dynamic_array<int32_t>& surfaceIDs) const
{
    // Appends one ID per instance, as the same data may be added several times at different
    // placements.
    for (const LoadedData& loaded : m_Loaded)
        if (loaded.data == data)
            surfaceIDs.push_back(loaded.surfaceID);
}

void NavMeshManager::RemoveTiles(int32_t surfaceID, const dynamic_array<int32_t>& tileIndices)
{
    // A build replaces the data's tiles next: no carving job may still read them.
    CompleteCarveJobs();
    LoadedData* loaded = FindLoaded(surfaceID);
    if (loaded == nullptr)
        return;
    // Indices out of range and tiles already gone are passed over. The cleared reference keeps
    // SyncNavMeshData from matching or removing the same tile again.
    for (int32_t index : tileIndices)
        if (index >= 0 && size_t(index) < loaded->tiles.size() && loaded->tiles[size_t(index)] != 0)
        {
            m_Store->RemoveTile(loaded->tiles[size_t(index)], surfaceID, nullptr, nullptr);
            loaded->tiles[size_t(index)] = 0;
        }
}

bool NavMeshManager::ShowsBlob(NavMeshPolyRef ref, const uint8_t* blob) const
{
    // Compares addresses, not contents. That is enough because the data's blobs are adopted in
    // place, while a carved tile comes in a buffer of its own.
    const NavMeshTile* tile = ref != 0 ? m_Store->GetTileByRef(ref) : nullptr;
    return tile != nullptr && tile->data == blob;
}

void NavMeshManager::SyncNavMeshData(int32_t surfaceID, const NavMeshBuildSettings& settings,
                                     const dynamic_array<int32_t>& addedTiles)
{
    CompleteCarveJobs();
    LoadedData* loaded = FindLoaded(surfaceID);
    if (loaded == nullptr)
        return;
    const dynamic_array<NavMeshTileData>& tiles = loaded->data->GetNavMeshTiles();
    // The data's tile list was rebuilt: its surviving blobs kept their addresses but maybe not their
    // indices, so the store's tiles are matched to it by blob.
    dynamic_array<NavMeshPolyRef> matched(kMemAI);
    matched.resize_initialized(tiles.size(), 0);
    for (size_t t = 0; t < tiles.size(); ++t)
    {
        if (tiles[t].m_MeshData.empty())
            continue;
        // A match moves the reference to its new index and clears it in the old list. If the blob
        // of old tile 2 now stands at index 0, matched[0] receives the old tiles[2].
        for (NavMeshPolyRef& old : loaded->tiles)
            if (ShowsBlob(old, tiles[t].m_MeshData.data()))
            {
                matched[t] = old;
                old = 0;
                break;
            }
    }
    // What is still set here shows a blob that is no longer in the data, or a carved one, and
    // leaves the store.
    for (NavMeshPolyRef old : loaded->tiles)
        if (old != 0)
            m_Store->RemoveTile(old, surfaceID, nullptr, nullptr);
    // From here on the references follow the data's present tile indices, which addedTiles uses
    // too.
    loaded->tiles.swap(matched);

    for (int32_t index : addedTiles)
    {
        if (index < 0 || size_t(index) >= tiles.size())
            continue;
        NavMeshPolyRef& ref = loaded->tiles[size_t(index)];
        const dynamic_array<uint8_t>& blob = tiles[size_t(index)].m_MeshData;
        // The tile already shows this very blob, so it keeps its reference.
        if (ShowsBlob(ref, blob.data()) && !blob.empty())
            continue;
        if (ref != 0)
            m_Store->RemoveTile(ref, surfaceID, nullptr, nullptr);
        ref = 0;
        // If the blob is empty or cannot be added, the reference stays 0: the surface lacks this
        // tile, and the others are still processed.
        if (!blob.empty() && NavMeshStatusFailed(m_Store->AddTile(const_cast<uint8_t*>(blob.data()),
                                                                  int32_t(blob.size()), 0, surfaceID, &ref)))
            ref = 0;
    }
    m_Store->SetSurfaceSettings(surfaceID, settings);
    RefreshCarving(surfaceID);
    NotifyAgentsNavMeshAdded();
}

// ---- Carving

void NavMeshManager::GetTileList(dynamic_array<NavMeshTileRecord>& records) const
{
    for (const LoadedData& loaded : m_Loaded)
    {
        // The boxes come from the data's own tiles rather than from the store, so a tile that is
        // carved or taken out at the moment is listed too. Records are appended to what the caller
        // passes in.
        const dynamic_array<NavMeshTileData>& tiles = loaded.data->GetNavMeshTiles();
        for (size_t t = 0; t < tiles.size(); ++t)
        {
            const dynamic_array<uint8_t>& blob = tiles[t].m_MeshData;
            // Also skips empty blobs; reading a header from fewer bytes would run past the end.
            if (blob.size() < sizeof(NavMeshTileHeader))
                continue;
            NavMeshTileHeader header;
            // Copied out because a byte array need not be aligned for the header's type.
            std::memcpy(&header, blob.data(), sizeof(header));
            records.push_back(NavMeshTileRecord{Vector3f(header.bmin[0], header.bmin[1], header.bmin[2]),
                                                Vector3f(header.bmax[0], header.bmax[1], header.bmax[2]),
                                                loaded.surfaceID, int32_t(t)});
        }
    }
}

const NavMeshTileData* NavMeshManager::GetBakedTile(int32_t surfaceID, int32_t tileIndex) const
{
    const LoadedData* loaded = FindLoaded(surfaceID);
    if (loaded == nullptr || tileIndex < 0 || size_t(tileIndex) >= loaded->data->GetNavMeshTiles().size())
        return nullptr;
    // Points into the data's tile list, so it must not be kept across a rebuild of that list.
    return &loaded->data->GetNavMeshTiles()[size_t(tileIndex)];
}

const NavMeshBuildSettings* NavMeshManager::GetSurfaceBuildSettings(int32_t surfaceID) const
{
    const LoadedData* loaded = FindLoaded(surfaceID);
    return loaded != nullptr ? &loaded->data->GetBuildSettings() : nullptr;
}

NavMeshPolyRef NavMeshManager::GetTileRef(int32_t surfaceID, int32_t tileIndex) const
{
    const LoadedData* loaded = FindLoaded(surfaceID);
    // Besides a bad ID or index, 0 is also the answer for a tile that has nothing in the store
    // right now.
    if (loaded == nullptr || tileIndex < 0 || size_t(tileIndex) >= loaded->tiles.size())
        return 0;
    return loaded->tiles[size_t(tileIndex)];
}

void NavMeshManager::RemoveCarvedTile(int32_t surfaceID, int32_t tileIndex)
{
    LoadedData* loaded = FindLoaded(surfaceID);
    if (loaded == nullptr || tileIndex < 0 || size_t(tileIndex) >= loaded->tiles.size())
        return;
    NavMeshPolyRef& ref = loaded->tiles[size_t(tileIndex)];
    if (ref != 0)
        m_Store->RemoveTile(ref, surfaceID, nullptr, nullptr);
    // The slot itself remains, so RestoreBakedTile or AddCarvedTile can fill it later under the
    // same index.
    ref = 0;
}

void NavMeshManager::RestoreBakedTile(int32_t surfaceID, int32_t tileIndex)
{
    LoadedData* loaded = FindLoaded(surfaceID);
    const NavMeshTileData* baked = GetBakedTile(surfaceID, tileIndex);
    // GetBakedTile checks the index against the data's list only. loaded->tiles has a length of
    // its own, which can differ until SyncNavMeshData has run, so it is checked as well.
    if (loaded == nullptr || baked == nullptr || baked->m_MeshData.empty() ||
        size_t(tileIndex) >= loaded->tiles.size())
        return;
    NavMeshPolyRef& ref = loaded->tiles[size_t(tileIndex)];
    // The baked blob is already shown, so there is nothing to replace and no agent to notify.
    if (ShowsBlob(ref, baked->m_MeshData.data()))
        return;
    if (ref != 0)
        m_Store->RemoveTile(ref, surfaceID, nullptr, nullptr);
    ref = 0;
    if (NavMeshStatusFailed(m_Store->AddTile(const_cast<uint8_t*>(baked->m_MeshData.data()),
                                             int32_t(baked->m_MeshData.size()), 0, surfaceID, &ref)))
        ref = 0;
    else
        NotifyAgentsNavMeshAdded();
}

// Takes over blob in every case: on success the store is asked to free it through
// kNavMeshTileFreeData, otherwise it is freed here. It must therefore have been allocated under
// kMemAI, and the caller must not touch it afterwards.
void NavMeshManager::AddCarvedTile(int32_t surfaceID, int32_t tileIndex, uint8_t* blob, int32_t size)
{
    LoadedData* loaded = FindLoaded(surfaceID);
    if (loaded == nullptr || tileIndex < 0 || size_t(tileIndex) >= loaded->tiles.size())
    {
        FreeWithLabel(blob, kMemAI);
        return;
    }
    NavMeshPolyRef& ref = loaded->tiles[size_t(tileIndex)];
    if (ref != 0)
        m_Store->RemoveTile(ref, surfaceID, nullptr, nullptr);
    ref = 0;
    if (NavMeshStatusFailed(m_Store->AddTile(blob, size, kNavMeshTileFreeData, surfaceID, &ref)))
    {
        FreeWithLabel(blob, kMemAI);
        ref = 0;
    }
    else
        NotifyAgentsNavMeshAdded();
}

// ---- Scenes

void NavMeshManager::AddSceneNavMeshData(int32_t sceneHandle, const NavMeshData* data)
{
    if (data == nullptr)
        return;
    // When the first entry naming the same data has a surface, this scene shares it instead of
    // loading the data again.
    int32_t surfaceID = 0;
    for (const SceneEntry& entry : m_SceneEntries)
        if (entry.data == data)
        {
            surfaceID = entry.surfaceID;
            break;
        }
    // A first load that failed is tried again by the next scene naming the data.
    if (surfaceID == 0)
        surfaceID = AddNavMeshData(data, data->GetPosition(), data->GetRotation());
    // An entry is made even if the load failed; its surface ID of 0 then makes
    // RemoveSceneNavMeshData stop after taking the entry out.
    m_SceneEntries.push_back(SceneEntry{data, sceneHandle, surfaceID});
}

void NavMeshManager::RemoveSceneNavMeshData(int32_t sceneHandle)
{
    int32_t surfaceID = 0;
    for (size_t i = 0; i < m_SceneEntries.size(); ++i)
        if (m_SceneEntries[i].sceneHandle == sceneHandle)
        {
            surfaceID = m_SceneEntries[i].surfaceID;
            // The last entry fills the gap, so the order of the entries is not kept.
            m_SceneEntries[i] = m_SceneEntries.back();
            m_SceneEntries.pop_back();
            break;
        }
    if (surfaceID == 0)
        return;
    // While another entry names the surface, only this scene's entry goes and the data stays
    // loaded.
    for (const SceneEntry& entry : m_SceneEntries)
        if (entry.surfaceID == surfaceID)
            return;
    RemoveNavMeshData(surfaceID);
}

void NavMeshManager::MergeSceneNavMeshData(int32_t sourceScene, int32_t destinationScene)
{
    for (SceneEntry& entry : m_SceneEntries)
        if (entry.sceneHandle == sourceScene)
            entry.sceneHandle = destinationScene;
}

void NavMeshManager::MarkLoadedData(GarbageCollectorObjectMapping* collector) const
{
    // The store works on the tile bytes inside the data, so loaded data has to survive a
    // collection even if nothing else refers to it.
    for (const LoadedData& loaded : m_Loaded)
        GarbageCollector::MarkInstanceID(loaded.data->GetInstanceID(), collector);
}

int32_t NavMeshManager::GetSceneSurfaceID(int32_t sceneHandle) const
{
    for (const SceneEntry& entry : m_SceneEntries)
        if (entry.sceneHandle == sceneHandle)
            return entry.surfaceID;
    return 0;
}

// ---- Queries

NavMeshManager::Nearest NavMeshManager::FindNearest(const Vector3f& point, const Vector3f& extents,
                                                    int32_t areaMask) const
{
    // Polygon 0 means that nothing was found, and the infinite distance lets the first candidate
    // in.
    Nearest best{0, Vector3f(0, 0, 0), std::numeric_limits<float>::infinity(), 0};
    for (const LoadedData& loaded : m_Loaded)
    {
        // Data with tiles is searched through the store; its rectangles are not considered here.
        if (!loaded.data->GetNavMeshTiles().empty())
            continue;
        const dynamic_array<NavMeshWalkableRect>& rects = loaded.data->GetWalkableRects();
        for (size_t i = 0; i < rects.size(); ++i)
        {
            const NavMeshWalkableRect rect = Placed(rects[i], loaded.position);
            // The range check stands before the mask test, whose shift would be undefined for a
            // negative area.
            if (rect.area < 0 || rect.area >= QueryFilter::kAreaCount || (areaMask & (1 << rect.area)) == 0)
                continue;
            const Vector3f nearest = NearestOnRect(rect, point);
            const Vector3f offset = nearest - point;
            // extents limits each axis on its own, while the straight distance below ranks the
            // candidates. On equal distances the earlier rectangle stays.
            if (std::fabs(offset.x) > extents.x || std::fabs(offset.y) > extents.y ||
                std::fabs(offset.z) > extents.z)
                continue;
            const float distance = Magnitude(offset);
            if (distance < best.distance)
                best = Nearest{RectRef(loaded.surfaceID, i), nearest, distance, rect.area};
        }
    }
    return best;
}

bool NavMeshManager::FindRect(NavMeshPolyRef polygon, NavMeshWalkableRect& rect) const
{
    const LoadedData* loaded = FindLoaded(int32_t(uint32_t(polygon >> 32)));
    // Undoes RectRef. A lower half of 0 wraps round to the largest index and so fails the range
    // check below.
    const size_t index = size_t(uint32_t(polygon)) - 1;
    if (loaded == nullptr || index >= loaded->data->GetWalkableRects().size())
        return false;
    rect = Placed(loaded->data->GetWalkableRects()[index], loaded->position);
    return true;
}

int NavMeshManager::CalculatePath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                                  const QueryFilter& filter) const
{
    // path is left untouched on this return, so the caller must go by the result of 0.
    if (m_Query == nullptr || !IsFinite(source) || !IsFinite(target))
        return 0;
    // Only -1, meaning that an end found no polygon in the store, leads on to the rectangles. A
    // result of 0 is a failed search and is returned as it is.
    const int count = CalculateStorePath(path, source, target, filter);
    if (count >= 0)
        return count;
    const Nearest start = FindNearest(source, kRectQueryExtents, filter.areaMask);
    const Nearest end = FindNearest(target, kRectQueryExtents, filter.areaMask);
    if (start.polygon == 0 || end.polygon == 0)
        return 0;
    // Marks a path over rectangles; CalculateCorners chooses its method by this value.
    path.meshVersion = 0;
    path.SetPolygonCount(1);
    path.polygons[0] = start.polygon;
    path.sourcePosition = start.point;
    if (start.polygon == end.polygon)
    {
        path.targetPosition = end.point;
        path.status = kPathComplete;
    }
    else
    {
        // No corridor leads between rectangles: the path ends on the start's edge nearest the target.
        NavMeshWalkableRect rect;
        // The reference has just come from FindNearest, so the lookup succeeds and rect is filled.
        FindRect(start.polygon, rect);
        path.targetPosition = NearestOnRect(rect, target);
        path.status = kPathPartial;
    }
    return 1;
}

int NavMeshManager::CalculateStorePath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                                       const QueryFilter& filter) const
{
    const Vector3f extents = GetQueryExtents(filter.agentTypeID);
    NavMeshPolyRef targetRef = 0, sourceRef = 0;
    Vector3f snappedTarget(0, 0, 0), snappedSource(0, 0, 0);
    m_Query->FindNearestPoly(target, extents, filter, &targetRef, &snappedTarget);
    m_Query->FindNearestPoly(source, extents, filter, &sourceRef, &snappedSource);
    // Tells CalculatePath to try the rectangles. Nothing in path has been changed yet.
    if (targetRef == 0 || sourceRef == 0)
        return -1;
    NavMeshStatus status = m_Query->StartFindPath(sourceRef, targetRef, snappedSource, snappedTarget, filter);
    int count = 0;
    if (!NavMeshStatusFailed(status))
    {
        // The caller wants the answer from this call, so the search gets one large step instead of
        // a share per frame. The status of FinishFindPath then replaces that of the step.
        if (NavMeshStatusInProgress(status))
            status = m_Query->StepFindPath(65535, nullptr);
        status = m_Query->FinishFindPath(&count);
    }
    count = std::min(count, kMaxPathPolygons);
    // Makes room in blocks of 32, so 33 polygons get space for 64. The count is cut back to what
    // was really copied further down.
    path.SetPolygonCount((count + 31) / 32 * 32);
    if (!NavMeshStatusFailed(status))
        status = m_Query->CopyFoundPath(path.polygons.data(), &count, path.GetPolygonCount());
    path.meshVersion = m_Store->GetChangeCounter();
    path.SetPolygonCount(NavMeshStatusFailed(status) ? 0 : count);
    path.sourcePosition = snappedSource;
    path.targetPosition = snappedTarget;
    if (NavMeshStatusFailed(status) || count == 0)
    {
        path.status = kPathInvalid;
        return 0;
    }
    // Without the partial flag the search reached the target polygon, and the snapped target set
    // above stands.
    if (!NavMeshStatusDetail(status, kNavMeshPartialResult))
    {
        path.status = kPathComplete;
        return count;
    }
    // A partial path ends before the target's polygon, so its end becomes the point of the last
    // polygon that is closest to the target.
    Vector3f closest;
    if (NavMeshStatusFailed(
            m_Query->ClosestPointOnPolygon(path.polygons[size_t(count - 1)], snappedTarget, closest)))
    {
        path.status = kPathInvalid;
        return 0;
    }
    path.status = kPathPartial;
    path.targetPosition = closest;
    return count;
}

bool NavMeshManager::SamplePosition(NavMeshHit& hit, const Vector3f& source, const QueryFilter& filter,
                                    float maxDistance) const
{
    // A NaN maxDistance fails the comparison and ends in the miss below.
    if (m_Query != nullptr && IsFinite(source) && maxDistance >= 0.0f)
    {
        NavMeshPolyRef ref = 0;
        Vector3f nearest(0, 0, 0);
        m_Query->FindNearestPoly(source, Vector3f(maxDistance, maxDistance, maxDistance), filter, &ref,
                                 &nearest);
        const float distance =
            ref != 0 ? Magnitude(nearest - source) : std::numeric_limits<float>::infinity();
        // The search box reaches further at its corners than maxDistance: with 1, an offset of
        // (0.9, 0, 0.9) lies in the box but about 1.27 away. Such a result is dropped, and the
        // rectangles are tried.
        if (ref != 0 && distance <= maxDistance)
        {
            // Done after the distance was measured, so hit.distance refers to the point on the
            // mesh, not to the lifted one. If no ground height is known, the mesh point is used as
            // it is.
            m_HeightQuery->SetPositionHeight(nearest);
            hit.position = nearest;
            hit.normal = Vector3f(0, 0, 0);
            hit.distance = distance;
            hit.mask = int32_t(m_Store->GetPolyFlags(ref));
            hit.hit = 1;
            return true;
        }
        const Nearest rect =
            FindNearest(source, Vector3f(maxDistance, maxDistance, maxDistance), filter.areaMask);
        if (rect.polygon != 0 && rect.distance <= maxDistance)
        {
            hit.position = rect.point;
            hit.normal = Vector3f(0, 0, 0);
            hit.distance = rect.distance;
            // The store reports its polygon's flags as the mask; here it is the single bit of the
            // rectangle's area, so area 3 gives 8.
            hit.mask = int32_t(1u << rect.area);
            hit.hit = 1;
            return true;
        }
    }
    // On a miss hit is still filled, with infinite position and distance, so no values of an
    // earlier query stay in it.
    const float infinity = std::numeric_limits<float>::infinity();
    hit.position = Vector3f(infinity, infinity, infinity);
    hit.normal = Vector3f(0, 0, 0);
    hit.distance = infinity;
    hit.mask = 0;
    hit.hit = 0;
    return false;
}

int NavMeshManager::CalculateCorners(Vector3f* corners, int capacity, const NavMeshPath& path) const
{
    // Even the shortest result consists of a start and an end, hence the minimum of two.
    if (capacity < 2 || corners == nullptr || path.GetPolygonCount() == 0 || m_Query == nullptr)
        return 0;
    // Paths of the store carry its change counter, which is never 0.
    if (path.meshVersion != 0)
    {
        // FindCorners also delivers a flag and a polygon for each corner. They are not passed on,
        // so scratch buffers of the same capacity take them.
        StackOrTempBuffer<uint8_t> flags{size_t(capacity)};
        StackOrTempBuffer<NavMeshPolyRef> refs{size_t(capacity)};
        if (flags.Get() == nullptr || refs.Get() == nullptr)
            return 0;
        int count = 0;
        const NavMeshStatus status =
            m_Query->FindCorners(path.sourcePosition, path.targetPosition, path.polygons.data(),
                                 path.GetPolygonCount(), corners, flags.Get(), refs.Get(), &count, capacity);
        return NavMeshStatusFailed(status) ? 0 : count;
    }
    NavMeshWalkableRect rect;
    // Fails when the surface was removed after the path was calculated.
    if (!FindRect(path.polygons[0], rect))
        return 0;
    // One rectangle is convex: the straight path runs from end to end.
    corners[0] = path.sourcePosition;
    corners[1] = path.targetPosition;
    return 2;
}

// ---- Settings lookups

const NavMeshBuildSettings* NavMeshManager::FindBuildSettings(int32_t agentTypeID)
{
    const NavMeshProjectSettings* project = GetNavMeshProjectSettings();
    return project != nullptr ? project->GetSettingsByID(agentTypeID) : nullptr;
}

Vector3f NavMeshManager::GetQueryExtents(int32_t agentTypeID) const
{
    const NavMeshBuildSettings* settings = FindBuildSettings(agentTypeID);
    // An ID of -1 asks for the fallback without a message. Any other unknown ID is reported and
    // then gets the same fallback, the extents of the data loaded last.
    if (settings == nullptr && agentTypeID != -1)
        LogReport(kLogModeError, 0, "NavMeshBuildSettings for agent type ID: %d wasn't found", agentTypeID);
    return settings != nullptr ? Vector3f(settings->agentRadius, settings->agentHeight, settings->agentRadius)
                               : m_DefaultQueryExtents;
}

Vector3f NavMeshManager::GetLinkExtents(int32_t agentTypeID) const
{
    // Works like GetQueryExtents, but takes the climb height instead of the agent height for the
    // vertical reach.
    const NavMeshBuildSettings* settings = FindBuildSettings(agentTypeID);
    if (settings == nullptr && agentTypeID != -1)
        LogReport(kLogModeError, 0, "NavMeshBuildSettings for agent type ID: %d wasn't found", agentTypeID);
    return settings != nullptr ? Vector3f(settings->agentRadius, settings->agentClimb, settings->agentRadius)
                               : m_DefaultLinkExtents;
}

// ---- Links

NavMeshManager::LinkSlot* NavMeshManager::FindLink(int32_t handle)
{
    // The unsigned casts matter: a version of 0x8000 or more makes the handle negative, and a
    // signed shift would drag the sign into the version.
    const uint32_t index = uint32_t(handle) & 0xFFFFu;
    const uint32_t version = uint32_t(handle) >> 16;
    if (index >= m_LinkSlots.size())
        return nullptr;
    LinkSlot& slot = m_LinkSlots[index];
    // RemoveLink changes the slot's version, so a handle to the removed link no longer matches
    // even when the slot is used again.
    return slot.version == version ? &slot : nullptr;
}

int32_t NavMeshManager::AddLink(const NavMeshLinkData& link, const Vector3f& position,
                                const Quaternionf& rotation)
{
    if (m_Store == nullptr)
        CreateNavMesh();
    // Area 1 is not walkable: such a link is never added.
    if (link.area == 1)
        return 0;
    // A negative head means that no slot is free. The first call makes slots 0 to 3, chained in
    // that order, with -1 after the last.
    if (m_LinkFreeHead < 0)
    {
        // Slots grow by doubling; each new one joins the free list in order.
        const size_t old = m_LinkSlots.size();
        // Past the last slot a handle can name only one more is made, to be refused.
        const size_t grown = std::min<size_t>(old == 0 ? 4 : old * 2, size_t(kMaxLinkCount) + 2);
        m_LinkSlots.resize_uninitialized(grown);
        for (size_t i = old; i < grown; ++i)
            m_LinkSlots[i] = LinkSlot{1,
                                      i + 1 < grown ? int32_t(i + 1) : -1,
                                      0,
                                      0,
                                      NavMeshLinkData{},
                                      Vector3f(0, 0, 0),
                                      Quaternionf(0, 0, 0, 1)};
        m_LinkFreeHead = int32_t(old);
    }
    const int32_t index = m_LinkFreeHead;
    // Taken only after the resize, which may move the array.
    LinkSlot& slot = m_LinkSlots[size_t(index)];
    // The refused slot stays at the head of the free list, so later calls end here too, without
    // growing the array, until RemoveLink puts a usable slot in front of it.
    if (index > kMaxLinkCount)
    {
        LogReport(kLogModeError, 0, "Failed to allocate NavMeshLink. Exceeding maximum count of %d",
                  kMaxLinkCount);
        return 0;
    }
    m_LinkFreeHead = slot.nextFree;
    slot.nextFree = 0;
    slot.ownerID = 0;
    slot.link = link;
    slot.position = position;
    slot.rotation = rotation;
    slot.connection = 0;
    // If the world could not be created, the link is still recorded, only without a connection.
    if (m_Store != nullptr)
    {
        OffMeshConnectionParams params{};
        // Unlike baked links, these follow their placement: the ends are rotated and then moved,
        // while the up direction is only rotated.
        params.start = NavMesh::Rotate(rotation, link.startPosition) + position;
        params.end = NavMesh::Rotate(rotation, link.endPosition) + position;
        params.up = NavMesh::Rotate(rotation, Vector3f(0, 1, 0));
        params.width = link.width;
        params.costModifier = link.costModifier;
        params.bidirectional = link.bidirectional != 0 ? 1 : 0;
        // An area outside 0 to 31 gets no flag, since the shift would be undefined.
        params.flags = link.area >= 0 && link.area < 32 ? 1u << link.area : 0u;
        params.areaAndLinkType = uint32_t(link.area) & 0xFFu;
        params.userID = 0;
        params.agentTypeID = link.agentTypeID;
        const Vector3f reach = GetLinkExtents(link.agentTypeID);
        // reach.x is the agent radius and reach.y the climb height, or the fallback values for an
        // unknown agent type.
        slot.connection = m_Store->AddOffMeshConnection(params, reach.x, reach.y);
    }
    // Valid even when no connection could be made.
    return LinkHandle(index, slot.version);
}

void NavMeshManager::RemoveLink(int32_t handle)
{
    LinkSlot* slot = FindLink(handle);
    if (slot == nullptr || m_Store == nullptr)
        return;
    if (slot->connection != 0)
        m_Store->RemoveOffMeshConnection(slot->connection);
    slot->connection = 0;
    // The version lives in 16 bits of a handle: it wraps there, skipping 0, so handles stay checkable.
    slot->version = slot->version >= 0xFFFFu ? 1u : slot->version + 1u;
    // The freed slot becomes the head of the list, so the next AddLink takes it first.
    slot->nextFree = m_LinkFreeHead;
    m_LinkFreeHead = int32_t(slot - m_LinkSlots.begin());
    // This may have been the last connection, with no data loaded.
    DestroyNavMeshIfUnused();
}

bool NavMeshManager::IsValidLinkHandle(int32_t handle) const
{
    return const_cast<NavMeshManager*>(this)->FindLink(handle) != nullptr;
}

bool NavMeshManager::SetLinkOwner(int32_t handle, int32_t ownerID)
{
    LinkSlot* slot = m_Store != nullptr ? FindLink(handle) : nullptr;
    if (slot == nullptr)
        return false;
    // The slot's copy is what GetLink reports; the store gets the same ID for the connection, if
    // there is one.
    slot->ownerID = ownerID;
    if (slot->connection != 0)
        m_Store->SetOffMeshConnectionUserID(slot->connection, ownerID);
    return true;
}

bool NavMeshManager::GetLink(int32_t handle, NavMeshLinkData& link, Vector3f& position, Quaternionf& rotation,
                             int32_t& ownerID) const
{
    const LinkSlot* slot = const_cast<NavMeshManager*>(this)->FindLink(handle);
    if (slot == nullptr || slot->nextFree != 0)
        return false;
    link = slot->link;
    position = slot->position;
    rotation = slot->rotation;
    ownerID = slot->ownerID;
    return true;
}

// ---- Frame

void NavMeshManager::SetPreUpdateFunction(PreUpdateFunction function)
{
    s_PreUpdate = function;
}

void NavMeshManager::SetDeltaTimeFunction(DeltaTimeFunction function)
{
    s_DeltaTime = function;
}

float NavMeshManager::GetDeltaTime()
{
    // Without a function the step is 0, which makes UpdateAgents return at once.
    return s_DeltaTime != nullptr ? s_DeltaTime() : 0.0f;
}

void NavMeshManager::UpdateNavigation()
{
    // Comes first, so what the callback changes is already seen by the agents in this frame.
    if (s_PreUpdate != nullptr)
        s_PreUpdate();
    if (m_Query != nullptr)
    {
        // Carving jobs end before the crowd steps over the store.
        CompleteCarveJobs();
        UpdateAgents();
    }
    // Outside the condition, so builds move on even while no world exists.
    m_BuildManager->UpdateBuildOperations();
}

NavMeshManager& GetNavMeshManager()
{
    // Programs that never initialise the scene-settings class (tools, unit tests) get one on first use.
    if (s_Manager == nullptr)
        CreateNavMeshManager();
    return *s_Manager;
}

bool HasNavMeshManager()
{
    return s_Manager != nullptr;
}

void CreateNavMeshManager()
{
    // A second call keeps the existing manager.
    if (s_Manager == nullptr)
        s_Manager = PLIMO_NEW(NavMeshManager, kMemAI)();
}

void DestroyNavMeshManager()
{
    PLIMO_DELETE(s_Manager, kMemAI);
    s_Manager = nullptr;
}

void NavMeshUpdateStage()
{
    // Unlike GetNavMeshManager, the two stages do not create a manager; without one the frame
    // passes with nothing done.
    if (s_Manager != nullptr)
        s_Manager->UpdateNavigation();
}

void NavMeshObstacleStage()
{
    if (s_Manager != nullptr)
        s_Manager->UpdateObstaclesAndCarving();
}
