#include "ProfileFile.h"

#include "Error.h"
#include "WholeFile.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kelvanor {

namespace {

constexpr std::size_t maxValueLength = 2047;
constexpr std::string_view lineEnd = "\r\n";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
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

// One line of the text: content is [begin, contentEnd), its line end ("\n" or
// "\r\n", none on an unterminated last line) runs up to next.
struct Line {
    std::size_t begin;
    std::size_t contentEnd;
    std::size_t next;
};

Line lineAt(std::string_view text, std::size_t begin)
{
    const std::size_t newline = text.find('\n', begin);
    if (newline == std::string_view::npos)
        return {begin, text.size(), text.size()};
    const std::size_t contentEnd = newline > begin && text[newline - 1] == '\r' ? newline - 1 : newline;
    return {begin, contentEnd, newline + 1};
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
    for (std::size_t pos = 0; pos < text.size();) {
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

// The text with the key set to value, every other byte kept.
std::string withValue(std::string text, const std::string& section, const std::string& key, const std::string& value)
{
    const Location at = locate(text, section, key);
    if (at.keyFound) {
        text.replace(at.valueBegin, at.valueEnd - at.valueBegin, value);
        return text;
    }
    std::string lines;
    if (!at.sectionFound)
        lines.append("[").append(section).append("]").append(lineEnd);
    lines.append(key).append("=").append(value).append(lineEnd);
    const std::size_t insertAt = at.sectionFound ? at.insertAt : text.size();
    if (insertAt > 0 && text[insertAt - 1] != '\n')
        lines.insert(0, lineEnd); // the unterminated last line must end before a new one
    text.insert(insertAt, lines);
    return text;
}

bool hasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// An exclusive advisory lock on a file that is never removed; the settings
// file itself cannot carry it, as every write replaces that file.
class FileLock {
public:
    explicit FileLock(const std::string& path)
    {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ >= 0)
            ::fchmod(fd_, 0644); // other users must be able to lock it too, whatever our umask
        else if (errno == EEXIST)
            fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
            }
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// A settings file that is a symbolic link stays one: its target is replaced.
std::string fileToReplace(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

} // namespace

ProfileFile::ProfileFile(std::string path)
    : path_(std::move(path))
{
}

std::optional<std::string> ProfileFile::readString(const std::string& section, const std::string& key) const
{
    std::string text;
    if (readWholeFile(path_, text) != 0)
        return std::nullopt; // an unreadable file reads like a missing one
    const Location at = locate(text, section, key);
    if (!at.keyFound)
        return std::nullopt;
    const std::string_view value =
        unquoted(trimmed(std::string_view(text).substr(at.valueBegin, at.valueEnd - at.valueBegin)));
    return std::string(value.substr(0, maxValueLength));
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
    const FileLock lock(path_ + ".lock");
    if (!lock.locked())
        throw profileWriteError(path_);
    const std::string target = fileToReplace(path_);
    std::string text;
    const int readError = readWholeFile(target, text);
    if (readError != 0 && readError != ENOENT)
        throw profileWriteError(path_); // writing now would drop the sections we could not read
    std::string changed = withValue(text, section, key, value);
    if (readError == 0 && changed == text)
        return;
    if (!replaceWholeFile(target, changed))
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
