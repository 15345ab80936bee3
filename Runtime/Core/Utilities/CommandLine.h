#pragma once

#include <string>

// The process arguments, kept from the program's entry; options are "-" + name, case ignored.
void ParseCommandLine(int argc, const char* const* argv);
bool HasCommandLineArgument(const char* name);
// The first value after the option's first occurrence, or an empty string.
std::string GetCommandLineValue(const char* name);
