/*
 * Checks that civil dates give the right ticks and keep their kind, and that conversion to
 * universal time follows the process's time zone. The zone case sets TZ through a scope object,
 * which must stay alive for every conversion it covers. TZ belongs to the whole process, so no
 * other thread should read the environment or convert times meanwhile.
 */
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

// Dates as ticks since 0001-01-01 with their kind, from civil dates and to universal time through the
// process's time zone.

namespace
{
// 3600 seconds of 10,000,000 ticks each, a tick being 100 nanoseconds.
const int64_t kTicksPerHour = 36000000000;

// The zone for the case, the process's own afterwards.
class ZoneScope
{
public:
    explicit ZoneScope(const char* zone)
    {
        const char* before = std::getenv("TZ");
        m_Had = before != nullptr;
        // The text is copied because setenv may invalidate the pointer that getenv returned.
        if (m_Had)
            m_Before = before;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_Had)
            setenv("TZ", m_Before.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells a TZ that was unset from one that was set but empty, as the two are restored
    // differently.
    bool m_Had;
    std::string m_Before;
};

TEST(DateTime, CivilDatesGiveTheirTicksAndKind)
{
    using System::DateTime;
    // 29 February 2000 exists because a century year divisible by 400 is a leap year.
    const struct
    {
        int32_t year, month, day, hour, minute, second;
        int64_t ticks;
    } dates[] = {{1, 1, 1, 0, 0, 0, 0},
                 {1970, 1, 1, 0, 0, 0, 621355968000000000},
                 {2001, 1, 1, 0, 0, 0, 631139040000000000},
                 {2000, 2, 29, 12, 30, 15, 630874242150000000},
                 {2024, 12, 31, 23, 59, 59, 638712863990000000}};
    for (const auto& d : dates)
    {
        const DateTime date =
            DateTime::FromDate(d.year, d.month, d.day, d.hour, d.minute, d.second, DateTime::kLocal);
        EXPECT_EQ(date.get_Ticks(), d.ticks) << d.year << "-" << d.month << "-" << d.day;
        EXPECT_EQ(date.get_Kind(), DateTime::kLocal);
    }
}

TEST(DateTime, UniversalTimeMovesLocalAndUnspecifiedDatesByTheZone)
{
    using System::DateTime;
    // In this POSIX rule standard time is one hour ahead of universal time, and summer time, from
    // late March to late October, is two.
    ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const DateTime winter = DateTime::FromDate(2001, 1, 1, 1, 0, 0, DateTime::kLocal);
    EXPECT_EQ(winter.ToUniversalTime().get_Ticks(), winter.get_Ticks() - kTicksPerHour);
    EXPECT_EQ(winter.ToUniversalTime().get_Kind(), DateTime::kUtc);
    // An unspecified date is converted as if local: 12:00 in July becomes 10:00.
    const DateTime summer = DateTime::FromDate(2001, 7, 1, 12, 0, 0, DateTime::kUnspecified);
    EXPECT_EQ(summer.ToUniversalTime().get_Ticks(), summer.get_Ticks() - 2 * kTicksPerHour);
    const DateTime universal = DateTime::FromDate(2001, 7, 1, 12, 0, 0, DateTime::kUtc);
    EXPECT_EQ(universal.ToUniversalTime().get_Ticks(), universal.get_Ticks()) << "already universal";
    // Now is local: back in universal time it is the clock's moment.
    const int64_t universalNow = DateTime::get_Now().ToUniversalTime().get_Ticks();
    const int64_t clock = 621355968000000000 + int64_t(std::time(nullptr)) * 10000000;
    // time() drops the fraction of a second and the two clocks are read one after the other, so a
    // difference below two seconds is accepted.
    EXPECT_LT(std::llabs(universalNow - clock), 20000000);
}
} // namespace
