/*
 * Drives the serialized file writer and reader against each other and against hand-built bytes.
 * Input comes from SerializedFileWriter or LegacyFileBuilder, goes to a file in a temporary
 * folder, is opened through LoadedSerializedFile, and its objects are read into new SampleAssets.
 * Expected field values follow from the one number given to MakeFilledSampleAsset. The fixture
 * shares the log capture, the folder, the type tree and the list of opened files between the
 * helpers and the tests. SampleAsset records tree builds, transfer flags and post-loads in static
 * members that outlive a test, so they are read right after the step in question, compared with an
 * earlier count, or cleared first.
 */
#include "Runtime/Core/Modules/EngineVersionText.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Serialization/Tests/SerializedFileTestSupport.h"
#include "Runtime/Transfer/CacheIO/FileCacherRead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Opened files are released in TearDown, which runs before the members are destroyed, so the
// temporary folder still exists while a file is held.
class SerializedFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSerializedFileTestClasses();
        SampleAssetTree(m_Tree);
    }
    void TearDown() override
    {
        for (LoadedSerializedFile* file : m_Files)
            file->Release();
        // Reports on damaged files name no source file of the engine.
        for (const LogCapture::Entry& entry : m_Log.Entries())
        {
            EXPECT_EQ("", entry.file) << entry.message;
            EXPECT_EQ(0, entry.line) << entry.message;
        }
    }

    // Writes the bytes under the given name and opens them. A name used again in a loop puts new
    // bytes under a path that an earlier LoadedSerializedFile still belongs to, since files are
    // held until TearDown. Finish reading one file before the next call with the same name.
    LoadedSerializedFile* Open(const std::vector<uint8_t>& bytes, int32_t* result, uint32_t options = 0,
                               const char* name = "file")
    {
        const std::string path = m_Folder.File(name);
        EXPECT_TRUE(WriteBytesToFile(path, bytes));
        return OpenPath(path, result, options);
    }
    // Gives back the file object whatever the outcome, so callers check the result before they
    // index its type or object tables.
    LoadedSerializedFile* OpenPath(const std::string& path, int32_t* result, uint32_t options = 0)
    {
        LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
        // Remembered before it is opened, so a file that fails to open is released in TearDown as
        // well.
        m_Files.push_back(file);
        *result = file->OpenForReading(core::string(path.c_str()), nullptr, 7168, 0, options, 0, -1);
        return file;
    }

    // A file of one SampleAsset type holding assets with the given identifiers (value = identifier).
    LegacyFileBuilder SampleFile(int32_t version, bool bigEndian, std::initializer_list<int64_t> identifiers)
    {
        LegacyFileBuilder builder;
        builder.version = version;
        builder.bigEndian = bigEndian;
        builder.engineVersion = GetEngineVersionString();
        // The type holds a pointer to m_Tree and no copy, so a builder returned from here has to
        // be used while the fixture is alive.
        builder.types.push_back(LegacyFileBuilder::Type{kSampleAssetClassID, 0, -1, &m_Tree});
        for (int64_t id : identifiers)
        {
            SampleAsset* asset = MakeFilledSampleAsset(static_cast<int32_t>(id));
            LegacyFileBuilder::ObjectRecord record;
            record.localIdentifier = id;
            // The table changes its meaning at version 16: version 15 stores the class ID 31001
            // here, version 16 stores 0, the index of the only type.
            record.typeField = version >= 16 ? 0u : static_cast<uint32_t>(kSampleAssetClassID);
            record.classID = kSampleAssetClassID;
            record.data = SampleAssetBytes(*asset);
            // The asset's bytes come in the machine's own order. Widths differ from field to
            // field, so the swap walks the type tree instead of turning every four bytes around.
            if (bigEndian)
                SwapDataByTypeTree(m_Tree.Root(), record.data.data(), 0, record.data.size());
            builder.objects.push_back(record);
            DeleteObject(asset);
        }
        return builder;
    }

    // Declared before the other members, so it is destroyed after them.
    LogCapture m_Log;
    TemporaryFolder m_Folder;
    TypeTree m_Tree;
    std::vector<LoadedSerializedFile*> m_Files;
};

// Checks the values that follow from one number: 3 gives a scale of 1.5, a third list item of 5
// and an m_Added of 30. The value must not make m_Added equal its default of 77 by accident, which
// no whole number times ten does.
void ExpectFilled(const SampleAsset& asset, int32_t value)
{
    EXPECT_EQ(asset.m_Value, value);
    EXPECT_FLOAT_EQ(asset.m_Scale, 0.5f * static_cast<float>(value));
    EXPECT_STREQ(asset.m_Name.c_str(), "asset");
    // Guards the index below. It leaves just this function when it fails; the calling test goes
    // on.
    ASSERT_EQ(asset.m_List.size(), 3u);
    EXPECT_EQ(asset.m_List[2], value + 2);
    EXPECT_EQ(asset.m_Added, value * 10);
}
} // namespace

