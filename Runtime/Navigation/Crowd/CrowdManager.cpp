/*
 * Keeps the crowd's agents and obstacles in slot arrays and drives the fixed order of stages that
 * moves them each update. Initialize must come before InitQueries, because it purges the queries
 * too, and AddAgent refuses until both have succeeded. Data about one agent is spread over
 * parallel arrays that share its slot index, and unused slots form a free list threaded through
 * the slots themselves. Public calls turn a handle into a slot first, while the stages work on
 * slots directly through the active list built at the start of UpdateCrowd.
 */
#include "Runtime/Navigation/Crowd/CrowdManager.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Navigation/Crowd/ObstacleShapes.h"
#include "Runtime/Navigation/HeightMesh/HeightMeshQuery.h"
#include "Runtime/Navigation/Query/NavMeshQuery.h"
#include "Runtime/Navigation/Store/NavMesh.h"
#include "Runtime/Navigation/Store/NavMeshStatus.h"

#include <algorithm>

// m_JobQueries() makes every pointer null, so the Purge inside the first Initialize meets no
// garbage pointers.
CrowdManager::CrowdManager()
    : m_JobQueries(), m_FirstFreeAgent(0), m_ActiveAgentCount(0), m_FirstFreeObstacle(0),
      m_ActiveObstacleCount(0), m_DefaultFilter(nullptr), m_Agents(kMemAI), m_Links(kMemAI),
      m_Filters(kMemAI), m_PathBuffer(kMemAI), m_Obstacles(kMemAI), m_PathRequestQueue(kMemAI),
      m_ActiveAgents(kMemAI), m_ActiveObstacles(kMemAI), m_Batches(kMemAI), m_Snapshots(kMemAI),
      m_AvoidancePredictionTime(2.0f), m_PathfindingIterationsPerUpdate(100), m_CurrentPathRequest(0),
      m_PathRequestQueueLength(0), m_Query(nullptr), m_HeightQuery(nullptr), m_NeighbourGridCapacity(0),
      m_NeighbourGridRebuilds(0), m_Stage(nullptr), m_StageDeltaTime(0)
{
}

CrowdManager::~CrowdManager()
{
    Purge();
}

// Brings both capacities back to 0 and the free list heads with them, so a head equal to the
// capacity again means that no slot is free.
void CrowdManager::Purge()
{
    PLIMO_DELETE(m_DefaultFilter, kMemAI);
    m_DefaultFilter = nullptr;
    m_Agents.clear_dealloc();
    m_Links.clear_dealloc();
    m_Filters.clear_dealloc();
    m_Obstacles.clear_dealloc();
    m_PathRequestQueue.clear_dealloc();
    m_ActiveAgents.clear_dealloc();
    m_ActiveObstacles.clear_dealloc();
    m_Snapshots.clear_dealloc();
    m_NeighbourGrid.items.clear_dealloc();
    m_NeighbourGrid.buckets.clear_dealloc();
    m_FirstFreeAgent = m_FirstFreeObstacle = 0;
    m_ActiveAgentCount = m_ActiveObstacleCount = 0;
    m_PathRequestQueueLength = 0;
    m_NeighbourGridCapacity = 0;
    ReleaseQueries();
}

// The avoidance levels are reset even when the room is refused. In that case m_DefaultFilter stays
// null, which makes AddAgent return 0.
bool CrowdManager::Initialize(int32_t initialRoom)
{
    Purge();
    for (AvoidanceParams& params : m_AvoidanceParams)
        params = AvoidanceParams();
    if (initialRoom <= 0)
        return false;
    m_DefaultFilter = PLIMO_NEW(QueryFilter, kMemAI)(int32_t(0xFFFFFFFF), -1);
    GrowAgents(initialRoom);
    GrowObstacles(initialRoom);
    m_PathBuffer.reserve(kPathGranularity);
    return true;
}

