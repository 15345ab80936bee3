/*
 * Drives the loading of global managers against objects held in memory instead of data files. The
 * fixture installs hooks that find objects by path and local ID, and the hooks reach the running
 * test's data through one static pointer, so it has to be set before any load. Tests fill the map,
 * run an early or a full load, then compare the returned text, which is empty on success, and the
 * manager slots. TearDown destroys the objects still in the map and checks that the slots emptied
 * with them.
 */
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Tests/TestEngineClasses.h"
#include "Runtime/SceneGraph/Tests/TestObjects.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace
{
// A stand-in for the persistent manager: objects by (path, local file ID).
struct FakeFiles
{
    std::map<std::pair<std::string, int64_t>, Object*> objects;
    // Holds the IDs of the latest loadObjects call; a new call replaces them.
    std::vector<int32_t> loaded;
    // What the loadFileCompletely hook returns: 0 lets the load go on, and the 3 used below makes
    // it fail.
    int loadFileResult = 0;
};
FakeFiles* s_Files = nullptr;

std::pair<std::string, int64_t> Key(const char* path, int64_t localID)
{
    return {path, localID};
}

// Returns 0 when nothing is stored under the key, which is how a test presents a manager as
// missing.
int32_t InstanceIDFromPathAndLocalID(const char* path, int64_t localID)
{
    const auto it = s_Files->objects.find({path, localID});
    return it != s_Files->objects.end() ? it->second->GetInstanceID() : 0;
}

class GameManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Files = &files;
        GameManagerTable::LookUpManagerTypes();
        GlobalManagerLoadingHooks hooks;
        hooks.instanceIDFromPathAndLocalID = &InstanceIDFromPathAndLocalID;
        hooks.loadObjects = [](const int32_t* ids, int count) { s_Files->loaded.assign(ids, ids + count); };
        hooks.loadFileCompletely = [](const char*) { return s_Files->loadFileResult; };
        hooks.getPreloadDataAssets = [](Object* preload, dynamic_array<int32_t>& assets)
        {
            // The cast is unchecked, so the loader has to confirm the class before it calls this
            // hook.
            for (int32_t id : static_cast<PreloadData*>(preload)->assets)
                assets.push_back(id);
        };
        SetGlobalManagerLoadingHooks(hooks);
    }
    void TearDown() override
    {
        // Destroying the managers is what empties their slots, so the slots are checked
        // afterwards. A test that destroys an object itself must replace or erase its map entry,
        // or it would be destroyed a second time here.
        for (auto& entry : files.objects)
            Object::DestroyAndFree(entry.second);
        for (int i = 0; i < kManagerCount; ++i)
            EXPECT_EQ(GetGameManager(i), nullptr) << i;
        // The hooks dereference s_Files, so they are replaced before the pointer is cleared.
        SetGlobalManagerLoadingHooks(GlobalManagerLoadingHooks());
        s_Files = nullptr;
    }

    // The map takes ownership and TearDown frees the object. An earlier entry under the same key
    // is overwritten without being destroyed, so the caller destroys it first.
    template <typename T>
    T* Put(const char* path, int64_t localID)
    {
        T* object = NewObject<T>();
        files.objects[{path, localID}] = object;
        return object;
    }

    // A manager's local ID is its slot index plus one: InputManager has ID 2 and index 1,
    // QualitySettings ID 12 and index 11.
    void PutEarlyManagers()
    {
        Put<PlayerSettings>("ggm", 1);
        Put<InputManager>("ggm", 2);
        Put<GraphicsSettings>("ggm", 7);
        Put<BuildSettings>("ggm", 11);
        Put<QualitySettings>("ggm", 12);
        Put<RuntimeInitializeOnLoadManager>("ggm", 19);
    }

    FakeFiles files;
};

// Whole strings are compared, so the line breaks must match as well. The index is the zero-based
// slot, not the local ID.
std::string FailedToLoad(const char* name, int index)
{
    return std::string("Failed to load ") + name + " (internal index #" + std::to_string(index) +
           ").\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform "
           "support "
           "versions.";
}

