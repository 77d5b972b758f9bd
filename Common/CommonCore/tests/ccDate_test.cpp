// Tests of ccDate: day numbers and their inverse, weekdays, comparisons and the texts.
#include "Common/CommonCore/ccDate.h"

#include "Common/CommonCore/ccUniString.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <string>

namespace CommonCore
{
    struct ccDateTestAccess
    {
        static uint32_t number(uint32_t y, uint32_t m, uint32_t d) { return ccDate::computeNumber(y, m, d); }
        static void computeYMDHMS(ccDate& date, uint32_t number, uint32_t nbSeconds) { date.computeYMDHMS(number, nbSeconds); }
        static uint32_t numberOf(const ccDate& date) { return date.m_number; }
        static uint32_t nbSecondsOf(const ccDate& date) { return date.m_nbSeconds; }
    };
}

// File-local names stay apart from other test sources built in the same unit.
namespace ccDate_test
{
using namespace CommonCore;

namespace
{
    std::u16string text(const ccUniString& s) { return s.c_str() ? std::u16string(s.c_str(), s.len()) : std::u16string(); }

    // The delimiters are process-wide: every test starts and ends with the defaults.
    class ccDateTest : public ::testing::Test
    {
    protected:
        void SetUp() override { restoreDefaults(); }
        void TearDown() override { restoreDefaults(); }
        static void restoreDefaults()
        {
            ccDate::s_setDateDelimiter(u'/');
            ccDate::s_setTimeDelimiter(u':');
            ccDate::s_setDelimiterSpace(false);
        }

