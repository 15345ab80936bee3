#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/UTF8.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"

#include <cstdlib>
#include <cstring>
#include <string>

// The managed runtime's hot paths against what they stand in for: a 32-byte managed allocation against
// malloc + memset + free, invoking an empty method through the runtime against a direct virtual call,
// and converting a managed string to the engine's string against the bare UTF-16 to UTF-8 conversion.

namespace
{
const brenic::ImageRecord kBenchmarkImage = {"BrenicBenchmark.dll"};

class Probe : public System::Object
{
    PLIMO_CLASS(Probe, System::Object)
public:
    virtual void Nothing() { benchmark::ClobberMemory(); }
    int64_t a;
    int64_t b;
};
static_assert(sizeof(Probe) == 32);

// The same call as the runtime makes it, through a base pointer the compiler cannot see through.
struct Base
{
    virtual ~Base() = default;
    virtual void Nothing() = 0;
};
struct Derived : Base
{
    __attribute__((noinline)) void Nothing() override { benchmark::ClobberMemory(); }
};
} // namespace

PLIMO_DESCRIBE(Probe, kBenchmarkImage, "Benchmarks", "Probe")
{
    d.Field("a", &Probe::a);
    d.Field("b", &Probe::b);
    d.Method("Nothing", &Probe::Nothing);
}

namespace
{
void ManagedAllocate32(benchmark::State& state)
{
    brenic::ClassRecord* klass = brenic::ClassOf<Probe>();
    for (auto _ : state)
        benchmark::DoNotOptimize(brenic::NewObject(klass));
}
BENCHMARK(ManagedAllocate32);

void MallocMemsetFree32(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* p = std::malloc(32);
        std::memset(p, 0, 32);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(MallocMemsetFree32);

void InvokeEmptyMethod(benchmark::State& state)
{
    System::Object* probe = brenic::NewObject(brenic::ClassOf<Probe>());
    const brenic::MethodRecord* method = brenic::FindMethod(brenic::ClassOf<Probe>(), "Nothing", 0);
    System::Object* exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(brenic::InvokeMethod(method, probe, nullptr, &exception));
}
BENCHMARK(InvokeEmptyMethod);

// Read through a volatile each time, so the call stays a real indirect call.
Base* volatile s_VirtualTarget = nullptr;

void DirectVirtualCall(benchmark::State& state)
{
    Derived derived;
    s_VirtualTarget = &derived;
    for (auto _ : state)
    {
        s_VirtualTarget->Nothing();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DirectVirtualCall);

std::u16string Sample(int64_t units)
{
    std::u16string text;
    for (int64_t i = 0; i < units; ++i)
        text += static_cast<char16_t>(i % 7 == 0 ? u'\u00e9' : u'a' + i % 26);
    return text;
}

void ScriptingStringToCppConvert(benchmark::State& state)
{
    const std::u16string text = Sample(state.range(0));
    ScriptingStringPtr string =
        brenic::NewStringUTF16(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int32_t>(text.size()));
    for (auto _ : state)
    {
        core::string converted = ScriptingStringToCpp(string);
        benchmark::DoNotOptimize(converted.c_str());
    }
}
BENCHMARK(ScriptingStringToCppConvert)->Arg(32)->Arg(2048);

void UTF16ToUTF8Convert(benchmark::State& state)
{
    const std::u16string text = Sample(state.range(0));
    std::string output(text.size() * 4, '\0');
    for (auto _ : state)
    {
        size_t bytes = 0;
        UTF16ToUTF8(reinterpret_cast<const UTF16*>(text.data()), text.size(), output.data(), &bytes);
        benchmark::DoNotOptimize(output.data());
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(UTF16ToUTF8Convert)->Arg(32)->Arg(2048);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemoryManager();
    brenic::Initialize();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({
        {"ManagedAllocate32", "MallocMemsetFree32"},
        {"InvokeEmptyMethod", "DirectVirtualCall"},
        {"ScriptingStringToCppConvert/32", "UTF16ToUTF8Convert/32"},
        {"ScriptingStringToCppConvert/2048", "UTF16ToUTF8Convert/2048"},
    });
    return 0;
}
