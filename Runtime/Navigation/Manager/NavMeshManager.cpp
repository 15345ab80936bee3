#include "Runtime/Navigation/Manager/NavMeshManager.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/StackOrTempBuffer.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Settings/NavMeshProjectSettings.h"
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <algorithm>

#include <cmath>
#include <limits>

namespace
{
// Every live manager, so that data going away can leave each of them first.
NavMeshManager* s_FirstManager = nullptr;

const int kMaxPathPolygons = 4096;

// Rectangles of data built at run time map a path's ends within this half-size box.
const Vector3f kRectQueryExtents(2.0f, 4.0f, 2.0f);

// The project's settings of the agent type; null, with an error for any type but -1, when it has none.
const NavMeshBuildSettings* FindAgentSettings(int32_t agentTypeID)
{
    const NavMeshProjectSettings* project = GetNavMeshProjectSettings();
    const NavMeshBuildSettings* found = project != nullptr ? project->GetSettingsByID(agentTypeID) : nullptr;
    if (found == nullptr && agentTypeID != -1)
        LogReport(kLogModeError, 0, "NavMeshBuildSettings for agent type ID: %d wasn't found", agentTypeID);
    return found;
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A rectangle's polygon reference: the instance handle above, the rectangle's index plus one below.
NavMeshPolyRef RectRef(int32_t handle, size_t index)
{
    return NavMeshPolyRef(uint32_t(handle)) << 32 | NavMeshPolyRef(index + 1);
}

NavMeshWalkableRect Placed(const NavMeshWalkableRect& rect, const Vector3f& position)
{
    NavMeshWalkableRect placed = rect;
    placed.center = rect.center + position;
    return placed;
}

Vector3f NearestOnRect(const NavMeshWalkableRect& rect, const Vector3f& point)
{
    return Vector3f(std::clamp(point.x, rect.center.x - rect.halfWidth, rect.center.x + rect.halfWidth),
                    rect.center.y,
                    std::clamp(point.z, rect.center.z - rect.halfDepth, rect.center.z + rect.halfDepth));
}

int32_t LinkHandle(int32_t index, uint32_t version)
{
    return int32_t((version & 0xFFFFu) << 16 | uint32_t(index));
}
} // namespace

NavMeshManager::NavMeshManager()
    : m_HasMesh(false), m_NextDataHandle(1), m_Instances(kMemAI), m_Links(kMemAI), m_FreeLink(-1),
      m_LiveLinkCount(0), m_FirstLinkVersion(1), m_PreUpdate(nullptr), m_Store(nullptr), m_Query(nullptr),
      m_DefaultQueryExtents(0.5f, 2.0f, 0.5f), m_DefaultLinkExtents(0.5f, 0.4f, 0.5f),
      m_NextManager(s_FirstManager)
{
    s_FirstManager = this;
}

NavMeshManager::~NavMeshManager()
{
    for (Instance& instance : m_Instances)
        UnloadTiles(instance);
    PLIMO_DELETE(m_Query, kMemAI);
    PLIMO_DELETE(m_Store, kMemAI);
    for (NavMeshManager** at = &s_FirstManager; *at != nullptr; at = &(*at)->m_NextManager)
        if (*at == this)
        {
            *at = m_NextManager;
            break;
        }
}

void NavMeshManager::NotifyNavMeshDataDestroyed(const NavMeshData* data)
{
    for (NavMeshManager* manager = s_FirstManager; manager != nullptr; manager = manager->m_NextManager)
        manager->OnNavMeshDataDestroyed(data);
}

void NavMeshManager::OnNavMeshDataDestroyed(const NavMeshData* data)
{
    for (size_t i = m_Instances.size(); i-- > 0;)
        if (m_Instances[i].dataID == data->GetInstanceID())
            RemoveNavMeshData(m_Instances[i].handle);
}

bool NavMeshManager::LoadTiles(const NavMeshData& data, Instance& instance)
{
    const dynamic_array<NavMeshTileData>& tiles = data.GetNavMeshTiles();
    if (m_Store == nullptr)
    {
        m_Store = PLIMO_NEW(NavMesh, kMemAI)();
        m_Query = PLIMO_NEW(NavMeshQuery, kMemAI)(m_Store, kQueryNodeCount);
    }
    instance.surfaceID =
        m_Store->AddSurface(int(tiles.size()), data.GetBuildSettings(), instance.position, instance.rotation);
    for (size_t t = 0; t < tiles.size(); ++t)
    {
        const dynamic_array<uint8_t>& blob = tiles[t].m_MeshData;
        if (blob.empty())
            continue;
        NavMeshPolyRef ref = 0;
        // Adopted in place: the data outlives its instances, which leave when it goes.
        const NavMeshStatus status = m_Store->AddTile(const_cast<uint8_t*>(blob.data()), int32_t(blob.size()),
                                                      0, instance.surfaceID, &ref);
        if (NavMeshStatusFailed(status))
        {
            if ((status & (kNavMeshWrongMagic | kNavMeshWrongVersion)) != 0)
                LogReport(kLogModeError, data.GetInstanceID(),
                          "Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
            else if ((status & kNavMeshOutOfMemory) != 0)
                LogReport(kLogModeError, data.GetInstanceID(), "Loading NavMesh failed - out of memory.");
            else
                LogReport(kLogModeError, data.GetInstanceID(),
                          "Loading NavMesh tile #%d failed. Error code: %x", int(t), status);
            UnloadTiles(instance);
            return false;
        }
        instance.tiles.push_back(ref);
    }
    PlaceBakedLinks(data, instance);
    return true;
}

void NavMeshManager::PlaceBakedLinks(const NavMeshData& data, Instance& instance)
{
    // Baked links are stored in world space: the instance's placement does not move them.
    const NavMeshBuildSettings& settings = data.GetBuildSettings();
    for (const AutoOffMeshLinkData& link : data.GetOffMeshLinks())
    {
        OffMeshConnectionParams params{};
        params.start = link.m_Start;
        params.end = link.m_End;
        params.up = Vector3f(0, 1, 0);
        params.width = 0.0f;
        params.costModifier = -1.0f;
        params.bidirectional = link.m_LinkDirection;
        params.flags = link.m_Area < 32 ? 1u << link.m_Area : 0u;
        params.areaAndLinkType = uint32_t(link.m_Area) | uint32_t(link.m_LinkType) << 16;
        params.userID = instance.ownerID;
        params.agentTypeID = data.GetAgentTypeID();
        const NavMeshPolyRef ref =
            m_Store->AddOffMeshConnection(params, settings.agentRadius, settings.agentClimb);
        if (ref != 0)
            instance.links.push_back(ref);
    }
}

void NavMeshManager::UnloadTiles(Instance& instance)
{
    if (instance.surfaceID == 0 || m_Store == nullptr)
        return;
    for (NavMeshPolyRef ref : instance.tiles)
        m_Store->RemoveTile(ref, instance.surfaceID, nullptr, nullptr);
    instance.tiles.clear();
    for (NavMeshPolyRef ref : instance.links)
        m_Store->RemoveOffMeshConnection(ref);
    instance.links.clear();
    m_Store->RemoveSurface(instance.surfaceID);
    instance.surfaceID = 0;
    ReleaseStoreIfUnused();
}

void NavMeshManager::ReleaseStoreIfUnused()
{
    // The manager lives to the end of the process: with its last surface and link gone it holds no store.
    if (m_Store == nullptr || m_Store->GetSurfaceCount() != 0 || m_LiveLinkCount != 0)
        return;
    PLIMO_DELETE(m_Query, kMemAI);
    PLIMO_DELETE(m_Store, kMemAI);
    m_Query = nullptr;
    m_Store = nullptr;
}

NavMeshManager::Nearest NavMeshManager::FindNearest(const Vector3f& point, const Vector3f& extents,
                                                    int32_t areaMask) const
{
    Nearest best{0, Vector3f(0, 0, 0), std::numeric_limits<float>::infinity(), 0};
    for (const Instance& instance : m_Instances)
    {
        const NavMeshData* data = instance.surfaceID == 0 ? PPtr<NavMeshData>(instance.dataID) : nullptr;
        if (data == nullptr)
            continue;
        const dynamic_array<NavMeshWalkableRect>& rects = data->GetWalkableRects();
        for (size_t i = 0; i < rects.size(); ++i)
        {
            const NavMeshWalkableRect rect = Placed(rects[i], instance.position);
            if (rect.area < 0 || rect.area >= QueryFilter::kAreaCount || (areaMask & (1 << rect.area)) == 0)
                continue;
            const Vector3f nearest = NearestOnRect(rect, point);
            const Vector3f offset = nearest - point;
            if (std::fabs(offset.x) > extents.x || std::fabs(offset.y) > extents.y ||
                std::fabs(offset.z) > extents.z)
                continue;
            const float distance = Magnitude(offset);
            if (distance < best.distance)
                best = Nearest{RectRef(instance.handle, i), nearest, distance, rect.area};
        }
    }
    return best;
}

bool NavMeshManager::FindRect(NavMeshPolyRef polygon, NavMeshWalkableRect& rect) const
{
    const Instance* instance = FindInstance(int32_t(uint32_t(polygon >> 32)));
    const size_t index = size_t(uint32_t(polygon)) - 1;
    const NavMeshData* data =
        instance != nullptr ? static_cast<NavMeshData*>(PPtr<NavMeshData>(instance->dataID)) : nullptr;
    if (data == nullptr || index >= data->GetWalkableRects().size())
        return false;
    rect = Placed(data->GetWalkableRects()[index], instance->position);
    return true;
}

int NavMeshManager::CalculatePath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                                  const QueryFilter& filter) const
{
    if (!m_HasMesh || !IsFinite(source) || !IsFinite(target))
        return 0;
    if (m_Store != nullptr && m_Store->GetSurfaceCount() != 0)
    {
        const int count = CalculateStorePath(path, source, target, filter);
        if (count >= 0)
            return count;
    }
    const Nearest start = FindNearest(source, kRectQueryExtents, filter.areaMask);
    const Nearest end = FindNearest(target, kRectQueryExtents, filter.areaMask);
    if (start.polygon == 0 || end.polygon == 0)
        return 0;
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
    if (targetRef == 0 || sourceRef == 0)
        return -1;
    NavMeshStatus status = m_Query->StartFindPath(sourceRef, targetRef, snappedSource, snappedTarget, filter);
    int count = 0;
    if (!NavMeshStatusFailed(status))
    {
        if (NavMeshStatusInProgress(status))
            status = m_Query->StepFindPath(65535, nullptr);
        status = m_Query->FinishFindPath(&count);
    }
    count = std::min(count, kMaxPathPolygons);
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
    if (!NavMeshStatusDetail(status, kNavMeshPartialResult))
    {
        path.status = kPathComplete;
        return count;
    }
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
    if (m_Store != nullptr && m_Store->GetSurfaceCount() != 0 && IsFinite(source) && maxDistance >= 0.0f)
    {
        NavMeshPolyRef ref = 0;
        Vector3f nearest(0, 0, 0);
        m_Query->FindNearestPoly(source, Vector3f(maxDistance, maxDistance, maxDistance), filter, &ref,
                                 &nearest);
        const float distance =
            ref != 0 ? Magnitude(nearest - source) : std::numeric_limits<float>::infinity();
        if (ref != 0 && distance <= maxDistance)
        {
            hit.position = nearest;
            hit.normal = Vector3f(0, 0, 0);
            hit.distance = distance;
            hit.mask = int32_t(m_Store->GetPolyFlags(ref));
            hit.hit = 1;
            return true;
        }
    }

    const Nearest nearest =
        IsFinite(source) && maxDistance >= 0.0f
            ? FindNearest(source, Vector3f(maxDistance, maxDistance, maxDistance), filter.areaMask)
            : Nearest{0, Vector3f(0, 0, 0), 0.0f, 0};
    hit.normal = Vector3f(0, 0, 0);
    if (nearest.polygon != 0 && nearest.distance <= maxDistance)
    {
        hit.position = nearest.point;
        hit.distance = nearest.distance;
        hit.mask = int32_t(1u << nearest.area);
        hit.hit = 1;
        return true;
    }
    const float infinity = std::numeric_limits<float>::infinity();
    hit.position = Vector3f(infinity, infinity, infinity);
    hit.distance = infinity;
    hit.mask = 0;
    hit.hit = 0;
    return false;
}

int NavMeshManager::CalculateCorners(Vector3f* corners, int capacity, const NavMeshPath& path) const
{
    if (capacity < 2 || path.GetPolygonCount() == 0 || !m_HasMesh)
        return 0;
    // Paths of the store carry its change counter, which is never 0.
    if (path.meshVersion != 0)
    {
        if (m_Query == nullptr)
            return 0;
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
    if (!FindRect(path.polygons[0], rect))
        return 0;
    // One rectangle is convex: the straight path runs from end to end.
    corners[0] = path.sourcePosition;
    corners[1] = path.targetPosition;
    return 2;
}

NavMeshManager::Instance* NavMeshManager::FindInstance(int32_t handle)
{
    for (Instance& instance : m_Instances)
        if (instance.handle == handle)
            return &instance;
    return nullptr;
}

const NavMeshManager::Instance* NavMeshManager::FindInstance(int32_t handle) const
{
    return const_cast<NavMeshManager*>(this)->FindInstance(handle);
}

int32_t NavMeshManager::AddNavMeshData(const NavMeshData* data, const Vector3f& position,
                                       const Quaternionf& rotation)
{
    if (data == nullptr)
        return 0;
    // The data added last sets the fallback extents, also when its load then fails.
    const NavMeshBuildSettings& settings = data->GetBuildSettings();
    m_DefaultQueryExtents = Vector3f(settings.agentRadius, settings.agentHeight, settings.agentRadius);
    m_DefaultLinkExtents = Vector3f(settings.agentRadius, settings.agentClimb, settings.agentRadius);
    Instance instance{m_NextDataHandle, data->GetInstanceID(), position, rotation, 0, 0};
    if (!data->GetNavMeshTiles().empty() && !LoadTiles(*data, instance))
        return 0;
    m_HasMesh = true;
    ++m_NextDataHandle;
    m_Instances.push_back(instance);
    return instance.handle;
}

void NavMeshManager::RemoveNavMeshData(int32_t handle)
{
    for (size_t i = 0; i < m_Instances.size(); ++i)
        if (m_Instances[i].handle == handle)
        {
            UnloadTiles(m_Instances[i]);
            m_Instances.erase(m_Instances.begin() + i);
            // The manager lives to the end of the process: with the last data gone it holds nothing.
            if (m_Instances.empty())
                m_Instances.clear_dealloc();
            return;
        }
}

bool NavMeshManager::IsValidNavMeshDataHandle(int32_t handle) const
{
    return FindInstance(handle) != nullptr;
}

bool NavMeshManager::SetNavMeshDataOwner(int32_t handle, int32_t ownerID)
{
    Instance* instance = FindInstance(handle);
    if (instance == nullptr)
        return false;
    instance->ownerID = ownerID;
    for (NavMeshPolyRef ref : instance->links)
        m_Store->SetOffMeshConnectionUserID(ref, ownerID);
    return true;
}

int32_t NavMeshManager::GetNavMeshDataOwner(int32_t handle) const
{
    const Instance* instance = FindInstance(handle);
    return instance != nullptr ? instance->ownerID : 0;
}

Vector3f NavMeshManager::GetQueryExtents(int32_t agentTypeID) const
{
    const NavMeshBuildSettings* settings = FindAgentSettings(agentTypeID);
    return settings != nullptr ? Vector3f(settings->agentRadius, settings->agentHeight, settings->agentRadius)
                               : m_DefaultQueryExtents;
}

Vector3f NavMeshManager::GetLinkExtents(int32_t agentTypeID) const
{
    const NavMeshBuildSettings* settings = FindAgentSettings(agentTypeID);
    return settings != nullptr ? Vector3f(settings->agentRadius, settings->agentClimb, settings->agentRadius)
                               : m_DefaultLinkExtents;
}

NavMeshManager::LinkSlot* NavMeshManager::FindLink(int32_t handle)
{
    const uint32_t index = uint32_t(handle) & 0xFFFFu;
    const uint32_t version = uint32_t(handle) >> 16;
    if (index >= m_Links.size())
        return nullptr;
    LinkSlot& slot = m_Links[index];
    return (slot.version & 0xFFFFu) == version ? &slot : nullptr;
}

int32_t NavMeshManager::AddLink(const NavMeshLinkData& link, const Vector3f& position,
                                const Quaternionf& rotation)
{
    // Area 1 is not walkable: such a link is never added.
    if (!m_HasMesh || link.area == 1)
        return 0;
    int32_t index = m_FreeLink;
    if (index >= 0)
        m_FreeLink = m_Links[index].nextFree;
    else
    {
        if (m_Links.size() >= size_t(kMaxLinkCount))
        {
            LogReport(kLogModeError, 0, "Failed to allocate NavMeshLink. Exceeding maximum count of %d",
                      kMaxLinkCount);
            return 0;
        }
        index = int32_t(m_Links.size());
        m_Links.push_back(LinkSlot{m_FirstLinkVersion, 0, 0, link, position, rotation, 0});
    }
    LinkSlot& slot = m_Links[index];
    slot.nextFree = 0;
    slot.ownerID = 0;
    slot.link = link;
    slot.position = position;
    slot.rotation = rotation;
    slot.connection = 0;
    ++m_LiveLinkCount;
    const int32_t handle = LinkHandle(index, slot.version);
    if (m_Store != nullptr)
    {
        OffMeshConnectionParams params{};
        params.start = NavMesh::Rotate(rotation, link.startPosition) + position;
        params.end = NavMesh::Rotate(rotation, link.endPosition) + position;
        params.up = NavMesh::Rotate(rotation, Vector3f(0, 1, 0));
        params.width = link.width;
        params.costModifier = link.costModifier;
        params.bidirectional = link.bidirectional != 0 ? 1 : 0;
        params.flags = link.area >= 0 && link.area < 32 ? 1u << link.area : 0u;
        params.areaAndLinkType = uint32_t(link.area) & 0xFFu;
        params.userID = handle;
        params.agentTypeID = link.agentTypeID;
        const Vector3f reach = GetLinkExtents(link.agentTypeID);
        slot.connection = m_Store->AddOffMeshConnection(params, reach.x, reach.y);
    }
    return handle;
}

void NavMeshManager::RemoveLink(int32_t handle)
{
    LinkSlot* slot = FindLink(handle);
    if (slot == nullptr)
        return;
    if (slot->connection != 0 && m_Store != nullptr)
        m_Store->RemoveOffMeshConnection(slot->connection);
    slot->connection = 0;
    // Low 16 version bits of 0 would make handle 0 valid again.
    do
        ++slot->version;
    while ((slot->version & 0xFFFFu) == 0);
    slot->nextFree = m_FreeLink;
    m_FreeLink = int32_t(slot - m_Links.begin());
    // With the last link gone the slots go too, as the manager lives to the end of the process.
    if (--m_LiveLinkCount == 0)
    {
        for (const LinkSlot& freed : m_Links)
            m_FirstLinkVersion = std::max(m_FirstLinkVersion, freed.version);
        m_Links.clear_dealloc();
        m_FreeLink = -1;
        ReleaseStoreIfUnused();
    }
}

bool NavMeshManager::IsValidLinkHandle(int32_t handle) const
{
    return const_cast<NavMeshManager*>(this)->FindLink(handle) != nullptr;
}

bool NavMeshManager::SetLinkOwner(int32_t handle, int32_t ownerID)
{
    LinkSlot* slot = m_HasMesh ? FindLink(handle) : nullptr;
    if (slot == nullptr)
        return false;
    slot->ownerID = ownerID;
    return true;
}

void NavMeshManager::UpdateNavigation()
{
    if (m_PreUpdate != nullptr)
        m_PreUpdate();
}

bool NavMeshManager::GetLink(int32_t handle, NavMeshLinkData& link, Vector3f& position, Quaternionf& rotation,
                             int32_t& ownerID) const
{
    const LinkSlot* slot = const_cast<NavMeshManager*>(this)->FindLink(handle);
    if (slot == nullptr)
        return false;
    link = slot->link;
    position = slot->position;
    rotation = slot->rotation;
    ownerID = slot->ownerID;
    return true;
}

NavMeshManager& GetNavMeshManager()
{
    static NavMeshManager manager;
    return manager;
}

void NavMeshUpdateStage()
{
    GetNavMeshManager().UpdateNavigation();
}
