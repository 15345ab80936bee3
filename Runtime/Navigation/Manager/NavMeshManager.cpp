#include "Runtime/Navigation/Manager/NavMeshManager.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <cmath>
#include <limits>

namespace
{
bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

int32_t LinkHandle(int32_t index, uint32_t version)
{
    return int32_t((version & 0xFFFFu) << 16 | uint32_t(index));
}
} // namespace

NavMeshManager::NavMeshManager()
    : m_HasMesh(false), m_NextDataHandle(1), m_Instances(kMemAI), m_Links(kMemAI), m_FreeLink(-1)
{
}

NavMeshManager::~NavMeshManager() = default;

int NavMeshManager::CalculatePath(NavMeshPath& path, const Vector3f& source, const Vector3f& target,
                                  const QueryFilter& filter) const
{
    (void)path;
    (void)filter;
    if (!m_HasMesh || !IsFinite(source) || !IsFinite(target))
        return 0;
    // No tile holds polygons yet: neither end maps onto the mesh.
    return 0;
}

bool NavMeshManager::SamplePosition(NavMeshHit& hit, const Vector3f& source, const QueryFilter& filter,
                                    float maxDistance) const
{
    (void)source;
    (void)filter;
    (void)maxDistance;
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
    (void)corners;
    if (capacity < 2 || path.GetPolygonCount() == 0 || !m_HasMesh)
        return 0;
    // The corridor's polygons are not in any tile yet: nothing to straighten.
    return 0;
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
    m_HasMesh = true;
    const int32_t handle = m_NextDataHandle++;
    m_Instances.push_back(Instance{handle, data, position, rotation, 0});
    return handle;
}

void NavMeshManager::RemoveNavMeshData(int32_t handle)
{
    for (size_t i = 0; i < m_Instances.size(); ++i)
        if (m_Instances[i].handle == handle)
        {
            m_Instances.erase(m_Instances.begin() + i);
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
    return true;
}

int32_t NavMeshManager::GetNavMeshDataOwner(int32_t handle) const
{
    const Instance* instance = FindInstance(handle);
    return instance != nullptr ? instance->ownerID : 0;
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
    (void)position;
    (void)rotation;
    if (!m_HasMesh)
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
        m_Links.push_back(LinkSlot{1, 0, 0, link});
    }
    LinkSlot& slot = m_Links[index];
    slot.nextFree = 0;
    slot.ownerID = 0;
    slot.link = link;
    return LinkHandle(index, slot.version);
}

void NavMeshManager::RemoveLink(int32_t handle)
{
    LinkSlot* slot = FindLink(handle);
    if (slot == nullptr)
        return;
    // Low 16 version bits of 0 would make handle 0 valid again.
    do
        ++slot->version;
    while ((slot->version & 0xFFFFu) == 0);
    slot->nextFree = m_FreeLink;
    m_FreeLink = int32_t(slot - m_Links.begin());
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

NavMeshManager& GetNavMeshManager()
{
    static NavMeshManager manager;
    return manager;
}
