/*
 * Exercises the process-wide file system from outside: finding a handler by prefix, keeping the
 * current directory, mounting a player archive over the local folder, and reading assets through a
 * registered handler. Archives are simulated by a mounter that hands out fake handlers and records
 * what it was asked in s_Archives. Reads go through FileAccessor, and differing file contents
 * reveal which handler answered. Handlers registered by a test belong to that test and are removed
 * from the file system before they go away.
 */
#include "Platform/AssetCatalog/AssetCatalog.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/AssetCatalogFileSystemHandler.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/HandlerChain.h"
#include "Runtime/FileSystem/LocalFileSystem.h"
#include "Runtime/FileSystem/MemoryFileSystem.h"
#include "Runtime/FileSystem/Tests/FakeFileSystemHandler.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using fstest::FakeFileSystemHandler;

namespace
{
// Stands in for the archive file system: archives are fake handlers whose files come from a table.
struct FakeArchives
{
    int created = 0;
    int mounted = 0;
    int destroyed = 0;
    // Tests set this to false before installing to simulate an archive that cannot be mounted.
    bool mountResult = true;
    // Recorded by Create and used by Mount to build the path of the archived file, so Create has
    // to run first. A later install that reuses the handler also reuses this root.
    std::string root;
    std::string lastArchive;
};
FakeArchives s_Archives;

// Create and Destroy form a pair: the handler is allocated and freed under the same memory label,
// kMemFile. The file system calls Destroy when it is torn down itself, long after the install call
// has returned, so the mounter has to live at least that long. The static instance below does.
class FakeArchiveMounter final : public PlayerArchiveMounter
{
public:
    FileSystemHandler* Create(const char* root) override
    {
        ++s_Archives.created;
        s_Archives.root = root;
        return PLIMO_NEW(FakeFileSystemHandler, kMemFile)("", "Archive");
    }
    bool Mount(FileSystemHandler* archive, const char* path) override
    {
        ++s_Archives.mounted;
        s_Archives.lastArchive = path;
        // The archived file appears just when the mount succeeds. After a failed mount the handler
        // is empty, and reads fall through to the local folder.
        if (s_Archives.mountResult)
            static_cast<FakeFileSystemHandler*>(archive)->AddFile(s_Archives.root + "/globalgamemanagers",
                                                                  "archived");
        return s_Archives.mountResult;
    }
    void Destroy(FileSystemHandler* archive) override
    {
        ++s_Archives.destroyed;
        PLIMO_DELETE(static_cast<FakeFileSystemHandler*>(archive), kMemFile);
    }
};
FakeArchiveMounter s_FakeMounter;

class PlayerFileSystemTest : public fstest::FileSystemTest
{
protected:
    void SetUp() override
    {
        fstest::FileSystemTest::SetUp();
        // Starts the counts afresh, since the teardown of an earlier test may have added to them.
        s_Archives = FakeArchives();
        m_Data = Path("Data");
        mkdir(m_Data.c_str(), 0755);
        // The fake archive holds a file at this same path with other content, so the text that is
        // read tells which of the two was used.
        fstest::WriteFile(m_Data + "/globalgamemanagers", "loose file");
        // The base fixture has already stored the directory from before the test, so its TearDown
        // restores that one and not the temporary folder.
        FileSystem::SetCurrentDirectory(m_Data.c_str());
    }
    std::string ReadThroughFileSystem(const std::string& path)
    {
        FileAccessor accessor;
        // The marker keeps a failed open apart from a file that is empty.
        if (!accessor.OpenPath(path.c_str(), kFileModeRead))
            return "<unopened>";
        std::string content(accessor.Size(), '\0');
        uint64_t n = 0;
        accessor.ReadAt(0, content.size(), content.data(), &n);
        // Trims the result to the bytes actually read, so a short read shows up as shorter text
        // and not as trailing zeros.
        content.resize(n);
        return content;
    }

