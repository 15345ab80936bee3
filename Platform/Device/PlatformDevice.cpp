/*
 * Answers for the device the program presents itself as: its model, generation number, screen
 * density, memory, processor count and idle-timer flag. The model is a setting; the generation is
 * looked up from it once and then kept, and the density follows from a generation. A new model
 * therefore shows in the generation only if it is set before the first query or the kept number is
 * forgotten. Processors and memory come from the Linux system, the memory only while no override
 * is set. The settings are plain statics without a lock.
 */
#include "Platform/Device/PlatformDevice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <unistd.h>

namespace
{
char s_Model[64] = "iPhone";
// Zero means not looked up yet, so a model whose own answer is zero is looked up at each query.
int s_Generation = 0;
bool s_IdleTimerDisabled = false;
} // namespace

const char* GetPlatformDeviceModel()
{
    return s_Model;
}

void SetPlatformDeviceModel(const char* model)
{
    // Null brings back the default model.
    if (model == nullptr)
        model = "iPhone";
    std::strncpy(s_Model, model, sizeof(s_Model) - 1);
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand;
    // a name is cut after 63 characters.
    s_Model[sizeof(s_Model) - 1] = '\0';
}

int GetPlatformProcessorCount()
{
    // The processors this process may run on: a container's or a pinned process's share is what its
    // worker threads get, and more workers than that only take turns on the same cores.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // The call can fail, for example when the system's processor mask is larger than this set; the
    // count of online processors then serves.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
    {
        const int count = CPU_COUNT(&allowed);
        if (count > 0)
            return count;
    }
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // At least 1, whatever the system answers.
    return count > 0 ? static_cast<int>(count) : 1;
}

bool GetPlatformIdleTimerDisabled()
{
    return s_IdleTimerDisabled;
}

void SetPlatformIdleTimerDisabled(bool disabled)
{
    s_IdleTimerDisabled = disabled;
}

namespace
{
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The number after the comma of a model such as "iPad6,11"; -1 when there is none.
int ModelMinor(const char* model)
{
    const char* comma = std::strchr(model, ',');
    // Without the digit test, strtol would read a missing number as 0 and not as -1.
    if (comma == nullptr || comma[1] < '0' || comma[1] > '9')
        return -1;
    return static_cast<int>(std::strtol(comma + 1, nullptr, 10));
}

// Zero means no override.
int s_PhysicalMemoryOverrideMB = 0;
} // namespace

int DeviceGenerationFromModel(const char* model)
{
    if (model == nullptr)
        return 0;
    const int minor = ModelMinor(model);
    if (std::strcmp(model, "iPhone2,1") == 0)
        return 3;
    if (StartsWith(model, "iPhone3,"))
        return 8;
    if (StartsWith(model, "iPhone4,"))
        return 11;
    // "iPhone5,3" gives 17 and "iPhone5,2" gives 13; a missing number is -1 and so falls in the
    // lower group.
    if (StartsWith(model, "iPhone5,"))
        return minor > 2 ? 17 : 13;
    if (StartsWith(model, "iPhone6,"))
        return 18;
    if (StartsWith(model, "iPhone7,2"))
        return 21;
    if (StartsWith(model, "iPhone7,1"))
        return 22;
    if (StartsWith(model, "iPhone8,1"))
        return 25;
    if (StartsWith(model, "iPhone8,2"))
        return 26;
    if (StartsWith(model, "iPhone8,4"))
        return 29;
    if (StartsWith(model, "iPhone9,1") || StartsWith(model, "iPhone9,3"))
        return 31;
    if (StartsWith(model, "iPhone9,2") || StartsWith(model, "iPhone9,4"))
        return 32;
    if (std::strcmp(model, "iPod4,1") == 0)
        return 9;
    if (StartsWith(model, "iPod5,"))
        return 14;
    if (StartsWith(model, "iPod7,"))
        return 33;
    if (StartsWith(model, "iPad2,"))
        return minor > 4 ? 15 : 10;
    if (StartsWith(model, "iPad3,"))
        return minor > 3 ? 16 : 12;
    // "iPad4,2" gives 19, "iPad4,5" gives 20 and "iPad4,8" gives 23.
    if (StartsWith(model, "iPad4,"))
        return minor >= 7 ? 23 : (minor < 4 ? 19 : 20);
    // A number not listed here, or none, falls through to the general iPad answer at the end.
    if (StartsWith(model, "iPad5,"))
    {
        if (minor == 1 || minor == 2)
            return 28;
        if (minor >= 3)
            return 24;
    }
    if (StartsWith(model, "iPad6,"))
    {
        if (minor == 7 || minor == 8)
            return 27;
        if (minor == 3 || minor == 4)
            return 30;
        if (minor == 11 || minor == 12)
            return 34;
    }
    // General answers for models not matched above. They have to stay last, as these short
    // prefixes also match the specific names.
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return 0;
}

