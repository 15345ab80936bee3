#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace
{
double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// With PLIMO_TEST_CASE_TIMES naming a file, each case appends a line to it: its name, its wall seconds, the
// CPU seconds of this process and of the programs it ran (a player's own threads included), tab-separated.
class CaseTimes : public testing::EmptyTestEventListener
{
public:
    explicit CaseTimes(FILE* file) : m_File(file) {}

    void OnTestStart(const testing::TestInfo&) override
    {
        m_Start = std::chrono::steady_clock::now();
        m_Self = CpuSeconds(RUSAGE_SELF);
        m_Children = CpuSeconds(RUSAGE_CHILDREN);
    }

    void OnTestEnd(const testing::TestInfo& info) override
    {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
        std::fprintf(m_File, "%s.%s\t%.2f\t%.2f\t%.2f\n", info.test_suite_name(), info.name(), wall,
                     CpuSeconds(RUSAGE_SELF) - m_Self, CpuSeconds(RUSAGE_CHILDREN) - m_Children);
        std::fflush(m_File);
    }

private:
    FILE* m_File;
    std::chrono::steady_clock::time_point m_Start;
    double m_Self = 0;
    double m_Children = 0;
};
} // namespace

// Test programs start the engine core the way the player does before running their cases.
int main(int argc, char** argv)
{
    // Players a case starts draw without a window unless the case says otherwise: the display the tests
    // were given stays known under a name of their own.
    if (const char* display = std::getenv("DISPLAY"))
        setenv("PLIMO_TEST_DISPLAY", display, 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ParseCommandLine(argc, argv);
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    // A program run whole has driver and worker threads by its death tests; a forked child that keeps
    // only one of them can hang or crash in the exit handlers, so each death test runs in a fresh copy.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleMock(&argc, argv);
    if (const char* path = std::getenv("PLIMO_TEST_CASE_TIMES"))
    {
        // Appended to, since the shards of a program and its death tests' copies write to the same file; kept
        // from the programs a case starts.
        if (FILE* file = std::fopen(path, "ae"))
            testing::UnitTest::GetInstance()->listeners().Append(new CaseTimes(file));
    }
    const int result = RUN_ALL_TESTS();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return result;
}
