#include "Benchmarks/BenchmarkRatios.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"

// The managed interface's hot paths against what they stand for: an interface method forwarding to a
// resolved internal call against calling the native function itself, the engine-object truth test
// against a raw pointer test, and GetInstanceID against reading an int field.

namespace
{
float s_DeltaTime = 0.02f;

__attribute__((noinline)) float NativeDeltaTime()
{
    benchmark::ClobberMemory();
    return s_DeltaTime;
}

int32_t NativeInstanceIDOffset()
{
    return 8;
}

struct NativeStandIn
{
    void* dispatch;
    int32_t instanceID;
};

NativeStandIn s_Native = {nullptr, 1234};
brenic::Ref<PlimoEngine::Object> s_Handle;
void* volatile s_RawPointer = &s_Native;

void InternalCallThroughInterface(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PlimoEngine::Time::get_deltaTime());
}
BENCHMARK(InternalCallThroughInterface);

void DirectNativeCall(benchmark::State& state)
{
    float (*volatile function)() = &NativeDeltaTime; // an indirect call, as the slot makes
    for (auto _ : state)
        benchmark::DoNotOptimize(function());
}
BENCHMARK(DirectNativeCall);

void EngineObjectTruthTest(benchmark::State& state)
{
    for (auto _ : state)
    {
        brenic::Ref<PlimoEngine::Object> handle = s_Handle;
        benchmark::DoNotOptimize(handle);
        benchmark::DoNotOptimize(PlimoEngine::Object::op_Implicit(handle));
    }
}
BENCHMARK(EngineObjectTruthTest);

void RawPointerTest(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* pointer = s_RawPointer;
        benchmark::DoNotOptimize(pointer);
        benchmark::DoNotOptimize(pointer != nullptr);
    }
}
BENCHMARK(RawPointerTest);

void GetInstanceID(benchmark::State& state)
{
    for (auto _ : state)
    {
        brenic::Ref<PlimoEngine::Object> handle = s_Handle;
        benchmark::DoNotOptimize(handle);
        benchmark::DoNotOptimize(handle->GetInstanceID());
    }
}
BENCHMARK(GetInstanceID);

void ReadIntField(benchmark::State& state)
{
    for (auto _ : state)
    {
        NativeStandIn* native = static_cast<NativeStandIn*>(s_RawPointer);
        benchmark::DoNotOptimize(native);
        benchmark::DoNotOptimize(native->instanceID);
    }
}
BENCHMARK(ReadIntField);
} // namespace

int main(int argc, char** argv)
{
    brenic::Initialize();
    brenic::AddInternalCall("PlimoEngine.Time::get_deltaTime", &NativeDeltaTime);
    brenic::AddInternalCall("PlimoEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject",
                            &NativeInstanceIDOffset);
    s_Handle = brenic::Ref<PlimoEngine::Object>::FromObject(
        brenic::NewObject(brenic::ClassOf<PlimoEngine::Object>()));
    s_Handle->m_NativeObject = &s_Native;
    // A root for the collector: the handle is kept in a plain static.
    const uint32_t keep = brenic::NewStrongHandle(s_Handle.GetObject());

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({
        {"InternalCallThroughInterface", "DirectNativeCall"},
        {"EngineObjectTruthTest", "RawPointerTest"},
        {"GetInstanceID", "ReadIntField"},
    });
    brenic::FreeHandle(keep);
    return 0;
}
