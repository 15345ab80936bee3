/*
 * Checks path records, the enumeration filter, two conversion functions and the handler chain
 * below the level of the process-wide file system. Most cases bind a FilePathRecord to a handler
 * by hand and then call the record, the handler or a FileAccessor, so they need no
 * CreateFileSystem. The overlong path case is the exception: it takes the fstest fixture, because
 * it opens and deletes through GetFileSystem(). The chain cases share two fake handlers whose
 * files, results and call counters show which member answered.
 */
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/HandlerChain.h"
#include "Runtime/FileSystem/LocalFileSystem.h"
#include "Runtime/FileSystem/MemoryFileSystem.h"
#include "Runtime/FileSystem/Tests/FakeFileSystemHandler.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>

using fstest::FakeFileSystemHandler;

class FilePathRecordInFileSystem : public fstest::FileSystemTest
{
};

TEST(FilePathRecord, BackslashesBecomeSlashesAndOverlongPathsAreRefused)
{
    FilePathRecord record("a\\b\\c.txt");
    EXPECT_STREQ(record.path, "a/b/c.txt");

    // The limit counts characters without the terminator, so a path of exactly kFilePathMaxLength
    // must come back whole and without an error.
    const std::string exact(kFilePathMaxLength, 'x');
    FilePathRecord fits(exact.c_str());
    EXPECT_EQ(std::string(fits.path), exact);
    EXPECT_EQ(fits.error, kFileErrorNone);

    // Cutting would name another file: the record is left empty and unbound.
    const std::string tooLong(1100, 'y');
    FilePathRecord refused(tooLong.c_str());
    EXPECT_STREQ(refused.path, "");
    EXPECT_EQ(refused.error, kFileErrorNotFound);
    EXPECT_EQ(refused.handler, nullptr);
    EXPECT_FALSE(refused.Exists());
}

TEST_F(FilePathRecordInFileSystem, OverlongPathsNeverReachAFile)
{
    // A long name whose first 1039 characters would name an existing file.
    std::string longPath = m_Folder.Path();
    // Each round adds 201 characters and runs while the result stays below the limit less 100,
    // which leaves at least 100 characters for the file name when the folder path is short. With a
    // 19-character folder and a limit of 1039 the lengths go 19, 220, 421, 622, 823, and the name
    // then takes 215.
    while (longPath.size() + 201 < kFilePathMaxLength - 100)
    {
        longPath += "/" + std::string(200, 'd');
        // mkdir creates one level at a time, so the folder is made in the same round that names
        // it.
        ASSERT_EQ(mkdir(longPath.c_str(), 0755), 0);
    }
    longPath += "/";
    longPath.append(kFilePathMaxLength - longPath.size(), 'a');
    fstest::WriteFile(longPath, "cut");
    // Cutting this path at the limit would give longPath exactly, a file that exists. A success in
    // any of the checks below would therefore mean that a cut path had reached the disk.
    const std::string tooLong = longPath + "bbbb";

    FileAccessor accessor;
    EXPECT_FALSE(accessor.OpenPath(tooLong.c_str(), kFileModeRead));
    FilePathRecord record(tooLong.c_str());
    EXPECT_FALSE(record.Exists());
    EXPECT_FALSE(record.Delete(false));
    // The refused delete must also leave the file with the shorter name in place, not just answer
    // false.
    EXPECT_TRUE(fstest::PathExists(longPath));
    EXPECT_FALSE(GetFileSystem()->Delete(tooLong.c_str(), false));
    DirectoryEntries rows(kMemTempAlloc);
    EXPECT_FALSE(GetFileSystem()->Enumerate(tooLong.c_str(), rows, false, 0));
}

TEST(FilePathRecord, AssignmentRebindsButNeverCopiesTheOpenFile)
{
    FakeFileSystemHandler handler("fake:");
    FilePathRecord source("fake:one", &handler);
    // Any non-null pointer marks the source as open here. The copy must not take it over, or two
    // records would refer to one open file.
    source.file = &handler;
    source.error = kFileErrorOther;
    FilePathRecord copy;
    copy = source;
    EXPECT_STREQ(copy.path, "fake:one");
    EXPECT_EQ(copy.handler, &handler);
    EXPECT_EQ(copy.accessorHandler, &handler);
    EXPECT_EQ(copy.file, nullptr);
    // The source holds kFileErrorOther, so this shows that assignment resets the error and does
    // not carry it along with the path.
    EXPECT_EQ(copy.error, kFileErrorNone);
    // Self-assignment, through a reference as real code would reach it, keeps the record intact.
    const FilePathRecord& self = copy;
    copy = self;
    EXPECT_STREQ(copy.path, "fake:one");
    EXPECT_EQ(copy.handler, &handler);
}

