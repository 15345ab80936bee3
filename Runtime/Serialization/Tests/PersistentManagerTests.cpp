/*
 * Checks the bookkeeping beneath object loading: the table between file objects and instance IDs,
 * and the persistent manager's slots for paths and open files. The table tests run on a bare
 * InstanceIDTable. The manager tests write real files into a temporary folder, open them through
 * the manager and look at slots, ID mappings, availability and log text. Opening a file is what
 * registers the files it names and fills its local-to-global mapping. Code that reads objects
 * directly holds the manager mutex and, where references are to be resolved, sets the active
 * reading file around the read.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Serialization/Tests/SerializedFileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
TEST(InstanceIDTable, KeysGetStableEvenIDsFromTwoAndFileMinusOneGetsNone)
{
    InstanceIDTable table;
    const FileObjectKey a{3, 7};
    const FileObjectKey b{3, 8};
    // IDs go up in steps of two, 2 then 4, and asking again for a known key returns the ID it has.
    EXPECT_EQ(table.FindOrAllocate(a), 2);
    EXPECT_EQ(table.FindOrAllocate(b), 4);
    EXPECT_EQ(table.FindOrAllocate(a), 2);
    // File index -1 stands for no file: the result is 0, and no ID is used up, as the highest one
    // stays 4.
    EXPECT_EQ(table.FindOrAllocate(FileObjectKey{-1, 7}), 0);
    EXPECT_EQ(table.GetHighestInstanceID(), 4);
    FileObjectKey key;
    ASSERT_TRUE(table.Lookup(4, &key));
    EXPECT_EQ(key, b);
    table.Forget(4);
    EXPECT_FALSE(table.Lookup(4, &key));
    // A failed lookup also resets the output key, so no stale value is left in it.
    EXPECT_EQ(key, FileObjectKey());
    // A forgotten key gets a new ID; old IDs are never handed out again.
    EXPECT_EQ(table.FindOrAllocate(b), 6);
    // Forgetting an ID that was never handed out must be harmless.
    table.Forget(12345);
}

TEST(InstanceIDTable, PreallocatedRangeAnswersWithoutTheMapsWhileOpen)
{
    InstanceIDTable table;
    // Uses up IDs 2, 4, 6 and 8, so the range opened next starts at 10.
    for (int64_t i = 0; i < 4; ++i)
        table.FindOrAllocate(FileObjectKey{0, i});
    ASSERT_TRUE(table.OpenPreallocatedRange(5, 10));
    // Inside the range the ID is computed as 10 + 2 * local identifier: 0 gives 10 and 10 gives
    // 30. Lookup reverses it, (14 - 10) / 2 = 2, and the mapped count stays at the 4 earlier keys.
    EXPECT_EQ(table.FindOrAllocate(FileObjectKey{5, 0}), 10);
    EXPECT_EQ(table.FindOrAllocate(FileObjectKey{5, 10}), 30);
    FileObjectKey key;
    ASSERT_TRUE(table.Lookup(14, &key));
    EXPECT_EQ(key, (FileObjectKey{5, 2}));
    EXPECT_EQ(table.GetMappedCount(), 4u);
    // Identifiers outside the block go through the maps: negative ones would land on older IDs.
    const int32_t negative = table.FindOrAllocate(FileObjectKey{5, -3});
    // By the range's formula -3 would give 10 - 6 = 4, which already belongs to another key. The
    // maps give the next ID after the range's last, 30, instead.
    EXPECT_EQ(negative, 32);
    EXPECT_EQ(table.FindOrAllocate(FileObjectKey{5, 11}), 34);
    table.ClosePreallocatedRange();
    // IDs that were just computed stop resolving once the range closes, while 32 was entered in
    // the maps and still does.
    EXPECT_FALSE(table.Lookup(14, &key));
    EXPECT_TRUE(table.Lookup(32, &key));
    EXPECT_EQ(key, (FileObjectKey{5, -3}));
}

TEST(InstanceIDTable, IdentifiersThatCannotBeMappedAreRefused)
{
    InstanceIDTable table;
    // 2 * n would not fit in 32 bits.
    EXPECT_FALSE(table.OpenPreallocatedRange(1, int64_t(1) << 31));
    // A refused range leaves the table as it was: no range open and no ID used.
    EXPECT_FALSE(table.IsPreallocatedRangeOpen());
    EXPECT_EQ(table.GetHighestInstanceID(), 0);
    // Uses up nearly the whole ID space: starting at 2, the last ID of the range is 2 + 2 *
    // 1073741819 = 2147483640, which leaves a few even numbers below INT_MAX.
    ASSERT_TRUE(table.OpenPreallocatedRange(1, (INT_MAX - 8) / 2));
    table.ClosePreallocatedRange();
    const int32_t last = table.FindOrAllocate(FileObjectKey{2, 1});
    EXPECT_GT(last, 0);
    EXPECT_EQ(last % 2, 0);
    int32_t id = last;
    // Uses the last ID as the next local identifier, which makes a new key on each pass, and ends
    // when the table answers 0.
    while (id != 0)
        id = table.FindOrAllocate(FileObjectKey{2, id});
    // Once exhausted, the table keeps refusing new keys, and its highest ID has not wrapped to a
    // negative number.
    EXPECT_EQ(table.FindOrAllocate(FileObjectKey{2, -1}), 0);
    EXPECT_GT(table.GetHighestInstanceID(), 0);
}

// Gives each test its own manager and temporary folder, with that folder trusted so that files
// naming each other may be opened.
class PersistentManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSerializedFileTestClasses();
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            m_CreatedFileSystem = true;
        }
        CreatePersistentManager();
        m_Manager = &GetPersistentManager();
        dynamic_array<core::string> trusted(kMemTempAlloc);
        trusted.push_back(core::string(m_Folder.Path().c_str()));
        m_Manager->SetTrustedFolders(trusted);
    }
    void TearDown() override
    {
        // Goes down in the reverse of the order in SetUp: the manager first, then the file system
        // it works on, and that only if SetUp made it.
        DestroyPersistentManager();
        if (m_CreatedFileSystem)
            DestroyFileSystem();
    }

    std::string Path(const char* name) const { return m_Folder.File(name); }
    core::string CorePath(const char* name) const { return core::string(Path(name).c_str()); }

    // A file of assets 1..count, each referring to the next (the last to object 9 of external 1).
    void WriteAssets(const char* name, int count, const char* external = nullptr)
    {
        SerializedFileWriter writer;
        // Ties the made-up instance ID -50000 to object 9 of the external file, so a reference to
        // that ID is written as file 1, object 9. No such object has to exist.
        if (external != nullptr)
            writer.MapInstanceID(-50000, writer.AddExternal(external), 9);
        std::vector<SampleAsset*> assets;
        for (int i = 1; i <= count; ++i)
        {
            assets.push_back(MakeFilledSampleAsset(i));
            // All assets are mapped before any is added, because each one refers to the next.
            writer.MapObject(i, *assets.back());
        }
        for (int i = 0; i < count; ++i)
        {
            // With a count of 2, asset 1 refers to asset 2 and asset 2 to -50000.
            assets[i]->m_Other = i + 1 < count ? PPtr<Object>(assets[i + 1]) : PPtr<Object>(-50000);
            ASSERT_TRUE(writer.AddObject(i + 1, *assets[i]));
        }
        ASSERT_TRUE(writer.WriteToFile(CorePath(name)));
        for (SampleAsset* asset : assets)
            DeleteObject(asset);
    }

    // Reads one object the way the loader will: under the manager mutex, from the active file.
    SampleAsset* Load(const char* name, int64_t localIdentifier, bool persistent = true)
    {
        // Held for the whole read, since the slot and the active reading file are manager state
        // that must not change in between.
        Mutex::AutoLock lock(m_Manager->GetManagerMutex());
        const int32_t index = m_Manager->FindOrAddPath(CorePath(name), true);
        SerializedFileSlot& slot = m_Manager->OpenFileSlot(index);
        // The file could not be opened. Null is returned instead of using ASSERT, which works in
        // void functions only.
        if (slot.file == nullptr)
            return nullptr;
        const int32_t instanceID = m_Manager->InstanceIDForPathAndLocalID(CorePath(name), localIdentifier);
        SampleAsset* asset = NewSampleAsset(instanceID);
        // References inside the data are file-relative, so the manager has to know whose externals
        // they go by; -1 afterwards ends that.
        m_Manager->SetActiveReadingFile(index);
        bool found = false;
        slot.file->ReadObject(localIdentifier, 0, persistent, nullptr, &found, *asset);
        m_Manager->SetActiveReadingFile(-1);
        // Entered in the map after the read, so a lookup cannot return a half-filled asset. The
        // caller owns the result and deletes it.
        Object::RegisterInstanceID(asset);
        return asset;
    }

    TemporaryFolder m_Folder;
    LogCapture m_Log;
    PersistentManager* m_Manager = nullptr;
    bool m_CreatedFileSystem = false;
};

TEST_F(PersistentManagerTest, PathsDifferingInLetterCaseShareOneIndexAndKeepTheFirstSpelling)
{
    // With false as second argument the path is just looked up: the answer is -1 and no slot is
    // added.
    EXPECT_EQ(m_Manager->FindOrAddPath(core::string("Data/Level0"), false), -1);
    EXPECT_EQ(m_Manager->GetSlotCount(), 0u);
    const int32_t index = m_Manager->FindOrAddPath(core::string("Data/Level0"), true);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(m_Manager->GetSlotCount(), 1u);
    EXPECT_EQ(m_Manager->FindOrAddPath(core::string("data/LEVEL0"), true), index);
    EXPECT_STREQ(m_Manager->PathForIndex(index).c_str(), "Data/Level0");
    EXPECT_STREQ(m_Manager->FileReferenceForIndex(index).pathName.c_str(), "Data/Level0");
    // Only A-Z fold: other bytes keep the paths apart.
    EXPECT_NE(m_Manager->FindOrAddPath(core::string("data/level0\xC3\x84"), true),
              m_Manager->FindOrAddPath(core::string("data/level0\xC3\xA4"), true));
    // The first path plus the two with differing bytes after the shared part; the lookup in other
    // letter case added none.
    EXPECT_EQ(m_Manager->GetSlotCount(), 3u);
    EXPECT_EQ(m_Manager->GetLocalToGlobal(2).Size(), 0u);
    // A missing file stays unopened and reports nothing.
    EXPECT_EQ(m_Manager->FileForPath(core::string("Data/Level0")), nullptr);
    EXPECT_STREQ(m_Manager->DescribeFileLoadError(core::string("Data/Level0")).c_str(), "");
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(PersistentManagerTest, RemapsKeepTheFirstReplacementAndDefaultResourcesOpenHidden)
{
    WriteAssets("defaults", 1);
    m_Manager->SetPathRemap(core::string("Library/Plimo Default Resources"), CorePath("defaults"));
    // Same key in other letter case: the first replacement stays in force, so the lookup below
    // still leads to the defaults file.
    m_Manager->SetPathRemap(core::string("library/plimo default resources"), CorePath("elsewhere"));
    EXPECT_STREQ(m_Manager->ResolveFilePath(core::string("LIBRARY/plimo default resources")).c_str(),
                 Path("defaults").c_str());
    LoadedSerializedFile* file = m_Manager->FileForPath(core::string("library/plimo default resources"));
    ASSERT_NE(file, nullptr);
    // The ordinary option value 0x100, checked further down, plus the extra bit 0x1000000. Objects
    // read through this file come out with hide flags 0x3F.
    EXPECT_EQ(file->GetOptions(), 0x1000100u);
    SampleAsset* asset = NewSampleAsset();
    bool found = false;
    {
        Mutex::AutoLock lock(m_Manager->GetManagerMutex());
        EXPECT_TRUE(file->ReadObject(1, 0, false, nullptr, &found, *asset));
    }
    EXPECT_EQ(asset->GetHideFlags(), 0x3Fu);
    DeleteObject(asset);
    // The file opened under its own name is an ordinary file.
    EXPECT_EQ(m_Manager->FileForPath(CorePath("defaults"))->GetOptions(), 0x100u);
    m_Manager->SetPathRemap(core::string("Library/plimo DEFAULT resources"), core::string());
    EXPECT_STRNE(m_Manager->ResolveFilePath(core::string("library/plimo default resources")).c_str(),
                 Path("defaults").c_str());
}

TEST_F(PersistentManagerTest, ReferencesResolveThroughTheFilesExternals)
{
    WriteAssets("level0", 2, "sharedassets0.assets");
    SampleAsset* first = Load("level0", 1);
    ASSERT_NE(first, nullptr);
    const int32_t level = m_Manager->FindOrAddPath(CorePath("level0"), false);
    // Finds the external without creating it, so opening level0 has registered the path, although
    // no such file was written.
    const int32_t shared = m_Manager->FindOrAddPath(core::string("sharedassets0.assets"), false);
    ASSERT_GE(shared, 0);
    // Local index 0 is the file itself and externals count from 1; the global-to-local map holds
    // the way back.
    EXPECT_EQ(m_Manager->GetLocalToGlobal(level).Find(0), level);
    EXPECT_EQ(m_Manager->GetLocalToGlobal(level).Find(1), shared);
    EXPECT_EQ(m_Manager->GetGlobalToLocal(level).Find(shared), 1);
    // Object 1 refers to object 2 of the same file.
    EXPECT_EQ(first->m_Other.GetInstanceID(), m_Manager->InstanceIDForPathAndLocalID(CorePath("level0"), 2));
    SampleAsset* second = Load("level0", 2);
    EXPECT_EQ(second->m_Other.GetInstanceID(),
              m_Manager->InstanceIDForPathAndLocalID(core::string("sharedassets0.assets"), 9));
    {
        Mutex::AutoLock lock(m_Manager->GetManagerMutex());
        // level0 has one external, so file index 5 names nothing. Path identifier 0 means no
        // object, in an external file and in the file itself alike; all three give 0.
        EXPECT_EQ(m_Manager->ResolveFileReferenceInFile(level, 5, 9), 0);
        EXPECT_EQ(m_Manager->ResolveFileReferenceInFile(level, 1, 0), 0);
        EXPECT_EQ(m_Manager->ResolveFileReferenceInFile(level, 0, 0), 0);
        EXPECT_EQ(m_Manager->MakeFileReference(0).pathID, 0);
        EXPECT_EQ(m_Manager->MakeFileReference(-4).fileID, 0);
        // With a file being written, references to another file become new externals of it.
        m_Manager->SetActiveWritingFile(shared);
        const LocalFileAndPathID made = m_Manager->MakeFileReference(first->GetInstanceID());
        // level0 was not yet known to the file being written, so it becomes that file's external
        // 1, and the object keeps its path identifier 1.
        EXPECT_EQ(made.fileID, 1);
        EXPECT_EQ(made.pathID, 1);
        m_Manager->SetActiveWritingFile(-1);
    }
    EXPECT_EQ(m_Manager->ClassOfPersistentObject(first->GetInstanceID()), SampleAsset::GetClassTypeRecord());
    EXPECT_TRUE(m_Manager->IsObjectAvailable(m_Manager->InstanceIDForPathAndLocalID(CorePath("level0"), 2)));
    // Asking for an ID of object 3 succeeds although the file ends at 2; availability depends on
    // the file's contents, not on having an ID.
    EXPECT_FALSE(m_Manager->IsObjectAvailable(m_Manager->InstanceIDForPathAndLocalID(CorePath("level0"), 3)));
    DeleteObject(first);
    DeleteObject(second);
}

TEST_F(PersistentManagerTest, DestroyedObjectsAreNeverReadAgainAndKeepTheirFileLoaded)
{
    WriteAssets("assets", 3);
    WriteAssets("unused", 1);
    SampleAsset* asset = Load("assets", 2);
    ASSERT_NE(asset, nullptr);
    ASSERT_TRUE(asset->IsPersistent());
    // Opens the second file without loading anything from it, so that UnloadUnusedFiles has
    // something to unload.
    ASSERT_NE(m_Manager->FileForPath(CorePath("unused")), nullptr);
    const int32_t id = asset->GetInstanceID();

    SampleAsset* runtime = NewSampleAsset();
    // The runtime asset belongs to no file, so releasing it has nothing to mark or forget.
    m_Manager->ReleasePersistentObject(runtime->GetInstanceID(), kReleaseDestroyed);
    DeleteObject(runtime);

    // Deleting a persistent object also releases it: its ID is forgotten and the object is marked
    // destroyed in its file. The same path and identifier therefore get a new ID below, yet no
    // file is said to hold the object.
    DeleteObject(asset);
    const int32_t again = m_Manager->InstanceIDForPathAndLocalID(CorePath("assets"), 2);
    EXPECT_NE(again, id);
    {
        Mutex::AutoLock lock(m_Manager->GetManagerMutex());
        EXPECT_EQ(m_Manager->FileHoldingObject(
                      FileObjectKey{m_Manager->FindOrAddPath(CorePath("assets"), false), 2}),
                  nullptr);
    }
    EXPECT_FALSE(m_Manager->IsObjectAvailable(again));
    dynamic_array<int64_t> loadable(kMemTempAlloc);
    m_Manager->ListLoadableObjects(CorePath("assets"), loadable);
    // Object 2 is still in the file's bytes but is left out of the list because it was destroyed.
    ASSERT_EQ(loadable.size(), 2u);
    EXPECT_EQ(loadable[0], 1);
    EXPECT_EQ(loadable[1], 3);

    // The message may reach the log capture or standard output, so both are collected and either
    // one will do.
    testing::internal::CaptureStdout();
    m_Manager->UnloadUnusedFiles();
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::vector<LogCapture::Entry> entries = m_Log.Entries();
    const bool logged =
        m_Log.Contains("Unloading 1 Unused Serialized files (Serialized files now loaded: 1)\n");
    EXPECT_TRUE(logged ||
                printed.find("Unloading 1 Unused Serialized files (Serialized files now loaded: 1)") !=
                    std::string::npos)
        << printed;
    const int32_t unused = m_Manager->FindOrAddPath(CorePath("unused"), false);
    EXPECT_EQ(m_Manager->GetSlot(unused).file, nullptr);
    EXPECT_EQ(m_Manager->GetLocalToGlobal(unused).Size(), 0u);
    // No live object comes from this file any more; its list of destroyed objects is what keeps it
    // loaded.
    EXPECT_NE(m_Manager->GetSlot(m_Manager->FindOrAddPath(CorePath("assets"), false)).file, nullptr);

    // An explicit unload goes through even for a file that UnloadUnusedFiles keeps.
    m_Manager->UnloadFile(CorePath("assets"), true);
    EXPECT_EQ(m_Manager->GetSlot(m_Manager->FindOrAddPath(CorePath("assets"), false)).file, nullptr);
    // Reopened on the next use, with its destroyed list gone.
    EXPECT_TRUE(m_Manager->IsObjectAvailable(again));
    EXPECT_FALSE(m_Manager->IsFileKeptLoaded(CorePath("assets")));
}

TEST_F(PersistentManagerTest, ReleasingAnObjectThatIsNotPersistentChangesNothing)
{
    WriteAssets("assets", 1);
    SampleAsset* asset = Load("assets", 1, false);
    ASSERT_NE(asset, nullptr);
    const int32_t id = asset->GetInstanceID();
    // The asset was read as not persistent, so even a release as destroyed leaves both the ID
    // mapping and the availability as they were.
    m_Manager->ReleasePersistentObject(id, kReleaseDestroyed);
    EXPECT_EQ(m_Manager->InstanceIDForPathAndLocalID(CorePath("assets"), 1), id);
    EXPECT_TRUE(m_Manager->IsObjectAvailable(id));
    DeleteObject(asset);
    // Mode 0 forgets the ID without marking the object destroyed.
    SampleAsset* persistent = Load("assets", 1, true);
    m_Manager->ReleasePersistentObject(persistent->GetInstanceID(), kReleaseNoLongerPersistent);
    EXPECT_FALSE(persistent->IsPersistent());
    // The second load got the same ID back, since the mapping had survived, so a different ID here
    // shows that this release forgot it.
    EXPECT_NE(m_Manager->InstanceIDForPathAndLocalID(CorePath("assets"), 1), id);
    EXPECT_TRUE(m_Manager->IsObjectAvailable(m_Manager->InstanceIDForPathAndLocalID(CorePath("assets"), 1)));
    DeleteObject(persistent);
}

TEST_F(PersistentManagerTest, ReleasingReadsTheInstanceIDMapUnderItsLockWhileAnotherThreadFillsIt)
{
    // A loading thread enters objects into the map while the main thread releases others: the map may
    // grow under the reader, so the reader must hold the map's lock.
    constexpr int kCount = 3000;
    std::vector<SampleAsset*> produced(kCount, nullptr);
    // IDs and objects are made before the thread starts; the loader does nothing but enter them in
    // the map, one after the other.
    for (int i = 0; i < kCount; ++i)
        produced[i] = NewSampleAsset(m_Manager->InstanceIDForPathAndLocalID(core::string("threads"), i + 1));
    std::atomic<bool> started{false};
    std::thread loader(
        [&]
        {
            started = true;
            for (SampleAsset* asset : produced)
                Object::RegisterInstanceID(asset);
        });
    // Waits until the loader runs, so that releasing and registering overlap. Without it the loop
    // below could finish before the first registration.
    while (!started)
        std::this_thread::yield();
    for (int i = 0; i < kCount; ++i)
        m_Manager->ReleasePersistentObject(produced[i]->GetInstanceID(), kReleaseDestroyed);
    // The loader still uses the assets until it ends, so they are deleted after the join.
    loader.join();
    for (SampleAsset* asset : produced)
        DeleteObject(asset);
}

TEST_F(PersistentManagerTest, AbstractAndUnknownClassesAreNotAvailable)
{
    LegacyFileBuilder builder;
    builder.engineVersion = "v";
    TreeMaker empty;
    // Both types point at this one tree, so it must stay alive until the builder has produced its
    // bytes.
    empty.Add(0, "AbstractAsset", "Base", 0);
    builder.types.push_back(LegacyFileBuilder::Type{kAbstractAssetClassID, 0, -1, &empty.tree});
    builder.types.push_back(LegacyFileBuilder::Type{4321, 0, -1, &empty.tree});
    LegacyFileBuilder::ObjectRecord record;
    record.localIdentifier = 1;
    // An index into builder.types: 0 is the abstract class, 1 the class ID 4321 that is not
    // registered.
    record.typeField = 0;
    builder.objects.push_back(record);
    record.localIdentifier = 2;
    record.typeField = 1;
    builder.objects.push_back(record);
    ASSERT_TRUE(WriteBytesToFile(Path("classes"), builder.Build()));
    EXPECT_FALSE(
        m_Manager->IsObjectAvailable(m_Manager->InstanceIDForPathAndLocalID(CorePath("classes"), 1)));
    EXPECT_FALSE(
        m_Manager->IsObjectAvailable(m_Manager->InstanceIDForPathAndLocalID(CorePath("classes"), 2)));
    // The class is known even though no object of it can be made, so class lookup and availability
    // are separate answers.
    EXPECT_EQ(
        m_Manager->ClassOfPersistentObject(m_Manager->InstanceIDForPathAndLocalID(CorePath("classes"), 1)),
        AbstractAsset::GetClassTypeRecord());
    dynamic_array<int64_t> loadable(kMemTempAlloc);
    m_Manager->ListLoadableObjects(CorePath("classes"), loadable);
    EXPECT_TRUE(loadable.empty());
}

TEST_F(PersistentManagerTest, LoadErrorsAreDescribedForTheFilesThatFailedToOpen)
{
    LegacyFileBuilder builder;
    builder.engineVersion = "v";
    std::vector<uint8_t> newer = builder.Build();
    // Overwrites the version in the header; 18 counts as newer than supported, which the slot's
    // open result confirms below.
    PatchBigEndian32(newer, 8, 18);
    ASSERT_TRUE(WriteBytesToFile(Path("newer"), newer));
    std::vector<uint8_t> damaged = builder.Build();
    damaged[16] = 7;
    ASSERT_TRUE(WriteBytesToFile(Path("damaged"), damaged));
    ASSERT_TRUE(WriteBytesToFile(Path("fine"), builder.Build()));

    // DescribeFileLoadError adds the path and tries to open the file itself, so the count goes
    // from 0 to 1 with no load beforehand.
    EXPECT_EQ(m_Manager->GetSlotCount(), 0u);
    EXPECT_EQ(m_Manager->DescribeFileLoadError(CorePath("newer")),
              core::string(("Failed to load '" + Path("newer") +
                            "' because its serialized file version is higher than what this version of Plimo "
                            "supports.")
                               .c_str()));
    EXPECT_EQ(m_Manager->GetSlotCount(), 1u);
    EXPECT_EQ(m_Manager->DescribeFileLoadError(CorePath("damaged")),
              core::string(("Unknown error occurred while loading '" + Path("damaged") + "'.").c_str()));
    EXPECT_STREQ(m_Manager->DescribeFileLoadError(CorePath("fine")).c_str(), "");
    EXPECT_EQ(m_Manager->GetSlot(0).file, nullptr);
    EXPECT_EQ(m_Manager->GetSlot(0).openResult, kSerializedFileVersionTooNew);

    const int descriptor = open(Path("huge").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(descriptor, 0);
    // Extends the file to 4 GiB without writing any data. 4294967296 is 2 to the power 32, one
    // more than an unsigned 32-bit size can hold.
    ASSERT_EQ(ftruncate(descriptor, off_t(4294967296ll)), 0);
    close(descriptor);
    EXPECT_EQ(m_Manager->FileForPath(CorePath("huge")), nullptr);
    EXPECT_EQ(m_Manager->GetSlot(m_Manager->FindOrAddPath(CorePath("huge"), false)).openResult,
              kSerializedFileTooLarge);
    // Being too large is recorded in the slot's open result but yields no description, unlike the
    // two failures above.
    EXPECT_STREQ(m_Manager->DescribeFileLoadError(CorePath("huge")).c_str(), "");
    unlink(Path("huge").c_str());
}

TEST_F(PersistentManagerTest, ResourceImagesBesideTheFileLoadExceptStreamedOnes)
{
    WriteAssets("textures", 1);
    const std::vector<uint8_t> image = {1, 2, 3, 4, 5};
    ASSERT_TRUE(WriteBytesToFile(Path("textures.resG"), image));
    // Present and with the same content as the other image, so the null at index 1 is not due to a
    // lacking file.
    ASSERT_TRUE(WriteBytesToFile(Path("textures.resS"), image));
    LoadedSerializedFile* file = m_Manager->FileForPath(CorePath("textures"));
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->GetResourceImage(0), nullptr);
    EXPECT_EQ(file->GetResourceImage(0)->GetSize(), 5u);
    EXPECT_EQ(file->GetResourceImage(0)->GetData()[4], 5);
    EXPECT_EQ(file->GetResourceImage(1), nullptr);
    EXPECT_EQ(file->GetResourceImage(2), nullptr);
}

TEST_F(PersistentManagerTest, FilesNamedByOtherFilesOpenOnlyInsideTrustedFolders)
{
    mkdir(Path("data").c_str(), 0755);
    mkdir(Path("outside").c_str(), 0755);
    WriteAssets("outside/secret", 1);
    WriteAssets("data/inside", 1);
    // The path starts with the trusted folder's name but leaves it through the parent step, so
    // comparing the beginnings of paths would not be enough.
    WriteAssets("data/level", 1, (Path("data") + "/../outside/secret").c_str());

    dynamic_array<core::string> trusted(kMemTempAlloc);
    trusted.push_back(CorePath("data"));
    // Replaces the list from SetUp, which trusted the whole temporary folder and with it the
    // outside folder.
    m_Manager->SetTrustedFolders(trusted);
    ASSERT_NE(m_Manager->FileForPath(CorePath("data/level")), nullptr);
    const int32_t secret =
        m_Manager->FindOrAddPath(core::string((Path("data") + "/../outside/secret").c_str()), false);
    ASSERT_GE(secret, 0);
    // The ID is built from the slot index, so the file is known here solely because data/level
    // names it. The file does exist, as the last check shows, so the refusal comes from the folder
    // rule.
    EXPECT_FALSE(m_Manager->IsObjectAvailable(
        m_Manager->GetInstanceIDTable().FindOrAllocate(FileObjectKey{secret, 1})));
    EXPECT_EQ(m_Manager->GetSlot(secret).file, nullptr);
    EXPECT_EQ(m_Log.Count(
                  "Refusing to open '" + Path("data") + "/../outside/secret" +
                  "': files named by other serialized files must lie in the data, bundle or cache folders."),
              1);
    // The engine asking for the path itself opens it wherever it is.
    EXPECT_NE(m_Manager->FileForPath(core::string((Path("data") + "/../outside/secret").c_str())), nullptr);
}
} // namespace
