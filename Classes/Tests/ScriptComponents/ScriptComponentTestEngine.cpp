#include "Classes/Tests/ScriptComponents/ScriptComponentTestEngine.h"

#include "Classes/Startup/PlayerServices.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Classes/Tests/ScriptComponents/ScriptComponentTestScripts.h"
#include "Platform/Clock/PlatformClock.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Mono/Behaviours/GameObjectCreation.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace
{
constexpr uint64_t kFrameTicks = 20000000;
uint64_t s_Ticks = 1000000000;

uint64_t TestTicks()
{
    return s_Ticks;
}

// The animation module's part: it marks its own classes when their caches are made.
void MarkStateMachineBehaviours(ScriptingClassCacheRecord* record)
{
    MonoScriptCache* cache = static_cast<MonoScriptCache*>(record);
    const char* name = cache->klass != nullptr ? ScriptingClassGetName(cache->klass) : "";
    cache->isStateMachineBehaviour =
        std::strcmp(name, "MachineState") == 0 || std::strcmp(name, "SharedMachineState") == 0;
    cache->sharedBetweenAnimators = std::strcmp(name, "SharedMachineState") == 0;
}

class ScriptComponentEngine : public testing::Environment
{
public:
    void SetUp() override
    {
        BundleFiles files = SampleFiles();
        std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
        const size_t at = managers.find("Marrowtide.dll");
        ASSERT_NE(at, std::string::npos);
        managers.replace(at, std::strlen("Marrowtide.dll"), "ScriptComponentTests.dll");
        files["globalgamemanagers"] = Serialize(managers);
        // Cases run side by side, each process on its own copy.
        m_Bundle = MakeBundle("ScriptComponents-" + std::to_string(getpid()), files, false);

        SetPlatformTickSource(&TestTicks);
        EngineCallbackHub::Get().scriptCacheRecordCreated.Register(&MarkStateMachineBehaviours);
        const char* argv[] = {"player", "-batchmode"};
        PlatformPreInit(2, argv);
        InstallPlayerServices(m_Bundle.c_str());
        // The Awake-throws cases see the exception logged and go on.
        Scripting::OverrideFatalScriptExceptions(false);
        PlatformInitApplication(m_Bundle.c_str());
        PlatformInitGraphics(false);
        PlatformLoadFirstScene();
        RunFrames(2);
        TakeEvents();
    }
    void TearDown() override
    {
        // The player's shutdown, short of releasing the memory manager under the test framework.
        PlayerShutdown();
        fs::remove_all(m_Bundle);
    }

private:
    fs::path m_Bundle;
};

testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ScriptComponentEngine);
} // namespace

void RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        ScriptEvents().push_back("frame");
        s_Ticks += kFrameTicks;
        PlatformBeforeFrame();
        PlatformFrame();
    }
}

std::vector<std::string> TakeEvents()
{
    std::vector<std::string> events;
    events.swap(ScriptEvents());
    return events;
}

GameObject& NewGameObject(const char* name, bool active)
{
    GameObject& gameObject = Scripting::CreateGameObject(name);
    if (!active)
        gameObject.SetActive(false);
    return gameObject;
}

MonoBehaviour* AddScript(GameObject& gameObject, ScriptingClassPtr klass)
{
    ScriptingObjectPtr wrapper =
        Scripting::AddComponentOfManagedType(gameObject, ScriptingClassGetSystemTypeObject(klass));
    return static_cast<MonoBehaviour*>(Scripting::GetCachedNativePointer(wrapper));
}

MonoBehaviour& NewScriptableObject(const char* name, ScriptingClassPtr klass, bool persistent)
{
    MonoBehaviour* object = static_cast<MonoBehaviour*>(
        Object::CreateObjectOfType(MonoBehaviour::GetClassTypeRecord(), 0, kMemBaseObject));
    object->SetIsPersistent(persistent);
    object->SetName(name);
    object->SetScriptFromClass(klass);
    object->InitAfterCreate(true);
    return *object;
}

void DestroyImmediate(void* object)
{
    DestroyObjectImmediateChecked(static_cast<Object*>(object), false);
}
