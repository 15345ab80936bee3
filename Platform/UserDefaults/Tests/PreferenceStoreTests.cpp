#include "Platform/Sandbox/Sandbox.h"
#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Each case on a store of its own in a fresh sandbox folder.
class PreferenceStore : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = fs::temp_directory_path() / ("prefs-" + std::to_string(getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Root);
        SetSandboxDataRootOverride(m_Root.c_str());
        PlayerPrefs::ReloadForTests();
    }
    void TearDown() override
    {
        PlayerPrefs::SetBeforeRenameHookForTests(nullptr);
        PlayerPrefs::ReloadForTests();
        SetSandboxDataRootOverride(nullptr);
        fs::remove_all(m_Root);
    }
    std::string FileText()
    {
        std::ifstream file(PlayerPrefs::GetStoreFilePath(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path m_Root;
};
} // namespace

TEST_F(PreferenceStore, ValuesKeepTheirKindsAcrossARestart)
{
    ASSERT_NE(PlayerPrefs::GetStoreFilePath(), nullptr);
    EXPECT_TRUE(PlayerPrefs::SetInt("level", -42));
    EXPECT_TRUE(PlayerPrefs::SetFloat("volume", 0.1f));
    // Keys and strings with the file's own separators in them.
    EXPECT_TRUE(PlayerPrefs::SetString("name with spaces\n", "line one\nline two 12 s"));
    EXPECT_TRUE(PlayerPrefs::SetString("", "empty key"));
    ASSERT_TRUE(PlayerPrefs::Sync());

    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("level", 0), -42);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.0f), 0.1f);
    EXPECT_STREQ(PlayerPrefs::GetString("name with spaces\n", ""), "line one\nline two 12 s");
    EXPECT_STREQ(PlayerPrefs::GetString("", "x"), "empty key");

    // A read of another kind gives the default.
    struct Case
    {
        const char* key;
        PlayerPrefs::ValueKind kind;
    };
    for (const Case& c : {Case{"level", PlayerPrefs::kIntValue}, Case{"volume", PlayerPrefs::kFloatValue},
                          Case{"", PlayerPrefs::kStringValue}, Case{"missing", PlayerPrefs::kNoValue}})
    {
        EXPECT_EQ(PlayerPrefs::GetKind(c.key), c.kind) << c.key;
        if (c.kind != PlayerPrefs::kIntValue)
        {
            EXPECT_EQ(PlayerPrefs::GetInt(c.key, 7), 7) << c.key;
        }
        if (c.kind != PlayerPrefs::kFloatValue)
        {
            EXPECT_EQ(PlayerPrefs::GetFloat(c.key, 7.5f), 7.5f) << c.key;
        }
        if (c.kind != PlayerPrefs::kStringValue)
        {
            EXPECT_STREQ(PlayerPrefs::GetString(c.key, "default"), "default") << c.key;
        }
    }

    PlayerPrefs::DeleteKey("level");
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
    ASSERT_TRUE(PlayerPrefs::Sync());
    PlayerPrefs::ReloadForTests();
    EXPECT_FALSE(PlayerPrefs::HasKey(""));
}

TEST_F(PreferenceStore, ACrashDuringAWriteLeavesTheOldFile)
{
    PlayerPrefs::SetInt("kept", 1);
    ASSERT_TRUE(PlayerPrefs::Sync());
    const std::string before = FileText();

    // The child writes new values and dies after the temporary file is complete, before the rename.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        PlayerPrefs::SetBeforeRenameHookForTests([] { _exit(3); });
        PlayerPrefs::SetInt("kept", 2);
        PlayerPrefs::SetString("new", "value");
        PlayerPrefs::Sync();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3);

    EXPECT_EQ(FileText(), before);
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("kept", 0), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("new"));
    // The next write replaces the leftover temporary file.
    PlayerPrefs::SetInt("kept", 5);
    ASSERT_TRUE(PlayerPrefs::Sync());
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("kept", 0), 5);
}

