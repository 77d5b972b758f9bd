// ccDate: a calendar date and time of day with its day number, compared by day and second,
// and written as wide text (dates, times and durations) with process-wide delimiters.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>

namespace CommonCore
{
    class ccUniString;

    // How getDateString and getTimeString write a date and a time.
    struct ccDateTimeFormat
    {
        // 0 day, month, year; 1 month, day, year; 2 year, month, day; any other value writes no date.
        uint32_t dateOrder;
        // 0 12-hour clock with "am"/"pm"; 1 24-hour clock; any other value writes no time.
        uint32_t timeMode;
    };

    class CC_API ccDate
    {
    public:
        ccDate() = default;
        ccDate(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second);

        // Stores the six fields and derives the day number and the seconds of the day.
        void setYMDHMS(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second);

        uint32_t getYear() const { return m_year; }
        uint32_t getMonth() const { return m_month; }
        uint32_t getDay() const { return m_day; }
        uint32_t getHour() const { return m_hour; }
        uint32_t getMinute() const { return m_minute; }
        uint32_t getSecond() const { return m_second; }

        // 0 Monday ... 6 Sunday.
        uint32_t getDayOfTheWeek() const { return (m_number + 4) % 7; }

        // Only the day number and the seconds of the day take part.
        bool operator<(const ccDate& other) const
        {
            return m_number < other.m_number || (m_number == other.m_number && m_nbSeconds < other.m_nbSeconds);
        }
        bool operator==(const ccDate& other) const { return m_number == other.m_number && m_nbSeconds == other.m_nbSeconds; }
        bool operator!=(const ccDate& other) const { return !(*this == other); }

        // These append to the output; they never clear it.
        void getDateString(ccUniString& output, ccDateTimeFormat format) const;
        void getTimeString(ccUniString& output, ccDateTimeFormat format) const;
        // The date, one space, the time.
        void getDateTimeString(ccUniString& output, ccDateTimeFormat format) const;

        // A duration with days, hours, minutes and seconds, for example "1d 1h 01m 01s". Null labels
        // are written as nothing.
        static void s_convertSecondsToString(uint32_t seconds, ccUniString& output, const char16_t* dayLabel, const char16_t* hourLabel,
                                             const char16_t* minuteLabel, const char16_t* secondLabel);
        // A duration without whole days; seconds only when there is no hour part.
        static void s_convertSecondsToShortString(uint32_t seconds, ccUniString& output, const char16_t* hourLabel,
                                                  const char16_t* minuteLabel, const char16_t* secondLabel);

        static void s_setDateDelimiter(char16_t delimiter) { s_dateDelimiter = delimiter; }
        static void s_setTimeDelimiter(char16_t delimiter) { s_timeDelimiter = delimiter; }
        // With spaces set, every delimiter is written with one space before and one after it.
        static void s_setDelimiterSpace(bool hasSpace) { s_delimiterHasSpace = hasSpace; }
        static char16_t s_getDateDelimiter() { return s_dateDelimiter; }
        static char16_t s_getTimeDelimiter() { return s_timeDelimiter; }

    private:
        friend struct ccDateTestAccess;

        // Days counted so that 1 January 2000 is day 1: the Julian Day Number minus 2451544.
        static uint32_t computeNumber(uint32_t year, uint32_t month, uint32_t day);
        static uint32_t computeNbSeconds(uint32_t hour, uint32_t minute, uint32_t second) { return (hour * 60 + minute) * 60 + second; }
        // The inverse of setYMDHMS, for day numbers from 1 (years 2000 to 9999).
        void computeYMDHMS(uint32_t number, uint32_t nbSeconds);

        static char16_t s_dateDelimiter;
        static char16_t s_timeDelimiter;
        static bool s_delimiterHasSpace;

        uint32_t m_year = 0;
        uint32_t m_month = 0;
        uint32_t m_day = 0;
        uint32_t m_hour = 0;
        uint32_t m_minute = 0;
        uint32_t m_second = 0;
        uint32_t m_number = 0;
        uint32_t m_nbSeconds = 0;
    };

    static_assert(sizeof(ccDate) == 32, "eight 32-bit fields");
}