TEST(FilePathRecord, ConvenienceFormsWithoutHandlerAnswerFalse)
{
    // A default record has no handler to forward to, so each call below has to answer by itself:
    // false, or 0 for the size.
    FilePathRecord record;
    EXPECT_FALSE(record.Exists());
    EXPECT_FALSE(record.IsDirectory());
    EXPECT_FALSE(record.CreateFile());
    EXPECT_FALSE(record.CreateDirectory());
    EXPECT_FALSE(record.Delete(true));
    EXPECT_FALSE(record.SetAttributes(0xA, 0xA));
    EXPECT_FALSE(record.IsLocked());
    EXPECT_EQ(record.Size(), 0u);
    EXPECT_FALSE(record.Lock(kFileLockExclusive));
}

TEST(EnumerationFilter, EachBitLeavesOutItsRows)
{
    struct Case
    {
        const char* name;
        bool directory;
        uint32_t filter;
        bool leftOut;
    };
    // The same name appears with different flags to show what a bit depends on. Filter 0x02 drops
    // the hidden file .profile but keeps the hidden directory .git, which 0x04 drops. Filter 0x20
    // matches CVS in either case, for files and directories, while 0x40 needs the dot of the
    // extension and spares directories: a.TMP goes, tmp and the directory b.tmp stay.
    const Case cases[] = {
        {"anything", false, 0, false}, {".profile", false, 0x02, true},   {".git", true, 0x02, false},
        {".git", true, 0x04, true},    {"visible", false, 0x08, true},    {"visible", true, 0x08, false},
        {"dir", true, 0x10, true},     {".hiddendir", true, 0x10, false}, {".DS_Store", false, 0x20, true},
        {"CVS", true, 0x20, true},     {"cvs", false, 0x20, true},        {"notes~", false, 0x20, true},
        {"notes", false, 0x20, false}, {"a.TMP", false, 0x40, true},      {"b.tmp", true, 0x40, false},
        {"tmp", false, 0x40, false},
    };
    for (const Case& c : cases)
    {
        // The row starts zeroed, so the result depends on just the two flags set here, the name
        // and the filter. The hidden flag is filled in by hand because no handler produced this
        // row.
        DirectoryEntryInfo row = {};
        row.isDirectory = c.directory;
        row.isHidden = c.name[0] == '.';
        EXPECT_EQ(EnumerationFilterLeavesOut(row, c.name, c.filter), c.leftOut)
            << c.name << " filter " << c.filter;
    }
}

TEST(FileTicks, UnixSecondsCountFromYearOne)
{
    // A tick is 100 nanoseconds, so one second adds 10,000,000. The offset is 719,162 days from
    // year one to 1970, times 86,400 seconds, times 10,000,000.
    EXPECT_EQ(UnixSecondsToFileTicks(0), 621355968000000000LL);
    EXPECT_EQ(UnixSecondsToFileTicks(1), 621355968010000000LL);
}

TEST(FileErrors, SystemErrorsMapOntoFileErrors)
{
    // The expected codes are written as plain numbers, so renumbering the constants would fail
    // here. EPERM and EACCES share code 9, which means the mapping cannot be reversed.
    const std::pair<int, uint32_t> cases[] = {{0, 0},      {ENOENT, 1}, {EPERM, 9},
                                              {EACCES, 9}, {EXDEV, 10}, {ENOSPC, 14}};
    for (const auto& [error, expected] : cases)
        EXPECT_EQ(MapSystemErrorToFileError(error), expected) << error;
}

// Puts two fakes with different names behind one chain. The archive is added last and is therefore
// asked first, an order the cases below rely on.
class HandlerChainTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Chain.AddHandler(&m_Local);
        m_Chain.AddHandler(&m_Archive);
    }
    // Members are destroyed in reverse order, so the chain goes before the two handlers whose
    // addresses it was given.
    FakeFileSystemHandler m_Local{"", "local"};
    FakeFileSystemHandler m_Archive{"", "archive"};
    HandlerChain m_Chain;
};

TEST_F(HandlerChainTest, SizeAndQueriesGoToTheFirstMemberThatHasThePath)
{
    // The two contents differ in length, 11 bytes against 3, so a size of 3 proves that the
    // archive answered for the shared path.
    m_Local.AddFile("both", "local bytes");
    m_Archive.AddFile("both", "arc");
    m_Local.AddFile("only-local", "12345");
    FilePathRecord both("both", &m_Chain);
    FilePathRecord onlyLocal("only-local", &m_Chain);
    FilePathRecord none("none", &m_Chain);
    EXPECT_EQ(m_Chain.Size(both), 3u);
    EXPECT_EQ(m_Chain.Size(onlyLocal), 5u);
    EXPECT_EQ(m_Chain.Size(none), 0u);
    EXPECT_EQ(m_Chain.GetModificationTime(none), 0);
    EXPECT_FALSE(m_Chain.IsDirectory(none));
    EXPECT_TRUE(m_Chain.Exists(onlyLocal));
    EXPECT_FALSE(m_Chain.Exists(none));
}

