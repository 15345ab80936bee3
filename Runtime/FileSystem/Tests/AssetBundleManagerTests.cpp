/*
 * Checks the queries of the asset bundle manager: finding a scene's bundle and archive path,
 * expanding object IDs into an ordered load list, collecting the objects that loads keep, and
 * filtering request results by class. Most tests register records with a manager of their own and
 * answer its outside questions from in-memory fakes, so a test sets up plain maps and lists and
 * compares the result. The records stay owned by the test, which registers their addresses. One
 * test runs queries on a second thread while bundles are added and removed, and the last replaces
 * the fakes with a real packed archive.
 */
#include "Runtime/FileSystem/Archive/ArchiveFileSystem.h"
#include "Runtime/FileSystem/Archive/ArchiveStorageReader.h"
#include "Runtime/FileSystem/AssetBundles/ArchiveDirectoryView.h"
#include "Runtime/FileSystem/AssetBundles/AssetBundleManager.h"
#include "Runtime/FileSystem/AsyncRead/StreamedResource.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Tools/ArchiveWriter/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
using fstest::FileSystemTest;

std::vector<int32_t> ToVector(const dynamic_array<int32_t>& ids)
{
    return std::vector<int32_t>(ids.begin(), ids.end());
}

dynamic_array<int32_t> Ids(std::initializer_list<int32_t> values)
{
    return dynamic_array<int32_t>(values, kMemFile);
}

// An archive directory whose readiness and file names a test can change between queries, to reach
// the failure paths of the scene lookup.
class FakeArchive : public AssetBundleArchiveView
{
public:
    bool ready = true;
    std::vector<std::string> files;
    bool IsDirectoryReady() const override { return ready; }
    size_t GetFileCount() const override { return files.size(); }
    // The index is not checked and must be below GetFileCount(). The pointer belongs to the string
    // in files, so changing that list can invalidate it.
    const char* GetFileName(size_t index) const override { return files[index].c_str(); }
};

// Stands in for the object model and the persistent manager: which objects are loaded and where the
// others live.
class FakeWorld final : public AssetBundleObjectQueries, public AssetBundleRequestQueries
{
public:
    bool IsObjectLoaded(int32_t id) override { return loaded.count(id) != 0; }
    void GetObjectLocations(const int32_t* ids, size_t count, AssetBundleObjectLocation* out) override
    {
        for (size_t i = 0; i < count; ++i)
        {
            const auto found = locations.find(ids[i]);
            // An ID without an entry gets a value-initialized location, so results stay in step
            // with ids and out needs room for count elements.
            out[i] = found != locations.end() ? found->second : AssetBundleObjectLocation{};
        }
    }
    void WaitForAllPreloadOperations() override { ++waits; }
    void* GetManagedClassOfObject(int32_t id) override
    {
        const auto found = managedClass.find(id);
        // The class number itself travels as the pointer value and must not be dereferenced.
        // Number 0 comes out as null, the same as an ID that is not in the map.
        return found == managedClass.end() ? nullptr
                                           : reinterpret_cast<void*>(static_cast<intptr_t>(found->second));
    }
    bool IsSubclassOf(void* klass, void* base) override
    {
        // Dropping the last digit moves to the parent class: 123 is compared, then 12, then 1, and
        // the walk ends at 0. A class therefore counts as its own subclass, and a null class
        // matches nothing.
        for (intptr_t c = reinterpret_cast<intptr_t>(klass); c != 0; c /= 10)
            if (c == reinterpret_cast<intptr_t>(base))
                return true;
        return false;
    }

    std::set<int32_t> loaded;
    std::map<int32_t, AssetBundleObjectLocation> locations;
    std::map<int32_t, int> managedClass; // 0 none, else a class number; class n derives from n / 10
    int waits = 0;
};

