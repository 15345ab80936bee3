/*
 * Binds a game object to one agent of the crowd simulation. Settings flow from the fields through
 * PushParametersToCrowd into the crowd; surface normal, position and velocity come back through
 * WriteSimulationToTransform. The link is m_CrowdHandle: zero means that no crowd agent exists,
 * and queries then give a fallback while commands log an error. Registration with the manager
 * comes first and creation of the crowd agent second, and a failed creation leaves the agent
 * registered but off the mesh. Two transform-change systems, shared by all agents, reveal moves
 * made by other code, which are carried into the crowd before a new destination is requested.
 */
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Components/NavMeshRendererBounds.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/Navigation/Path/NavMeshPath.h"
#include "Runtime/Navigation/Settings/NavMeshBuildSettings.h"
#include "Runtime/Navigation/Settings/NavMeshProjectSettings.h"
#include "Runtime/SceneGraph/Behaviours/BehaviourTransfer.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/PostLoadQueue.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

PLIMO_REGISTER_CLASS(NavMeshAgent, 195, .initializer = &NavMeshAgent::InitializeClass,
                     .cleanup = &NavMeshAgent::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)

namespace
{
TransformChangeDispatch::SystemHandle s_PositionSystem = -1;
TransformChangeDispatch::SystemHandle s_ScaleSystem = -1;

// Repeated calls change nothing once both handles are set, since a system is registered only while
// its handle is negative. Without a dispatcher the handles stay at -1, and the getters below try
// again on their next call.
void RegisterAgentSystems()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr)
        return;
    if (s_PositionSystem < 0)
        s_PositionSystem = dispatch->RegisterSystem(kTransformInterestPosition | kTransformInterestRotation |
                                                    kTransformInterestScale);
    if (s_ScaleSystem < 0)
        s_ScaleSystem = dispatch->RegisterSystem(kTransformInterestScale);
}

float PositiveOrZero(float value)
{
    return value > 0.0f ? value : 0.0f;
}
} // namespace

void NavMeshAgent::InitializeClass()
{
    RegisterAgentSystems();
    SetClassExecutionOrder(GetClassTypeRecord(), 15, -100);
}

void NavMeshAgent::CleanupClass()
{
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        if (s_PositionSystem >= 0)
            dispatch->UnregisterSystem(s_PositionSystem);
        if (s_ScaleSystem >= 0)
            dispatch->UnregisterSystem(s_ScaleSystem);
    }
    s_PositionSystem = s_ScaleSystem = -1;
    // Agents are the only class with an entry in the table.
    ClearClassExecutionOrders();
}

int32_t NavMeshAgent::GetPositionSystem()
{
    RegisterAgentSystems();
    return s_PositionSystem;
}

int32_t NavMeshAgent::GetScaleSystem()
{
    RegisterAgentSystems();
    return s_ScaleSystem;
}

// The handle and the index are set here and not in ResetDefaults, so that a later reset of the
// settings does not drop the link to a living crowd agent.
NavMeshAgent::NavMeshAgent(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_CrowdHandle(0), m_ManagerIndex(-1)
{
    ResetDefaults();
}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::ResetDefaults()
{
    m_AgentTypeID = 0;
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    // Not part of Transfer, so a loaded agent starts with these three flags.
    m_UpdateFlags = kUpdatePosition | kUpdateRotation | kUpdateUpAxis;
}

template <class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AgentTypeID, "m_AgentTypeID");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    int32_t avoidanceType = m_ObstacleAvoidanceType;
    transfer.Transfer(avoidanceType, "m_ObstacleAvoidanceType");
    // The crowd holds sets 0 to 4 only; a stored value outside is brought into that range.
    m_ObstacleAvoidanceType = std::clamp(avoidanceType, int32_t(0), kMaxObstacleAvoidanceType);
}

void NavMeshAgent::PostLoad(PostLoadMode mode)
{
    Super::PostLoad(mode);
    PushParametersToCrowd();
}

