#include "Platform/Notifications/CalendarTable.h"

#include <cstring>

namespace
{
const char* const kCalendarIdentifiers[kCalendarIdentifierCount] = {
    "gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil",
    "japanese",  "roc",      "persian", "indian", "iso8601",
};
} // namespace

const char* CalendarIdentifierAt(int32_t index)
{
    return uint32_t(index) < uint32_t(kCalendarIdentifierCount) ? kCalendarIdentifiers[index] : nullptr;
}

int32_t CalendarIndexOf(const char* identifier)
{
    if (identifier != nullptr)
        for (int32_t i = 0; i < kCalendarIdentifierCount; ++i)
            if (std::strcmp(kCalendarIdentifiers[i], identifier) == 0)
                return i;
    return 0;
}

const char* CurrentCalendarIdentifier()
{
    return kCalendarIdentifiers[0];
}
