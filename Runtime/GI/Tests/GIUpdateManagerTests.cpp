/*
 * Checks the GI update manager from its plain calculations, through the life of its worker
 * threads, to the commands it passes to its worker. The command tests run once with a thread group
 * and once without, chosen by a bool parameter. With threads, a submitted command may still be
 * pending, so results are read after FlushAndWait, mostly through Settle. Console lines are
 * gathered by a log handler into a list guarded by a mutex.
 */
#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Platform/Enlighten/EnlightenData.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

// The GI update manager on the engine's worker threads, and the commands the engine hands its worker:
// every command runs once, in commit order, at once without threads and by the next flush with them.

namespace
{
// Held around every access to s_Console, because a line may be logged on another thread while the
// test uses the list.
std::mutex s_ConsoleMutex;
std::vector<std::string> s_Console;

int CaptureConsole(int, const char* format, va_list args)
{
    // Longer lines are cut to 255 characters. Formatting happens before the lock is taken, so the
    // lock covers only the append.
    char line[256];
    std::vsnprintf(line, sizeof(line), format, args);
    std::lock_guard<std::mutex> lock(s_ConsoleMutex);
    s_Console.push_back(line);
    return 0;
}

// Threads of this process whose kernel name is the given one.
int CountThreadsNamed(const char* name)
{
    int count = 0;
    // If the directory cannot be opened the count is 0.
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
        {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string line;
            // getline drops the newline that ends the comm file, so the names can be compared
            // exactly. A thread that exits before its file is read fails here and is not counted.
            if (std::getline(comm, line) && line == name)
                ++count;
        }
        closedir(tasks);
    }
    return count;
}

