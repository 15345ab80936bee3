#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Strings/StringArray.h"

#include <cstddef>
#include <cstdint>

// The text of the "__info" files of the local cache. Times are kept in 64 bits; the reader also takes
// times that a 32-bit writer wrapped past 2038 and counts printed as unsigned.

// The lines of a text, split at "\n", empty lines dropped.
void SplitInfoLines(const char* text, size_t length, StringArray& lines);
// A decimal number at the start of the line (optional "-"); false for anything else or a value that
// does not fit 64 bits.
bool ParseInfoNumber(const core::string& line, int64_t* value);
// A time value as stored by either writer.
int64_t InfoTimeFromValue(int64_t value);

// An item folder's "__info": "-1", the last-use time, the count and the names. Names holding a line
// break or empty ones cannot be stored: false.
bool FormatItemInfo(const StringArray& names, int64_t time, core::string& text);
// False for a damaged text; names may be null when only the time is wanted.
bool ParseItemInfo(const char* text, size_t length, int64_t* time, StringArray* names);

// The cache folder's "__info": expiry, 1, the oldest item's last-use time.
core::string FormatCacheInfo(int64_t expiry, int64_t oldestItemTime);
// True when the text is a valid cache "__info" (its second line a positive number).
bool ParseCacheInfo(const char* text, size_t length, int64_t* expiry);
