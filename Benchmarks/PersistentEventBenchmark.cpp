/*
 * Times calls of the same four methods through a serialized event and through one combined
 * delegate, and also an event invocation that has to rebuild its entries first. The setup in main
 * creates the target, then the event, then the delegate, and leaves them in file-level statics
 * that the benchmark functions read. All the listener methods fold their argument into one shared
 * sum, which the benchmarks hand to DoNotOptimize. The time ratios are printed before the handles
 * holding the managed objects are freed.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Events/PlimoEventBase.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Handles.h"
#include "Platform/Brenic/Runtime.h"

#include <cstddef>

// A serialized event with four stored listeners against a combined delegate of the same four methods,
// and the one-off rebuild of its entries after loading. The managed bytes each invocation allocates
// (boxing the argument, nothing else) are reported beside the times.

extern "C" size_t GC_get_total_bytes(void);

namespace
{
const brenic::ImageRecord kEventBenchmarkImage = {"EventBenchmark.dll"};
int64_t s_Sum = 0;

class Listener : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(Listener, PlimoEngine::MonoBehaviour)
public:
    void First(int32_t value) { s_Sum += value; }
    void Second(int32_t value) { s_Sum -= value; }
    void Third(int32_t value) { s_Sum ^= value; }
    void Fourth(int32_t value) { s_Sum += value & 1; }
};

// These strings must match the names registered in the Listener description below: NewEvent stores
// them in the event, and main looks them up with FindMethod.
const char* const kMethods[] = {"First", "Second", "Third", "Fourth"};

struct NativeStandIn
{
    void* dispatch;
    int32_t instanceID;
};
NativeStandIn s_Native = {nullptr, 5};

typedef PlimoEngine::Events::PlimoEvent<int32_t> IntEvent;
typedef PlimoEngine::Events::PlimoListener<int32_t> IntListener;

brenic::Ref<Listener> s_Target;
brenic::Ref<IntEvent> s_Event;
brenic::Ref<IntListener> s_Combined;

brenic::Ref<IntEvent> NewEvent()
{
    brenic::Ref<IntEvent> event = brenic::New<IntEvent>();
    for (const char* method : kMethods)
    {
        brenic::Ref<PlimoEngine::Events::PersistentListener> listener =
            brenic::New<PlimoEngine::Events::PersistentListener>();
        // The entry holds only a target and a method name, so s_Target must be set before NewEvent
        // runs.
        listener->m_Instance = s_Target;
        listener->m_MethodName = brenic::Strings::FromUtf8(method);
        event->m_PersistentGroup->m_Entries->Add(listener);
    }
    return event;
}

// Divides the growth of the collector's running allocation total by the iteration count: 24,000
// bytes over 1,000 iterations is reported as 24. The total does not fall when garbage is
// collected, so a collection during the loop does not upset the difference.
void ReportBytes(benchmark::State& state, size_t before)
{
    state.counters["managed bytes"] = benchmark::Counter(static_cast<double>(GC_get_total_bytes() - before),
                                                         benchmark::Counter::kAvgIterations);
}

void PersistentEventInvoke(benchmark::State& state)
{
    s_Event->Invoke(0); // entries built before timing
    // Read after the warming call, so that what building the entries allocates is not charged to
    // the timed invocations.
    const size_t before = GC_get_total_bytes();
    int32_t value = 0;
    for (auto _ : state)
        s_Event->Invoke(++value);
    ReportBytes(state, before);
    benchmark::DoNotOptimize(s_Sum);
}
BENCHMARK(PersistentEventInvoke);

void CombinedDelegateInvoke(benchmark::State& state)
{
    const size_t before = GC_get_total_bytes();
    int32_t value = 0;
    for (auto _ : state)
        s_Combined->Invoke(++value);
    ReportBytes(state, before);
    benchmark::DoNotOptimize(s_Sum);
}
BENCHMARK(CombinedDelegateInvoke);

// Loading the event again drops its entries; the next invocation builds all four by reflection.
void PersistentRebuildAndInvoke(benchmark::State& state)
{
    int32_t value = 0;
    for (auto _ : state)
    {
        s_Event->OnAfterDeserialize();
        s_Event->Invoke(++value);
    }
    benchmark::DoNotOptimize(s_Sum);
}
BENCHMARK(PersistentRebuildAndInvoke);
} // namespace

PLIMO_DESCRIBE(Listener, kEventBenchmarkImage, "EventBenchmark", "Listener")
{
    d.Method("First", &Listener::First);
    d.Method("Second", &Listener::Second);
    d.Method("Third", &Listener::Third);
    d.Method("Fourth", &Listener::Fourth);
}

int main(int argc, char** argv)
{
    brenic::Initialize();
    s_Target = brenic::New<Listener>();
    s_Target->m_NativeObject = &s_Native;
    s_Event = NewEvent();
    for (const char* method : kMethods)
    {
        brenic::Ref<System::Delegate> single = System::Delegate::CreateDelegate(
            brenic::TypeObjectOf<IntListener>(), s_Target,
            brenic::NewMethodInfo(brenic::FindMethod(brenic::ClassOf<Listener>(), method, 1)));
        // The first pass combines with a null delegate, which yields the single one. Combine
        // returns its result and leaves its operands unchanged, so each result must be stored
        // back; after four passes the list runs First, Second, Third, Fourth.
        s_Combined =
            brenic::Ref<IntListener>::FromObject(System::Delegate::Combine(s_Combined, single).GetObject());
    }
    // Roots for the collector: the objects are kept in plain statics.
    const uint32_t keep[] = {brenic::NewStrongHandle(s_Target.GetObject()),
                             brenic::NewStrongHandle(s_Event.GetObject()),
                             brenic::NewStrongHandle(s_Combined.GetObject())};

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({
        {"PersistentEventInvoke", "CombinedDelegateInvoke"},
        {"PersistentRebuildAndInvoke", "PersistentEventInvoke"},
    });
    for (uint32_t handle : keep)
        brenic::FreeHandle(handle);
    return 0;
}
