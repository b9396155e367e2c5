/*
 * Registers the program to start at logon by writing its quoted path as a string value under the
 * current user's Run key, and removes that value again. Both functions throw the program's Error,
 * naming the entry by its registry path as if it were a file.
 */
#include "Autostart.h"

#include "Error.h"

#include <algorithm>
#include <windows.h>

namespace kelvanor {

namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kValueName = "Kelvanor";

} // namespace

// On Windows the entry is the user's "Run" registry value; there is no file.
std::string autostartEntryPath(const std::string&)
{
    // The argument is not used: the text names the registry value, so that messages can show it
    // the way they show a file path.
    return std::string("HKEY_CURRENT_USER\\") + kRunKey + "\\" + kValueName;
}

std::string autostartEntry(const std::string& program)
{
    std::string path = program;
    std::replace(path.begin(), path.end(), '/', '\\');
    // The quotes keep a path with spaces one command, e.g. C:/Program Files/k.exe becomes
    // "C:\Program Files\k.exe".
    return '"' + path + '"';
}

void enableAutostart(const std::string& configHome, const std::string& program)
{
    const std::string value = autostartEntry(program);
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        // The size counts the terminating null, which belongs to REG_SZ data.
        status = RegSetValueExA(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS)
        throw Error("Der Eintrag " + autostartEntryPath(configHome) + " kann nicht geschrieben werden");
}

void disableAutostart(const std::string& configHome)
{
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key);
    if (status == ERROR_SUCCESS) {
        status = RegDeleteValueA(key, kValueName);
        RegCloseKey(key);
    }
    // A value or key that is already gone counts as disabled, so disabling twice does not throw.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        throw Error("Der Eintrag " + autostartEntryPath(configHome) + " kann nicht gelöscht werden");
}

} // namespace kelvanor