// Either every query is ready or none is kept. After a failure the remaining queries are still
// allocated but no longer initialised, and ReleaseQueries then deletes them all, so UpdateCrowd
// can test m_JobQueries[0] on behalf of the whole array.
bool CrowdManager::InitQueries(const NavMesh* store, const HeightMeshQuery* heightQuery, int32_t nodeBudget)
{
    ReleaseQueries();
    bool ok = m_Runner.Init(store, std::max(nodeBudget, 1), kPathGranularity);
    m_Query = PLIMO_NEW(NavMeshQuery, kMemAI)(nullptr, 0);
    // The path runner gets the full node budget, while the main query is held between 1 and 512: a
    // budget of 0 gives 1, and 2000 gives 512.
    ok = ok &&
         !NavMeshStatusFailed(m_Query->Init(store, std::min(std::max(nodeBudget, 1), kMaxMainQueryNodes)));
    for (NavMeshQuery*& query : m_JobQueries)
    {
        query = PLIMO_NEW(NavMeshQuery, kMemAI)(nullptr, 0);
        ok = ok && !NavMeshStatusFailed(query->Init(store, kJobQueryNodes));
    }
    if (!ok)
    {
        ReleaseQueries();
        return false;
    }
    // Borrowed, not owned: ReleaseQueries only forgets this pointer, so the caller must keep the
    // height query alive until then.
    m_HeightQuery = heightQuery;
    return true;
}

void CrowdManager::ReleaseQueries()
{
    m_Runner.Release();
    m_CurrentPathRequest = 0;
    PLIMO_DELETE(m_Query, kMemAI);
    m_Query = nullptr;
    for (NavMeshQuery*& query : m_JobQueries)
    {
        PLIMO_DELETE(query, kMemAI);
        query = nullptr;
    }
    m_HeightQuery = nullptr;
}

// Adds free slots without touching the live ones. It must run only when the free list is used up,
// since the head is set to the first new slot and any older free slot would be lost.
void CrowdManager::GrowAgents(int32_t n)
{
    const int32_t old = GetAgentCapacity();
    if (n <= old)
        return;
    m_Agents.resize_initialized(size_t(n));
    m_Links.resize_initialized(size_t(n));
    m_Filters.resize_initialized(size_t(n), QueryFilter(int32_t(0xFFFFFFFF), -1));
    m_PathRequestQueue.resize_initialized(size_t(n), 0);
    m_ActiveAgents.resize_initialized(size_t(n), 0);
    m_Snapshots.resize_uninitialized(size_t(n));
    for (int32_t i = old; i < n; ++i)
    {
        m_Agents[size_t(i)].flags = 0;
        // A free agent keeps the index of the next free slot in neighbourCount. Growing from 4 to
        // 8 links slots 4 to 7 to 5, 6, 7 and 8, where 8 equals the capacity and ends the list.
        m_Agents[size_t(i)].neighbourCount = i + 1;
        m_Agents[size_t(i)].salt = 1;
        m_Links[size_t(i)].link = 0;
    }
    m_FirstFreeAgent = old;
    ResizeNeighbourGrid();
}

// Works as GrowAgents does, with the same condition on the free list, but obstacles have a
// nextFree field of their own and are marked free by their shape.
void CrowdManager::GrowObstacles(int32_t n)
{
    const int32_t old = GetObstacleCapacity();
    if (n <= old)
        return;
    m_Obstacles.resize_initialized(size_t(n));
    m_ActiveObstacles.resize_initialized(size_t(n), 0);
    for (int32_t i = old; i < n; ++i)
    {
        m_Obstacles[size_t(i)].shape = kCrowdObstacleFree;
        m_Obstacles[size_t(i)].nextFree = i + 1;
        m_Obstacles[size_t(i)].salt = 1;
    }
    m_FirstFreeObstacle = old;
    ResizeNeighbourGrid();
}

CrowdAgent* CrowdManager::FindAgent(CrowdHandle handle)
{
    return const_cast<CrowdAgent*>(static_cast<const CrowdManager*>(this)->FindAgent(handle));
}

// Checks kind, slot range, salt and active flag in turn. RemoveAgent moves the salt on, so a
// handle kept from before the removal finds nothing even when the slot has a new agent.
const CrowdAgent* CrowdManager::FindAgent(CrowdHandle handle) const
{
    if (CrowdHandleKindOf(handle) != kCrowdHandleAgent)
        return nullptr;
    // The slot sits in bits 4 to 35 of the handle, between the kind and the salt.
    const uint64_t slot = (handle >> 4) & 0xFFFFFFFFu;
    if (slot >= m_Agents.size())
        return nullptr;
    const CrowdAgent& agent = m_Agents[size_t(slot)];
    if (agent.salt != CrowdHandleSalt(handle) || (agent.flags & kCrowdAgentActive) == 0)
        return nullptr;
    return &agent;
}

