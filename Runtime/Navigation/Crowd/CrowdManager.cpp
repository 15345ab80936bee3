#include "Runtime/Navigation/Crowd/CrowdManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMeshStatus.h"

#include <algorithm>

CrowdManager::CrowdManager()
    : m_AvoidancePredictionTime(2.0f), m_PathfindingIterationsPerUpdate(100), m_AgentCapacity(0),
      m_ObstacleCapacity(0), m_Query(nullptr), m_HeightQuery(nullptr)
{
}

CrowdManager::~CrowdManager()
{
    ReleaseQueries();
}

bool CrowdManager::Initialize(int32_t initialRoom)
{
    ReleaseQueries();
    for (AvoidanceParams& params : m_AvoidanceParams)
        params = AvoidanceParams();
    if (initialRoom <= 0)
        return false;
    // Capacities only grow.
    m_AgentCapacity = std::max(m_AgentCapacity, initialRoom);
    m_ObstacleCapacity = std::max(m_ObstacleCapacity, initialRoom);
    return true;
}

bool CrowdManager::InitQueries(const NavMesh* store, const HeightMeshQuery* heightQuery, int32_t nodeBudget)
{
    ReleaseQueries();
    m_Query = PLIMO_NEW(NavMeshQuery, kMemAI)(nullptr, 0);
    if (NavMeshStatusFailed(m_Query->Init(store, std::min(std::max(nodeBudget, 1), kMaxMainQueryNodes))))
    {
        ReleaseQueries();
        return false;
    }
    m_HeightQuery = heightQuery;
    return true;
}

void CrowdManager::ReleaseQueries()
{
    PLIMO_DELETE(m_Query, kMemAI);
    m_Query = nullptr;
    m_HeightQuery = nullptr;
}
