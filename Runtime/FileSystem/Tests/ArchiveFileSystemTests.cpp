/*
 * Checks the archive-backed file handler by calling it directly and then by going through the
 * whole file system. The first fixture writes an archive into a temporary folder and creates a
 * handler for that folder, but leaves mounting to the tests, which pass it records bound to it.
 * Paths go in as full names under the folder, and data, sizes and positions are compared with the
 * in-memory files the archive was written from. A fake file covers the record adapter, and the
 * last test installs an archive next to local files and reads both through ordinary accessors.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/Archive/ArchiveFileSystem.h"
#include "Runtime/FileSystem/Archive/ArchiveStorageReader.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/IFileAdapter.h"
#include "Runtime/FileSystem/Tests/ArchiveTestData.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace
{
// The hidden file goes in last, so its single byte is also the last byte of the archive's data
// stream. The read and seek test relies on that position, so append any new file before it.
std::vector<archivewriter::File> FilesWithHiddenAndNested()
{
    std::vector<archivewriter::File> files = MakeArchiveTestFiles();
    archivewriter::File hidden;
    hidden.path = ".hidden";
    hidden.data = {'h'};
    files.push_back(hidden);
    return files;
}

class ArchiveFileSystemTest : public fstest::FileSystemTest
{
protected:
    // The archive is written but not mounted, so each test picks what to mount and when. gtest
    // runs TearDown even when an assertion here returns early, and m_Archive is then still null.
    void SetUp() override
    {
        fstest::FileSystemTest::SetUp();
        m_Data = Path("Data");
        // mkdir returns 0 only for a folder it has just made, so one left over from elsewhere
        // stops the test here.
        ASSERT_EQ(mkdir(m_Data.c_str(), 0755), 0);
        m_Files = FilesWithHiddenAndNested();
        archivewriter::Options options;
        options.blockCodec = archivewriter::kCodecLZMA;
        options.blockSize = 65536;
        std::string error;
        ASSERT_TRUE(archivewriter::WriteArchiveFile(m_Files, options, m_Data + "/data.plimo3d", &error))
            << error;
        m_Archive = PLIMO_NEW(ArchiveFileSystem, kMemFile)(m_Data.c_str());
    }
    void TearDown() override
    {
        // The handler goes before the base class tears down, and with the same kMemFile label it
        // was allocated under.
        PLIMO_DELETE(m_Archive, kMemFile);
        fstest::FileSystemTest::TearDown();
    }

    // A record bound to the archive handler alone.
    FilePathRecord Record(const std::string& path) { return FilePathRecord(path.c_str(), m_Archive); }

    // The name must be the path of one of m_Files, because the search result is dereferenced
    // without a check. The reference points into m_Files and holds only while that vector is
    // unchanged.
    const archivewriter::File& FileNamed(const char* name)
    {
        return *std::find_if(m_Files.begin(), m_Files.end(),
                             [&](const archivewriter::File& f) { return f.path == name; });
    }

    std::string m_Data;
    std::vector<archivewriter::File> m_Files;
    ArchiveFileSystem* m_Archive = nullptr;
};
} // namespace

TEST_F(ArchiveFileSystemTest, MountedEntriesExistOpenAndRead)
{
    ASSERT_TRUE(m_Archive->Mount((m_Data + "/data.plimo3d").c_str(), nullptr));
    FilePathRecord record = Record(m_Data + "/globalgamemanagers");
    EXPECT_TRUE(m_Archive->Exists(record));
    EXPECT_EQ(m_Archive->Size(record), FileNamed("globalgamemanagers").data.size());
    ASSERT_TRUE(m_Archive->Open(record, kFileModeRead, 0));
    // The buffer is larger than the entry, so one Read has to stop at the entry's end and report
    // the real count. The next entry's bytes must not leak into the result.
    std::vector<uint8_t> content(100000);
    uint64_t got = 0;
    ASSERT_TRUE(m_Archive->Read(record, content.size(), content.data(), &got));
    content.resize(got);
    EXPECT_EQ(content, FileNamed("globalgamemanagers").data);
    EXPECT_EQ(m_Archive->Position(record), got);
    EXPECT_TRUE(m_Archive->Close(record));
    // Closing is not idempotent: the second Close of the same record answers false.
    EXPECT_FALSE(m_Archive->Close(record));

    FilePathRecord missing = Record(m_Data + "/level1");
    EXPECT_FALSE(m_Archive->Exists(missing));
    EXPECT_FALSE(m_Archive->Open(missing, kFileModeRead, 0));
    // A missing entry makes Open fail but leaves the record's error at 0, unlike the refused
    // Rename further down, which sets one.
    EXPECT_EQ(missing.error, 0u);
    EXPECT_FALSE(m_Archive->Open(record, kFileModeWrite, 0));

    // Directory entries and nested paths.
    FilePathRecord folder = Record(m_Data + "/Folder");
    EXPECT_TRUE(m_Archive->IsDirectory(folder));
    EXPECT_FALSE(m_Archive->IsDirectory(record));
    core::string parent;
    // Folder is an entry of the archive, so it can be given as a parent. Folder/Sub exists only as
    // part of deep.txt's path, and the split fails for it.
    EXPECT_TRUE(m_Archive->SplitParent((m_Data + "/Folder/noise.bin").c_str(), parent));
    EXPECT_EQ(std::string(parent.c_str()), m_Data + "/Folder");
    EXPECT_FALSE(m_Archive->SplitParent((m_Data + "/Folder/Sub/deep.txt").c_str(), parent));
    EXPECT_STREQ(m_Archive->GetName(), "Archive");
}

TEST_F(ArchiveFileSystemTest, ArchivesAnswerOnlyInsideTheirFolder)
{
    // An archive whose entry names climb out of the folder, or name a file elsewhere.
    std::vector<archivewriter::File> files(3);
    // With its leading slash removed, a system path equals this entry name. A handler that matched
    // on names alone would answer for a file outside its folder.
    files[0].path = "etc/passwd";
    files[1].path = "../outside";
    files[2].path = "level0";
    for (archivewriter::File& f : files)
        f.data = {'x'};
    std::string error;
    ASSERT_TRUE(
        archivewriter::WriteArchiveFile(files, archivewriter::Options(), m_Data + "/evil.plimo3d", &error))
        << error;
    ASSERT_TRUE(m_Archive->Mount((m_Data + "/evil.plimo3d").c_str(), nullptr));

    // The column handled is about the text of the path, while exists needs an entry as well.
    // "Data2/level0" shares the letters of the folder but not the separator after them, so it is
    // not handled. "Data/../outside" lies under the folder as text and is handled, yet it finds
    // nothing, although an entry of exactly that name was packed.
    const struct
    {
        std::string path;
        bool handled;
        bool exists;
    } cases[] = {
        {m_Data + "/level0", true, true},
        {m_Data + "/etc/passwd", true, true},
        {"/etc/passwd", false, false},
        {"etc/passwd", false, false},
        {"level0", false, false},
        {m_Data + "2/level0", false, false},
        {m_Data + "/../outside", true, false},
        {m_Data + "/./level0", true, false},
        {Path("level0"), false, false},
    };
    for (const auto& c : cases)
    {
        FilePathRecord record = Record(c.path);
        EXPECT_EQ(m_Archive->HandlesPath(c.path.c_str()), c.handled) << c.path;
        // IsAbsolute means absolute for this handler, so it must agree with HandlesPath; even
        // "/etc/passwd" answers false.
        EXPECT_EQ(m_Archive->IsAbsolute(c.path.c_str()), c.handled) << c.path;
        EXPECT_EQ(m_Archive->Exists(record), c.exists) << c.path;
        EXPECT_EQ(m_Archive->Open(record, kFileModeRead, 0), c.exists) << c.path;
        // Close also runs for the records whose Open was refused, so its result is ignored here.
        m_Archive->Close(record);
    }
    // A relative name is joined to the folder, but one with a leading slash comes back unchanged
    // and therefore stays outside the handler, even though etc/passwd is an entry.
    EXPECT_EQ(std::string(m_Archive->ToAbsolute("level0").c_str()), m_Data + "/level0");
    EXPECT_EQ(std::string(m_Archive->ToAbsolute("/etc/passwd").c_str()), "/etc/passwd");
}

TEST_F(ArchiveFileSystemTest, MountsTwiceRefusedAndLaterEntriesWin)
{
    const std::string first = m_Data + "/data.plimo3d";
    ASSERT_TRUE(m_Archive->Mount(first.c_str(), nullptr));
    EXPECT_FALSE(m_Archive->Mount(first.c_str(), nullptr));
    FilePathRecord before = Record(m_Data + "/level0");
    EXPECT_EQ(m_Archive->Size(before), FileNamed("level0").data.size());

    std::vector<archivewriter::File> patch(1);
    patch[0].path = "level0";
    patch[0].data = {'n', 'e', 'w'};
    std::string error;
    ASSERT_TRUE(
        archivewriter::WriteArchiveFile(patch, archivewriter::Options(), m_Data + "/patch.plimo3d", &error));
    // The failing mount sits between two good ones, so the checks below also show that it takes
    // nothing away from the first archive.
    EXPECT_FALSE(m_Archive->Mount((m_Data + "/missing.plimo3d").c_str(), nullptr));
    ASSERT_TRUE(m_Archive->Mount((m_Data + "/patch.plimo3d").c_str(), nullptr));
    FilePathRecord record = Record(m_Data + "/level0");
    // The patch holds level0 alone, with the three bytes of "new". A size of 3 therefore means
    // that the later mount replaced the earlier entry of that name.
    EXPECT_EQ(m_Archive->Size(record), 3u);
    // The other entries of the first archive stay.
    FilePathRecord other = Record(m_Data + "/globalgamemanagers");
    EXPECT_TRUE(m_Archive->Exists(other));
}

TEST_F(ArchiveFileSystemTest, EnumerationListsChildrenOrEverythingAndFilters)
{
    ASSERT_TRUE(m_Archive->Mount((m_Data + "/data.plimo3d").c_str(), nullptr));
    // Gathers the paths into a set, so the order of the rows is not checked and a row given twice
    // would go unnoticed. The handler's own answer comes back through ok.
    auto list = [&](const std::string& path, bool recursive, uint32_t filter, bool* ok)
    {
        FilePathRecord record = Record(path);
        DirectoryEntries rows(kMemTempAlloc);
        uint64_t reserved = 0;
        *ok = m_Archive->Enumerate(record, rows, recursive, &reserved, filter);
        std::set<std::string> names;
        for (const DirectoryEntryInfo& row : rows)
            names.insert(row.path);
        return names;
    };
    const std::string d = m_Data + "/";
    bool ok = false;
    // Rows carry full paths, not names relative to the listed folder. Folder appears itself, but
    // what lies below it does not.
    EXPECT_EQ(list(m_Data, false, 0, &ok),
              (std::set<std::string>{d + ".hidden", d + "Folder", d + "empty.resource",
                                     d + "globalgamemanagers", d + "level0", d + "sharedassets0.assets"}));
    EXPECT_TRUE(ok);
    // A trailing slash on the folder makes no difference. The six names above and the two below
    // Folder give eight, the number of files packed.
    EXPECT_EQ(list(m_Data + "/", true, 0, &ok).size(), m_Files.size());
    EXPECT_EQ(list(m_Data + "/Folder", false, 0, &ok), (std::set<std::string>{d + "Folder/noise.bin"}));
    EXPECT_EQ(list(m_Data + "/Folder", true, 0, &ok),
              (std::set<std::string>{d + "Folder/noise.bin", d + "Folder/Sub/deep.txt"}));
    // "Folder/Sub" has no directory entry of its own.
    list(m_Data + "/Folder/Sub", false, 0, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(list(m_Data, false, kEnumerateSkipDotCvsAndBackups, &ok).count(d + ".hidden"), 0u);
    // This filter drops .hidden as well as the visible files, so only the directory entry is left.
    EXPECT_EQ(list(m_Data, false, kEnumerateSkipVisibleFiles, &ok), (std::set<std::string>{d + "Folder"}));
}

TEST_F(ArchiveFileSystemTest, ReadsAndSeeksOfAnOpenEntry)
{
    ASSERT_TRUE(m_Archive->Mount((m_Data + "/data.plimo3d").c_str(), nullptr));
    FilePathRecord record = Record(m_Data + "/globalgamemanagers");
    ASSERT_TRUE(m_Archive->Open(record, kFileModeRead, 0));
    const std::vector<uint8_t>& data = FileNamed("globalgamemanagers").data;
    const uint64_t size = data.size();
    uint8_t buffer[100];
    uint64_t got = 0;
    // Ten bytes remain from this offset, so a request for 100 succeeds with a count of 10.
    ASSERT_TRUE(m_Archive->ReadAt(record, size - 10, 100, buffer, &got));
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(memcmp(buffer, data.data() + size - 10, 10), 0);
    // Other entries follow this one in the stream, so a read exactly at its end succeeds with 0
    // bytes. One byte further is outside the entry and fails.
    EXPECT_TRUE(m_Archive->ReadAt(record, size, 100, buffer, &got));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(m_Archive->ReadAt(record, size + 1, 100, buffer, &got));

    ASSERT_TRUE(m_Archive->Seek(record, 10, kFileSeekBegin));
    EXPECT_TRUE(m_Archive->Seek(record, 5, kFileSeekCurrent));
    EXPECT_EQ(m_Archive->Position(record), 15u);
    // Seeking is stricter than ReadAt: the position equal to the size is refused. Going back 100
    // from 15 would be negative and is refused too, and both failures leave the position at 15.
    EXPECT_FALSE(m_Archive->Seek(record, static_cast<int64_t>(size), kFileSeekBegin));
    EXPECT_FALSE(m_Archive->Seek(record, -100, kFileSeekCurrent));
    EXPECT_EQ(m_Archive->Position(record), 15u);
    // An offset from the end counts backwards as a positive number: 4 gives size - 4, and the read
    // that follows gets those 4 bytes.
    EXPECT_TRUE(m_Archive->Seek(record, 4, kFileSeekEnd));
    EXPECT_EQ(m_Archive->Position(record), size - 4);
    ASSERT_TRUE(m_Archive->Read(record, 100, buffer, &got));
    EXPECT_EQ(got, 4u);

    uint64_t written = 0;
    EXPECT_FALSE(m_Archive->Write(record, 1, buffer, &written));
    EXPECT_FALSE(m_Archive->SetLength(record, 1));
    EXPECT_TRUE(m_Archive->Close(record));

    // The last entry ends at the end of the stream: reading at its end fails there.
    FilePathRecord last = Record(m_Data + "/.hidden");
    ASSERT_TRUE(m_Archive->Open(last, kFileModeRead, 0));
    // The entry is one byte long, so offset 1 is both its end and the end of the whole stream.
    EXPECT_FALSE(m_Archive->ReadAt(last, 1, 10, buffer, &got));
    m_Archive->Close(last);

    FilePathRecord other = Record(m_Data + "/level0");
    EXPECT_FALSE(m_Archive->CreateFile(other));
    EXPECT_FALSE(m_Archive->Delete(other, true));
    EXPECT_FALSE(m_Archive->Lock(other, kFileLockShared));
    FilePathRecord target = Record(m_Data + "/level9");
    EXPECT_FALSE(m_Archive->Rename(other, target));
    // The error lands on the source record of the rename.
    EXPECT_EQ(other.error, static_cast<uint32_t>(kFileErrorNotSupported));
}

namespace
{
struct CountingFile : IFile
{
    explicit CountingFile(int* closes) : closes(closes) {}
    bool IsOpen() override { return true; }
    bool Close() override
    {
        ++*closes;
        return true;
    }
    // The offset is ignored and the request is reported as filled in full, so the caller can tell
    // from the last byte that the whole size got through.
    bool ReadAt(uint64_t, uint64_t size, void* buffer, uint64_t* read) override
    {
        memset(buffer, 'z', size);
        *read = size;
        return true;
    }
    bool Read(uint64_t size, void* buffer, uint64_t* read) override { return ReadAt(0, size, buffer, read); }
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    bool Seek(int64_t, uint32_t) override { return true; }
    uint64_t Position() override { return 0; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() override { return 42; }
    bool Flush() override { return true; }
    int* closes;
};
} // namespace

TEST(IFileAdapter, ClosingAnOwningRecordClosesAndFreesTheFile)
{
    for (bool owns : {true, false})
    {
        int closes = 0;
        CountingFile* file = PLIMO_NEW(CountingFile, kMemFile)(&closes);
        FilePathRecord record;
        // With owns set, closing the record closes and frees the file; otherwise the record only
        // lets go of it. Either way the record ends up without a handler or a file.
        InitializeIFileAdapterRecord(record, kMemFile, file, owns);
        ASSERT_NE(record.accessorHandler, nullptr);
        EXPECT_EQ(record.accessorHandler->Size(record), 42u);
        uint8_t buffer[3];
        uint64_t got = 0;
        EXPECT_TRUE(record.accessorHandler->Read(record, 3, buffer, &got));
        EXPECT_EQ(buffer[2], 'z');
        EXPECT_TRUE(record.accessorHandler->Close(record));
        EXPECT_EQ(record.accessorHandler, nullptr);
        EXPECT_EQ(record.file, nullptr);
        EXPECT_EQ(closes, owns ? 1 : 0);
        // A file that was not owned is still alive and has to be freed here. After an owning close
        // this would be a second delete.
        if (!owns)
            PLIMO_DELETE(file, kMemFile);
    }
}

namespace
{
// Adds nothing to the base fixture: InstallPlayerDataArchive sets up the handler here, so no
// separate one is needed.
class PlayerDataArchiveTest : public fstest::FileSystemTest
{
};
} // namespace

TEST_F(PlayerDataArchiveTest, MountedArchiveAnswersBeforeTheLocalFolder)
{
    const std::string data = Path("Data");
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    const std::vector<archivewriter::File> files = MakeArchiveTestFiles();
    std::string error;
    ASSERT_TRUE(
        archivewriter::WriteArchiveFile(files, archivewriter::Options(), data + "/data.plimo3d", &error))
        << error;
    // level0 exists both in the archive and on disk, level1 only on disk. The first shows which
    // side wins, the second that names the archive lacks still reach the local folder.
    fstest::WriteFile(data + "/level0", "local level0");
    fstest::WriteFile(data + "/level1", "local level1");

    ASSERT_TRUE(InstallPlayerDataArchive(data.c_str(), (data + "/data.plimo3d").c_str()));
    ASSERT_NE(GetFileSystem()->GetArchiveHandler(), nullptr);

    // Reads in chunks until a read fails or gives 0 bytes, since the end of an entry can show up
    // either way. An error halfway leaves the content short, and the comparison catches it.
    auto readAll = [](const std::string& path)
    {
        FileAccessor accessor;
        std::string content;
        if (!accessor.OpenPath(path.c_str(), kFileModeRead))
            return std::string("<cannot open>");
        char buffer[65536];
        uint64_t got = 0;
        while (accessor.Read(sizeof(buffer), buffer, &got) && got > 0)
            content.append(buffer, got);
        return content;
    };
    // The indices follow the order of MakeArchiveTestFiles: 0 is globalgamemanagers and 1 is
    // level0.
    const std::vector<uint8_t>& level0 = files[1].data;
    EXPECT_EQ(readAll(data + "/level0"), std::string(level0.begin(), level0.end()));
    EXPECT_EQ(readAll(data + "/level1"), "local level1");
    FilePathRecord record((data + "/globalgamemanagers").c_str());
    EXPECT_TRUE(record.Exists());
    EXPECT_EQ(record.Size(), files[0].data.size());

    // Several threads read entries through the file system at once.
    std::atomic<int> failures(0);
    // Threads count mismatches in an atomic, and the one expectation runs after the joins. Each
    // call of readAll has its own accessor, so the threads share the mounted archive but no open
    // record.
    auto work = [&](size_t index)
    {
        for (int i = 0; i < 5; ++i)
        {
            const archivewriter::File& file = files[index];
            if (readAll(data + "/" + file.path) != std::string(file.data.begin(), file.data.end()))
                failures.fetch_add(1);
        }
    };
    std::thread a(work, 0), b(work, 1), c(work, 5);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(failures.load(), 0);
}
