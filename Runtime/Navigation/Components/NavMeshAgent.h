#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

struct NavMeshPath;

// A unit that walks the navigation mesh. So far an agent is never placed on a mesh (no crowd runs
// yet): the operations that need one report so and answer their off-mesh values.
class NavMeshAgent : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(NavMeshAgent, Behaviour)
public:
    NavMeshAgent(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshAgent() override;

    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}

    bool IsOnNavMesh() const { return false; }

    bool SetDestination(const Vector3f& target);
    // (+infinity, +infinity, +infinity) off the mesh.
    Vector3f GetDestination() const;
    // Zero off the mesh.
    Vector3f GetVelocity() const;
    bool HasPath() const;
    void Stop();
    void Resume();
    // Off the mesh: no polygons, status invalid.
    void CopyPath(NavMeshPath& path) const;

    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    int32_t GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int32_t priority);

private:
    // Logs that name must be called on a placed agent; true when the agent is not on a mesh.
    bool ReportNotOnNavMesh(const char* name) const;

    float m_Speed;
    int32_t m_AvoidancePriority;
};
