#include "Runtime/PlayerLoop/Tests/PlayerLoopTestSupport.h"

#include "Platform/Clock/PlatformClock.h"
#include "Runtime/PlayerLoop/PlatformServices/PlatformServices.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>

namespace
{
uint64_t s_Ticks = 1000;

// Starts the object model the way the engine start does: the classes this program links registered
// and numbered (the engine's class list sits in the layer above), class hooks run (the input manager's
// builds the key-name map).
class PlayerLoopEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        TypeRegistry& registry = GetTypeRegistry();
        RegisterBuiltinValueTypes(registry);
        RegisterStaticClasses();
        registry.AssignRuntimeTypeIndices();
        GetMessageHandler().Initialize(&registry, Object::GetClassTypeRecord());
        registry.CallClassInitializers();
        registry.CallClassPostInitializers();
        GetMessageHandler().BuildSupportedBits();
    }
    void TearDown() override
    {
        GetMessageHandler().Clear();
        GetTypeRegistry().CallClassCleanups();
    }
};

testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new PlayerLoopEnvironment);
} // namespace

ControlledClock::ControlledClock()
{
    s_Ticks = 1000;
    SetPlatformTickSource(&ControlledClock::Ticks);
    ResetPlatformServicesForTests();
    StartPlatformClock(s_Ticks);
}

ControlledClock::~ControlledClock()
{
    SetPlatformTickSource(nullptr);
    ResetPlatformServicesForTests();
}

void ControlledClock::Advance(double seconds)
{
    s_Ticks += static_cast<uint64_t>(seconds * 1e9 + 0.5);
}

uint64_t ControlledClock::Ticks()
{
    return s_Ticks;
}
