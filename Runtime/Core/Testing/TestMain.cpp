#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"

#include <gmock/gmock.h>

#include <cstdlib>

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
    const int result = RUN_ALL_TESTS();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return result;
}
