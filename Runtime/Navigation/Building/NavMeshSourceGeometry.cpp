/*
 * Keeps one process-wide table of geometry hooks, replaced whole by each set and read by
 * reference.
 */
#include "Runtime/Navigation/Building/NavMeshSourceGeometry.h"

namespace
{
NavMeshGeometryHooks s_GeometryHooks;
}

void SetNavMeshGeometryHooks(const NavMeshGeometryHooks& hooks)
{
    s_GeometryHooks = hooks;
}

const NavMeshGeometryHooks& GetNavMeshGeometryHooks()
{
    return s_GeometryHooks;
}
