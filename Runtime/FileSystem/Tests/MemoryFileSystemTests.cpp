/*
 * Drives one in-memory file system, rooted at mem:, through path records and checks what each call
 * returns and leaves behind. The fixture helpers fold open, transfer and close into single steps,
 * while the test bodies keep records open themselves wherever locking or lifetime matters. Two
 * records made from the same path act as separate handles on one entry, and paths that differ only
 * in case reach the same entry. Helper failures come back as marker strings, so a comparison shows
 * them as ordinary wrong values.
 */
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/MemoryFileSystem.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

class MemoryFileSystemTest : public testing::Test
{
protected:
    // Only names a path on the fixture's file system. The entry need not exist, so tests also
    // build records for missing files and keep using them after a delete or rename.
    FilePathRecord Record(const char* path) { return FilePathRecord(path, &m_Memory); }

    // Leaves exactly the given content, because write mode empties an existing file on opening. A
    // failed ASSERT returns from this helper alone; the calling test carries on.
    void WriteFile(const char* path, const std::string& content)
    {
        FilePathRecord record = Record(path);
        ASSERT_TRUE(m_Memory.Open(record, kFileModeWrite, 0)) << path;
        uint64_t n = 0;
        ASSERT_TRUE(m_Memory.Write(record, content.size(), content.data(), &n));
        m_Memory.Close(record);
    }

    // Takes the size from the open record first, then reads from offset 0. A path that cannot be
    // opened for reading gives the marker, which differs from the empty string of an empty file.
    std::string ReadFile(const char* path)
    {
        FilePathRecord record = Record(path);
        if (!m_Memory.Open(record, kFileModeRead, 0))
            return "<unreadable>";
        std::string content(m_Memory.Size(record), '\0');
        uint64_t n = 0;
        m_Memory.ReadAt(record, 0, content.size(), content.data(), &n);
        m_Memory.Close(record);
        return content;
    }

    // Collects the rows in a set, so the order of enumeration does not matter. Directories get a
    // trailing slash to tell them from files, and a refused enumeration gives the marker rather
    // than an empty set.
    std::set<std::string> List(const char* path, bool recursive, uint32_t filter = 0)
    {
        DirectoryEntries rows(kMemTempAlloc);
        FilePathRecord record = Record(path);
        uint64_t reserved = 0;
        std::set<std::string> names;
        if (!m_Memory.Enumerate(record, rows, recursive, &reserved, filter))
            return {"<failed>"};
        for (const DirectoryEntryInfo& row : rows)
            names.insert(std::string(row.path) + (row.isDirectory ? "/" : ""));
        return names;
    }

    // The test framework builds a new fixture for each test, so entries do not carry over from one
    // test to the next.
    MemoryFileSystem m_Memory{"mem:/"};
};