// Brings the settings into the ranges that FillParams relies on. PushParametersToCrowd runs it
// first, so setters may store raw values: SetAvoidancePriority(150) leaves 99 here, which
// FillParams sends as priority 0.
void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, int32_t(0), int32_t(99));
    m_Speed = m_Speed < 0.0f ? 0.0f : std::min(m_Speed, 1e15f);
    // A NaN speed passes the line above unchanged: it is not below zero, and std::min returns its
    // first argument when the comparison with a NaN is false.
    if (std::isnan(m_Speed))
        m_Speed = 0.0f;
    m_StoppingDistance = PositiveOrZero(m_StoppingDistance);
    m_Acceleration = PositiveOrZero(m_Acceleration);
    m_AngularSpeed = PositiveOrZero(m_AngularSpeed);
    m_Height = m_Height > 1e-5f ? m_Height : 1e-5f;
    m_Radius = m_Radius > 1e-5f ? m_Radius : 1e-5f;
    m_ObstacleAvoidanceType = std::clamp(m_ObstacleAvoidanceType, int32_t(0), kMaxObstacleAvoidanceType);
}

CrowdManager* NavMeshAgent::GetCrowd()
{
    return HasNavMeshManager() ? GetNavMeshManager().GetMutableCrowd() : nullptr;
}

// Radius follows the larger horizontal scale and height the vertical one, signs ignored. With
// radius 0.5, height 2 and scale (2, 1, -3) the results are 1.5 and 2. A zero scale still gives
// 1e-5, and an object without a transform counts as unscaled.
void NavMeshAgent::ComputeScaledDimensions(float& radius, float& height) const
{
    Vector3f scale(1, 1, 1);
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
        scale = transform->GetWorldScaleLossy();
    radius = std::max(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z)), 1e-5f);
    height = std::max(m_Height * std::fabs(scale.y), 1e-5f);
}

void NavMeshAgent::FillParams(CrowdAgentParams& params) const
{
    ComputeScaledDimensions(params.radius, params.height);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    params.stoppingDistance = m_StoppingDistance;
    // The order is turned round: 0 becomes 99, 50 becomes 49 and 99 becomes 0. The clamp in
    // CheckConsistency keeps the difference from going negative, which would wrap in a uint8_t.
    params.priority = uint8_t(99 - m_AvoidancePriority);
    params.flags = uint8_t((m_ObstacleAvoidanceType != 0 ? kCrowdObstacleAvoidance : 0) |
                           (m_AutoTraverseOffMeshLink ? kCrowdAutoTraverseLinks : 0) |
                           (m_AutoBraking ? kCrowdAutoBraking : 0) | (m_AutoRepath ? kCrowdAutoRepath : 0));
    params.avoidanceType = uint8_t(m_ObstacleAvoidanceType & 0xFF);
}

// The common end of the parameter setters. Without a crowd agent it only clamps the fields, and
// CreateCrowdAgent reads them later through FillParams. The walkable mask and the agent type
// travel separately, as the filter.
void NavMeshAgent::PushParametersToCrowd()
{
    CheckConsistency();
    CrowdManager* crowd = GetCrowd();
    if (m_CrowdHandle == 0 || crowd == nullptr)
        return;
    CrowdAgentParams params;
    FillParams(params);
    crowd->SetAgentParams(m_CrowdHandle, params);
    crowd->SetAgentFilter(m_CrowdHandle, m_WalkableMask, m_AgentTypeID);
}

// Does nothing when the agent already has a handle, so it can be called again once a mesh has
// appeared; a second AddAgent would overwrite the first handle and leave its crowd agent behind.
// On failure the handle stays 0, and IsOnNavMesh reports false.
void NavMeshAgent::CreateCrowdAgent()
{
    if (!IsPlayModeActive() || !IsActiveAndEnabled() || m_CrowdHandle != 0 || !HasNavMeshManager())
        return;
    NavMeshManager& manager = GetNavMeshManager();
    CrowdManager* crowd = manager.GetMutableCrowd();
    if (!manager.HasMesh() || crowd == nullptr)
    {
        LogReport(kLogModeWarning, 0, "Failed to create agent because there is no valid NavMesh");
        return;
    }
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    // The offset is taken back in local space, so rotation and scale apply to it. With offset 1,
    // world scale 2 and no rotation the start lies 2 units below the pivot.
    const Vector3f start = transform->TransformPoint(Vector3f(0, -m_BaseOffset, 0));
    CrowdAgentParams params;
    FillParams(params);
    m_CrowdHandle = crowd->AddAgent(start, m_WalkableMask, m_AgentTypeID, params);
    if (m_CrowdHandle == 0)
    {
        LogReport(kLogModeWarning, GetInstanceID(),
                  "Failed to create agent because it is not close enough to the NavMesh");
        return;
    }
    float costs[NavMeshProjectSettings::kAreaCount];
    const NavMeshProjectSettings* settings = GetNavMeshProjectSettings();
    for (unsigned area = 0; area < NavMeshProjectSettings::kAreaCount; ++area)
        costs[area] = settings != nullptr ? settings->GetAreaCost(area) : 1.0f;
    crowd->SetAgentAreaCosts(m_CrowdHandle, costs, int32_t(NavMeshProjectSettings::kAreaCount));
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
    {
        const TransformRef access = transform->GetTransformAccess();
        // Moves matter only while the simulation drives the position, because
        // MoveCrowdAgentToTransform returns early otherwise. Scale is watched regardless, since
        // the crowd's radius and height depend on it.
        if ((m_UpdateFlags & kUpdatePosition) != 0 && GetPositionSystem() >= 0)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, GetPositionSystem(), true);
        if (GetScaleSystem() >= 0)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, GetScaleSystem(), true);
    }
}