    bool InstallArchive(const std::string& archive)
    {
        // The data folder is passed as the root under which the archive's files appear.
        return GetFileSystem()->InstallPlayerDataArchive(m_Data.c_str(), archive.c_str(), s_FakeMounter);
    }

    std::string m_Data;
};
} // namespace

TEST_F(PlayerFileSystemTest, StartsWithTheLocalHandlerAndAnUnregisteredMemoryFileSystem)
{
    FileSystem* fileSystem = GetFileSystem();
    ASSERT_NE(fileSystem, nullptr);
    // Until an archive is installed, the root handler is the local handler itself and no chain
    // exists.
    EXPECT_EQ(fileSystem->GetRootHandler(), fileSystem->GetLocalHandler());
    EXPECT_STREQ(fileSystem->GetLocalHandler()->GetName(), "Local");
    EXPECT_EQ(fileSystem->GetArchiveHandler(), nullptr);
    ASSERT_NE(fileSystem->GetMemoryFileSystem(), nullptr);
    EXPECT_STREQ(fileSystem->GetMemoryFileSystem()->GetRoot().c_str(), "mem:");
    // Created but never registered: "mem:/" paths are local paths.
    EXPECT_EQ(fileSystem->FindHandler("mem:/x"), fileSystem->GetLocalHandler());
    EXPECT_EQ(fileSystem->GetRegisteredHandlers().size(), 0u);
}

TEST_F(PlayerFileSystemTest, RegisteredHandlersClaimTheirPrefixes)
{
    FileSystem* fileSystem = GetFileSystem();
    FakeFileSystemHandler first("res:");
    FakeFileSystemHandler second("res:");
    EXPECT_FALSE(fileSystem->AddHandler(nullptr));
    EXPECT_TRUE(fileSystem->AddHandler(&first));
    // Registering the same handler twice is refused and leaves one entry. A different handler with
    // the same prefix is accepted and takes precedence over the earlier one.
    EXPECT_FALSE(fileSystem->AddHandler(&first));
    EXPECT_EQ(fileSystem->GetRegisteredHandlers().size(), 1u);
    EXPECT_EQ(fileSystem->FindHandler("res:logo"), &first);
    EXPECT_TRUE(fileSystem->AddHandler(&second));
    EXPECT_EQ(fileSystem->FindHandler("res:logo"), &second) << "the last registered is asked first";
    EXPECT_EQ(fileSystem->FindHandler("level0"), fileSystem->GetRootHandler());

    // A path claimed by a registered handler counts as absolute and comes back unchanged. For
    // level0, which nobody claims, the current directory is put in front.
    EXPECT_STREQ(fileSystem->ToAbsolute("res:logo").c_str(), "res:logo");
    EXPECT_STREQ(fileSystem->ToAbsolute("level0").c_str(), (m_Data + "/level0").c_str());
    EXPECT_STREQ(fileSystem->ToAbsolute("/abs/x").c_str(), "/abs/x");
    EXPECT_TRUE(fileSystem->IsAbsolute("res:logo"));
    EXPECT_TRUE(fileSystem->IsAbsolute("/abs"));
    EXPECT_FALSE(fileSystem->IsAbsolute("rel"));

    // Removing the newer handler uncovers the older one with the same prefix. Both are local
    // variables, so they must be out of the file system before the test returns.
    EXPECT_TRUE(fileSystem->RemoveHandler(&second));
    EXPECT_FALSE(fileSystem->RemoveHandler(&second));
    EXPECT_EQ(fileSystem->FindHandler("res:logo"), &first);
    EXPECT_TRUE(fileSystem->RemoveHandler(&first));
    EXPECT_EQ(fileSystem->FindHandler("res:logo"), fileSystem->GetRootHandler());
}

