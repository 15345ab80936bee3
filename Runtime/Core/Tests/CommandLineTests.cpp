/*
 * Checks how the command line is parsed into flags, option values and stack trace settings.
 * Parsing replaces state shared by the whole process, so each test parses its own arguments
 * through the fixture and then queries the global functions. When a test ends, the fixture parses
 * a bare program path and its guard restores the log settings, so nothing carries over to the next
 * test.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Testing/StackTraceSettingsGuard.h"
#include "Runtime/Core/Utilities/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Parses a command line for one test and restores the log settings the parse may change; the test
// program's own arguments are not restored (nothing reads them after start-up).
class CommandLineTest : public testing::Test
{
protected:
    void TearDown() override { ParseCommandLine(1, m_Program); }
    void Parse(std::vector<const char*> arguments)
    {
        // The arguments are kept in a member so that the pointer array outlives this call and
        // later queries in the same test.
        m_Arguments = std::move(arguments);
        m_Arguments.insert(m_Arguments.begin(), "/path/player");
        ParseCommandLine(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }
    static std::vector<core::string> Values(const char* name)
    {
        const StringArray values = GetCommandLineValues(name);
        return std::vector<core::string>(values.begin(), values.end());
    }

    std::vector<const char*> m_Arguments;
    const char* m_Program[1] = {"/path/player"};
    StackTraceSettingsGuard m_SettingsGuard;
};
} // namespace

TEST_F(CommandLineTest, OptionsIgnoreLetterCase)
{
    Parse({"-BATCHMODE", "-RunTests"});
    EXPECT_TRUE(IsBatchMode());
    EXPECT_TRUE(IsTestRun());
    EXPECT_FALSE(IsInteractiveSession());
    EXPECT_TRUE(HasCommandLineArgument("batchMode"));
    EXPECT_TRUE(HasCommandLineArgument(core::string("runtests")));
    // Only the whole name matches, not the beginning of one.
    EXPECT_FALSE(HasCommandLineArgument("batch"));
    SetBatchMode(false);
    EXPECT_FALSE(IsBatchMode());

    Parse({"-runEditorTests"});
    EXPECT_TRUE(IsTestRun());
    Parse({"-automated"});
    EXPECT_FALSE(IsTestRun());
    // An automated run is not a test run, yet it is not interactive either, so the two queries are
    // not opposites.
    EXPECT_FALSE(IsInteractiveSession());
}

TEST_F(CommandLineTest, ValuesFollowTheFirstOccurrence)
{
    // Values run from the option to the next option. A dash before a digit, or alone, still makes
    // a value, so -5 and - are kept while -x ends the list. An empty argument ends it too, and z
    // is not reached. Of two equal options only the first counts.
    const struct
    {
        std::vector<const char*> arguments;
        const char* option;
        std::vector<core::string> values;
    } cases[] = {
        {{"-someOption", "-5", "7", "-other"}, "someOption", {"-5", "7"}},
        {{"-someOption", "-x", "3"}, "someOption", {}},
        {{"-someOption", "a", "-someOption", "b"}, "someoption", {"a"}},
        {{"-someOption", "-", "", "z"}, "someOption", {"-"}},
        {{"-someOption"}, "someOption", {}},
        {{"value"}, "someOption", {}},
    };
    for (const auto& c : cases)
    {
        Parse(c.arguments);
        EXPECT_EQ(Values(c.option), c.values) << c.arguments[0];
        const core::string first = c.values.empty() ? core::string() : c.values[0];
        EXPECT_EQ(GetCommandLineValue(c.option), first);
        // The label has to be the same for an empty result as for a found value.
        EXPECT_EQ(GetCommandLineValue(c.option).get_memory_label(), kMemString);
    }

    Parse({"-debugallocator", "0"});
    EXPECT_TRUE(HasCommandLineArgument("debugallocator"));
    EXPECT_TRUE(GetCommandLineValue("debugallocator") == "0");
}

TEST_F(CommandLineTest, NothingButTheProgramPath)
{
    Parse({});
    EXPECT_FALSE(IsBatchMode());
    EXPECT_FALSE(IsTestRun());
    EXPECT_TRUE(IsInteractiveSession());
    EXPECT_FALSE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(Values("batchmode").empty());
    EXPECT_TRUE(GetCommandLineValue("path/player").empty());
    // The program path is searched like every other argument.
    const char* const onlyProgram[] = {"-batchmode"};
    ParseCommandLine(1, onlyProgram);
    EXPECT_TRUE(IsBatchMode());
    // Parsing no arguments at all, even with a null array, must still clear what the previous call
    // found.
    ParseCommandLine(0, static_cast<const char* const*>(nullptr));
    EXPECT_FALSE(HasCommandLineArgument("batchmode"));
}

TEST_F(CommandLineTest, StackTraceOptionSetsEveryTypeUntilTheSettingsLoad)
{
    const struct
    {
        const char* value;
        int expected; // -1: unchanged
    } cases[] = {{"None", 0}, {"ScriptOnly", 1}, {"Full", 2}, {"full", -1}, {"Bogus", -1}};
    for (const auto& c : cases)
    {
        // One type is set apart from the rest, so a rejected value can be told from one that set
        // all types alike. The match is exact: full with a small letter changes nothing.
        SetStackTraceLogTypeForAll(kStackTraceLogScriptOnly);
        SetStackTraceLogType(kLogTypeLog, kStackTraceLogNone);
        Parse({"-stackTraceLogType", c.value});
        for (int type = 0; type < kStackTraceLogTypeCount; ++type)
        {
            const int unchanged = type == kLogTypeLog ? kStackTraceLogNone : kStackTraceLogScriptOnly;
            EXPECT_EQ(GetStackTraceLogType(type), c.expected < 0 ? unchanged : c.expected) << c.value;
        }
    }

    // The player settings write each entry after the command line was read.
    Parse({"-stackTraceLogType", "Full"});
    // The entries differ from each other and most differ from Full, so the check shows that later
    // writes win for each type separately.
    const int fromSettings[kStackTraceLogTypeCount] = {0, 1, 0, 0, 2, 0};
    for (int type = 0; type < kStackTraceLogTypeCount; ++type)
        SetStackTraceLogType(type, fromSettings[type]);
    for (int type = 0; type < kStackTraceLogTypeCount; ++type)
        EXPECT_EQ(GetStackTraceLogType(type), fromSettings[type]);
}
