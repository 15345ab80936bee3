#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/Transform/TransformHierarchy.h"

#include <cstdint>

class CrowdManager;
struct CrowdAgentParams;
struct NavMeshPath;

// A unit that walks the navigation mesh. While enabled on an active game object it is in the navigation
// manager's registry, and once navigation data exist it owns one crowd agent, known by its handle; the
// crowd moves it and the manager writes the result to its transform every frame.
class NavMeshAgent : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(NavMeshAgent, Behaviour)
public:
    enum UpdateFlags : uint8_t
    {
        kUpdatePosition = 1,
        kUpdateRotation = 2,
        kUpdateUpAxis = 4,
    };
    static constexpr int32_t kMaxObstacleAvoidanceType = 4;

    NavMeshAgent(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshAgent() override;

    static void InitializeClass();
    static void CleanupClass();
    // The transform-change systems of agents: told of any move, and of scale changes only.
    static int32_t GetPositionSystem();
    static int32_t GetScaleSystem();

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PostLoad(PostLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    // Run when the agent is added at run time: size it after the renderer and pick the nearest type.
    void ResetFromContext() override;
    // Sizes the agent after renderer bounds in the transform's space; without bounds, the defaults.
    void FitToRendererBounds(const AABB* localRendererBounds = nullptr);

    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    void CreateCrowdAgent();
    void ReleaseCrowdAgent();
    void PushParametersToCrowd();
    void ComputeScaledDimensions(float& radius, float& height) const;

    bool IsOnNavMesh() const { return m_CrowdHandle != 0; }
    uint64_t GetCrowdHandle() const { return m_CrowdHandle; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int32_t index) { m_ManagerIndex = index; }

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
    int32_t GetPathStatus() const;
    void SynchronizeSimulationIfMoved();

    // Transform synchronisation. Writes the crowd's result onto the node; the change flags it marked
    // (bit 0 position, bit 1 rotation), announced later on the main thread.
    uint32_t WriteSimulationToTransform(const TransformRef& access, float deltaTime) const;
    // Moves the crowd agent to where others put the transform; jobIndex picks the crowd's job query.
    void MoveCrowdAgentToTransform(int32_t jobIndex);

    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    int32_t GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int32_t priority);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float offset);
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration);
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float distance);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    int32_t GetAgentTypeID() const { return m_AgentTypeID; }
    void SetAgentTypeID(int32_t agentTypeID);
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(uint32_t mask);
    int32_t GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int32_t type);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool value);
    bool GetAutoBraking() const { return m_AutoBraking; }
    bool GetAutoRepath() const { return m_AutoRepath; }
    uint8_t GetUpdateFlags() const { return m_UpdateFlags; }

private:
    // Logs that name must be called on a placed agent; true when the agent is not on a mesh.
    bool ReportNotOnNavMesh(const char* name) const;
    void FillParams(CrowdAgentParams& params) const;
    static CrowdManager* GetCrowd();

    int32_t m_AgentTypeID;
    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_Acceleration;
    float m_StoppingDistance;
    uint64_t m_CrowdHandle;
    int32_t m_ManagerIndex;
    int32_t m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    int32_t m_AvoidancePriority;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    uint8_t m_UpdateFlags;
};
