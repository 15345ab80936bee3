#include "Runtime/Core/Utilities/CommandLine.h"

#include <strings.h>

namespace
{
int s_ArgumentCount = 0;
const char* const* s_Arguments = nullptr;

bool IsOptionNamed(const char* argument, const char* name)
{
    return argument[0] == '-' && strcasecmp(argument + 1, name) == 0;
}

bool IsValue(const char* argument)
{
    return argument[0] != '\0' &&
           !(argument[0] == '-' && argument[1] != '\0' && !(argument[1] >= '0' && argument[1] <= '9'));
}
} // namespace

void ParseCommandLine(int argc, const char* const* argv)
{
    s_ArgumentCount = argc;
    s_Arguments = argv;
}

bool HasCommandLineArgument(const char* name)
{
    for (int i = 0; i < s_ArgumentCount; ++i)
        if (IsOptionNamed(s_Arguments[i], name))
            return true;
    return false;
}

std::string GetCommandLineValue(const char* name)
{
    for (int i = 0; i < s_ArgumentCount; ++i)
    {
        if (!IsOptionNamed(s_Arguments[i], name))
            continue;
        if (i + 1 < s_ArgumentCount && IsValue(s_Arguments[i + 1]))
            return s_Arguments[i + 1];
        return std::string();
    }
    return std::string();
}
