/*
 * Writes 50,000 small linked objects into one file in a temporary folder, then times two ways of
 * loading it back. main starts the runtime and calls WriteFile, which leaves the locations in
 * g_Folder and g_Path for the steps after it. Both benchmarks use LoadFileOperation: one queues it
 * and pumps frames until it is done, the other calls its Perform directly and lets the persistent
 * manager finish everything pending. Each iteration destroys its objects while the clock is
 * paused, so the next one starts without them.
 */
#include "Benchmarks/BenchmarkEngineStart.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Serialization/Preload/PreloadManagerOperation.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>

// A large generated file loaded through the preload manager: the loading thread reads it, the main
// thread takes the objects over frame by frame within the integration budget. Reported per frame: how
// long the main thread was blocked (mean and worst), against loading the same file on the main thread
// in one go.

namespace
{
// The object stored in the file: an integer, a vector, a string and a reference to another object,
// so that loading has to deal with each of these kinds of field.
class PreloadBenchAsset : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(PreloadBenchAsset, EditorExtension)
public:
    PreloadBenchAsset(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Layer);
        TRANSFER(m_Position);
        TRANSFER(m_Name);
        TRANSFER(m_Other);
    }
    int32_t m_Layer = 0;
    Vector3f m_Position{0, 0, 0};
    core::string m_Name;
    PPtr<Object> m_Other;
};
} // namespace

PLIMO_REGISTER_CLASS(PreloadBenchAsset, 31401);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(PreloadBenchAsset)

namespace
{
constexpr int kObjects = 50000;
std::string g_Folder;
std::string g_Path;

uint64_t NowNs()
{
    // A steady clock does not jump when the system time is changed, so the differences and
    // deadlines taken from it hold.
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void WriteFile()
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/plimo-preloadbench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        std::abort();
    g_Folder = folder;
    g_Path = g_Folder + "/level0";
    SerializedFileWriter writer;
    // A single object is filled in again for each entry. It is destroyed before WriteToFile runs,
    // so the loop depends on AddObject having taken the values by the time it returns.
    PreloadBenchAsset* asset = static_cast<PreloadBenchAsset*>(
        Object::CreateObjectOfType(PreloadBenchAsset::GetClassTypeRecord(), 0, kMemBaseObject));
    asset->m_Name = "a generated object";
    for (int i = 1; i <= kObjects; ++i)
    {
        asset->m_Layer = i;
        asset->m_Position = Vector3f(float(i), 2, 3);
        // Links the objects in a ring: the made-up instance ID of entry i stands for the next
        // entry's identifier. Entry 1 uses -1002 for object 2, and entry 50,000 uses -101000 for
        // object 1, as 50000 % 50000 + 1 is 1. The mapping is made before AddObject writes the
        // reference that uses it.
        writer.MapInstanceID(-1000 - 2 * i, 0, i % kObjects + 1);
        asset->m_Other = PPtr<Object>(-1000 - 2 * i);
        writer.AddObject(i, *asset);
    }
    Object::DestroyAndFree(asset);
    writer.WriteToFile(core::string(g_Path.c_str()));
}

// Loads the file whole with new instance IDs on the loading thread; hands the objects over in class
// order within each frame's budget.
class LoadFileOperation : public PreloadManagerOperation
{
public:
    explicit LoadFileOperation(dynamic_array<int32_t>& loaded)
        : PreloadManagerOperation(kMemSceneLoad), m_Loaded(loaded), m_Pending(kMemSceneLoad)
    {
    }
    // Touches no result list of the caller: it leaves the IDs to hand over in m_Pending, which
    // IntegrateTimeSliced reads once the state is kPerformed.
    void Perform() override
    {
        PersistentManager& manager = GetPersistentManager();
        dynamic_array<int64_t> locals(kMemTempAlloc);
        manager.ListLoadableObjects(core::string(g_Path.c_str()), locals);
        dynamic_array<int32_t> ids(kMemTempAlloc);
        // One zeroed slot for each local identifier, as both arrays are passed to LoadWholeFile
        // with a single count.
        ids.resize_initialized(locals.size(), 0);
        LoadProgress progress;
        progress.total = static_cast<float>(locals.size());
        manager.LoadWholeFile(core::string(g_Path.c_str()), locals.data(), ids.data(),
                              static_cast<int>(ids.size()), true, progress);
        manager.ListPendingInstanceIDs(m_Pending);
    }
    // Returns true once every pending ID has been visited, and false to be called again. m_Next
    // survives between calls, so a later frame resumes where the last one stopped.
    bool IntegrateTimeSliced(int budgetMs) override
    {
        if (GetState() != kPerformed)
            return false;
        PersistentManager& manager = GetPersistentManager();
        // Milliseconds to nanoseconds: a budget of 4 gives a deadline 4,000,000 ns from now.
        const uint64_t deadline = NowNs() + static_cast<uint64_t>(budgetMs) * 1000000u;
        while (m_Next < m_Pending.size())
        {
            manager.GetPendingObjectsMutex().Lock();
            // An ID that yields no object is passed over, not retried; the benchmark's count of
            // loaded objects then comes out short.
            if (manager.TakeFinishedObject(m_Pending[m_Next]) != nullptr)
                m_Loaded.push_back(m_Pending[m_Next]);
            ++m_Next;
            // The clock is read only after every 64th object, which keeps its cost small. A slice
            // can therefore run past its deadline by the rest of a group of 64.
            if ((m_Next & 63) == 0 && NowNs() >= deadline)
                return false;
        }
        return true;
    }
    // Nothing is left to do here, as IntegrateTimeSliced hands over all the objects.
    void IntegrateMainThread() override {}

private:
    // Belongs to the caller and has to outlive the operation.
    dynamic_array<int32_t>& m_Loaded;
    dynamic_array<int32_t> m_Pending;
    size_t m_Next = 0;
};

void DestroyLoaded(dynamic_array<int32_t>& loaded)
{
    // IDs whose object no longer exists are skipped. The list is emptied afterwards, so the next
    // iteration's count starts from zero.
    for (int32_t id : loaded)
        if (Object* object = Object::FindInstanceIDInMap(id))
            Object::DestroyAndFree(object);
    loaded.clear();
}

void LoadThroughPreloadManager(benchmark::State& state)
{
    dynamic_array<int32_t> loaded(kMemTempAlloc);
    double blockedTotalMs = 0;
    double blockedWorstMs = 0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        // The manager is built and destroyed within each iteration, outside the paused stretch, so
        // the real time includes both.
        PreloadManager manager;
        LoadFileOperation* operation = PLIMO_NEW(LoadFileOperation, kMemSceneLoad)(loaded);
        manager.AddToQueue(operation);
        while (!operation->IsDone())
        {
            const uint64_t start = NowNs();
            manager.UpdateForFrame();
            // Covers UpdateForFrame alone, not the sleep that follows. A call of 4 ms leaves 12.6
            // ms to sleep; one of 20 ms is clamped to no sleep at all.
            const double blockedMs = static_cast<double>(NowNs() - start) * 1e-6;
            blockedTotalMs += blockedMs;
            blockedWorstMs = std::max(blockedWorstMs, blockedMs);
            ++frames;
            // The rest of a 60 Hz frame, while the loading thread works.
            usleep(static_cast<useconds_t>(std::max(0.0, 16.6 - blockedMs) * 1000));
        }
        operation->Release();
        state.PauseTiming();
        if (loaded.size() != static_cast<size_t>(kObjects))
            state.SkipWithError("not every object was handed over");
        DestroyLoaded(loaded);
        state.ResumeTiming();
    }
    // frames adds up over all iterations, and kAvgIterations divides it by their number. The worst
    // time below is the maximum over the whole run.
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["blocked_ms_per_frame"] = frames > 0 ? blockedTotalMs / static_cast<double>(frames) : 0;
    state.counters["worst_blocked_ms"] = blockedWorstMs;
}