// Returns -1 for a handle of the wrong kind, out of range, with an old salt or naming a free slot.
// The free shape does here what the active flag does for agents.
int32_t CrowdManager::FindObstacleSlot(CrowdHandle handle) const
{
    if (CrowdHandleKindOf(handle) != kCrowdHandleObstacle)
        return -1;
    const uint64_t slot = (handle >> 4) & 0xFFFFFFFFu;
    if (slot >= m_Obstacles.size() || m_Obstacles[size_t(slot)].salt != CrowdHandleSalt(handle) ||
        m_Obstacles[size_t(slot)].shape == kCrowdObstacleFree)
        return -1;
    return int32_t(slot);
}

// Half a unit of radius gives a search box of (10, 7.5, 10). AddAgent computes the same box itself
// because it searches before an agent exists.
Vector3f CrowdManager::SearchExtents(const CrowdAgent& agent) const
{
    const float r = agent.params.radius;
    return Vector3f(20 * r, 15 * r, 20 * r);
}

void CrowdManager::CorrectHeight(Vector3f& position) const
{
    if (m_HeightQuery != nullptr)
        m_HeightQuery->SetPositionHeight(position);
}

// Places the agent on the nearest polygon its filter admits, so the stored position can differ
// from the one passed in. Returns 0 without using up a slot when no polygon is found.
CrowdHandle CrowdManager::AddAgent(const Vector3f& position, uint32_t includeMask, int32_t agentType,
                                   const CrowdAgentParams& params)
{
    if (m_Query == nullptr || m_Query->GetNavMesh() == nullptr || m_DefaultFilter == nullptr)
        return 0;
    QueryFilter filter = *m_DefaultFilter;
    filter.areaMask = int32_t(includeMask);
    filter.agentTypeID = agentType;
    const float r = params.radius;
    NavMeshPolyRef ref = 0;
    Vector3f point = position;
    m_Query->FindNearestPoly(position, Vector3f(20 * r, 15 * r, 20 * r), filter, &ref, &point);
    if (ref == 0)
        return 0;
    CorrectHeight(point);
    // Growth doubles the capacity, starting from 1. The agent reference is taken only afterwards,
    // because resizing may move the array.
    if (m_FirstFreeAgent >= GetAgentCapacity())
        GrowAgents(GetAgentCapacity() == 0 ? 1 : 2 * GetAgentCapacity());
    const int32_t slot = m_FirstFreeAgent;
    CrowdAgent& agent = m_Agents[size_t(slot)];
    // neighbourCount still holds the next free slot here and must be read before it is zeroed
    // below.
    m_FirstFreeAgent = agent.neighbourCount;
    m_Filters[size_t(slot)] = filter;
    agent.corridor.mesh = m_Query->GetNavMesh();
    ResetCorridor(agent.corridor, ref, point);
    ClearWallCache(agent.walls);
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    agent.position = point;
    agent.displacement = agent.desiredVelocity = agent.velocity = agent.newVelocity = agent.previousPosition =
        Vector3f(0, 0, 0);
    agent.remainingDistance = -1.0f;
    agent.state = kCrowdAgentIdle;
    // Flag bits outside kCrowdAgentFlagMask survive from the slot's previous use. The active bit
    // has to be set before SetAgentParams below, which looks the agent up by handle and would
    // otherwise skip it.
    agent.flags = uint8_t((agent.flags & ~kCrowdAgentFlagMask) | kCrowdAgentActive);
    agent.destinationPolygon = 0;
    agent.requestState = kCrowdRequestNone;
    agent.topologyTimer = 0;
    agent.desiredSpeed = 0;
    agent.destination = point;
    agent.projectedDestination = point;
    const CrowdHandle handle = MakeCrowdHandle(kCrowdHandleAgent, uint32_t(slot), agent.salt);
    SetAgentParams(handle, params);
    return handle;
}

// Closes the gap while keeping the order of the others: [3, 7, 5] without index 0 becomes [7, 5]
// and the length drops to 2. The array keeps its size, so only entries below
// m_PathRequestQueueLength count.
void CrowdManager::RemoveQueueEntry(int32_t index)
{
    for (int32_t i = index; i + 1 < m_PathRequestQueueLength; ++i)
        m_PathRequestQueue[size_t(i)] = m_PathRequestQueue[size_t(i + 1)];
    --m_PathRequestQueueLength;
}

