/*
 * Answers questions about the device from the kernel, the environment, the sandbox and the
 * platform device, and keeps most answers in one static cache. A getter first looks for its
 * field's "not known" mark, fills the field if needed and returns it; derived answers such as the
 * language number or graphics memory call the simpler getters. The cache has no lock, so callers
 * share one thread. The vendor identifier is the one answer also kept on disk.
 */
#include "Classes/DeviceInfo/DeviceInfo.h"

#include "Platform/Device/PlatformDevice.h"
#include "Platform/OSVersion/PlatformOSVersion.h"
#include "Platform/Sandbox/Sandbox.h"
#include "Platform/UIKit/Views.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
// Fixed buffers: the answers live for the process and are never freed.
struct Cache
{
    // 36 characters of UUID text and a terminator fit in the 40 bytes.
    char vendorIdentifier[40];
    char deviceName[256];
    char systemName[65];
    char systemVersion[32];
    char preferredLanguage[64];
    // languageKnown says that the environment was searched, hasLanguage that the search found
    // something; the pair lets "none" be cached too.
    bool deviceNameKnown, systemNameKnown, systemVersionKnown, languageKnown, hasLanguage;
    int32_t systemLanguage;
    float dpi;
    int isIPhone;
    int32_t osVersion;
    int32_t memoryMB;
};
Cache s_Cache = {};

void ResetCache()
{
    std::memset(&s_Cache, 0, sizeof s_Cache);
    // These three need -1 as the "not known" mark because 0 is a real answer: language 0 is "af"
    // and isIPhone 0 means no. The fields left at zero treat zero or an empty string as not known.
    s_Cache.dpi = -1.0f;
    s_Cache.isIPhone = -1;
    s_Cache.systemLanguage = -1;
}

// Runs the reset during static initialisation. With the plain zeroed cache, GetSystemLanguage
// would answer 0 and IsIPhone false without looking.
struct CacheInit
{
    CacheInit() { ResetCache(); }
} s_CacheInit;

void FormatUUID(const unsigned char (&bytes)[16], char (&text)[40])
{
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}

bool IsUUIDText(const char* text, size_t length)
{
    // 32 hexadecimal digits and 4 dashes. Lower-case digits are refused below, since FormatUUID
    // writes upper case only.
    if (length != 36)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// A version 4 UUID from the kernel's random source.
bool MakeRandomUUID(char (&text)[40])
{
    unsigned char bytes[16];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked for, so the loop goes on from where it stopped
    // until all 16 are there.
    while (got < sizeof bytes)
    {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    // The version goes in the high half of byte 6 and the variant in the top two bits of byte 8:
    // 0xAB becomes 0x4B, and 0xFF becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    FormatUUID(bytes, text);
    return true;
}

// Every missing folder of the path.
void MakeFolders(const char* path)
{
    char partial[4096];
    const size_t length = std::strlen(path);
    if (length >= sizeof partial)
        return;
    // Starts at 1 so that a leading slash does not give an empty name, and includes the terminator
    // so that the last folder is made as well: "/a/b" makes "/a", then "/a/b". mkdir fails on a
    // folder that exists, and that result is ignored.
    for (size_t i = 1; i <= length; ++i)
        if (path[i] == '/' || path[i] == '\0')
        {
            std::memcpy(partial, path, i);
            partial[i] = '\0';
            mkdir(partial, 0700);
        }
}

// Reads the stored identifier, or makes one and tries to store it. A failure to store is not
// reported: the new text is still returned and serves this process.
void LoadOrMakeVendorIdentifier(char (&text)[40])
{
    const char* library = GetLibraryPath();
    // Stays empty without a Library folder; the later steps test that to skip the disk.
    char path[4096] = {};
    if (library != nullptr)
        std::snprintf(path, sizeof path, "%s/VendorIdentifier", library);
    if (path[0] != '\0')
    {
        const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0)
        {
            // Zero-filled and read one byte short, so the text is terminated. A file of any other
            // length, such as 37 bytes with a trailing newline, fails the check and is replaced by
            // a new identifier.
            char stored[40] = {};
            const ssize_t got = read(descriptor, stored, sizeof stored - 1);
            close(descriptor);
            if (got > 0 && IsUUIDText(stored, static_cast<size_t>(got)))
            {
                std::memcpy(text, stored, sizeof stored);
                return;
            }
        }
    }
    if (!MakeRandomUUID(text))
    {
        // An empty text is also the cache's "not known" mark, so the next GetVendorIdentifier call
        // tries again.
        text[0] = '\0';
        return;
    }
    if (path[0] == '\0')
        return;
    MakeFolders(library);
    // Written beside and renamed, so a reader never sees half an identifier; only the user reads it.
    char temporary[4200];
    std::snprintf(temporary, sizeof temporary, "%s.tmp", path);
    const int descriptor = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    // The data is flushed before the rename, so the final name does not come to stand for contents
    // that are not yet on disk. A short write counts as a failure.
    const bool written = write(descriptor, text, 36) == 36 && fsync(descriptor) == 0;
    // close comes first in the condition so that it runs whether or not the write succeeded; the
    // rename is tried only after both went well.
    if (close(descriptor) != 0 || !written || std::rename(temporary, path) != 0)
        unlink(temporary);
}

// "en_US.UTF-8@euro" as "en-US"; false for "C", "POSIX" and empty entries.
bool LanguageFromLocale(const char* locale, char (&out)[64])
{
    // Cutting at the colon takes the first entry of a LANGUAGE list: "de_DE:en" gives "de-DE".
    size_t length = std::strcspn(locale, ":.@");
    if (length == 0 || length >= sizeof out)
        return false;
    if ((length == 1 && locale[0] == 'C') || (length == 5 && std::strncmp(locale, "POSIX", 5) == 0))
        return false;
    for (size_t i = 0; i < length; ++i)
        out[i] = locale[i] == '_' ? '-' : locale[i];
    out[length] = '\0';
    return true;
}
} // namespace

