#pragma once

#include "Managed/PlimoEngine/AI/NavMeshBuilding.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Math/Vectors.h"
#include "Platform/Brenic/Describe.h" // PLIMO_DECLARE_ENUM

#include <cstdint>

// The navigation system as game code asks it: nearest points, paths and their corners, agents and
// obstacles, and the navigation world's data and links. The mesh, the search and the agents are the
// engine's.

namespace PlimoEngine::AI
{
enum class NavMeshPathStatus : int32_t
{
    PathComplete = 0,
    PathPartial = 1,
    PathInvalid = 2,
};

// What a nearest-point query found; the engine writes every field on every query.
struct NavMeshHit
{
    PLIMO_VALUE_TYPE(NavMeshHit)
public:
    Vector3 get_position() const { return m_Position; }
    float get_distance() const { return m_Distance; }
    int32_t get_mask() const { return m_Mask; }
    bool get_hit() const { return m_Hit != 0; }

    Vector3 m_Position;
    Vector3 m_Normal;
    float m_Distance;
    int32_t m_Mask;
    int32_t m_Hit;
};

// A computed path: the native record's address, then the corners last asked for.
class NavMeshPath : public System::Object
{
    PLIMO_CLASS(NavMeshPath, System::Object)
public:
    // The engine makes the record and clears the corners.
    void Ctor();
    // Gives the native record back; a raise from that comes after the base finaliser has run.
    void Finalize() override;
    void ClearCorners();
    // Computed once per path state and shared until the path changes; per-frame readers pay one test.
    brenic::Ref<brenic::Array<Vector3>> get_corners()
    {
        if (!m_corners) [[unlikely]]
            m_corners = CalculateCornersInternal();
        return m_corners;
    }
    NavMeshPathStatus get_status();

    void* m_Ptr;
    brenic::Ref<brenic::Array<Vector3>> m_corners;

private:
    brenic::Ref<brenic::Array<Vector3>> CalculateCornersInternal();
    void ClearCornersInternal();
    void DestroyNavMeshPath();

    friend struct brenic::Describe<NavMeshPath>;
};

class NavMeshAgent : public Behaviour
{
    PLIMO_CLASS(NavMeshAgent, Behaviour)
public:
    // False when the agent is inactive or not on a mesh; the engine reports it.
    bool SetDestination(Vector3 target);
    Vector3 get_destination();
    Vector3 get_velocity();
    bool get_hasPath();
    void set_isStopped(bool value);
    // A new path holding a copy of the agent's on every read.
    brenic::Ref<NavMeshPath> get_path();
    void set_speed(float value);
    int32_t get_avoidancePriority();
    void set_avoidancePriority(int32_t value);

private:
    void CopyPathTo(brenic::Ref<NavMeshPath> path);

    friend struct brenic::Describe<NavMeshAgent>;
};

class NavMeshObstacle : public Behaviour
{
    PLIMO_CLASS(NavMeshObstacle, Behaviour)
public:
    void set_carving(bool value);
};

// A placed navigation data asset, by the handle the engine issued; 0 is none.
struct NavMeshDataInstance
{
    PLIMO_VALUE_TYPE(NavMeshDataInstance)
public:
    // False for id 0 without asking the engine.
    bool get_valid() const;
    int32_t get_id() const { return m_Handle; }
    void set_id(int32_t value) { m_Handle = value; }
    // Forwards the id, 0 included.
    void Remove() const;
    // A rejected handle is logged and changes nothing.
    void set_owner(brenic::Ref<Object> value) const;

    int32_t m_Handle;
};

// A placed free-standing link, by the handle the engine issued; 0 is none.
struct NavMeshLinkInstance
{
    PLIMO_VALUE_TYPE(NavMeshLinkInstance)
public:
    bool get_valid() const;
    int32_t get_id() const { return m_Handle; }
    void set_id(int32_t value) { m_Handle = value; }
    void Remove() const;
    void set_owner(brenic::Ref<Object> value) const;

    int32_t m_Handle;
};

// The navigation world's queries and the data and links placed in it.
class NavMesh : public System::Object
{
    PLIMO_CLASS(NavMesh, System::Object)
public:
    class OnNavMeshPreUpdate : public System::MulticastDelegate
    {
        PLIMO_CLASS(OnNavMeshPreUpdate, System::MulticastDelegate)
    public:
        void Invoke();
    };

    // Called by the engine before each navigation update.
    static void Internal_CallOnNavMeshPreUpdate();
    // Clears the path first, also when the query then fails.
    static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int32_t areaMask,
                              brenic::Ref<NavMeshPath> path);
    static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int32_t areaMask);

    static NavMeshDataInstance AddNavMeshData(brenic::Ref<NavMeshData> navMeshData, Vector3 position,
                                              Quaternion rotation);
    static NavMeshLinkInstance AddLink(NavMeshLinkData link, Vector3 position, Quaternion rotation);
    static NavMeshBuildSettings GetSettingsByID(int32_t agentTypeID);
    static bool IsValidNavMeshDataHandle(int32_t handle);
    static bool IsValidLinkHandle(int32_t handle);
    static bool InternalSetOwner(int32_t handle, int32_t ownerID);
    static bool InternalSetLinkOwner(int32_t handle, int32_t ownerID);
    static void RemoveNavMeshDataInternal(int32_t handle);
    static void RemoveLinkInternal(int32_t handle);

    static brenic::Ref<OnNavMeshPreUpdate> onPreUpdate;

private:
    static bool CalculatePathInternal(Vector3 sourcePosition, Vector3 targetPosition, int32_t areaMask,
                                      brenic::Ref<NavMeshPath> path);

    friend struct brenic::Describe<NavMesh>;
};
} // namespace PlimoEngine::AI

PLIMO_DECLARE_ENUM(PlimoEngine::AI::NavMeshPathStatus)
