#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>

// The classes of every lighting case, registered and initialised once per program.
namespace
{
class LightingEnvironment : public testing::Environment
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
        GetMessageHandler().BuildSupportedBits();
    }
    void TearDown() override
    {
        GetMessageHandler().Clear();
        GetTypeRegistry().CallClassCleanups();
    }
};
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new LightingEnvironment);
} // namespace
