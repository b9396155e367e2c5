/*
 * Formats and parses dates and times by strftime and strptime patterns under an LC_TIME locale
 * made with newlocale for each call, leaving the process-wide locale alone. fromEnvironment picks
 * the locale named by the environment, falls back to C when it is not installed, and takes its
 * D_FMT and T_FMT patterns. The format methods fill a struct tm for formatted(), and the parse
 * methods read one back from parsed(); both rebuild a TimeLocale from the stored name every time.
 */
#include "LocaleFormats.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <utility>
#include <vector>

namespace kelvanor {

namespace {

// A locale whose LC_TIME part is the named one, without touching the
// process-wide locale; not installed() when the system lacks that locale.
class TimeLocale {
public:
    // newlocale gives a null handle for an unknown name, which installed() reports.
    explicit TimeLocale(const std::string& name)
        : handle_(::newlocale(LC_TIME_MASK, name.c_str(), locale_t(nullptr)))
    {
    }
    ~TimeLocale()
    {
        if (handle_)
            ::freelocale(handle_);
    }
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    bool installed() const { return handle_ != nullptr; }
    locale_t get() const { return handle_; }

private:
    locale_t handle_;
};

// The LC_TIME locale the environment names, as setlocale would pick it.
std::string environmentTimeLocale()
{
    // The first set, non-empty variable wins in this order: LC_ALL=de_DE.UTF-8 beats
    // LANG=en_US.UTF-8, and none set gives C.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

std::string formatted(const std::string& pattern, const std::tm& fields, const std::string& localeName)
{
    const TimeLocale locale(localeName);
    if (pattern.empty() || !locale.installed())
        return {};
    // strftime gives 0 both for a buffer too small and for an empty result, so the growth is bounded.
    for (std::size_t size = 64; size <= 64 * pattern.size() + 4096; size *= 4) {
        // Sizes go 64, 256, 1024, ... up to 64 bytes per pattern byte plus 4096; a 10-byte pattern
        // tries 64, 256, 1024 and 4096, then gives an empty string.
        std::vector<char> buffer(size);
        const std::size_t length = ::strftime_l(buffer.data(), buffer.size(), pattern.c_str(), &fields, locale.get());
        if (length > 0)
            return std::string(buffer.data(), length);
    }
    return {};
}

std::string trimmedBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The fields of a text that the pattern matches whole.
std::optional<std::tm> parsed(const std::string& text, const std::string& pattern, const std::string& localeName)
{
    const TimeLocale locale(localeName);
    if (!locale.installed())
        return std::nullopt;
    // Padding is cut first so that the end check below accepts text such as " 12:30 ".
    const std::string input = trimmedBlanks(text);
    std::tm fields{};
    const char* end = ::strptime_l(input.c_str(), pattern.c_str(), &fields, locale.get());
    if (end != input.c_str() + input.size())
        return std::nullopt; // no match, text left over, or a NUL byte inside
    return fields;
}

} // namespace

LocaleFormats LocaleFormats::fromEnvironment()
{
    const std::string wanted = environmentTimeLocale();
    // A locale the environment names but the system lacks falls back to C, so nl_langinfo_l never
    // gets a null handle.
    const std::string name = TimeLocale(wanted).installed() ? wanted : std::string("C");
    const TimeLocale locale(name);
    LocaleFormats formats(::nl_langinfo_l(D_FMT, locale.get()), ::nl_langinfo_l(T_FMT, locale.get()));
    formats.timeLocale_ = name;
    return formats;
}

std::string LocaleFormats::formatDate(const QDate& date) const
{
    if (!date.isValid())
        return {};
    std::tm fields{};
    // struct tm counts years from 1900 and months from 0: 5 March 2024 becomes tm_year 124, tm_mon
    // 2.
    fields.tm_year = date.year() - 1900;
    fields.tm_mon = date.month() - 1;
    fields.tm_mday = date.day();
    // Qt numbers Monday 1 to Sunday 7 and tm counts Sunday as 0, so % 7 turns 7 into 0 and leaves
    // the other days as they are.
    fields.tm_wday = date.dayOfWeek() % 7;
    fields.tm_yday = date.dayOfYear() - 1;
    return formatted(dateFormat_, fields, timeLocale_);
}

std::string LocaleFormats::formatTime(const QTime& time) const
{
    if (!time.isValid())
        return {};
    std::tm fields{};
    // The date fields name 1 January 1970, a Thursday (tm_wday 4), so a time pattern that also
    // prints date fields gets a consistent date.
    fields.tm_year = 70;
    fields.tm_mday = 1;
    fields.tm_wday = 4;
    fields.tm_hour = time.hour();
    fields.tm_min = time.minute();
    fields.tm_sec = time.second();
    return formatted(timeFormat_, fields, timeLocale_);
}

std::optional<QDate> LocaleFormats::parseDate(const std::string& text) const
{
    const auto fields = parsed(text, dateFormat_, timeLocale_);
    if (!fields)
        return std::nullopt;
    // The pattern match alone does not check that the day exists in its month; QDate does, so 31
    // February gives nullopt.
    const QDate date(fields->tm_year + 1900, fields->tm_mon + 1, fields->tm_mday);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> LocaleFormats::parseTime(const std::string& text) const
{
    const auto fields = parsed(text, timeFormat_, timeLocale_);
    if (!fields)
        return std::nullopt;
    const QTime time(fields->tm_hour, fields->tm_min, fields->tm_sec);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace kelvanor