// Undoes CreateCrowdAgent, and does nothing without a handle. The handle is zeroed even when the
// crowd has already gone, so that it is not used against a later crowd.
void NavMeshAgent::ReleaseCrowdAgent()
{
    if (m_CrowdHandle == 0)
        return;
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (dispatch != nullptr && transform != nullptr && transform->GetHierarchy() != nullptr)
    {
        const TransformRef access = transform->GetTransformAccess();
        // Reads the handle directly instead of through GetPositionSystem, which could register a
        // system during teardown if none existed.
        if (s_PositionSystem >= 0)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, s_PositionSystem, false);
        if (s_ScaleSystem >= 0)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, s_ScaleSystem, false);
    }
    if (CrowdManager* crowd = GetCrowd())
        crowd->RemoveAgent(m_CrowdHandle);
    m_CrowdHandle = 0;
}

void NavMeshAgent::RegisterWithManager()
{
    if (!HasNavMeshManager())
        return;
    m_ManagerIndex = GetNavMeshManager().RegisterAgent(*this);
    CreateCrowdAgent();
}

void NavMeshAgent::UnregisterFromManager()
{
    ReleaseCrowdAgent();
    if (m_ManagerIndex >= 0 && HasNavMeshManager())
        GetNavMeshManager().UnregisterAgent(m_ManagerIndex);
    m_ManagerIndex = -1;
}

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
    if (ReportNotOnNavMesh("SetDestination"))
        return false;
    // If other code has moved the transform, the crowd agent is brought there first; otherwise the
    // request would start from the old place.
    SynchronizeSimulationIfMoved();
    CrowdManager* crowd = GetCrowd();
    return crowd != nullptr && crowd->RequestAgentDestination(m_CrowdHandle, target);
}

Vector3f NavMeshAgent::GetDestination() const
{
    CrowdManager* crowd = GetCrowd();
    if (m_CrowdHandle == 0 || crowd == nullptr)
    {
        const float infinity = std::numeric_limits<float>::infinity();
        return Vector3f(infinity, infinity, infinity);
    }
    return crowd->GetAgentDestination(m_CrowdHandle);
}

Vector3f NavMeshAgent::GetVelocity() const
{
    CrowdManager* crowd = GetCrowd();
    const CrowdAgent* agent =
        m_CrowdHandle != 0 && crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    return agent != nullptr ? agent->previousPosition : Vector3f(0, 0, 0);
}

bool NavMeshAgent::HasPath() const
{
    CrowdManager* crowd = GetCrowd();
    return m_CrowdHandle != 0 && crowd != nullptr && crowd->AgentHasPath(m_CrowdHandle);
}

void NavMeshAgent::Stop()
{
    if (ReportNotOnNavMesh("Stop"))
        return;
    if (CrowdManager* crowd = GetCrowd())
        crowd->SetAgentStopped(m_CrowdHandle, true);
}

void NavMeshAgent::Resume()
{
    if (ReportNotOnNavMesh("Resume"))
        return;
    if (CrowdManager* crowd = GetCrowd())
        crowd->SetAgentStopped(m_CrowdHandle, false);
}

// Valid is tested before partial, so the partial bit counts only on a valid corridor: without the
// valid bit the answer is kPathInvalid, both bits give kPathPartial, and valid alone gives
// kPathComplete.
int32_t NavMeshAgent::GetPathStatus() const
{
    CrowdManager* crowd = GetCrowd();
    const CrowdAgent* agent =
        m_CrowdHandle != 0 && crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    if (agent == nullptr || (agent->corridor.pathState & kCorridorValid) == 0)
        return kPathInvalid;
    return (agent->corridor.pathState & kCorridorPartial) != 0 ? kPathPartial : kPathComplete;
}

