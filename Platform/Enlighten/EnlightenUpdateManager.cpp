/*
 * Turns calls on the update manager into commands and runs them, the solves and the commits in
 * separate phases. Public calls check an identifier or copy their input, then Post a command,
 * which waits in the ring while the thread group runs and otherwise executes at once on the
 * caller's thread. Update drains the ring, solves systems, then probe sets, and commits system
 * output. The solving threads read the worker's maps without a lock, which relies on commands
 * changing them in a phase of their own.
 */
#include "Platform/Enlighten/EnlightenUpdateManager.h"

#include "Platform/Enlighten/EnlightenData.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace Enlighten
{
namespace
{
// The worker's own changes to what it holds, in commit order with every other command.
class AddSystemCommand final : public Command
{
public:
    explicit AddSystemCommand(BaseSystem* system) : m_System(system) {}
    void Execute(CpuWorker& worker) override;

private:
    BaseSystem* m_System;
};

class AddProbeSetCommand final : public Command
{
public:
    explicit AddProbeSetCommand(BaseProbeSet* probeSet) : m_ProbeSet(probeSet) {}
    void Execute(CpuWorker& worker) override;

private:
    BaseProbeSet* m_ProbeSet;
};

// Removes a system, probe set, light or environment by identifier.
enum RemovalKind
{
    kRemoveSystem,
    kRemoveProbeSet,
    kRemoveLight,
    kRemoveEnvironment,
};

class RemoveCommand final : public Command
{
public:
    RemoveCommand(RemovalKind kind, const Geo::GeoGuid& id) : m_Kind(kind), m_Id(id) {}
    void Execute(CpuWorker& worker) override;

private:
    RemovalKind m_Kind;
    Geo::GeoGuid m_Id;
};

class ReleaseSolutionSpaceCommand final : public Command
{
public:
    explicit ReleaseSolutionSpaceCommand(SolutionSpace* space) : m_Space(space) {}
    void Execute(CpuWorker&) override { m_Space->Release(); }

private:
    SolutionSpace* m_Space;
};

// The environment's values travel in a block of their own that the command hands over.
class UpdateEnvironmentCommand final : public Command
{
public:
    UpdateEnvironmentCommand(const Geo::GeoGuid& id, uint32_t resolution, float* values)
        : m_Id(id), m_Resolution(resolution), m_Values(values)
    {
    }
    void Execute(CpuWorker& worker) override;

private:
    Geo::GeoGuid m_Id;
    uint32_t m_Resolution;
    // Post copies the command, so several copies hold this pointer. A destructor that freed it
    // would take the block away from the copy that runs; ownership passes on in Execute instead.
    float* m_Values;
};

// Counters, re-solves and worker properties apply to everything held when the command runs.
class WorkerStateCommand final : public Command
{
public:
    enum Kind
    {
        kUpdateCounter,
        kResolveAll,
        kProperties,
    };
    WorkerStateCommand(Kind kind, int32_t counter, const UpdateManagerWorkerProperties& properties)
        : m_Kind(kind), m_Counter(counter), m_Properties(properties)
    {
    }
    void Execute(CpuWorker& worker) override;

private:
    Kind m_Kind;
    int32_t m_Counter;
    UpdateManagerWorkerProperties m_Properties;
};

// GeoFree skips null, so an entry without values can be passed too; clearing the pointer makes a
// second call harmless.
void FreeEnvironment(StoredEnvironment& environment)
{
    GEO_FREE(environment.values, "Environment values");
    environment.values = nullptr;
}

// Whatever sees a sky that changed or left solves again.
void MarkEnvironmentUsers(CpuWorker& worker, const Geo::GeoGuid& environment)
{
    for (auto& entry : worker.m_Systems)
        if (entry.second->GetEnvironmentId() == environment)
            entry.second->MarkForResolve();
    for (auto& entry : worker.m_ProbeSets)
        if (entry.second->GetEnvironmentId() == environment)
            entry.second->MarkForResolve();
}
} // namespace

// ---- command ring

CommandRing::~CommandRing()
{
    // Commands that never ran are destroyed unrun.
    for (size_t i = 0; i < m_Count; ++i)
        reinterpret_cast<Command*>(m_Slots[i].bytes)->~Command();
    GEO_FREE(m_Slots, "CommandRing");
}

// Returns room for one more command but leaves m_Count alone, so until the count is raised a
// second call returns the same slot. The block starts at 64 slots and doubles: the 65th waiting
// command moves the ring to 128. Null means the allocation failed, with the waiting commands left
// where they were.
void* CommandRing::Reserve()
{
    if (m_Count == m_Capacity)
    {
        const size_t capacity = m_Capacity == 0 ? 64 : m_Capacity * 2;
        auto* slots = static_cast<Slot*>(GEO_ALLOC(capacity * sizeof(Slot), alignof(Slot), "CommandRing"));
        if (slots == nullptr)
            return nullptr;
        // Waiting commands move as plain bytes, with no copy constructor or destructor run, so a
        // command must not hold a pointer into itself. The test also keeps the null m_Slots of a
        // new ring away from memcpy.
        if (m_Count != 0)
            std::memcpy(static_cast<void*>(slots), m_Slots, m_Count * sizeof(Slot));
        GEO_FREE(m_Slots, "CommandRing");
        m_Slots = slots;
        m_Capacity = capacity;
    }
    return m_Slots[m_Count].bytes;
}

// Takes the whole block under the lock and runs it outside, so other threads can go on pushing
// meanwhile and a command may push without deadlock. It repeats until it finds the ring empty, so
// commands pushed during a run are executed too. True means at least one command ran.
bool CommandRing::ExecuteAll(CpuWorker& worker)
{
    bool ran = false;
    for (;;)
    {
        Slot* slots;
        size_t count;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            slots = m_Slots;
            count = m_Count;
            m_Slots = nullptr;
            m_Count = 0;
            m_Capacity = 0;
        }
        if (count == 0)
        {
            GEO_FREE(slots, "CommandRing");
            return ran;
        }
        for (size_t i = 0; i < count; ++i)
        {
            Command* command = reinterpret_cast<Command*>(slots[i].bytes);
            command->Execute(worker);
            command->~Command();
        }
        GEO_FREE(slots, "CommandRing");
        ran = true;
    }
}

