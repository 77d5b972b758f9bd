// ccDate: day numbers, their inverse, and the date, time and duration texts.
#include "Common/CommonCore/ccDate.h"

#include "Common/CommonCore/ccUniString.h"

#include <cstdio>

namespace CommonCore
{
    char16_t ccDate::s_dateDelimiter = u'/';
    char16_t ccDate::s_timeDelimiter = u':';
    bool ccDate::s_delimiterHasSpace = false;

    namespace
    {
        // Appends narrow text, one unit per byte.
        void appendText(ccUniString& output, const char* text)
        {
            char16_t units[32];
            uint32_t count = 0;
            while (text[count] != 0 && count < 32)
            {
                units[count] = static_cast<char16_t>(static_cast<unsigned char>(text[count]));
                ++count;
            }
            output.append(units, count);
        }

        void appendUnsigned(ccUniString& output, uint32_t value)
        {
            char text[16];
            std::snprintf(text, sizeof(text), "%u", value);
            appendText(output, text);
        }

        // At least two digits, a leading '0' below 10.
        void appendTwoDigits(ccUniString& output, uint32_t value)
        {
            char text[16];
            std::snprintf(text, sizeof(text), "%02u", value);
            appendText(output, text);
        }

        void appendLabel(ccUniString& output, const char16_t* label)
        {
            if (label == nullptr)
                return;
            uint32_t count = 0;
            while (label[count] != 0)
                ++count;
            output.append(label, count);
        }

        // The hour and minute parts of a duration, each followed by its label and a space when not 0.
        void appendHoursAndMinutes(ccUniString& output, uint32_t seconds, const char16_t* hourLabel, const char16_t* minuteLabel)
        {
            uint32_t hours = (seconds / 3600) % 24;
            uint32_t minutes = (seconds / 60) % 60;
            if (hours != 0)
            {
                appendUnsigned(output, hours);
                appendLabel(output, hourLabel);
                appendText(output, " ");
            }
            if (minutes != 0)
            {
                appendTwoDigits(output, minutes);
                appendLabel(output, minuteLabel);
                appendText(output, " ");
            }
        }

        void appendDelimiter(ccUniString& output, char16_t delimiter, bool hasSpace)
        {
            const char16_t spaced[3] = {u' ', delimiter, u' '};
            if (hasSpace)
                output.append(spaced, 3);
            else
                output.append(&delimiter, 1);
        }
    }

    ccDate::ccDate(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second)
    {
        setYMDHMS(year, month, day, hour, minute, second);
    }

    void ccDate::setYMDHMS(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute, uint32_t second)
    {
        m_year = year;
        m_month = month;
        m_day = day;
        m_hour = hour;
        m_minute = minute;
        m_second = second;
        m_number = computeNumber(year, month, day);
        m_nbSeconds = computeNbSeconds(hour, minute, second);
    }

    uint32_t ccDate::computeNumber(uint32_t year, uint32_t month, uint32_t day)
    {
        // Unsigned 32-bit arithmetic with truncating division.
        uint32_t a = (14 - month) / 12;
        uint32_t y = year - a + 4900;
        return (1461 * y - 146100) / 4 + (367 * (month + 12 * a) - 734) / 12 - (3 * (y / 100)) / 4 + day - 2483619;
    }

    void ccDate::computeYMDHMS(uint32_t number, uint32_t nbSeconds)
    {
        uint32_t year = 2000;
        while (year < 9999 && computeNumber(year + 1, 1, 1) <= number)
            ++year;
        uint32_t month = 1;
        while (month < 12 && computeNumber(year, month + 1, 1) <= number)
            ++month;
        uint32_t day = number - computeNumber(year, month, 1) + 1;
        // Hours are not reduced modulo 24.
        setYMDHMS(year, month, day, nbSeconds / 3600, (nbSeconds % 3600) / 60, nbSeconds % 60);
    }

    void ccDate::getDateString(ccUniString& output, ccDateTimeFormat format) const
    {
        // The day and the month with two digits, the year as it is.
        switch (format.dateOrder)
        {
        case 0:
            appendTwoDigits(output, m_day);
            appendDelimiter(output, s_dateDelimiter, s_delimiterHasSpace);
            appendTwoDigits(output, m_month);
            appendDelimiter(output, s_dateDelimiter, s_delimiterHasSpace);
            appendUnsigned(output, m_year);
            break;
        case 1:
            appendTwoDigits(output, m_month);
            appendDelimiter(output, s_dateDelimiter, s_delimiterHasSpace);
            appendTwoDigits(output, m_day);
            appendDelimiter(output, s_dateDelimiter, s_delimiterHasSpace);
            appendUnsigned(output, m_year);
            break;
        case 2:
            appendUnsigned(output, m_year);
            appendDelimiter(output, s_dateDelimiter, s_delimiterHasSpace);
            appendTwoDigits(output, m_month);
            appendDelimiter(output, s_dateDelimiter, s_delimiterHasSpace);
            appendTwoDigits(output, m_day);
            break;
        default:
            break;
        }
    }

    void ccDate::getTimeString(ccUniString& output, ccDateTimeFormat format) const
    {
        if (format.timeMode == 1)
        {
            appendTwoDigits(output, m_hour);
            appendDelimiter(output, s_timeDelimiter, s_delimiterHasSpace);
            appendTwoDigits(output, m_minute);
        }
        else if (format.timeMode == 0)
        {
            uint32_t hour = m_hour == 0 ? 12 : (m_hour > 12 ? m_hour - 12 : m_hour);
            appendUnsigned(output, hour);
            appendDelimiter(output, s_timeDelimiter, s_delimiterHasSpace);
            appendTwoDigits(output, m_minute);
            appendText(output, m_hour < 12 ? "am" : "pm");
        }
    }

    void ccDate::getDateTimeString(ccUniString& output, ccDateTimeFormat format) const
    {
        getDateString(output, format);
        appendText(output, " ");
        getTimeString(output, format);
    }

    void ccDate::s_convertSecondsToString(uint32_t seconds, ccUniString& output, const char16_t* dayLabel, const char16_t* hourLabel,
                                          const char16_t* minuteLabel, const char16_t* secondLabel)
    {
        uint32_t days = seconds / 86400;
        if (days != 0)
        {
            appendUnsigned(output, days);
            appendLabel(output, dayLabel);
            appendText(output, " ");
        }
        appendHoursAndMinutes(output, seconds, hourLabel, minuteLabel);
        // The seconds, unless the duration is a non-zero whole number of minutes.
        if (seconds == 0 || seconds % 60 != 0)
        {
            appendTwoDigits(output, seconds % 60);
            appendLabel(output, secondLabel);
        }
    }

    void ccDate::s_convertSecondsToShortString(uint32_t seconds, ccUniString& output, const char16_t* hourLabel,
                                               const char16_t* minuteLabel, const char16_t* secondLabel)
    {
        // Whole days are dropped; the seconds only without an hour part.
        appendHoursAndMinutes(output, seconds, hourLabel, minuteLabel);
        if ((seconds / 3600) % 24 == 0)
        {
            appendTwoDigits(output, seconds % 60);
            appendLabel(output, secondLabel);
        }
    }
}