// Covers the whole way through the real writer: three objects that refer to each other, to an
// external file and to nothing, written to disk and read back by identifier.
TEST_F(SerializedFileTest, WriterOutputReadsBackWithReferencesTablesAndOneTreeComparison)
{
    SerializedFileWriter writer;
    SampleAsset* a = MakeFilledSampleAsset(1);
    SampleAsset* b = MakeFilledSampleAsset(2);
    SampleAsset* c = MakeFilledSampleAsset(3);
    const int32_t external = writer.AddExternal("sharedassets0.assets");
    // Ties instance ID -9000 to path ID 5 in the external file, so that b's reference to it can be
    // written although no such object exists here.
    writer.MapInstanceID(-9000, external, 5);
    writer.MapObject(10, *c);
    // Object 1 refers to b but is added before it, so b's identifier is made known first.
    writer.MapObject(2, *b);
    a->m_Other = PPtr<Object>(b);
    b->m_Other = PPtr<Object>(-9000);
    // This ID is never mapped, so object 10 is expected to come back with a null reference,
    // instance ID 0.
    c->m_Other = PPtr<Object>(-12345);
    // Added in the order 10, 1, 2, while the checks below expect the object table sorted by
    // identifier, with 1 first and 10 last.
    ASSERT_TRUE(writer.AddObject(10, *c));
    ASSERT_TRUE(writer.AddObject(1, *a));
    ASSERT_TRUE(writer.AddObject(2, *b));
    const std::string path = m_Folder.File("written");
    ASSERT_TRUE(writer.WriteToFile(core::string(path.c_str())));

    int32_t result;
    LoadedSerializedFile* file = OpenPath(path, &result);
    ASSERT_EQ(result, kSerializedFileOpenSucceeded);
    EXPECT_EQ(file->GetFormatVersion(), 17);
    EXPECT_EQ(file->GetTargetPlatform(), 9);
    EXPECT_TRUE(file->HasTypeTrees());
    EXPECT_FALSE(file->IsSwapped());
    ASSERT_EQ(file->GetTypes().size(), 1u);
    ASSERT_EQ(file->GetObjects().size(), 3u);
    for (const SerializedObjectEntry& entry : file->GetObjects())
        EXPECT_EQ(entry.byteStart % 4, 0u);
    EXPECT_EQ(file->GetObjects()[0].localIdentifier, 1);
    EXPECT_EQ(file->GetObjects()[2].localIdentifier, 10);
    ASSERT_EQ(file->GetExternals().size(), 1u);
    EXPECT_STREQ(file->GetExternals()[0].pathName.c_str(), "sharedassets0.assets");

    // The counter runs over the whole process, so just its growth counts. Three reads may add one
    // build: the outcome of comparing the stored tree with the running one is kept in the type
    // entry's conversionState and used again.
    const int treeBuildsBefore = SampleAsset::s_TreeBuilds;
    // Object identifier and the instance ID its m_Other reads as: 1 points to object 2, 2 to path
    // 5 of the external file, and 10 to the unmapped ID.
    const std::pair<int64_t, int32_t> expectations[] = {{1, 2}, {2, 5}, {10, 0}};
    for (const auto& [id, reference] : expectations)
    {
        SampleAsset* read = NewSampleAsset();
        bool found = false;
        const TypeTree* stored = nullptr;
        EXPECT_TRUE(file->ReadObject(id, 0, true, &stored, &found, *read));
        EXPECT_TRUE(found);
        EXPECT_NE(stored, nullptr);
        EXPECT_TRUE(read->IsPersistent());
        // Object 10 was filled from 3; the other two were filled from their own identifiers.
        ExpectFilled(*read, id == 10 ? 3 : static_cast<int32_t>(id));
        // Without a persistent manager a file reference reads as its path ID.
        EXPECT_EQ(read->m_Other.GetInstanceID(), reference);
        // The mask picks bits 0, 8 and 9. The first two have to be set, and bit 9, which the tests
        // of swapped files expect, has to be clear.
        EXPECT_EQ(SampleAsset::s_LastFlags & 0x301u, 0x101u);
        DeleteObject(read);
    }
    EXPECT_EQ(SampleAsset::s_TreeBuilds - treeBuildsBefore, 1);
    EXPECT_EQ(file->GetTypes()[0].conversionState, kTypeEqualsRunningLayout);

    SampleAsset* untouched = NewSampleAsset();
    // Starts as true, so the check below shows that looking up the absent identifier 3 sets it to
    // false.
    bool found = true;
    EXPECT_FALSE(file->ReadObject(3, 0, false, nullptr, &found, *untouched));
    EXPECT_FALSE(found);
    EXPECT_EQ(untouched->m_Added, 77);
    EXPECT_TRUE(m_Log.Entries().empty());
    for (Object* object : {static_cast<Object*>(a), static_cast<Object*>(b), static_cast<Object*>(c),
                           static_cast<Object*>(untouched)})
        DeleteObject(object);
}

namespace
{
// Reads of files through the file cacher that give one byte of the file changed, as a faulty disk or
// reader would: the writer's read-back must see it.
struct ChangedByteReads
{
    // Position, counted from the start of the file, of the byte to change. It is static because
    // the backend consists of plain functions, which have no object to keep it in.
    static uint64_t s_Position;

    static void* Open(const char* path, uint64_t* size)
    {
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (fd < 0 || fstat(fd, &info) != 0)
        {
            // When open succeeded but fstat did not, no handle goes back to the caller, so the
            // descriptor has to be closed here.
            if (fd >= 0)
                close(fd);
            return nullptr;
        }
        *size = static_cast<uint64_t>(info.st_size);
        // The handle is the descriptor plus one: descriptor 0 becomes 1 and can't be mistaken for
        // the null that reports a failure. ReadAt and Close take the one off again.
        return reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1);
    }
    // Returns the number of bytes read, which may be less than asked for, and 0 at the end of the
    // file as well as on an error.
    static uint64_t ReadAt(void* file, uint64_t position, void* destination, uint64_t size)
    {
        const int fd = static_cast<int>(reinterpret_cast<intptr_t>(file) - 1);
        const ssize_t got = pread(fd, destination, size, static_cast<off_t>(position));
        if (got <= 0)
            return 0;
        // Tests against the bytes that were really read. With s_Position at 4099, a read of 4096
        // bytes from position 4096 changes index 3 of the buffer, and a read from 0 changes
        // nothing. Exclusive or with 0x20 gives a different value whatever the byte was.
        if (s_Position >= position && s_Position < position + static_cast<uint64_t>(got))
            static_cast<uint8_t*>(destination)[s_Position - position] ^= 0x20;
        return static_cast<uint64_t>(got);
    }
    static void Close(void* file) { close(static_cast<int>(reinterpret_cast<intptr_t>(file) - 1)); }
};
uint64_t ChangedByteReads::s_Position = 0;