// Commands that ExecuteAll has already taken no longer count, so true does not mean that they have
// finished.
bool CommandRing::IsEmpty()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Count == 0;
}

// ---- worker

CpuWorker::~CpuWorker()
{
    for (auto& entry : m_Systems)
        DestroySystem(entry.second);
    for (auto& entry : m_ProbeSets)
        entry.second->Release();
    for (auto& entry : m_Environments)
        FreeEnvironment(entry.second);
}

BaseSystem* CpuWorker::FindSystem(const Geo::GeoGuid& id) const
{
    auto found = m_Systems.find(id);
    return found != m_Systems.end() ? found->second : nullptr;
}

BaseProbeSet* CpuWorker::FindProbeSet(const Geo::GeoGuid& id) const
{
    auto found = m_ProbeSets.find(id);
    return found != m_ProbeSets.end() ? found->second : nullptr;
}

// The pointer leads into the map and stays valid while other lights come and go, until this one is
// removed; an update rewrites the same entry in place.
const StoredLight* CpuWorker::FindLight(const Geo::GeoGuid& id) const
{
    auto found = m_Lights.find(id);
    return found != m_Lights.end() ? &found->second : nullptr;
}

const StoredEnvironment* CpuWorker::FindEnvironment(const Geo::GeoGuid& id) const
{
    auto found = m_Environments.find(id);
    return found != m_Environments.end() ? &found->second : nullptr;
}

void CpuWorker::UpdateLight(const LightDescriptor& light)
{
    StoredLight stored;
    // The light copied below may be smaller than the storage, so the bytes after it are zeroed and
    // not left undefined.
    std::memset(static_cast<void*>(&stored), 0, sizeof(stored));
    stored.type = light.type;
    stored.firstWord = light.firstWord;
    stored.secondWord = light.secondWord;
    stored.firstFlag = light.firstFlag;
    stored.secondFlag = light.secondFlag;
    // Any type other than spot or point is copied as a directional light.
    const size_t size = light.type == kLightSpot ? sizeof(Spotlight)
                        : light.type == kLightPoint ? sizeof(PointLight)
                                                    : sizeof(DirectionalLight);
    std::memcpy(static_cast<void*>(&stored.spot), light.light, size);
    // Adds the light or replaces the one with the same identifier. No record ties lights to
    // systems here, so every system solves again.
    m_Lights[light.id] = stored;
    for (auto& entry : m_Systems)
        entry.second->MarkForResolve();
}

