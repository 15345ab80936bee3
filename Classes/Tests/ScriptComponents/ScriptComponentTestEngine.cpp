/*
 * Brings up a whole player for the script component tests and offers the helpers they share.
 * Before the first test, the environment builds a bundle from the sample descriptions with a
 * different script assembly and extra scene objects, starts the player on it in batch mode, loads
 * the first scene and runs two frames. Time comes from a counter that advances only when RunFrames
 * is called, so frames have a fixed length. Scripts and RunFrames write to one event log, which
 * TakeEvents empties. Shutdown happens once, whether a test asks for it or the environment does.
 */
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
#include "Runtime/PlayerLoop/IMGUI/TouchMouseEmulation.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <unistd.h>

namespace
{
// Added to the clock for every frame. From the start value of 1000000000, the two frames of the
// set-up bring it to 1040000000.
constexpr uint64_t kFrameTicks = 20000000;
// The audio kit's mixer thread reads the clock too.
std::atomic<uint64_t> s_Ticks{1000000000};

// Relaxed order is enough, as the counter is the only thing shared and no other data is published
// through it.
uint64_t TestTicks()
{
    return s_Ticks.load(std::memory_order_relaxed);
}

// The animation module's part: it marks its own classes when their caches are made.
void MarkStateMachineBehaviours(ScriptingClassCacheRecord* record)
{
    // The callback receives the general record type; the cast relies on the records passed to it
    // being script caches.
    MonoScriptCache* cache = static_cast<MonoScriptCache*>(record);
    // A record may have no class. The empty name then matches neither comparison and both flags
    // become false.
    const char* name = cache->klass != nullptr ? ScriptingClassGetName(cache->klass) : "";
    // SharedMachineState sets both flags and MachineState only this one. Names are compared
    // without their namespace, so a class of the same name elsewhere would be marked too.
    cache->isStateMachineBehaviour =
        std::strcmp(name, "MachineState") == 0 || std::strcmp(name, "SharedMachineState") == 0;
    cache->sharedBetweenAnimators = std::strcmp(name, "SharedMachineState") == 0;
}

// Game objects with script components whose fields the data writer stored: a number and a reference to
// the object's own transform, and an older layout of the same class with a field since removed, the
// number and the array's elements stored narrower and no reference; and a disabled one whose script asset
// does not exist.
const char kScriptedObjects[] = R"(,
  {"localIdentifier": 20, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]},
     "value": [{"component": {"fileID": 0, "pathID": 21}}, {"component": {"fileID": 0, "pathID": 22}}]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": "Scripted"},
    {"name": "m_Tag", "type": "UInt16", "value": 0},
    {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": 21, "classID": 4, "className": "Transform", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 20}},
    {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}],
     "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
    {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}},
    {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
    {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]},
  {"localIdentifier": 22, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 20}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 19}},
    {"name": "m_Name", "type": "string", "value": "", "align": true},
    {"name": "count", "type": "int", "value": 42},
    {"name": "target", "type": "PPtr<$Transform>", "value": {"fileID": 0, "pathID": 21}},
    {"name": "values", "type": "vector", "element": {"type": "int"}, "value": [1, 2, 3], "align": true}]},
  {"localIdentifier": 40, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]},
     "value": [{"component": {"fileID": 0, "pathID": 41}}, {"component": {"fileID": 0, "pathID": 42}}]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": "Missing"},
    {"name": "m_Tag", "type": "UInt16", "value": 0},
    {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": 41, "classID": 4, "className": "Transform", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 40}},
    {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}],
     "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
    {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}},
    {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
    {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]},
  {"localIdentifier": 42, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 40}},
    {"name": "m_Enabled", "type": "UInt8", "value": 0, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 99}},
    {"name": "m_Name", "type": "string", "value": "", "align": true},
    {"name": "count", "type": "int", "value": 5}]},
  {"localIdentifier": 30, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]},
     "value": [{"component": {"fileID": 0, "pathID": 31}}, {"component": {"fileID": 0, "pathID": 32}}]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": "Retyped"},
    {"name": "m_Tag", "type": "UInt16", "value": 0},
    {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": 31, "classID": 4, "className": "Transform", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 30}},
    {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}],
     "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
    {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}},
    {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
    {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]},
  {"localIdentifier": 32, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 30}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 19}},
    {"name": "m_Name", "type": "string", "value": "", "align": true},
    {"name": "gone", "type": "float", "value": 1.5},
    {"name": "count", "type": "SInt16", "value": -7, "align": true},
    {"name": "values", "type": "vector", "element": {"type": "UInt8"}, "value": [4, 250], "align": true}]},
  {"localIdentifier": 19, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "SceneFields", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "SceneFields", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "ScriptTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "ScriptComponentTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]}
)";

// Filled once at the end of the set-up. Tests read it through SceneLoadEvents, since the live log
// has been emptied by then.
std::vector<std::string> s_SceneLoadEvents;
// Lets a test shut the engine down itself without the tear-down doing it a second time.
bool s_EngineShutDown = false;