// Reads with stdio instead of the file cacher, so an exchanged read backend has no influence on
// what is compared. A file that can't be opened gives the same empty result as an empty file.
std::vector<uint8_t> BytesOnDisk(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return bytes;
}

// Where a little-endian run of bytes first occurs in the file (its end when nowhere).
size_t FindRun(const dynamic_array<uint8_t>& bytes, const void* run, size_t size)
{
    const uint8_t* at = std::search(bytes.begin(), bytes.end(), static_cast<const uint8_t*>(run),
                                    static_cast<const uint8_t*>(run) + size);
    return static_cast<size_t>(at - bytes.begin());
}
} // namespace

// What the writer puts on disk is read back as the player reads it before it is put in place: a
// difference names the object it is in, and no file is left but what the path held before.
TEST_F(SerializedFileTest, WrittenFilesThatDoNotReadBackAreRefusedAndLeaveNoFile)
{
    SerializedFileWriter writer;
    writer.AddExternal("sharedassets0.assets");
    std::vector<SampleAsset*> assets;
    for (int64_t id : {1, 2, 10})
    {
        assets.push_back(MakeFilledSampleAsset(static_cast<int32_t>(id)));
        ASSERT_TRUE(writer.AddObject(id, *assets.back()));
    }
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.WriteToMemory(bytes));
    core::string failure;
    // The undamaged bytes have to pass first, or the refusals further down would prove nothing
    // about the damage.
    EXPECT_TRUE(writer.ReadsBack(bytes, failure)) << failure.c_str();

    int32_t result;
    // Opened to learn where the objects lie. With the identifiers 1, 2 and 10, object 2 is entry 1
    // and object 10 is entry 2.
    LoadedSerializedFile* file = Open(std::vector<uint8_t>(bytes.begin(), bytes.end()), &result);
    ASSERT_EQ(result, kSerializedFileOpenSucceeded);
    const SerializedObjectEntry second = file->GetObjects()[1];
    const SerializedObjectEntry tenth = file->GetObjects()[2];
    // Header fields are big-endian, this one at byte 12. The object table stores starts relative
    // to it, while byteStart counts from the beginning of the file, hence the subtraction below.
    const uint32_t dataOffset = ReadBigEndian32(bytes.data() + 12);
    // Object 10's table entry: its stored start and size after its identifier.
    const uint32_t tenthEntry[2] = {tenth.byteStart - dataOffset, tenth.byteSize};
    // Start and size are searched together as one run of eight bytes, which is less likely to
    // match elsewhere than either alone. The 4 then steps over the start to the lowest byte of the
    // size.
    const size_t tenthSizeAt = FindRun(bytes, tenthEntry, sizeof(tenthEntry)) + 4;
    const size_t pathAt = FindRun(bytes, "sharedassets0", 13);
    // A search without a match gives the size of the array, so it ends past dataOffset and stops
    // the test here. The checks also show that both hits lie in front of the object data, where
    // the tables are.
    ASSERT_LT(tenthSizeAt, dataOffset);
    ASSERT_LT(pathAt, dataOffset);

    struct Damage
    {
        const char* name;
        // Counted from the start of the file.
        size_t at;
        // 0 cuts the file there instead.
        uint8_t change;
        // Has to occur somewhere in the failure text; the rest of the text is left open.
        std::string expected;
    };
    // One damage each to the object data, the object table, the externals and the length of the
    // file. The path case turns the third letter of "sharedassets0" from 'a' (0x61) into 'A'
    // (0x41), so even a change of case has to be noticed.
    const Damage damages[] = {
        {"a byte of object 2", second.byteStart + 5, 0x01,
         Format("object 2 reads back with other bytes, from byte 5 of %u", second.byteSize).c_str()},
        {"object 10's size", tenthSizeAt, 0x04, "object 10 reads back with another type or size"},
        {"the external's path", pathAt + 2, 0x20, "the externals read back otherwise than written"},
        {"the last object cut short", bytes.size() - 4, 0, "the file as written does not open"},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        dynamic_array<uint8_t> damaged(kMemSerialization);
        damaged.assign(bytes.begin(), bytes.end());
        if (damage.change != 0)
            damaged[damage.at] ^= damage.change;
        else
            damaged.resize_uninitialized(damage.at);
        EXPECT_FALSE(writer.ReadsBack(damaged, failure));
        EXPECT_NE(std::string(failure.c_str()).find(damage.expected), std::string::npos) << failure.c_str();
    }

    const std::string path = m_Folder.File("level0");
    // Stands for an earlier build at the target path, which a refused write has to leave as it
    // was.
    ASSERT_TRUE(WriteBytesToFile(path, std::vector<uint8_t>{'o', 'l', 'd'}));
    const FileCacherReadBackend changing = {&ChangedByteReads::Open, &ChangedByteReads::ReadAt,
                                            &ChangedByteReads::Close};
    const FileCacherReadBackend* before = GetFileCacherReadBackend();
    // Byte 3 of object 10 is changed on reading, so the bytes on disk are good and just the
    // read-back can notice. The failure text has to name that object and that byte.
    ChangedByteReads::s_Position = tenth.byteStart + 3;
    SetFileCacherReadBackend(&changing);
    const bool written = writer.WriteToFile(core::string(path.c_str()), &failure);
    // Put back before the results are checked: the backend is shared by whatever reads next,
    // including the retry below and later tests.
    SetFileCacherReadBackend(before);
    EXPECT_FALSE(written);
    EXPECT_NE(std::string(failure.c_str()).find("object 10 reads back with other bytes, from byte 3"),
              std::string::npos)
        << failure.c_str();
    EXPECT_EQ(BytesOnDisk(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // Nothing beside it but the copy the case opened.
    std::set<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(m_Folder.Path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"file", "level0"}));

    // With the usual backend in place the same writer succeeds on the same path, so a refusal
    // doesn't use it up. The file then equals what WriteToMemory gave.
    EXPECT_TRUE(writer.WriteToFile(core::string(path.c_str()), &failure)) << failure.c_str();
    EXPECT_EQ(BytesOnDisk(path), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    for (SampleAsset* asset : assets)
        DeleteObject(asset);
}

