/*
 * Times two pairs of operations at the boundary between native code and scripts, and prints each
 * pair as a ratio. The call benchmarks create their own CallProbe and find Combine by name and
 * argument count. The wrapper benchmarks share one engine object through s_Asset, which main
 * creates and binds to a CallProbe before any benchmark runs. That binding needs the runtime,
 * brenic and the handle hooks to be set up first, in that order.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/SceneGraph/Objects/Object.h"

// The bridge's per-call paths against what they wrap: a ManagedCall of a method taking (int, float,
// object) against ScriptingInvokeMethod with a hand-built argument array, and the wrapper of a bound
// engine object against reading the pointer its handle keeps.

namespace
{
const brenic::ImageRecord kBenchmarkImage = {"ManagedCallBenchmark.dll"};

// Serves twice: as the target of the timed calls, and as the wrapper class that main binds to the
// asset.
class CallProbe : public System::Object
{
    PLIMO_CLASS(CallProbe, System::Object)
public:
    int32_t Combine(int32_t number, float fraction, brenic::Ref<System::Object> other)
    {
        // The benchmarks pass 2.5 and a non-null object, so the fraction truncates to 2 and the
        // object adds 1: a number of 1 returns 4.
        return number + static_cast<int32_t>(fraction) + (other ? 1 : 0);
    }
    void* m_CachedPtr; // at 16, as engine wrappers have it
};

class BenchmarkAsset : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(BenchmarkAsset, EditorExtension)
public:
    BenchmarkAsset(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};
} // namespace

PLIMO_DESCRIBE(CallProbe, kBenchmarkImage, "Benchmarks", "CallProbe")
{
    d.Field("m_CachedPtr", &CallProbe::m_CachedPtr);
    // CombineMethod looks the method up by this string with 3 parameters, so name and signature
    // must change together with it.
    d.Method("Combine", &CallProbe::Combine);
}
PLIMO_REGISTER_CLASS(BenchmarkAsset, 900290);

namespace
{
ScriptingMethodPtr CombineMethod()
{
    return ScriptingClassFindMethod(brenic::ClassOf<CallProbe>(), "Combine", 3);
}

void ManagedCallInvoke(benchmark::State& state)
{
    ScriptingObjectPtr probe = ScriptingObjectNew(brenic::ClassOf<CallProbe>());
    const ScriptingMethodPtr method = CombineMethod();
    ScriptingObjectPtr exception = nullptr;
    int32_t number = 0;
    for (auto _ : state)
    {
        // Built anew each round, so the measured cost covers setting up the call and adding its
        // arguments as well as the invocation. They are added in Combine's parameter order.
        ManagedCall call(probe, method);
        call.AddInt(++number);
        call.AddFloat(2.5f);
        call.AddObject(probe);
        benchmark::DoNotOptimize(call.Invoke(&exception));
    }
}
BENCHMARK(ManagedCallInvoke);

void InvokeWithArgumentArray(benchmark::State& state)
{
    ScriptingObjectPtr probe = ScriptingObjectNew(brenic::ClassOf<CallProbe>());
    const ScriptingMethodPtr method = CombineMethod();
    ScriptingObjectPtr exception = nullptr;
    int32_t number = 0;
    for (auto _ : state)
    {
        ++number;
        float fraction = 2.5f;
        // Values are passed by address and the object as its own pointer, so number and fraction
        // must outlive the call.
        void* arguments[] = {&number, &fraction, probe};
        benchmark::DoNotOptimize(ScriptingInvokeMethod(method, probe, arguments, &exception));
    }
}
BENCHMARK(InvokeWithArgumentArray);

// Read through a volatile each time, so neither path is hoisted out of the loop.
Object* volatile s_Asset = nullptr;

void GetWrapperOfBoundObject(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Scripting::GetOrCreateScriptingWrapper(s_Asset));
}
BENCHMARK(GetWrapperOfBoundObject);

void ReadKeptPointer(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Asset->GetManagedObjectHandle().object);
}
BENCHMARK(ReadKeptPointer);
} // namespace

int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    brenic::Initialize();
    SetScriptingHandleHooks(MakeBrenicScriptingHandleHooks());
    Object* asset = Object::CreateObjectOfType(BenchmarkAsset::GetClassTypeRecord(), 0, kMemBaseObject);
    // Binds the wrapper before the benchmarks start, so the timed look-up finds an existing one.
    Scripting::NewScriptingObjectForNative(brenic::ClassOf<CallProbe>(), asset);
    s_Asset = asset;

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({
        {"ManagedCallInvoke", "InvokeWithArgumentArray"},
        {"GetWrapperOfBoundObject", "ReadKeptPointer"},
    });
    // Only after the last run, since s_Asset still points at the object.
    Object::DestroyAndFree(asset);
    return 0;
}
