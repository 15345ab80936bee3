/*
 * Exercises the local file handlers against real files in a per-test folder. A record carries the
 * path, the handler, the open stream and the last error; tests pass it to the handler's methods
 * and then compare the return value, the record's state and the disk, since a call can report one
 * thing and do another. Streams are closed before a file is read back by other means, because
 * written bytes may still sit in a buffer. Some tests change process-wide settings such as the
 * current directory, the bundle path or the data root and put them back afterwards.
 */
#include "Platform/Sandbox/Sandbox.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/LocalFileSystem.h"
#include "Runtime/FileSystem/Tests/FakeFileSystemHandler.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using fstest::PathExists;
using fstest::ReadFile;
using fstest::WriteFile;

// Shares one handler among the records of a test and binds them to it directly, so a call does not
// depend on which handler the file system would choose for the path.
class LocalFileSystemTest : public fstest::FileSystemTest
{
protected:
    FilePathRecord Record(const std::string& path) { return FilePathRecord(path.c_str(), &m_Local); }
    // Cuts off the test folder and one slash, so "<folder>/d/sub" becomes "d/sub". A set is used
    // because the order in which a directory lists its entries is not defined.
    std::set<std::string> Names(const DirectoryEntries& rows)
    {
        std::set<std::string> names;
        for (const DirectoryEntryInfo& row : rows)
            names.insert(std::string(row.path).substr(m_Folder.Path().size() + 1));
        return names;
    }

    LocalFileSystemiPhone m_Local;
};

// One record is reused through the modes, so each Open also has to work on a record left over from
// a failed open or a close.
TEST_F(LocalFileSystemTest, OpenModesCreateTruncateAndAppend)
{
    const std::string path = Path("file");
    FilePathRecord record = Record(path);
    EXPECT_FALSE(m_Local.Open(record, kFileModeRead, 0));
    // The error tells a missing file from other failures, and no stream may remain in the record.
    EXPECT_EQ(record.error, kFileErrorNotFound);
    EXPECT_EQ(record.file, nullptr);

    // Read-write on a missing file creates it empty.
    ASSERT_TRUE(m_Local.Open(record, kFileModeReadWrite, 0));
    EXPECT_EQ(record.handler, &m_Local);
    EXPECT_TRUE(m_Local.Close(record));
    EXPECT_TRUE(PathExists(path));
    EXPECT_EQ(ReadFile(path), "");

    WriteFile(path, "0123456789");
    ASSERT_TRUE(m_Local.Open(record, kFileModeAppend, 0));
    // Append mode stands at the end right after opening, before anything is written.
    EXPECT_EQ(m_Local.Position(record), 10u);
    uint64_t n = 0;
    EXPECT_TRUE(m_Local.Write(record, 2, "ab", &n));
    EXPECT_EQ(n, 2u);
    // The size is asked while the stream is open, so it has to include the two bytes even if they
    // are still buffered: 10 + 2 = 12.
    EXPECT_EQ(m_Local.Size(record), 12u);
    EXPECT_TRUE(m_Local.Close(record));
    EXPECT_EQ(ReadFile(path), "0123456789ab");

    // Nothing is written here; opening for writing alone empties the file.
    ASSERT_TRUE(m_Local.Open(record, kFileModeWrite, 0));
    EXPECT_TRUE(m_Local.Close(record));
    EXPECT_EQ(ReadFile(path), "");
    // A second close without a stream is harmless.
    EXPECT_TRUE(m_Local.Close(record));
}

