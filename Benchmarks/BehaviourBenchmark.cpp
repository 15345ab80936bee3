#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Registration/EngineRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <memory>
#include <vector>

// One frame's script-Update pass over native behaviours, beside a plain loop of virtual calls over the
// same objects. The pass should cost little more than the calls themselves, flat in the count.
namespace
{
class BenchBehaviour : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(BenchBehaviour, Behaviour)
public:
    BenchBehaviour(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
    {
        m_Node.owner = this;
    }
    ~BenchBehaviour() override { m_Node.RemoveFromList(); }
    void Update() override { ++counter; }
    void RegisterWithManager() override { BehaviourManagerInstance().Enlist(&m_Node, order); }
    void UnregisterFromManager() override { m_Node.RemoveFromList(); }

    int counter = 0;
    int32_t order = 0;

private:
    BehaviourListNode m_Node;
};
} // namespace

PLIMO_REGISTER_CLASS(BenchBehaviour, 990101);

namespace
{
struct Population
{
    std::vector<BenchBehaviour*> behaviours;

    explicit Population(int count, int orders)
    {
        behaviours.reserve(count);
        for (int i = 0; i < count; ++i)
        {
            BenchBehaviour* behaviour = static_cast<BenchBehaviour*>(
                Object::CreateObjectOfType(BenchBehaviour::GetClassTypeRecord(), 0, kMemBaseObject));
            behaviour->order = orders > 1 ? (i % orders) - orders / 2 : 0;
            // No game object needed: the pass only sees registered behaviours.
            behaviour->SyncRegistration(true);
            behaviours.push_back(behaviour);
        }
    }
    ~Population()
    {
        for (BenchBehaviour* behaviour : behaviours)
            Object::DestroyAndFree(behaviour);
    }
};

void BM_BehaviourUpdatePass(benchmark::State& state)
{
    Population population(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        BehaviourManagerInstance().Update();
    benchmark::DoNotOptimize(population.behaviours[0]->counter);
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BehaviourUpdatePass)->Args({1000, 1})->Args({10000, 1})->Args({100000, 1})->Args({100000, 8});

void BM_VirtualCallLoop(benchmark::State& state)
{
    Population population(static_cast<int>(state.range(0)), 1);
    std::vector<Behaviour*> plain(population.behaviours.begin(), population.behaviours.end());
    for (auto _ : state)
    {
        for (Behaviour* behaviour : plain)
            behaviour->Update();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(population.behaviours[0]->counter);
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VirtualCallLoop)->Arg(1000)->Arg(10000)->Arg(100000);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_BehaviourUpdatePass/1000/1", "BM_VirtualCallLoop/1000"},
                          {"BM_BehaviourUpdatePass/10000/1", "BM_VirtualCallLoop/10000"},
                          {"BM_BehaviourUpdatePass/100000/1", "BM_VirtualCallLoop/100000"}});
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