void NavMeshAgent::CopyPath(NavMeshPath& path) const
{
    CrowdManager* crowd = GetCrowd();
    const CrowdAgent* agent =
        m_CrowdHandle != 0 && crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    if (agent == nullptr)
    {
        path.SetPolygonCount(0);
        path.status = kPathInvalid;
        return;
    }
    const AgentCorridor& corridor = agent->corridor;
    // Rounds the requested capacity up to a multiple of 32, so 33 polygons ask for room for 64 and
    // 32 for exactly 32. A path that is refilled with slightly longer corridors then seldom has to
    // allocate.
    path.polygons.reserve(size_t((corridor.PathCount() + 31) / 32 * 32));
    path.polygons.assign(corridor.path.begin(), corridor.path.end());
    path.sourcePosition = corridor.position;
    path.targetPosition = corridor.target;
    path.status = GetPathStatus();
}

namespace
{
// The shortest arc from a onto b; a zero quaternion when a and b are opposite, which the store below
// turns into the identity.
Quaternionf ShortestArc(const Vector3f& a, const Vector3f& b)
{
    const Vector3f axis = Cross(a, b);
    // The cross product has length |a||b| sin and the dot product is |a||b| cos of the angle, so
    // adding |a||b| to w gives, once normalised, the half-angle quaternion without a trigonometric
    // call. From (0, 1, 0) to (1, 0, 0) the sum is (0, 0, -1, 1), a quarter turn about -z.
    const Quaternionf q(axis.x, axis.y, axis.z, Dot(a, b) + std::sqrt(SqrMagnitude(a) * SqrMagnitude(b)));
    const float lengthSq = Dot(q, q);
    return lengthSq > 1e-30f ? q / std::sqrt(lengthSq) : Quaternionf(0, 0, 0, 0);
}

// Compares bytes, not values: 0.0 and -0.0 count as different, and a NaN with the same bits counts
// as equal, so it is not stored again.
bool BitsDiffer(const Quaternionf& a, const Quaternionf& b)
{
    return std::memcmp(&a, &b, sizeof(Quaternionf)) != 0;
}

// The length along up of the node's local up axis in world space: its scale along its up direction.
float BaseOffsetFactor(const TransformHierarchy& h, uint32_t node)
{
    const Vector3f up =
        TransformMath::Rotate(TransformHierarchy::GetWorldRotation(h, node), Vector3f(0, 1, 0));
    const Vector3f scaledUp =
        TransformHierarchy::GetWorldRotationAndScale(h, node).MultiplyVector3(Vector3f(0, 1, 0));
    return Dot(up, scaledUp);
}

// Stores a world rotation as the node's local one; the rotation-changed flag when its bits changed.
uint32_t StoreWorldRotation(TransformHierarchy& h, uint32_t node, Quaternionf world)
{
    const int32_t parent = h.parentIndices[node];
    if (parent >= 0)
        TransformHierarchy::InverseTransformRotation(h, uint32_t(parent), world);
    world = TransformMath::NormalizeSafe(world);
    Quaternionf& stored = h.localTRS[node].q;
    if (!BitsDiffer(stored, world))
        return 0;
    stored = world;
    TransformHierarchy::FlagSubtree(h, node, h.RotationSelection());
    h.MarkPending(node, kTransformRotationChanged);
    return kTransformRotationChanged;
}
} // namespace

// The counterpart of the position step in WriteSimulationToTransform: that adds the scaled base
// offset along the surface normal, this takes it away. Both must use the same factor and
// direction, or the agent would creep up or down with each exchange.
void NavMeshAgent::MoveCrowdAgentToTransform(int32_t jobIndex)
{
    CrowdManager* crowd = GetCrowd();
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if ((m_UpdateFlags & kUpdatePosition) == 0 || m_CrowdHandle == 0 || crowd == nullptr ||
        transform == nullptr)
        return;
    const TransformRef access = transform->GetTransformAccess();
    const Vector3f up = crowd->GetAgentSurfaceUp(m_CrowdHandle);
    const float k = BaseOffsetFactor(*access.hierarchy, access.index);
    crowd->MoveAgentTo(m_CrowdHandle, jobIndex, transform->GetPosition() - up * (m_BaseOffset * k));
}

