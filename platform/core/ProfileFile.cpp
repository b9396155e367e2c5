#include "ProfileFile.h"

#include "Error.h"
#include "WholeFile.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

namespace kelvanor {

namespace {

constexpr std::size_t maxValueLength = 2047;
constexpr std::string_view lineEnd = "\r\n";
// An editor's UTF-8 byte-order mark counts as nothing; it stays in the file.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view trimmedLeft(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view trimmed(std::string_view text)
{
    text = trimmedLeft(text);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

// One line of the text: content is [begin, contentEnd), its line end (CR, LF
// or CR LF, none on an unterminated last line) runs up to next.
struct Line {
    std::size_t begin;
    std::size_t contentEnd;
    std::size_t next;
};

Line lineAt(std::string_view text, std::size_t begin)
{
    const std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos)
        return {begin, text.size(), text.size()};
    const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    return {begin, end, end + (crLf ? 2 : 1)};
}

std::size_t bodyStart(std::string_view text)
{
    return text.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
}

// "[name]" with blanks allowed around the name and before "["; the last "]" closes it.
std::optional<std::string_view> sectionName(std::string_view content)
{
    content = trimmedLeft(content);
    if (content.empty() || content.front() != '[')
        return std::nullopt;
    const std::size_t close = content.rfind(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trimmed(content.substr(1, close - 1));
}

// Position of the "=" of a key line; comments and lines without "=" are no key lines.
std::optional<std::size_t> keyLineEquals(std::string_view content)
{
    const std::string_view rest = trimmedLeft(content);
    if (!rest.empty() && rest.front() == ';')
        return std::nullopt;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return equals;
}

// Where a key of a section lies in the text, or where it would go.
struct Location {
    bool sectionFound = false;
    std::size_t insertAt = 0; // after the section's last key line, else after its header
    bool keyFound = false;
    std::size_t valueBegin = 0; // just after the key line's "="
    std::size_t valueEnd = 0;   // the end of the key line's content
};

Location locate(std::string_view text, std::string_view section, std::string_view key)
{
    Location found;
    bool inSection = false;
    for (std::size_t pos = bodyStart(text); pos < text.size();) {
        const Line line = lineAt(text, pos);
        pos = line.next;
        const std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
        if (const auto name = sectionName(content)) {
            if (found.sectionFound)
                break; // later sections of the same name are never used
            inSection = equalsIgnoringCase(*name, section);
            if (inSection) {
                found.sectionFound = true;
                found.insertAt = line.next;
            }
            continue;
        }
        if (!inSection)
            continue;
        const auto equals = keyLineEquals(content);
        if (!equals)
            continue;
        if (equalsIgnoringCase(trimmed(content.substr(0, *equals)), key)) {
            found.keyFound = true;
            found.valueBegin = line.begin + *equals + 1;
            found.valueEnd = line.contentEnd;
            return found;
        }
        found.insertAt = line.next;
    }
    return found;
}

std::string_view unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The value of a key line as reading gives it, before the length limit.
std::string_view valueAsRead(std::string_view text, const Location& at)
{
    return unquoted(trimmed(text.substr(at.valueBegin, at.valueEnd - at.valueBegin)));
}

// Blanks at either end, or a pair of quotes around it, would be lost on
// reading; inside double quotes they survive.
std::string asWritten(const std::string& value)
{
    if (!value.empty() && (isBlank(value.front()) || isBlank(value.back()) || unquoted(value).size() != value.size()))
        return '"' + value + '"';
    return value;
}

// The text with the key set to value, every other byte kept.
std::string withValue(std::string text, const std::string& section, const std::string& key, const std::string& value)
{
    const Location at = locate(text, section, key);
    if (at.keyFound) {
        if (valueAsRead(text, at) != value)
            text.replace(at.valueBegin, at.valueEnd - at.valueBegin, asWritten(value));
        return text;
    }
    std::string lines;
    if (!at.sectionFound)
        lines.append("[").append(section).append("]").append(lineEnd);
    lines.append(key).append("=").append(asWritten(value)).append(lineEnd);
    const std::size_t insertAt = at.sectionFound ? at.insertAt : text.size();
    if (insertAt > bodyStart(text) && text[insertAt - 1] != '\n' && text[insertAt - 1] != '\r')
        lines.insert(0, lineEnd); // the unterminated last line must end before a new one
    text.insert(insertAt, lines);
    return text;
}

bool hasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

ProfileFile::ProfileFile(std::string path)
    : path_(std::move(path))
{
}

std::optional<std::string> ProfileFile::readString(const std::string& section, const std::string& key) const
{
    std::string text;
    {
        // A writer that cannot replace the file writes into it: never read half of
        // that. A lock that another holds too long is not waited for: then read.
        const FileLock lock(folderLockPath(path_), FileLock::SharedIfPresent);
        if (readWholeFile(path_, text) != 0)
            return std::nullopt; // an unreadable file reads like a missing one
    }
    const Location at = locate(text, section, key);
    if (!at.keyFound)
        return std::nullopt;
    return std::string(valueAsRead(text, at).substr(0, maxValueLength));
}

std::string ProfileFile::readString(const std::string& section, const std::string& key, const std::string& fallback) const
{
    return readString(section, key).value_or(fallback);
}

std::int32_t ProfileFile::readInteger(const std::string& section, const std::string& key, std::int32_t fallback) const
{
    const auto text = readString(section, key);
    if (!text)
        return fallback;
    return parseProfileInteger(*text).value_or(fallback);
}

bool ProfileFile::readBool(const std::string& section, const std::string& key, bool fallback) const
{
    const auto text = readString(section, key);
    if (!text)
        return fallback;
    const auto value = parseProfileInteger(*text);
    return value ? *value != 0 : fallback;
}

void ProfileFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    // A line break would end the line early and plant other lines in the file.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        throw profileWriteError(path_);
    const FileLock lock(folderLockPath(path_));
    lock.require(path_, profileWriteError(path_));
    std::string text;
    const int readError = readWholeFile(path_, text);
    if (readError != 0 && readError != ENOENT)
        throw profileWriteError(path_); // writing now would drop the sections we could not read
    std::string changed = withValue(text, section, key, value);
    if (readError == 0 && changed == text)
        return;
    if (!replaceWholeFile(path_, changed))
        throw profileWriteError(path_);
}

void ProfileFile::writeInteger(const std::string& section, const std::string& key, std::int32_t value)
{
    writeString(section, key, std::to_string(value));
}

void ProfileFile::writeBool(const std::string& section, const std::string& key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

std::optional<std::int32_t> parseProfileInteger(const std::string& text)
{
    std::string_view rest(text);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    const bool negative = !rest.empty() && rest.front() == '-';
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+'))
        rest.remove_prefix(1);
    int base = 10;
    if (rest.starts_with('$')) {
        base = 16;
        rest.remove_prefix(1);
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        rest.remove_prefix(2);
    }
    // Unsigned, so that from_chars takes no second sign.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base);
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    // A number outside 32 bits is no integer here, so the caller's default holds.
    const std::uint64_t limit = negative ? std::uint64_t(INT32_MAX) + 1 : std::uint64_t(INT32_MAX);
    if (magnitude > limit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude));
}

} // namespace kelvanor