const char* GetVendorIdentifier()
{
    if (s_Cache.vendorIdentifier[0] == '\0')
        LoadOrMakeVendorIdentifier(s_Cache.vendorIdentifier);
    return s_Cache.vendorIdentifier;
}

const char* GetDeviceName()
{
    if (!s_Cache.deviceNameKnown)
    {
        // gethostname need not terminate a name it cuts short, so the last byte is kept back and
        // set to zero. After a failure the flag stays false and the next call asks again.
        s_Cache.deviceNameKnown = gethostname(s_Cache.deviceName, sizeof s_Cache.deviceName - 1) == 0;
        s_Cache.deviceName[sizeof s_Cache.deviceName - 1] = '\0';
    }
    return s_Cache.deviceNameKnown ? s_Cache.deviceName : nullptr;
}

const char* GetSystemName()
{
    if (!s_Cache.systemNameKnown)
    {
        struct utsname names;
        if (uname(&names) == 0)
        {
            std::snprintf(s_Cache.systemName, sizeof s_Cache.systemName, "%s", names.sysname);
            s_Cache.systemNameKnown = true;
        }
    }
    return s_Cache.systemNameKnown ? s_Cache.systemName : nullptr;
}

const char* GetSystemVersion()
{
    // The version the platform flags of the application controller compare, so both agree.
    if (!s_Cache.systemVersionKnown)
    {
        std::snprintf(s_Cache.systemVersion, sizeof s_Cache.systemVersion, "%s",
                      uikit::Device::Current().systemVersion());
        s_Cache.systemVersionKnown = true;
    }
    return s_Cache.systemVersion;
}

const char* GetDeviceModel()
{
    return GetPlatformDeviceModel();
}

const char* GetPreferredLanguage()
{
    if (!s_Cache.languageKnown)
    {
        // Set before the search, so a search without a result is not repeated.
        s_Cache.languageKnown = true;
        // An entry that names no language passes the turn to the next: LANGUAGE "C" with LANG
        // "fr_FR.UTF-8" gives "fr-FR".
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        {
            const char* value = std::getenv(name);
            if (value != nullptr && LanguageFromLocale(value, s_Cache.preferredLanguage))
            {
                s_Cache.hasLanguage = true;
                break;
            }
        }
    }
    return s_Cache.hasLanguage ? s_Cache.preferredLanguage : nullptr;
}