// GoogleTest builds a new fixture for each test, so bundle names, load records and the wait count
// do not carry over from one test to the next.
class AssetBundleManagerTest : public testing::Test
{
protected:
    static AssetBundleRecord MakeBundle(const char* name)
    {
        AssetBundleRecord bundle;
        bundle.m_Name.assign(name, kMemFile);
        return bundle;
    }

    FakeWorld m_World;
    AssetBundleManager m_Manager;
};

TEST(AssetBundleManagerEmpty, EveryQueryFindsNothing)
{
    // This is the shared manager, unlike the fixture's own one, so the test depends on nothing
    // having been left registered in it.
    AssetBundleManager& manager = GetAssetBundleManager();
    dynamic_array<int32_t> kept(kMemFile);
    CollectKeptObjects(manager, kept);
    EXPECT_TRUE(kept.empty());

    // With no bundle to expand them, the IDs are still sorted and freed of duplicates. The fake
    // world has no locations, so they all tie there and the ID decides the order.
    dynamic_array<int32_t> ids = Ids({7, 3, 7, 5, 3});
    FakeWorld nothingLoaded;
    CollectLoadDependencies(manager, nullptr, dynamic_array<ConstantString>(kMemFile), ids, false, false,
                            nothingLoaded);
    EXPECT_EQ(ToVector(ids), (std::vector<int32_t>{3, 5, 7}));

    // Both outputs start with junk, to prove that a failed search resets them instead of leaving
    // the caller's old values. The address 1 is there to be overwritten and must not be
    // dereferenced.
    AssetBundleRecord* bundle = reinterpret_cast<AssetBundleRecord*>(1);
    core::string path("x");
    FindSceneBundle(manager, core::string("Level1"), &bundle, &path);
    EXPECT_EQ(bundle, nullptr);
    EXPECT_TRUE(path.empty());
    core::string bundlePath, scenePath;
    EXPECT_FALSE(
        GetSceneFilePath(manager, core::string("Assets/Scenes/Level1.plimo"), &bundlePath, &scenePath));
}

