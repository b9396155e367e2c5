/*
 * Checks the time-pattern formatter, its parser, and the translation of Windows date and time
 * pictures into strftime-style patterns. Each formatting case is compared with a literal text and,
 * on POSIX, with strftime fed the same fields. The expected text is then parsed back to confirm
 * the day, month, hour and minute survive the round trip. Further cases cover unpadded "%-"
 * conversions, the two-digit year window, texts that must be refused as a whole, and unknown
 * conversions.
 */
#include "TimePattern.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace kelvanor;

namespace {

// Builds the fields for a date and lets mktime supply the weekday, so the cases need not state it.
TimeFields at(int year, int month, int day, int hour, int minute, int second)
{
    TimeFields fields;
    fields.year = year;
    fields.month = month;
    fields.day = day;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    // Noon, not the requested hour, keeps any daylight-saving adjustment mktime makes from moving
    // the date to a neighbouring day.
    tm.tm_hour = 12;
    std::mktime(&tm); // the weekday
    fields.weekday = tm.tm_wday;
    fields.hour = hour;
    fields.minute = minute;
    fields.second = second;
    return fields;
}

struct FormatCase {
    const char* pattern;
    TimeFields fields;
    const char* text;
};

// Formatted as the C library's strftime does in the C locale, and read back.
TEST(TimePattern, FormatsAndReadsBackTheCLocalesConversions)
{
    const FormatCase cases[] = {
        {"%d.%m.%Y", at(2024, 12, 14, 0, 0, 0), "14.12.2024"},
        {"%m/%d/%y", at(2024, 2, 9, 0, 0, 0), "02/09/24"},
        {"%e.%m.%Y", at(2024, 2, 9, 0, 0, 0), " 9.02.2024"},
        {"%H:%M:%S", at(2024, 1, 1, 8, 5, 3), "08:05:03"},
        {"%I:%M:%S %p", at(2024, 1, 1, 0, 5, 3), "12:05:03 AM"},
        {"%I:%M:%S %p", at(2024, 1, 1, 12, 0, 0), "12:00:00 PM"},
        {"%I:%M %p", at(2024, 1, 1, 20, 59, 0), "08:59 PM"},
        {"%D %T", at(1999, 12, 31, 23, 59, 59), "12/31/99 23:59:59"},
        {"%F %R", at(2000, 1, 1, 7, 30, 0), "2000-01-01 07:30"},
        {"%a %d %b %Y", at(2024, 12, 14, 0, 0, 0), "Sat 14 Dec 2024"},
        {"%A, %B %d, %Y", at(2024, 3, 4, 0, 0, 0), "Monday, March 04, 2024"},
        {"100%% %Y", at(2024, 1, 1, 0, 0, 0), "100% 2024"},
        {"%d.%m.%Y", at(1601, 1, 1, 0, 0, 0), "01.01.1601"},
    };
    // Default-constructed names are expected to yield the C locale's English names, such as "Sat",
    // "March" and "PM".
    const TimeNames names;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatTimePattern(c.pattern, c.fields, names), c.text);
#ifndef _WIN32 // the reference: glibc's strftime in the C locale
        std::tm tm{};
        tm.tm_year = c.fields.year - 1900;
        tm.tm_mon = c.fields.month - 1;
        tm.tm_mday = c.fields.day;
        tm.tm_wday = c.fields.weekday;
        tm.tm_hour = c.fields.hour;
        tm.tm_min = c.fields.minute;
        tm.tm_sec = c.fields.second;
        char reference[128];
        // strftime returns 0 when the result does not fit the buffer, so the assertion also guards
        // the comparison below.
        ASSERT_GT(std::strftime(reference, sizeof reference, c.pattern, &tm), 0u);
        EXPECT_EQ(formatTimePattern(c.pattern, c.fields, names), reference);
#endif
        // Only day, month, hour and minute are compared after parsing; year, weekday and second
        // are not checked here.
        const auto read = parseTimePattern(c.text, c.pattern, names);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->day, c.fields.day);
        EXPECT_EQ(read->month, c.fields.month);
        EXPECT_EQ(read->hour, c.fields.hour);
        EXPECT_EQ(read->minute, c.fields.minute);
    }
}

TEST(TimePattern, UnpaddedNumbersAndTwoDigitYears)
{
    const TimeNames names;
    // "%-" drops the leading zero, so 9 gives "9" and 7 gives "7", while the plain %M still gives
    // "05".
    EXPECT_EQ(formatTimePattern("%-d.%-m.%Y %-H:%M", at(2024, 2, 9, 7, 5, 0), names), "9.2.2024 7:05");
    EXPECT_EQ(formatTimePattern("%-I %p", at(2024, 2, 9, 13, 0, 0), names), "1 PM");
    const struct {
        const char* text;
        int year;
    } years[] = {{"1/1/68", 2068}, {"1/1/69", 1969}, {"1/1/00", 2000}, {"1/1/99", 1999}};
    for (const auto& y : years)
        EXPECT_EQ(parseTimePattern(y.text, "%-m/%-d/%y", names).value_or(TimeFields{}).year, y.year) << y.text;
}

TEST(TimePattern, RefusesTextsThatDoNotMatchWhole)
{
    const TimeNames names;
    const struct {
        const char* text;
        const char* pattern;
    } cases[] = {
        {"32.01.2024", "%d.%m.%Y"}, {"00.01.2024", "%d.%m.%Y"}, {"14.13.2024", "%d.%m.%Y"},
        {"14.12.20245", "%d.%m.%Y"}, {"14.12.", "%d.%m.%Y"}, {"14-12-2024", "%d.%m.%Y"},
        {"24:00:00", "%H:%M:%S"}, {"12:60:00", "%H:%M:%S"}, {"13:00:00 PM", "%I:%M:%S %p"},
        {"12:00:00 XM", "%I:%M:%S %p"}, {"-1:00:00", "%H:%M:%S"}, {"", "%H"}, {"Foo 2024", "%b %Y"},
        {"1", "%Q"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseTimePattern(c.text, c.pattern, names), std::nullopt) << c.text << " / " << c.pattern;
    // An unknown conversion formats to nothing at all, not to its literal text.
    EXPECT_EQ(formatTimePattern("%Q", at(2024, 1, 1, 0, 0, 0), names), "") << "an unknown conversion";
    // The AM/PM marker is matched without regard to case, and "12 am" reads as hour 0.
    EXPECT_EQ(parseTimePattern("12:00:00 am", "%I:%M:%S %p", names).value_or(TimeFields{}).hour, 0);
}

TEST(TimePattern, WindowsPicturesBecomePatterns)
{
    const struct {
        const char* picture;
        const char* pattern;
    } cases[] = {
        {"dd.MM.yyyy", "%d.%m.%Y"},
        {"M/d/yyyy", "%-m/%-d/%Y"},
        {"d/M/yy", "%-d/%-m/%y"},
        {"yyyy-MM-dd", "%Y-%m-%d"},
        {"dddd, MMMM d, yyyy", "%A, %B %-d, %Y"},
        {"ddd dd MMM", "%a %d %b"},
        {"HH:mm:ss", "%H:%M:%S"},
        {"h:mm:ss tt", "%-I:%M:%S %p"},
        {"H.mm' Uhr'", "%-H.%M Uhr"},
        {"hh 'o''clock' t", "%I o'clock %p"},
        {"'100%'", "100%%"},
        {"gg yyyy", " %Y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(patternOfWindowsPicture(c.picture), c.pattern) << c.picture;
}

} // namespace
