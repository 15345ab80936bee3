/*
 * Builds the ToString text of the social records in one UTF-8 buffer: each call appends and
 * returns the builder for chaining, and Finish makes the managed string. Integers and dates are
 * formatted here, while doubles go through the class library.
 */
#include "Managed/PlimoEngine/Social/RecordText.h"

#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Runtime.h"

#include <cinttypes>
#include <cstdio>

namespace PlimoEngine::SocialPlatforms
{
namespace
{
// Days since 0001-01-01 to the proleptic Gregorian civil date.
void CivilFromDays(int64_t days, int64_t& year, int32_t& month, int32_t& day)
{
    // Shifted to days since 0000-03-01, so that leap days end each era's year.
    const int64_t z = days + 306;
    // An era is 400 years, or 146097 days. For 1970-01-01, days is 719162 and z is 719468, which
    // gives era 4 and dayOfEra 135080.
    const int64_t era = z / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // The added and subtracted quotients cancel the leap days, so that dividing by 365 yields
    // whole years: here 369, with dayOfYear 306.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March, so 306 gives 10, which is January, day 1. January and February
    // belong to the next civil year: 1600 + 369 + 1 = 1970.
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = int32_t(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = int32_t(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = era * 400 + yearOfEra + (month <= 2 ? 1 : 0);
}
} // namespace

RecordText& RecordText::Label(const char* label)
{
    m_Text += label;
    return *this;
}

RecordText& RecordText::Add(brenic::Ref<System::String> text)
{
    if (text)
        m_Text += brenic::Strings::ToUtf8(text);
    return *this;
}

RecordText& RecordText::Add(bool value)
{
    m_Text += value ? "True" : "False";
    return *this;
}

RecordText& RecordText::Add(int64_t value)
{
    // The longest value has 20 characters with its sign, plus the terminator.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%" PRId64, value);
    m_Text += digits;
    return *this;
}

RecordText& RecordText::Add(double value)
{
    // Boxed so that the managed formatting rules apply instead of those of snprintf.
    return Add(brenic::ObjectToString(
        brenic::Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<double>(), &value))));
}

RecordText& RecordText::Add(System::DateTime date)
{
    const int64_t ticksPerSecond = 10000000;
    // Whole-number division drops the fraction of a second.
    const int64_t seconds = date.get_Ticks() / ticksPerSecond;
    int64_t year;
    int32_t month, day;
    CivilFromDays(seconds / 86400, year, month, day);
    const int64_t secondOfDay = seconds % 86400;
    char text[48];
    std::snprintf(text, sizeof text, "%04" PRId64 "-%02d-%02d %02d:%02d:%02d", year, month, day,
                  int(secondOfDay / 3600), int(secondOfDay / 60 % 60), int(secondOfDay % 60));
    m_Text += text;
    return *this;
}

brenic::Ref<System::String> RecordText::Finish() const
{
    return brenic::Strings::FromUtf8(m_Text.c_str());
}
} // namespace PlimoEngine::SocialPlatforms