TEST(AssetBundlePaths, StartsWithPathMatchesWholeComponentsIgnoringCase)
{
    struct Case
    {
        const char* path;
        const char* prefix;
        bool expected;
    };
    // A prefix has to end at a component border: "Assets" fits "Assets/x" but not "Assetsx". A
    // slash at the end of the prefix is accepted as well, and an empty prefix fits any path here.
    const Case cases[] = {
        {"assets/x", "Assets/", true}, {"Assetsx", "Assets", false}, {"Assets", "Assets", true},
        {"Assets/x", "Assets", true},  {"Ass", "Assets", false},     {"anything", "", true},
        {"ASSETS/", "assets/", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartsWithPath(core::string(c.path), c.prefix), c.expected) << c.path << " " << c.prefix;
}

TEST(AssetBundlePaths, BundleFileFolderFollowsTheFileNameKind)
{
    // An empty result means that the name gives no folder. The "CAB-" prefix is matched with case,
    // as "cab-lower" shows, and the ".sharedAssets" ending is dropped before the slash is added.
    const std::pair<const char*, const char*> cases[] = {
        {"BuildPlayer-Level2.sharedAssets", "BuildPlayer-Level2/"},
        {"data.plimo3d", ""},
        {"CAB-abc", "CAB-abc/"},
        {"CustomAssetBundle-1234", "CustomAssetBundle-1234/"},
        {"cab-lower", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(GetBundleFileFolder(core::string(c.first)).c_str()), c.second) << c.first;
    // The missing "Assets/" and ".plimo" are added here. The next check has both in another case,
    // and the path must come back unchanged rather than get them twice.
    EXPECT_EQ(std::string(NormalizeScenePath(core::string("Scenes/Level1")).c_str()),
              "Assets/Scenes/Level1.plimo");
    EXPECT_EQ(std::string(NormalizeScenePath(core::string("assets/L.PLIMO")).c_str()), "assets/L.PLIMO");
}

TEST_F(AssetBundleManagerTest, ScenesResolveToArchivePaths)
{
    FakeArchive archive;
    archive.files = {"CAB-abc", "CAB-abc.resS"};
    AssetBundleRecord bundle = MakeBundle("levels");
    bundle.m_ScenePaths = {"Assets/Scenes/Level1.plimo", "Assets/Other/level2.plimo"};
    bundle.m_Archive = &archive;
    ASSERT_TRUE(m_Manager.AddBundle(&bundle));
    // A different record with the same name is refused, so the name alone decides what counts as a
    // duplicate.
    AssetBundleRecord duplicate = MakeBundle("levels");
    EXPECT_FALSE(m_Manager.AddBundle(&duplicate));

    struct Case
    {
        const char* scene;
        const char* scenePath;
        const char* fileScene;
    };
    // A scene can be asked for by bare name, by full path, or by a path without folder root and
    // extension. The file path joins the folder taken from the archive's names with "BuildPlayer-"
    // and the bare scene name: "CAB-abc/" and "Level1" give "archive:/CAB-abc/BuildPlayer-Level1".
    const Case cases[] = {
        {"Level1", "Assets/Scenes/Level1.plimo", "archive:/CAB-abc/BuildPlayer-Level1"},
        {"level2", "Assets/Other/level2.plimo", "archive:/CAB-abc/BuildPlayer-level2"},
        {"Assets/Scenes/Level1.plimo", "Assets/Scenes/Level1.plimo", "archive:/CAB-abc/BuildPlayer-Level1"},
        {"Scenes/Level1", "Assets/Scenes/Level1.plimo", "archive:/CAB-abc/BuildPlayer-Level1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene);
        AssetBundleRecord* found = nullptr;
        core::string scenePath;
        FindSceneBundle(m_Manager, core::string(c.scene), &found, &scenePath);
        EXPECT_EQ(found, &bundle);
        EXPECT_EQ(std::string(scenePath.c_str()), c.scenePath);
        core::string bundlePath, fileScene;
        ASSERT_TRUE(GetSceneFilePath(m_Manager, core::string(c.scene), &bundlePath, &fileScene));
        EXPECT_EQ(std::string(bundlePath.c_str()), "archive:/CAB-abc/");
        EXPECT_EQ(std::string(fileScene.c_str()), c.fileScene);
    }

    core::string bundlePath, fileScene;
    EXPECT_FALSE(GetSceneFilePath(m_Manager, core::string("Missing"), &bundlePath, &fileScene));
    // The scene is still registered in this check and the next; what fails is the archive.
    // Readiness is restored before the names are cleared, so that the empty list is the sole
    // reason for the second failure.
    archive.ready = false;
    EXPECT_FALSE(GetSceneFilePath(m_Manager, core::string("Level1"), &bundlePath, &fileScene));
    archive.ready = true;
    archive.files.clear();
    EXPECT_FALSE(GetSceneFilePath(m_Manager, core::string("Level1"), &bundlePath, &fileScene));

    m_Manager.RemoveBundle(&bundle);
    AssetBundleRecord* found = nullptr;
    core::string scenePath;
    FindSceneBundle(m_Manager, core::string("Level1"), &found, &scenePath);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(m_Manager.FindBundleByNameLocked("levels"), nullptr);
}

TEST_F(AssetBundleManagerTest, DependenciesFollowBundlesAndComeInLoadOrder)
{
    // base: object 100 needs 101 and 102; 102 needs 103 (in "shared", reached through dependency names).
    AssetBundleRecord shared = MakeBundle("shared");
    shared.m_PreloadTable = Ids({104});
    // The table of "base" lists 103 but "base" has no range for it, so the search must go on to
    // this bundle to find 104.
    shared.m_PreloadRanges[103] = {0, 1};
    AssetBundleRecord base = MakeBundle("base");
    base.m_PreloadTable = Ids({101, 102, 103, 100});
    // A range is a start index and a count in the bundle's preload table: {0, 2} selects 101 and
    // 102, {2, 1} selects 103, and {3, 1} selects 100.
    base.m_PreloadRanges[100] = {0, 2};
    base.m_PreloadRanges[102] = {2, 1};
    base.m_PreloadRanges[101] = {3, 1}; // a cycle back to 100
    // Index 2 plus 9 entries would end at 11 in a table of 4. The query must still finish and list
    // 105 itself.
    base.m_PreloadRanges[105] = {2, 9}; // damaged: past the table
    base.m_Dependencies.push_back(ConstantString("shared", kMemFile));
    ASSERT_TRUE(m_Manager.AddBundle(&shared));
    ASSERT_TRUE(m_Manager.AddBundle(&base));

    m_World.loaded = {101};
    // The second value marks a script, the third is the file and the fourth the place in it.
    // Script 105 in file 0 comes before script 102 in file 3; then 103 and 104 tie at file 1,
    // place 20, ahead of 101 at place 50, and 100 in file 2 comes last.
    m_World.locations[100] = {true, false, 2, 10};
    m_World.locations[101] = {true, false, 1, 50};
    m_World.locations[102] = {true, true, 3, 1};
    m_World.locations[103] = {true, false, 1, 20};
    m_World.locations[104] = {true, false, 1, 20};
    m_World.locations[105] = {true, true, 0, 5};

    dynamic_array<int32_t> ids = Ids({100, 105});
    CollectLoadDependencies(m_Manager, &base, dynamic_array<ConstantString>(kMemFile), ids, false, false,
                            m_World);
    // Scripts first, then by file and place; equal places keep ID order. 101 is loaded, so its own range
    // is not followed, but it is still listed; 104 is reached only through "shared".
    EXPECT_EQ(ToVector(ids), (std::vector<int32_t>{105, 102, 103, 104, 101, 100}));

    // The array is both input and output, so it has to be filled again before the next call.
    ids = Ids({100, 105});
    // The first flag keeps scripts alone in the result. Object 102 is reached through 100, so the
    // dependencies of 100 are followed even though 100 itself is left out.
    CollectLoadDependencies(m_Manager, &base, dynamic_array<ConstantString>(kMemFile), ids, true, false,
                            m_World);
    EXPECT_EQ(ToVector(ids), (std::vector<int32_t>{105, 102}));

    // Without a hint the named bundles are tried in order; under a lock the caller already holds.
    dynamic_array<ConstantString> names(kMemFile);
    names.push_back(ConstantString("missing", kMemFile));
    names.push_back(ConstantString("shared", kMemFile));
    ids = Ids({103});
    m_Manager.GetLock().LockRead();
    // The last flag tells the query that the read lock is already held, so it belongs strictly
    // between LockRead and UnlockRead. The unknown name "missing" is passed over, and the range in
    // "shared" then adds 104.
    CollectLoadDependencies(m_Manager, nullptr, names, ids, false, true, m_World);
    m_Manager.GetLock().UnlockRead();
    EXPECT_EQ(ToVector(ids), (std::vector<int32_t>{103, 104}));
}

// A load counts as running until the test sets done.
class FakeLoad : public AssetBundleLoadRecord
{
public:
    bool done = false;
    bool IsDone() const override { return done; }
};

TEST_F(AssetBundleManagerTest, KeptObjectsComeFromFinishedLoads)
{
    FakeLoad finished;
    finished.done = true;
    finished.m_RequestedObjects = Ids({9, 4});
    // Object 4 is both requested and loaded but must be reported once. The kept set is the sorted
    // union of the two lists, 2, 4 and 9, while object 1 of the running load stays out.
    finished.m_LoadedObjects = Ids({4, 2});
    FakeLoad running;
    running.m_RequestedObjects = Ids({1});
    m_Manager.AddLoadRecord(&finished);
    m_Manager.AddLoadRecord(&running);
    dynamic_array<int32_t> kept(kMemFile);
    CollectKeptObjects(m_Manager, kept);
    EXPECT_EQ(ToVector(kept), (std::vector<int32_t>{2, 4, 9}));

    m_Manager.RemoveLoadRecord(&finished);
    // Clearing first keeps the earlier IDs from affecting the check. The running load is still
    // registered and must add nothing.
    kept.clear();
    CollectKeptObjects(m_Manager, kept);
    EXPECT_TRUE(kept.empty());
}

// A request whose wanted class uses the numbering of FakeWorld, so both sides compare the same
// pointer values.
class FakeRequest : public AssetBundleRequest
{
public:
    bool done = false;
    intptr_t wanted = 0;
    dynamic_array<int32_t> results{kMemFile};
    bool IsDone() const override { return done; }
    void* GetRequestedClass() const override { return reinterpret_cast<void*>(wanted); }
    const dynamic_array<int32_t>& GetResultObjects() const override { return results; }
};

TEST_F(AssetBundleManagerTest, RequestsForABaseClassReturnDerivedObjectsToo)
{
    // Class 1 is the base of 12, which is the base of 123; 2 is unrelated.
    m_World.managedClass = {{10, 1}, {11, 12}, {12, 2}, {13, 123}};
    FakeRequest request;
    request.wanted = 1;
    request.results = Ids({12, 11, 10, 14, 13});
    dynamic_array<int32_t> found(kMemFile);
    // Results keep the request's order: 12 has the unrelated class 2 and 14 has no class, so 11,
    // 10 and 13 remain. The request is not done, which costs one wait; the fake wait leaves done
    // false, so the query has to go on after waiting once.
    GetRequestedAssets(request, m_World, found);
    EXPECT_EQ(ToVector(found), (std::vector<int32_t>{11, 10, 13}));
    EXPECT_EQ(m_World.waits, 1);

    request.done = true;
    request.wanted = 12;
    // The single-object query returns the first match: 11 has class 12 itself and stands before
    // 13, whose class 123 derives from it. With no match it returns 0. The request is now done, so
    // the wait count must stay at 1.
    EXPECT_EQ(GetRequestedAsset(request, m_World), 11);
    request.wanted = 5;
    EXPECT_EQ(GetRequestedAsset(request, m_World), 0);
    EXPECT_EQ(m_World.waits, 1);
}

TEST_F(AssetBundleManagerTest, QueriesRunWhileBundlesComeAndGo)
{
    FakeArchive archive;
    archive.files = {"CAB-x"};
    // The manager is given addresses of elements in this vector, so it must be completely filled
    // before the first AddBundle; growing it later would move the records.
    std::vector<AssetBundleRecord> bundles;
    for (int i = 0; i < 8; ++i)
    {
        bundles.push_back(MakeBundle(("b" + std::to_string(i)).c_str()));
        bundles.back().m_ScenePaths = {core::string(("Assets/S" + std::to_string(i) + ".plimo").c_str())};
        bundles.back().m_Archive = &archive;
    }
    std::thread reader(
        [&]
        {
            for (int round = 0; round < 400; ++round)
            {
                core::string bundlePath, scenePath;
                // Whether the scene is found depends on timing, so a miss is accepted. What must
                // hold is that a hit gives the complete, correct folder.
                if (GetSceneFilePath(m_Manager, core::string(("S" + std::to_string(round % 8)).c_str()),
                                     &bundlePath, &scenePath))
                {
                    EXPECT_EQ(std::string(bundlePath.c_str()), "archive:/CAB-x/");
                }
                dynamic_array<int32_t> kept(kMemFile);
                CollectKeptObjects(m_Manager, kept);
            }
        });
    // A round registers all eight bundles and then removes them, so the reader meets a full, a
    // partly filled and an empty manager.
    for (int round = 0; round < 50; ++round)
    {
        for (AssetBundleRecord& bundle : bundles)
            m_Manager.AddBundle(&bundle);
        for (AssetBundleRecord& bundle : bundles)
            m_Manager.RemoveBundle(&bundle);
    }
    // The reader uses the manager and archive by reference, so it has to end before they are
    // destroyed. Destroying a thread that was not joined would also terminate the program.
    reader.join();
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A scene bundle packed by the archive writer: its scene resolves to an "archive:/" path that the archive
// file system mounted under "archive:" answers, down to a streamed read of the scene's bytes.
TEST_F(FileSystemTest, SceneOfAPackedBundleIsReadThroughItsArchivePath)
{
    const std::string bundleFile = Path("levels.bundle");
    std::vector<archivewriter::File> files(3);
    files[0].path = "BuildPlayer-Level1";
    files[0].data = Bytes("scene bytes of Level1");
    files[1].path = "BuildPlayer-Level1.sharedAssets";
    files[1].data = Bytes("shared");
    files[2].path = "BuildPlayer-Level1.resS";
    files[2].data = Bytes("0123456789streamed");
    ASSERT_TRUE(archivewriter::WriteArchiveFile(files, archivewriter::Options(), bundleFile));

    ArchiveStorageReader* reader = ArchiveStorageReader::Create();
    ASSERT_EQ(reader->ReadHeader(bundleFile.c_str()), 0);
    ArchiveDirectoryView view(reader);
    // The test gives up its own reference here, yet the view is used until the end, so the view
    // has to keep the reader alive itself.
    reader->Release();
    ASSERT_EQ(view.GetFileCount(), 3u);
    // One past the last index must give null, which the fake archive does not imitate.
    EXPECT_EQ(view.GetFileName(3), nullptr);

    AssetBundleRecord bundle;
    bundle.m_Name.assign("levels", kMemFile);
    bundle.m_ScenePaths = {"Assets/Scenes/Level1.plimo"};
    bundle.m_Archive = &view;
    AssetBundleManager manager;
    ASSERT_TRUE(manager.AddBundle(&bundle));
    core::string bundlePath, scenePath;
    // The name "BuildPlayer-Level1" appears twice in the scene path: once as the folder derived
    // from the archive's file names and once as the scene file inside it.
    ASSERT_TRUE(GetSceneFilePath(manager, core::string("Level1"), &bundlePath, &scenePath));
    EXPECT_EQ(std::string(bundlePath.c_str()), "archive:/BuildPlayer-Level1/");
    EXPECT_EQ(std::string(scenePath.c_str()), "archive:/BuildPlayer-Level1/BuildPlayer-Level1");

    // The archive file system rooted at "archive:" answers the scene path from the bundle mounted under its
    // folder name. It is asked directly: registered as a prefix handler it would also claim the folder of
    // the bundle file itself.
    ArchiveFileSystem archives("archive:");
    // The mount folder must equal the bundle path without its "archive:/" start, or the resolved
    // scene path would not lead to this archive.
    ASSERT_TRUE(archives.Mount(bundleFile.c_str(), "BuildPlayer-Level1/"));
    ASSERT_TRUE(archives.HandlesPath(scenePath.c_str()));
    FileAccessor scene;
    ASSERT_TRUE(scene.Open(FilePathRecord(scenePath.c_str(), &archives), kFileModeRead));
    // The text has 21 bytes; the zeroed 22nd ends the string for the comparison below.
    char buffer[22] = {};
    uint64_t bytesRead = 0;
    ASSERT_TRUE(scene.ReadAt(0, 21, buffer, &bytesRead));
    EXPECT_EQ(bytesRead, 21u);
    EXPECT_STREQ(buffer, "scene bytes of Level1");
    scene.Close();

    // Streamed data of the bundle may name "archive:/" paths.
    StreamedResource resource;
    resource.m_Source = "archive:/BuildPlayer-Level1/BuildPlayer-Level1.resS";
    core::string resolved;
    // A path that already names the archive must come back unchanged.
    EXPECT_TRUE(ResolveStreamedResourcePath(resource.m_Source, &resolved));
    EXPECT_EQ(std::string(resolved.c_str()), resource.m_Source.c_str());
}
} // namespace