// Every file that does not read whole keeps its whole, good records, says so once and is kept beside the
// store unchanged; the next sync writes what was read in the store's own form.
TEST_F(PreferenceStore, DamagedFilesKeepTheirGoodRecordsAndACopyWithOneError)
{
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    ASSERT_TRUE(PlayerPrefs::Sync());
    const std::string good = FileText();
    ASSERT_EQ(good.substr(0, good.find('\n') + 1), "PlimoPreferences 2\n");
    const std::string records = good.substr(good.find('\n') + 1);
    const std::string first = records.substr(0, records.find('\n') + 1);
    const std::string second = records.substr(first.size());
    std::string crlf;
    for (char c : good)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string flippedHeader = good;
    flippedHeader[3] ^= 0x04;
    std::string flippedKey = good;
    flippedKey[good.find("i 1 a") + 4] = 'c';
    // The first record's value length grown to swallow the second record.
    std::string grown = good;
    grown.replace(good.find("i 1 a 1 ") + 6, 1, std::to_string(1 + 9 + second.size()));
    const std::string oldHeader = "PlimoPreferences 1\n";
    struct Case
    {
        const char* name;
        std::string text;
        int a, b; // -1: missing
        bool kept; // a copy is kept and the error logged
    };
    const Case cases[] = {
        {"whole", good, 1, 2, false},
        {"the first layout, without check values", oldHeader + "i 1 a 1 1\ni 1 b 1 2\n", 1, 2, false},
        {"converted to CRLF", crlf, 1, 2, false},
        {"a flipped bit in the header", flippedHeader, 1, 2, true},
        {"a later version's header", "PlimoPreferences 3\n" + records, 1, 2, true},
        {"empty", "", -1, -1, true},
        {"another kind of file", "Something else\n", -1, -1, true},
        {"cut in the second record", good.substr(0, good.size() - 3), 1, -1, true},
        {"a misspelt key", flippedKey, -1, 2, true},
        {"a value length grown over the next record", grown, -1, 2, true},
        {"a record without its check value", good + "i 1 c 1 3\n", 1, 2, true},
        {"a huge key length", oldHeader + "i 4294967295 a 1 1\ni 1 b 1 2\n", -1, 2, true},
        {"a length past the end", oldHeader + "i 1 a 99 1\n", -1, -1, true},
        {"an unknown kind", oldHeader + "x 1 a 1 1\ni 1 b 1 2\n", -1, 2, true},
        {"an empty integer", oldHeader + "i 1 a 0 \ni 1 b 1 2\n", -1, 2, true},
        {"an integer past 32 bits", oldHeader + "i 1 a 11 99999999999\ni 1 b 1 2\n", -1, 2, true},
        {"stray bytes between whole records", oldHeader + "i 1 a 1 1\n\x01\x02 junk\ni 1 b 1 2\n", 1, 2,
         true},
    };
    const std::string copy = std::string(PlayerPrefs::GetStoreFilePath()) + ".damaged-1";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(copy);
        std::ofstream(PlayerPrefs::GetStoreFilePath(), std::ios::binary | std::ios::trunc) << c.text;
        PlayerPrefs::ReloadForTests();
        LogCapture capture;
        EXPECT_EQ(PlayerPrefs::HasKey("a") ? PlayerPrefs::GetInt("a", -1) : -1, c.a);
        EXPECT_EQ(PlayerPrefs::HasKey("b") ? PlayerPrefs::GetInt("b", -1) : -1, c.b);
        EXPECT_EQ(capture.Entries().size(), c.kept ? 1u : 0u);
        if (c.kept)
        {
            std::ifstream file(copy, std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            EXPECT_EQ(text.str(), c.text);
            // Nothing new was set, yet the sync writes the good records in the store's own form.
            ASSERT_TRUE(PlayerPrefs::Sync());
            EXPECT_EQ(FileText().substr(0, 19), "PlimoPreferences 2\n");
            PlayerPrefs::ReloadForTests();
            EXPECT_EQ(PlayerPrefs::HasKey("b") ? PlayerPrefs::GetInt("b", -1) : -1, c.b);
        }
        else
            EXPECT_FALSE(fs::exists(copy));
    }
    EXPECT_TRUE(fs::exists(copy));
}

// Up to three copies are kept, the newest first; each damage of the file keeps its own.
TEST_F(PreferenceStore, OnlyTheNewestCopiesOfDamagedFilesAreKept)
{
    const std::string path = PlayerPrefs::GetStoreFilePath();
    for (int run = 1; run <= 5; ++run)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << "PlimoPreferences 1\ni 3 run 1 " << run << "\nbroken\n";
        PlayerPrefs::ReloadForTests();
        LogCapture capture;
        EXPECT_EQ(PlayerPrefs::GetInt("run", 0), run);
    }
    for (int number = 1; number <= 3; ++number)
    {
        std::ifstream file(path + ".damaged-" + std::to_string(number), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_EQ(text.str(), "PlimoPreferences 1\ni 3 run 1 " + std::to_string(6 - number) + "\nbroken\n");
    }
    EXPECT_FALSE(fs::exists(path + ".damaged-4"));
}