TEST_F(PlayerFileSystemTest, CurrentDirectoryKeepsItsValueWhenTooLong)
{
    EXPECT_STREQ(FileSystem::GetCurrentDirectory().c_str(), m_Data.c_str());
    // The call returns the directory it replaces. It stores the new one without the test having to
    // create such a folder.
    const core::string previous = FileSystem::SetCurrentDirectory("/elsewhere");
    EXPECT_STREQ(previous.c_str(), m_Data.c_str());
    LogCapture log;
    // One character more than the 1039 a path may have.
    const std::string tooLong(1040, 'x');
    // A refused change returns the value that stays in force, so a caller cannot tell the refusal
    // from the result alone. The single log entry reports it.
    EXPECT_STREQ(FileSystem::SetCurrentDirectory(tooLong.c_str()).c_str(), "/elsewhere");
    EXPECT_STREQ(FileSystem::GetCurrentDirectory().c_str(), "/elsewhere");
    EXPECT_EQ(log.Entries().size(), 1u);
}

TEST_F(PlayerFileSystemTest, MissingArchiveKeepsTheLocalFileSystem)
{
    fstest::ConsoleCapture console;
    const std::string archive = m_Data + "/data.plimo3d";
    EXPECT_FALSE(InstallArchive(archive));
    EXPECT_EQ(console.Count("Player data archive not found at `" + archive + "`, using local filesystem\n"),
              1);
    EXPECT_EQ(console.Get().size(), 1u);
    EXPECT_EQ(GetFileSystem()->GetRootHandler(), GetFileSystem()->GetLocalHandler());
    // The archive file is looked for before the mounter is involved, so a missing archive creates
    // no handler and leaves no chain behind.
    EXPECT_EQ(s_Archives.created, 0);
}

TEST_F(PlayerFileSystemTest, InstalledArchiveAnswersBeforeTheLocalFolder)
{
    const std::string archive = m_Data + "/data.plimo3d";
    fstest::WriteFile(archive, "packed");
    fstest::WriteFile(m_Data + "/level0", "only local");
    // Registered before the install to show that replacing the root handler leaves the
    // registrations as they were.
    FakeFileSystemHandler catalog("res:");
    ASSERT_TRUE(GetFileSystem()->AddHandler(&catalog));

    ASSERT_TRUE(InstallArchive(archive));
    FileSystem* fileSystem = GetFileSystem();
    EXPECT_EQ(s_Archives.root, m_Data);
    EXPECT_EQ(s_Archives.lastArchive, archive);
    auto* chain = dynamic_cast<HandlerChain*>(fileSystem->GetRootHandler());
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->GetHandlers().size(), 2u);
    // The chain asks the member added last first, so the archive in second place overrides the
    // local folder.
    EXPECT_EQ(chain->GetHandlers()[0], fileSystem->GetLocalHandler());
    EXPECT_EQ(chain->GetHandlers()[1], fileSystem->GetArchiveHandler());

    EXPECT_EQ(ReadThroughFileSystem(m_Data + "/globalgamemanagers"), "archived");
    // The archive has no level0, so the chain falls back to the local file.
    EXPECT_EQ(ReadThroughFileSystem(m_Data + "/level0"), "only local");
    EXPECT_EQ(fileSystem->FindHandler("res:logo"), &catalog);

    // A second install mounts into the same archive handler.
    ASSERT_TRUE(InstallArchive(archive));
    EXPECT_EQ(s_Archives.created, 1);
    EXPECT_EQ(s_Archives.mounted, 2);
    // The chain is reused as well: a second install adds neither another chain nor another archive
    // handler.
    EXPECT_EQ(fileSystem->GetRootHandler(), chain);
    fileSystem->RemoveHandler(&catalog);
}

