/*
 * Times axis lookup by name on an InputManager against a std::unordered_map filled from the same
 * axes, and times one input frame by itself. Each benchmark creates its own manager and destroys
 * it again, so no input state passes from one to the next. main starts the runtime and messages
 * before running them, then prints the two lookups as a ratio.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Registration/EngineRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <string>
#include <unordered_map>

namespace
{
// Both lookup benchmarks cycle through these seven names in the same order, so each side answers
// the same mix of queries.
const char* const kQueriedNames[] = {"Horizontal", "Vertical", "Fire1",  "Jump",
                                     "Mouse X",    "Cancel",   "Missing"};

// The caller owns the result and ends it with Object::DestroyAndFree.
InputManager* MakeInputManager()
{
    return static_cast<InputManager*>(
        Object::CreateObjectOfType(InputManager::GetClassTypeRecord(), 0, kMemBaseObject));
}

// One frame of the default axes: joystick merge and every axis evaluated.
void BM_ProcessInput(benchmark::State& state)
{
    InputManager* input = MakeInputManager();
    // Key and joystick state are set once, outside the timed loop.
    input->SetKeyState(275, true);
    input->SetJoystickAxis(2, 0, 0.5f);
    for (auto _ : state)
    {
        input->ProcessInput(0.016f);
        input->EndFrame();
        benchmark::DoNotOptimize(input->GetAxes()[0].value);
    }
    Object::DestroyAndFree(input);
}
BENCHMARK(BM_ProcessInput);

// The script's axis query: hash once, compare stored hashes, bytes only on a hash match.
void BM_GetAxisByName(benchmark::State& state)
{
    InputManager* input = MakeInputManager();
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(input->GetAxis(kQueriedNames[i]));
        i = (i + 1) % (sizeof(kQueriedNames) / sizeof(kQueriedNames[0]));
    }
    Object::DestroyAndFree(input);
}
BENCHMARK(BM_GetAxisByName);

// Baseline: the greatest-magnitude value per name kept in a standard hash map of strings.
void BM_UnorderedMapLookup(benchmark::State& state)
{
    std::unordered_map<std::string, float> values;
    InputManager* input = MakeInputManager();
    for (const InputAxis& axis : input->GetAxes())
        values[axis.GetName().c_str()] = axis.value;
    // The map holds its own copies of names and values, so the manager can go before timing
    // starts.
    Object::DestroyAndFree(input);
    size_t i = 0;
    for (auto _ : state)
    {
        // find takes a std::string, so building that key from the C string is part of the measured
        // cost.
        const auto it = values.find(kQueriedNames[i]);
        benchmark::DoNotOptimize(it != values.end() ? it->second : 0.0f);
        i = (i + 1) % (sizeof(kQueriedNames) / sizeof(kQueriedNames[0]));
    }
}
BENCHMARK(BM_UnorderedMapLookup);
} // namespace

int main(int argc, char** argv)
{
    TypeRegistry& registry = StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kEngine);
    StartBenchmarkMessages(registry);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_GetAxisByName", "BM_UnorderedMapLookup"}});
    benchmark::Shutdown();
    return 0;
}
