#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"

#include <gmock/gmock.h>

// Test programs start the engine core the way the player does before running their cases.
int main(int argc, char** argv)
{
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