TEST_F(PlayerFileSystemTest, FailedMountIsPrintedAndTheChainStays)
{
    const std::string archive = m_Data + "/data.plimo3d";
    fstest::WriteFile(archive, "damaged");
    s_Archives.mountResult = false;
    fstest::ConsoleCapture console;
    EXPECT_FALSE(InstallArchive(archive));
    // Unlike the message for a missing archive, this one has no line break at the end, and the
    // comparison is exact.
    EXPECT_EQ(console.Count("Failed to install Player data archive: " + archive + "!"), 1);
    // The chain is already in place when the mount fails, and it is not taken down again. Its
    // archive member is empty, so the loose file is still found.
    EXPECT_NE(dynamic_cast<HandlerChain*>(GetFileSystem()->GetRootHandler()), nullptr);
    EXPECT_EQ(ReadThroughFileSystem(m_Data + "/globalgamemanagers"), "loose file");
}

TEST_F(PlayerFileSystemTest, TeardownFreesTheArchiveHandler)
{
    const std::string archive = m_Data + "/data.plimo3d";
    fstest::WriteFile(archive, "packed");
    ASSERT_TRUE(InstallArchive(archive));
    DestroyFileSystem();
    EXPECT_EQ(GetFileSystem(), nullptr);
    EXPECT_EQ(s_Archives.destroyed, 1);
    // Without a file system the free function has to answer false and not use a null pointer.
    EXPECT_FALSE(InstallPlayerDataArchive(m_Data.c_str(), archive.c_str()));
    // TearDown destroys the file system again, so one is put back for it.
    CreateFileSystem();
}

// Adds a real asset handler for "res:" over a catalog folder inside the temporary folder. The
// fixture owns the handler and takes it out of the file system before deleting it, so that no
// lookup can reach a freed object.
class AssetCatalogTest : public fstest::FileSystemTest
{
protected:
    void SetUp() override
    {
        fstest::FileSystemTest::SetUp();
        mkdir(Path("catalog").c_str(), 0755);
        SetAssetCatalogFolder(Path("catalog").c_str());
        fstest::WriteFile(Path("catalog/logo"), "0123456789");
        // Lies beside the catalog folder, so a name that climbs out with ".." would reach an
        // existing file.
        fstest::WriteFile(Path("secret"), "outside");
        m_Handler = PLIMO_NEW(AssetCatalogFileSystemHandler, kMemPermanent)("res:");
        GetFileSystem()->AddHandler(m_Handler);
    }
    void TearDown() override
    {
        GetFileSystem()->RemoveHandler(m_Handler);
        PLIMO_DELETE(m_Handler, kMemPermanent);
        SetAssetCatalogFolder(nullptr);
        fstest::FileSystemTest::TearDown();
    }
    AssetCatalogFileSystemHandler* m_Handler = nullptr;
};

