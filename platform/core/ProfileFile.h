#pragma once
// An INI file read and written with the semantics of the Windows profile
// functions: case-insensitive sections and keys, first match wins, CR, LF and
// CR LF end lines, a leading UTF-8 byte-order mark counts as nothing, and every
// byte that is not the written value stays as it was. Each write re-reads the
// file under an advisory lock and replaces it as a whole (replaceWholeFile), so
// concurrent writers of different sections never lose each other's changes.

#include <cstdint>
#include <optional>
#include <string>

namespace kelvanor {

class ProfileFile {
public:
    explicit ProfileFile(std::string path);

    const std::string& path() const { return path_; }

    // The value of the key, trimmed and unquoted, at most 2047 bytes;
    // nullopt when the file, the section or the key is missing.
    std::optional<std::string> readString(const std::string& section, const std::string& key) const;
    std::string readString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // Decimal, "$"/"0x" hexadecimal, leading blanks and sign; fallback when empty or no integer.
    std::int32_t readInteger(const std::string& section, const std::string& key, std::int32_t fallback) const;
    bool readBool(const std::string& section, const std::string& key, bool fallback) const;

    // Creates the file, the section or the key as needed; a value that reads as
    // the given one already leaves the file untouched. A value that would lose
    // blanks or quotes at its ends on reading is written inside double quotes.
    // Locks the folder's lock file (folderLockPath), which stays. Throws
    // fileLockedError(path) when another holds the lock past the wait, and
    // profileWriteError(path) when the file system refuses, the user may not
    // write the file, or a text holds a line break; the file is then unchanged.
    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, std::int32_t value);
    void writeBool(const std::string& section, const std::string& key, bool value);

private:
    std::string path_;
};

// The platform's integer syntax as the profile functions read it; a number
// outside 32 bits counts as no integer.
std::optional<std::int32_t> parseProfileInteger(const std::string& text);

} // namespace kelvanor
