#include "Platform/Brenic/Describe.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/ScriptingManager/ScriptingRuntime.h"
#include "Runtime/Mono/Tests/BridgeTestClasses.h"
#include "Runtime/Serialization/Scenes/RuntimeSceneManager.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The hooks the lower layers call into the scripting runtime: the scene manager's managed statics and
// the collector's walk over live managed objects.

namespace
{
std::vector<std::string>& SceneEvents()
{
    static std::vector<std::string> events;
    return events;
}
} // namespace

namespace PlimoEngineStandIn
{
class SceneManager : public System::Object
{
    PLIMO_CLASS(SceneManager, System::Object)
public:
    static void SceneLoaded(int32_t scene, int32_t mode)
    {
        SceneEvents().push_back("loaded " + std::to_string(scene) + " " + std::to_string(mode));
    }
    static void SceneUnloaded(int32_t scene) { SceneEvents().push_back("unloaded " + std::to_string(scene)); }
    static void ActiveSceneChanged(int32_t previous, int32_t next)
    {
        SceneEvents().push_back("active " + std::to_string(previous) + " " + std::to_string(next));
    }
};
// Keeps an engine object's wrapper in a static field, as a script's static would.
class WrapperHolder : public System::Object
{
    PLIMO_CLASS(WrapperHolder, System::Object)
public:
    static brenic::Ref<System::Object> kept;
};
brenic::Ref<System::Object> WrapperHolder::kept;
} // namespace PlimoEngineStandIn

PLIMO_DESCRIBE(PlimoEngineStandIn::SceneManager, kEngineStandInImage, "PlimoEngine.SceneManagement",
               "SceneManager")
{
    d.Method("Internal_SceneLoaded", &PlimoEngineStandIn::SceneManager::SceneLoaded);
    d.Method("Internal_SceneUnloaded", &PlimoEngineStandIn::SceneManager::SceneUnloaded);
    d.Method("Internal_ActiveSceneChanged", &PlimoEngineStandIn::SceneManager::ActiveSceneChanged);
}
PLIMO_DESCRIBE(PlimoEngineStandIn::WrapperHolder, kEngineStandInImage, "PlimoEngine", "WrapperHolder")
{
    d.StaticField("kept", &PlimoEngineStandIn::WrapperHolder::kept);
}

// Scene events reach the engine API's scene manager with their scene handles; without a scripting
// manager nothing is called.
TEST(ScriptingRuntimeHooks, SceneEventsReachTheManagedSceneManager)
{
    FillCoreScriptingClasses();
    const SceneManagerScriptingHooks hooks = MakeSceneManagerScriptingHooks();
    SceneEvents().clear();
    hooks.sceneLoaded(7, 1);
    hooks.activeSceneChanged(3, 7);
    hooks.sceneUnloaded(3);
    EXPECT_EQ(SceneEvents(), (std::vector<std::string>{"loaded 7 1", "active 3 7", "unloaded 3"}));

    ScriptingManager* manager = GetScriptingManagerPtr();
    SetScriptingManager(nullptr);
    SceneEvents().clear();
    hooks.sceneLoaded(7, 0);
    hooks.sceneUnloaded(7);
    hooks.activeSceneChanged(7, 8);
    SetScriptingManager(manager);
    EXPECT_TRUE(SceneEvents().empty());
}

// An engine object whose wrapper a managed static holds survives the collection of unused assets; one
// without any reference does not.
TEST(ScriptingRuntimeHooks, WrappersHeldByManagedStaticsKeepTheirObjects)
{
    SetGarbageCollectorScriptingHooks(MakeGarbageCollectorScriptingHooks());
    WrapTestAsset* kept = NewTestObject<WrapTestAsset>();
    WrapTestAsset* dropped = NewTestObject<WrapTestAsset>();
    const int32_t keptID = kept->GetInstanceID();
    const int32_t droppedID = dropped->GetInstanceID();
    PlimoEngineStandIn::WrapperHolder::kept =
        brenic::Ref<System::Object>::FromObject(Scripting::GetOrCreateScriptingWrapper(kept));
    UnloadUnusedAssetsImmediate(true);
    EXPECT_NE(Object::IDToPointer(keptID), nullptr);
    EXPECT_EQ(Object::IDToPointer(droppedID), nullptr);
    PlimoEngineStandIn::WrapperHolder::kept = nullptr;
    SetGarbageCollectorScriptingHooks(GarbageCollectorScriptingHooks());
    if (Object* object = Object::IDToPointer(keptID))
        Object::DestroyAndFree(object);
}