// Detaches the agent from everything that refers to its slot: the link it holds, the path queue
// and a running search. A leftover entry would act on whichever agent gets the slot next, which is
// soon, as the freed slot goes to the head of the free list.
void CrowdManager::RemoveAgent(CrowdHandle handle)
{
    CrowdAgent* agent = FindAgent(handle);
    if (agent == nullptr)
        return;
    const int32_t slot = int32_t(agent - m_Agents.data());
    EndLinkTraversal(slot, false);
    agent->flags = uint8_t(agent->flags & ~kCrowdAgentActive);
    agent->corridor.path.clear();
    agent->neighbourCount = m_FirstFreeAgent;
    m_FirstFreeAgent = slot;
    if (agent->requestState != kCrowdRequestNone)
    {
        for (int32_t i = 0; i < m_PathRequestQueueLength; ++i)
            if (m_PathRequestQueue[size_t(i)] == slot)
            {
                RemoveQueueEntry(i);
                break;
            }
        // The runner is reset only if this agent's search is the one in progress, so removing an
        // agent that merely waits in the queue leaves another agent's search alone.
        if (agent->requestState == kCrowdRequestSearching)
        {
            m_Runner.Reset();
            m_CurrentPathRequest = 0;
        }
        agent->requestState = kCrowdRequestNone;
    }
    agent->salt = NextCrowdSalt(agent->salt);
}

const CrowdAgent* CrowdManager::GetAgent(CrowdHandle handle) const
{
    return FindAgent(handle);
}

// Every valid agent gets a non-null result, on a link or not. Callers have to look at link, which
// is 0 when no crossing is under way.
const LinkTraversal* CrowdManager::GetLinkTraversal(CrowdHandle handle) const
{
    const CrowdAgent* agent = FindAgent(handle);
    return agent != nullptr ? &m_Links[size_t(agent - m_Agents.data())] : nullptr;
}

const QueryFilter* CrowdManager::GetAgentFilter(CrowdHandle handle) const
{
    const CrowdAgent* agent = FindAgent(handle);
    return agent != nullptr ? &m_Filters[size_t(agent - m_Agents.data())] : nullptr;
}

void CrowdManager::SetAgentParams(CrowdHandle handle, const CrowdAgentParams& params)
{
    if (CrowdAgent* agent = FindAgent(handle))
        agent->params = params;
}

// A new agent type makes the agent start over, while a new area mask alone keeps the corridor but
// drops its mesh version. Passing the current values changes nothing.
void CrowdManager::SetAgentFilter(CrowdHandle handle, uint32_t includeMask, int32_t agentType)
{
    CrowdAgent* agent = FindAgent(handle);
    if (agent == nullptr || m_Query == nullptr)
        return;
    const int32_t slot = int32_t(agent - m_Agents.data());
    QueryFilter& filter = m_Filters[size_t(slot)];
    if (agentType != filter.agentTypeID)
    {
        filter.agentTypeID = agentType;
        filter.areaMask = int32_t(includeMask);
        NavMeshPolyRef ref = 0;
        Vector3f point = agent->position;
        // The corridor's polygons were chosen for the old type, so the agent is placed anew under
        // the updated filter. If nothing is in range, ref stays 0 and the corridor restarts
        // without a polygon.
        m_Query->FindNearestPoly(agent->position, SearchExtents(*agent), filter, &ref, &point);
        ResetCorridor(agent->corridor, ref, point);
        agent->corridor.pathState = uint8_t(agent->corridor.pathState & ~kCorridorValid);
        agent->state = kCrowdAgentIdle;
        agent->remainingDistance = -1.0f;
        return;
    }
    if (uint32_t(filter.areaMask) == includeMask)
        return;
    filter.areaMask = int32_t(includeMask);
    // Only an agent with some route left is affected. A complete corridor of one polygon with no
    // corners keeps its version.
    if (agent->cornerCount > 0 || agent->corridor.PathCount() > 1 ||
        (agent->corridor.pathState & kCorridorPartial) != 0)
        agent->corridor.meshVersion = 0;
    // The search in the runner must be this agent's and still undecided. Its path would otherwise
    // carry a current mesh version although it was begun under the old mask.
    if (agent->requestState == kCrowdRequestSearching && m_Runner.GetRequestID() == m_CurrentPathRequest &&
        m_CurrentPathRequest != 0 && !NavMeshStatusSucceeded(m_Runner.GetStatus()) &&
        !NavMeshStatusFailed(m_Runner.GetStatus()))
        m_Runner.SetMeshVersion(0);
}