TEST(GIWorkerThreadCount, FollowsTheTierShareOfTheProcessors)
{
    struct Case
    {
        int32_t processors;
        int32_t usage;
        int32_t expected;
    };
    // The share is rounded down, then kept between 1 and the processor count: 6 at 25% is 1.5 and
    // gives 1, 16 at 30% is 4.8 and gives 4, 4 at -20% gives 1 and 4 at 250% gives 4.
    const Case cases[] = {{1, 100, 1}, {4, 0, 1},  {4, -20, 1}, {4, 100, 4}, {4, 250, 4},
                          {6, 25, 1},  {8, 50, 4}, {3, 66, 1},  {16, 30, 4}, {2, 100, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ComputeGIWorkerThreadCount(c.processors, c.usage)) << c.processors << " x " << c.usage;
}

TEST(GIUpdateManager, PropertiesRecordHoldsTheEngineValuesAtTheKitOffsets)
{
    struct Field
    {
        size_t offset;
        uint64_t expected;
        size_t width;
    };
    for (int32_t format : {22, 4})
        for (int32_t mode : {0, 1})
        {
            // The group pointer is a made-up address, used only as a value to find again at offset
            // 40.
            Enlighten::UpdateManagerProperties properties =
                HLRTManager::MakeProperties(reinterpret_cast<Enlighten::IThreadGroup*>(0x1234), format, mode);
            unsigned char bytes[80];
            static_assert(sizeof(properties) == sizeof(bytes));
            std::memcpy(bytes, &properties, sizeof(bytes));
            // Each row is offset, expected value and width in bytes. Only offset 8 depends on the
            // format (22 gives 5, 4 gives 6) and only offset 20 on the mode.
            const Field fields[] = {{0, 0, 8},  {8, format == 22 ? 5u : 6u, 4}, {12, 0, 4}, {16, 1, 4},
                                    {20, uint64_t(mode), 4}, {24, 4, 4}, {28, 0, 4}, {32, 0, 8}, {40, 0x1234, 8},
                                    {48, 0, 8}, {56, 0, 8}, {64, ~uint64_t(0), 8}, {72, 0, 4}, {76, 0, 1},
                                    {77, 0, 1}};
            for (const Field& f : fields)
            {
                // Cleared first because a field may be 4 bytes or 1 byte wide: on a little-endian
                // machine the copy fills the low bytes and the rest must be zero for the
                // comparison.
                uint64_t value = 0;
                std::memcpy(&value, bytes + f.offset, f.width);
                EXPECT_EQ(f.expected, value) << "offset " << f.offset << " format " << format << " mode " << mode;
            }
        }
}

TEST(GIUpdateManagerThreads, WorkersRunNamedBelowNormalAndReleaseJoinsThemAll)
{
    {
        // The lock has its own scope because CaptureConsole takes the same non-recursive mutex;
        // holding it while the manager is created would block the first logged line.
        std::lock_guard<std::mutex> lock(s_ConsoleMutex);
        s_Console.clear();
    }
    SetConsoleLogHandler(&CaptureConsole);
    // Workers are counted relative to this number, so threads of the same name that already exist
    // do not matter. The name has 15 characters, the longest a Linux thread name can be, so the
    // kernel does not shorten it.
    const int before = CountThreadsNamed("EnlightenWorker");
    HLRTManager* manager = HLRTManager::Create(3, 22, 1);
    ASSERT_NE(nullptr, manager);
    auto* group = static_cast<HLRTThreadGroup*>(manager->GetProperties().m_ThreadGroup);
    ASSERT_EQ(3, group->GetNumThreads());
    manager->Update();
    manager->FlushAndWait();
    for (Thread* thread : group->GetThreads())
    {
        ASSERT_NE(nullptr, thread);
        EXPECT_STREQ("EnlightenWorker", thread->GetName());
    }
    EXPECT_EQ(before + 3, CountThreadsNamed("EnlightenWorker"));
    // Destroy has to join the threads, not just signal them: one that is still winding down would
    // still be listed under /proc and counted below.
    HLRTManager::Destroy(manager);
    EXPECT_EQ(before, CountThreadsNamed("EnlightenWorker")) << "a worker outlived the release";
    SetConsoleLogHandler(nullptr);

    std::lock_guard<std::mutex> lock(s_ConsoleMutex);
    int setUp = 0;
    int threadLines = 0;
    for (const std::string& line : s_Console)
    {
        // Each comparison adds 0 or 1.
        setUp += line == "Setting up 3 worker threads for Enlighten.\n";
        // rfind with position 0 tests for a prefix. The thread id varies from run to run, so only
        // the text around it is matched.
        threadLines += line.rfind("  Thread -> id: ", 0) == 0 && line.find(" -> priority: 1 \n") != std::string::npos;
    }
    EXPECT_EQ(1, setUp);
    EXPECT_EQ(3, threadLines);
}

// A system the kit can hold: two clusters of input lighting.
struct SystemFixture
{
    Enlighten::InputWorkspace workspace = {};
    SystemFixture() { workspace.header.clusterCount = 2; }
};

// Runs each command test against a threaded or an unthreaded manager. SetUp creates it, tests
// submit commands and call Settle before reading worker state, and TearDown drains, stops and
// releases it.
class GICommandThreads : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam())
            m_Manager = HLRTManager::Create(2, 22, 1);
        else
        {
            void* room = GEO_ALLOC(sizeof(Enlighten::MultithreadCpuUpdateManager), 8, "test manager");
            // Passing no thread group is what makes the worker unthreaded; the assertion below
            // confirms it for both variants.
            m_Manager = new (room)
                Enlighten::MultithreadCpuUpdateManager(HLRTManager::MakeProperties(nullptr, 22, 1));
        }
        ASSERT_EQ(GetParam(), m_Manager->GetWorker().IsThreaded());
    }
    void TearDown() override
    {
        // The order matters: pending commands finish first, then the worker stops, and only then
        // is the manager released. m_Manager must not be used afterwards.
        m_Manager->FlushAndWait();
        m_Manager->StopWorker();
        m_Manager->Release();
    }
    // What the worker sees: the threaded worker only once the flush has returned.
    Enlighten::CpuWorker& Settle()
    {
        // This covers only commands submitted so far, so a test that submits more has to settle
        // again before reading.
        m_Manager->FlushAndWait();
        return m_Manager->GetWorker();
    }
    // The returned pointer is the object the worker itself holds, so tests can compare it with
    // FindSystem and read changes through it.
    Enlighten::BaseSystem* AddSystem(const Geo::GeoGuid& id)
    {
        Enlighten::BaseSystem* system = m_Manager->AllocateSystem(id, &m_System.workspace, nullptr, 1);
        EXPECT_TRUE(m_Manager->AddSystem(system));
        return system;
    }

    Enlighten::MultithreadCpuUpdateManager* m_Manager = nullptr;
    // Systems are given a pointer to this workspace. As a fixture member it outlives the manager,
    // which TearDown releases.
    SystemFixture m_System;
};

