#pragma once

#include <cstdint>

// The calendar identifiers the managed CalendarIdentifier values index, in their order: gregorian,
// buddhist, chinese, hebrew, islamic, islamic-civil, japanese, republic-of-china, persian, indian and
// ISO 8601.
enum
{
    kCalendarIdentifierCount = 11
};

// The system version the tables follow: below "4.0" (numerically) only the first seven calendars exist.
// All eleven until set.
void SetCalendarTablesSystemVersion(const char* systemVersion);

// The identifier at an index, or null outside the table (the index taken as unsigned).
const char* CalendarIdentifierAt(int32_t index);
// The index of an identifier; 0 for one the table does not hold.
int32_t CalendarIndexOf(const char* identifier);
// The user's current calendar; the platform here keeps the gregorian one.
const char* CurrentCalendarIdentifier();
