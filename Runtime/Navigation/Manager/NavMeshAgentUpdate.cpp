/*
 * Runs the agents' share of a frame and keeps the manager's list of them. UpdateAgents first
 * passes transform changes made elsewhere to the crowd, then steps the crowd, then has
 * WriteAgentTransforms put the results into the transforms. The write sorts the agents by
 * transform hierarchy, splits them into at most 16 groups, runs these as jobs or, without a job
 * queue, one after another, and announces the changes afterwards. m_WriteOrder keeps the sort
 * between frames as indices into m_Agents, so whatever alters that list must clear it.
 */
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Navigation/Components/NavMeshAgent.h"
#include "Runtime/Navigation/Components/NavMeshObstacle.h"
#include "Runtime/Navigation/Crowd/CrowdManager.h"
#include "Runtime/Navigation/Manager/NavMeshManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <algorithm>

namespace
{
constexpr int kMaxWriteGroups = 16;

NavMeshAgent* AgentOf(const TransformRef& ref)
{
    // An empty slot or an object without an agent gives null, which the batch functions pass over.
    Transform* transform = ref.hierarchy->transforms[ref.index];
    return transform != nullptr ? transform->GetGameObject().QueryComponent<NavMeshAgent>() : nullptr;
}

void MoveAgentsBatch(void*, int32_t jobIndex, const TransformRef* batch, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (NavMeshAgent* agent = AgentOf(batch[i]))
            agent->MoveCrowdAgentToTransform(jobIndex);
}

void ScaleAgentsBatch(void*, int32_t, const TransformRef* batch, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (NavMeshAgent* agent = AgentOf(batch[i]))
            agent->PushParametersToCrowd();
}

struct WriteGroup
{
    NavMeshAgent* const* agents;
    const TransformRef* accesses;
    uint32_t* flags;
    int32_t count;
    float deltaTime;
};

// Puts agents of one hierarchy next to each other, which SplitWriteGroups relies on. The addresses
// are compared as integers because the order of unrelated pointers is unspecified.
bool AccessBefore(const TransformRef& a, const TransformRef& b)
{
    const uintptr_t ha = uintptr_t(a.hierarchy), hb = uintptr_t(b.hierarchy);
    return ha != hb ? ha < hb : a.index < b.index;
}

void WriteGroupJob(void* userData, unsigned index)
{
    const WriteGroup& group = static_cast<const WriteGroup*>(userData)[index];
    // Each group fills its own stretch of flags; a nonzero entry makes WriteAgentTransforms
    // announce that transform.
    for (int32_t i = 0; i < group.count; ++i)
        group.flags[i] = group.agents[i]->WriteSimulationToTransform(group.accesses[i], group.deltaTime);
}
} // namespace

int32_t NavMeshManager::RegisterAgent(NavMeshAgent& agent)
{
    m_Agents.push_back(&agent);
    // The size check in WriteAgentTransforms would not notice one agent leaving and another
    // joining, so the order is dropped on each change.
    m_WriteOrder.clear();
    const NavMeshObstacle* obstacle = agent.GetGameObject().QueryComponent<NavMeshObstacle>();
    if (obstacle != nullptr && obstacle->GetManagerIndex() != -1)
        WarnAgentAndObstacle(agent.GetGameObject());
    return int32_t(m_Agents.size()) - 1;
}

void NavMeshManager::UnregisterAgent(int32_t index)
{
    if (index < 0 || size_t(index) >= m_Agents.size())
        return;
    // The last agent fills the gap and is told its new index, so removal takes constant time but
    // changes the list's order. With 5 agents, removing index 1 moves agent 4 there.
    NavMeshAgent* last = m_Agents[m_Agents.size() - 1];
    m_Agents[size_t(index)] = last;
    last->SetManagerIndex(index);
    m_Agents.pop_back();
    m_WriteOrder.clear();
}

void NavMeshManager::NotifyAgentsNavMeshAdded()
{
    // Agents already on the mesh keep their crowd agent; only the others try for a place.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        if (!m_Agents[i]->IsOnNavMesh())
            m_Agents[i]->CreateCrowdAgent();
}

// The agents stay registered, so NotifyAgentsNavMeshAdded can give them a crowd agent again.
void NavMeshManager::ReleaseAllCrowdAgents()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->ReleaseCrowdAgent();
}

void NavMeshManager::UpdateAgents()
{
    const float deltaTime = GetDeltaTime();
    // On this return the pending transform changes are not fetched, so they are left for a later
    // update.
    if (deltaTime == 0.0f || m_Agents.empty() || m_Crowd == nullptr)
        return;
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    const int32_t positionSystem = NavMeshAgent::GetPositionSystem();
    const int32_t scaleSystem = NavMeshAgent::GetScaleSystem();
    if (dispatch != nullptr && positionSystem >= 0)
        dispatch->GetAndClearChangedAsBatchedJobs(positionSystem, &MoveAgentsBatch, m_Crowd);
    if (dispatch != nullptr && scaleSystem >= 0)
        dispatch->GetAndClearChangedAsBatchedJobs(scaleSystem, &ScaleAgentsBatch, m_Crowd);
    // Comes after both dispatches, so the step already works with the moved positions and the new
    // parameters.
    m_Crowd->UpdateCrowd(deltaTime);
    WriteAgentTransforms(deltaTime);
}