TEST_P(GICommandThreads, ParameterSettersReachHeldTargetsOnly)
{
    const Geo::GeoGuid id = {7, 1};
    const Geo::GeoGuid environment = {0, 8};
    Enlighten::BaseSystem* system = AddSystem(id);
    EnqueueSetParameter<Enlighten::BaseSystem, Geo::GeoGuid>(
        *m_Manager, id, &Enlighten::BaseSystem::SetEnvironmentId, environment);
    // Not held: nothing changes and nothing is reported.
    EnqueueSetParameter<Enlighten::BaseSystem, Geo::GeoGuid>(
        *m_Manager, Geo::GeoGuid{7, 2}, &Enlighten::BaseSystem::SetEnvironmentId, Geo::GeoGuid{9, 9});
    // The id is held, but by a system and not by a probe set, so this command must find no target.
    EnqueueSetParameter<Enlighten::BaseProbeSet, Geo::GeoGuid>(
        *m_Manager, id, &Enlighten::BaseProbeSet::SetEnvironmentId, Geo::GeoGuid{9, 9});
    if (!GetParam())
        EXPECT_EQ(environment, system->GetEnvironmentId()) << "an unthreaded worker runs the command at once";
    Enlighten::CpuWorker& worker = Settle();
    EXPECT_EQ(system, worker.FindSystem(id));
    // Had either of the two later commands reached the system, the value would be {9, 9} instead
    // of {0, 8}.
    EXPECT_EQ(environment, system->GetEnvironmentId());

    const Enlighten::AlbedoBuffer albedo = {};
    Enlighten::SystemAlbedoData data = {};
    // Only the address is stored, so albedo has to stay alive until the command has run and the
    // pointer has been compared.
    data.albedoBuffer = &albedo;
    EnqueueSetParameter<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>(
        *m_Manager, id, &Enlighten::BaseSystem::SetAlbedoData, data);
    Settle();
    EXPECT_TRUE(system->HasNewAlbedo());
    EXPECT_EQ(&albedo, system->GetAlbedoData().albedoBuffer);

    // Removed before the command runs: the command does nothing.
    m_Manager->RemoveSystem(id, 0);
    EnqueueSetParameter<Enlighten::BaseSystem, Geo::GeoGuid>(
        *m_Manager, id, &Enlighten::BaseSystem::SetEnvironmentId, Geo::GeoGuid{1, 1});
    // The system is looked up by id and its old pointer is left alone, since the system has been
    // removed.
    EXPECT_EQ(nullptr, Settle().FindSystem(id));
}

