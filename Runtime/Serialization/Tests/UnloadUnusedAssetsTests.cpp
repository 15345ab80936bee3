/*
 * Checks which objects an unload of unused assets destroys and what it prints to the console.
 * Objects that existed before a test are marked through the collecting callback, so only those the
 * test creates with Make can disappear. Each test links its objects, calls
 * UnloadUnusedAssetsImmediate and then looks up the saved instance IDs. The console text, the
 * protected IDs and the script-held ID are globals because the hooks are plain functions that
 * receive no fixture.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/SceneGraph/Objects/InstanceIDMap.h"
#include "Runtime/Serialization/Async/AssetReference.h"
#include "Runtime/Serialization/Tests/LoadingTestClasses.h"
#include "Runtime/Serialization/Unloading/GarbageCollector.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <regex>

namespace
{
std::string s_Console;
// Appends, so output that arrives over several calls can be compared as one text. A single call
// contributes at most 1023 characters.
int CaptureConsole(int, const char* format, va_list args)
{
    char line[1024];
    vsnprintf(line, sizeof(line), format, args);
    s_Console += line;
    return 0;
}

std::vector<int32_t> s_Protected;
// Called during the unload; marking an ID makes the collector treat that object as live.
void MarkProtected(GarbageCollectorObjectMapping* collector)
{
    for (int32_t id : s_Protected)
        GarbageCollector::MarkInstanceID(id, collector);
}

class UnloadUnusedAssetsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLoadingTestClasses();
        // Objects other tests of this process left behind are not this test's to unload.
        s_Protected.clear();
        // The map is walked under its lock, and the IDs are copied out so that MarkProtected does
        // not have to walk it during the collection.
        Object::LockInstanceIDMap();
        for (const auto& entry : *GetInstanceIDMap())
            s_Protected.push_back(entry.first);
        Object::UnlockInstanceIDMap();
        EngineCallbackHub::Get().collectingUnusedAssets.Register(&MarkProtected);
        s_Console.clear();
        SetConsoleLogHandler(&CaptureConsole);
    }
    void TearDown() override
    {
        SetConsoleLogHandler(nullptr);
        EngineCallbackHub::Get().collectingUnusedAssets.Unregister(&MarkProtected);
        // Works from IDs because the unload may already have destroyed some of these objects;
        // their lookup gives null and they are skipped.
        for (int32_t id : m_Made)
            if (Object* object = Object::FindInstanceIDInMap(id))
                Object::DestroyAndFree(object);
    }
    // Records IDs in creation order, which the tests rely on when they index their copy of m_Made.
    template <class T>
    T* Make(bool persistent = false)
    {
        T* object = MakeLive<T>();
        object->SetIsPersistent(persistent);
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    // Compares the address without dereferencing it, as the object may already be gone. For the
    // same reason the caller passes an ID saved before the unload.
    static bool Alive(const Object* object, int32_t id) { return Object::FindInstanceIDInMap(id) == object; }
    static size_t MapSize()
    {
        Object::LockInstanceIDMap();
        const size_t size = GetInstanceIDMap()->size();
        Object::UnlockInstanceIDMap();
        return size;
    }

    std::vector<int32_t> m_Made;
};

TEST_F(UnloadUnusedAssetsTest, OnlyWhatRootsReachSurvives)
{
    Material* unreferenced = Make<Material>();
    Material* used = Make<Material>();
    // Nothing refers to the renderer, yet it must survive as a root. It reaches the used material,
    // which in turn reaches the shader, so the marking has to follow references over more than one
    // step.
    MeshRenderer* renderer = Make<MeshRenderer>();
    renderer->m_Refs.push_back(PPtr<Object>(used));
    Shader* shader = Make<Shader>(true);
    used->m_Ref = PPtr<Object>(shader);

    // The resource table is never scanned, so it keeps nothing alive.
    Texture2D* listedOnly = Make<Texture2D>(true);
    ResourceManager* resources = Make<ResourceManager>(true);
    resources->AddResource(core::string("listed"), listedOnly->GetInstanceID());
    Object* previousResources = GetGameManager(kResourceManager);
    SetGameManager(kResourceManager, resources);

    // The hide flag must keep this material alive with nothing referring to it, and the mesh it
    // references along with it.
    Material* neverUnload = Make<Material>();
    neverUnload->SetHideFlags(32);
    Mesh* keptByNeverUnload = Make<Mesh>(true);
    neverUnload->m_Ref = PPtr<Object>(keptByNeverUnload);

    // Both objects are of the same class and differ only in that the renderer refers to the first,
    // so the class alone must not make one a root.
    MonoBehaviour* scriptableUsed = Make<MonoBehaviour>();
    MonoBehaviour* scriptableUnused = Make<MonoBehaviour>();
    renderer->m_Refs.push_back(PPtr<Object>(scriptableUsed));

    Mesh* referencedByPlayable = Make<Mesh>(true);
    // Holds the mesh by instance ID alone. It is a local of the test, so it is still in place
    // while the unload runs.
    AssetReference playable(referencedByPlayable->GetInstanceID());
    AssetBundle* bundle = Make<AssetBundle>(true);

    // The indices below follow the order of the Make calls: ids[4] is listedOnly and ids[11] is
    // the bundle. A Make call inserted between them shifts every later index.
    const std::vector<int32_t> ids = m_Made;
    const size_t before = MapSize();
    UnloadUnusedAssetsImmediate(false);
    // Put back before TearDown destroys the test's ResourceManager, so that the global slot does
    // not keep pointing at it.
    SetGameManager(kResourceManager, previousResources);

    EXPECT_FALSE(Alive(unreferenced, ids[0]));
    EXPECT_TRUE(Alive(used, ids[1]));
    EXPECT_TRUE(Alive(renderer, ids[2]));
    EXPECT_TRUE(Alive(shader, ids[3]));
    EXPECT_FALSE(Alive(listedOnly, ids[4]));
    EXPECT_TRUE(Alive(resources, ids[5]));
    EXPECT_TRUE(Alive(neverUnload, ids[6]));
    EXPECT_TRUE(Alive(keptByNeverUnload, ids[7]));
    EXPECT_TRUE(Alive(scriptableUsed, ids[8]));
    EXPECT_FALSE(Alive(scriptableUnused, ids[9]));
    EXPECT_TRUE(Alive(referencedByPlayable, ids[10]));
    EXPECT_TRUE(Alive(bundle, ids[11]));

    char expected[256];
    // The three are unreferenced, listedOnly and scriptableUnused. The total covers the whole map,
    // including objects from before the test: with 20 entries beforehand the line must say 17.
    std::snprintf(expected, sizeof(expected),
                  "\nUnloading 3 unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  static_cast<int>(before - 3));
    // Only the start is compared, since the timing text that follows differs from run to run.
    EXPECT_EQ(s_Console.substr(0, std::strlen(expected)), expected) << s_Console;
    // The durations vary, so only their form is matched. The pattern is tied to the end of the
    // captured text, and the double space after the MarkObjects time is part of the expected
    // format.
    EXPECT_TRUE(
        std::regex_search(s_Console, std::regex("Total: [0-9.]+ ms \\(FindLiveObjects: [0-9.]+ ms "
                                                "CreateObjectMapping: [0-9.]+ ms MarkObjects: [0-9.]+ ms  "
                                                "DeleteObjects: [0-9.]+ ms\\)\n\n$")))
        << s_Console;
}

TEST_F(UnloadUnusedAssetsTest, ARunWithNothingToUnloadSaysSo)
{
    // The renderer survives without any reference to it, so the count must be 0 and the map must
    // keep its size; the message is still expected.
    MeshRenderer* renderer = Make<MeshRenderer>();
    (void)renderer;
    const size_t before = MapSize();
    UnloadUnusedAssetsImmediate(true);
    char expected[256];
    std::snprintf(expected, sizeof(expected),
                  "\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  static_cast<int>(before));
    EXPECT_EQ(s_Console.substr(0, std::strlen(expected)), expected) << s_Console;
    EXPECT_EQ(MapSize(), before);
}

// A scripting runtime that reports every live wrapper only as its walk ends, as the runtime's last batch
// comes: here one material that only a script holds.
int32_t s_HeldByScript = 0;
// The returned pointer comes back as the state of EndFakeLiveness, which is how that function gets
// hold of the collector.
void* BeginFakeLiveness(int, GarbageCollectorObjectMapping* collector)
{
    return collector;
}
// Marks the material only at this late point, so its texture survives only if references are still
// followed after the walk has ended.
void EndFakeLiveness(void* state)
{
    GarbageCollector::MarkInstanceID(s_HeldByScript, static_cast<GarbageCollectorObjectMapping*>(state));
}

// What a script holds keeps what it references: a material reported as the walk ends keeps its texture.
TEST_F(UnloadUnusedAssetsTest, AnObjectReportedAsTheScriptWalkEndsKeepsWhatItReferences)
{
    Material* held = Make<Material>();
    Texture2D* texture = Make<Texture2D>(true);
    held->m_Ref = PPtr<Object>(texture);
    Material* dropped = Make<Material>();
    const std::vector<int32_t> ids = m_Made;
    // Set before the unload, because EndFakeLiveness reads it while the collection is running.
    s_HeldByScript = held->GetInstanceID();
    GarbageCollectorScriptingHooks hooks;
    hooks.beginLiveness = &BeginFakeLiveness;
    hooks.endLiveness = &EndFakeLiveness;
    SetGarbageCollectorScriptingHooks(hooks);
    UnloadUnusedAssetsImmediate(true);
    // Default hooks replace the fake ones, so later collections in this process do not mark a
    // stale ID.
    SetGarbageCollectorScriptingHooks(GarbageCollectorScriptingHooks());
    EXPECT_TRUE(Alive(held, ids[0]));
    EXPECT_TRUE(Alive(texture, ids[1])) << "the held material's texture";
    EXPECT_FALSE(Alive(dropped, ids[2]));
}

// No-scan concerns the references an object holds, not its own survival: in the first test the
// ResourceManager stays while the texture it lists is unloaded. Material must not be such a type,
// or the shader and textures it refers to would not be reached.
TEST_F(UnloadUnusedAssetsTest, NoScanClassesComeFromTheirTypeAttribute)
{
    EXPECT_TRUE(IsNoScanType(Texture2D::GetClassTypeRecord()->runtimeTypeIndex));
    EXPECT_TRUE(IsNoScanType(ResourceManager::GetClassTypeRecord()->runtimeTypeIndex));
    EXPECT_FALSE(IsNoScanType(Material::GetClassTypeRecord()->runtimeTypeIndex));
    EXPECT_FALSE(IsNoScanType(5000));
}
} // namespace
