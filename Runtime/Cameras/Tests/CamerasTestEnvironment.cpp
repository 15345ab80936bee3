#include "Runtime/Cameras/Renderers/Renderer.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>

// The classes of every camera and renderer case, registered and initialised once per program. In a file
// of its own, so programs built from only their threaded cases get it too.
namespace
{
class CamerasEnvironment : public testing::Environment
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
        // The renderers' identity transform, as the engine makes it once graphics start.
        Renderer::PostInitializeClass();
        GetMessageHandler().BuildSupportedBits();
    }
    void TearDown() override
    {
        GetMessageHandler().Clear();
        GetTypeRegistry().CallClassCleanups();
    }
};
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new CamerasEnvironment);
} // namespace
