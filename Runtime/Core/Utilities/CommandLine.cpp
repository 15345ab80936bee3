/*
 * Keeps a process-wide view of the argument list and answers queries about dash-prefixed options,
 * whose names match in either case. ParseCommandLine stores the array and caches the run-mode
 * flags. Option lookups rescan the array on each call, while the mode queries read only the cached
 * flags. Until it has run, lookups find nothing.
 */
#include "Runtime/Core/Utilities/CommandLine.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <cstring>

namespace
{
int s_ArgumentCount = 0;
// Borrowed, not copied: the array and its strings must outlive every later lookup.
const char* const* s_Arguments = nullptr;
bool s_BatchMode = false;
bool s_TestRun = false;
bool s_AutomatedRun = false;

bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        char x = *a;
        char y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + ('a' - 'A'));
        if (x != y)
            return false;
        // Both characters are equal here, so one terminator check covers both strings.
        if (x == '\0')
            return true;
    }
}

bool IsOptionNamed(const char* argument, const char* name)
{
    return argument != nullptr && argument[0] == '-' && EqualsIgnoringCase(argument + 1, name);
}

// A dash followed by a digit, or a lone dash, still counts as a value: "-5" and "-" pass,
// "-batchmode" and "-.5" do not.
bool IsValue(const char* argument)
{
    if (argument == nullptr || argument[0] == '\0')
        return false;
    return !(argument[0] == '-' && argument[1] != '\0' && !(argument[1] >= '0' && argument[1] <= '9'));
}

// Index of the option's first occurrence, or -1.
int FindOption(const char* name)
{
    for (int i = 0; i < s_ArgumentCount; ++i)
        if (IsOptionNamed(s_Arguments[i], name))
            return i;
    return -1;
}
} // namespace

void ParseCommandLine(int argc, const char* const* argv)
{
    // A null array or negative count becomes zero, so FindOption never dereferences s_Arguments.
    s_ArgumentCount = argv != nullptr && argc > 0 ? argc : 0;
    s_Arguments = argv;
    // These lookups read the two statics stored above, so they must come after them.
    s_BatchMode = HasCommandLineArgument("batchmode");
    s_TestRun = HasCommandLineArgument("runTests") || HasCommandLineArgument("runEditorTests");
    s_AutomatedRun = HasCommandLineArgument("automated");
    if (HasCommandLineArgument("stackTraceLogType"))
    {
        const core::string value = GetCommandLineValue("stackTraceLogType");
        if (value == "None")
            SetStackTraceLogTypeForAll(kStackTraceLogNone);
        else if (value == "ScriptOnly")
            SetStackTraceLogTypeForAll(kStackTraceLogScriptOnly);
        else if (value == "Full")
            SetStackTraceLogTypeForAll(kStackTraceLogFull);
    }
}

bool HasCommandLineArgument(const char* name)
{
    return FindOption(name) >= 0;
}

StringArray GetCommandLineValues(const char* name)
{
    StringArray values;
    const int option = FindOption(name);
    if (option < 0)
        return values;
    // Stops at the next option: for "-x a -3 -y b", asking for x gives "a" and "-3".
    for (int i = option + 1; i < s_ArgumentCount && IsValue(s_Arguments[i]); ++i)
        values.emplace_back(s_Arguments[i]);
    return values;
}

core::string GetCommandLineValue(const char* name)
{
    // Only the first value is wanted: no list is built (the memory manager asks during its set-up).
    const int option = FindOption(name);
    if (option >= 0 && option + 1 < s_ArgumentCount && IsValue(s_Arguments[option + 1]))
        return core::string(s_Arguments[option + 1]);
    return core::string();
}

bool IsBatchMode()
{
    return s_BatchMode;
}

void SetBatchMode(bool batchMode)
{
    // Changes only the cached flag; a later ParseCommandLine overwrites it.
    s_BatchMode = batchMode;
}

bool IsTestRun()
{
    return s_TestRun;
}

bool IsInteractiveSession()
{
    return !s_BatchMode && !s_TestRun && !s_AutomatedRun;
}
