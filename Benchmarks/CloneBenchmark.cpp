#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/SceneGraph/Cloning/CloneObject.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <benchmark/benchmark.h>
#include <vector>

// Cloning a 1,000-object tree (a root, ten branches of ten, each with nine leaves) and reporting
// objects per second. The baseline builds a tree of the same shape from scratch: clones should cost
// about what fresh objects do, the copying through the transfer adding little.
namespace
{
constexpr int kObjectCount = 1000;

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
        state.PauseTiming();
        DestroyGameObjectHierarchy(*static_cast<GameObject*>(clone));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    DestroyGameObjectHierarchy(source->GetGameObject());
}
BENCHMARK(BM_CloneTree)->Unit(benchmark::kMicrosecond);

void BM_BuildTreeFromScratch(benchmark::State& state)
{
    for (auto _ : state)
    {
        Transform* tree = BuildTree();
        benchmark::DoNotOptimize(tree);
        state.PauseTiming();
        DestroyGameObjectHierarchy(tree->GetGameObject());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_BuildTreeFromScratch)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    StartBenchmarkMessages(registry);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_CloneTree", "BM_BuildTreeFromScratch"}});
    benchmark::Shutdown();
    return 0;
}
