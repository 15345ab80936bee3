/*
 * Measures what cloning costs, first for a 1,000-object tree against building one, then for a
 * single object with a script component against one without. NewObject makes each node, and
 * BuildTree and NewCloneSource assemble the sources from it. Each benchmark destroys its results
 * with the timer stopped, so only cloning or building is counted. main has to bring up the
 * classes, the messages and the script layer before the benchmarks run, since these create their
 * own objects.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/ScriptComponentHooks.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/SceneGraph/Cloning/CloneObject.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandTables.h"
#include "Runtime/ScriptSerialization/Running/TransferScriptObject.h"

#include <benchmark/benchmark.h>
#include <vector>

// Cloning a 1,000-object tree (a root, ten branches of ten, each with nine leaves) and reporting
// objects per second. The baseline builds a tree of the same shape from scratch: clones should cost
// about what fresh objects do, the copying through the transfer adding little. And cloning a game object
// whose script component holds ten references and a 100-element array, against the same object
// without the script component: the script's fields are copied and its references remapped.
namespace
{
const brenic::ImageRecord kCloneBenchmarkImage = {"CloneBenchmark.dll"};

// The managed script that NewCloneSource attaches. A field added here also needs a line in the
// description below for the runtime to know of it.
class ReferencingScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ReferencingScript, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<PlimoEngine::Transform> r0, r1, r2, r3, r4, r5, r6, r7, r8, r9;
    brenic::Ref<brenic::Array<int32_t>> values;
};
} // namespace

PLIMO_DESCRIBE(ReferencingScript, kCloneBenchmarkImage, "Benchmarks", "ReferencingScript")
{
// Makes the name and the member pointer from one digit: 3 gives d.Field("r3",
// &ReferencingScript::r3, brenic::kFieldPublic). The semicolon is part of the macro, which is why
// its uses stand side by side without one.
#define PLIMO_REFERENCE_FIELD(n) d.Field("r" #n, &ReferencingScript::r##n, brenic::kFieldPublic);
    PLIMO_REFERENCE_FIELD(0)
    PLIMO_REFERENCE_FIELD(1) PLIMO_REFERENCE_FIELD(2) PLIMO_REFERENCE_FIELD(3) PLIMO_REFERENCE_FIELD(4)
        PLIMO_REFERENCE_FIELD(5) PLIMO_REFERENCE_FIELD(6) PLIMO_REFERENCE_FIELD(7) PLIMO_REFERENCE_FIELD(8)
            PLIMO_REFERENCE_FIELD(9)
#undef PLIMO_REFERENCE_FIELD
                d.Field("values", &ReferencingScript::values, brenic::kFieldPublic);
}

namespace
{
// Counts the root too. The benchmarks also use it as the number of items per iteration, so tree
// and rate stay in step.
constexpr int kObjectCount = 1000;

// Makes a game object with a transform and returns the transform; a null parent leaves it a root.
// The caller has to destroy the result, which the benchmarks do through the root's game object,
// taking the children with it.
Transform* NewObject(Transform* parent)
{
    GameObject* go = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    go->SetName("Node");
    Transform* t = static_cast<Transform*>(
        Object::CreateObjectOfType(Transform::GetClassTypeRecord(), 0, kMemBaseObject));
    t->ResetDefaults();
    go->AddComponentInternal(t);
    if (parent != nullptr)
        t->SetParent(parent, false);
    return t;
}

// Builds level by level, giving each parent up to ten children until the count is reached. The
// levels hold 1, 10, 100 and 889 objects: in the last step the first 88 parents get ten children,
// the next gets nine and the other eleven get none.
Transform* BuildTree()
{
    Transform* root = NewObject(nullptr);
    int made = 1;
    std::vector<Transform*> level{root};
    while (made < kObjectCount)
    {
        std::vector<Transform*> next;
        for (Transform* parent : level)
        {
            // The count is tested here as well as in the outer loop, because it is usually reached
            // partway through a level.
            for (int i = 0; i < 10 && made < kObjectCount; ++i, ++made)
                next.push_back(NewObject(parent));
        }
        level.swap(next);
    }
    return root;
}

void BM_CloneTree(benchmark::State& state)
{
    Transform* source = BuildTree();
    for (auto _ : state)
    {
        Object* clone = CloneSingle(source->GetGameObject());
        benchmark::DoNotOptimize(clone);
        // Destroying each clone keeps memory from growing with the iterations, and pausing keeps
        // that work out of the result. The baseline pauses in the same way, so the cost of pausing
        // falls on both sides.
        state.PauseTiming();
        DestroyGameObjectHierarchy(*static_cast<GameObject*>(clone));
        state.ResumeTiming();
    }
    // Turns iterations into objects, from which the library reports a rate: 500 iterations count
    // as 500,000 items.
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    DestroyGameObjectHierarchy(source->GetGameObject());
}
// Both sides of a pair need the same unit, since the reporter divides times as each run states
// them: 400 microseconds over 400,000 nanoseconds would print as 0.00.
BENCHMARK(BM_CloneTree)->Unit(benchmark::kMicrosecond);

void BM_BuildTreeFromScratch(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The timed part includes the vectors BuildTree uses to track its levels, not just the
        // objects.
        Transform* tree = BuildTree();
        benchmark::DoNotOptimize(tree);
        state.PauseTiming();
        DestroyGameObjectHierarchy(tree->GetGameObject());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_BuildTreeFromScratch)->Unit(benchmark::kMicrosecond);

// A game object and its transform, with the script component when asked; its references all name the
// object's own transform, so every clone remaps them to its own.
GameObject& NewCloneSource(bool withScript)
{
    Transform* transform = NewObject(nullptr);
    GameObject& gameObject = transform->GetGameObject();
    if (withScript)
    {
        MonoBehaviour* script = static_cast<MonoBehaviour*>(
            Object::CreateObjectOfType(MonoBehaviour::GetClassTypeRecord(), 0, kMemBaseObject));
        gameObject.AddComponentInternal(script);
        // The class must be set before GetInstance is asked for the managed object, and the cast
        // below holds only because that class is ReferencingScript.
        script->SetScriptFromClass(brenic::ClassOf<ReferencingScript>());
        ReferencingScript* fields = static_cast<ReferencingScript*>(script->GetInstance());
        brenic::Ref<PlimoEngine::Transform> own = brenic::Ref<PlimoEngine::Transform>::FromObject(
            Scripting::GetOrCreateScriptingWrapper(transform));
        for (brenic::Ref<PlimoEngine::Transform>* slot :
             {&fields->r0, &fields->r1, &fields->r2, &fields->r3, &fields->r4, &fields->r5, &fields->r6,
              &fields->r7, &fields->r8, &fields->r9})
            *slot = own;
        // 100 elements of 4 bytes, so each clone has 400 bytes of array data to copy besides the
        // references.
        fields->values = brenic::Ref<brenic::Array<int32_t>>::FromObject(reinterpret_cast<ScriptingObjectPtr>(
            ScriptingArrayNew(brenic::ClassOf<int32_t>(), sizeof(int32_t), 100)));
    }
    return gameObject;
}

// The shared body of both single-object benchmarks. The script component is the only difference
// between them, so their ratio shows what it adds.
void CloneObject(benchmark::State& state, bool withScript)
{
    GameObject& source = NewCloneSource(withScript);
    for (auto _ : state)
    {
        Object* clone = CloneSingle(source);
        benchmark::DoNotOptimize(clone);
        state.PauseTiming();
        DestroyGameObjectHierarchy(*static_cast<GameObject*>(clone));
        state.ResumeTiming();
    }
    DestroyGameObjectHierarchy(source);
}

// Each case has a function of its own because the ratio table finds its runs by benchmark name.
void BM_CloneObjectWithScript(benchmark::State& state)
{
    CloneObject(state, true);
}
BENCHMARK(BM_CloneObjectWithScript);

void BM_CloneObjectWithoutScript(benchmark::State& state)
{
    CloneObject(state, false);
}
BENCHMARK(BM_CloneObjectWithoutScript);

// The runtime with the engine's managed image and this program's, and the script layer of cloning.
void StartScripting(ScriptingManager& manager)
{
    brenic::Initialize();
    SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
    // The length of this array is repeated as the 2 passed to SetAssemblyImages, so change both
    // together.
    const ScriptingImagePtr images[] = {brenic::FindImage("PlimoEngine.dll"), &kCloneBenchmarkImage};
    SetScriptingManager(&manager);
    manager.SetAssemblyImages(images, 2);
    manager.FillCommonClasses();
    manager.BuildEngineTypeTables();
    FillCoreScriptingClasses();
    InitializeTransferCommandTables();
    InstallScriptComponentHooks();
    InstallScriptLayerTransfers();
}
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    StartBenchmarkMessages(registry);
    ScriptingManager manager(kMemManager);
    StartScripting(manager);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_CloneTree", "BM_BuildTreeFromScratch"},
                          {"BM_CloneObjectWithScript", "BM_CloneObjectWithoutScript"}});
    // The manager is a local of main, so the global pointer to it is cleared before it goes out of
    // scope.
    SetScriptingManager(nullptr);
    benchmark::Shutdown();
    return 0;
}