        static std::u16string date(const ccDate& d, uint32_t order)
        {
            ccUniString out;
            d.getDateString(out, ccDateTimeFormat{order, 1});
            return text(out);
        }
        static std::u16string time(const ccDate& d, uint32_t mode)
        {
            ccUniString out;
            d.getTimeString(out, ccDateTimeFormat{0, mode});
            return text(out);
        }
        static std::u16string duration(uint32_t seconds)
        {
            ccUniString out;
            ccDate::s_convertSecondsToString(seconds, out, u"d", u"h", u"m", u"s");
            return text(out);
        }
        static std::u16string shortDuration(uint32_t seconds)
        {
            ccUniString out;
            ccDate::s_convertSecondsToShortString(seconds, out, u"h", u"m", u"s");
            return text(out);
        }
    };
}

TEST_F(ccDateTest, DefaultsAndLayout)
{
    EXPECT_EQ(sizeof(ccDate), 32u);
    ccDate d;
    EXPECT_EQ(d.getYear(), 0u);
    EXPECT_EQ(d.getMonth(), 0u);
    EXPECT_EQ(d.getDay(), 0u);
    EXPECT_EQ(d.getHour(), 0u);
    EXPECT_EQ(d.getMinute(), 0u);
    EXPECT_EQ(d.getSecond(), 0u);
    EXPECT_EQ(ccDateTestAccess::numberOf(d), 0u);
    EXPECT_EQ(ccDateTestAccess::nbSecondsOf(d), 0u);
    EXPECT_EQ(ccDate::s_getDateDelimiter(), u'/');
    EXPECT_EQ(ccDate::s_getTimeDelimiter(), u':');
}

TEST_F(ccDateTest, FieldsAndDerivedValues)
{
    ccDate d(2024, 3, 5, 15, 7, 9);
    EXPECT_EQ(d.getYear(), 2024u);
    EXPECT_EQ(d.getMonth(), 3u);
    EXPECT_EQ(d.getDay(), 5u);
    EXPECT_EQ(d.getHour(), 15u);
    EXPECT_EQ(d.getMinute(), 7u);
    EXPECT_EQ(d.getSecond(), 9u);
    EXPECT_EQ(ccDateTestAccess::numberOf(d), 8831u);
    EXPECT_EQ(ccDateTestAccess::nbSecondsOf(d), (15u * 60 + 7) * 60 + 9);

    ccDate copy;
    copy = d;
    EXPECT_EQ(copy.getSecond(), 9u);
    EXPECT_EQ(ccDateTestAccess::numberOf(copy), 8831u);
}

TEST_F(ccDateTest, DayNumbers)
{
    struct Case
    {
        uint32_t y, m, d, number, weekday; // weekday 0 Monday .. 6 Sunday
    };
    const Case cases[] = {
        {2000, 1, 1, 1, 5},     {1999, 12, 31, 0, 4},     {2000, 2, 29, 60, 1},       {2000, 3, 1, 61, 2},
        {2001, 1, 1, 367, 0},   {2024, 2, 29, 8826, 3},   {2024, 3, 5, 8831, 1},      {2100, 2, 28, 36584, 6},
        {2100, 3, 1, 36585, 0}, {2400, 2, 29, 146157, 1}, {9999, 12, 31, 2921940, 4},
    };
    for (const Case& c : cases)
    {
        ccDate date(c.y, c.m, c.d, 0, 0, 0);
        EXPECT_EQ(ccDateTestAccess::number(c.y, c.m, c.d), c.number) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(ccDateTestAccess::numberOf(date), c.number);
        EXPECT_EQ(date.getDayOfTheWeek(), c.weekday) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST_F(ccDateTest, LeapYears)
{
    // The length of February: 29 days in years divisible by 4, except centuries not divisible by 400.
    struct Case
    {
        uint32_t year, februaryDays;
    };
    const Case cases[] = {{2000, 29}, {2023, 28}, {2024, 29}, {2100, 28}, {2200, 28}, {2400, 29}};
    for (const Case& c : cases)
        EXPECT_EQ(ccDateTestAccess::number(c.year, 3, 1) - ccDateTestAccess::number(c.year, 2, 1), c.februaryDays) << c.year;
}

TEST_F(ccDateTest, ComputeYMDHMSIsTheInverse)
{
    ccDate d;
    ccDateTestAccess::computeYMDHMS(d, 8826, 3723);
    EXPECT_EQ(d.getYear(), 2024u);
    EXPECT_EQ(d.getMonth(), 2u);
    EXPECT_EQ(d.getDay(), 29u);
    EXPECT_EQ(d.getHour(), 1u);
    EXPECT_EQ(d.getMinute(), 2u);
    EXPECT_EQ(d.getSecond(), 3u);
    EXPECT_EQ(ccDateTestAccess::numberOf(d), 8826u);
    EXPECT_EQ(ccDateTestAccess::nbSecondsOf(d), 3723u);

    // Every day of the first thirty years: the number comes back and days follow each other.
    ccDate previous;
    ccDateTestAccess::computeYMDHMS(previous, 1, 0);
    EXPECT_EQ(previous.getYear(), 2000u);
    EXPECT_EQ(previous.getMonth(), 1u);
    EXPECT_EQ(previous.getDay(), 1u);
    for (uint32_t n = 2; n < 11000; ++n)
    {
        ccDate next;
        ccDateTestAccess::computeYMDHMS(next, n, 0);
        ASSERT_EQ(ccDateTestAccess::numberOf(next), n);
        bool sameMonth =
            next.getYear() == previous.getYear() && next.getMonth() == previous.getMonth() && next.getDay() == previous.getDay() + 1;
        bool nextMonth =
            next.getDay() == 1 && ((next.getYear() == previous.getYear() && next.getMonth() == previous.getMonth() + 1) ||
                                   (next.getYear() == previous.getYear() + 1 && next.getMonth() == 1 && previous.getMonth() == 12));
        ASSERT_TRUE(sameMonth || nextMonth) << n;
        previous = next;
    }
}

TEST_F(ccDateTest, ComputeYMDHMSEdges)
{
    ccDate d;
    // Hours are not reduced modulo 24.
    ccDateTestAccess::computeYMDHMS(d, 1, 90061);
    EXPECT_EQ(d.getHour(), 25u);
    EXPECT_EQ(d.getMinute(), 1u);
    EXPECT_EQ(d.getSecond(), 1u);
    EXPECT_EQ(d.getDay(), 1u);

    ccDateTestAccess::computeYMDHMS(d, 2921940, 0);
    EXPECT_EQ(d.getYear(), 9999u);
    EXPECT_EQ(d.getMonth(), 12u);
    EXPECT_EQ(d.getDay(), 31u);

    ccDateTestAccess::computeYMDHMS(d, 366, 0);
    EXPECT_EQ(d.getYear(), 2000u);
    EXPECT_EQ(d.getMonth(), 12u);
    EXPECT_EQ(d.getDay(), 31u);
}

TEST_F(ccDateTest, Comparisons)
{
    // Only the day number and the seconds of the day count.
    ccDate feb30(2024, 2, 30, 10, 0, 0);
    ccDate mar1(2024, 3, 1, 10, 0, 0);
    EXPECT_TRUE(feb30 == mar1);
    EXPECT_FALSE(feb30 != mar1);
    EXPECT_FALSE(feb30 < mar1);
    EXPECT_FALSE(mar1 < feb30);
    EXPECT_TRUE(ccDate(2024, 3, 1, 0, 60, 0) == ccDate(2024, 3, 1, 1, 0, 0));

    ccDate morning(2024, 3, 1, 9, 0, 0);
    ccDate evening(2024, 3, 1, 21, 0, 0);
    ccDate nextDay(2024, 3, 2, 0, 0, 0);
    EXPECT_TRUE(morning < evening);
    EXPECT_FALSE(evening < morning);
    EXPECT_TRUE(evening < nextDay);
    EXPECT_TRUE(morning != evening);
    EXPECT_FALSE(morning < morning);
}

TEST_F(ccDateTest, DateStrings)
{
    ccDate d(2024, 3, 5, 15, 7, 9);
    EXPECT_EQ(date(d, 0), u"05/03/2024");
    EXPECT_EQ(date(d, 1), u"03/05/2024");
    EXPECT_EQ(date(d, 2), u"2024/03/05");
    EXPECT_EQ(date(d, 3), u"");
    EXPECT_EQ(date(ccDate(2024, 11, 25, 0, 0, 0), 0), u"25/11/2024");
    EXPECT_EQ(date(ccDate(7, 1, 1, 0, 0, 0), 2), u"7/01/01") << "the year without leading zeros";

    ccDate::s_setDelimiterSpace(true);
    EXPECT_EQ(date(d, 2), u"2024 / 03 / 05");
    ccDate::s_setDelimiterSpace(false);
    ccDate::s_setDateDelimiter(u'.');
    EXPECT_EQ(ccDate::s_getDateDelimiter(), u'.');
    EXPECT_EQ(date(d, 0), u"05.03.2024");
    ccDate::s_setDateDelimiter(u'\u00B7');
    EXPECT_EQ(date(d, 1), u"03\u00B705\u00B72024");
}

TEST_F(ccDateTest, TimeStrings)
{
    struct Case
    {
        uint32_t hour, minute;
        const char16_t* twelve;
        const char16_t* twentyFour;
    };
    const Case cases[] = {
        {0, 0, u"12:00am", u"00:00"},   {0, 30, u"12:30am", u"00:30"}, {9, 5, u"9:05am", u"09:05"},  {11, 59, u"11:59am", u"11:59"},
        {12, 30, u"12:30pm", u"12:30"}, {13, 0, u"1:00pm", u"13:00"},  {15, 7, u"3:07pm", u"15:07"}, {23, 59, u"11:59pm", u"23:59"},
    };
    for (const Case& c : cases)
    {
        ccDate d(2024, 3, 5, c.hour, c.minute, 42);
        EXPECT_EQ(time(d, 0), c.twelve) << c.hour << ":" << c.minute;
        EXPECT_EQ(time(d, 1), c.twentyFour) << c.hour << ":" << c.minute;
        EXPECT_EQ(time(d, 2), u"");
    }

    ccDate d(2024, 3, 5, 15, 7, 9);
    ccDate::s_setTimeDelimiter(u'h');
    EXPECT_EQ(ccDate::s_getTimeDelimiter(), u'h');
    EXPECT_EQ(time(d, 1), u"15h07");
    ccDate::s_setDelimiterSpace(true);
    EXPECT_EQ(time(d, 0), u"3 h 07pm");
}

TEST_F(ccDateTest, DateTimeStringAndAppending)
{
    ccDate d(2024, 3, 5, 15, 7, 9);
    ccUniString out;
    const char16_t prefix[] = u"Saved: ";
    out.assign(prefix, 7);
    d.getDateTimeString(out, ccDateTimeFormat{0, 0});
    EXPECT_EQ(text(out), u"Saved: 05/03/2024 3:07pm");
    d.getTimeString(out, ccDateTimeFormat{0, 1});
    EXPECT_EQ(text(out), u"Saved: 05/03/2024 3:07pm15:07") << "writing appends";

    ccUniString both;
    d.getDateTimeString(both, ccDateTimeFormat{2, 1});
    EXPECT_EQ(text(both), u"2024/03/05 15:07");
}

TEST_F(ccDateTest, Durations)
{
    struct Case
    {
        uint32_t seconds;
        const char16_t* full;
        const char16_t* shortText;
    };
    const Case cases[] = {
        {0, u"00s", u"00s"},
        {5, u"05s", u"05s"},
        {59, u"59s", u"59s"},
        {61, u"01m 01s", u"01m 01s"},
        {120, u"02m ", u"02m 00s"},
        {3600, u"1h ", u"1h "},
        {3661, u"1h 01m 01s", u"1h 01m "},
        {86400, u"1d ", u"00s"},
        {86401, u"1d 01s", u"01s"},
        {90061, u"1d 1h 01m 01s", u"1h 01m "},
        {90000, u"1d 1h ", u"1h "},
        {2 * 86400 + 600, u"2d 10m ", u"10m 00s"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(duration(c.seconds), c.full) << c.seconds;
        EXPECT_EQ(shortDuration(c.seconds), c.shortText) << c.seconds;
    }
}

TEST_F(ccDateTest, DurationsWithNullLabels)
{
    ccUniString out;
    ccDate::s_convertSecondsToString(90061, out, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(text(out), u"1 1 01 01");
    ccUniString shortOut;
    ccDate::s_convertSecondsToShortString(61, shortOut, nullptr, nullptr, nullptr);
    EXPECT_EQ(text(shortOut), u"01 01");
}

TEST_F(ccDateTest, TextsLeaveNoBlocks)
{
    int64_t before = ccTestHost::liveBlocks();
    {
        ccUniString out;
        ccDate(2024, 3, 5, 15, 7, 9).getDateTimeString(out, ccDateTimeFormat{1, 0});
        ccDate::s_convertSecondsToString(90061, out, u"d", u"h", u"m", u"s");
        EXPECT_GT(ccTestHost::liveBlocks(), before);
    }
    EXPECT_EQ(ccTestHost::liveBlocks(), before);
}
} // namespace ccDate_test
