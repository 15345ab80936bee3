#include "Platform/OSVersion/PlatformOSVersion.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sys/utsname.h>

namespace
{
int s_OverrideVersion = 0;

// The next number of a dotted version; a missing part counts 0.
long NextPart(const char*& text)
{
    while (*text != '\0' && !std::isdigit(static_cast<unsigned char>(*text)))
        ++text;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    text = end;
    return value;
}
} // namespace

int CompareVersions(const char* a, const char* b)
{
    while (*a != '\0' || *b != '\0')
    {
        const long left = NextPart(a);
        const long right = NextPart(b);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

int ParseOSVersionNumber(const char* version)
{
    int major = 0, minor = 0, patch = 0;
    if (version == nullptr || std::sscanf(version, "%d.%d.%d", &major, &minor, &patch) < 1)
        return 0;
    return major * 10000 + minor * 100 + patch;
}

int GetOSVersionNumber()
{
    if (s_OverrideVersion != 0)
        return s_OverrideVersion;
    utsname name;
    if (uname(&name) != 0)
        return 0;
    return ParseOSVersionNumber(name.release);
}

void SetOSVersionNumber(int versionNumber)
{
    s_OverrideVersion = versionNumber;
}
