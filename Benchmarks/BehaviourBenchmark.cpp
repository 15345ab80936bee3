/*
 * Times the engine's per-frame update pass over populations of native behaviours or script
 * components, and sets it beside plain virtual calls, bare managed calls and script loading. main
 * brings up the runtime, the message tables and scripting in that order before a benchmark runs,
 * because the populations create objects from type records and bind scripts to a described class.
 * Populations join the one shared behaviour manager, so a population's destructor must empty it
 * again or its objects would be counted in the next benchmark's pass. RatioReporter then prints
 * chosen pairs of results against each other.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Registration/EngineRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <memory>
#include <vector>

// One frame's script-Update pass over native behaviours, beside a plain loop of virtual calls over the
// same objects. The pass should cost little more than the calls themselves, flat in the count. And the
// same pass over script components, each calling its managed Update, against the native behaviours.
namespace
{
// One record serves both the class description below and the image list in StartScripting, which
// is how the described script class and the scripting manager come to share an image.
const brenic::ImageRecord kBehaviourBenchmarkImage = {"BehaviourBenchmark.dll"};

class CountingScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(CountingScript, PlimoEngine::MonoBehaviour)
public:
    int32_t counter;

private:
    // BM_ScriptCallFloor looks this method up by the string "Update", so renaming it means
    // changing that string too.
    void Update() { ++counter; }
};

class BenchBehaviour : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(BenchBehaviour, Behaviour)
public:
    BenchBehaviour(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
    {
        // The list holds nodes rather than behaviours, so the owner has to be in place before
        // RegisterWithManager enlists the node.
        m_Node.owner = this;
    }
    // The node is stored inside the behaviour, so it must leave the list before the memory goes,
    // or the list would keep a link into freed storage.
    ~BenchBehaviour() override { m_Node.RemoveFromList(); }
    void Update() override { ++counter; }
    // The order is read at enlistment, so it has to be assigned before SyncRegistration, as
    // Population does.
    void RegisterWithManager() override { BehaviourManagerInstance().Enlist(&m_Node, order); }
    void UnregisterFromManager() override { m_Node.RemoveFromList(); }

    int counter = 0;
    int32_t order = 0;

private:
    BehaviourListNode m_Node;
};
} // namespace

PLIMO_REGISTER_CLASS(BenchBehaviour, 990101);
PLIMO_DESCRIBE(CountingScript, kBehaviourBenchmarkImage, "Benchmarks", "CountingScript")
{
    d.Field("counter", &CountingScript::counter, brenic::kFieldPublic);
}

namespace
{
struct Population
{
    std::vector<BenchBehaviour*> behaviours;

    // The count must be at least 1, since the benchmarks read behaviours[0] after their loops.
    explicit Population(int count, int orders)
    {
        behaviours.reserve(count);
        for (int i = 0; i < count; ++i)
        {
            BenchBehaviour* behaviour = static_cast<BenchBehaviour*>(
                Object::CreateObjectOfType(BenchBehaviour::GetClassTypeRecord(), 0, kMemBaseObject));
            // Spreads neighbours over different orders around zero: with 8 orders, i = 0 gives -4,
            // i = 7 gives 3 and i = 8 starts again at -4. With one order they are all 0.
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
    // The count times 1e-9 is scaled by iterations, divided by elapsed time, then inverted, which
    // leaves nanoseconds per behaviour. With 1000 behaviours and 2 microseconds a pass, 1e-6 /
    // 2e-6 is 0.5, inverted to 2 ns.
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BehaviourUpdatePass)->Args({1000, 1})->Args({10000, 1})->Args({100000, 1})->Args({100000, 8});

// Script components on active game objects, a hundred to each unless told, bound to one script class.
struct ScriptPopulation
{
    std::vector<GameObject*> gameObjects;
    std::vector<MonoBehaviour*> scripts;

    // A new game object starts at each multiple of perObject, so 250 scripts at 100 each make
    // three objects, the last holding 50. perObject must not be zero, as it is a divisor.
    explicit ScriptPopulation(int count, int perObject = 100)
    {
        scripts.reserve(count);
        for (int i = 0; i < count; ++i)
        {
            if (i % perObject == 0)
            {
                GameObject* gameObject = static_cast<GameObject*>(
                    Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
                gameObject->ResetDefaults();
                gameObject->Activate();
                gameObjects.push_back(gameObject);
            }
            MonoBehaviour* script = static_cast<MonoBehaviour*>(
                Object::CreateObjectOfType(MonoBehaviour::GetClassTypeRecord(), 0, kMemBaseObject));
            // The script joins its object and gets its class before PostLoad, because post-load
            // folds that class's messages into the mask of the object it sits on.
            gameObjects.back()->AddComponentInternal(script);
            script->SetScriptFromClass(brenic::ClassOf<CountingScript>());
            script->PostLoad(kPostLoadCloned);
            scripts.push_back(script);
        }
    }
    ~ScriptPopulation() { Clear(); }
    // Components are detached and freed before their game object. The pointer is taken before the
    // removal, since afterwards index 0 refers to the next component. Emptying both vectors lets
    // the destructor call this again with nothing left to free.
    void Clear()
    {
        for (GameObject* gameObject : gameObjects)
        {
            while (gameObject->GetComponentCount() > 0)
            {
                Component* component = &gameObject->GetComponentAtIndex(0);
                gameObject->RemoveComponentAtIndex(0);
                Object::DestroyAndFree(component);
            }
            Object::DestroyAndFree(gameObject);
        }
        gameObjects.clear();
        scripts.clear();
    }
};

void BM_ScriptUpdatePass(benchmark::State& state)
{
    ScriptPopulation population(static_cast<int>(state.range(0)));
    for (auto _ : state)
        BehaviourManagerInstance().Update();
    // Reading the counter back from the managed instance proves that the pass reached the script;
    // otherwise the benchmark would report the time of a pass that did no managed work.
    CountingScript* first = static_cast<CountingScript*>(population.scripts[0]->GetInstance());
    if (first->counter == 0)
        state.SkipWithError("the script's Update was not called");
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptUpdatePass)->Arg(10000);

// The managed call alone, made for each of the same scripts without the behaviour list or the script
// component's checks: the floor under the update pass, and against the native pass the cost of the
// call layers into managed code.
void BM_ScriptCallFloor(benchmark::State& state)
{
    ScriptPopulation population(static_cast<int>(state.range(0)));
    struct Call
    {
        ScriptingObjectPtr instance;
        ScriptingMethodPtr method;
        int32_t instanceID;
    };
    // Instances and method handles are gathered before timing starts, so the loop pays for the
    // invocation and not for the lookup by name.
    std::vector<Call> calls;
    for (MonoBehaviour* script : population.scripts)
        calls.push_back(Call{script->GetInstance(), script->FindMethod("Update"), script->GetInstanceID()});
    for (auto _ : state)
    {
        for (const Call& call : calls)
        {
            // Starts at null for each call, so an exception from one script cannot be carried into
            // the next call.
            ScriptingObjectPtr exception = nullptr;
            ManagedCall::InvokeWithoutArguments(call.instance, call.method, call.instanceID, &exception);
        }
        benchmark::ClobberMemory();
    }
    CountingScript* first = static_cast<CountingScript*>(population.scripts[0]->GetInstance());
    if (first->counter == 0)
        state.SkipWithError("the script's Update was not called");
}
BENCHMARK(BM_ScriptCallFloor)->Arg(10000);

// Loading script components: each one's post-load folds its messages into its object's mask. A
// hundred on one object should cost what a hundred on objects of their own do.
void LoadScripts(benchmark::State& state, int perObject)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        // Construction is the timed work, including creation of the game objects. Clear runs with
        // the clock paused, so the destructor, which runs after timing resumes, finds empty
        // vectors and frees only their storage.
        ScriptPopulation population(count, perObject);
        state.PauseTiming();
        population.Clear();
        state.ResumeTiming();
    }
    state.counters["ns_per_script"] =
        benchmark::Counter(static_cast<double>(count) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScriptsLoadedOntoOneObject(benchmark::State& state)
{
    // perObject equals the count here, so only i = 0 creates a game object.
    LoadScripts(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_ScriptsLoadedOntoOneObject)->Arg(100)->Arg(1000);

void BM_ScriptsLoadedOntoOwnObjects(benchmark::State& state)
{
    // With perObject at 1, every script gets its own game object, so this side also pays for
    // creating as many objects as scripts.
    LoadScripts(state, 1);
}
BENCHMARK(BM_ScriptsLoadedOntoOwnObjects)->Arg(100)->Arg(1000);

// The runtime with the engine's managed image and this program's, as the player's scripting manager has
// them.
void StartScripting(ScriptingManager& manager)
{
    // The runtime starts before an image is looked up in it, and the manager has its images before
    // the type tables are built from them. The count passed with the images must match the array.
    brenic::Initialize();
    SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
    const ScriptingImagePtr images[] = {brenic::FindImage("PlimoEngine.dll"), &kBehaviourBenchmarkImage};
    SetScriptingManager(&manager);
    manager.SetAssemblyImages(images, 2);
    manager.BuildEngineTypeTables();
    FillCoreScriptingClasses();
}

void BM_VirtualCallLoop(benchmark::State& state)
{
    Population population(static_cast<int>(state.range(0)), 1);
    // Holding base pointers makes the loop call Update through Behaviour, as a plain virtual call,
    // with the copy made outside the timing.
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
    // Lives in main's frame so that it outlasts the benchmarks, which use it through the global
    // pointer.
    ScriptingManager manager(kMemManager);
    StartScripting(manager);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Names must match the registered ones exactly: the function name, then each argument after a
    // slash. The update pass takes two arguments, hence "/1000/1" beside "/1000" for the virtual
    // loop.
    reporter.PrintRatios({{"BM_BehaviourUpdatePass/1000/1", "BM_VirtualCallLoop/1000"},
                          {"BM_BehaviourUpdatePass/10000/1", "BM_VirtualCallLoop/10000"},
                          {"BM_BehaviourUpdatePass/100000/1", "BM_VirtualCallLoop/100000"},
                          {"BM_ScriptUpdatePass/10000", "BM_BehaviourUpdatePass/10000/1"},
                          {"BM_ScriptUpdatePass/10000", "BM_ScriptCallFloor/10000"},
                          {"BM_ScriptCallFloor/10000", "BM_BehaviourUpdatePass/10000/1"},
                          {"BM_ScriptsLoadedOntoOneObject/100", "BM_ScriptsLoadedOntoOwnObjects/100"},
                          {"BM_ScriptsLoadedOntoOneObject/1000", "BM_ScriptsLoadedOntoOwnObjects/1000"}});
    // Clears the global pointer while the manager still exists, so nothing reaches it through
    // there during class cleanup or after main returns.
    SetScriptingManager(nullptr);
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
