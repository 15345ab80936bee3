#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Mono/Bindings/InternalCallRegistration.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

// Internal calls as managed code makes them, through the slot its call site resolved once, beside the
// engine operation each one wraps called directly. A binding should cost little more than the call.
namespace
{
Transform* s_Transform = nullptr;
ScriptingObjectPtr s_TransformWrapper = nullptr;

void BM_TransformPositionBinding(benchmark::State& state)
{
    Vector3f position;
    for (auto _ : state)
    {
        PLIMO_ICALL("PlimoEngine.Transform::INTERNAL_get_position(PlimoEngine.Vector3&)",
                    void (*)(System::Object*, Vector3f*))
        (s_TransformWrapper, &position);
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_TransformPositionBinding);

void BM_TransformGetPositionDirect(benchmark::State& state)
{
    Transform* transform = s_Transform;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(transform);
        Vector3f position = transform->GetPosition();
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(BM_TransformGetPositionDirect);

void BM_RandomValueBinding(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PLIMO_ICALL("PlimoEngine.Random::get_value()", float (*)())());
}
BENCHMARK(BM_RandomValueBinding);

void BM_RandomDrawDirect(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetGlobalRandom().NextFloat01());
}
BENCHMARK(BM_RandomDrawDirect);

} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);
    RegisterCoreInternalCalls();
    brenic::Initialize();
    SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
    ScriptingManager manager(kMemManager);
    const ScriptingImagePtr images[] = {brenic::FindImage("PlimoEngine.dll")};
    SetScriptingManager(&manager);
    manager.SetAssemblyImages(images, 1);
    manager.BuildEngineTypeTables();
    FillCoreScriptingClasses();

    s_Transform = static_cast<Transform*>(
        Object::CreateObjectOfType(Transform::GetClassTypeRecord(), 0, kMemBaseObject));
    s_Transform->ResetDefaults();
    s_Transform->PostLoad(kPostLoadDefault);
    s_Transform->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    s_TransformWrapper = Scripting::GetOrCreateScriptingWrapper(s_Transform);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_TransformPositionBinding", "BM_TransformGetPositionDirect"},
                          {"BM_RandomValueBinding", "BM_RandomDrawDirect"}});
    SetScriptingManager(nullptr);
    registry.CallClassCleanups();
    benchmark::Shutdown();
    return 0;
}
