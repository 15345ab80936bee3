#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Path/NavMeshPath.h"
#include "Runtime/Navigation/Store/NavMeshStatus.h"

#include <cstdint>

class NavMesh;
class NavMeshQuery;

// The crowd's single path search, run a slice per update within an iteration budget. Serves one request
// at a time; a finished result nobody takes within three updates is dropped.
class PathRequestRunner
{
public:
    PathRequestRunner();
    ~PathRequestRunner();
    PathRequestRunner(const PathRequestRunner&) = delete;
    PathRequestRunner& operator=(const PathRequestRunner&) = delete;

    // A fresh query with nodeBudget nodes over the store; the runner goes idle.
    bool Init(const NavMesh* store, int nodeBudget, int pathGranularity);
    void Release();

    // 0 while another request is served.
    uint32_t StartPathRequest(NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& startPos,
                              const Vector3f& endPos, const QueryFilter& filter);
    void UpdatePathRequest(int budget, int* usedIterations);
    NavMeshStatus TakePathResult(uint32_t requestID, NavMeshPolyRef* buffer, int* count, Vector3f* endPos,
                                 uint32_t* meshVersion, int max);
    void Reset()
    {
        m_RequestID = 0;
        m_Status = 0;
    }

    uint32_t GetRequestID() const { return m_RequestID; }
    NavMeshStatus GetStatus() const { return m_Status; }
    int GetPathCount() const { return m_PathCount; }
    uint32_t GetMeshVersion() const { return m_MeshVersion; }
    void SetMeshVersion(uint32_t version) { m_MeshVersion = version; }

private:
    uint32_t m_RequestID;
    Vector3f m_StartPos;
    Vector3f m_EndPos;
    NavMeshPolyRef m_StartRef;
    NavMeshPolyRef m_EndRef;
    dynamic_array<NavMeshPolyRef> m_Path;
    int m_PathCount;
    NavMeshStatus m_Status;
    int m_StaleCount;
    uint32_t m_MeshVersion;
    QueryFilter m_Filter;
    uint32_t m_NextRequestID;
    int m_PathGranularity;
    NavMeshQuery* m_Query;
};
