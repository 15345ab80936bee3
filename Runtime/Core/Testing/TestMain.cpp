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
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    return result;
}
