/*
 * Scene builds a set of transforms in one of two shapes, registers a change system for them and is
 * cached by size and shape, so benchmarks with the same key work on the same objects. The BM_
 * functions are thin wrappers that choose the shape for three shared loops: set and collect, read
 * world positions, and store straight into the hierarchy. GrowthReporter gathers the time per
 * transform from the run names and prints it after the ratios. main must clear the cached scenes
 * itself while the engine is still up.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Per-frame transform work: set the local position of every transform, let one system collect the
// changes on the job workers, then read world positions. Two shapes: one wide hierarchy (a root and
// its children) and many deep ones (chains of 8 levels). The plain baseline writes the same positions
// into an array and lists the changed indices. Cost per transform should stay flat as scenes grow.
namespace
{
// Sizes of 1000, 10000 and 100000 divide evenly by 8 and give 125, 1250 and 12500 full chains.
constexpr int kChainDepth = 8;

// Makes a transform on its own, without a game object, so the default and post-load steps are
// called by hand. The caller owns it and frees it with DestroyAndFree.
Transform* NewTransform()
{
    Transform* t = static_cast<Transform*>(
        Object::CreateObjectOfType(Transform::GetClassTypeRecord(), 0, kMemBaseObject));
    t->ResetDefaults();
    t->PostLoad(kPostLoadDefault);
    return t;
}

struct Scene
{
    std::vector<Transform*> transforms;
    std::vector<Transform*> roots;
    TransformChangeDispatch::SystemHandle system = -1;

    // Wide makes transform 0 the only root. Deep starts a new root at every eighth index, so 8 is
    // a root, 9 its child, 10 the child of 9, and so on up to 15.
    Scene(int count, bool wide)
    {
        system = TransformChangeDispatch::Get()->RegisterSystem(kTransformInterestPosition);
        transforms.reserve(count);
        Transform* parent = nullptr;
        for (int i = 0; i < count; ++i)
        {
            Transform* t = NewTransform();
            if (wide ? i == 0 : i % kChainDepth == 0)
            {
                roots.push_back(t);
                parent = t;
            }
            else
            {
                // In the wide shape parent stays at the root. In the deep one it moves down to the
                // new transform, so the next one hangs below it.
                t->SetParent(parent, false);
                if (!wide)
                    parent = t;
            }
            transforms.push_back(t);
        }
        // Interest is recorded by hierarchy and node index, and parenting can change both, so this
        // waits until the last SetParent is done.
        for (Transform* t : transforms)
            TransformChangeDispatch::Get()->SetSystemInterested(*t->GetHierarchy(), t->GetNodeIndex(), system,
                                                                true);
        // Throws away the changes caused by building the scene, so that they do not show up in the
        // first measured collection.
        dynamic_array<TransformRef> changed(kMemTempAlloc);
        TransformChangeDispatch::Get()->GetAndClearChanged(system, changed);
    }
    ~Scene()
    {
        // The system is unregistered while the hierarchies it watches still exist.
        TransformChangeDispatch::Get()->UnregisterSystem(system);
        for (Transform* root : roots)
            Destroy(root);
    }
    static void Destroy(Transform* t)
    {
        // Children first: the root frees the hierarchy.
        std::vector<Transform*> order{t};
        // The list grows while it is walked, hence indices and not iterators. Every parent ends up
        // ahead of its children.
        for (size_t i = 0; i < order.size(); ++i)
            for (int c = 0; c < order[i]->GetChildrenCount(); ++c)
                order.push_back(&order[i]->GetChild(c));
        // Walking backwards destroys each child before its parent. The test comes before the
        // decrement, so the unsigned index stops after 0 without wrapping round.
        for (size_t i = order.size(); i-- > 0;)
        {
            if (i == 0)
                order[i]->RemoveFromParent();
            Object::DestroyAndFree(order[i]);
        }
    }
};

// One scene per shape and size, kept across the benchmarks that use it.
std::map<std::pair<int, bool>, std::unique_ptr<Scene>>& Scenes()
{
    static std::map<std::pair<int, bool>, std::unique_ptr<Scene>> scenes;
    return scenes;
}

Scene& GetScene(int count, bool wide)
{
    // The first use of a key inserts an empty pointer, which is then filled; later calls get the
    // same scene, with the positions the last benchmark left in it.
    std::unique_ptr<Scene>& scene = Scenes()[{count, wide}];
    if (!scene)
        scene = std::make_unique<Scene>(count, wide);
    return *scene;
}

void SetAllAndCollect(benchmark::State& state, bool wide)
{
    const int count = static_cast<int>(state.range(0));
    Scene& scene = GetScene(count, wide);
    dynamic_array<TransformRef> changed(kMemTempAlloc);
    float frame = 0;
    for (auto _ : state)
    {
        // A new value each time, so that every transform really changes. A float counts in steps
        // of 1 exactly up to 16,777,216, which bounds the number of iterations this works for.
        frame += 1.0f;
        for (Transform* t : scene.transforms)
            t->SetLocalPosition(Vector3f(frame, 0.5f, -frame));
        TransformChangeDispatch::Get()->GetAndClearChanged(scene.system, changed);
        benchmark::DoNotOptimize(changed.data());
    }
    // Looks only at the last collection, and needs GetAndClearChanged to replace the old contents
    // of the array and not add to them. A count that differs turns the result into an error.
    if (changed.size() != static_cast<size_t>(count))
        state.SkipWithError("collection missed changes");
    state.SetItemsProcessed(state.iterations() * count);
}

void ReadWorldPositions(benchmark::State& state, bool wide)
{
    const int count = static_cast<int>(state.range(0));
    Scene& scene = GetScene(count, wide);
    // Set before the timing, so the loop only reads. With identity rotation and scale, the eighth
    // level of a chain ends up at (8, 16, 24).
    for (Transform* t : scene.transforms)
        t->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    for (auto _ : state)
    {
        Vector3f sum(0, 0, 0);
        for (Transform* t : scene.transforms)
            sum += t->GetPosition();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_WideSetAndCollect(benchmark::State& state)
{
    SetAllAndCollect(state, true);
}
void BM_DeepSetAndCollect(benchmark::State& state)
{
    SetAllAndCollect(state, false);
}
void BM_WideWorldPositions(benchmark::State& state)
{
    ReadWorldPositions(state, true);
}
void BM_DeepWorldPositions(benchmark::State& state)
{
    ReadWorldPositions(state, false);
}

// What a system without change tracking would do: write every position and list what changed.
void BM_PlainArraySetAndCollect(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<Vector3f> positions(count, Vector3f(0, 0, 0));
    std::vector<uint32_t> changed;
    // clear() keeps the capacity, so with this reserve the timed loop never allocates.
    changed.reserve(count);
    float frame = 0;
    for (auto _ : state)
    {
        frame += 1.0f;
        changed.clear();
        const Vector3f value(frame, 0.5f, -frame);
        for (int i = 0; i < count; ++i)
        {
            // Always true here, since the array starts at zero and the value differs in every
            // iteration. It stands for the comparison a change check has to pay for.
            if (!(positions[i] == value))
            {
                positions[i] = value;
                changed.push_back(static_cast<uint32_t>(i));
            }
        }
        benchmark::DoNotOptimize(changed.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The least the engine path can do: reach each transform's storage through the transform, as a setter
// must, write the position and list the node. Against the plain array this is the cost of objects
// spread in memory; against the engine path, the cost of the change tracking.
void StoreThroughTransforms(benchmark::State& state, bool wide)
{
    const int count = static_cast<int>(state.range(0));
    Scene& scene = GetScene(count, wide);
    std::vector<TransformRef> changed;
    changed.reserve(count);
    float frame = 0;
    for (auto _ : state)
    {
        frame += 1.0f;
        changed.clear();
        const Vector4f value(frame, 0.5f, -frame, 0.0f);
        for (Transform* t : scene.transforms)
        {
            TransformHierarchy* h = t->GetHierarchy();
            const uint32_t node = t->GetNodeIndex();
            // Writes straight into the hierarchy's storage, past SetLocalPosition, so the change
            // system is not told of it.
            Vector4f& stored = h->localTRS[node].t;
            // w takes no part in the comparison, but the assignment below sets it to 0.
            if (stored.x != value.x || stored.y != value.y || stored.z != value.z)
            {
                stored = value;
                changed.push_back(TransformRef{h, node});
            }
        }
        benchmark::DoNotOptimize(changed.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
void BM_WideStoreFloor(benchmark::State& state)
{
    StoreThroughTransforms(state, true);
}
void BM_DeepStoreFloor(benchmark::State& state)
{
    StoreThroughTransforms(state, false);
}

// Gives the sizes 1000, 10000 and 100000. PrintGrowth has these as its columns, and ReportRuns
// counts on the microsecond unit, so all three must change together.
#define TRANSFORM_SIZES RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_WideSetAndCollect)->TRANSFORM_SIZES;
BENCHMARK(BM_DeepSetAndCollect)->TRANSFORM_SIZES;
BENCHMARK(BM_WideWorldPositions)->TRANSFORM_SIZES;
BENCHMARK(BM_DeepWorldPositions)->TRANSFORM_SIZES;
BENCHMARK(BM_PlainArraySetAndCollect)->TRANSFORM_SIZES;
BENCHMARK(BM_WideStoreFloor)->TRANSFORM_SIZES;
BENCHMARK(BM_DeepStoreFloor)->TRANSFORM_SIZES;

// Remembers time per transform (the size is the last part of the name) to print the growth.
class GrowthReporter : public RatioReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            std::string name;
            // Filters the runs and fills in the name that is taken apart below.
            if (!StandsForItsBenchmark(run, name))
                continue;
            const size_t slash = name.rfind('/');
            if (slash == std::string::npos)
                continue;
            // "BM_DeepStoreFloor/10000" splits into the benchmark's name and a count of 10000. The
            // part after the last slash must be a number, or std::stod throws.
            const double count = std::stod(name.substr(slash + 1));
            // The adjusted time is in the run's own unit, microseconds here, and the factor of
            // 1000 makes it nanoseconds: 50 us for 1000 transforms is 50 ns each.
            m_PerTransform[name.substr(0, slash)][static_cast<int>(count)] =
                run.GetAdjustedRealTime() * 1000.0 / count;
        }
        // The base class still needs the runs, as PrintRatios works from what it has gathered.
        RatioReporter::ReportRuns(runs);
    }
    void PrintGrowth() const
    {
        std::printf("\n%-28s %12s %12s %12s %14s\n", "ns per transform", "1000", "10000", "100000",
                    "100000 / 1000");
        for (const auto& entry : m_PerTransform)
        {
            const std::map<int, double>& sizes = entry.second;
            // A size that did not run, for instance because of a filter, reads as 0. The growth
            // column then shows 0 too and does not divide by zero.
            auto at = [&sizes](int n)
            {
                const auto it = sizes.find(n);
                return it != sizes.end() ? it->second : 0.0;
            };
            std::printf("%-28s %12.2f %12.2f %12.2f %14.2f\n", entry.first.c_str(), at(1000), at(10000), at(100000),
                        at(1000) > 0 ? at(100000) / at(1000) : 0.0);
        }
    }

private:
    std::map<std::string, std::map<int, double>> m_PerTransform;
};
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    StartBenchmarkMessages(registry);
    CreateJobSystemQueue();

    benchmark::Initialize(&argc, argv);
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_WideSetAndCollect/10000", "BM_PlainArraySetAndCollect/10000"},
                          {"BM_DeepSetAndCollect/10000", "BM_PlainArraySetAndCollect/10000"},
                          {"BM_WideSetAndCollect/100000", "BM_PlainArraySetAndCollect/100000"},
                          {"BM_DeepSetAndCollect/100000", "BM_PlainArraySetAndCollect/100000"},
                          {"BM_WideSetAndCollect/100000", "BM_WideStoreFloor/100000"},
                          {"BM_DeepSetAndCollect/100000", "BM_DeepStoreFloor/100000"},
                          {"BM_WideStoreFloor/100000", "BM_PlainArraySetAndCollect/100000"},
                          {"BM_DeepStoreFloor/100000", "BM_PlainArraySetAndCollect/100000"}});
    reporter.PrintGrowth();
    benchmark::Shutdown();
    // The scenes sit in a function's static map, which would otherwise live until the process
    // exits. Their destructors use the change dispatch and destroy transforms, so they run here,
    // before the job queue goes.
    Scenes().clear();
    DestroyJobSystemQueue();
    return 0;
}