// Costs beyond kAreaCount are ignored and a shorter list changes only the first areas: count 3
// sets areas 0 to 2. The present corridor is left as it is.
void CrowdManager::SetAgentAreaCosts(CrowdHandle handle, const float* costs, int32_t count)
{
    CrowdAgent* agent = FindAgent(handle);
    if (agent == nullptr || count <= 0)
        return;
    QueryFilter& filter = m_Filters[size_t(agent - m_Agents.data())];
    std::copy(costs, costs + std::min(count, int32_t(QueryFilter::kAreaCount)), filter.areaCosts);
}

// While a request is pending the corridor still leads to the earlier target, so the projected
// destination is returned instead.
Vector3f CrowdManager::GetAgentDestination(CrowdHandle handle) const
{
    const CrowdAgent* agent = FindAgent(handle);
    if (agent == nullptr)
        return Vector3f(0, 0, 0);
    return (agent->flags & kCrowdAgentRequestPending) != 0 ? agent->projectedDestination
                                                           : agent->corridor.target;
}

void CrowdManager::SetAgentStopped(CrowdHandle handle, bool stopped)
{
    if (CrowdAgent* agent = FindAgent(handle))
        agent->flags =
            uint8_t(stopped ? (agent->flags | kCrowdAgentStopped) : (agent->flags & ~kCrowdAgentStopped));
}

// A corridor of one polygon does not count as a path by itself. The link test is needed because
// starting a crossing clears the corners and can leave just the landing polygon.
bool CrowdManager::AgentHasPath(CrowdHandle handle) const
{
    const CrowdAgent* agent = FindAgent(handle);
    if (agent == nullptr)
        return false;
    return agent->cornerCount > 0 || agent->corridor.PathCount() > 1 ||
           m_Links[size_t(agent - m_Agents.data())].link != 0;
}

// The move goes through the corridor, so the agent ends up at corridor.position, which need not
// equal the requested position. Parallel callers need distinct jobQuerySlot values because each
// slot is one query object.
void CrowdManager::MoveAgentTo(CrowdHandle handle, int32_t jobQuerySlot, const Vector3f& position)
{
    CrowdAgent* agent = FindAgent(handle);
    if (agent == nullptr || jobQuerySlot < 0 || jobQuerySlot >= kJobQueryCount ||
        m_JobQueries[jobQuerySlot] == nullptr)
        return;
    agent->remainingDistance = -1.0f;
    // During a crossing the corridor already stands at the far side of the link, so the position
    // is set directly and the corridor is left alone.
    if (agent->state == kCrowdAgentOnLink)
    {
        agent->position = position;
        return;
    }
    const int32_t slot = int32_t(agent - m_Agents.data());
    MoveCorridorPosition(agent->corridor, position, *m_JobQueries[jobQuerySlot], m_Filters[size_t(slot)]);
    agent->position = agent->corridor.position;
    CorrectHeight(agent->position);
    // An idle agent has no route to keep, so its corridor restarts at the place it was moved to.
    if (agent->state == kCrowdAgentIdle)
    {
        ResetCorridor(agent->corridor, agent->corridor.FirstPolygon(), agent->corridor.position);
        agent->cornerCount = 0;
    }
}

// On a link the link itself supplies the axis, since the corridor has already moved on to the
// polygon after it.
Vector3f CrowdManager::GetAgentSurfaceUp(CrowdHandle handle) const
{
    const CrowdAgent* agent = FindAgent(handle);
    Vector3f up(0, 1, 0);
    if (agent == nullptr || m_Query == nullptr)
        return up;
    const NavMeshPolyRef link = m_Links[size_t(agent - m_Agents.data())].link;
    if (NavMeshStatusFailed(m_Query->GetPolygonUpAxis(link != 0 ? link : agent->corridor.FirstPolygon(), up)))
        return Vector3f(0, 1, 0);
    return up;
}