TEST_F(MemoryFileSystemTest, PathsAreKeyedWithoutRootSlashesOrCase)
{
    EXPECT_STREQ(m_Memory.GetRoot().c_str(), "mem:");
    // The key loses the root, the slashes at both ends and the case. Text in front of the root
    // goes as well, which is why x/mem:/A below becomes just a.
    EXPECT_STREQ(m_Memory.KeyOf("mem://Dir/File.TXT/").c_str(), "dir/file.txt");
    EXPECT_STREQ(m_Memory.KeyOf("x/mem:/A").c_str(), "a");
    EXPECT_STREQ(m_Memory.KeyOf("/plain/").c_str(), "plain");
    // HandlesPath accepts the root anywhere in the path, while IsAbsolute wants it at the start.
    // So a path can be handled here and still not be absolute.
    EXPECT_TRUE(m_Memory.HandlesPath("prefix mem:/x"));
    EXPECT_FALSE(m_Memory.HandlesPath("/tmp/x"));
    EXPECT_TRUE(m_Memory.IsAbsolute("mem:/x"));
    EXPECT_FALSE(m_Memory.IsAbsolute("x/mem:/y"));
    EXPECT_STREQ(m_Memory.ToAbsolute("x").c_str(), "mem:/x");
    EXPECT_STREQ(m_Memory.GetName(), "Memory");

    FilePathRecord cased = Record("Dir/File.TXT");
    ASSERT_TRUE(m_Memory.CreateFile(cased));
    FilePathRecord lower = Record("mem:/dir/file.txt");
    EXPECT_TRUE(m_Memory.Exists(lower));
    // Both spellings reduce to the key dir/file.txt, so this counts as creating an existing file
    // and is refused.
    EXPECT_FALSE(m_Memory.CreateFile(lower));
    ASSERT_TRUE(m_Memory.Open(lower, kFileModeRead, 0));
    m_Memory.Close(lower);
    // Parents need not exist; the listing keeps the case the file was made with.
    FilePathRecord dir = Record("dir");
    EXPECT_FALSE(m_Memory.Exists(dir));
    ASSERT_TRUE(m_Memory.CreateDirectory(dir));
    // Rows repeat the form of the request: asking for dir gives paths without the root, asking for
    // mem:/dir gives the same paths with it.
    EXPECT_EQ(List("dir", false), (std::set<std::string>{"Dir/File.TXT"}));
    EXPECT_EQ(List("mem:/dir", false), (std::set<std::string>{"mem:/Dir/File.TXT"}));

    core::string parent;
    // The result tells whether the parent exists as an entry, and the parent text is filled in
    // either way: nothing/here returns false but still yields nothing.
    EXPECT_TRUE(m_Memory.SplitParent("dir/file.txt", parent));
    EXPECT_STREQ(parent.c_str(), "dir");
    EXPECT_FALSE(m_Memory.SplitParent("nothing/here", parent));
    EXPECT_STREQ(parent.c_str(), "nothing");
    EXPECT_TRUE(m_Memory.SplitParent("top", parent)) << "the root entry answers for a top-level file";
}

// The check happens when a file is opened. A writer that is already there turns later opens away,
// but readers already there do not stop a writer.
TEST_F(MemoryFileSystemTest, OneWriterExcludesLaterOpens)
{
    WriteFile("f", "0123456789");
    FilePathRecord writer = Record("f");
    ASSERT_TRUE(m_Memory.Open(writer, kFileModeReadWrite, 0));
    EXPECT_TRUE(m_Memory.IsLocked(writer));
    FilePathRecord second = Record("f");
    EXPECT_FALSE(m_Memory.Open(second, kFileModeWrite, 0));
    EXPECT_FALSE(m_Memory.Open(second, kFileModeRead, 0));
    EXPECT_FALSE(m_Memory.Open(second, 4, 0));
    m_Memory.Close(writer);
    EXPECT_FALSE(m_Memory.IsLocked(writer));

    // Readers share; a writer that comes later does not wait for them and they see its bytes.
    FilePathRecord reader = Record("f");
    ASSERT_TRUE(m_Memory.Open(reader, kFileModeRead, 0));
    FilePathRecord otherReader = Record("F");
    ASSERT_TRUE(m_Memory.Open(otherReader, kFileModeRead, 0));
    ASSERT_TRUE(m_Memory.Open(writer, kFileModeReadWrite, 0));
    uint64_t n = 0;
    m_Memory.WriteAt(writer, 0, 1, "X", &n);
    char c = 0;
    m_Memory.ReadAt(reader, 0, 1, &c, &n);
    EXPECT_EQ(c, 'X');
    // The writer closes while both readers are still open, so the two closes that follow must not
    // leave the entry locked.
    m_Memory.Close(writer);
    m_Memory.Close(reader);
    m_Memory.Close(otherReader);
    EXPECT_TRUE(m_Memory.Open(writer, kFileModeWrite, 0)) << "every close brings the entry back to closed";
    m_Memory.Close(writer);

    FilePathRecord missing = Record("missing");
    EXPECT_FALSE(m_Memory.Open(missing, kFileModeRead, 0));
    FilePathRecord directory = Record("d");
    m_Memory.CreateDirectory(directory);
    // Write mode creates a missing file, but it does not replace a directory of the same name.
    EXPECT_FALSE(m_Memory.Open(directory, kFileModeWrite, 0));
}