int NavMeshManager::ComputeWriteGroupCount(int agentCount)
{
    // One group per started ten agents, roughly: 9 agents make 1 group, 25 make 3, and from 150 on
    // it stays at 16.
    return agentCount / 10 < kMaxWriteGroups ? agentCount / 10 + 1 : kMaxWriteGroups;
}

int NavMeshManager::SplitWriteGroups(const TransformRef* sorted, int count, int groupCount, int32_t* ends)
{
    int used = 0;
    for (int start = 0; start < count && used < std::min(groupCount, kMaxWriteGroups); ++used)
    {
        const int remaining = groupCount - used;
        // Shares what is left evenly among the groups still to come. For 25 agents in separate
        // hierarchies and 3 groups the ends are 8, 8 + 17 / 2 = 16 and 25; the last group takes
        // the whole rest.
        int end = start + (count - start) / remaining;
        while (end < count && end > 0 && sorted[end].hierarchy == sorted[end - 1].hierarchy)
            ++end;
        if (end == start)
            end = start + 1;
        ends[used] = end;
        start = end;
    }
    return used;
}

void NavMeshManager::WriteAgentTransforms(float deltaTime)
{
    const int n = int(m_Agents.size());
    m_LastWriteGroupCount = 0;
    if (n == 0)
        return;
    // The buffers are the manager's and only grow, so a frame with a steady agent count allocates nothing.
    if (!m_WriteEntries.resize_uninitialized(size_t(n)) || !m_WriteAccesses.resize_uninitialized(size_t(n)) ||
        !m_WriteAgents.resize_uninitialized(size_t(n)) || !m_WriteTransforms.resize_uninitialized(size_t(n)) ||
        !m_WriteFlags.resize_uninitialized(size_t(n)))
        return;
    WriteEntry* entries = m_WriteEntries.data();
    TransformRef* sortedAccesses = m_WriteAccesses.data();
    NavMeshAgent** sortedAgents = m_WriteAgents.data();
    Transform** sortedTransforms = m_WriteTransforms.data();
    uint32_t* flags = m_WriteFlags.data();
    for (int i = 0; i < n; ++i)
    {
        Transform* transform = m_Agents[size_t(i)]->GetGameObject().QueryComponent<Transform>();
        entries[i] = WriteEntry{transform->GetTransformAccess(), transform};
    }
    // Hierarchies rarely move between frames, so last frame's order is checked before sorting anew.
    dynamic_array<int32_t>& order = m_WriteOrder;
    bool sorted = order.size() == size_t(n);
    // Only a neighbour standing in the wrong order forces a new sort; the check itself is linear.
    for (int i = 1; sorted && i < n; ++i)
        sorted = !AccessBefore(entries[order[size_t(i)]].access, entries[order[size_t(i - 1)]].access);
    if (!sorted)
    {
        if (!order.resize_uninitialized(size_t(n)))
        {
            // A cleared order fails the size check, so the next frame sorts from scratch.
            order.clear();
            return;
        }
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = i;
        std::sort(order.begin(), order.end(),
                  [&](int32_t a, int32_t b)
                  { return AccessBefore(entries[a].access, entries[b].access); });
    }
    // Accesses, agents and transforms are laid out in the same order, so that one start offset
    // serves every array of a group.
    for (int i = 0; i < n; ++i)
    {
        const int32_t from = order[size_t(i)];
        sortedAccesses[i] = entries[from].access;
        sortedAgents[i] = m_Agents[size_t(from)];
        sortedTransforms[i] = entries[from].transform;
    }

    int32_t ends[kMaxWriteGroups];
    const int used = SplitWriteGroups(sortedAccesses, n, ComputeWriteGroupCount(n), ends);
    WriteGroup groups[kMaxWriteGroups];
    for (int g = 0, start = 0; g < used; start = ends[g++])
        groups[g] = WriteGroup{sortedAgents + start, sortedAccesses + start, flags + start, ends[g] - start,
                               deltaTime};
    m_LastWriteGroupCount = used;
    if (GetJobQueue() != nullptr)
    {
        // The groups live on this stack frame and the jobs read them there, so the fence must be
        // waited for before the function goes on.
        JobDoneFence fence;
        EnqueueJobForEach(&fence, &WriteGroupJob, groups, unsigned(used), nullptr);
        WaitForJobFence(fence);
    }
    else
        for (int g = 0; g < used; ++g)
            WriteGroupJob(groups, unsigned(g));

    // The announcements may reach code that changes the registry, and with it the kept order.
    for (int i = 0; i < n; ++i)
        if (flags[i] != 0)
            sortedTransforms[i]->SendTransformChanged(flags[i]);
    // The transforms just written are not moves by others in the next frame.
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch != nullptr && NavMeshAgent::GetPositionSystem() >= 0)
        dispatch->GetAndClearAnyChanged(NavMeshAgent::GetPositionSystem());
}