// Runs 13 versions in two byte orders, 26 files in all, through the same checks, so a layout
// change at one version that the reader misses shows up under that version's trace.
TEST_F(SerializedFileTest, EveryFormatVersionInBothByteOrdersReadsHeaderMetadataAndObjects)
{
    for (int version = 5; version <= 17; ++version)
    {
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? " big-endian" : ""));
            LegacyFileBuilder builder = SampleFile(version, bigEndian, {1, 3});
            builder.externals.push_back(LegacyFileBuilder::External{"other.assets", {{1, 2, 3, 4}}, 3});
            // The builder gets a script type from version 11 on, and the count expected below
            // changes at the same version.
            if (version >= 11)
                builder.scriptTypes.push_back(std::make_pair(1, 77));
            int32_t result;
            LoadedSerializedFile* file = Open(builder.Build(), &result, 0, "v");
            ASSERT_EQ(result, kSerializedFileOpenSucceeded);
            EXPECT_EQ(file->IsSwapped(), bigEndian);
            ASSERT_EQ(file->GetObjects().size(), 2u);
            EXPECT_EQ(file->GetObjects()[1].localIdentifier, 3);
            // The 3 is a local identifier and no index; the object is the second entry of the
            // table.
            EXPECT_EQ(file->GetClassOfObject(3), SampleAsset::GetClassTypeRecord());
            EXPECT_EQ(file->GetObjects()[0].byteSize, builder.objects[0].data.size());
            ASSERT_EQ(file->GetExternals().size(), 1u);
            EXPECT_STREQ(file->GetExternals()[0].pathName.c_str(), "other.assets");
            EXPECT_EQ(file->GetExternals()[0].guid.data[3], 4u);
            EXPECT_EQ(file->GetScriptTypes().size(), version >= 11 ? 1u : 0u);

            SampleAsset* read = NewSampleAsset();
            bool found = false;
            EXPECT_TRUE(file->ReadObject(3, 0, false, nullptr, &found, *read));
            ExpectFilled(*read, 3);
            // Bit 9 follows the byte order: 0x201 is expected for a swapped file and 0x1 for one
            // in the machine's order. The other flags are masked out.
            EXPECT_EQ(SampleAsset::s_LastFlags & 0x201u, bigEndian ? 0x201u : 0x1u);
            DeleteObject(read);
        }
    }
    EXPECT_TRUE(m_Log.Entries().empty());
}

// Damages copies of one valid file, a case at a time. A version above the newest has a result of
// its own; the other kinds of damage share kSerializedFileOpenFailed.
TEST_F(SerializedFileTest, HeaderChecksRefuseDamagedHeadersAndAcceptTheEdges)
{
    const std::vector<uint8_t> valid = SampleFile(17, false, {1}).Build();
    const uint32_t fileSize = static_cast<uint32_t>(valid.size());
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        int32_t expected;
    };
    // The offsets patched here are those of the version 17 header: metadata size at 0, file size
    // at 4, version at 8, data offset at 12, each big-endian, and the byte order at 16.
    const Case cases[] = {
        {"untouched", [](std::vector<uint8_t>&) {}, kSerializedFileOpenSucceeded},
        {"shorter than a header", [](std::vector<uint8_t>& b) { b.resize(19); }, kSerializedFileOpenFailed},
        {"version 1", [](std::vector<uint8_t>& b) { PatchBigEndian32(b, 8, 1); }, kSerializedFileOpenFailed},
        {"version 18", [](std::vector<uint8_t>& b) { PatchBigEndian32(b, 8, 18); },
         kSerializedFileVersionTooNew},
        {"metadata size all ones", [](std::vector<uint8_t>& b) { PatchBigEndian32(b, 0, 0xFFFFFFFFu); },
         kSerializedFileOpenFailed},
        {"data offset past the file", [&](std::vector<uint8_t>& b) { PatchBigEndian32(b, 12, fileSize + 1); },
         kSerializedFileOpenFailed},
        {"file size 0", [](std::vector<uint8_t>& b) { PatchBigEndian32(b, 4, 0); },
         kSerializedFileOpenFailed},
        {"file longer than the stream",
         [&](std::vector<uint8_t>& b) { PatchBigEndian32(b, 4, fileSize + 1); }, kSerializedFileOpenFailed},
        {"endianness 2", [](std::vector<uint8_t>& b) { b[16] = 2; }, kSerializedFileOpenFailed},
        {"object one byte past the data",
         [](std::vector<uint8_t>& b)
         {
             b.pop_back();
             // The stored file size is lowered along with the removed byte. Header and stream then
             // agree, and the only thing left to find is the object that reaches one byte past the
             // end.
             PatchBigEndian32(b, 4, static_cast<uint32_t>(b.size()));
         },
         kSerializedFileOpenFailed},
        {"metadata longer than its items",
         [](std::vector<uint8_t>& b) { PatchBigEndian32(b, 0, ReadBigEndian32(b.data()) + 1); },
         kSerializedFileOpenFailed},
        {"metadata shorter than its items",
         [](std::vector<uint8_t>& b) { PatchBigEndian32(b, 0, ReadBigEndian32(b.data()) - 2); },
         kSerializedFileOpenFailed},
        {"metadata beyond the file", [&](std::vector<uint8_t>& b) { PatchBigEndian32(b, 0, fileSize); },
         kSerializedFileOpenFailed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = valid;
        c.damage(bytes);
        int32_t result;
        Open(bytes, &result, 0, "damaged");
        EXPECT_EQ(result, c.expected);
    }
}