// Append keeps the contents and starts at their size: ten bytes are there, so ab lands at offsets
// 10 and 11 and the file ends up with twelve.
TEST_F(MemoryFileSystemTest, WriteTruncatesAndAppendPositionsAtTheEnd)
{
    WriteFile("f", "0123456789");
    FilePathRecord record = Record("f");
    ASSERT_TRUE(m_Memory.Open(record, kFileModeAppend, 0));
    EXPECT_EQ(m_Memory.Position(record), 10u);
    uint64_t n = 0;
    m_Memory.Write(record, 2, "ab", &n);
    m_Memory.Close(record);
    EXPECT_EQ(ReadFile("f"), "0123456789ab");
    ASSERT_TRUE(m_Memory.Open(record, kFileModeWrite, 0));
    // Nothing has been written yet, so the zero shows that opening itself drops the old bytes.
    EXPECT_EQ(m_Memory.Size(record), 0u);
    m_Memory.Close(record);
    // Size also answers for a closed record, by looking the path up.
    EXPECT_EQ(m_Memory.Size(record), 0u);
    // Append creates a missing file too, and neither new nor new/by has to exist first.
    FilePathRecord created = Record("new/by/open");
    ASSERT_TRUE(m_Memory.Open(created, kFileModeAppend, 0));
    m_Memory.Close(created);
    EXPECT_TRUE(m_Memory.Exists(created));
}

