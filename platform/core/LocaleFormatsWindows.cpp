/*
 * Formats and parses through the TimePattern functions instead of the C library. fromEnvironment
 * turns the user's Windows date and time pictures into patterns once and marks the locale as the
 * user's. On every call, namesOf builds the month, day and AM/PM names: the C locale's for
 * explicit patterns, or those of Qt's system locale in the local 8-bit encoding when timeLocale_
 * is the user marker.
 */
#include "LocaleFormats.h"

#include "TimePattern.h"

#include <QLocale>
#include <utility>
#include <windows.h>

namespace kelvanor {

namespace {

// The user's locale calls itself by this name in timeLocale_.
constexpr const char* kUserLocale = "user";

std::string ansi(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

TimeNames namesOf(const std::string& localeName)
{
    TimeNames names; // the C locale's
    if (localeName != kUserLocale)
        return names;
    const QLocale user = QLocale::system();
    names.am = ansi(user.amText());
    names.pm = ansi(user.pmText());
    for (int month = 1; month <= 12; ++month) {
        names.months[month - 1] = ansi(user.monthName(month, QLocale::LongFormat));
        names.shortMonths[month - 1] = ansi(user.monthName(month, QLocale::ShortFormat));
    }
    for (int day = 0; day < 7; ++day) {
        // TimeNames index days from Sunday 0, and Qt numbers Monday 1 to Sunday 7, so index 0 asks
        // Qt for day 7.
        names.days[day] = ansi(user.dayName(day == 0 ? 7 : day, QLocale::LongFormat));
        names.shortDays[day] = ansi(user.dayName(day == 0 ? 7 : day, QLocale::ShortFormat));
    }
    return names;
}

std::string userPicture(LCTYPE type, const char* fallback)
{
    wchar_t picture[128];
    // The returned count includes the closing NUL, and 0 means failure, so 1 or less leaves no
    // picture and the fallback is used; below, length - 1 drops the NUL.
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, picture, 128);
    if (length <= 1)
        return fallback;
    return ansi(QString::fromWCharArray(picture, length - 1));
}

std::string trimmedBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

// The user's short date and long time pictures, as Windows programs show them.
LocaleFormats LocaleFormats::fromEnvironment()
{
    // The pictures are converted once here, so later calls only read the stored patterns.
    LocaleFormats formats(patternOfWindowsPicture(userPicture(LOCALE_SSHORTDATE, "M/d/yyyy")),
                          patternOfWindowsPicture(userPicture(LOCALE_STIMEFORMAT, "h:mm:ss tt")));
    formats.timeLocale_ = kUserLocale;
    return formats;
}

std::string LocaleFormats::formatDate(const QDate& date) const
{
    if (!date.isValid())
        return {};
    TimeFields fields;
    fields.year = date.year();
    fields.month = date.month();
    fields.day = date.day();
    // Qt's Sunday 7 becomes 0, and the other days keep their numbers.
    fields.weekday = date.dayOfWeek() % 7;
    return formatTimePattern(dateFormat_, fields, namesOf(timeLocale_));
}

std::string LocaleFormats::formatTime(const QTime& time) const
{
    if (!time.isValid())
        return {};
    TimeFields fields;
    fields.hour = time.hour();
    fields.minute = time.minute();
    fields.second = time.second();
    return formatTimePattern(timeFormat_, fields, namesOf(timeLocale_));
}

std::optional<QDate> LocaleFormats::parseDate(const std::string& text) const
{
    // Spaces and tabs around the text are cut here, so padding still lets the pattern match the
    // text whole.
    const auto fields = parseTimePattern(trimmedBlanks(text), dateFormat_, namesOf(timeLocale_));
    if (!fields)
        return std::nullopt;
    // QDate checks the parsed numbers, so day 31 in month 2 gives nullopt.
    const QDate date(fields->year, fields->month, fields->day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> LocaleFormats::parseTime(const std::string& text) const
{
    const auto fields = parseTimePattern(trimmedBlanks(text), timeFormat_, namesOf(timeLocale_));
    if (!fields)
        return std::nullopt;
    const QTime time(fields->hour, fields->minute, fields->second);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace kelvanor