// Hands out a fresh copy through info.result, which the receiver has to free with GEO_FREE. The
// result is null when the system is not held, has no input lighting buffer, or the allocation
// fails.
void CpuWorker::CopyInputLightingBuffer(const CopyInputLightingBufferInfo& info)
{
    *info.result = nullptr;
    const BaseSystem* system = FindSystem(info.system);
    if (system == nullptr || system->GetInputLightingBuffer() == nullptr)
        return;
    void* copy = GEO_ALLOC(system->GetInputLightingBufferSize(), 16, "Input lighting copy");
    if (copy == nullptr)
        return;
    std::memcpy(copy, system->GetInputLightingBuffer(), system->GetInputLightingBufferSize());
    *info.result = static_cast<float*>(copy);
}

void AddSystemCommand::Execute(CpuWorker& worker)
{
    // This assignment would drop an older system with the same identifier without destroying it;
    // AddSystem prevents that by refusing known identifiers.
    worker.m_Systems[m_System->GetId()] = m_System;
}

void AddProbeSetCommand::Execute(CpuWorker& worker)
{
    worker.m_ProbeSets[m_ProbeSet->GetId()] = m_ProbeSet;
}

void RemoveCommand::Execute(CpuWorker& worker)
{
    switch (m_Kind)
    {
        case kRemoveSystem:
            if (auto found = worker.m_Systems.find(m_Id); found != worker.m_Systems.end())
            {
                DestroySystem(found->second);
                worker.m_Systems.erase(found);
            }
            break;
        case kRemoveProbeSet:
            if (auto found = worker.m_ProbeSets.find(m_Id); found != worker.m_ProbeSets.end())
            {
                found->second->Release();
                worker.m_ProbeSets.erase(found);
            }
            break;
        case kRemoveLight:
            if (worker.m_Lights.erase(m_Id) != 0)
                for (auto& entry : worker.m_Systems)
                    entry.second->MarkForResolve();
            break;
        case kRemoveEnvironment:
            if (auto found = worker.m_Environments.find(m_Id); found != worker.m_Environments.end())
            {
                FreeEnvironment(found->second);
                worker.m_Environments.erase(found);
                // The erase made found invalid, so the command's own identifier is used.
                MarkEnvironmentUsers(worker, m_Id);
            }
            break;
    }
}

void UpdateEnvironmentCommand::Execute(CpuWorker& worker)
{
    // A new identifier gets a zeroed entry, for which the free does nothing; a known one gives up
    // its old values before taking over the command's block.
    StoredEnvironment& stored = worker.m_Environments[m_Id];
    FreeEnvironment(stored);
    stored.resolution = m_Resolution;
    stored.values = m_Values;
    MarkEnvironmentUsers(worker, m_Id);
}

void WorkerStateCommand::Execute(CpuWorker& worker)
{
    switch (m_Kind)
    {
        case kUpdateCounter:
            for (auto& entry : worker.m_Systems)
                entry.second->SetUpdateCounter(m_Counter);
            for (auto& entry : worker.m_ProbeSets)
                entry.second->SetUpdateCounter(m_Counter);
            break;
        case kResolveAll:
            for (auto& entry : worker.m_ProbeSets)
                entry.second->MarkForResolve();
            break;
        case kProperties:
            worker.m_Properties = m_Properties;
            for (auto& entry : worker.m_Systems)
                entry.second->MarkForResolve();
            break;
    }
}

// ---- update manager

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_Properties(properties), m_Worker(properties.m_ThreadGroup != nullptr), m_ThreadGroup(properties.m_ThreadGroup)
{
    if (m_ThreadGroup != nullptr)
    {
        m_ThreadGroup->Start();
        // A group without threads would run no task, so the work then stays on the calling thread,
        // as it does without a group.
        m_Running = m_ThreadGroup->GetNumThreads() > 0;
    }
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    StopWorker();
    // What still waits runs here, so that removals and releases are not lost.
    m_Worker.GetCommandRing().ExecuteAll(m_Worker);
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->Release();
}

// The manager has to sit in a block from GEO_ALLOC, since its memory goes back there and not
// through delete. The destructor is virtual, so the explicit call also runs that of a derived
// class.
void MultithreadCpuUpdateManager::Release()
{
    this->~MultithreadCpuUpdateManager();
    GEO_FREE(this, "MultithreadCpuUpdateManager this");
}

