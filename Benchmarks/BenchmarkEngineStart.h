#pragma once

#include "Classes/EngineClasses/EngineClassList.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

// The engine start a benchmark program needs before its first benchmark runs.
enum class BenchmarkClasses
{
    // The value types and the classes that register themselves statically.
    kStatic,
    // The engine's class list (the player's), then the benchmark's own classes.
    kEngine,
};

// Command line, memory manager, runtime initialisations, then the classes, numbered.
inline TypeRegistry& StartBenchmarkRuntime(int argc, char** argv, BenchmarkClasses classes)
{
    ParseCommandLine(argc, argv);
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    TypeRegistry& registry = GetTypeRegistry();
    if (classes == BenchmarkClasses::kEngine)
        RegisterEngineClasses();
    else
        RegisterBuiltinValueTypes(registry);
    RegisterStaticClasses();
    registry.AssignRuntimeTypeIndices();
    return registry;
}

// For benchmarks that send messages: the message table, the class initialisers and the supported bits.
inline void StartBenchmarkMessages(TypeRegistry& registry)
{
    GetMessageHandler().Initialize(&registry, Object::GetClassTypeRecord());
    registry.CallClassInitializers();
    GetMessageHandler().BuildSupportedBits();
}
