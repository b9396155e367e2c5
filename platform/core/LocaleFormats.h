#pragma once
// The user's short date and long time formats (LC_TIME), as strftime patterns.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>
#include <string>
#include <utility>

namespace kelvanor {

class LocaleFormats {
public:
    // Explicit patterns, formatted and parsed under the C locale.
    LocaleFormats(std::string dateFormat, std::string timeFormat)
        : dateFormat_(std::move(dateFormat)), timeFormat_(std::move(timeFormat))
    {
    }
    // nl_langinfo(D_FMT) and nl_langinfo(T_FMT) of the user's LC_TIME.
    static LocaleFormats fromEnvironment();
    static LocaleFormats german() { return LocaleFormats("%d.%m.%Y", "%H:%M:%S"); }

    const std::string& dateFormat() const { return dateFormat_; }
    const std::string& timeFormat() const { return timeFormat_; }

    std::string formatDate(const QDate& date) const;
    std::string formatTime(const QTime& time) const;
    // Parsed by the same pattern; nullopt when the text does not match it whole
    // (blanks around it allowed) or names no valid date or time.
    std::optional<QDate> parseDate(const std::string& text) const;
    std::optional<QTime> parseTime(const std::string& text) const;

private:
    std::string dateFormat_;
    std::string timeFormat_;
    // The LC_TIME locale whose names (%p, %b, ...) the patterns use; "C" for explicit patterns.
    std::string timeLocale_ = "C";
};

} // namespace kelvanor