// While no copy of a damaged file can be kept (every copy's name taken by a folder that cannot move), no
// sync writes over it; once one can, the copy is kept and the store written.
TEST_F(PreferenceStore, ADamagedFileIsNotWrittenOverUntilItsCopyIsKept)
{
    const std::string path = PlayerPrefs::GetStoreFilePath();
    const std::string damaged = "PlimoPreferences 1\ni 1 a 1 1\nbroken\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    for (int number = 1; number <= 3; ++number)
    {
        const fs::path folder = path + ".damaged-" + std::to_string(number);
        fs::create_directories(folder / "held");
    }
    PlayerPrefs::ReloadForTests();
    {
        LogCapture capture;
        EXPECT_EQ(PlayerPrefs::GetInt("a", 0), 1);
        PlayerPrefs::SetInt("b", 2);
        EXPECT_FALSE(PlayerPrefs::Sync());
        EXPECT_EQ(capture.Entries().size(), 2u);
    }
    EXPECT_EQ(FileText(), damaged);

    for (int number = 1; number <= 3; ++number)
        fs::remove_all(path + ".damaged-" + std::to_string(number));
    EXPECT_TRUE(PlayerPrefs::Sync());
    std::ifstream copy(path + ".damaged-1", std::ios::binary);
    std::stringstream text;
    text << copy.rdbuf();
    EXPECT_EQ(text.str(), damaged);
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("a", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("b", 0), 2);
}

// A FIFO or a folder where the file should be is refused at once (a FIFO opened for reading would wait
// for a writer) and moved aside; the store starts empty and its sync writes a file in its place. A FIFO
// at the temporary name is no obstacle either.
TEST_F(PreferenceStore, ASpecialFileInPlaceOfTheStoreIsMovedAsideWithoutBlocking)
{
    const std::string path = PlayerPrefs::GetStoreFilePath();
    for (const char* kind : {"fifo", "folder"})
    {
        SCOPED_TRACE(kind);
        fs::remove_all(path);
        fs::remove_all(path + ".damaged-1");
        if (std::string(kind) == "fifo")
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else
            fs::create_directory(path);
        ASSERT_EQ(mkfifo((path + ".tmp").c_str(), 0600), 0);
        PlayerPrefs::ReloadForTests();
        LogCapture capture;
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        EXPECT_EQ(capture.Entries().size(), 1u);
        PlayerPrefs::SetInt("a", 4);
        ASSERT_TRUE(PlayerPrefs::Sync());
        EXPECT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(fs::status(path + ".damaged-1").type(),
                  std::string(kind) == "fifo" ? fs::file_type::fifo : fs::file_type::directory);
        PlayerPrefs::ReloadForTests();
        EXPECT_EQ(PlayerPrefs::GetInt("a", 0), 4);
    }
}

TEST_F(PreferenceStore, KindRulesAndKeySpellingsHoldOnTheFileAcrossARestart)
{
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetString("s", "text");
    PlayerPrefs::SetInt("team@1", 9);
    ASSERT_TRUE(PlayerPrefs::Sync());
    PlayerPrefs::ReloadForTests();

    EXPECT_EQ(PlayerPrefs::GetInt("f", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("i", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("s", 7), 7);
    EXPECT_TRUE(PlayerPrefs::HasKey("s"));
    EXPECT_EQ(PlayerPrefs::GetInt("never", 4), 4);
    EXPECT_EQ(PlayerPrefs::GetFloat("never", 4.5f), 4.5f);
    EXPECT_STREQ(PlayerPrefs::GetString("never", "d"), "d");
    // "@" and "_" in the same places name one entry, whichever spelling wrote it.
    EXPECT_EQ(PlayerPrefs::GetInt("team_1", 0), 9);
    PlayerPrefs::SetInt("a_b@", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("a@b_", 0), 1);
    PlayerPrefs::DeleteKey("team_1");
    EXPECT_FALSE(PlayerPrefs::HasKey("team@1"));
    // Malformed UTF-8 is no platform string: the value stored is empty.
    PlayerPrefs::SetString("bad", "\xC0\xAF");
    EXPECT_STREQ(PlayerPrefs::GetString("bad", "d"), "");

    PlayerPrefs::DeleteAll();
    ASSERT_TRUE(PlayerPrefs::Sync());
    PlayerPrefs::ReloadForTests();
    for (const char* key : {"f", "i", "s", "team@1", "a_b_", "bad"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
}

TEST_F(PreferenceStore, SyncSyncsTheFolderAfterTheRename)
{
    int folderSyncs = 0;
    PlayerPrefs::CountFolderSyncsForTests(&folderSyncs);
    PlayerPrefs::SetInt("a", 1);
    EXPECT_TRUE(PlayerPrefs::Sync());
    EXPECT_EQ(folderSyncs, 1);
    // Nothing changed: nothing written.
    EXPECT_TRUE(PlayerPrefs::Sync());
    EXPECT_EQ(folderSyncs, 1);
    PlayerPrefs::CountFolderSyncsForTests(nullptr);
}