TEST_F(GameManagerTest, EarlyLoadingFillsTheSixSlots)
{
    PutEarlyManagers();
    EXPECT_EQ(std::string(LoadGlobalManagersEarly("ggm").c_str()), "");
    EXPECT_EQ(GetGameManager(kInputManager), files.objects[Key("ggm", 2)]);
    EXPECT_TRUE(GetGameManagerIfExists(kRuntimeInitializeOnLoadManager));
    EXPECT_EQ(GetGameManagerFromContext(kBuildSettings), files.objects[Key("ggm", 11)]);
    EXPECT_FALSE(GetGameManagerIfExists(kTagManager));
    EXPECT_STREQ(GetGameManager(kPlayerSettings)->GetName(), "PlayerSettings");
    EXPECT_TRUE(IsPlayModeActive());
}

TEST_F(GameManagerTest, EarlyLoadingFailsOnMissingOrWrongClass)
{
    PutEarlyManagers();
    // Object 2 is not an input manager: the slot stays empty and the message names the slot.
    Object::DestroyAndFree(files.objects[Key("ggm", 2)]);
    Put<BuildSettings>("ggm", 2);
    EXPECT_EQ(std::string(LoadGlobalManagersEarly("ggm").c_str()), FailedToLoad("InputManager", 1));
    EXPECT_FALSE(GetGameManagerIfExists(kInputManager));

    // With ID 2 absent the hook returns 0, and the message is the same as for an object of the
    // wrong class.
    Object::DestroyAndFree(files.objects[Key("ggm", 2)]);
    files.objects.erase(Key("ggm", 2));
    EXPECT_EQ(std::string(LoadGlobalManagersEarly("ggm").c_str()), FailedToLoad("InputManager", 1));
}

TEST_F(GameManagerTest, LoadingWithGraphicsNeedsThePreloadData)
{
    PutEarlyManagers();
    // A mask of 0 loads no manager but still requires the preload data.
    EXPECT_EQ(std::string(LoadGlobalManagers("ggm", "assets", 0).c_str()),
              "PreloadData is missing. It should always be there.");
    EXPECT_FALSE(GetGameManagerIfExists(kPlayerSettings));

    // An object of another class in the preload data's place counts as missing.
    Put<PlayerSettings>("assets", 1);
    EXPECT_EQ(std::string(LoadGlobalManagers("ggm", "assets", 0).c_str()),
              "PreloadData is missing. It should always be there.");
    Object::DestroyAndFree(files.objects[Key("assets", 1)]);

    PreloadData* preload = Put<PreloadData>("assets", 1);
    // These IDs belong to no object made here. The hook just records them, so finding them in
    // files.loaded shows that the preload list reached the load request in order.
    preload->assets = {40, 42};
    EXPECT_EQ(std::string(LoadGlobalManagers("ggm", "assets", 0xFFFFFFFFu).c_str()), "");
    EXPECT_EQ(files.loaded, (std::vector<int32_t>{40, 42}));
    EXPECT_TRUE(GetGameManagerIfExists(kQualitySettings));
    // Not registered in this build: stays empty through both steps.
    EXPECT_FALSE(GetGameManagerIfExists(kPhysics2DSettings));
    EXPECT_FALSE(GetGameManagerIfExists(kAudioManager));

    files.loadFileResult = 3;
    EXPECT_EQ(std::string(LoadGlobalManagers("ggm", "assets", 0xFFFFFFFFu).c_str()),
              "PlayerInitEngineGraphics: Loading game manager assets failed");

    // A manager of another class in its slot's place is refused, not stored.
    files.loadFileResult = 0;
    // The slot still holds the QualitySettings from the successful load. It ends up empty only if
    // this destruction clears it and the InputManager put in its place is then refused.
    Object::DestroyAndFree(files.objects[Key("ggm", 12)]);
    Put<InputManager>("ggm", 12);
    EXPECT_EQ(std::string(LoadGlobalManagers("ggm", "assets", 0xFFFFFFFFu).c_str()),
              FailedToLoad("QualitySettings", 11));
    EXPECT_FALSE(GetGameManagerIfExists(kQualitySettings));
}

TEST_F(GameManagerTest, DestroyedManagerLeavesItsSlot)
{
    PutEarlyManagers();
    LoadGlobalManagersEarly("ggm");
    Object* input = GetGameManager(kInputManager);
    // The same object now sits in two slots, so its destruction has to clear both rather than stop
    // at the first match.
    SetGameManager(kTimeManager, input);
    files.objects.erase(Key("ggm", 2));
    Object::DestroyAndFree(input);
    EXPECT_FALSE(GetGameManagerIfExists(kInputManager));
    EXPECT_FALSE(GetGameManagerIfExists(kTimeManager));
}
} // namespace