TEST_P(GICommandThreads, InputLightingCopyIsReadAfterTheFlush)
{
    const Geo::GeoGuid id = {3, 0};
    AddSystem(id);
    m_Manager->Update();
    // Both pointers start as 1 rather than null, so a command that never wrote its result is
    // noticed: missing would not be null, and copy would fail the alignment check with 1 % 16 = 1.
    float* copy = reinterpret_cast<float*>(0x1);
    float* missing = reinterpret_cast<float*>(0x1);
    // The command carries the address of a local pointer and writes through it when it runs, so
    // the local must outlive the flush.
    SubmitGICommand(*m_Manager,
                    Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(
                        &Enlighten::CpuWorker::CopyInputLightingBuffer,
                        Enlighten::CopyInputLightingBufferInfo{id, &copy}));
    SubmitGICommand(*m_Manager,
                    Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(
                        &Enlighten::CpuWorker::CopyInputLightingBuffer,
                        Enlighten::CopyInputLightingBufferInfo{{3, 1}, &missing}));
    Settle();
    EXPECT_EQ(nullptr, missing);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(copy) % 16);
    EXPECT_EQ(0.0f, copy[7]);
    // The copy belongs to the caller, who frees it.
    GEO_FREE(copy, "copy");
}

TEST_P(GICommandThreads, LightCommandsRunInCommitOrder)
{
    const Geo::GeoGuid id = {5, 5};
    Enlighten::PointLight first = {};
    first.colour[0] = 1.0f;
    Enlighten::PointLight second = first;
    second.colour[0] = 2.0f;
    Enlighten::Spotlight spot = {};
    spot.spotAngle = 0.5f;
    SubmitGICommand(*m_Manager,
                    Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(first, id, 1, 0, 10, 20));
    // The removal has to keep its place between the two adds. Run last, it would leave no light
    // under this id.
    m_Manager->RemoveLight(id);
    SubmitGICommand(*m_Manager,
                    Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(first, id, 1, 0, 10, 20));
    SubmitGICommand(*m_Manager,
                    Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(second, id, 0, 1, 11, 21));
    SubmitGICommand(*m_Manager, Enlighten::UpdateLightCommandGeneric<Enlighten::Spotlight>(
                                    spot, Geo::GeoGuid{6, 0}, 1, 1, 1, 2));
    Enlighten::CpuWorker& worker = Settle();
    // The re-added point light and the spotlight remain; the update of the same id replaces the
    // stored light and adds none.
    ASSERT_EQ(2u, worker.GetLightCount());
    const Enlighten::StoredLight* light = worker.FindLight(id);
    ASSERT_NE(nullptr, light);
    EXPECT_EQ(Enlighten::kLightPoint, light->type);
    // Colour 2 and the words 11 and 21 come from the last command for this id; 1, 10 and 20 would
    // mean the order was lost.
    EXPECT_EQ(2.0f, light->point.colour[0]);
    EXPECT_EQ(11u, light->firstWord);
    EXPECT_EQ(21u, light->secondWord);
    EXPECT_EQ(0, light->firstFlag);
    EXPECT_EQ(1, light->secondFlag);
    EXPECT_EQ(0.5f, worker.FindLight(Geo::GeoGuid{6, 0})->spot.spotAngle);
}

TEST_P(GICommandThreads, ManyCommandsFromTheMainThreadRunOnceEach)
{
    // More commands than the ring's first capacity, interleaved with updates on the worker threads.
    const Geo::GeoGuid id = {8, 0};
    for (uint32_t i = 0; i < 300; ++i)
    {
        Enlighten::PointLight light = {};
        light.range = float(i);
        // The 300 commands share seven ids, so later ones overwrite earlier ones.
        SubmitGICommand(*m_Manager, Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(
                                        light, Geo::GeoGuid{8, i % 7}, 0, 0, i, 0));
        // Updates are issued at i = 0, 50, 100, 150, 200 and 250.
        if (i % 50 == 0)
            m_Manager->Update();
    }
    Enlighten::CpuWorker& worker = Settle();
    EXPECT_EQ(7u, worker.GetLightCount());
    // Id {8, 0} is written whenever i is a multiple of 7, and the last one below 300 is 42 * 7 =
    // 294.
    EXPECT_EQ(294.0f, worker.FindLight(id)->point.range);
}

INSTANTIATE_TEST_SUITE_P(Worker, GICommandThreads, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Unthreaded"; });
} // namespace
