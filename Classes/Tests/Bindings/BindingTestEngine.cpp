/*
 * Runs one player inside the test process for the whole test program. A global gtest environment
 * builds a bundle whose script manager points to the test assembly, puts the clock and the
 * per-user folder under test control, starts the player and loads the first scene; teardown shuts
 * it down and deletes the folder. The free functions work on that running engine, so they need
 * SetUp to have finished. The clock stands still except in RunFrames, which advances it before
 * each frame.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"

#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Platform/Brenic/Threads.h"
#include "Platform/Clock/PlatformClock.h"
#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/Mono/Behaviours/GameObjectCreation.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace
{
// The audio kit's mixer thread reads the clock too.
std::atomic<uint64_t> s_Ticks{1000000000};

uint64_t TestTicks()
{
    return s_Ticks.load(std::memory_order_relaxed);
}

// The resource table names the lantern of "resources.assets" as "Props/Lantern", so that resources are
// loaded by path from a file as the player loads them.
void AddResourceEntry(std::string& managers)
{
    const size_t manager = managers.find("\"ResourceManager\"");
    ASSERT_NE(manager, std::string::npos);
    const char* const kNoFields = "\"fields\": []";
    const size_t fields = managers.find(kNoFields, manager);
    ASSERT_NE(fields, std::string::npos);
    // The resources file joins the end of the managers' external files, so their references stay.
    const size_t list = managers.find("\"externals\": [");
    ASSERT_NE(list, std::string::npos);
    const size_t close = managers.find(']', list);
    // Numbering starts at 1 and rises by one for each "path" found before close, so two of them
    // give the new file 3. A search that finds nothing yields npos, the largest value, which also
    // ends the loop.
    int fileID = 1;
    for (size_t at = managers.find("\"path\"", list); at < close; at = managers.find("\"path\"", at + 1))
        ++fileID;
    managers.replace(
        fields, std::strlen(kNoFields),
        R"("fields": [{"name": "m_Container", "type": "map", "element": {"type": "pair", "fields": [
                         {"name": "first", "type": "string"}, {"name": "second", "type": "PPtr<Object>"}]},
                         "value": [{"first": "props/lantern", "second": {"fileID": )" +
            std::to_string(fileID) + R"(, "pathID": 2}}]}])");
    managers.insert(managers.find(']', list),
                    R"(, {"path": "resources.assets", "guid": [0, 0, 0, 0], "type": 0})");
}

class BindingEngine : public testing::Environment
{
public:
    void SetUp() override
    {
        BundleFiles files = SampleFiles();
        // The script manager names this program's test assembly.
        std::string managers = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json");
        const size_t at = managers.find("Marrowtide.dll");
        ASSERT_NE(at, std::string::npos);
        managers.replace(at, std::strlen("Marrowtide.dll"), "BindingTests.dll");
        AddResourceEntry(managers);
        files["globalgamemanagers"] = Serialize(managers);
        files[kStoredScriptDataFile] = Serialize(kStoredScriptData);
        // The process id in the name keeps test processes that run at the same time out of each
        // other's bundles.
        m_Bundle = MakeBundle("Bindings-" + std::to_string(getpid()), files, false);
        // The preferences and other per-user files stay in the test's own folder.
        m_UserData = m_Bundle / "UserData";
        SetSandboxDataRootOverride(m_UserData.c_str());

        // The data root and the tick source are both set before the player starts, so startup
        // already uses the test's folder and clock.
        SetPlatformTickSource(&TestTicks);
        StartPlayerInProcess(m_Bundle.c_str());
        PlatformLoadFirstScene();
        RunFrames(2);
    }
    void TearDown() override
    {
        PlayerShutdown();
        SetSandboxDataRootOverride(nullptr);
        fs::remove_all(m_Bundle);
    }

private:
    fs::path m_Bundle;
    fs::path m_UserData;
};

// This initializer registers the environment before RUN_ALL_TESTS is reached; gtest then owns the
// object and deletes it.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new BindingEngine);
} // namespace

void RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Two frames take the counter from 1000000000 to 1040000000. Relaxed order is enough,
        // because no other data is published through the counter.
        s_Ticks.fetch_add(20000000, std::memory_order_relaxed);
        PlatformBeforeFrame();
        PlatformFrame();
    }
}

GameObject& NewGameObject(const char* name)
{
    return Scripting::CreateGameObject(name);
}

Transform& TransformOf(GameObject& gameObject)
{
    return *static_cast<Transform*>(gameObject.GetTransformComponent());
}

// The void pointer carries no type, so the cast cannot adjust the address: the Object base must
// lie at the very address passed in.
ScriptingObjectPtr Wrapper(void* object)
{
    return Scripting::GetOrCreateScriptingWrapper(static_cast<Object*>(object));
}

ScriptingStringPtr Text(const char* text)
{
    return ScriptingStringNew(text);
}

std::string Utf8(ScriptingStringPtr text)
{
    const core::string converted = ScriptingStringToCpp(text);
    // Passing the size keeps a zero character inside the string from cutting it short.
    return std::string(converted.c_str(), converted.size());
}

void DestroyImmediate(void* object)
{
    DestroyObjectImmediateChecked(static_cast<Object*>(object), false);
}

Raised Describe(System::Object* exception)
{
    char buffer[8192];
    brenic::GetExceptionMessage(exception, buffer, sizeof buffer);
    ScriptingClassPtr klass = ScriptingObjectGetClass(exception);
    return {std::string(ScriptingClassGetNamespace(klass)) + "." + ScriptingClassGetName(klass), buffer};
}

// Blocks until the call is done, so context may live on the caller's stack. An exception that
// leaves call ends the process, as in any std::thread, so catch managed ones inside it, for
// instance with RaisedBy.
void RunOnOtherThread(void (*call)(void*), void* context)
{
    std::thread other(
        [&]
        {
            brenic::AttachCurrentThread();
            call(context);
            brenic::DetachCurrentThread();
        });
    other.join();
}