// An empty data part is valid: the offset may point exactly to the end of the file as long as no
// object needs bytes there.
TEST_F(SerializedFileTest, DataOffsetMayEqualTheFileSize)
{
    LegacyFileBuilder builder;
    // A made-up version is enough because the builder stores type trees by default; the version
    // cases further down check it for files without trees.
    builder.engineVersion = "v";
    const size_t bare = builder.Metadata().size();
    // Fills the metadata up to exactly 0x100 bytes: had it 60 without user information, 196
    // letters would be added. The bare size must not exceed 0x100, or the unsigned difference
    // wraps around.
    builder.userInformation.assign(0x100 - bare, 'u');
    std::vector<uint8_t> bytes = builder.Build();
    ASSERT_EQ(ReadBigEndian32(bytes.data()), 0x100u);
    bytes.resize(0x1000, 0);
    // File size and data offset are patched to the same 0x1000 after the file has been stretched
    // to that length, so all three agree.
    PatchBigEndian32(bytes, 4, 0x1000);
    PatchBigEndian32(bytes, 12, 0x1000);
    int32_t result;
    LoadedSerializedFile* file = Open(bytes, &result);
    EXPECT_EQ(result, kSerializedFileOpenSucceeded);
    EXPECT_TRUE(file->GetObjects().empty());
}

TEST_F(SerializedFileTest, OldLayoutKeepsItsMetadataAtTheEndAndObjectsFromByteZero)
{
    LegacyFileBuilder builder = SampleFile(8, false, {4});
    const std::vector<uint8_t> bytes = builder.Build();
    const uint32_t metadataSize = ReadBigEndian32(bytes.data());
    // In this layout the metadata ends the file, so it starts at the file size less its own size.
    // Its first byte gives the byte order, 0 here and 1 in the swapped file below.
    EXPECT_EQ(bytes[bytes.size() - metadataSize], 0);
    EXPECT_EQ(ReadBigEndian32(bytes.data() + 12), 0u);
    int32_t result;
    LoadedSerializedFile* file = Open(bytes, &result);
    ASSERT_EQ(result, kSerializedFileOpenSucceeded);
    // The data offset is zero, so the start counts from the beginning of the file.
    EXPECT_EQ(file->GetObjects()[0].byteStart, 20u);

    std::vector<uint8_t> swapped = SampleFile(8, true, {4}).Build();
    // The metadata size of the little-endian file serves here too, since the byte order doesn't
    // change any lengths.
    EXPECT_EQ(swapped[swapped.size() - metadataSize], 1);
    Open(swapped, &result, 0, "swapped");
    EXPECT_EQ(result, kSerializedFileOpenSucceeded);
}

// Version strings of one to four letters push what follows along by a byte each, so the four turns
// meet every remainder modulo 4 in front of the aligned identifier.
TEST_F(SerializedFileTest, LocalIdentifierAlignmentCountsFromTheMetadataStart)
{
    for (const char* engineVersion : {"a", "ab", "abc", "abcd"})
    {
        SCOPED_TRACE(engineVersion);
        // The identifier needs more than 32 bits. Wrong padding would shift its bytes, and reading
        // just the lower half would give 2.
        LegacyFileBuilder builder = SampleFile(14, false, {0x100000002LL});
        builder.engineVersion = engineVersion;
        int32_t result;
        LoadedSerializedFile* file = Open(builder.Build(), &result, 0, "aligned");
        ASSERT_EQ(result, kSerializedFileOpenSucceeded);
        EXPECT_EQ(file->GetObjects()[0].localIdentifier, 0x100000002LL);
    }
}

TEST_F(SerializedFileTest, MetadataMessagesNameTheTargetTheFileAndTheVersion)
{
    {
        LegacyFileBuilder builder = SampleFile(17, false, {1});
        // The message gives the stored platform as a bare number, so this 5 has to turn up at its
        // end.
        builder.platform = 5;
        int32_t result;
        Open(builder.Build(), &result);
        EXPECT_EQ(result, kSerializedFileOpenFailed);
        EXPECT_TRUE(m_Log.Contains("The file can not be loaded because it was created for another build "
                                   "target that is not compatible "
                                   "with this platform.\nPlease make sure to build AssetBundles using the "
                                   "build target platform that it "
                                   "is used by.\nFile's Build target is: 5\n",
                                   kLogModeError));
    }
    {
        // Cleared so that the search below can't be satisfied by a message from the block before.
        m_Log.Clear();
        LegacyFileBuilder builder = SampleFile(16, false, {1, 2});
        // Both objects use type 0, but just the second is marked as stripped. Two objects of one
        // type that disagree on this have to make the open fail.
        builder.objects[1].stripped = 1;
        int32_t result;
        Open(builder.Build(), &result, 0, "stripped");
        EXPECT_EQ(result, kSerializedFileOpenFailed);
        EXPECT_TRUE(m_Log.Contains("Invalid serialized file. File: \"" + m_Folder.File("stripped") + "\""));
    }
    struct VersionCase
    {
        const char* stored;
        uint32_t options;
        bool opens;
    };
    // A file without type trees needs the running engine version, with two exceptions: a text
    // ending in a line break and 2 passes, while the same with 3 does not, and
    // kSerializedFileDefaultResources lets a foreign version through.
    const VersionCase versions[] = {
        {"1999.1.0a1", 0, false},
        {GetEngineVersionString(), 0, true},
        {"anything\n2", 0, true},
        {"anything\n3", 0, false},
        {"1999.1.0a1", kSerializedFileDefaultResources, true},
    };
    for (const VersionCase& c : versions)
    {
        SCOPED_TRACE(c.stored);
        m_Log.Clear();
        LegacyFileBuilder builder = SampleFile(17, false, {1});
        // Without stored trees nothing in the file describes the layout of its objects, so the
        // version is what is left to judge by.
        builder.typeTrees = false;
        builder.engineVersion = c.stored;
        int32_t result;
        Open(builder.Build(), &result, c.options, "untyped");
        EXPECT_EQ(result == kSerializedFileOpenSucceeded, c.opens);
        if (!c.opens)
        {
            EXPECT_TRUE(m_Log.Contains(
                "Invalid serialized file version. File: \"" + m_Folder.File("untyped") +
                "\". Expected version: " + GetEngineVersionString() + ". Actual version: " + c.stored + "."));
        }
    }
}

