// The Windows forms of the system services, against what Windows itself says.

#include "Autostart.h"
#include "DataFolder.h"
#include "Error.h"
#include "LocaleFormats.h"
#include "ProfileFile.h"
#include "SystemInfo.h"
#include "TestFiles.h"
#include "WholeFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <windows.h>

namespace kelvanor::test {
namespace {

// Finding the wine_get_version export in ntdll is taken as running under Wine, where some file
// behaviour differs from Windows and a few tests adjust.
bool runsUnderWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// Gives the folder as local 8-bit bytes with a trailing "/", so a file name can be appended
// directly. The folder is removed when dir goes out of scope.
std::string temporaryFolder(const QTemporaryDir& dir)
{
    return dir.path().toLocal8Bit().toStdString() + "/";
}

TEST(WindowsSystem, UserAndFoldersAreWindowsOwn)
{
    // Windows sets USERNAME for the logged-on user; the test stops here rather than compare
    // against null.
    const char* user = std::getenv("USERNAME");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(currentUserName(), user);

    const std::string folder = programFolder();
    // programFolder must end in "/", hold no backslash, and be the folder of this test executable
    // itself.
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder.find('\\'), std::string::npos) << folder;
    EXPECT_TRUE(std::filesystem::exists(folder + "windows_services_test.exe")) << folder;

    // APPDATA is the roaming profile folder. Its backslashes are turned into "/" because
    // userConfigHome is expected in that form.
    std::string roaming = std::getenv("APPDATA");
    std::replace(roaming.begin(), roaming.end(), '\\', '/');
    EXPECT_EQ(userConfigHome(), roaming);
    // What the program renders stays on this machine.
    EXPECT_EQ(programDataFolder().string(), std::string(std::getenv("LOCALAPPDATA")) + "\\kelvanor");
}

// Reads the current user's Run value "Kelvanor" as a string. RRF_RT_REG_SZ restricts the accepted
// type, so a missing value, another type, or one too long for 1024 bytes gives nullopt.
std::optional<std::string> runValue()
{
    char value[1024];
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Kelvanor",
                     RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::string(value);
}

TEST(WindowsAutostart, OnWritesTheRunValueAndOffRemovesIt)
{
    // Switching autostart off first means a value left from an earlier test run cannot satisfy the
    // checks below.
    disableAutostart({});
    enableAutostart({}, "C:/Programme/Kelvanor/kelvanor.exe");
    // The stored command line is the path with backslashes, in double quotes, so a path with
    // spaces like the next one stays one argument.
    EXPECT_EQ(runValue(), "\"C:\\Programme\\Kelvanor\\kelvanor.exe\"");
    enableAutostart({}, "D:/Mein Ordner/kelvanor.exe"); // again: replaced
    EXPECT_EQ(runValue(), "\"D:\\Mein Ordner\\kelvanor.exe\"");
    disableAutostart({});
    EXPECT_EQ(runValue(), std::nullopt);
    EXPECT_NO_THROW(disableAutostart({})) << "off twice is no error";
    EXPECT_EQ(autostartEntryPath({}), "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Kelvanor");
}

// The user's formats give the texts that Windows' own date and time functions give.
TEST(WindowsLocale, UserFormatsMatchWindowsOwnFormatting)
{
    // Each moment is rendered by GetDateFormatA and GetTimeFormatA for the user's default locale.
    // Ours must produce the same text and also parse that text back to the same date and time.
    const LocaleFormats user = LocaleFormats::fromEnvironment();
    const QDateTime moments[] = {
        {QDate(2024, 12, 14), QTime(8, 5, 3)},  {QDate(2000, 1, 1), QTime(0, 0, 0)},
        {QDate(1999, 7, 4), QTime(12, 0, 59)},  {QDate(2024, 2, 29), QTime(20, 15, 9)},
        {QDate(2100, 10, 31), QTime(23, 59, 59)},
    };
    for (const QDateTime& moment : moments) {
        SYSTEMTIME time{};
        time.wYear = WORD(moment.date().year());
        time.wMonth = WORD(moment.date().month());
        time.wDay = WORD(moment.date().day());
        // Qt numbers Monday to Sunday as 1 to 7, SYSTEMTIME Sunday to Saturday as 0 to 6; % 7
        // turns Sunday's 7 into 0 and leaves Monday at 1.
        time.wDayOfWeek = WORD(moment.date().dayOfWeek() % 7);
        time.wHour = WORD(moment.time().hour());
        time.wMinute = WORD(moment.time().minute());
        time.wSecond = WORD(moment.time().second());
        char date[128], clock[128];
        // Both calls return the characters written including the terminating null, so 0 means
        // failure and ends the test.
        ASSERT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, sizeof date), 0);
        ASSERT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, clock, sizeof clock), 0);
        EXPECT_EQ(user.formatDate(moment.date()), date);
        EXPECT_EQ(user.formatTime(moment.time()), clock);
        EXPECT_EQ(user.parseDate(date), moment.date()) << date;
        EXPECT_EQ(user.parseTime(clock), moment.time()) << clock;
    }
}