void NavMeshAgent::SynchronizeSimulationIfMoved()
{
    if (ReportNotOnNavMesh("SynchronizeSimulationIfMoved"))
        return;
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr || GetPositionSystem() < 0)
        return;
    const TransformRef access = transform->GetTransformAccess();
    // Each system has one bit in the node's mask; a handle of 3, for example, tests the value 8.
    // The negative check above matters, as a shift by -1 is undefined.
    if ((access.hierarchy->changedMask[access.index] & (1u << GetPositionSystem())) != 0)
        MoveCrowdAgentToTransform(0);
}

// The up axis is aligned before the heading step, so that the velocity is measured in the already
// tilted frame and the turn goes about the final up. A step whose stored value would not change
// marks nothing, and the returned flags tell which steps wrote.
uint32_t NavMeshAgent::WriteSimulationToTransform(const TransformRef& access, float deltaTime) const
{
    CrowdManager* crowd = GetCrowd();
    const CrowdAgent* agent =
        m_CrowdHandle != 0 && crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    if (agent == nullptr)
        return 0;
    TransformHierarchy& h = *access.hierarchy;
    const uint32_t node = access.index;
    const Vector3f n = crowd->GetAgentSurfaceUp(m_CrowdHandle);
    uint32_t result = 0;

    // An up already on the surface normal keeps its rotation: both arcs would be identities, and the
    // frame's common case need not pay for them.
    if ((m_UpdateFlags & kUpdateUpAxis) != 0)
    {
        const Quaternionf r = TransformHierarchy::GetWorldRotation(h, node);
        const Vector3f up = TransformMath::Rotate(r, Vector3f(0, 1, 0));
        if (up.x != n.x || up.y != n.y || up.z != n.z)
        {
            const Vector3f forward = TransformMath::Rotate(r, Vector3f(0, 0, 1));
            const Quaternionf r1 = ShortestArc(up, n) * r;
            // The old heading, turned back about the new up.
            const Vector3f projected = forward - n * Dot(n, forward);
            Quaternionf r2 = r1;
            // Looking almost straight along the normal leaves no heading to keep, so the plain
            // tilt r1 stands.
            if (Magnitude(projected) > 0.001f)
                r2 = ShortestArc(TransformMath::Rotate(r1, Vector3f(0, 0, 1)), projected) * r1;
            result |= StoreWorldRotation(h, node, r2);
        }
    }

    if ((m_UpdateFlags & kUpdatePosition) != 0)
    {
        Vector3f target = agent->position;
        if (m_BaseOffset != 0.0f)
            target += n * (m_BaseOffset * BaseOffsetFactor(h, node));
        const int32_t parent = h.parentIndices[node];
        if (parent >= 0)
            TransformHierarchy::InverseTransformPosition(h, uint32_t(parent), target);
        Vector4f& t = h.localTRS[node].t;
        if (t.x != target.x || t.y != target.y || t.z != target.z)
        {
            t = Vector4f(target.x, target.y, target.z, t.w);
            TransformHierarchy::FlagSubtree(h, node, h.PositionSelection());
            h.MarkPending(node, kTransformPositionChanged);
            result |= kTransformPositionChanged;
        }
    }

    // A standing agent keeps its heading.
    const Vector3f& v = agent->velocity;
    if ((m_UpdateFlags & kUpdateRotation) != 0 && (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f))
    {
        const Vector3f d = TransformHierarchy::InverseTransformDirection(h, node, agent->velocity, false);
        const float s = d.x * d.x + d.z * d.z;
        if (s > 0.001f)
        {
            // In the node's frame z points ahead, so this is the turn still missing: 0 for
            // straight ahead, positive towards x, negative away from it.
            const float yaw = std::atan2(d.x, d.z);
            const float rate = m_AngularSpeed / 360.0f * 2.0f * float(M_PI);
            const float remaining = std::fabs(yaw);
            // Turns at the full rate far from the goal and eases in near it. At 120 degrees per
            // second the rate is 2.094 radians; with a local speed of 3 and a deltaTime of 0.02, a
            // yaw of 1.57 turns by 2.094 * 0.02 = 0.042, but a yaw of 0.1 only by 0.1 * 4 * 0.02 =
            // 0.008. The outer minimum stops a long frame from turning past the goal.
            const float step =
                (yaw < 0.0f ? -1.0f : 1.0f) *
                std::min(std::min(rate, remaining * (std::sqrt(s) + 1.0f)) * deltaTime, remaining);
            const Quaternionf turn(0, std::sin(step * 0.5f), 0, std::cos(step * 0.5f));
            // The turn is multiplied on the right, so it acts about the node's own up axis and
            // keeps the tilt set above.
            result |= StoreWorldRotation(h, node, TransformHierarchy::GetWorldRotation(h, node) * turn);
        }
    }
    return result;
}