TEST_F(HandlerChainTest, OpenAsksTheArchiveFirstAndRebindsToTheWinner)
{
    m_Local.AddFile("level0", "local");
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(FilePathRecord("level0", &m_Chain), kFileModeRead));
    EXPECT_EQ(accessor.GetRecord().accessorHandler, &m_Local);
    // The record went in bound to the chain and comes out bound to the member that opened it, so
    // the read below is answered by that member.
    EXPECT_EQ(accessor.GetRecord().handler, &m_Local);
    // Both counters are 1 because the archive was asked and had no such file, after which the
    // local fake opened it.
    EXPECT_EQ(m_Archive.openCalls, 1);
    EXPECT_EQ(m_Local.openCalls, 1);
    char buffer[8] = {};
    uint64_t n = 0;
    EXPECT_TRUE(accessor.Read(sizeof(buffer), buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "local");

    m_Archive.AddFile("level0", "archive");
    FileAccessor second;
    ASSERT_TRUE(second.Open(FilePathRecord("level0", &m_Chain), kFileModeRead));
    EXPECT_EQ(second.GetRecord().accessorHandler, &m_Archive);
    // Still 1 from the first open: once the archive succeeds, the local fake is not asked.
    EXPECT_EQ(m_Local.openCalls, 1);

    FileAccessor none;
    EXPECT_FALSE(none.Open(FilePathRecord("missing", &m_Chain), kFileModeRead));
}

TEST_F(HandlerChainTest, TouchValueAndEnumerate)
{
    m_Local.AddFile("a", "1");
    FilePathRecord a("a", &m_Chain);
    // The chain refuses to touch even a path that a member has, and it forwards the call to
    // neither of them.
    EXPECT_FALSE(m_Chain.Touch(a));
    EXPECT_EQ(m_Local.touchCalls + m_Archive.touchCalls, 0);
    EXPECT_TRUE(m_Chain.GetValue128(a).IsZero());
    // The archive is asked first but its value is still zero, so the chain has to go on to the
    // local fake to find the 7.
    m_Local.value128.low = 7;
    EXPECT_EQ(m_Chain.GetValue128(a).low, 7u);

    m_Archive.AddFile("b", "2");
    DirectoryEntries rows(kMemTempAlloc);
    uint64_t reserved = 0;
    FilePathRecord root("", &m_Chain);
    EXPECT_TRUE(m_Chain.Enumerate(root, rows, false, &reserved, 0));
    ASSERT_EQ(rows.size(), 2u);
    // Last added first: the archive's rows come first.
    EXPECT_STREQ(rows[0].path, "b");
    EXPECT_STREQ(rows[1].path, "a");
    EXPECT_EQ(reserved, 0u);

    // One failing member does not fail the listing. The local fake is still asked, hence 2 calls
    // over the two listings, and the result turns false once both members fail.
    m_Local.enumerateResult = false;
    rows.clear();
    EXPECT_TRUE(m_Chain.Enumerate(root, rows, false, &reserved, 0));
    EXPECT_EQ(m_Local.enumerateCalls, 2);
    m_Archive.enumerateResult = false;
    EXPECT_FALSE(m_Chain.Enumerate(root, rows, false, &reserved, 0));
}

TEST_F(HandlerChainTest, AnyMemberAnswersAndToAbsoluteTakesTheFirstChange)
{
    // Success is switched on in the local fake alone, which is enough for the chain to report
    // success.
    m_Local.deleteResult = true;
    FilePathRecord a("a", &m_Chain);
    EXPECT_TRUE(m_Chain.Delete(a, false));
    EXPECT_TRUE(m_Chain.DeleteRecursive(a));
    EXPECT_EQ(m_Local.lastDeleteRecursive, true);
    // With no prefix set, both members hand back the path unchanged, and so does the chain. Later
    // the archive's prefix hides the local one, because the archive is asked first.
    EXPECT_STREQ(m_Chain.ToAbsolute("x").c_str(), "x");
    m_Local.absolutePrefix = "/local/";
    EXPECT_STREQ(m_Chain.ToAbsolute("x").c_str(), "/local/x");
    m_Archive.absolutePrefix = "/archive/";
    EXPECT_STREQ(m_Chain.ToAbsolute("x").c_str(), "/archive/x");
    EXPECT_STREQ(m_Chain.GetName(), "Chain");
}

TEST(FileOpenModes, ModeFourFailsInEveryHandler)
{
    fstest::TemporaryFolder folder;
    const std::string path = folder / "file";
    // The file really exists, so the local handler and the chain cannot be refusing it as missing;
    // the mode has to be the reason.
    fstest::WriteFile(path, "x");
    LocalFileSystemPosix local;
    MemoryFileSystem memory("mem:/");
    HandlerChain chain;
    chain.AddHandler(&local);
    FileSystemHandler* handlers[] = {&local, &memory, &chain};
    for (FileSystemHandler* handler : handlers)
    {
        FilePathRecord record(path.c_str(), handler);
        EXPECT_FALSE(handler->Open(record, 4, 0)) << handler->GetName();
        // A refused open must leave the record unopened, or a later close would act on a file that
        // was not opened.
        EXPECT_EQ(record.file, nullptr);
    }
}