// Opens files whose type table holds a retired or negative class ID and checks which class the
// object ends up with.
TEST_F(SerializedFileTest, LegacyClassIDsMoveToTheirCurrentClasses)
{
    // The ID stored in the file comes first, the one expected after opening second. Several old
    // IDs may lead to one class, as 1011 and 1012 do.
    const std::pair<int32_t, int32_t> remaps[] = {{241, 240},  {243, 273},   {245, 272},   {1011, 319},
                                                  {1012, 319}, {1046, 1055}, {1054, 1055}, {-7, -1}};
    for (const auto& [stored, expected] : remaps)
    {
        SCOPED_TRACE(stored);
        LegacyFileBuilder builder = SampleFile(17, false, {1});
        builder.types[0].classID = stored;
        int32_t result;
        LoadedSerializedFile* file = Open(builder.Build(), &result, 0, "legacy");
        ASSERT_EQ(result, kSerializedFileOpenSucceeded);
        // Looked up through the object and not at index 0, because moving to another class gives
        // the object another type entry.
        const SerializedTypeEntry& type = file->GetTypes()[file->GetObjects()[0].typeIndex];
        EXPECT_EQ(type.GetClassID(), expected);
        // The new entry keeps the stored layout of the old one.
        EXPECT_EQ(type.storedTree != nullptr, expected != stored);
    }
}

TEST_F(SerializedFileTest, OldBehavioursNameTheirScriptInTheirDataAndTheDefaultTerrainScriptBecomesTerrain)
{
    TreeMaker maker;
    maker.Add(0, "MonoBehaviour", "Base", -1);
    maker.Add(1, "PPtr<GameObject>", "m_GameObject", 8);
    maker.Add(2, "int", "m_FileID", 4);
    maker.Add(2, "int", "m_PathID", 4);
    // The single byte is padded to four, so the script reference starts at 8 + 4 = byte 12 of the
    // data.
    maker.Add(1, "UInt8", "m_Enabled", 1, kMetaAlignAfter);
    maker.Add(1, "PPtr<MonoScript>", "m_Script", 8);
    maker.Add(2, "int", "m_FileID", 4);
    maker.Add(2, "int", "m_PathID", 4);
    // Follows the tree above: file 0 and path 9 for the game object, the enabled byte 1 with three
    // bytes of padding, then file 1 and path 0x2EE0, which is 12000, for the script.
    const std::vector<uint8_t> data = {0, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0xE0, 0x2E, 0, 0};
    for (int version : {9, 10})
    {
        SCOPED_TRACE(version);
        LegacyFileBuilder builder;
        builder.version = version;
        builder.engineVersion = "v";
        builder.types.push_back(LegacyFileBuilder::Type{kMonoBehaviourClassID, 0, -1, &maker.tree});
        LegacyFileBuilder::ObjectRecord record;
        record.localIdentifier = 5;
        record.typeField = kMonoBehaviourClassID;
        record.classID = kMonoBehaviourClassID;
        record.data = data;
        builder.objects.push_back(record);
        builder.externals.push_back(LegacyFileBuilder::External{"Library/Plimo Default Resources"});
        int32_t result;
        LoadedSerializedFile* file = Open(builder.Build(), &result, 0, "behaviour");
        ASSERT_EQ(result, kSerializedFileOpenSucceeded);
        // The builder was given no script types, so this entry can just have come from the
        // reference inside the object's data.
        ASSERT_EQ(file->GetScriptTypes().size(), 1u);
        EXPECT_EQ(file->GetScriptTypes()[0].localSerializedFileIndex, 1);
        EXPECT_EQ(file->GetScriptTypes()[0].localIdentifier, 12000);
        // Stored as a behaviour, the object becomes a terrain, because its script is number 12000
        // of the default resources named as the external.
        EXPECT_EQ(file->GetTypes()[file->GetObjects()[0].typeIndex].GetClassID(), kTerrainClassID);
    }

    // A string in front of the script reference has no fixed length, so the reference has no
    // constant offset in the data. The open has to fail then, and not guess a script.
    TreeMaker variable;
    variable.Add(0, "MonoBehaviour", "Base", -1);
    variable.Add(1, "string", "m_Name", -1);
    variable.Add(1, "PPtr<MonoScript>", "m_Script", 8);
    LegacyFileBuilder builder;
    builder.version = 10;
    builder.engineVersion = "v";
    builder.types.push_back(LegacyFileBuilder::Type{kMonoBehaviourClassID, 0, -1, &variable.tree});
    LegacyFileBuilder::ObjectRecord record;
    record.localIdentifier = 5;
    record.typeField = kMonoBehaviourClassID;
    record.classID = kMonoBehaviourClassID;
    record.data = data;
    builder.objects.push_back(record);
    int32_t result;
    Open(builder.Build(), &result, 0, "variable");
    EXPECT_EQ(result, kSerializedFileOpenFailed);
    EXPECT_TRUE(m_Log.Contains("Script extraction failure", kLogModeError));
}

