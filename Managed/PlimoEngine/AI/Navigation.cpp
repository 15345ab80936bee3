#include "Managed/PlimoEngine/AI/Navigation.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"

#include <cstddef>

using PlimoEngine::AI::NavMeshBuildMarkup;
using PlimoEngine::AI::NavMeshBuildSource;
using PlimoEngine::AI::NavMeshPath;

// The engine copies build sources as blocks of this layout.
static_assert(sizeof(NavMeshBuildSource) == 92 && offsetof(NavMeshBuildSource, m_Shape) == 76);

void NavMeshPath::Ctor()
{
    PLIMO_ICALL("PlimoEngine.AI.NavMeshPath::.ctor()", void (*)(System::Object*))(this);
}

void NavMeshPath::Finalize()
{
    PLIMO_ICALL("PlimoEngine.AI.NavMeshPath::DestroyNavMeshPath()", void (*)(System::Object*))(this);
    System::Object::Finalize();
}

void NavMeshPath::ClearCorners()
{
    PLIMO_ICALL("PlimoEngine.AI.NavMeshPath::ClearCornersInternal()", void (*)(System::Object*))(this);
    m_corners = nullptr;
}

PLIMO_DESCRIBE(PlimoEngine::AI::NavMeshAgent, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshAgent")
{
}
PLIMO_DESCRIBE(PlimoEngine::AI::NavMeshObstacle, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshObstacle")
{
}
PLIMO_DESCRIBE(PlimoEngine::AI::NavMeshData, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshData")
{
}
PLIMO_DESCRIBE(PlimoEngine::AI::NavMesh, kPlimoEngineImage, "PlimoEngine.AI", "NavMesh")
{
    d.Method("Internal_CallOnNavMeshPreUpdate", &PlimoEngine::AI::NavMesh::Internal_CallOnNavMeshPreUpdate);
}
PLIMO_DESCRIBE(NavMeshPath, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshPath")
{
    d.Field("m_Ptr", &NavMeshPath::m_Ptr);
    d.Field("m_corners", &NavMeshPath::m_corners);
    d.Method(".ctor", &NavMeshPath::Ctor);
    d.Method("ClearCorners", &NavMeshPath::ClearCorners);
}
PLIMO_DESCRIBE_VALUE_TYPE(NavMeshBuildSource, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshBuildSource")
{
    d.Field("m_Transform", &NavMeshBuildSource::m_Transform);
    d.Field("m_Size", &NavMeshBuildSource::m_Size);
    d.Field("m_Shape", &NavMeshBuildSource::m_Shape);
    d.Field("m_Area", &NavMeshBuildSource::m_Area);
    d.Field("m_InstanceID", &NavMeshBuildSource::m_InstanceID);
    d.Field("m_ComponentID", &NavMeshBuildSource::m_ComponentID);
}
PLIMO_DESCRIBE_VALUE_TYPE(NavMeshBuildMarkup, kPlimoEngineImage, "PlimoEngine.AI", "NavMeshBuildMarkup")
{
    d.Field("m_OverrideArea", &NavMeshBuildMarkup::m_OverrideArea);
    d.Field("m_Area", &NavMeshBuildMarkup::m_Area);
    d.Field("m_IgnoreFromBuild", &NavMeshBuildMarkup::m_IgnoreFromBuild);
    d.Field("m_InstanceID", &NavMeshBuildMarkup::m_InstanceID);
}
