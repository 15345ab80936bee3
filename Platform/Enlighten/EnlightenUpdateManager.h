#pragma once

#include "Platform/Enlighten/EnlightenCommands.h"
#include "Platform/Enlighten/EnlightenSystems.h"
#include "Platform/Enlighten/EnlightenThreadGroup.h"
#include "Platform/Enlighten/GeoStlAllocator.h"

#include <atomic>
#include <map>

// The kit's update manager: it owns the systems, probe sets, lights and environments its worker holds,
// and solves them on the thread group its owner hands it, or on the calling thread without one.
namespace Enlighten
{
class MultithreadCpuUpdateManager;

struct UpdateManagerProperties
{
    void* m_Reserved0;
    uint32_t m_IrradianceOutputFormat;
    uint32_t m_CubemapOutputFormat;
    uint32_t m_OutputFormatByteOrder;
    uint32_t m_SolveType;
    uint32_t m_Reserved24;
    uint32_t m_Reserved28;
    void* m_StatsProfile;
    IThreadGroup* m_ThreadGroup;
    void* m_Limiter;
    void* m_ThreadCreationCommand;
    uint64_t m_WorkerThreadAffinity;
    uint32_t m_InputLightingPrecisionHint;
    uint8_t m_UseEntireProbeSetSolver;
    uint8_t m_UseProbeSetLod;
};
static_assert(sizeof(UpdateManagerProperties) == 80);

struct UpdateManagerWorkerProperties
{
    uint32_t m_Mode;
    float m_IndirectOutputScale;
    float m_BounceScale;
    float m_TemporalCoherenceThreshold;
    float m_FourthValue;
    float m_One;
    uint32_t m_Zero;
    uint8_t m_Flags;
};
static_assert(sizeof(UpdateManagerWorkerProperties) == 32);

struct StoredEnvironment
{
    uint32_t resolution;
    float* values;
};

template <class T>
using GuidMap = std::map<Geo::GeoGuid, T, Geo::GeoGuidLess, Geo::GeoStlAllocator<std::pair<const Geo::GeoGuid, T>>>;

// Holds what the solver works on and runs the commands; lives inside its update manager.
class CpuWorker
{
public:
    explicit CpuWorker(bool threaded) : m_Threaded(threaded) {}
    ~CpuWorker();
    CpuWorker(const CpuWorker&) = delete;
    CpuWorker& operator=(const CpuWorker&) = delete;

    // Whether commands wait in the ring for the worker's thread, or run at once on the caller's.
    bool IsThreaded() const { return m_Threaded; }
    CommandRing& GetCommandRing() { return m_Ring; }

    // Null when the identifier is not held.
    BaseSystem* FindSystem(const Geo::GeoGuid& id) const;
    BaseProbeSet* FindProbeSet(const Geo::GeoGuid& id) const;
    const StoredLight* FindLight(const Geo::GeoGuid& id) const;
    const StoredEnvironment* FindEnvironment(const Geo::GeoGuid& id) const;
    size_t GetLightCount() const { return m_Lights.size(); }
    const UpdateManagerWorkerProperties& GetProperties() const { return m_Properties; }

    void UpdateLight(const LightDescriptor& light);
    void CopyInputLightingBuffer(const CopyInputLightingBufferInfo& info);

    // What the worker holds; only commands running on the worker change it.
    GuidMap<BaseSystem*> m_Systems;
    GuidMap<BaseProbeSet*> m_ProbeSets;
    GuidMap<StoredLight> m_Lights;
    GuidMap<StoredEnvironment> m_Environments;
    UpdateManagerWorkerProperties m_Properties = {};

private:
    bool m_Threaded;
    CommandRing m_Ring;
};

class MultithreadCpuUpdateManager : public Geo::IGeoReleasable
{
public:
    // Takes over the properties' thread group, and starts it.
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    void Release() override;
    ~MultithreadCpuUpdateManager() override;
    // Runs the queued commands, solves every system and probe set and commits their output.
    virtual void Update();
    // Makes the object of every new system.
    virtual BaseSystem* CreateSystem();

