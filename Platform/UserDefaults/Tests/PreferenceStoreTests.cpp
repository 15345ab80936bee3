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

// A file of another kind opens empty; a damaged one loses only its damaged records. Either says so once.
TEST_F(PreferenceStore, DamagedFilesKeepTheirWholeRecordsWithOneError)
{
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    ASSERT_TRUE(PlayerPrefs::Sync());
    const std::string good = FileText();
    const std::string header = good.substr(0, good.find('\n') + 1);
    struct Case
    {
        const char* name;
        std::string text;
        int a, b; // -1: missing
    };
    const Case cases[] = {
        {"empty", "", -1, -1},
        {"other header", "Something else\n", -1, -1},
        {"cut in the second value", good.substr(0, good.size() - 3), 1, -1},
        {"cut after the first value", good.substr(0, good.find('\n', good.find("a 1")) + 2), 1, -1},
        {"huge key length", header + "i 4294967295 a 1 1\n", -1, -1},
        {"length past the end", header + "i 1 a 99 1\n", -1, -1},
        {"unknown kind", header + "x 1 a 1 1\n", -1, -1},
        {"a damaged record before a whole one", header + "x 1 a 1 1\ni 1 b 1 2\n", -1, 2},
        {"a value longer than its line", header + "i 1 a 3 1\ni 1 b 1 2\n", -1, 2},
        {"stray bytes between whole records", header + "i 1 a 1 1\n\x01\x02 junk\ni 1 b 1 2\n", 1, 2},
    };
    for (const Case& c : cases)
    {
        std::ofstream(PlayerPrefs::GetStoreFilePath(), std::ios::binary | std::ios::trunc) << c.text;
        PlayerPrefs::ReloadForTests();
        LogCapture capture;
        EXPECT_EQ(PlayerPrefs::HasKey("a") ? PlayerPrefs::GetInt("a", -1) : -1, c.a) << c.name;
        EXPECT_EQ(PlayerPrefs::HasKey("b") ? PlayerPrefs::GetInt("b", -1) : -1, c.b) << c.name;
        EXPECT_EQ(capture.Entries().size(), 1u) << c.name;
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
