/*
 * Reads and writes the small text files that describe a cache and its items, one value per line.
 * The parsers split the text into lines and convert numbers with ParseInfoNumber, then pass times
 * through InfoTimeFromValue to undo a 32-bit wrap. Input may be damaged, so line counts and number
 * ranges are checked before use.
 */
#include "Runtime/FileSystem/Cache/LocalCacheInfo.h"

#include "Runtime/Core/Utilities/StringUtilities.h"

#include <climits>

void SplitInfoLines(const char* text, size_t length, StringArray& lines)
{
    size_t start = 0;
    // The loop runs one step past the text so that a last line without a newline is kept. Empty
    // lines are dropped: "1\n\n2" gives two lines, and callers count positions without the gaps.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i < length && text[i] != '\n')
            continue;
        if (i > start)
            lines.emplace_back(text + start, i - start, kMemFile);
        start = i + 1;
    }
}

// Reading stops at the first character that is not a digit, so "12x" gives 12; text without a
// leading digit after the optional minus fails.
bool ParseInfoNumber(const core::string& line, int64_t* value)
{
    const char* p = line.c_str();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    uint64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        // Tests for overflow before multiplying: 18446744073709551615 still passes, while a last
        // digit of 6 is refused.
        if (magnitude > (UINT64_MAX - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
    {
        // The lowest 64-bit value has a magnitude one above the highest, so it is handled apart:
        // negating it as a signed number would overflow.
        if (magnitude > uint64_t(INT64_MAX) + 1)
            return false;
        *value = magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    }
    else
    {
        // Unsigned text of a negative value ("%llu" of -1) reads back as that value.
        *value = static_cast<int64_t>(magnitude);
    }
    return true;
}

int64_t InfoTimeFromValue(int64_t value)
{
    // A 32-bit writer turns times past 2038 negative; no cache time lies before 1970.
    if (value < 0 && value >= INT32_MIN)
        return value + (int64_t(1) << 32);
    return value;
}

// Names "a" and "b" at time 100 give the lines -1, 100, 2, a, b. On false the text may be partly
// filled and must not be written.
bool FormatItemInfo(const StringArray& names, int64_t time, core::string& text)
{
    text = Format("-1\n%lld\n%d\n", static_cast<long long>(time), static_cast<int>(names.size()));
    for (const core::string& name : names)
    {
        // Such a name would not survive reading: an empty line is dropped and an inner newline
        // would make two names.
        if (name.empty() || name.find('\n') != core::string::npos)
            return false;
        text.append(name);
        text.append("\n", 1);
    }
    return names.size() <= size_t(INT32_MAX);
}

// The first line must be a negative number. An unreadable time becomes 0 and does not fail the
// parse. The time is stored before the names are checked, so it can be set even when the result is
// false.
bool ParseItemInfo(const char* text, size_t length, int64_t* time, StringArray* names)
{
    StringArray lines;
    SplitInfoLines(text, length, lines);
    int64_t marker = 0;
    int64_t value = 0;
    if (lines.size() < 3 || !ParseInfoNumber(lines[0], &marker) || marker >= 0)
        return false;
    if (!ParseInfoNumber(lines[1], &value))
        value = 0;
    if (time != nullptr)
        *time = InfoTimeFromValue(value);
    if (names == nullptr)
        return true;
    names->clear();
    int64_t count = 0;
    if (!ParseInfoNumber(lines[2], &count) || count > INT32_MAX)
        return false;
    // An item without names is written without a fourth line.
    if (count <= 0)
        return true;
    // The count comes from the file: never size the list beyond the lines that are really there.
    const size_t available = lines.size() - 3;
    const size_t wanted = static_cast<size_t>(count);
    const size_t copied = wanted < available ? wanted : available;
    names->reserve(copied);
    for (size_t i = 0; i < copied; ++i)
        names->push_back(lines[3 + i]);
    // A count of 3 with two name lines fills in those two and returns false.
    return copied == wanted;
}

core::string FormatCacheInfo(int64_t expiry, int64_t oldestItemTime)
{
    return Format("%llu\n%d\n%llu\n", static_cast<unsigned long long>(expiry), 1,
                  static_cast<unsigned long long>(oldestItemTime));
}

// Needs a positive number on the second line and does not look at the third. The expiry is left
// unchanged on failure, so the caller's default stays in force.
bool ParseCacheInfo(const char* text, size_t length, int64_t* expiry)
{
    StringArray lines;
    SplitInfoLines(text, length, lines);
    int64_t first = 0;
    int64_t version = 0;
    if (lines.size() < 2 || !ParseInfoNumber(lines[0], &first) || !ParseInfoNumber(lines[1], &version) ||
        version <= 0)
        return false;
    *expiry = InfoTimeFromValue(first);
    return true;
}