// The profile rules, read by our class and by Windows' own functions (Wine's
// here) from the same file.
TEST(WindowsProfile, ReadsAsGetPrivateProfileString)
{
    // Each case gives a whole file and one lookup. The cases cover case differences, repeated keys
    // and sections, spaces, quotes, empty values, lines without "=", comments, LF-only line ends,
    // lookups that find nothing, and keys before the first section.
    struct Case {
        const char* file;
        const char* section;
        const char* key;
    };
    const Case cases[] = {
        {"[u]\r\nk=v\r\n", "u", "k"},
        {"[U]\r\nK=v\r\n", "u", "k"},
        {"[u]\r\nk=first\r\nk=second\r\n", "u", "k"},
        {"[u]\r\nk=1\r\n[u]\r\nk=2\r\n", "u", "k"},
        {"[u]\r\n  k  =  inner  spaces  \r\n", "u", "k"},
        {"[ u ]\r\nk=v\r\n", "u", "k"},
        {"[u]\r\nk=\"quoted \"\r\n", "u", "k"},
        {"[u]\r\nk='single'\r\n", "u", "k"},
        {"[u]\r\nk=\"unmatched\r\n", "u", "k"},
        {"[u]\r\nk=\r\n", "u", "k"},
        {"[u]\r\nno equals sign\r\nk=v\r\n", "u", "k"},
        {"[u]\r\n;k=comment\r\n", "u", "k"},
        {"[u]\nk=lf only\n", "u", "k"},
        {"[u]\r\nk=v\r\n", "u", "missing"},
        {"[u]\r\nk=v\r\n", "missing", "k"},
        {"[other]\r\nk=x\r\n[u]\r\nk=y\r\n", "u", "k"},
        {"k=before any section\r\n[u]\r\n", "u", "k"},
    };
    const QTemporaryDir dir;
    const std::string path = temporaryFolder(dir) + "profile.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Every case overwrites the same path, so both readers see only this case's text.
        writeFile(path, c.file);
        char windows[4096];
        // Passed as the default, this text comes back from Windows when nothing is found. Mapping
        // our empty optional to the same text lets one comparison cover both found and missing
        // keys.
        const std::string missing = "\x01missing";
        // The returned count is ignored; only the text in the buffer is compared.
        GetPrivateProfileStringA(c.section, c.key, missing.c_str(), windows, sizeof windows, path.c_str());
        const std::optional<std::string> ours = ProfileFile(path).readString(c.section, c.key);
        EXPECT_EQ(ours.value_or(missing), std::string(windows));
    }
}

// Writes by our class and by WritePrivateProfileString leave the same bytes.
TEST(WindowsProfile, WritesAsWritePrivateProfileString)
{
    struct Case {
        const char* file; // nullptr: no file yet
        const char* section;
        const char* key;
        const char* value;
        // Wine writes the whole file anew and drops blank lines; Windows keeps
        // every other line as it was, and so do we.
        bool wineDropsBlankLines = false;
    };
    // The cases create a new file, replace a value, match section and key regardless of case, add
    // a key to a section followed by a blank line and another section, add a missing section, and
    // write an empty value.
    const Case cases[] = {
        {nullptr, "u", "k", "v"},
        {"[u]\r\nk=old\r\n", "u", "k", "new"},
        {"[U]\r\nK=old\r\n", "u", "k", "new"},
        {"[u]\r\na=1\r\n\r\n[w]\r\nb=2\r\n", "u", "k", "v", true},
        {"[w]\r\nb=2\r\n", "u", "k", "v"},
        {"[u]\r\nk=1\r\n", "u", "k", ""},
    };
    const QTemporaryDir dir;
    const std::string ours = temporaryFolder(dir) + "ours.ini";
    const std::string windows = temporaryFolder(dir) + "windows.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file ? c.file : "(none)") + " <- " + c.key + "=" + c.value);
        // Both files are removed each time, so the nullptr case really starts without a file and
        // no case sees the previous one's result.
        std::filesystem::remove(ours);
        std::filesystem::remove(windows);
        if (c.file) {
            writeFile(ours, c.file);
            writeFile(windows, c.file);
        }
        ProfileFile(ours).writeString(c.section, c.key, c.value);
        // The same change goes into the Windows copy. The final comparison demands identical
        // bytes, line ends included.
        ASSERT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, windows.c_str()));
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, windows.c_str()); // flushes Windows' cache
        std::string written = readFile(ours);
        // For the marked case under Wine, each "\r\n\r\n" in our file is cut to one "\r\n" before
        // comparing, so "...\r\n\r\n[w]" becomes "...\r\n[w]".
        if (c.wineDropsBlankLines && runsUnderWine()) {
            for (std::size_t blank; (blank = written.find("\r\n\r\n")) != std::string::npos;)
                written.erase(blank, 2);
        }
        EXPECT_EQ(written, readFile(windows));
    }
}