TEST_F(LocalFileSystemTest, ReadsAtTheEndAndPastIt)
{
    const std::string path = Path("data");
    WriteFile(path, "hello");
    FilePathRecord record = Record(path);
    ASSERT_TRUE(m_Local.Open(record, kFileModeRead, 0));
    char buffer[16];
    // A value no read here can return, so a count that is left unset would be noticed.
    uint64_t n = 99;
    // Asking for 16 bytes of a 5-byte file is a success with a short count. Callers must use the
    // count, not the size they asked for.
    EXPECT_TRUE(m_Local.Read(record, sizeof(buffer), buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "hello");
    // At the end: false with nothing read and no error.
    EXPECT_FALSE(m_Local.Read(record, sizeof(buffer), buffer, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(record.error, kFileErrorNone);
    // Positional reads past the end succeed with nothing.
    EXPECT_TRUE(m_Local.ReadAt(record, 100, 4, buffer, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(m_Local.ReadAt(record, 3, 10, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "lo");
    EXPECT_FALSE(m_Local.Write(record, 1, "x", &n)) << "read-only stream";
    m_Local.Close(record);

    // This record never had a stream: reading and seeking fail, and the position is 0 instead of
    // an error value.
    FilePathRecord closed = Record(path);
    EXPECT_FALSE(m_Local.Read(closed, 1, buffer, &n));
    EXPECT_FALSE(m_Local.Seek(closed, 0, kFileSeekBegin));
    EXPECT_EQ(m_Local.Position(closed), 0u);
}

// Large reads of read-only streams bypass the stream's buffer; they must read and position the stream
// as buffered reads do, also after a small read filled the buffer and past the end.
TEST_F(LocalFileSystemTest, LargeReadsAtPositionsKeepTheStreamInStep)
{
    const std::string path = Path("large");
    std::string content(40000, '\0');
    // i * 7 alone would repeat after 26 bytes. The i / 251 term shifts the pattern along the file,
    // which makes data read from a wrong offset likely to differ.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    WriteFile(path, content);
    std::vector<char> buffer(content.size());
    uint64_t n = 0;

    FilePathRecord record = Record(path);
    ASSERT_TRUE(m_Local.Open(record, kFileModeRead, 0));
    // The small read may pull more than 10 bytes into the buffer, leaving the descriptor ahead of
    // the stream. The large read that follows must not start from there.
    EXPECT_TRUE(m_Local.ReadAt(record, 0, 10, buffer.data(), &n));
    EXPECT_TRUE(m_Local.ReadAt(record, 5000, 20000, buffer.data(), &n));
    EXPECT_EQ(std::string(buffer.data(), n), content.substr(5000, 20000));
    // 5000 + 20000: the position has to move as if the bytes had gone through the buffer, or the
    // next Read would return data from the wrong place.
    EXPECT_EQ(m_Local.Position(record), 25000u);
    EXPECT_TRUE(m_Local.Read(record, 10, buffer.data(), &n));
    EXPECT_EQ(std::string(buffer.data(), n), content.substr(25000, 10));
    // Past the end: what there is, without an error, and the stream at the end.
    EXPECT_TRUE(m_Local.ReadAt(record, 30000, 20000, buffer.data(), &n));
    EXPECT_EQ(std::string(buffer.data(), n), content.substr(30000));
    EXPECT_EQ(m_Local.Position(record), 40000u);
    EXPECT_FALSE(m_Local.Read(record, 10, buffer.data(), &n));
    EXPECT_EQ(record.error, kFileErrorNone);
    EXPECT_EQ(m_Local.Size(record), 40000u);
    m_Local.Close(record);

    // A stream that writes may hold bytes the file lacks yet: a large read still sees them.
    ASSERT_TRUE(m_Local.Open(record, kFileModeReadWrite, 0));
    EXPECT_TRUE(m_Local.WriteAt(record, 20000, 3, "XYZ", &n));
    // Starts one byte before the unflushed "XYZ" and ends at 39999, within the file, so the full
    // 20000 bytes are expected.
    EXPECT_TRUE(m_Local.ReadAt(record, 19999, 20000, buffer.data(), &n));
    EXPECT_EQ(std::string(buffer.data(), 5), content.substr(19999, 1) + "XYZ" + content.substr(20003, 1));
    EXPECT_EQ(n, 20000u);
    m_Local.Close(record);
}

TEST_F(LocalFileSystemTest, SeekOriginsAndSetLength)
{
    const std::string path = Path("seek");
    WriteFile(path, "0123456789");
    FilePathRecord record = Record(path);
    ASSERT_TRUE(m_Local.Open(record, kFileModeReadWrite, 0));
    struct Case
    {
        int64_t offset;
        uint32_t origin;
        uint64_t expected;
    };
    // The cases run in order on one stream: the second starts from the first one's result, 4 + 2 =
    // 6. In the last, 77 is no known origin and is taken as the beginning: from the current
    // position or the end, both 10 by then, the result would be 11.
    const Case cases[] = {{4, kFileSeekBegin, 4},
                          {2, kFileSeekCurrent, 6},
                          {-3, kFileSeekEnd, 7},
                          {0, kFileSeekEnd, 10},
                          {1, 77, 1}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(m_Local.Seek(record, c.offset, c.origin));
        EXPECT_EQ(m_Local.Position(record), c.expected) << c.offset << " from " << c.origin;
    }
    uint64_t n = 0;
    // "0123456789" becomes "01abc56789", is cut to "01abc5" and then grows to 8 with two zero
    // bytes. The expected string needs its explicit length because of those zeros.
    EXPECT_TRUE(m_Local.WriteAt(record, 2, 3, "abc", &n));
    EXPECT_TRUE(m_Local.SetLength(record, 6));
    EXPECT_EQ(m_Local.Size(record), 6u);
    EXPECT_TRUE(m_Local.SetLength(record, 8));
    m_Local.Close(record);
    EXPECT_EQ(ReadFile(path), std::string("01abc5\0\0", 8));
}

TEST_F(LocalFileSystemTest, PathQueries)
{
    {
        // The handler is built after HOME changes, and the inner scope puts the variable back
        // before the remaining queries.
        fstest::ScopedEnvironment home("HOME", "/var/mobile");
        LocalFileSystemPosix fresh;
        EXPECT_STREQ(fresh.ToAbsolute("~/Documents").c_str(), "/var/mobile/Documents");
    }
    FileSystem::SetCurrentDirectory("/app");
    EXPECT_STREQ(m_Local.ToAbsolute("Data/level0").c_str(), "/app/Data/level0");
    EXPECT_STREQ(m_Local.ToAbsolute("/abs/x").c_str(), "/abs/x");
    // The current directory is shared by the file system, so it goes back to the test folder.
    FileSystem::SetCurrentDirectory(m_Folder.Path().c_str());

    core::string parent("untouched");
    // Backslashes count as separators and come out as slashes, and the trailing one does not form
    // an empty last component.
    EXPECT_TRUE(m_Local.SplitParent("a\\b\\c\\", parent));
    EXPECT_STREQ(parent.c_str(), "a/b");
    // A path directly below the root has an empty parent and still succeeds, while a name without
    // a separator fails and leaves the output as it was. The return value is what tells the two
    // apart.
    EXPECT_TRUE(m_Local.SplitParent("/top", parent));
    EXPECT_STREQ(parent.c_str(), "");
    parent = "untouched";
    EXPECT_FALSE(m_Local.SplitParent("plain", parent));
    EXPECT_STREQ(parent.c_str(), "untouched");

    EXPECT_STREQ(m_Local.LastComponent("dir/file.txt"), "file.txt");
    EXPECT_STREQ(m_Local.LastComponent("file.txt"), "file.txt");
    EXPECT_STREQ(m_Local.LastComponent("dir\\win.txt"), "win.txt");
    EXPECT_TRUE(m_Local.IsAbsolute("/x"));
    EXPECT_FALSE(m_Local.IsAbsolute("x"));
    EXPECT_FALSE(m_Local.IsAbsolute(nullptr));

    const std::string file = Path("f");
    WriteFile(file, "abc");
    FilePathRecord record = Record(file);
    FilePathRecord missing = Record(Path("missing"));
    FilePathRecord folder = Record(m_Folder.Path());
    EXPECT_TRUE(m_Local.Exists(record));
    EXPECT_FALSE(m_Local.Exists(missing));
    EXPECT_FALSE(m_Local.IsDirectory(record));
    EXPECT_TRUE(m_Local.IsDirectory(folder));
    EXPECT_EQ(m_Local.Size(record), 3u);
    // A missing file reports size 0 and time 0, just as an empty file reports size 0, so callers
    // who need the difference have to ask Exists.
    EXPECT_EQ(m_Local.Size(missing), 0u);
    EXPECT_EQ(m_Local.GetModificationTime(missing), 0);
    struct stat status;
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(m_Local.GetModificationTime(record), UnixSecondsToFileTicks(status.st_mtime));
    EXPECT_FALSE(m_Local.ExistsForFlags(record, 1));
    EXPECT_TRUE(m_Local.ExistsForFlags(record, 2));

    ASSERT_EQ(symlink(file.c_str(), Path("link").c_str()), 0);
    FilePathRecord link = Record(Path("link"));
    EXPECT_TRUE(m_Local.IsSymbolicLink(link));
    EXPECT_FALSE(m_Local.IsSymbolicLink(record));
    FilePathRecord resolved;
    ASSERT_TRUE(m_Local.ResolvePath(link, resolved));
    char real[PATH_MAX];
    // The test folder may itself lie behind a link, so the expected path is resolved too instead
    // of being taken as written.
    ASSERT_NE(realpath(file.c_str(), real), nullptr);
    EXPECT_STREQ(resolved.path, real);
    // The resolved record is assigned the file system's root handler, not the handler that did the
    // resolving.
    EXPECT_EQ(resolved.handler, GetFileSystem()->GetRootHandler());
    EXPECT_FALSE(m_Local.ResolvePath(missing, resolved));
}

TEST_F(LocalFileSystemTest, CreateTouchAndRename)
{
    FilePathRecord file = Record(Path("new"));
    EXPECT_TRUE(m_Local.CreateFile(file));
    EXPECT_TRUE(PathExists(Path("new")));
    FilePathRecord directory = Record(Path("dir"));
    EXPECT_TRUE(m_Local.CreateDirectory(directory));
    // Creating a folder that exists is a failure, so a caller who only needs it to be there has to
    // check first.
    EXPECT_FALSE(m_Local.CreateDirectory(directory));
    FilePathRecord orphan = Record(Path("no/such/parent"));
    EXPECT_FALSE(m_Local.CreateDirectory(orphan)) << "parents are not created";

    EXPECT_TRUE(m_Local.Touch(file));
    FilePathRecord absent = Record(Path("absent"));
    // Touch updates existing files only; it must not create one as the shell command of that name
    // does.
    EXPECT_FALSE(m_Local.Touch(absent));
    EXPECT_FALSE(PathExists(Path("absent")));

    FilePathRecord target = Record(Path("dir/moved"));
    EXPECT_TRUE(m_Local.Rename(file, target));
    EXPECT_EQ(file.error, kFileErrorNone);
    EXPECT_TRUE(PathExists(Path("dir/moved")));
    FilePathRecord gone = Record(Path("new"));
    EXPECT_FALSE(m_Local.Rename(gone, target));
    // The error of a failed rename is reported in the source record.
    EXPECT_EQ(gone.error, kFileErrorNotFound);
}

TEST_F(LocalFileSystemTest, DeleteReportsTheRealResult)
{
    mkdir(Path("dir").c_str(), 0755);
    mkdir(Path("dir/sub").c_str(), 0755);
    WriteFile(Path("dir/a"), "1");
    WriteFile(Path("dir/sub/b"), "2");
    FilePathRecord dir = Record(Path("dir"));
    // Without the recursive flag a folder with content is refused, and its files must still be
    // there afterwards.
    EXPECT_FALSE(m_Local.Delete(dir, false));
    EXPECT_TRUE(PathExists(Path("dir/a")));
    EXPECT_TRUE(m_Local.Delete(dir, true));
    EXPECT_FALSE(PathExists(Path("dir")));

    FilePathRecord missing = Record(Path("missing"));
    EXPECT_FALSE(m_Local.Delete(missing, true));
    EXPECT_FALSE(m_Local.DeleteRecursive(missing)) << "a failed deletion is not a success";

    // A link to a folder is removed without touching the folder's contents.
    mkdir(Path("kept").c_str(), 0755);
    WriteFile(Path("kept/inside"), "x");
    // The recursive deletion has to look at the link itself. Following it would empty "kept",
    // which the last check would catch.
    ASSERT_EQ(symlink(Path("kept").c_str(), Path("alias").c_str()), 0);
    FilePathRecord alias = Record(Path("alias"));
    EXPECT_TRUE(m_Local.DeleteRecursive(alias));
    EXPECT_FALSE(PathExists(Path("alias")));
    EXPECT_TRUE(PathExists(Path("kept/inside")));
}

TEST_F(LocalFileSystemTest, DeleteRecursiveFailsWhenSomethingStays)
{
    // The superuser may delete from a read-only folder, so the failure this test needs would not
    // occur.
    if (getuid() == 0)
        GTEST_SKIP() << "permissions do not hold for the superuser";
    mkdir(Path("locked").c_str(), 0755);
    mkdir(Path("locked/inner").c_str(), 0755);
    WriteFile(Path("locked/inner/f"), "x");
    // Removing a file needs write permission on its folder, so "f" stays, and with it "inner" and
    // "locked".
    chmod(Path("locked/inner").c_str(), 0555);
    FilePathRecord locked = Record(Path("locked"));
    EXPECT_FALSE(m_Local.DeleteRecursive(locked));
    // Write permission comes back so that the test folder can be cleaned up.
    chmod(Path("locked/inner").c_str(), 0755);
}

TEST_F(LocalFileSystemTest, CopyInBlocksAndNothingOnFailure)
{
    // Large enough that a copy in blocks takes several rounds; the content differs from byte to
    // byte so that lost or shifted data shows.
    std::string content(200000, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31 + 7);
    WriteFile(Path("big"), content);
    FilePathRecord source = Record(Path("big"));
    FilePathRecord target = Record(Path("copy"));
    ASSERT_TRUE(m_Local.Copy(source, target));
    EXPECT_EQ(ReadFile(Path("copy")), content);

    WriteFile(Path("empty"), "");
    FilePathRecord empty = Record(Path("empty"));
    FilePathRecord emptyCopy = Record(Path("empty-copy"));
    // No bytes to transfer, but the target has to be created all the same.
    EXPECT_TRUE(m_Local.Copy(empty, emptyCopy));
    EXPECT_EQ(ReadFile(Path("empty-copy")), "");

    FilePathRecord missing = Record(Path("missing"));
    FilePathRecord never = Record(Path("never"));
    // The source has to be opened before the target is created, or a failed copy would leave an
    // empty file behind.
    EXPECT_FALSE(m_Local.Copy(missing, never));
    EXPECT_FALSE(PathExists(Path("never")));

    // Copying a file onto itself must not truncate it.
    FilePathRecord same = Record(Path("big"));
    EXPECT_FALSE(m_Local.Copy(source, same));
    EXPECT_EQ(ReadFile(Path("big")), content);
}

TEST_F(LocalFileSystemTest, CopyRemovesThePartialTargetWhenAWriteFails)
{
    fstest::FakeFileSystemHandler failing("fail:");
    // The fake handler stops accepting data at 70000 of the 200000 bytes, so the failure comes
    // after part of the target has been written.
    failing.writeLimit = 70000;
    ASSERT_TRUE(GetFileSystem()->AddHandler(&failing));
    WriteFile(Path("big"), std::string(200000, 'z'));
    FilePathRecord source = Record(Path("big"));
    // The target belongs to another handler than the one copying, so both the writes and the
    // removal of the partial file have to go through the target's own handler.
    FilePathRecord target("fail:target", &failing);
    EXPECT_FALSE(m_Local.Copy(source, target));
    EXPECT_EQ(failing.files.count("fail:target"), 0u);
    ASSERT_EQ(failing.deleted.size(), 1u);
    EXPECT_EQ(failing.deleted[0], "fail:target");
    GetFileSystem()->RemoveHandler(&failing);
}

TEST_F(LocalFileSystemTest, EnumerateListsFiltersAndRecurses)
{
    mkdir(Path("d").c_str(), 0755);
    mkdir(Path("d/CVS").c_str(), 0755);
    mkdir(Path("d/sub").c_str(), 0755);
    WriteFile(Path("d/.DS_Store"), "");
    WriteFile(Path("d/notes~"), "");
    WriteFile(Path("d/keep.txt"), "");
    WriteFile(Path("d/sub/deep"), "");
    WriteFile(Path("d/CVS/entries"), "");

    DirectoryEntries rows(kMemTempAlloc);
    uint64_t reserved = 0;
    FilePathRecord d = Record(Path("d"));
    // Without flags nothing is filtered, hidden files included, and without recursion "sub/deep"
    // is missing from the rows.
    ASSERT_TRUE(m_Local.Enumerate(d, rows, false, &reserved, 0));
    EXPECT_EQ(Names(rows),
              (std::set<std::string>{"d/CVS", "d/sub", "d/.DS_Store", "d/notes~", "d/keep.txt"}));
    for (const DirectoryEntryInfo& row : rows)
    {
        const std::string name = row.path;
        // For this tree the expected hidden flag follows from the path: a component that starts
        // with a dot.
        EXPECT_EQ(row.isHidden != 0, name.find("/.") != std::string::npos) << name;
        EXPECT_EQ(row.isDirectory != 0, name.ends_with("CVS") || name.ends_with("sub")) << name;
        EXPECT_GT(row.modificationTime, UnixSecondsToFileTicks(0));
    }

    rows.clear();
    // The flag 0x20 drops "CVS", ".DS_Store" and names ending in "~". Recursion adds "sub/deep".
    ASSERT_TRUE(m_Local.Enumerate(d, rows, true, &reserved, 0x20));
    // The filtered CVS folder is not entered either.
    EXPECT_EQ(Names(rows), (std::set<std::string>{"d/sub", "d/keep.txt", "d/sub/deep"}));

    // A trailing slash must not be doubled in the rows: the names have to be "d/keep.txt", not
    // "d//keep.txt".
    FilePathRecord slash = Record(Path("d/"));
    rows.clear();
    // Together the two bits leave out folders and hidden files; "notes~" stays because the filter
    // from the previous call is not set.
    ASSERT_TRUE(m_Local.Enumerate(slash, rows, false, &reserved, 0x10 | 0x02));
    EXPECT_EQ(Names(rows), (std::set<std::string>{"d/notes~", "d/keep.txt"}));

    FilePathRecord missing = Record(Path("nothing"));
    EXPECT_FALSE(m_Local.Enumerate(missing, rows, false, &reserved, 0));
    // Remains 0 after the successful calls as well as the failed one.
    EXPECT_EQ(reserved, 0u);
}

TEST_F(LocalFileSystemTest, EnumerateDoesNotFollowLinkedFoldersInCircles)
{
    mkdir(Path("loop").c_str(), 0755);
    // The link points to the folder that contains it, so following it would give
    // "loop/again/again" and so on without end.
    ASSERT_EQ(symlink(Path("loop").c_str(), Path("loop/again").c_str()), 0);
    DirectoryEntries rows(kMemTempAlloc);
    FilePathRecord loop = Record(Path("loop"));
    ASSERT_TRUE(m_Local.Enumerate(loop, rows, true, nullptr, 0));
    ASSERT_EQ(rows.size(), 1u);
    // The row says both that the entry is a link and that it leads to a folder, so a caller who
    // descends by itself has to check isLink.
    EXPECT_TRUE(rows[0].isLink);
    EXPECT_TRUE(rows[0].isDirectory);
}

TEST_F(LocalFileSystemTest, LocksAreAdvisoryAndNeverBlock)
{
    const std::string path = Path("lockme");
    WriteFile(path, "x");
    FilePathRecord record = Record(path);
    EXPECT_FALSE(m_Local.IsLocked(record));

    // Another holder (its own open file description) takes the lock.
    const int other = open(path.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(m_Local.IsLocked(record));
    FilePathRecord dir = Record(m_Folder.Path());
    EXPECT_TRUE(m_Local.IsLocked(dir)) << "a folder is locked when a file below it is";
    FilePathRecord contender = Record(path);
    EXPECT_FALSE(m_Local.Lock(contender, kFileLockShared));
    // A failed attempt must not leave the stream behind that was needed to try the lock.
    EXPECT_EQ(contender.file, nullptr);
    flock(other, LOCK_UN);
    close(other);

    // The lock lives as long as the stream that took it, so the accessor keeps that stream and its
    // record is the one to pass for the release.
    FileAccessor holder;
    FilePathRecord lockRecord(path.c_str());
    ASSERT_TRUE(lockRecord.Lock(kFileLockExclusive, &holder));
    EXPECT_TRUE(m_Local.IsLocked(record));
    EXPECT_TRUE(m_Local.Lock(holder.GetRecord(), kFileLockRelease));
    EXPECT_FALSE(m_Local.IsLocked(record));
    FilePathRecord unlocked = Record(path);
    // Nothing is held through this record, so there is nothing to release, and that counts as
    // failure.
    EXPECT_FALSE(m_Local.Lock(unlocked, kFileLockRelease));

    // Locking a missing file creates it.
    FilePathRecord fresh = Record(Path("fresh-lock"));
    // The record keeps its own stream after a successful lock, which is why the release below
    // works without an accessor.
    EXPECT_TRUE(m_Local.Lock(fresh, kFileLockShared));
    EXPECT_TRUE(PathExists(Path("fresh-lock")));
    EXPECT_TRUE(m_Local.Lock(fresh, kFileLockRelease));
}

// The second argument selects bits and the third gives their values: (0x8, 0x8) excludes the file
// from backup and (0x8, 0) takes the mark away. The steps build on each other, since each starts
// with the mark the previous one left.
TEST_F(LocalFileSystemTest, BackupAttributeFollowsBitsOneAndEight)
{
    const std::string path = Path("backup");
    WriteFile(path, "x");
    FilePathRecord record = Record(path);
    // Support for user attributes depends on the file system below the test folder, so it is
    // probed with an unrelated attribute first.
    if (setxattr(path.c_str(), "user.plimo-probe", "1", 1, 0) != 0)
    {
        // Where the file system refuses extended attributes the request reports failure.
        EXPECT_FALSE(m_Local.SetAttributes(record, 0xA, 0xA));
        GTEST_SKIP() << "no user extended attributes here";
    }
    EXPECT_TRUE(m_Local.SetAttributes(record, 0xA, 0xA));
    EXPECT_TRUE(IsExcludedFromBackup(path.c_str()));
    EXPECT_TRUE(m_Local.SetAttributes(record, 0x2, 0x2));
    EXPECT_TRUE(IsExcludedFromBackup(path.c_str())) << "bit 0x2 carries nothing";
    EXPECT_TRUE(m_Local.SetAttributes(record, 0x1, 0x0));
    EXPECT_TRUE(IsExcludedFromBackup(path.c_str())) << "only 0x1 with neither bit set changes nothing";
    EXPECT_TRUE(m_Local.SetAttributes(record, 0x8, 0));
    EXPECT_FALSE(IsExcludedFromBackup(path.c_str()));
    // The call before already removed the mark. Clearing it twice is reported as an error, so
    // callers cannot treat it as repeatable.
    EXPECT_FALSE(m_Local.SetAttributes(record, 0x8, 0)) << "removing an absent attribute fails";
    FilePathRecord missing = Record(Path("missing"));
    EXPECT_FALSE(m_Local.SetAttributes(missing, 0x8, 0x8));

    LocalFileSystemPosix posix;
    // The plain handler accepts the request and does nothing. The mark was removed above, so its
    // absence afterwards shows that no attribute was written.
    EXPECT_TRUE(posix.SetAttributes(record, 0x8, 0x8));
    EXPECT_FALSE(IsExcludedFromBackup(path.c_str()));
}

TEST_F(LocalFileSystemTest, SandboxFolders)
{
    SetBundlePath((m_Folder / "Game.app").c_str());
    EXPECT_STREQ(m_Local.GetApplicationContentsPath().c_str(), (m_Folder / "Game.app").c_str());
    EXPECT_STREQ(m_Local.GetApplicationFolder().c_str(), (m_Folder / "Game.app").c_str());
    EXPECT_STREQ(m_Local.GetDataFolder().c_str(), (m_Folder / "Game.app/Data").c_str());
    EXPECT_STREQ(m_Local.GetManagedFolder().c_str(), (m_Folder / "Game.app/Data/Managed").c_str());
    // Ends the bundle override so that it does not reach later tests.
    SetBundlePath(nullptr);

    EXPECT_STREQ(m_Local.GetUserDataRoot().c_str(), (m_Folder / "sandbox/Library").c_str());
    EXPECT_STREQ(m_Local.GetCachesFolder().c_str(), (m_Folder / "sandbox/Library/Caches").c_str());
    // The handler's two getters above only build names. The free function below creates the folder
    // it returns, so the order of these checks matters.
    EXPECT_FALSE(PathExists(m_Folder / "sandbox"));
    EXPECT_STREQ(GetDocumentsDataFolder().c_str(), (m_Folder / "sandbox/Documents").c_str());
    EXPECT_TRUE(PathExists(m_Folder / "sandbox/Documents"));
    EXPECT_STREQ(GetCachesDataFolder().c_str(), (m_Folder / "sandbox/Library/Caches").c_str());
    EXPECT_STREQ(GetSharedDataFolderName().c_str(), "Shared");

    // Without an override the root follows XDG_DATA_HOME.
    SetSandboxDataRootOverride(nullptr);
    EXPECT_STREQ(GetLibraryPath(), (m_Folder / "xdg/plimo3d/Library").c_str());
    {
        fstest::ScopedEnvironment noData("XDG_DATA_HOME", nullptr);
        // Cleared again after the variable changed, before the path is asked for anew.
        SetSandboxDataRootOverride(nullptr);
        EXPECT_STREQ(GetDocumentsPath(), (m_Folder / ".local/share/plimo3d/Documents").c_str());
    }
    // Restores the root the fixture works with.
    SetSandboxDataRootOverride((m_Folder / "sandbox").c_str());
}

TEST_F(LocalFileSystemTest, PosixFoldersAndDiskSpace)
{
    LocalFileSystemPosix posix;
    // The path names the program file, so the application folder is its parent and "Data" lies
    // beside the program.
    LocalFileSystemPosix::SetApplicationContentsPath("/apps/game/player");
    EXPECT_STREQ(posix.GetApplicationFolder().c_str(), "/apps/game");
    EXPECT_STREQ(posix.GetDataFolder().c_str(), "/apps/game/Data");
    // The path is static and shared by the handlers, so it is emptied here. An empty one gives the
    // relative folder "Data", not "/Data".
    LocalFileSystemPosix::SetApplicationContentsPath("");
    EXPECT_STREQ(posix.GetDataFolder().c_str(), "Data");

    fstest::ConsoleCapture console;
    const core::string config = posix.GetUserConfigFolder();
    // Asking for the folder creates it on first use and announces that on the console.
    EXPECT_STREQ(config.c_str(), (m_Folder / ".config/plimo3d").c_str());
    EXPECT_EQ(console.Count("Creating user config folder: " + (m_Folder / ".config/plimo3d") + "\n"), 1);
    struct stat status;
    ASSERT_EQ(stat(config.c_str(), &status), 0);
    // The mask drops the file type bits. The rest shows that the folder is open to its owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_STREQ(posix.GetCachesFolder().c_str(), (m_Folder / ".config/plimo3d/Caches").c_str());
    EXPECT_TRUE(PathExists(m_Folder / ".config/plimo3d/Caches"));
    {
        // Without a home folder the result is empty, not a path that starts at the root or the
        // current directory.
        fstest::ScopedEnvironment noHome("HOME", "");
        EXPECT_STREQ(posix.GetUserConfigFolder().c_str(), "");
        EXPECT_STREQ(posix.GetCachesFolder().c_str(), "");
    }

    uint64_t bytes = 0;
    EXPECT_TRUE(posix.GetAvailableDiskSpace(m_Folder.Path().c_str(), &bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(posix.GetAvailableDiskSpace(Path("missing").c_str(), &bytes));
    // errno 2 is ENOENT. The failure is reported on the console, while GetLastErrorText stays
    // empty even after it.
    EXPECT_EQ(console.Count("statvfs failed with errno=2; path was " + Path("missing") + "\n"), 1);
    EXPECT_STREQ(posix.GetLastErrorText().c_str(), "");
}

TEST_F(LocalFileSystemTest, AccessorForwardsAndClosesOnDestruction)
{
    const std::string path = Path("acc");
    {
        // The inner scope ends the accessor's life with the stream still open, so the read after
        // it proves that the destructor flushed and closed.
        FileAccessor accessor;
        ASSERT_TRUE(accessor.OpenPath(path.c_str(), kFileModeWrite));
        uint64_t n = 0;
        EXPECT_TRUE(accessor.Write(5, "hello", &n));
        EXPECT_EQ(accessor.Size(), 5u);
        EXPECT_EQ(accessor.Position(), 5u);
        // Destroyed while open: closes, so the bytes reach the file.
    }
    EXPECT_EQ(ReadFile(path), "hello");

    FileAccessor accessor;
    EXPECT_TRUE(accessor.Close()) << "never opened";
    EXPECT_FALSE(accessor.OpenPath(Path("missing").c_str(), kFileModeRead));
    // The mark is set even though the open failed, so it tells that an open was attempted, not
    // that a stream exists. The return value of OpenPath is what to rely on.
    EXPECT_TRUE(accessor.IsMarkedOpen());
    // Works without a Close in between: the failed attempt must not block the next one.
    EXPECT_TRUE(accessor.OpenPath(path.c_str(), kFileModeRead));
    char buffer[8];
    uint64_t n = 0;
    EXPECT_TRUE(accessor.ReadAt(1, 3, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "ell");
    // Needed because ReadAt moved the stream; without it the next Read would not begin at "he".
    EXPECT_TRUE(accessor.Seek(0, kFileSeekBegin));
    EXPECT_TRUE(accessor.Read(2, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "he");
    EXPECT_TRUE(accessor.Close());
}