CrowdHandle CrowdManager::AddCrowdObstacle()
{
    if (m_FirstFreeObstacle >= GetObstacleCapacity())
        GrowObstacles(GetObstacleCapacity() == 0 ? 1 : 2 * GetObstacleCapacity());
    const int32_t slot = m_FirstFreeObstacle;
    CrowdObstacle& obstacle = m_Obstacles[size_t(slot)];
    m_FirstFreeObstacle = obstacle.nextFree;
    // The salt has to outlive the reset on the next line. Starting it over would let handles of
    // removed obstacles match again.
    const uint32_t salt = obstacle.salt;
    obstacle = CrowdObstacle();
    obstacle.salt = salt;
    // Any shape other than free marks the slot as taken, so the new handle is valid at once,
    // before the caller has set a shape.
    obstacle.shape = kCrowdObstacleCapsule;
    return MakeCrowdHandle(kCrowdHandleObstacle, uint32_t(slot), salt);
}

void CrowdManager::RemoveCrowdObstacle(CrowdHandle handle)
{
    const int32_t slot = FindObstacleSlot(handle);
    if (slot < 0)
        return;
    CrowdObstacle& obstacle = m_Obstacles[size_t(slot)];
    obstacle.shape = kCrowdObstacleFree;
    obstacle.salt = NextCrowdSalt(obstacle.salt);
    obstacle.nextFree = m_FirstFreeObstacle;
    m_FirstFreeObstacle = slot;
}

void CrowdManager::SetObstacleMotion(CrowdHandle handle, const Vector3f& position, const Vector3f& velocity)
{
    const int32_t slot = FindObstacleSlot(handle);
    if (slot < 0)
        return;
    m_Obstacles[size_t(slot)].position = position;
    m_Obstacles[size_t(slot)].velocity = velocity;
}

void CrowdManager::SetObstacleCapsule(CrowdHandle handle, const Vector3f& extents, const Vector3f& axisX,
                                      const Vector3f& axisY, const Vector3f& axisZ)
{
    const int32_t slot = FindObstacleSlot(handle);
    if (slot < 0)
        return;
    CrowdObstacle& obstacle = m_Obstacles[size_t(slot)];
    obstacle.shape = kCrowdObstacleCapsule;
    obstacle.extents = extents;
    obstacle.axisX = axisX;
    obstacle.axisY = axisY;
    obstacle.axisZ = axisZ;
    // Only axisY enters the capsule's bounds, whereas the box needs all three axes. Bounds must be
    // recomputed with every change of extents or axes, as they are stored and not derived on use.
    obstacle.boundsExtents = GetCapsuleExtents(extents, axisY);
}

void CrowdManager::SetObstacleBox(CrowdHandle handle, const Vector3f& extents, const Vector3f& axisX,
                                  const Vector3f& axisY, const Vector3f& axisZ)
{
    const int32_t slot = FindObstacleSlot(handle);
    if (slot < 0)
        return;
    CrowdObstacle& obstacle = m_Obstacles[size_t(slot)];
    obstacle.shape = kCrowdObstacleBox;
    obstacle.extents = extents;
    obstacle.axisX = axisX;
    obstacle.axisY = axisY;
    obstacle.axisZ = axisZ;
    obstacle.boundsExtents = GetBoxExtents(extents, axisX, axisY, axisZ);
}

const CrowdObstacle* CrowdManager::GetObstacle(CrowdHandle handle) const
{
    const int32_t slot = FindObstacleSlot(handle);
    return slot < 0 ? nullptr : &m_Obstacles[size_t(slot)];
}

// Aims at ten agents or fewer per batch, up to four batches per thread and one per job query. With
// 7 workers the limits are 32 and 16: 95 agents give 94 / 10 + 1 = 10 batches, and 200 agents
// would give 20 but get 16.
int CrowdManager::ComputeBatchCount(int activeAgents, int workerCount)
{
    if (workerCount + 1 < 2 || activeAgents <= 0)
        return 1;
    return std::min(std::min(4 * (workerCount + 1), kJobQueryCount), (activeAgents - 1) / 10 + 1);
}

void CrowdManager::RunStageJob(void* userData, unsigned index)
{
    CrowdManager& crowd = *static_cast<CrowdManager*>(userData);
    const Batch& batch = crowd.m_Batches[index];
    // The batch index also picks the query, so no two batches share one. This is why the batch
    // count may not exceed kJobQueryCount.
    NavMeshQuery& query = *crowd.m_JobQueries[index];
    for (int32_t i = batch.first; i < batch.first + batch.count; ++i)
        (crowd.*crowd.m_Stage)(crowd.m_ActiveAgents[size_t(i)], query, crowd.m_StageDeltaTime);
}

