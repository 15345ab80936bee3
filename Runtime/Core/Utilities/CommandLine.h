#pragma once

#include "Runtime/Core/Strings/StringArray.h"

// The process arguments, kept from the program's entry. Options are "-" + name, letter case ignored;
// a value is any following argument that is not empty and not "-" + a non-digit (so "-5" is a value).
// The array is kept, not copied: it must live as long as anything reads the command line.
void ParseCommandLine(int argc, const char* const* argv);
inline void ParseCommandLine(int argc, char** argv)
{
    ParseCommandLine(argc, const_cast<const char* const*>(argv));
}

bool HasCommandLineArgument(const char* name);
inline bool HasCommandLineArgument(const core::string& name)
{
    return HasCommandLineArgument(name.c_str());
}
// The values after the option's first occurrence; empty when absent or without value.
StringArray GetCommandLineValues(const char* name);
// The first of those values, or an empty string.
core::string GetCommandLineValue(const char* name);
inline core::string GetCommandLineValue(const core::string& name)
{
    return GetCommandLineValue(name.c_str());
}

bool IsBatchMode();
void SetBatchMode(bool batchMode);
bool IsTestRun();
// True when none of batch mode, test run and automated run is set.
bool IsInteractiveSession();
