/*
 * Maps calendar identifiers to indices and back over one fixed array.
 * SetCalendarTablesSystemVersion moves the shared count that both lookups stop at, so the same
 * index or name can resolve differently after it is called.
 */
#include "Platform/Notifications/CalendarTable.h"

#include "Platform/OSVersion/PlatformOSVersion.h"

#include <cstring>

namespace
{
const char* const kCalendarIdentifiers[kCalendarIdentifierCount] = {
    "gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil",
    "japanese",  "roc",      "persian", "indian", "iso8601",
};
// Systems before 4.0 know only the first seven.
const int32_t kBaseCalendarCount = 7;
int32_t s_AvailableCount = kCalendarIdentifierCount;
} // namespace

void SetCalendarTablesSystemVersion(const char* systemVersion)
{
    s_AvailableCount = systemVersion != nullptr && CompareVersions(systemVersion, "4.0") < 0
                           ? kBaseCalendarCount
                           : kCalendarIdentifierCount;
}

const char* CalendarIdentifierAt(int32_t index)
{
    // The unsigned cast covers both bounds with one comparison: -1 becomes 4294967295, which is
    // above any count, so it gives null like 11 does.
    return uint32_t(index) < uint32_t(s_AvailableCount) ? kCalendarIdentifiers[index] : nullptr;
}

int32_t CalendarIndexOf(const char* identifier)
{
    if (identifier != nullptr)
        for (int32_t i = 0; i < s_AvailableCount; ++i)
            if (std::strcmp(kCalendarIdentifiers[i], identifier) == 0)
                return i;
    return 0;
}

const char* CurrentCalendarIdentifier()
{
    return kCalendarIdentifiers[0];
}
