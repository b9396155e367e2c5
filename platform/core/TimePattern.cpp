/*
 * Formats and parses dates by strftime-style patterns and turns Windows date pictures into such
 * patterns. formatTimePattern walks the pattern once, appending each conversion; parseTimePattern
 * lets a Parser consume the text with one shared cursor, recursing into %D %T %R %F, and finish()
 * then sets the hour from a 12-hour reading and checks that all text was used.
 */
#include "TimePattern.h"

#include <cctype>

namespace kelvanor {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The short forms that stand for longer patterns.
const char* expansionOf(char conversion)
{
    switch (conversion) {
    case 'D': return "%m/%d/%y";
    case 'T': return "%H:%M:%S";
    case 'R': return "%H:%M";
    case 'F': return "%Y-%m-%d";
    default: return nullptr;
    }
}

int twelveHour(int hour)
{
    // Hours 0 and 12 both give 12: 0 gives 12, 13 gives 1, 23 gives 11.
    return hour % 12 == 0 ? 12 : hour % 12;
}

std::string number(int value, int width, char pad)
{
    // The sign is taken off before padding so it lands in front of the pad: number(-5, 2, '0')
    // gives "-05". A pad of 0 means no padding.
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (pad && digits.size() < std::size_t(width))
        digits.insert(0, std::size_t(width) - digits.size(), pad);
    return value < 0 ? '-' + digits : digits;
}

bool equalIgnoringCase(const std::string& text, std::size_t at, const std::string& word)
{
    // at must not lie past the end of text, or the subtraction wraps; an empty word never matches,
    // so an empty name cannot be read.
    if (word.empty() || text.size() - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    }
    return true;
}

// Reads one text against one pattern, keeping a cursor into the text and the half-read 12-hour
// clock across run() calls, so the expansions of %D and the like continue where the outer pattern
// stopped; run() first, then finish() once.
class Parser {
public:
    Parser(const std::string& text, const TimeNames& names, TimeFields& fields)
        : text_(text), names_(names), fields_(fields)
    {
    }

    bool run(const std::string& pattern)
    {
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const char c = pattern[i];
            // A blank in the pattern matches any run of blanks, none included.
            if (isBlank(c)) {
                skipBlanks();
            } else if (c != '%') {
                if (at_ >= text_.size() || text_[at_] != c)
                    return false;
                ++at_;
            } else {
                // The "-" flag changes nothing on reading: numbers are read with or without their
                // padding.
                if (i + 1 < pattern.size() && pattern[i + 1] == '-')
                    ++i;
                if (++i >= pattern.size() || !conversion(pattern[i]))
                    return false;
            }
        }
        return true;
    }

    bool finish()
    {
        if (pm_)
            fields_.hour = *pm_ ? hour12_ % 12 + 12 : hour12_ % 12;
        else if (hour12_)
            fields_.hour = hour12_ % 12;
        return at_ == text_.size();
    }

private:
    void skipBlanks()
    {
        while (at_ < text_.size() && isBlank(text_[at_]))
            ++at_;
    }

    bool readNumber(int maxDigits, int low, int high, int& value)
    {
        skipBlanks();
        int digits = 0;
        int read = 0;
        // At most maxDigits digits, so "%m%d" reads "0704" as month 7, day 4; the range check
        // comes after, so %m on "13" fails rather than reading 1.
        while (digits < maxDigits && at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            read = read * 10 + (text_[at_++] - '0');
            ++digits;
        }
        if (digits == 0 || read < low || read > high)
            return false;
        value = read;
        return true;
    }

    // The longest name of the list that the text holds at this place.
    bool readName(const std::string* longNames, const std::string* shortNames, int count, int& index)
    {
        // Every long name is tried before any short one, so "March" is not read as "Mar" with "ch"
        // left; within a list the first match wins, and index is 0-based.
        for (const std::string* list : {longNames, shortNames}) {
            for (int i = 0; i < count; ++i) {
                if (equalIgnoringCase(text_, at_, list[i])) {
                    at_ += list[i].size();
                    index = i;
                    return true;
                }
            }
        }
        return false;
    }

    bool conversion(char c)
    {
        int value = 0;
        switch (c) {
        case 'd':
        case 'e': return readNumber(2, 1, 31, fields_.day);
        case 'm': return readNumber(2, 1, 12, fields_.month);
        case 'Y': return readNumber(4, 0, 9999, fields_.year);
        case 'y':
            if (!readNumber(2, 0, 99, value))
                return false;
            // 68 gives 2068, 69 gives 1969.
            fields_.year = value < 69 ? 2000 + value : 1900 + value; // as POSIX reads two digits
            return true;
        case 'H': return readNumber(2, 0, 23, fields_.hour);
        case 'I': return readNumber(2, 1, 12, hour12_);
        case 'M': return readNumber(2, 0, 59, fields_.minute);
        case 'S': return readNumber(2, 0, 60, fields_.second);
        case 'p': {
            if (equalIgnoringCase(text_, at_, names_.am)) {
                at_ += names_.am.size();
                pm_ = false;
                return true;
            }
            if (equalIgnoringCase(text_, at_, names_.pm)) {
                at_ += names_.pm.size();
                pm_ = true;
                return true;
            }
            return false;
        }
        case 'a':
        case 'A': return readName(names_.days, names_.shortDays, 7, fields_.weekday);
        case 'b':
        case 'B':
        case 'h':
            if (!readName(names_.months, names_.shortMonths, 12, value))
                return false;
            fields_.month = value + 1;
            return true;
        case 'n':
        case 't': skipBlanks(); return true;
        case '%':
            if (at_ >= text_.size() || text_[at_] != '%')
                return false;
            ++at_;
            return true;
        default:
            if (const char* expansion = expansionOf(c))
                return run(expansion);
            return false;
        }
    }

