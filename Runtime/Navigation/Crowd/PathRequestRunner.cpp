/*
 * Runs one path search at a time, spread over several updates. StartPathRequest only stores the
 * request, UpdatePathRequest starts and steps the search within a budget and copies out the found
 * path, and TakePathResult hands it over by request ID. A request ID of 0 means idle, and a status
 * of 0 means the search has not been started. The runner owns its query, and without one it
 * accepts no requests.
 */
#include "Runtime/Navigation/Crowd/PathRequestRunner.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"

#include <algorithm>

PathRequestRunner::PathRequestRunner()
    : m_RequestID(0), m_StartPos(0, 0, 0), m_EndPos(0, 0, 0), m_StartRef(0), m_EndRef(0), m_Path(kMemAI),
      m_PathCount(0), m_Status(0), m_StaleCount(0), m_MeshVersion(0), m_Filter(-1, -1), m_NextRequestID(1),
      m_PathGranularity(32), m_Query(nullptr)
{
}

PathRequestRunner::~PathRequestRunner()
{
    Release();
}

bool PathRequestRunner::Init(const NavMesh* store, int nodeBudget, int pathGranularity)
{
    // Drops an earlier query and request, so Init can be called again.
    Release();
    m_PathGranularity = std::max(pathGranularity, 1);
    m_Query = PLIMO_NEW(NavMeshQuery, kMemAI)(nullptr, 0);
    if (NavMeshStatusFailed(m_Query->Init(store, nodeBudget)))
    {
        Release();
        return false;
    }
    return true;
}

void PathRequestRunner::Release()
{
    Reset();
    PLIMO_DELETE(m_Query, kMemAI);
    // StartPathRequest tests this pointer, so it refuses requests after a release or a failed
    // Init.
    m_Query = nullptr;
}

uint32_t PathRequestRunner::StartPathRequest(NavMeshPolyRef startRef, NavMeshPolyRef endRef,
                                             const Vector3f& startPos, const Vector3f& endPos,
                                             const QueryFilter& filter)
{
    if (m_RequestID != 0 || m_Query == nullptr)
        return 0;
    m_RequestID = m_NextRequestID;
    // Skips 0 on wrap-around, as 0 is the refusal value and the idle mark.
    m_NextRequestID = m_NextRequestID == 0xFFFFFFFFu ? 1 : m_NextRequestID + 1;
    m_StartRef = startRef;
    m_EndRef = endRef;
    m_StartPos = startPos;
    m_EndPos = endPos;
    m_Filter = filter;
    m_PathCount = 0;
    m_Status = 0;
    m_StaleCount = 0;
    return m_RequestID;
}

void PathRequestRunner::UpdatePathRequest(int budget, int* usedIterations)
{
    *usedIterations = 0;
    if (m_RequestID == 0)
        return;
    if (NavMeshStatusSucceeded(m_Status) || NavMeshStatusFailed(m_Status))
    {
        // An unclaimed result survives two further updates and is dropped in the third, so it
        // can't block the runner for good.
        if (m_StaleCount++ >= 2)
            Reset();
        return;
    }
    if (m_Status == 0)
    {
        m_Status = m_Query->StartFindPath(m_StartRef, m_EndRef, m_StartPos, m_EndPos, m_Filter);
        // Taken when the search starts, so a mesh change during the search shows up as a different
        // version.
        m_MeshVersion = m_Query->GetNavMesh() != nullptr ? m_Query->GetNavMesh()->GetChangeCounter() : 0;
    }
    if (NavMeshStatusInProgress(m_Status))
        m_Status = m_Query->StepFindPath(budget, usedIterations);
    if (NavMeshStatusSucceeded(m_Status))
    {
        // The copy below replaces the status, so the detail bits are put aside first;
        // TakePathResult needs the out-of-nodes bit.
        const NavMeshStatus detail = m_Status & kNavMeshStatusDetailMask;
        int count = 0;
        m_Query->FinishFindPath(&count);
        const int granularity = m_PathGranularity;
        // Rounds the size up to a whole number of steps: 33 polygons at a granularity of 32 make
        // room for 64.
        m_Path.resize_uninitialized(size_t((count + granularity - 1) / granularity * granularity));
        m_PathCount = count;
        const NavMeshStatus copy = m_Query->CopyFoundPath(m_Path.data(), &m_PathCount, int(m_Path.size()));
        m_Status = copy | detail;
    }
}

// Cuts the path to max polygons. A request whose search could not start gives success with a count
// of 0, and a search that ran out of nodes reports mesh version 0.
NavMeshStatus PathRequestRunner::TakePathResult(uint32_t requestID, NavMeshPolyRef* buffer, int* count,
                                                Vector3f* endPos, uint32_t* meshVersion, int max)
{
    if (requestID == 0 || requestID != m_RequestID)
        return kNavMeshFailure;
    const int n = std::min(m_PathCount, max);
    std::copy(m_Path.begin(), m_Path.begin() + n, buffer);
    *count = n;
    *endPos = m_EndPos;
    *meshVersion = NavMeshStatusDetail(m_Status, kNavMeshOutOfNodes) ? 0 : m_MeshVersion;
    Reset();
    return kNavMeshSuccess;
}