// The stage and its delta time are passed to the jobs through members, so one stage must finish
// before the next begins. Waiting on the fence ensures that, and lets each stage build on the
// results of the one before.
void CrowdManager::RunStage(AgentStage stage, float deltaTime)
{
    m_Stage = stage;
    m_StageDeltaTime = deltaTime;
    // Programs without a job system (tools) run the batches in turn.
    if (GetJobQueue() == nullptr)
    {
        for (unsigned b = 0; b < unsigned(m_Batches.size()); ++b)
            RunStageJob(this, b);
        return;
    }
    JobDoneFence fence;
    EnqueueJobForEach(&fence, &CrowdManager::RunStageJob, this, unsigned(m_Batches.size()), nullptr);
    WaitForJobFence(fence);
}

// Rebuilds the lists of active slots, splits the agents into batches and then runs the stages in
// order. The batches stay the same for the whole update, so no agent may be added or removed while
// it runs.
void CrowdManager::UpdateCrowd(float deltaTime)
{
    m_ActiveAgentCount = 0;
    // The set is rebuilt from the traversals each time, so it holds exactly the links being
    // crossed when the update begins.
    m_LinksInUse.clear();
    for (int32_t slot = 0; slot < GetAgentCapacity(); ++slot)
    {
        if ((m_Agents[size_t(slot)].flags & kCrowdAgentActive) == 0)
            continue;
        m_ActiveAgents[size_t(m_ActiveAgentCount++)] = slot;
        if (m_Links[size_t(slot)].link != 0)
            m_LinksInUse.insert(m_Links[size_t(slot)].link);
    }
    if (m_ActiveAgentCount == 0 || m_Query == nullptr || m_JobQueries[0] == nullptr)
        return;
    m_ActiveObstacleCount = 0;
    for (int32_t slot = 0; slot < GetObstacleCapacity(); ++slot)
        if (m_Obstacles[size_t(slot)].shape != kCrowdObstacleFree)
            m_ActiveObstacles[size_t(m_ActiveObstacleCount++)] = slot;

    const int batchCount = ComputeBatchCount(m_ActiveAgentCount, int(GetJobWorkerCount()));
    m_Batches.resize_uninitialized(size_t(batchCount));
    int32_t given = 0;
    for (int b = 0; b < batchCount; ++b)
    {
        // Dividing what is left by the batches left spreads the remainder: 23 agents in 3 batches
        // get 7, 8 and 8. The last division is by 1, so no agent is left out.
        const int32_t count = (m_ActiveAgentCount - given) / (batchCount - b);
        m_Batches[size_t(b)] = Batch{given, count};
        given += count;
    }

    RunStage(&CrowdManager::CheckPathValidity, deltaTime);
    for (int32_t i = 0; i < m_ActiveAgentCount; ++i)
    {
        CrowdAgent& agent = m_Agents[size_t(m_ActiveAgents[size_t(i)])];
        if ((agent.flags & kCrowdAgentReplan) == 0)
            continue;
        // The request is repeated with the destination stored in the agent. It is made here on the
        // calling thread, between parallel stages, and the flag is cleared afterwards so that it
        // is not made again next update.
        RequestAgentDestination(
            MakeCrowdHandle(kCrowdHandleAgent, uint32_t(m_ActiveAgents[size_t(i)]), agent.salt),
            agent.destination);
        agent.flags = uint8_t(agent.flags & ~kCrowdAgentReplan);
    }
    ProcessPathRequests();
    OptimizeTopologyStep(deltaTime);
    RebuildNeighbourGrid();
    RunStage(&CrowdManager::NeighboursAndWalls, deltaTime);
    TakeAgentSnapshot();
    RunStage(&CrowdManager::CornersAndSteering, deltaTime);
    TakeAgentSnapshot();
    RunStage(&CrowdManager::AvoidAndIntegrate, deltaTime);
    ResolveCollisions();
    RunStage(&CrowdManager::Reanchor, deltaTime);
    // Runs serially because agents compete for links through m_LinksInUse. It follows the other
    // movement steps, so the position and velocity it gives to crossing agents are what the last
    // stage sees.
    UpdateLinks(deltaTime);
    RunStage(&CrowdManager::StoreActualVelocity, deltaTime);
}
