/*
 * Brings up the type registry, message dispatch, class initialisers and light registry before the
 * program's first test and takes them down after the last, through a global gtest environment.
 * Bindings that classes hand to the animation module land in a recording registry instead, and
 * tests read them back by kind.
 */
#include "Runtime/Lighting/Lights/LightRegistry.h"
#include "Runtime/Lighting/Tests/LightingTestEnvironment.h"
#include "Runtime/SceneGraph/Animation/AnimationBinding.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>

#include <map>

// The classes of every lighting case, registered and initialised once per program, with the light
// registry the render settings' class hooks make in the player.
namespace
{
class RecordingBindingRegistry final : public IAnimationBindingRegistry
{
public:
    void RegisterBinding(const TypeRecord*, int bindingKind, IAnimationBinding* binding) override
    {
        bindings[bindingKind] = binding;
    }
    std::map<int, IAnimationBinding*> bindings;
};
RecordingBindingRegistry s_Bindings;

class LightingEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The recorder goes in before the class initialisers run, so a binding registered from one
        // of them reaches the map. Registering a kind twice keeps the later binding.
        SetAnimationBindingRegistry(&s_Bindings);
        TypeRegistry& registry = GetTypeRegistry();
        RegisterBuiltinValueTypes(registry);
        RegisterStaticClasses();
        registry.AssignRuntimeTypeIndices();
        GetMessageHandler().Initialize(&registry, Object::GetClassTypeRecord());
        registry.CallClassInitializers();
        GetMessageHandler().BuildSupportedBits();
        InitializeLightRegistry();
    }
    void TearDown() override
    {
        // The light registry was made last in SetUp, so it goes first.
        CleanupLightRegistry();
        GetMessageHandler().Clear();
        GetTypeRegistry().CallClassCleanups();
        SetAnimationBindingRegistry(nullptr);
    }
};
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new LightingEnvironment);
} // namespace

IAnimationBinding* RegisteredAnimationBinding(int bindingKind)
{
    auto found = s_Bindings.bindings.find(bindingKind);
    return found != s_Bindings.bindings.end() ? found->second : nullptr;
}