BaseSystem* MultithreadCpuUpdateManager::CreateSystem()
{
    void* room = GEO_ALLOC(sizeof(CpuSystem), alignof(CpuSystem), "CpuSystem");
    return room != nullptr ? new (room) CpuSystem(0) : nullptr;
}

// Without running threads the caller does all the work, as thread 0 of 1. Otherwise each thread
// gets one task, and all tasks share one Phase, which can live on this stack because RunTasks
// returns only after every task has finished.
void MultithreadCpuUpdateManager::RunPhase(PhaseKind kind)
{
    if (!m_Running)
    {
        if (kind == kRunCommands)
            m_Worker.GetCommandRing().ExecuteAll(m_Worker);
        else
            SolveShare(kind, 0, 1);
        return;
    }
    const int32_t threads = m_ThreadGroup->GetNumThreads();
    Phase phase;
    phase.manager = this;
    phase.kind = kind;
    ThreadTask local[8];
    ThreadTask* tasks = threads <= 8 ? local
                                     : static_cast<ThreadTask*>(GEO_ALLOC(sizeof(ThreadTask) * threads, 16, "ThreadTasks"));
    if (tasks == nullptr)
        return;
    for (int32_t i = 0; i < threads; ++i)
        tasks[i] = ThreadTask{&phase, nullptr, i};
    m_ThreadGroup->RunTasks(tasks);
    if (tasks != local)
        GEO_FREE(tasks, "ThreadTasks");
}

// The thread calls again while this returns true. Commands go to thread 0 alone, which keeps their
// order; after a call that ran some, a later one finds the ring empty and ends the loop. A solve
// returns false, since another call would solve the same share again.
bool MultithreadCpuUpdateManager::Phase::ProcessTask(int32_t threadIndex)
{
    if (kind == kRunCommands)
        return threadIndex == 0 && manager->m_Worker.GetCommandRing().ExecuteAll(manager->m_Worker);
    manager->SolveShare(kind, threadIndex, manager->m_ThreadGroup->GetNumThreads());
    return false;
}

// Deals the map's entries out in turn: with five systems and two threads, thread 0 solves entries
// 0, 2 and 4, and thread 1 solves 1 and 3. Each thread walks the whole map, so the map must not
// change during the phase and all threads need the same threadCount, or entries would be solved
// twice or left out.
void MultithreadCpuUpdateManager::SolveShare(PhaseKind kind, int32_t threadIndex, int32_t threadCount)
{
    int32_t index = 0;
    if (kind == kSolveSystems)
    {
        for (auto& entry : m_Worker.m_Systems)
            if (index++ % threadCount == threadIndex)
                entry.second->Solve(m_Worker);
        return;
    }
    for (auto& entry : m_Worker.m_ProbeSets)
        if (index++ % threadCount == threadIndex)
            entry.second->Solve(m_Worker);
}

void MultithreadCpuUpdateManager::CommitAll()
{
    for (auto& entry : m_Worker.m_Systems)
        entry.second->CommitOutput();
}

void MultithreadCpuUpdateManager::Update()
{
    // Commands first, on one thread; then the solves spread over the group; then the commits.
    RunPhase(kRunCommands);
    RunPhase(kSolveSystems);
    RunPhase(kSolveProbeSets);
    CommitAll();
}

// Nothing is solved or committed here, so whatever the commands marked waits for the next Update.
void MultithreadCpuUpdateManager::FlushAndWait()
{
    RunPhase(kRunCommands);
}

void MultithreadCpuUpdateManager::StopWorker()
{
    if (!m_Running)
        return;
    m_Worker.GetCommandRing().ExecuteAll(m_Worker);
    m_ThreadGroup->Stop();
    // From here on Post executes commands at once and Update solves on the calling thread.
    m_Running = false;
}

// Answers from the manager's own list, which changes as soon as AddSystem or RemoveSystem is
// called, while the worker's command may still be waiting.
bool MultithreadCpuUpdateManager::IsSystemKnown(const Geo::GeoGuid& id) const
{
    return m_KnownSystems.count(id) != 0;
}

