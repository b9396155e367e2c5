#pragma once
// Dates and times by strftime patterns, for systems whose C library formats
// and parses fewer of them (Windows): %d %e %m %Y %y %H %I %M %S %p %a %A %b %B
// %D %T %R %F %n %t %%, and "-" after "%" for a number without padding.
// Month, day and noon names come from the caller.

#include <optional>
#include <string>

namespace kelvanor {

struct TimeNames {
    std::string am = "AM", pm = "PM";
    std::string months[12] = {"January", "February", "March",     "April",   "May",      "June",
                              "July",    "August",   "September", "October", "November", "December"};
    std::string shortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string days[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    std::string shortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
};

struct TimeFields {
    int year = 1970, month = 1, day = 1; // month 1..12
    int weekday = 4;                     // 0 = Sunday
    int hour = 0, minute = 0, second = 0;
};

// Empty for an unknown conversion.
std::string formatTimePattern(const std::string& pattern, const TimeFields& fields, const TimeNames& names);

// The fields the pattern reads from the whole text; blanks in the pattern
// match any run of blanks, and numbers may have blanks before them. Fields the
// pattern does not name keep their values from `start`. nullopt when the text
// does not match or a number is out of its range.
std::optional<TimeFields> parseTimePattern(const std::string& text, const std::string& pattern,
                                           const TimeNames& names, TimeFields start = {});

// A Windows date or time picture ("dd.MM.yyyy", "h:mm:ss tt") as a pattern of the above.
std::string patternOfWindowsPicture(const std::string& picture);

} // namespace kelvanor
