#include "Runtime/Navigation/Components/NavMeshAgent.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Navigation/Path/NavMeshPath.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <limits>

PLIMO_REGISTER_CLASS(NavMeshAgent, 195);

NavMeshAgent::NavMeshAgent(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Speed(3.5f), m_AvoidancePriority(50)
{
}

NavMeshAgent::~NavMeshAgent() = default;

bool NavMeshAgent::ReportNotOnNavMesh(const char* name) const
{
    if (IsOnNavMesh())
        return false;
    LogReport(kLogModeError, GetInstanceID(),
              "\"%s\" can only be called on an active agent that has been placed on a NavMesh.", name);
    return true;
}

bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    (void)target;
    ReportNotOnNavMesh("SetDestination");
    return false;
}

Vector3f NavMeshAgent::GetDestination() const
{
    const float infinity = std::numeric_limits<float>::infinity();
    return Vector3f(infinity, infinity, infinity);
}

Vector3f NavMeshAgent::GetVelocity() const
{
    return Vector3f(0, 0, 0);
}

bool NavMeshAgent::HasPath() const
{
    return false;
}

void NavMeshAgent::Stop()
{
    ReportNotOnNavMesh("Stop");
}

void NavMeshAgent::Resume()
{
    ReportNotOnNavMesh("Resume");
}

void NavMeshAgent::CopyPath(NavMeshPath& path) const
{
    path.SetPolygonCount(0);
    path.status = kPathInvalid;
}

void NavMeshAgent::SetSpeed(float speed)
{
    m_Speed = speed;
}

void NavMeshAgent::SetAvoidancePriority(int32_t priority)
{
    m_AvoidancePriority = priority;
}