// CreateSystem is virtual, so a derived manager's own type is initialised here too. Until
// AddSystem accepts the result, the caller has to destroy it.
BaseSystem* MultithreadCpuUpdateManager::AllocateSystem(const Geo::GeoGuid& id, const InputWorkspace* workspace,
                                                        const void* visibility, int32_t)
{
    if (workspace == nullptr)
        return nullptr;
    BaseSystem* system = CreateSystem();
    if (system != nullptr && !system->Initialise(id, *workspace, visibility))
    {
        DestroySystem(system);
        return nullptr;
    }
    return system;
}

SolutionSpace* MultithreadCpuUpdateManager::AllocateSystemSolutionSpace(const RadSystemCore* core,
                                                                        IGpuTexture* const* textures,
                                                                        uint32_t irradianceFormat)
{
    return core != nullptr ? SolutionSpace::Create(*core, textures, irradianceFormat) : nullptr;
}

// Registers the identifier before posting, so a second add is refused even while the first command
// still waits. On false the system stays with the caller.
bool MultithreadCpuUpdateManager::AddSystem(BaseSystem* system)
{
    if (system == nullptr || !m_KnownSystems.emplace(system->GetId(), true).second)
        return false;
    Post(AddSystemCommand(system));
    return true;
}

void MultithreadCpuUpdateManager::RemoveSystem(const Geo::GeoGuid& id, int32_t)
{
    // An unknown identifier posts nothing. A known one can be added again at once, because the new
    // add is queued behind this removal.
    if (m_KnownSystems.erase(id) != 0)
        Post(RemoveCommand(kRemoveSystem, id));
}

// Each release waits behind the commands already posted, which may still use the space.
void MultithreadCpuUpdateManager::ReleaseSystemSolutionSpaces(SolutionSpace* const* spaces, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (spaces[i] != nullptr)
            Post(ReleaseSolutionSpaceCommand(spaces[i]));
}

BaseProbeSet* MultithreadCpuUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, int32_t flags,
                                                            const void* positions, int32_t shFloats, float* output,
                                                            size_t outputBytes)
{
    return core != nullptr ? BaseProbeSet::Create(*core, flags, positions, shFloats, output, outputBytes) : nullptr;
}

bool MultithreadCpuUpdateManager::AddProbeSet(BaseProbeSet* probeSet)
{
    if (probeSet == nullptr || !m_KnownProbeSets.emplace(probeSet->GetId(), true).second)
        return false;
    Post(AddProbeSetCommand(probeSet));
    return true;
}

void MultithreadCpuUpdateManager::RemoveProbeSet(const Geo::GeoGuid& id, int32_t)
{
    if (m_KnownProbeSets.erase(id) != 0)
        Post(RemoveCommand(kRemoveProbeSet, id));
}

void MultithreadCpuUpdateManager::RemoveLight(const Geo::GeoGuid& id)
{
    Post(RemoveCommand(kRemoveLight, id));
}

void MultithreadCpuUpdateManager::UpdateEnvironment(const Geo::GeoGuid& id, uint32_t resolution, const float* values)
{
    // At resolution 16 this is 16 x 16 x 6 x 4 = 6144 floats, or 24576 bytes. The cast makes the
    // whole product size_t, not 32-bit.
    const size_t count = size_t(resolution) * resolution * 6 * 4;
    auto* copy = static_cast<float*>(GEO_ALLOC(count * sizeof(float), 16, "Environment values"));
    if (copy == nullptr)
        return;
    // The copy lets the caller reuse values as soon as the call returns.
    std::memcpy(copy, values, count * sizeof(float));
    Post(UpdateEnvironmentCommand(id, resolution, copy));
}

void MultithreadCpuUpdateManager::RemoveEnvironment(const Geo::GeoGuid& id)
{
    Post(RemoveCommand(kRemoveEnvironment, id));
}

void MultithreadCpuUpdateManager::ResolveAll()
{
    Post(WorkerStateCommand(WorkerStateCommand::kResolveAll, 0, UpdateManagerWorkerProperties{}));
}

void MultithreadCpuUpdateManager::SetUpdateCounter(int32_t counter)
{
    Post(WorkerStateCommand(WorkerStateCommand::kUpdateCounter, counter, UpdateManagerWorkerProperties{}));
}

void MultithreadCpuUpdateManager::SetWorkerProperties(const UpdateManagerWorkerProperties* properties)
{
    if (properties != nullptr)
        Post(WorkerStateCommand(WorkerStateCommand::kProperties, 0, *properties));
}
} // namespace Enlighten