// Owns the bundle on disk and the life of the engine around the whole test run. Its steps depend
// on one another: files first, then hooks and clock, then the player, and the scene last.
class ScriptComponentEngine : public testing::Environment
{
public:
    void SetUp() override
    {
        BundleFiles files = SampleFiles();
        std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
        // The sample manager data names another script assembly. Its first mention is replaced so
        // that the player loads the test scripts; if the name is not found, the set-up stops here
        // rather than run with the wrong assembly.
        const size_t at = managers.find("Marrowtide.dll");
        ASSERT_NE(at, std::string::npos);
        managers.replace(at, std::strlen("Marrowtide.dll"), "ScriptComponentTests.dll");
        files["globalgamemanagers"] = Serialize(managers);
        std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
        // The added text begins with a comma, so it must follow an existing element. The last
        // closing bracket in the description has to be the end of the object list, or the new
        // objects would land inside some other array.
        level.insert(level.rfind(']'), kScriptedObjects);
        files["level0"] = Serialize(level);
        // Cases run side by side, each process on its own copy.
        m_Bundle = MakeBundle("ScriptComponents-" + std::to_string(getpid()), files, false);

        // Installed before the platform calls below, so that start-up already runs on the test
        // clock.
        SetPlatformTickSource(&TestTicks);
        // The hook sees only records created after it is registered, so it has to be in place
        // before the player starts to make script caches.
        EngineCallbackHub::Get().scriptCacheRecordCreated.Register(&MarkStateMachineBehaviours);
        // Static, so the array outlives this function in case the platform layer keeps the
        // pointer. The count passed below must match its length.
        static const char* argv[] = {"player", "-batchmode"};
        PlatformPreInit(2, argv);
        InstallPlayerServices(m_Bundle.c_str());
        // The Awake-throws cases see the exception logged and go on.
        Scripting::OverrideFatalScriptExceptions(false);
        PlatformInitApplication(m_Bundle.c_str());
        PlatformInitGraphics(false);
        PlatformLoadFirstScene();
        // Runs the scene's scripts through their first frames. The log saved next therefore holds
        // the load events as well as two "frame" markers.
        RunFrames(2);
        // Taking the events also leaves the log empty for the first test.
        s_SceneLoadEvents = TakeEvents();
    }
    void TearDown() override
    {
        // The engine goes first, as it may still have files of the bundle open.
        ShutDownEngine();
        fs::remove_all(m_Bundle);
    }

private:
    // Carries the process ID in its name, so removing it does not touch the copy of another
    // process.
    fs::path m_Bundle;
};

// Registration happens during static initialisation, and the test framework takes ownership of the
// object and runs its set-up before the first test. The variable exists only to make that call
// happen.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ScriptComponentEngine);
} // namespace

// Unlike TakeEvents this leaves the list as it is, so any number of tests can read it.
const std::vector<std::string>& SceneLoadEvents()
{
    return s_SceneLoadEvents;
}

void RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The marker comes first, so everything logged after it and before the next marker belongs
        // to this frame.
        ScriptEvents().push_back("frame");
        // The clock moves before the frame begins, so the frame sees the new time. Code that waits
        // for time to pass must run frames, because nothing else here advances the counter.
        s_Ticks.fetch_add(kFrameTicks, std::memory_order_relaxed);
        // The order follows the player: the work before the frame, then mouse input derived from
        // touches, then the frame itself, which can already see that input.
        PlatformBeforeFrame();
        // As the player's frame routine: the published touches drive the mouse.
        SimulateMouseWithTouches(0);
        PlatformFrame();
    }
}

// Swapping with an empty list hands over the events and clears the log in one step, without
// copying strings. A second call straight after it returns nothing.
std::vector<std::string> TakeEvents()
{
    std::vector<std::string> events;
    events.swap(ScriptEvents());
    return events;
}

// The object is created first and deactivated afterwards. Scripts that should start out inactive
// have to be added after this returns.
GameObject& NewGameObject(const char* name, bool active)
{
    GameObject& gameObject = Scripting::CreateGameObject(name);
    if (!active)
        gameObject.SetActive(false);
    return gameObject;
}

// Goes through the managed type object, the way a script would add a component, and then finds the
// native side of the wrapper it gets back. The class must derive from MonoBehaviour, since the
// cast does not check it.
MonoBehaviour* AddScript(GameObject& gameObject, ScriptingClassPtr klass)
{
    ScriptingObjectPtr wrapper =
        Scripting::AddComponentOfManagedType(gameObject, ScriptingClassGetSystemTypeObject(klass));
    return static_cast<MonoBehaviour*>(Scripting::GetCachedNativePointer(wrapper));
}

// Makes a MonoBehaviour that belongs to no game object, which is the form a scriptable object
// takes in the engine. The caller is responsible for destroying it.
MonoBehaviour& NewScriptableObject(const char* name, ScriptingClassPtr klass, bool persistent)
{
    MonoBehaviour* object = static_cast<MonoBehaviour*>(
        Object::CreateObjectOfType(MonoBehaviour::GetClassTypeRecord(), 0, kMemBaseObject));
    object->SetIsPersistent(persistent);
    object->SetName(name);
    object->SetScriptFromClass(klass);
    // Comes last, so that the persistence flag, the name and the script class are already set when
    // the object is initialised.
    object->InitAfterCreate(true);
    return *object;
}

// Takes an untyped pointer so that tests can pass game objects and other engine objects alike. The
// cast checks nothing, so the pointer must really be an engine object.
void DestroyImmediate(void* object)
{
    DestroyObjectImmediateChecked(static_cast<Object*>(object), false);
}

void ShutDownEngine()
{
    if (s_EngineShutDown)
        return;
    // Set before the shutdown starts, so a call made while it is running returns at once.
    s_EngineShutDown = true;
    // The player's shutdown, short of releasing the memory manager under the test framework.
    PlayerShutdown();
}