TEST_F(SerializedFileTest, ChangedLayoutsReadByTypeTreeAndAddedFieldsKeepTheirDefaults)
{
    // Has the type name SampleAsset but fewer fields, so its tree belongs to the class and still
    // differs from the running layout.
    OldSampleAsset old;
    old.m_Value = 41;
    old.m_Scale = 2.5f;
    old.m_Name = "old";
    TypeTree oldTree;
    GenerateTypeTree(old, oldTree, 0);
    dynamic_array<uint8_t> oldBytes = WriteToBytes(old);
    // Once with exactly the data of the old layout and once with four zero bytes more than the
    // tree accounts for.
    for (int extra : {0, 4})
    {
        SCOPED_TRACE(extra);
        LegacyFileBuilder builder;
        builder.engineVersion = "v";
        builder.types.push_back(LegacyFileBuilder::Type{kSampleAssetClassID, 0, -1, &oldTree});
        LegacyFileBuilder::ObjectRecord record;
        record.localIdentifier = 1;
        record.typeField = 0;
        record.data.assign(oldBytes.begin(), oldBytes.end());
        record.data.resize(record.data.size() + extra, 0);
        builder.objects.push_back(record);
        int32_t result;
        LoadedSerializedFile* file = Open(builder.Build(), &result, 0, "old");
        ASSERT_EQ(result, kSerializedFileOpenSucceeded);
        SampleAsset* read = NewSampleAsset();
        // Neither the default nor a value from the file. Finding 77 after the read shows that the
        // read restored the defaults, since the old data has no m_Added.
        read->m_Added = 5;
        bool found = false;
        // Fewer bytes consumed than stored is not an error when reading by tree.
        EXPECT_TRUE(file->ReadObject(1, 0, false, nullptr, &found, *read));
        EXPECT_EQ(file->GetTypes()[0].conversionState, kTypeDiffersFromRunningLayout);
        EXPECT_EQ(read->m_Value, 41);
        EXPECT_FLOAT_EQ(read->m_Scale, 2.5f);
        EXPECT_STREQ(read->m_Name.c_str(), "old");
        EXPECT_EQ(read->m_Added, 77);
        DeleteObject(read);
    }
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(SerializedFileTest, SizeMismatchesAreReportedPerKindOfClassAndTheReadIsNotComplete)
{
    struct Case
    {
        int32_t classID;
        std::string message;
    };
    // The two placeholders are the bytes read and the bytes stored; they are filled in once the
    // size of the object is known.
    const Case cases[] = {
        {kSampleAssetClassID,
         "Mismatched serialization in the builtin class 'SampleAsset'. (Read %d bytes but "
         "expected %d bytes)"},
        {4242,
         "Mismatched serialization in the unknown class with type id '4242'. (Read %d bytes but expected %d "
         "bytes)"},
        {-1, "Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)"},
        {kMonoBehaviourClassID,
         "A script behaviour (script unknown or not yet loaded) has a different serialization layout when "
         "loading. "
         "(Read %d bytes but expected %d bytes)\nDid you #ifdef PLIMO_EDITOR a section of your serialized "
         "properties in any of your scripts?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        m_Log.Clear();
        LegacyFileBuilder builder = SampleFile(17, false, {1});
        // Just the class ID in the type table changes while the tree stays that of SampleAsset.
        // The data therefore reads the same in each case, and the differing part is the wording of
        // the report.
        builder.types[0].classID = c.classID;
        const uint32_t size = static_cast<uint32_t>(builder.objects[0].data.size());
        // Four bytes more than the layout uses: an object of 60 bytes would be reported as 60 read
        // and 64 expected.
        builder.objects[0].data.resize(size + 4, 0);
        int32_t result;
        LoadedSerializedFile* file = Open(builder.Build(), &result, 0, "mismatch");
        ASSERT_EQ(result, kSerializedFileOpenSucceeded);
        SampleAsset* read = NewSampleAsset();
        bool found = false;
        // With a layout equal to the running one, leftover bytes make the read fail, unlike in a
        // read by an older tree. The object is still found and its fields filled, as the checks
        // after this show.
        EXPECT_FALSE(file->ReadObject(1, 0, false, nullptr, &found, *read));
        EXPECT_TRUE(found);
        EXPECT_EQ(read->m_Value, 1);
        const core::string expected =
            Format(c.message.c_str(), static_cast<int>(size), static_cast<int>(size + 4));
        EXPECT_TRUE(m_Log.Contains(expected.c_str(), kLogModeError)) << expected.c_str();
        DeleteObject(read);
    }
}

TEST_F(SerializedFileTest, ObjectCutShortOrTruncatedOnDiskIsNotReadAsComplete)
{
    // Declared shorter than its data: the reader runs into the end of the object.
    LegacyFileBuilder builder = SampleFile(17, false, {1});
    // The last eight bytes hold the third list item and m_Added, so the reader meets the end of
    // the object inside the list.
    builder.objects[0].data.resize(builder.objects[0].data.size() - 8);
    int32_t result;
    LoadedSerializedFile* file = Open(builder.Build(), &result, 0, "short");
    ASSERT_EQ(result, kSerializedFileOpenSucceeded);
    SampleAsset* read = NewSampleAsset();
    bool found = false;
    EXPECT_FALSE(file->ReadObject(1, 0, false, nullptr, &found, *read));
    EXPECT_TRUE(found);
    DeleteObject(read);

    // The file shrinks after it was opened: the lost bytes must not come back as data.
    m_Log.Clear();
    LegacyFileBuilder large = SampleFile(17, false, {});
    SampleAsset* big = MakeFilledSampleAsset(1);
    // The list alone takes 80000 bytes, so most of it is still unread when the file shrinks. Its
    // items are 3, so the zeros expected later can't be list data.
    big->m_List.resize_initialized(20000, 3);
    LegacyFileBuilder::ObjectRecord record;
    record.localIdentifier = 1;
    record.typeField = 0;
    record.data = SampleAssetBytes(*big);
    large.objects.push_back(record);
    DeleteObject(big);
    file = Open(large.Build(), &result, 0, "shrinking");
    ASSERT_EQ(result, kSerializedFileOpenSucceeded);
    // Leaves the first four bytes of the object, which are m_Value. Everything after it is gone
    // from the disk, although the object table still gives the full size.
    ASSERT_EQ(truncate(m_Folder.File("shrinking").c_str(), file->GetObjects()[0].byteStart + 4), 0);
    read = NewSampleAsset();
    EXPECT_FALSE(file->ReadObject(1, 0, false, nullptr, &found, *read));
    EXPECT_EQ(read->m_Value, 1);
    // Past the blocks cached while the file was whole.
    for (size_t i = 4000; i < read->m_List.size(); ++i)
        ASSERT_EQ(read->m_List[i], 0) << i;
    DeleteObject(read);
}

TEST_F(SerializedFileTest, SwappedFilesUseTheSwappedReaderAndDefaultResourcesHideTheirObjects)
{
    int32_t result;
    LoadedSerializedFile* file =
        Open(SampleFile(17, true, {2}).Build(), &result, kSerializedFileDefaultResources);
    ASSERT_EQ(result, kSerializedFileOpenSucceeded);
    SampleAsset* read = NewSampleAsset();
    bool found = false;
    EXPECT_TRUE(file->ReadObject(2, 1, false, nullptr, &found, *read));
    ExpectFilled(*read, 2);
    // Compares the whole flag word, where other tests mask it, so an additional flag would fail
    // here. 0x200 is the bit expected for swapped files.
    EXPECT_EQ(SampleAsset::s_LastFlags, 0x1000000u | 0x100u | 0x200u | 0x1u | 0x800000u);
    // The lowest six bits are set because the file was opened with
    // kSerializedFileDefaultResources.
    EXPECT_EQ(read->GetHideFlags(), 0x3Fu);
    DeleteObject(read);
}

TEST_F(SerializedFileTest, FilesOfFourGigabytesOrMoreAreRefusedWithTheLimitMessage)
{
    // The limit is 2^32 - 1 bytes: the first size is the largest that passes the size test, the
    // second is one byte more.
    for (uint64_t size : {4294967295ull, 4294967296ull})
    {
        SCOPED_TRACE(size);
        m_Log.Clear();
        const std::string path = m_Folder.File("huge");
        const int descriptor = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        ASSERT_GE(descriptor, 0);
        // Sets the length without writing data, so on file systems with sparse files the test
        // takes up hardly any space.
        ASSERT_EQ(ftruncate(descriptor, static_cast<off_t>(size)), 0);
        close(descriptor);
        int32_t result;
        OpenPath(path, &result);
        if (size == 4294967296ull)
        {
            EXPECT_EQ(result, kSerializedFileTooLarge);
            EXPECT_TRUE(m_Log.Contains(
                "Serialized file size of 4.00 GB (4294967296 bytes) exceeds maximum. File name: " + path +
                    ".  Serialized files over 4.00 GB (4294967295 bytes) cannot be loaded by the player.  "
                    "Some "
                    "likely ways to reduce this are utilizing asset bundles, re-balancing asset locations, "
                    "or "
                    "limiting their serialized size e.g. limiting the maximum texture sizes.",
                kLogModeError));
        }
        else
        {
            // Passes the size test; zeros are no header.
            EXPECT_EQ(result, kSerializedFileOpenFailed);
            EXPECT_TRUE(m_Log.Entries().empty());
        }
        // The opened file object lives on until TearDown, but POSIX allows a path to be removed
        // while a descriptor for it is still open.
        unlink(path.c_str());
    }
}

TEST_F(SerializedFileTest, CopySerializedDataNeedsTheSameClass)
{
    SampleAsset* source = MakeFilledSampleAsset(6);
    SampleAsset* destination = NewSampleAsset();
    // The record is static and other reads add to it, so it is emptied to leave just what the copy
    // causes.
    SampleAsset::s_PostLoads.clear();
    CopySerializedData(*source, *destination);
    ExpectFilled(*destination, 6);
    // Exactly one post-load is expected for the copy, with mode 0.
    EXPECT_EQ(SampleAsset::s_PostLoads, std::vector<int>{0});
    EXPECT_EQ(SampleAsset::s_LastFlags & kInMemoryObjectCopy, uint32_t(kInMemoryObjectCopy));

    Object* other = Object::CreateObjectOfType(OtherAsset::GetClassTypeRecord(), 0, kMemBaseObject);
    ASSERT_NE(other, nullptr);
    // The classes differ, and the mismatch shows in the log, as the call returns no result that is
    // checked here.
    CopySerializedData(*source, *other);
    EXPECT_TRUE(m_Log.Contains("Source and Destination Types do not match", kLogModeError));
    for (Object* object : {static_cast<Object*>(source), static_cast<Object*>(destination), other})
        DeleteObject(object);
}

TEST_F(SerializedFileTest, FindOrAddTypeEntryReusesMatchesAndCopiesTheTemplateLayout)
{
    int32_t result;
    LoadedSerializedFile* file = Open(SampleFile(17, false, {1}).Build(), &result);
    ASSERT_EQ(result, kSerializedFileOpenSucceeded);
    const TypeRecord* sample = SampleAsset::GetClassTypeRecord();
    // Equals the only entry the file came with, so its index is returned and the table doesn't
    // grow.
    EXPECT_EQ(file->FindOrAddTypeEntry(sample, 0, -1, 0), 0);
    // Differs from the stored entry in the second argument, so a new entry is appended at index 1,
    // with entry 0 as the template for its layout.
    const int added = file->FindOrAddTypeEntry(sample, 1, -1, 0);
    EXPECT_EQ(added, 1);
    ASSERT_NE(file->GetTypes()[1].storedTree, nullptr);
    // The layouts are compared by content, node by node from the root, so it doesn't matter
    // whether the trees are the same object.
    EXPECT_TRUE(CompareTypeTrees(file->GetTypes()[1].storedTree->Root(), m_Tree.Root()));
    // Finds the entry just added by the first three arguments. The last one is -1 this time and
    // makes no difference to the match.
    EXPECT_EQ(file->FindOrAddTypeEntry(sample, 1, -1, -1), 1);
}