// A reader that shares the file (a picture viewer, the preview) does not stop its replacement.
TEST(WindowsFiles, AFileHeldOpenIsReplaced)
{
    const QTemporaryDir dir;
    const std::string path = temporaryFolder(dir) + "kelvanor.bmp";
    writeFile(path, "old");
    // The reader shares read, write and delete access, as a viewer would, which is what allows the
    // file to be renamed over while it stays open.
    const HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // replaceWholeFile reports the outcome as a bool. The handle is closed before any check, so a
    // failed assertion leaves no open handle behind.
    const bool replaced = replaceWholeFile(path, "new");
    CloseHandle(reader);
    // Only a failure under Wine is skipped; on Windows a false result fails the test.
    if (!replaced && runsUnderWine())
        GTEST_SKIP() << "Wine renames no file over one held open; Windows 10 does, in the POSIX way";
    EXPECT_TRUE(replaced);
    EXPECT_EQ(readFile(path), "new");
}

TEST(WindowsFiles, AReadOnlyFileIsRefusedAndNothingIsLeft)
{
    const QTemporaryDir dir;
    const std::string path = temporaryFolder(dir) + "Kelvanor.ini";
    writeFile(path, "old");
    // The read-only attribute must make replacement fail. It is cleared before the reads below, so
    // the second attempt can succeed and the folder can be removed.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(replaceWholeFile(path, "new"));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_TRUE(replaceWholeFile(path, "new"));
    EXPECT_EQ(readFile(path), "new");
    // After both attempts the folder must hold exactly one entry, the file itself, so neither the
    // refused nor the successful replacement leaves its temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1)
        << "a temporary file was left";
}

// The settings file and the log share a lock file that the user has no use for.
TEST(WindowsFiles, TheLockFileIsHidden)
{
    const QTemporaryDir dir;
    // One write through ProfileFile is enough to create ".kelvanor.lock" beside the settings file.
    // The test requires that file to exist and to carry the hidden attribute.
    ProfileFile(temporaryFolder(dir) + "Kelvanor.ini").writeString("u", "k", "v");
    const DWORD attributes = GetFileAttributesA((temporaryFolder(dir) + ".kelvanor.lock").c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
}

// Paths are bytes in the ANSI code page, messages are UTF-8 from end to end:
// a message about a folder named with umlauts shows them, with "\".
TEST(WindowsMessages, UmlautPathsAreShownWithWindowsSeparators)
{
    const QTemporaryDir dir;
    // toLocal8Bit and back must give the same name, or the ANSI code page cannot hold these
    // letters, no byte path could name the folder, and the test is skipped.
    const QString folder = dir.path() + QStringLiteral("/Bilder-Wechsler äßÖ/");
    const QByteArray ansi = folder.toLocal8Bit();
    if (QString::fromLocal8Bit(ansi) != folder)
        GTEST_SKIP() << "the ANSI code page has no umlauts";
    const std::string path = ansi.toStdString() + "Kelvanor.ini";
    // The expected text uses backslashes, as QDir::toNativeSeparators gives on Windows, while path
    // itself uses "/".
    const std::string shown = QDir::toNativeSeparators(folder).toStdString() + "Kelvanor.ini";
    struct Case {
        Error error;
        std::string message;
    };
    const Case cases[] = {
        {fileOpenError(path), "Datei " + shown + " kann nicht geöffnet werden"},
        {fileCreateError(path), "Datei " + shown + " kann nicht erstellt werden"},
        {fileLockedError(path), "Datei " + shown + " ist gerade von einem anderen Programm gesperrt"},
        {folderCreateError(ansi.toStdString()),
         "Ordner " + QDir::toNativeSeparators(folder).toStdString() + " kann nicht erstellt werden"},
    };
    // Each message must show the ANSI path bytes as UTF-8 text with native separators.
    for (const Case& c : cases)
        EXPECT_EQ(c.error.what(), c.message);

    // And the message of a real refusal: a settings file that may not be written.
    ASSERT_TRUE(CreateDirectoryA(ansi.constData(), nullptr));
    writeFile(path, "[u]\r\nk=1\r\n");
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    // If writeString throws no Error, message stays empty and the comparison fails. The attribute
    // is reset first either way, so the folder can be removed.
    std::string message;
    try {
        ProfileFile(path).writeString("u", "k", "2");
    } catch (const Error& e) {
        message = e.what();
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(message, "nach " + shown + " kann nicht geschrieben werden");
}

} // namespace
} // namespace kelvanor::test