void LoadOnMainThreadAtOnce(benchmark::State& state)
{
    dynamic_array<int32_t> loaded(kMemTempAlloc);
    double blockedTotalMs = 0;
    for (auto _ : state)
    {
        const uint64_t start = NowNs();
        // Lives on the stack and is never queued, so Perform runs on this thread and
        // IntegrateTimeSliced is not called.
        LoadFileOperation operation(loaded);
        operation.Perform();
        // Everything pending is handed over in one step, as a synchronous load would.
        GetPersistentManager().PostLoadAllPending();
        blockedTotalMs += static_cast<double>(NowNs() - start) * 1e-6;
        state.PauseTiming();
        // The operation's list stays empty on this path, so the objects to destroy are found by
        // their type.
        dynamic_array<int32_t> all(kMemTempAlloc);
        Object::FindInstanceIDsOfType(PreloadBenchAsset::GetClassTypeRecord(), all);
        DestroyLoaded(all);
        state.ResumeTiming();
    }
    // An iteration counts as one frame here, since the whole load blocks the thread in one piece.
    state.counters["blocked_ms_per_frame"] = blockedTotalMs / static_cast<double>(state.iterations());
}
} // namespace

// Real time is used because the loading thread's work and the sleeps would not show in the main
// thread's CPU time. The iteration count and the real-time setting become part of the reported
// names, which the pair given to PrintRatios in main has to match.
BENCHMARK(LoadThroughPreloadManager)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(LoadOnMainThreadAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    StartBenchmarkRuntime(argc, argv, BenchmarkClasses::kStatic);
    // A file system that already exists is used as it is, and only one created here is destroyed
    // at the end.
    const bool ownFileSystem = GetFileSystem() == nullptr;
    if (ownFileSystem)
        CreateFileSystem();
    CreatePersistentManager();
    // Has to come before the folder list is built, because it sets g_Folder.
    WriteFile();
    dynamic_array<core::string> trusted(kMemTempAlloc);
    trusted.push_back(core::string(g_Folder.c_str()));
    GetPersistentManager().SetTrustedFolders(trusted);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"LoadThroughPreloadManager/iterations:3/real_time",
                           "LoadOnMainThreadAtOnce/iterations:3/real_time"}});
    benchmark::Shutdown();

    DestroyPersistentManager();
    if (ownFileSystem)
        DestroyFileSystem();
    // The file goes first, as rmdir removes only an empty folder.
    unlink(g_Path.c_str());
    rmdir(g_Folder.c_str());
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return 0;
}