    const UpdateManagerProperties& GetProperties() const { return m_Properties; }
    CpuWorker& GetWorker() { return m_Worker; }

    // Returns once every command committed before it ran.
    void FlushAndWait();
    void StopWorker();
    // Never busy: every update has finished when it returns.
    bool IsBusy() const { return false; }

    bool IsSystemKnown(const Geo::GeoGuid& id) const;
    // A new system, not yet added; null on failure.
    BaseSystem* AllocateSystem(const Geo::GeoGuid& id, const InputWorkspace* workspace, const void* visibility,
                               int32_t flags);
    SolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* const* textures,
                                               uint32_t irradianceFormat);
    // True when registered; the worker then owns the system. False for null or a known identifier.
    bool AddSystem(BaseSystem* system);
    void RemoveSystem(const Geo::GeoGuid& id, int32_t flags);
    void ReleaseSystemSolutionSpaces(SolutionSpace* const* spaces, int32_t count);
    BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, int32_t flags, const void* positions, int32_t shFloats,
                                   float* output, size_t outputBytes);
    bool AddProbeSet(BaseProbeSet* probeSet);
    void RemoveProbeSet(const Geo::GeoGuid& id, int32_t flags);
    void RemoveLight(const Geo::GeoGuid& id);
    // Copies resolution x resolution x 6 texels of four floats.
    void UpdateEnvironment(const Geo::GeoGuid& id, uint32_t resolution, const float* values);
    void RemoveEnvironment(const Geo::GeoGuid& id);
    void ResolveAll();
    void SetUpdateCounter(int32_t counter);
    void SetWorkerProperties(const UpdateManagerWorkerProperties* properties);

    // What a thread of the group runs during a run of tasks.
    enum PhaseKind
    {
        kRunCommands,
        // Probe sets read what their systems solved, so they solve after every system did.
        kSolveSystems,
        kSolveProbeSets,
    };
    struct Phase final : TaskProcessor
    {
        MultithreadCpuUpdateManager* manager = nullptr;
        PhaseKind kind = kRunCommands;
        bool ProcessTask(int32_t threadIndex) override;
    };

    template <class T>
    void Post(const T& command)
    {
        if (m_Worker.IsThreaded() && m_Running && m_Worker.GetCommandRing().Push(command))
            return;
        T copy(command);
        copy.Execute(m_Worker);
    }

private:
    void RunPhase(PhaseKind kind);
    void SolveShare(PhaseKind kind, int32_t threadIndex, int32_t threadCount);
    void CommitAll();

    UpdateManagerProperties m_Properties;
    CpuWorker m_Worker;
    IThreadGroup* m_ThreadGroup;
    bool m_Running = false;
    GuidMap<bool> m_KnownSystems;
    GuidMap<bool> m_KnownProbeSets;
};
} // namespace Enlighten

namespace Enlighten
{
template <class Target>
Target* FindCommandTarget(const CpuWorker& worker, const Geo::GeoGuid& id);
template <>
inline BaseSystem* FindCommandTarget<BaseSystem>(const CpuWorker& worker, const Geo::GeoGuid& id)
{
    return worker.FindSystem(id);
}
template <>
inline BaseProbeSet* FindCommandTarget<BaseProbeSet>(const CpuWorker& worker, const Geo::GeoGuid& id)
{
    return worker.FindProbeSet(id);
}

template <class Target, class Value>
void SetParameterCommand<Target, Value>::Execute(CpuWorker& worker)
{
    // A target removed before the command ran is no fault.
    if (Target* target = FindCommandTarget<Target>(worker, m_Target))
    {
        const Value value = m_Value;
        (target->*m_Setter)(value);
    }
}

template <class Light>
void UpdateLightCommandGeneric<Light>::Execute(CpuWorker& worker)
{
    const LightDescriptor descriptor = {m_Id, &m_Light, m_FirstWord, m_SecondWord, m_FirstFlag, m_SecondFlag,
                                        Light::kType};
    worker.UpdateLight(descriptor);
}
} // namespace Enlighten