TEST_F(AssetCatalogTest, PrefixedNamesOpenDataAssets)
{
    FilePathRecord plain("res:logo");
    // One slash after the prefix is dropped, so both spellings name the asset logo.
    FilePathRecord slashed("res:/logo");
    EXPECT_EQ(plain.handler, m_Handler);
    EXPECT_STREQ(m_Handler->AssetNameOf("res:/logo"), "logo");
    EXPECT_TRUE(plain.Exists());
    EXPECT_TRUE(slashed.Exists());
    EXPECT_EQ(plain.Size(), 10u) << "the size of a path not opened";

    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(slashed, kFileModeRead));
    char buffer[16];
    uint64_t n = 0;
    // The asset has 10 bytes, so a request for 10 at offset 6 succeeds with the 4 that remain.
    EXPECT_TRUE(accessor.ReadAt(6, 10, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "6789");
    EXPECT_TRUE(accessor.ReadAt(10, 10, buffer, &n));
    EXPECT_EQ(n, 0u);
    // Reading past the end is also a success with 0 bytes, and it leaves the position at 11,
    // beyond the end.
    EXPECT_TRUE(accessor.ReadAt(11, 10, buffer, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(accessor.Position(), 11u);
    EXPECT_TRUE(accessor.Seek(0, kFileSeekEnd));
    EXPECT_EQ(accessor.Position(), 10u);
    // An offset from the end counts backwards: 10 - 3 = 7, and the next two bytes are "78".
    EXPECT_TRUE(accessor.Seek(3, kFileSeekEnd));
    EXPECT_EQ(accessor.Position(), 7u);
    EXPECT_TRUE(accessor.Read(2, buffer, &n));
    EXPECT_EQ(std::string(buffer, n), "78");
    // Seek refuses a position past the end, although ReadAt accepted the same offset above.
    EXPECT_FALSE(accessor.Seek(11, kFileSeekBegin));
    // An origin of 4 does not fail: the call succeeds and puts the position at 0, not at 5.
    EXPECT_TRUE(accessor.Seek(5, 4));
    EXPECT_EQ(accessor.Position(), 0u);
    EXPECT_FALSE(accessor.Write(1, "x", &n));
    EXPECT_EQ(accessor.Size(), 10u);
    EXPECT_TRUE(accessor.Close());

    FileAccessor writer;
    EXPECT_FALSE(writer.Open(plain, kFileModeWrite));
}

TEST_F(AssetCatalogTest, NamesThatLeaveTheCatalogAreRefused)
{
    const char* paths[] = {"res:missing", "res:../secret", "res:a/b", "res:..", "res:"};
    for (const char* path : paths)
    {
        FilePathRecord record(path);
        // The prefix alone decides the binding, so even a bad name reaches this handler. It is
        // then refused by the queries and by the open, and does not fall back to the local file
        // system.
        EXPECT_EQ(record.handler, m_Handler) << path;
        EXPECT_FALSE(record.Exists()) << path;
        EXPECT_EQ(record.Size(), 0u) << path;
        FileAccessor accessor;
        EXPECT_FALSE(accessor.Open(record, kFileModeRead)) << path;
    }
}

TEST_F(AssetCatalogTest, FileManagementIsNotSupported)
{
    FilePathRecord record("res:logo");
    EXPECT_FALSE(m_Handler->IsSymbolicLink(record));
    EXPECT_EQ(record.error, kFileErrorNotSupported);
    // The error is cleared between calls, so each check sees the code set by the call just before
    // it.
    record.error = 0;
    EXPECT_EQ(m_Handler->GetModificationTime(record), 0);
    EXPECT_EQ(record.error, kFileErrorNotSupported);
    FilePathRecord target("res:other");
    record.error = 0;
    EXPECT_FALSE(m_Handler->Rename(record, target));
    EXPECT_EQ(record.error, kFileErrorNotSupported);
    EXPECT_FALSE(m_Handler->Delete(record, true));
    // DeleteRecursive and Lock answer true here although Delete answers false, so their result
    // does not show that anything was done.
    EXPECT_TRUE(m_Handler->DeleteRecursive(record));
    EXPECT_TRUE(m_Handler->Lock(record, kFileLockExclusive));
    EXPECT_FALSE(m_Handler->CreateFile(record));
    EXPECT_STREQ(m_Handler->GetName(), "AssetCatalog");
    // The handler adds its own root to a bare asset name, while the file system returns an already
    // prefixed path unchanged.
    EXPECT_STREQ(m_Handler->ToAbsolute("logo").c_str(), "res:/logo");
    EXPECT_STREQ(GetFileSystem()->ToAbsolute("res:logo").c_str(), "res:logo");
    EXPECT_FALSE(m_Handler->Close(record)) << "nothing open";
}

TEST_F(AssetCatalogTest, AfterRemovalResPathsAreLocalPaths)
{
    // TearDown removes the handler a second time, which just answers false.
    GetFileSystem()->RemoveHandler(m_Handler);
    FilePathRecord record("res:logo");
    EXPECT_EQ(record.handler, GetFileSystem()->GetRootHandler());
    EXPECT_FALSE(record.Exists());
    EXPECT_STREQ(record.handler->GetName(), "Local");
}
