/*
 * Times frames of a player that is started once and then shared by the frame benchmarks, with a
 * bare walk over the callback table as the floor. Memory and platform setup happen in main, while
 * the rest of the start-up waits for the first frame benchmark. Benchmarks that change shared
 * state, by adding objects or replacing callbacks, undo it before they return.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Classes/Startup/PlayerServices.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <benchmark/benchmark.h>

#include <vector>

// The cost of one frame of the headless player: the platform frame step over the installed stages on
// the null device, with an empty world and with 10,000 game objects loaded.

namespace
{
bool s_Started = false;

// The library may call a benchmark function several times while choosing an iteration count, and
// three benchmarks call this. The flag keeps the start-up to a single run per process.
void StartPlayerOnce()
{
    if (s_Started)
        return;
    s_Started = true;
    InstallPlayerServices(PLIMO_SAMPLE_BUNDLE);
    PlatformInitApplication(PLIMO_SAMPLE_BUNDLE);
    PlatformInitGraphics(false);
    PlatformLoadFirstScene();
}

void BM_EmptyHeadlessFrame(benchmark::State& state)
{
    StartPlayerOnce();
    for (auto _ : state)
        PlatformFrameStep(true);
}
BENCHMARK(BM_EmptyHeadlessFrame);

void BM_RenderedFrameOnNullDevice(benchmark::State& state)
{
    StartPlayerOnce();
    for (auto _ : state)
        PlatformFrameStep(false);
}
BENCHMARK(BM_RenderedFrameOnNullDevice);

void BM_HeadlessFrameWith10000GameObjects(benchmark::State& state)
{
    StartPlayerOnce();
    std::vector<GameObject*> objects;
    objects.reserve(10000);
    for (int i = 0; i < 10000; ++i)
        objects.push_back(NewGameObjectWithComponents("Unit", "Transform", nullptr));
    for (auto _ : state)
        PlatformFrameStep(true);
    // Without this, a second call of the function would time 20,000 objects, and later benchmarks
    // would no longer see the original world.
    for (GameObject* gameObject : objects)
        DestroyObjectImmediateChecked(gameObject, true);
}
BENCHMARK(BM_HeadlessFrameWith10000GameObjects);

// Baseline: the bare walk of the 126 slots with one trivial stage in each.
void Nothing()
{
    // Gives the empty stage an effect the compiler must respect, so the calls are not removed.
    benchmark::ClobberMemory();
}
void BM_BaselineSlotWalk(benchmark::State& state)
{
    // The table is the one the player's frames run from, so its entries are saved here and put
    // back after timing.
    PlayerLoopCallback saved[kPlayerLoopSlotCount];
    for (int i = 0; i < kPlayerLoopSlotCount; ++i)
    {
        saved[i] = PlayerLoopCallbacks[i];
        PlayerLoopCallbacks[i] = &Nothing;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kPlayerLoopSlotCount; ++i)
        {
            if (PlayerLoopCallback callback = PlayerLoopCallbacks[i])
                callback();
        }
    }
    for (int i = 0; i < kPlayerLoopSlotCount; ++i)
        PlayerLoopCallbacks[i] = saved[i];
}
BENCHMARK(BM_BaselineSlotWalk);
} // namespace

int main(int argc, char** argv)
{
    // Runs before benchmark::Initialize, which removes the flags it recognises from argv.
    ParseCommandLine(argc, argv);
    InitializeMemoryManager();
    const char* playerArguments[] = {"plimo-player", "-batchmode"};
    PlatformPreInit(2, playerArguments);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_EmptyHeadlessFrame", "BM_BaselineSlotWalk"}});
    benchmark::Shutdown();
    return 0;
}