int GetDeviceGeneration()
{
    if (s_Generation == 0)
        s_Generation = DeviceGenerationFromModel(GetPlatformDeviceModel());
    return s_Generation;
}

void ForgetDeviceGenerationForTests()
{
    s_Generation = 0;
}

float DeviceDPIFromGeneration(int generation)
{
    // Lists the generations that differ from 326 and the general ones; the test after the switch
    // covers the others.
    switch (generation)
    {
    case 3:
    case 15:
        return 163.0f;
    case 10:
        return 132.0f;
    case 12:
    case 16:
    case 19:
    case 24:
    case 27:
    case 30:
    case 34:
    case 10002:
        return 264.0f;
    case 22:
    case 26:
    case 32:
        return 401.0f;
    case 10001:
    case 10003:
        return 326.0f;
    default:
        break;
    }
    // Generation 18, for example, gets 326. The numbers 4 to 7, which the model lookup does not
    // return, give 0 like any unknown number.
    if (generation >= 3 && generation <= 34 && !(generation >= 4 && generation <= 7))
        return 326.0f;
    return 0.0f;
}

int MemoryMBFromMeminfo(const char* text)
{
    if (text == nullptr)
        return 0;
    // The colon is part of each name: it keeps "Active:" from matching a line such as
    // "Active(anon):".
    static const char* const kLines[] = {"MemFree:", "Active:", "Inactive:", "Unevictable:"};
    unsigned long long kilobytes = 0;
    bool found = false;
    for (const char* name : kLines)
    {
        const size_t nameLength = std::strlen(name);
        for (const char* line = text; line != nullptr && *line != '\0';)
        {
            // Names are compared only at the start of a line, and the first match ends the search
            // for that name.
            if (std::strncmp(line, name, nameLength) == 0)
            {
                kilobytes += std::strtoull(line + nameLength, nullptr, 10);
                found = true;
                break;
            }
            line = std::strchr(line, '\n');
            if (line != nullptr)
                ++line;
        }
    }
    // The file counts in kB: a sum of 2048000 gives 2000 MB. Text with none of the four lines
    // gives 0.
    return found ? static_cast<int>(kilobytes >> 10) : 0;
}

int GetPhysicalMemoryMB()
{
    if (s_PhysicalMemoryOverrideMB > 0)
        return s_PhysicalMemoryOverrideMB;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
    {
        char text[4096] = {};
        if (FILE* file = std::fopen("/proc/meminfo", "r"))
        {
            // One byte is left for the terminator. If the file cannot be opened the text stays
            // empty and the result is 0.
            const size_t got = std::fread(text, 1, sizeof text - 1, file);
            text[got] = '\0';
            std::fclose(file);
        }
        return MemoryMBFromMeminfo(text);
    }
    // Widened before multiplying, so the byte count does not overflow a 32-bit long: 2097152 pages
    // of 4096 bytes give 8192 MB.
    return static_cast<int>(
        (static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize)) >> 20);
}

void SetPhysicalMemoryMB(int megabytes)
{
    // Zero or less removes the override, and the system is asked again.
    s_PhysicalMemoryOverrideMB = megabytes > 0 ? megabytes : 0;
}
