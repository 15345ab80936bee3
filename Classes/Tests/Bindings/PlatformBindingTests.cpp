/*
 * Exercises the script bindings that reach outside the scene: stored preferences, quality levels,
 * opening a URL, touch input and the ways the application ends. Calls go through function pointers
 * found by managed signature, and effects are then checked in native state, in files on disk or in
 * a child process. Preferences are shared by the whole process, and the quality tests write to the
 * same store as the preference test, so keys are deleted after use. Tests that end the process run
 * that part as death tests, which leaves the parent alive to judge the output.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Platform/CrashReporter/CrashRecord.h"
#include "Platform/OpenURL/OpenURL.h"
#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Stores one value of each kind, saves, reloads and reads them back, then tries mismatched kinds
// and deletion.
TEST(PlayerPrefsBindings, ValuesKeepTheirKindsAndSurviveASave)
{
    auto setInt = BINDING("PlimoEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)",
                          bool (*)(ScriptingStringPtr, int32_t));
    auto setFloat = BINDING("PlimoEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)",
                            bool (*)(ScriptingStringPtr, float));
    auto setString = BINDING("PlimoEngine.PlayerPrefs::TrySetSetString(System.String,System.String)",
                             bool (*)(ScriptingStringPtr, ScriptingStringPtr));
    auto getInt = BINDING("PlimoEngine.PlayerPrefs::GetInt(System.String,System.Int32)",
                          int32_t(*)(ScriptingStringPtr, int32_t));
    auto getFloat = BINDING("PlimoEngine.PlayerPrefs::GetFloat(System.String,System.Single)",
                            float (*)(ScriptingStringPtr, float));
    auto getString = BINDING("PlimoEngine.PlayerPrefs::GetString(System.String,System.String)",
                             ScriptingStringPtr(*)(ScriptingStringPtr, ScriptingStringPtr));
    auto hasKey = BINDING("PlimoEngine.PlayerPrefs::HasKey(System.String)", bool (*)(ScriptingStringPtr));

    EXPECT_TRUE(setInt(Text("score"), 12));
    EXPECT_TRUE(setFloat(Text("volume"), 0.25f));
    EXPECT_TRUE(setString(Text("name"), Text("Ada")));
    // A null key is the empty key.
    EXPECT_TRUE(setInt(nullptr, 3));
    EXPECT_EQ(getInt(Text(""), 0), 3);

    BINDING("PlimoEngine.PlayerPrefs::Save()", void (*)())();
    // The save must come first: from here on the reads see what was reloaded, not what the setters
    // left behind.
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(getInt(Text("score"), 0), 12);
    EXPECT_EQ(getFloat(Text("volume"), 0.0f), 0.25f);
    EXPECT_EQ(Utf8(getString(Text("name"), Text("-"))), "Ada");
    // Reads of another kind give the default.
    EXPECT_EQ(getInt(Text("name"), -1), -1);
    // The score is stored as the integer 12, and asking for a float gives the default -1 and not a
    // converted 12.
    EXPECT_EQ(getFloat(Text("score"), -1.0f), -1.0f);
    EXPECT_EQ(Utf8(getString(Text("score"), Text("-"))), "-");
    // Even with a null default, a missing key gives a string object, so scripts don't receive
    // null.
    EXPECT_EQ(getString(Text("missing"), nullptr) != nullptr, true);

    BINDING("PlimoEngine.PlayerPrefs::DeleteKey(System.String)", void (*)(ScriptingStringPtr))(Text("score"));
    EXPECT_FALSE(hasKey(Text("score")));
    EXPECT_TRUE(hasKey(Text("name")));
    // Also removes the volume and the empty key, leaving nothing behind for other tests.
    BINDING("PlimoEngine.PlayerPrefs::DeleteAll()", void (*)())();
    EXPECT_FALSE(hasKey(Text("name")));
}

TEST(QualitySettingsBindings, LevelsAreClampedAndKeptInThePreferences)
{
    // The sample's settings name two levels, "Low" and "High": requests beyond them select the nearest.
    QualitySettings& loaded = GetQualitySettings();
    ASSERT_EQ(loaded.GetLevelCount(), 2);
    EXPECT_STREQ(loaded.GetLevel(0).name.c_str(), "Low");
    EXPECT_STREQ(loaded.GetLevel(1).name.c_str(), "High");
    auto setLevel = BINDING("PlimoEngine.QualitySettings::SetQualityLevel(System.Int32,System.Boolean)",
                            void (*)(int32_t, bool));
    // With two levels the valid indexes are 0 and 1, so 4 becomes 1 and -2 becomes 0. The
    // preference receives the clamped index, not the requested one.
    setLevel(4, true);
    EXPECT_EQ(loaded.GetCurrentIndex(), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("PlimoGraphicsQuality", -1), 1);
    setLevel(-2, false);
    EXPECT_EQ(loaded.GetCurrentIndex(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("PlimoGraphicsQuality", -1), 0);

    // The six default levels.
    QualitySettings& quality = *static_cast<QualitySettings*>(
        Object::CreateObjectOfType(QualitySettings::GetClassTypeRecord(), 0, kMemBaseObject));
    // A second settings object, separate from the loaded one but writing to the same preference
    // key.
    quality.ResetDefaults();
    ASSERT_EQ(quality.GetLevelCount(), 6);
    EXPECT_EQ(quality.GetCurrentIndex(), 5);
    struct Case
    {
        int32_t level;
        int expected;
    };
    // With six levels the top index is 5. INT32_MAX is there to show that clamping does not
    // overflow.
    for (const Case& c : {Case{1, 1}, Case{11, 5}, Case{-3, 0}, Case{INT32_MAX, 5}})
    {
        quality.SetQualityLevel(c.level, true);
        EXPECT_EQ(quality.GetCurrentIndex(), c.expected) << c.level;
        EXPECT_EQ(PlayerPrefs::GetInt("PlimoGraphicsQuality", -1), c.expected) << c.level;
        EXPECT_EQ(PlayerPrefs::GetKind("PlimoGraphicsQuality"), PlayerPrefs::kIntValue);
    }
    // A load starts from the preference, kept inside the list.
    quality.SetQualityLevel(2, false);
    // The preference still holds 2 from the call above, so the load must settle on that level.
    quality.PostLoad(kPostLoadDefault);
    EXPECT_EQ(quality.GetCurrentIndex(), 2);
    // Written straight to the store, bypassing the setter's clamping, so the load itself has to
    // bring 40 down to 5.
    PlayerPrefs::SetInt("PlimoGraphicsQuality", 40);
    quality.PostLoad(kPostLoadDefault);
    EXPECT_EQ(quality.GetCurrentIndex(), 5);
    DestroyImmediate(&quality);
    // A leftover value would decide the starting level of the next settings object that loads.
    PlayerPrefs::DeleteKey("PlimoGraphicsQuality");
}

// Replaces the system's opener with a small script that records its arguments, then opens a URL
// full of shell syntax to show that it arrives whole and unexpanded.
TEST(ApplicationBindings, OpenURLRunsTheOpenerWithTheURLAsOneArgument)
{
    // The process ID in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("openurl-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path opener = folder / "opener";
    const fs::path received = folder / "received";
    const fs::path injected = folder / "injected";
    {
        std::ofstream script(opener);
        // The script writes its argument count, a bar and its first argument. The surrounding
        // block closes the file before it is executed.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << received.string() << "'\n";
    }
    chmod(opener.c_str(), 0700);
    SetURLOpener(opener.c_str());

    // Holds command substitution in both forms, a semicolon, a pipe, quotes and a wildcard. If a
    // shell interpreted any of the touch commands, the injected file would appear.
    const std::string url = "http://example.invalid/?a=1&b=$(touch " + injected.string() + ")`touch " +
                            injected.string() + "`; touch " + injected.string() + " | \"'*";
    BINDING("PlimoEngine.Application::OpenURL(System.String)", void (*)(ScriptingStringPtr))
    (Text(url.c_str()));
    SetURLOpener(nullptr);

    EXPECT_EQ(std::string(GetLastOpenedURL()), url);
    // Read directly after the call, so the opener must have finished by the time OpenURL returns.
    std::ifstream file(received);
    std::stringstream text;
    text << file.rdbuf();
    // The leading 1 shows that the URL was not split, although it contains spaces.
    EXPECT_EQ(text.str(), "1|" + url);
    EXPECT_FALSE(fs::exists(injected));
    fs::remove_all(folder);
}

TEST(InputBindings, NoTouchesOnThisPlatform)
{
    EXPECT_EQ(BINDING("PlimoEngine.Input::get_touchCount()", int32_t(*)())(), 0);
    auto getTouch = BINDING("PlimoEngine.Input::INTERNAL_CALL_GetTouch(System.Int32,PlimoEngine.Touch&)",
                            void (*)(int32_t, void*));
    unsigned char touch[68] = {};
    // With a touch count of 0 even index 0 is out of range, so it must fail exactly like -1.
    for (int32_t index : {0, -1})
    {
        Raised raised = RaisedBy([&] { getTouch(index, reinterpret_cast<void*>(touch)); });
        EXPECT_EQ(raised.type, "System.ArgumentException") << index;
        EXPECT_EQ(raised.message, "Index out of bounds.") << index;
    }
}

using ApplicationDeathTest = testing::Test;

TEST(ApplicationDeathTest, UnhandledExceptionEndsTheProcessWithItsTextsInTheCrashReport)
{
    // This style starts the test program afresh for the child and does not just fork, which
    // matters when other threads may exist. The child runs the test body from its start, so the
    // lines before the death check run there too.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    auto handler =
        BINDING("PlimoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler(System.String,"
                "System.String,System.String)",
                void (*)(ScriptingStringPtr, ScriptingStringPtr, ScriptingStringPtr));
    // Off the main thread nothing happens.
    RunOnOtherThread([&] { handler(Text("System.Exception"), Text("ignored"), Text("")); });
    // The handler returned normally and left the crash record alone, which also means the parent
    // reaches the next check.
    EXPECT_FALSE(GetManagedExceptionCrashRecord().managedExceptionIsCause);

    // The pattern is matched against the child's stderr: type, colon, message, then the stack on
    // its own line. The parentheses are escaped because it is a regular expression.
    EXPECT_DEATH(handler(Text("System.InvalidOperationException"), Text("the end"), Text("at Game.Update()")),
                 "System.InvalidOperationException: the end\nat Game.Update\\(\\)");
}

TEST(ApplicationDeathTest, QuitTakesEffectAfterTheFrame)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The platform layer's end of the application, as the player installs it.
    GetPlatformEntryHooks().applicationQuitHandler = []
    {
        // Printed to stderr, where the death test looks for it. The hook is meant to run in the
        // child only.
        std::fprintf(stderr, "application ended\n");
        std::_Exit(0);
    };
    // Quit alone must only set both request flags, shown by "requested 1 1"; the frame then ends
    // the process. If the frame returned, the extra line would break the match at the closing $,
    // and exit code 7 would differ from 0.
    EXPECT_EXIT(
        {
            BINDING("PlimoEngine.Application::Quit()", void (*)())();
            InputManager* input = GetInputManager();
            std::fprintf(stderr, "requested %d %d\n", input->IsQuitPlayerRequested(),
                         input->IsQuitApplicationRequested());
            RunFrames(1);
            std::fprintf(stderr, "still running after the frame\n");
            std::_Exit(7);
        },
        testing::ExitedWithCode(0), "requested 1 1\napplication ended\n$");
    // The parent installed the hook too, so it is removed here to keep later tests from ending the
    // process through it.
    GetPlatformEntryHooks().applicationQuitHandler = nullptr;
}