// Stores the raw value and leaves the clamping to PushParametersToCrowd, so GetSpeed afterwards
// returns the clamped speed.
void NavMeshAgent::SetSpeed(float speed)
{
    m_Speed = speed;
    PushParametersToCrowd();
}

void NavMeshAgent::SetAvoidancePriority(int32_t priority)
{
    m_AvoidancePriority = priority;
    PushParametersToCrowd();
}

void NavMeshAgent::SetRadius(float radius)
{
    m_Radius = radius;
    PushParametersToCrowd();
}

void NavMeshAgent::SetHeight(float height)
{
    m_Height = height;
    PushParametersToCrowd();
}

void NavMeshAgent::SetAcceleration(float acceleration)
{
    m_Acceleration = acceleration;
    PushParametersToCrowd();
}

void NavMeshAgent::SetStoppingDistance(float distance)
{
    m_StoppingDistance = distance;
    PushParametersToCrowd();
}

void NavMeshAgent::SetAgentTypeID(int32_t agentTypeID)
{
    m_AgentTypeID = agentTypeID;
    PushParametersToCrowd();
}

void NavMeshAgent::SetWalkableMask(uint32_t mask)
{
    m_WalkableMask = mask;
    PushParametersToCrowd();
}

void NavMeshAgent::SetObstacleAvoidanceType(int32_t type)
{
    m_ObstacleAvoidanceType = type;
    PushParametersToCrowd();
}

void NavMeshAgent::SetAutoTraverseOffMeshLink(bool value)
{
    m_AutoTraverseOffMeshLink = value;
    PushParametersToCrowd();
}

// Pushes no parameters, as the offset is not among those FillParams sends; it moves the transform
// at once, so that the new offset shows without waiting for the next simulation write.
void NavMeshAgent::SetBaseOffset(float offset)
{
    m_BaseOffset = offset;
    CrowdManager* crowd = GetCrowd();
    const CrowdAgent* agent =
        m_CrowdHandle != 0 && crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (agent == nullptr || transform == nullptr || (m_UpdateFlags & kUpdatePosition) == 0)
        return;
    SynchronizeSimulationIfMoved();
    transform->SetPosition(agent->position + transform->TransformVector(Vector3f(0, m_BaseOffset, 0)));
}

void NavMeshAgent::ResetFromContext()
{
    AABB bounds;
    FitToRendererBounds(GetNavMeshLocalRendererBounds(*this, bounds) ? &bounds : nullptr);
}

void NavMeshAgent::FitToRendererBounds(const AABB* localRendererBounds)
{
    float r = 0.5f, h = 2.0f, b = 0.0f;
    if (localRendererBounds != nullptr)
    {
        const Vector3f& c = localRendererBounds->m_Center;
        const Vector3f& e = localRendererBounds->m_Extent;
        b = c.y + e.y;
        r = std::max(c.x + e.x, c.z + e.z);
        h = 2.0f * b;
    }
    m_Radius = r;
    PushParametersToCrowd();
    m_Height = h;
    PushParametersToCrowd();
    SetBaseOffset(b);
    float scaledRadius = r, scaledHeight = h;
    // Reads m_Radius and m_Height, so it has to follow the assignments above; the build settings
    // are compared with the size in the world, scale included.
    ComputeScaledDimensions(scaledRadius, scaledHeight);
    const NavMeshProjectSettings* settings = GetNavMeshProjectSettings();
    int32_t chosen = 0;
    float best = std::numeric_limits<float>::infinity();
    const int count = settings != nullptr ? settings->GetSettingsCount() : 0;
    for (int i = 0; i < count; ++i)
    {
        const NavMeshBuildSettings* entry = settings->GetSettingsByIndex(i);
        const float dr = entry->agentRadius - scaledRadius;
        // Squared radius error plus absolute height error. For a size of 0.5 by 2, an entry of 0.4
        // by 1.8 scores 0.01 + 0.2 = 0.21 and one of 0.5 by 2.5 scores 0.5, so the first wins. On
        // a tie the earlier entry stays, and with no settings the type is 0.
        const float score = dr * dr + std::fabs(entry->agentHeight - scaledHeight);
        if (score < best)
        {
            best = score;
            chosen = entry->agentTypeID;
        }
    }
    m_AgentTypeID = chosen;
}
