/*
 * Checks the free helper functions for files and folders, and the File class, against real files
 * in the fixture's temporary folder. Relative names resolve there because the fixture makes it the
 * current directory. Results are compared with what the fstest helpers see on disk, which do not
 * use the file system under test. Two cases register fake handlers instead, to force failures of
 * opening and closing that a real folder would not give reliably.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/File.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/FileUtilities.h"
#include "Runtime/FileSystem/Tests/FakeFileSystemHandler.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using fstest::PathExists;

class FileUtilitiesTest : public fstest::FileSystemTest
{
protected:
    // Turns a standard string into the engine's string type. It passes through c_str(), so text
    // after an embedded zero would be lost.
    static core::string S(const std::string& text) { return core::string(text.c_str()); }
};

TEST_F(FileUtilitiesTest, ExistenceQueriesResolveRelativePaths)
{
    fstest::WriteFile(Path("file"), "12345");
    mkdir(Path("dir").c_str(), 0755);
    EXPECT_STREQ(PathToAbsolutePath(S("file")).c_str(), Path("file").c_str());
    EXPECT_TRUE(FileExists(S("file")));
    EXPECT_FALSE(FileExists(S("dir")));
    EXPECT_FALSE(FileExists(S("missing")));
    EXPECT_TRUE(IsDirectoryCreated(S("dir")));
    EXPECT_FALSE(IsDirectoryCreated(S("file")));
    EXPECT_TRUE(IsFileOrDirectoryCreated(S("dir")));
    EXPECT_FALSE(IsFileOrDirectoryCreated(S("")));
    EXPECT_EQ(GetFileLength(S("file")), 5u);
    // A missing file gives length 0, the same as an empty one, so the length cannot serve as an
    // existence check.
    EXPECT_EQ(GetFileLength(S("missing")), 0u);
    EXPECT_TRUE(IsAbsoluteFilePath(S("/x")));
    EXPECT_FALSE(IsAbsoluteFilePath(S("x")));

    EXPECT_TRUE(CreateFileIfMissing(S("file")));
    EXPECT_EQ(GetFileLength(S("file")), 5u) << "an existing file is left alone";
    // The name is taken by a directory, so this is a failure and not a file that already exists.
    EXPECT_FALSE(CreateFileIfMissing(S("dir")));
    EXPECT_TRUE(CreateFileIfMissing(S("fresh")));
    EXPECT_TRUE(FileExists(S("fresh")));
}

TEST_F(FileUtilitiesTest, CreateDirectoryRecursiveBuildsFromTheTopDown)
{
    EXPECT_TRUE(CreateDirectoryRecursive(S(Path("a/b/c/d"))));
    EXPECT_TRUE(IsDirectoryCreated(S(Path("a/b/c/d"))));
    EXPECT_TRUE(CreateDirectoryRecursive(S("rel/one")));
    EXPECT_TRUE(PathExists(Path("rel/one")));

    // A file stands where a directory is wanted. The call must fail both when it is the last part
    // of the path and when it is a parent.
    fstest::WriteFile(Path("blocker"), "");
    EXPECT_FALSE(CreateDirectoryRecursive(S(Path("blocker"))));
    EXPECT_FALSE(CreateDirectoryRecursive(S(Path("blocker/below"))));
    EXPECT_FALSE(PathExists(Path("blocker/below")));
    fstest::ConsoleCapture console;
    // CreateDirectoryAtPath makes a single level, so a missing parent is an error. The message
    // names the absolute path, although a relative one was given.
    EXPECT_FALSE(CreateDirectoryAtPath(S("missing/below")));
    EXPECT_EQ(console.Count("CreateDirectory '" + Path("missing/below") +
                            "' failed:  (current dir: " + m_Folder.Path() + ")\n"),
              1);

    // A directory that already exists counts as success, but a file of that name does not.
    EXPECT_TRUE(CreateDirectoryAtPath(S("a")));
    EXPECT_FALSE(CreateDirectoryAtPath(S("blocker")));
    EXPECT_TRUE(CreateDirectoryWithOptionalParents(Path("x/y/z").c_str(), true));
    EXPECT_FALSE(CreateDirectoryWithOptionalParents(Path("p/q").c_str(), false));
    // Without the parents option the failed call must not leave a half-built path behind.
    EXPECT_FALSE(PathExists(Path("p")));
}

TEST_F(FileUtilitiesTest, DeleteAndAttributes)
{
    CreateDirectoryRecursive(S(Path("tree/sub")));
    fstest::WriteFile(Path("tree/sub/f"), "x");
    // Without the recursive flag a folder with contents is refused, and it is still there for the
    // next call to remove.
    EXPECT_FALSE(DeleteFileOrDirectoryIfExists(S("tree"), false));
    EXPECT_TRUE(DeleteFileOrDirectoryIfExists(S("tree"), true));
    EXPECT_FALSE(PathExists(Path("tree")));
    // Nothing is left to delete, which gives false just as a failed delete does.
    EXPECT_FALSE(DeleteFileOrDirectoryIfExists(S("tree"), true));

    CreateDirectoryRecursive(S(Path("again/sub")));
    // This variant takes no flag and removes a folder together with its subfolder.
    EXPECT_TRUE(DeleteFileOrDirectory(S("again")));
    EXPECT_FALSE(DeleteFileOrDirectory(S("again")));

    fstest::WriteFile(Path("attr"), "x");
    EXPECT_TRUE(SetFileAttributes(S("attr"), 0x2, 0x2));
    EXPECT_FALSE(IsFileLocked(S(Path("attr"))));
}

TEST_F(FileUtilitiesTest, ReadWholeFilesAndRanges)
{
    fstest::WriteFile(Path("text"), "the whole text");
    core::string text("stale");
    EXPECT_TRUE(ReadStringFromFile(&text, S("text")));
    EXPECT_STREQ(text.c_str(), "the whole text");
    EXPECT_FALSE(ReadStringFromFile(&text, S("missing")));
    // A failed read clears the old text too, so a caller never goes on with stale content. For an
    // empty file the text is the same, and the return value makes the difference.
    EXPECT_TRUE(text.empty());
    fstest::WriteFile(Path("empty"), "");
    text = "stale";
    EXPECT_TRUE(ReadStringFromFile(&text, S("empty")));
    EXPECT_TRUE(text.empty());

    char buffer[8] = {};
    // Offset 4 skips "the " and 5 bytes give "whole". An offset past the end and a missing file
    // both give 0 below.
    EXPECT_EQ(ReadFromFile(S(Path("text")), buffer, 4, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "whole");
    EXPECT_EQ(ReadFromFile(S(Path("text")), buffer, 100, 5), 0u);
    EXPECT_EQ(ReadFromFile(S(Path("missing")), buffer, 0, 5), 0u);
}

TEST_F(FileUtilitiesTest, FolderContentsAreNamedThreeWays)
{
    CreateDirectoryRecursive(S(Path("folder/inner")));
    fstest::WriteFile(Path("folder/a.txt"), "");
    fstest::WriteFile(Path("folder/.hidden"), "");

    FolderContents contents;
    ASSERT_TRUE(GetFolderContentsAtPath(S("folder"), contents));
    // By default the names keep the folder as the caller wrote it, here relative. The set is
    // sorted, and '.' comes before the letters.
    EXPECT_EQ(contents, (FolderContents{S("folder/.hidden"), S("folder/a.txt"), S("folder/inner")}));

    contents.clear();
    // Filter 0x20 drops .hidden, and the names are cut relative to the base. The base is absolute
    // while the folder is relative, so the two spellings have to be matched.
    ASSERT_TRUE(GetFolderContentsAtPath(S("folder"), 0x20, contents, kFolderContentsRelativeToBase,
                                        S(Path("folder"))));
    EXPECT_EQ(contents, (FolderContents{S("a.txt"), S("inner")}));

    contents.clear();
    // Filter 0x10 leaves out the visible directory inner but keeps the hidden file.
    ASSERT_TRUE(GetFolderContentsAtPath(S("folder"), 0x10, contents, kFolderContentsFullPath));
    EXPECT_EQ(contents, (FolderContents{S(Path("folder/.hidden")), S(Path("folder/a.txt"))}));

    // A listing that failed says so and leaves the set as it was.
    EXPECT_FALSE(GetFolderContentsAtPath(S("no-such-folder"), contents));
    EXPECT_EQ(contents.size(), 2u);
}

TEST_F(FileUtilitiesTest, FileReadsAndWritesSequentially)
{
    File file;
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.Open(S("out"), kFileModeWrite));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("abc", 3));
    EXPECT_TRUE(file.Write("defg", 4));
    // The position follows the writes: 3 + 4 = 7.
    EXPECT_EQ(file.GetPosition(), 7u);
    EXPECT_EQ(file.GetFileLength(), 7u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(fstest::ReadFile(Path("out")), "abcdefg");

    ASSERT_TRUE(file.Open(S("out"), kFileModeRead));
    char buffer[8] = {};
    // This form reads from offset 2 and moves the position to 2 + 3 = 5, where the plain read
    // below continues.
    EXPECT_EQ(file.Read(2, buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "cde");
    EXPECT_EQ(file.GetPosition(), 5u);
    // Asks for 8 bytes with 2 left and gets those 2. The next read gives 0 at the end of the file.
    EXPECT_EQ(file.Read(buffer, 8), 2u);
    EXPECT_EQ(std::string(buffer, 2), "fg");
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    EXPECT_FALSE(file.Write("x", 1)) << "opened for reading";
    // Opening again closes what was open.
    ASSERT_TRUE(file.Open(S("out"), kFileModeAppend));
    EXPECT_TRUE(file.Write("h", 1));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(fstest::ReadFile(Path("out")), "abcdefgh");

    // A failed open must leave the object closed, so that the read below gives 0.
    EXPECT_FALSE(file.Open(S("missing"), kFileModeRead));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(buffer, 1), 0u);
}

TEST_F(FileUtilitiesTest, FileOpenRetriesFiveTimesWhenAsked)
{
    fstest::FakeFileSystemHandler busy("busy:");
    busy.failOpen = true;
    ASSERT_TRUE(GetFileSystem()->AddHandler(&busy));
    File file;
    EXPECT_FALSE(file.Open(S("busy:file"), kFileModeRead, 0));
    EXPECT_EQ(busy.openCalls, 1);
    EXPECT_FALSE(file.Open(S("busy:file"), kFileModeRead, 0x1)) << "bit 0 asks for nothing";
    EXPECT_EQ(busy.openCalls, 2);

    // Drops the two attempts made above, so the count covers the retrying open alone.
    busy.openCalls = 0;
    // The steady clock does not jump when the system time is changed, which could otherwise spoil
    // the measured wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(file.Open(S("busy:file"), kFileModeRead, kFileOpenRetry));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(busy.openCalls, 5);
    // Four pauses of 0.2 seconds separate the five attempts (a lower bound, not a speed check).
    EXPECT_GE(waited, 0.75);
    EXPECT_FALSE(file.IsOpen());
    GetFileSystem()->RemoveHandler(&busy);
}

TEST_F(FileUtilitiesTest, FileCloseReportsAFailedClose)
{
    // A record whose accessor handler refuses to close.
    struct StubbornHandler : fstest::FakeFileSystemHandler
    {
        StubbornHandler() : FakeFileSystemHandler("stubborn:") {}
        bool Close(FilePathRecord& record) override
        {
            // Lets the fake close the record first, so what is simulated is just the reported
            // failure and not a file left open.
            FakeFileSystemHandler::Close(record);
            return false;
        }
    } stubborn;
    stubborn.AddFile("stubborn:x", "data");
    ASSERT_TRUE(GetFileSystem()->AddHandler(&stubborn));
    File file;
    ASSERT_TRUE(file.Open(S("stubborn:x"), kFileModeRead));
    // Starts after the open, so it sees what the close writes to the log.
    LogCapture log;
    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(log.Contains("Closing file stubborn:x", kLogModeError));
    // The object counts as closed even though the handler reported a failure. A second Close has
    // nothing left to do and succeeds.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.Close());
    GetFileSystem()->RemoveHandler(&stubborn);
}