int32_t SystemLanguageFromPreferredLanguage(const char* language)
{
    if (language == nullptr)
        return 42;
    struct Prefix
    {
        const char* text;
        int32_t number;
    };
    // Compared before the two-letter table, whose "zh" entry would otherwise take these as 6.
    // "zh-CN" matches none of them and does become 6.
    static const Prefix kPrefixes[] = {{"zh-Hans", 40}, {"zh-Hant", 41}, {"zh-HK", 41}, {"zh-TW", 41}};
    for (const Prefix& prefix : kPrefixes)
        if (std::strncmp(language, prefix.text, std::strlen(prefix.text)) == 0)
            return prefix.number;
    static const Prefix kLanguages[] = {
        {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31},
        {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14},
        {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20},
        {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27},
        {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35},
        {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39}};
    // Two letters decide and the region is ignored, so "en-US" and "en-GB" are both 10.
    for (const Prefix& entry : kLanguages)
        if (std::strncmp(language, entry.text, 2) == 0)
            return entry.number;
    return 42;
}

int32_t GetSystemLanguage()
{
    if (s_Cache.systemLanguage < 0)
        s_Cache.systemLanguage = SystemLanguageFromPreferredLanguage(GetPreferredLanguage());
    return s_Cache.systemLanguage;
}

bool IsStylusCapable()
{
    const int generation = GetDeviceGeneration();
    return generation == 27 || generation == 30;
}

float GetDeviceDPI()
{
    if (s_Cache.dpi < 0.0f)
        s_Cache.dpi = DeviceDPIFromGeneration(GetDeviceGeneration());
    return s_Cache.dpi;
}

bool IsIPhone()
{
    // A prefix match: "iPhone12,1" counts, "iPad7,3" does not.
    if (s_Cache.isIPhone < 0)
        s_Cache.isIPhone = std::strncmp(GetDeviceModel(), "iPhone", 6) == 0 ? 1 : 0;
    return s_Cache.isIPhone != 0;
}

core::string GetOperatingSystemString()
{
    const char* name = GetSystemName();
    const char* version = GetSystemVersion();
    char text[128];
    // Missing parts are replaced here because passing null to %s is undefined.
    std::snprintf(text, sizeof text, "%s %s", name != nullptr ? name : "(null)",
                  version != nullptr ? version : "(null)");
    return core::string(text, kMemString);
}

int32_t GetOperatingSystemVersion()
{
    // Zero means not computed, so a version that parses to 0 is parsed again on each call.
    if (s_Cache.osVersion == 0)
        s_Cache.osVersion = ParseOSVersionNumber(GetSystemVersion());
    return s_Cache.osVersion;
}

core::string GetProcessorType()
{
    struct utsname names;
    if (uname(&names) != 0 || names.machine[0] == '\0')
        return core::string("UNKNOWN", kMemString);
    return core::string(names.machine, kMemString);
}

int32_t GetProcessorFrequency()
{
    return 0;
}

int32_t GetSystemMemoryMB()
{
    if (s_Cache.memoryMB == 0)
        s_Cache.memoryMB = GetPhysicalMemoryMB();
    return s_Cache.memoryMB;
}

int32_t GraphicsMemoryMBFromSystemMemory(int32_t systemMemoryMB)
{
    // Unknown or negative sizes stop here; cast to unsigned, a negative one would become huge.
    if (systemMemoryMB <= 0)
        return 0;
    uint32_t rounded = 1;
    // 3000 MB rounds up to 4096 and gives 1024; exactly 4096 stays and also gives 1024. The
    // largest int32_t rounds to 2^31, which still fits the unsigned type, and its quarter fits the
    // signed result.
    while (rounded < static_cast<uint32_t>(systemMemoryMB))
        rounded <<= 1;
    return static_cast<int32_t>(rounded / 4);
}

int32_t GetGraphicsMemoryMB()
{
    return GraphicsMemoryMBFromSystemMemory(GetSystemMemoryMB());
}

void ResetDeviceInfoForTests()
{
    // Pointers handed out earlier point into the same buffers and now read as empty. The
    // identifier file is not touched, so a stored identifier is read back.
    ResetCache();
}
