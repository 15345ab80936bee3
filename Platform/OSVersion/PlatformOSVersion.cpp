#include "Platform/OSVersion/PlatformOSVersion.h"

#include <cstdio>
#include <sys/utsname.h>

namespace
{
int s_OverrideVersion = 0;
} // namespace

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