TEST_F(MemoryFileSystemTest, DeleteRespectsTheRecursiveFlagAndNeighbours)
{
    FilePathRecord a = Record("a");
    m_Memory.CreateDirectory(a);
    WriteFile("a/x", "x");
    // These two names begin like a but are not below it. In byte order '-' comes before '/', so
    // sorted keys run a, a-b, a/x, ab. Code that walks a subtree has to test for the prefix a/ and
    // cannot stop at the first key that does not match.
    WriteFile("ab", "neighbour");
    WriteFile("a-b", "neighbour");
    // Without the flag a directory that has contents is refused as a whole, and nothing below it
    // is removed.
    EXPECT_FALSE(m_Memory.Delete(a, false));
    FilePathRecord ax = Record("a/x");
    EXPECT_TRUE(m_Memory.Exists(ax));
    EXPECT_TRUE(m_Memory.Delete(a, true));
    EXPECT_FALSE(m_Memory.Exists(ax));
    EXPECT_EQ(ReadFile("ab"), "neighbour");
    EXPECT_EQ(ReadFile("a-b"), "neighbour");

    m_Memory.CreateDirectory(a);
    EXPECT_TRUE(m_Memory.Delete(a, false)) << "an empty directory goes without the flag";
    FilePathRecord root = Record("mem:/");
    EXPECT_FALSE(m_Memory.Delete(root, true));
    // The directory went a few lines up, so both forms of delete now meet a missing entry and
    // report failure.
    EXPECT_FALSE(m_Memory.Delete(a, false));
    EXPECT_FALSE(m_Memory.DeleteRecursive(a));

    // A file still open keeps its contents after the entry goes.
    WriteFile("open", "alive");
    FilePathRecord open = Record("open");
    ASSERT_TRUE(m_Memory.Open(open, kFileModeRead, 0));
    FilePathRecord again = Record("open");
    // A reader does not hold the entry against deletion. The delete goes through a second record,
    // and the first keeps reading what it opened.
    EXPECT_TRUE(m_Memory.Delete(again, false));
    char buffer[5];
    uint64_t n = 0;
    EXPECT_TRUE(m_Memory.ReadAt(open, 0, 5, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "alive");
    m_Memory.Close(open);
}

TEST_F(MemoryFileSystemTest, CopiesAreIndependentOfLaterWrites)
{
    WriteFile("src", "original");
    FilePathRecord source = Record("src");
    FilePathRecord target = Record("copy");
    ASSERT_TRUE(m_Memory.Copy(source, target));
    EXPECT_EQ(ReadFile("copy"), "original");

    // Writing the source after the copy leaves the copy as it was.
    WriteFile("src", "changed!");
    EXPECT_EQ(ReadFile("copy"), "original");
    // And writing the copy leaves the source.
    WriteFile("copy", "copy was written");
    EXPECT_EQ(ReadFile("src"), "changed!");

    // SRC and src share a key, so this copies a file onto itself. It has to succeed without
    // emptying the file, as opening the target for writing first would do.
    FilePathRecord self = Record("SRC");
    EXPECT_TRUE(m_Memory.Copy(source, self));
    EXPECT_EQ(ReadFile("src"), "changed!");

    FilePathRecord writer = Record("copy");
    ASSERT_TRUE(m_Memory.Open(writer, kFileModeWrite, 0));
    // Both records name copy, yet the call fails: the open writer outweighs the rule that a copy
    // onto itself succeeds.
    EXPECT_FALSE(m_Memory.Copy(writer, target)) << "a source open for writing";
    EXPECT_FALSE(m_Memory.Copy(source, writer)) << "a target open for writing";
    m_Memory.Close(writer);
    FilePathRecord directory = Record("dir");
    m_Memory.CreateDirectory(directory);
    EXPECT_FALSE(m_Memory.Copy(directory, target));
    FilePathRecord missing = Record("missing");
    EXPECT_FALSE(m_Memory.Copy(missing, target));
}

// Every entry below the directory has to move to a new path with it. D/sub was not created as an
// entry of its own, and D/sub/g must still arrive as e/sub/g.
TEST_F(MemoryFileSystemTest, RenameMovesDirectoriesWithTheirContents)
{
    FilePathRecord d = Record("D");
    m_Memory.CreateDirectory(d);
    WriteFile("D/f", "file");
    WriteFile("D/sub/g", "deep");
    FilePathRecord attributes = Record("d/f");
    m_Memory.SetAttributes(attributes, 0x4, 0x4);
    FilePathRecord e = Record("e");
    ASSERT_TRUE(m_Memory.Rename(d, e));
    EXPECT_EQ(ReadFile("e/f"), "file");
    EXPECT_EQ(ReadFile("e/sub/g"), "deep");
    FilePathRecord moved = Record("e/f");
    // Attributes belong to the entry and travel with it; the flag was set under the old path d/f.
    EXPECT_TRUE(m_Memory.TestAttributeFlag(moved));
    EXPECT_FALSE(m_Memory.Exists(d));
    EXPECT_FALSE(m_Memory.Exists(attributes));
    EXPECT_TRUE(m_Memory.IsDirectory(e));

    WriteFile("old", "old");
    WriteFile("existing", "replaced");
    FilePathRecord old = Record("old");
    FilePathRecord existing = Record("existing");
    // An existing file at the target is replaced, whereas an existing directory makes the rename
    // fail further down.
    ASSERT_TRUE(m_Memory.Rename(old, existing));
    EXPECT_EQ(ReadFile("existing"), "old");

    FilePathRecord missing = Record("missing");
    EXPECT_FALSE(m_Memory.Rename(missing, old));
    EXPECT_FALSE(m_Memory.Rename(existing, e)) << "onto a directory";
    FilePathRecord inside = Record("e/inside");
    // Moving e below itself would leave the subtree without a place to hang from. The refusal must
    // come before anything moves, so e/f is read back afterwards.
    EXPECT_FALSE(m_Memory.Rename(e, inside)) << "into its own subtree";
    EXPECT_EQ(ReadFile("e/f"), "file");
    FilePathRecord root = Record("");
    EXPECT_FALSE(m_Memory.Rename(root, old));

    FilePathRecord writer = Record("e/f");
    // Opening in write mode empties e/f, so this step has to follow the last check of its
    // contents.
    ASSERT_TRUE(m_Memory.Open(writer, kFileModeWrite, 0));
    FilePathRecord elsewhere = Record("elsewhere");
    EXPECT_FALSE(m_Memory.Rename(e, elsewhere)) << "a file below is open for writing";
    m_Memory.Close(writer);
}

TEST_F(MemoryFileSystemTest, EnumerateDirectChildrenOrEverything)
{
    WriteFile("top", "");
    WriteFile("dir/a", "");
    WriteFile("dir/sub/b", "");
    WriteFile("dir-sibling", "");
    FilePathRecord dir = Record("dir");
    // Only dir is made as a directory. dir/sub exists merely as part of a path, so the recursive
    // listings show dir/sub/b with no row for dir/sub/, and the direct listing of dir does not
    // mention it.
    m_Memory.CreateDirectory(dir);
    EXPECT_EQ(List("", false), (std::set<std::string>{"top", "dir/", "dir-sibling"}));
    EXPECT_EQ(List("dir", false), (std::set<std::string>{"dir/a"}));
    EXPECT_EQ(List("dir", true), (std::set<std::string>{"dir/a", "dir/sub/b"}));
    EXPECT_EQ(List("mem:/", true), (std::set<std::string>{"mem:/top", "mem:/dir/", "mem:/dir/a",
                                                          "mem:/dir/sub/b", "mem:/dir-sibling"}));
    // A path without an entry is a failure, not an empty listing.
    EXPECT_EQ(List("nothing", false), (std::set<std::string>{"<failed>"}));
    // With this filter value the directory row drops out and both files stay.
    EXPECT_EQ(List("", false, 0x10), (std::set<std::string>{"top", "dir-sibling"}));
}

TEST_F(MemoryFileSystemTest, QueriesAndRefusedOperations)
{
    WriteFile("f", "12345");
    FilePathRecord f = Record("f");
    FilePathRecord missing = Record("missing");
    EXPECT_EQ(m_Memory.Size(f), 5u);
    // A missing file reports the same size as an empty one, so only Exists can tell them apart.
    EXPECT_EQ(m_Memory.Size(missing), 0u);
    EXPECT_EQ(m_Memory.GetModificationTime(f), 0);
    EXPECT_FALSE(m_Memory.TestAttributeFlag(f));
    EXPECT_TRUE(m_Memory.SetAttributes(f, 0x4, 0x4));
    EXPECT_TRUE(m_Memory.TestAttributeFlag(f));
    // The second argument selects the bits and the third gives their new values: 0x4 with 0x4 sets
    // the flag, 0x4 with 0 clears it.
    EXPECT_TRUE(m_Memory.SetAttributes(f, 0x4, 0));
    EXPECT_FALSE(m_Memory.TestAttributeFlag(f));
    EXPECT_FALSE(m_Memory.SetAttributes(missing, 0x4, 0x4));
    EXPECT_FALSE(m_Memory.Lock(f, kFileLockExclusive));
    EXPECT_FALSE(m_Memory.Touch(f));
    EXPECT_FALSE(m_Memory.IsSymbolicLink(f));
    EXPECT_FALSE(m_Memory.ExistsForFlags(f, 0));
    EXPECT_TRUE(m_Memory.GetValue128(f).IsZero());
    EXPECT_EQ(m_Memory.ReservedEntryOperation(f), nullptr);
    // The reason for a refusal is left in the record, not in the return value.
    EXPECT_EQ(f.error, kFileErrorNotSupported);
    char c;
    uint64_t n;
    EXPECT_FALSE(m_Memory.Read(f, 1, &c, &n)) << "not open";
    // Closing a record that was not opened still reports success.
    EXPECT_TRUE(m_Memory.Close(f));
}
