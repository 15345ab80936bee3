/*
 * Checks how a 16-byte identifier becomes a relative file name, how a scene path becomes a folder,
 * and what happens when the two are used to open a file. The name and folder tests only compare
 * strings. The opening tests use the folder the fixture writes and its captured log, because a
 * failed open shows as a false result and, unless the last argument asks for quiet, an error
 * entry.
 */
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/Tests/FakeFileSystemHandler.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Tests/GIDataFolderFixture.h"

#include <gtest/gtest.h>

// GI data file names, the scene's GI data folder, and opening a file there or in an asset bundle's
// fallback folder.

namespace
{
TEST(GIDataFileName, IsTheIdentifiersHexDigitsUnderItsFirstTwo)
{
    // Bytes 0 to 15 print as two lowercase digits each, so a lost leading zero or a changed byte
    // order would show in the text.
    uint8_t identifier[16];
    for (int i = 0; i < 16; ++i)
        identifier[i] = uint8_t(i);
    EXPECT_EQ("00/000102030405060708090a0b0c0d0e0f.ecm", std::string(MakeGIDataFileName(identifier, "ecm").c_str()));
    EXPECT_EQ("00/000102030405060708090a0b0c0d0e0f.iws.neo",
              std::string(MakeGIDataFileName(identifier, "iws.neo").c_str()));
    // A first byte of ab moves the file to folder ab, and f0 at the end must keep its zero. With
    // an empty extension the dot goes too.
    identifier[0] = 0xab;
    identifier[15] = 0xf0;
    EXPECT_EQ("ab/ab0102030405060708090a0b0c0d0ef0", std::string(MakeGIDataFileName(identifier, "").c_str()));
}

TEST(GIDataFileName, LayoutNames)
{
    const std::pair<int, const char*> layouts[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"}, {3, "nil"},
                                                   {4, "nil"}, {5, "neo"}, {6, "nil"}, {-2, "nil"}};
    for (const auto& [layout, name] : layouts)
        EXPECT_STREQ(name, GetGIDataLayoutName(layout)) << layout;
}

TEST(GIDataFileName, TheScenesFolderIsItsDirectoryGIAndItsName)
{
    // The last scene has no directory, so its folder starts at GI without a slash.
    const std::pair<const char*, const char*> scenes[] = {{"Levels/Town.scene", "Levels/GI/Town"},
                                                          {"Assets/Scenes/Sample.plimo", "Assets/Scenes/GI/Sample"},
                                                          {"Town.scene", "GI/Town"}};
    for (const auto& [scene, folder] : scenes)
        EXPECT_EQ(folder, std::string(GetSceneGIDataFolder(scene).c_str()));
}

class GIDataFileOpening : public GIDataFolderTest
{
};

TEST_F(GIDataFileOpening, OpensRelativeToTheFolderOrReportsTheName)
{
    const core::string name = MakeGIDataFileName(FirstSystem().bytes, "ecm");
    {
        FileAccessor file;
        EXPECT_TRUE(OpenGIDataFile(file, kFolder, name, false));
        // Two 4-byte sizes, then 4 bytes for each of the 16 x 8 texels: 8 + 512 = 520 bytes.
        EXPECT_EQ(8u + 16 * 8 * 4, file.Size()) << "the 8 x 4 system's identifiers at twice its size";
    }
    {
        FileAccessor file;
        EXPECT_FALSE(OpenGIDataFile(file, "Levels/GI/Village", name, false));
    }
    EXPECT_TRUE(m_Log.Contains("Failed opening GI file: '00/000102030405060708090a0b0c0d0e0f.ecm'.\n", kLogModeError));
    m_Log.Clear();
    FileAccessor quiet;
    EXPECT_FALSE(OpenGIDataFile(quiet, "Levels/GI/Village", name, true));
    EXPECT_TRUE(m_Log.Entries().empty());
}

// A bundle's folder is retried at its "Lightmaps" folder two levels up; a success there reports nothing.
TEST_F(GIDataFileOpening, AnArchiveFolderFallsBackToItsLightmapsFolder)
{
    fstest::FakeFileSystemHandler handler("archive:/", "Archive");
    fstest::FakeFileSystemHandler* archive = &handler;
    ASSERT_TRUE(GetFileSystem()->AddHandler(archive));
    archive->AddFile("archive:/Lightmaps/00/000102030405060708090a0b0c0d0e0f.vis", "data");
    const core::string found = MakeGIDataFileName(FirstSystem().bytes, "vis");
    {
        FileAccessor file;
        EXPECT_TRUE(OpenGIDataFile(file, "archive:/CAB-x/CAB-x", found, false));
        // The first open, in the bundle's own folder, fails and the second, in archive:/Lightmaps,
        // succeeds.
        EXPECT_EQ(2, archive->openCalls);
    }
    EXPECT_TRUE(m_Log.Entries().empty());
    {
        FileAccessor file;
        EXPECT_FALSE(OpenGIDataFile(file, "archive:/CAB-x/CAB-x", MakeGIDataFileName(FirstSystem().bytes, "rgb"), false));
    }
    EXPECT_TRUE(m_Log.Contains("Failed opening GI file: '00/000102030405060708090a0b0c0d0e0f.rgb'.\n"));
    // The handler is a local of this test, so the file system must let go of it before the test
    // returns.
    GetFileSystem()->RemoveHandler(archive);
}
} // namespace
