/*
 * Keeps one device version text in a fixed buffer and answers from it as text or as a packed
 * number; dotted texts are compared part by part without touching that state.
 */
#include "Platform/OSVersion/PlatformOSVersion.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace
{
const char kDefaultSystemVersion[] = "10.3";
char s_SystemVersion[32] = "10.3";

// The next number of a dotted version; a missing part counts 0.
long NextPart(const char*& text)
{
    while (*text != '\0' && !std::isdigit(static_cast<unsigned char>(*text)))
        ++text;
    // At the end of the text strtol finds no digits, gives 0 and leaves the pointer on the
    // terminator, so a shorter version keeps yielding 0.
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
        // "10.3" against "10.3.1" ties on 10 and 3, then 0 against 1 gives -1.
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

int ParseOSVersionNumber(const char* version)
{
    int major = 0, minor = 0, patch = 0;
    if (version == nullptr || std::sscanf(version, "%d.%d.%d\n", &major, &minor, &patch) < 1)
        return 0;
    // Minor and patch must stay below 100 for the numbers to sort like versions: "9.3.5" gives
    // 90305.
    return major * 10000 + minor * 100 + patch;
}

const char* GetOSSystemVersion()
{
    return s_SystemVersion;
}

void SetOSSystemVersion(const char* version)
{
    std::snprintf(s_SystemVersion, sizeof(s_SystemVersion), "%s", version != nullptr ? version : kDefaultSystemVersion);
}

int GetOSVersionNumber()
{
    return ParseOSVersionNumber(s_SystemVersion);
}
