#include "Runtime/Navigation/Building/NavMeshBuilder.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Navigation/Building/RuntimeNavMeshBuilder.h"
#include "Runtime/Navigation/Data/NavMeshData.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <cmath>

bool NavMeshBuilder::UpdateNavMeshData(NavMeshData* data, const NavMeshBuildSettings& settings,
                                       const NavMeshBuildSource* sources, size_t count,
                                       const AABB& localBounds, const NavMeshBuildDebugSettings& debug)
{
    (void)debug;
    return RunNavMeshBuild(data, settings, sources, count, localBounds);
}

NavMeshBuildOperation::NavMeshBuildOperation(NavMeshData& target, const NavMeshBuildSettings& settings,
                                             const AABB& localBounds)
    : AsyncOperation(kMemAI), m_Target(&target), m_Settings(settings), m_LocalBounds(localBounds),
      m_Prepared(false)
{
}

NavMeshBuildOperation* NavMeshBuildOperation::Create(NavMeshData& data, const NavMeshBuildSettings& settings,
                                                     const NavMeshBuildSource* sources, size_t count,
                                                     const AABB& localBounds,
                                                     const NavMeshBuildDebugSettings& debug)
{
    (void)debug;
    NavMeshBuildOperation* operation =
        PLIMO_NEW_ASYNC_OPERATION(NavMeshBuildOperation, kMemAI)(data, settings, localBounds);
    RunNavMeshBuild(&data, settings, sources, count, localBounds);
    operation->m_Prepared = true;
    return operation;
}
