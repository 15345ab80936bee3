/*
 * Runs four benchmarks over engine objects: two ways of turning an instance ID into an object, and
 * two ways of delivering a message to a component. Two function-local statics hold the shared
 * state, a population of components and one game object that takes the population's first
 * component. Each is built on first use, through the type registry, so main has to start the
 * runtime and the messages before it runs any benchmark. A reporter gathers the timings, and main
 * then prints each engine path as a ratio to its plain baseline, paired by benchmark name.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <unordered_map>
#include <vector>

// Instance-ID lookups and message dispatch beside the plain alternatives: std::unordered_map for the
// lookup, a virtual call for the dispatch.
namespace
{
// The message callback and the virtual method both add one to the same counter, so the dispatch
// benchmarks differ in how the call arrives and not in the work it does.
class BenchComponent : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(BenchComponent, Component)
public:
    BenchComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    virtual void OnLayersChangedVirtual() { ++counter; }
    int counter = 0;
};

// A second override of the baseline's virtual method.
class BenchComponentVariant : public BenchComponent
{
public:
    using BenchComponent::BenchComponent;
    void OnLayersChangedVirtual() override { counter += 2; }
};

// The cast is unchecked. It holds because the callback is registered under BenchComponent's own
// type record.
void OnLayersChanged(Object* receiver, int, MessageData&)
{
    ++static_cast<BenchComponent*>(receiver)->counter;
}

// Handed to the class registration below as its initializer. The message benchmarks count on this
// callback having been registered by then.
void BenchComponent::InitializeClass()
{
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnLayersChanged, &OnLayersChanged);
}
} // namespace

PLIMO_REGISTER_CLASS(BenchComponent, 990001, .initializer = &BenchComponent::InitializeClass);

namespace
{
constexpr int kObjectCount = 10000;

struct Population
{
    std::vector<Object*> objects;
    // Shuffled after filling, so ids[i] does not belong to objects[i]. The map is keyed by ID and
    // stays right.
    std::vector<int32_t> ids;
    std::unordered_map<int32_t, Object*> plainMap;

    Population()
    {
        for (int i = 0; i < kObjectCount; ++i)
        {
            Object* object =
                Object::CreateObjectOfType(BenchComponent::GetClassTypeRecord(), 0, kMemBaseObject);
            objects.push_back(object);
            ids.push_back(object->GetInstanceID());
            plainMap[object->GetInstanceID()] = object;
        }
        // Visit in a scattered order so neither map is walked in insertion order.
        for (size_t i = 0; i < ids.size(); ++i)
            std::swap(ids[i], ids[(i * 7919) % ids.size()]);
    }
};

// The first caller pays for building all the objects. The benchmarks call this ahead of their
// timed loop.
Population& GetPopulation()
{
    static Population population;
    return population;
}

void BM_InstanceIDLookup(benchmark::State& state)
{
    Population& population = GetPopulation();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Object::IDToPointer(population.ids[i]));
        // Wraps with a compare and a reset, which keeps a division out of the timed loop.
        i = i + 1 == population.ids.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_InstanceIDLookup);

void BM_InstanceIDLookupThreadSafe(benchmark::State& state)
{
    Population& population = GetPopulation();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Object::IDToPointerThreadSafe(population.ids[i], true));
        i = i + 1 == population.ids.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_InstanceIDLookupThreadSafe);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    Population& population = GetPopulation();
    size_t i = 0;
    for (auto _ : state)
    {
        // The result of find is dereferenced without a test, since each ID in the list was also
        // put into the map.
        benchmark::DoNotOptimize(population.plainMap.find(population.ids[i])->second);
        i = i + 1 == population.ids.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_UnorderedMapLookup);

// Borrows the population's first object rather than creating its own. Asking for the population
// here also completes that static first, so it is destroyed after this one.
struct Dispatch
{
    GameObject* gameObject;
    BenchComponent* component;
    Dispatch()
    {
        gameObject = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        component = static_cast<BenchComponent*>(GetPopulation().objects[0]);
        gameObject->AddComponentInternal(component);
    }
};

Dispatch& GetDispatch()
{
    static Dispatch dispatch;
    return dispatch;
}

void BM_SendMessageToObject(benchmark::State& state)
{
    Dispatch& dispatch = GetDispatch();
    MessageData data;
    for (auto _ : state)
        GetMessageHandler().SendMessageToObject(dispatch.component, kOnLayersChanged, data);
    // Reading the counter after the loop keeps the increments observable.
    benchmark::DoNotOptimize(dispatch.component->counter);
}
BENCHMARK(BM_SendMessageToObject);

void BM_SendMessageToComponents(benchmark::State& state)
{
    Dispatch& dispatch = GetDispatch();
    MessageData data;
    for (auto _ : state)
        dispatch.gameObject->SendMessageToComponents(kOnLayersChanged, data);
    benchmark::DoNotOptimize(dispatch.component->counter);
}
BENCHMARK(BM_SendMessageToComponents);

void BM_VirtualCall(benchmark::State& state)
{
    BenchComponent* component = GetDispatch().component;
    // A receiver of the other class that the loop could pick: with it the compiler can neither resolve
    // the call nor inline it, so the baseline is a real call through the virtual table.
    BenchComponentVariant variant(kMemBaseObject, kCreateObjectDefault);
    BenchComponent* receivers[2] = {component, &variant};
    // Stays 0, so the component receives each call. Being volatile, it is read again on each pass.
    volatile int pick = 0;
    for (auto _ : state)
        receivers[pick]->OnLayersChangedVirtual();
    benchmark::DoNotOptimize(component->counter);
}
BENCHMARK(BM_VirtualCall);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    StartBenchmarkMessages(registry);

    // Takes argc by address because the library removes the flags it recognises.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The strings must equal the registered function names, engine path first and baseline second.
    reporter.PrintRatios({{"BM_InstanceIDLookup", "BM_UnorderedMapLookup"},
                          {"BM_InstanceIDLookupThreadSafe", "BM_UnorderedMapLookup"},
                          {"BM_SendMessageToObject", "BM_VirtualCall"},
                          {"BM_SendMessageToComponents", "BM_VirtualCall"}});
    benchmark::Shutdown();
    return 0;
}