    const std::string& text_;
    const TimeNames& names_;
    TimeFields& fields_;
    std::size_t at_ = 0;
    int hour12_ = 0;
    // Empty until a %p is read, so finish() can tell no AM/PM from AM.
    std::optional<bool> pm_;
};

} // namespace

std::string formatTimePattern(const std::string& pattern, const TimeFields& fields, const TimeNames& names)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        const bool unpadded = i + 1 < pattern.size() && pattern[i + 1] == '-';
        if (unpadded)
            ++i;
        // A "%" or "%-" at the end of the pattern makes the result empty, as an unknown conversion
        // does.
        if (++i >= pattern.size())
            return {};
        const char zero = unpadded ? 0 : '0';
        switch (const char c = pattern[i]) {
        case 'd': out += number(fields.day, 2, zero); break;
        // Space padding for %e: day 5 gives " 5", and "%-e" gives "5".
        case 'e': out += number(fields.day, 2, unpadded ? 0 : ' '); break;
        case 'm': out += number(fields.month, 2, zero); break;
        // Width 1 without pad: the year as it is, 2024 or 987.
        case 'Y': out += number(fields.year, 1, 0); break;
        // The last two digits, kept non-negative: 2024 gives 24, year -1 gives 99.
        case 'y': out += number(((fields.year % 100) + 100) % 100, 2, zero); break;
        case 'H': out += number(fields.hour, 2, zero); break;
        case 'I': out += number(twelveHour(fields.hour), 2, zero); break;
        case 'M': out += number(fields.minute, 2, zero); break;
        case 'S': out += number(fields.second, 2, zero); break;
        case 'p': out += fields.hour < 12 ? names.am : names.pm; break;
        case 'a': out += names.shortDays[fields.weekday % 7]; break;
        case 'A': out += names.days[fields.weekday % 7]; break;
        case 'b':
        // Month 1 maps to index 0 and month 12 to 11; month 0 wraps to 11.
        case 'h': out += names.shortMonths[(fields.month + 11) % 12]; break;
        case 'B': out += names.months[(fields.month + 11) % 12]; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '%': out += '%'; break;
        default:
            if (const char* expansion = expansionOf(c)) {
                out += formatTimePattern(expansion, fields, names);
                break;
            }
            return {};
        }
    }
    return out;
}

std::optional<TimeFields> parseTimePattern(const std::string& text, const std::string& pattern,
                                           const TimeNames& names, TimeFields start)
{
    // start is the by-value copy the parser writes into; on any failure it is dropped.
    Parser parser(text, names, start);
    if (!parser.run(pattern) || !parser.finish())
        return std::nullopt;
    return start;
}

std::string patternOfWindowsPicture(const std::string& picture)
{
    std::string pattern;
    // Counts each run of one letter: "dd.MM.yyyy" gives "%d.%m.%Y", "h:mm tt" gives "%-I:%M %p".
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            // Quoted text stands as it is; two quotes are one.
            for (++i; i < picture.size(); ++i) {
                // A quote ends the quoted text unless another quote follows: "'o''clock'" yields
                // o'clock.
                if (picture[i] == '\'' && (i + 1 >= picture.size() || picture[i + 1] != '\'')) {
                    ++i;
                    break;
                }
                if (picture[i] == '\'')
                    ++i;
                // A literal % is doubled so the pattern does not read it as a conversion.
                pattern += picture[i] == '%' ? std::string("%%") : std::string(1, picture[i]);
            }
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        i += run;
        switch (c) {
        case 'd': pattern += run == 1 ? "%-d" : run == 2 ? "%d" : run == 3 ? "%a" : "%A"; break;
        case 'M': pattern += run == 1 ? "%-m" : run == 2 ? "%m" : run == 3 ? "%b" : "%B"; break;
        case 'y': pattern += run == 1 ? "%-y" : run == 2 ? "%y" : "%Y"; break;
        case 'h': pattern += run == 1 ? "%-I" : "%I"; break;
        case 'H': pattern += run == 1 ? "%-H" : "%H"; break;
        case 'm': pattern += run == 1 ? "%-M" : "%M"; break;
        case 's': pattern += run == 1 ? "%-S" : "%S"; break;
        case 't': pattern += "%p"; break; // one letter would be "A" or "P": the whole name is clearer
        case 'g': break;                  // the era: Gregorian dates need none
        case '%': pattern += std::string(2 * run, '%'); break;
        default: pattern += std::string(run, c); break;
        }
    }
    return pattern;
}

} // namespace kelvanor
