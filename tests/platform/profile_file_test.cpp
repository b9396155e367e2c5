/*
 * Checks ProfileFile, which reads and writes values by section and key in an INI-style settings
 * file, and parseProfileInteger. The reading tests fix the matching rules: names in any case, the
 * first section and key of a name, trimming, quotes, a 2047-character limit, every line end and a
 * leading byte-order mark. The writing tests require that only the value's bytes change, that a
 * refused or failing write throws Error and leaves the file as it was, and that modes, owners,
 * links and a folder lock are respected; several run as other users under root or in forked
 * children. The last test has two processes save concurrently.
 */
#include "Error.h"
#include "ProfileFile.h"
#include "TestFiles.h"
#include "TestProcesses.h"
#include "WholeFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#ifndef _WIN32
#include <csignal>
#endif
#include <filesystem>
#include <fstream>
#include <functional>
#ifndef _WIN32
#include <grp.h>
#endif
#include <sstream>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif

using namespace kelvanor;
using namespace std::string_literals;

namespace {

using test::asUser;
using test::readFile;
using test::writeFile;

// Each test gets its own temporary folder, holding Kelvanor.ini and whatever else the test makes.
class ProfileFileTest : public ::testing::Test {
protected:
    std::string pathOf(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }
    std::string iniPath() const { return pathOf("Kelvanor.ini"); }

    QTemporaryDir dir_;
};

// Every reading rule in one file: LF and CR LF lines, comments, a section
// twice, keys in other cases, quotes, integers, and binary garbage.
const std::string readingFixture = "; [Alice] in a comment is no section\r\n"
                                   "Before=no section yet\r\n"
                                   "[Alice]\r\n"
                                   "Name=first\r\n"
                                   "NAME=second\n"
                                   "  Spaced Key \t =   inner  spaces kept  \r\n"
                                   "DoubleQuoted=\"quoted value\"\r\n"
                                   "SingleQuoted= 'single' \r\n"
                                   "QuotedEmpty=\"\"\r\n"
                                   "Mismatched=\"open'\r\n"
                                   "OnlyOpening=\"abc\r\n"
                                   "OneQuote=\"\r\n"
                                   "Empty=\r\n"
                                   "Blank =   \r\n"
                                   "NoEquals\r\n"
                                   ";Commented=1\r\n"
                                   "  ; IndentedComment=1\r\n"
                                   "Equals=a=b = c\r\n"
                                   "Hex=0x1E\r\n"
                                   "Dollar= $1e\r\n"
                                   "Negative= -42\r\n"
                                   "Yes=yes\r\n"
                                   "Two=2\r\n"
                                   "Zero=0\r\n"
                                   "TooLarge=2147483648\r\n"
                                   "Long=" + std::string(5000, 'x') + "\r\n"
                                   "QuotedLong=\"" + std::string(3000, 'q') + "\"\r\n"
                                   "\r\n"
                                   "  [  alice  ]  \r\n"
                                   "Name=from the second section\r\n"
                                   "OnlySecond=never read\r\n"
                                   "[Bob]\n"
                                   "\xff\xfe\x00\x01 garbage \x80[\x7f\n"s
                                   "Key=after garbage\n"
                                   "Last=no line end";

struct ReadCase {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST_F(ProfileFileTest, ReadsByTheProfileRules)
{
    writeFile(iniPath(), readingFixture);
    const ProfileFile file(iniPath());
    // First occurrences win: Name gives first, not the NAME line, and the second [alice] section
    // is never read. Section and key names match in any case and with surrounding blanks removed,
    // inner blanks of a value stay, a value is unquoted only when the same quote closes it, and
    // values of 5000 and 3000 characters come back cut to 2047. A key before the first section is
    // unreachable even with an empty section name, and the garbage line does not stop the keys
    // after it.
    const ReadCase cases[] = {
        {"Alice", "Name", "first"},
        {"ALICE", "name", "first"},
        {"alice", "spaced key", "inner  spaces kept"},
        {"Alice", "DoubleQuoted", "quoted value"},
        {"Alice", "SingleQuoted", "single"},
        {"Alice", "QuotedEmpty", ""},
        {"Alice", "Mismatched", "\"open'"},
        {"Alice", "OnlyOpening", "\"abc"},
        {"Alice", "OneQuote", "\""},
        {"Alice", "Empty", ""},
        {"Alice", "Blank", ""},
        {"Alice", "NoEquals", std::nullopt},
        {"Alice", "Commented", std::nullopt},
        {"Alice", "; IndentedComment", std::nullopt},
        {"Alice", "Equals", "a=b = c"},
        {"Alice", "Long", std::string(2047, 'x')},
        {"Alice", "QuotedLong", std::string(2047, 'q')},
        {"Alice", "OnlySecond", std::nullopt},
        {"Alice", "Missing", std::nullopt},
        {"Alice", "Before", std::nullopt},
        {"", "Before", std::nullopt},
        {"Bob", "Key", "after garbage"},
        {"bob", "LAST", "no line end"},
        {"Carol", "Name", std::nullopt},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(file.readString(c.section, c.key), c.expected) << "[" << c.section << "] " << c.key;
    // The fallback stands in only for a missing key; a key with an empty value gives empty text.
    EXPECT_EQ(file.readString("Alice", "Missing", "fallback"), "fallback");
    EXPECT_EQ(file.readString("Alice", "Empty", "fallback"), "");
}

TEST_F(ProfileFileTest, ReadsEveryLineEndAndSkipsAByteOrderMark)
{
    // The first section's lines end in CR alone, the second's in CR LF.
    const std::string mixed = "[anna]\rWechselzeit=30\r[bernd]\r\nWechselzeit=2\r\n";
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string content;
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    };
    // Lines may end in CR, LF, CR LF or LF CR within one file, and the last line may have no end
    // at all.
    const Case cases[] = {
        {mixed, "anna", "Wechselzeit", "30"},
        {mixed, "bernd", "Wechselzeit", "2"},
        {"[a]\rk=1\r\n\rj=2", "a", "j", "2"},
        {"[a]\rk=1\r", "a", "k", "1"},
        {"[a]\n\rk=1\n\r", "a", "k", "1"},
        {bom + "[anna]\r\nWechselzeit=30\r\n", "anna", "Wechselzeit", "30"},
        {bom + "Wechselzeit=30\r\n", "", "Wechselzeit", std::nullopt},
        {"[a]\r\n" + bom + "k=1\r\n", "a", "k", std::nullopt}, // only a leading mark is nothing
    };
    for (const Case& c : cases) {
        writeFile(iniPath(), c.content);
        EXPECT_EQ(ProfileFile(iniPath()).readString(c.section, c.key), c.expected)
            << "[" << c.section << "] " << c.key << " in " << testing::PrintToString(c.content);
    }
}

TEST_F(ProfileFileTest, ReadsIntegersAndBooleansWithTheirFallbacks)
{
    writeFile(iniPath(), readingFixture);
    const ProfileFile file(iniPath());
    // Hex with 0x or $ and a sign are accepted, so 0x1E and $1e both give 30; a value past 32
    // bits, an empty value and a missing key give the fallback 7.
    EXPECT_EQ(file.readInteger("Alice", "Hex", 7), 30);
    EXPECT_EQ(file.readInteger("Alice", "Dollar", 7), 30);
    EXPECT_EQ(file.readInteger("Alice", "Negative", 7), -42);
    EXPECT_EQ(file.readInteger("Alice", "TooLarge", 7), 7);
    EXPECT_EQ(file.readInteger("Alice", "Empty", 7), 7);
    EXPECT_EQ(file.readInteger("Alice", "Missing", 7), 7);

    struct BoolCase {
        const char* key;
        bool fallback;
        bool expected;
    };
    // A boolean is read as an integer: any nonzero value, -42 included, is true and 0 is false;
    // text such as yes, an empty value and a missing key give the fallback.
    const BoolCase cases[] = {
        {"Yes", true, true},    {"Yes", false, false}, {"Two", false, true},    {"Zero", true, false},
        {"Negative", false, true}, {"Empty", true, true}, {"Missing", true, true}, {"Missing", false, false},
    };
    for (const BoolCase& c : cases)
        EXPECT_EQ(file.readBool("Alice", c.key, c.fallback), c.expected) << c.key << " fallback " << c.fallback;
}

TEST(ParseProfileInteger, AcceptsThePlatformSyntaxWithin32Bits)
{
    // Leading blanks and one sign before the digits or their hex prefix are allowed, trailing
    // blanks and any other text are not; the range is that of a signed 32-bit value after the sign
    // is applied, so -$80000000 is INT32_MIN while $80000000 and 0xFFFFFFFF are refused.
    const std::pair<std::string, std::optional<std::int32_t>> cases[] = {
        {"0", 0},
        {"30", 30},
        {"  12", 12},
        {"\t5", 5},
        {"-42", -42},
        {"+7", 7},
        {"007", 7},
        {"0x1E", 30},
        {"0X1e", 30},
        {"$1e", 30},
        {"-$10", -16},
        {"-0x10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-$80000000", INT32_MIN},
        {"$7FFFFFFF", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$80000000", std::nullopt},
        {"0xFFFFFFFF", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"yes", std::nullopt},
        {"12abc", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"-", std::nullopt},
        {"--5", std::nullopt},
        {"+-5", std::nullopt},
        {"0x-5", std::nullopt},
        {"$+5", std::nullopt},
        {"x1E", std::nullopt},
        {"- 5", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseProfileInteger(text), expected) << "'" << text << "'";
}

TEST_F(ProfileFileTest, ReadingAMissingOrUnreadableFileGivesNothingAndCreatesNothing)
{
    // Reading a missing file gives the fallbacks and leaves the folder empty.
    const ProfileFile missing(iniPath());
    EXPECT_EQ(missing.readString("Alice", "Name"), std::nullopt);
    EXPECT_EQ(missing.readInteger("Alice", "Position", 3), 3);
    EXPECT_TRUE(missing.readBool("Alice", "Inclusive", true));
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path().toStdString()));

    // A folder in the file's place reads as no value.
    std::filesystem::create_directory(pathOf("folder.ini"));
    EXPECT_EQ(ProfileFile(pathOf("folder.ini")).readString("Alice", "Name"), std::nullopt);
}

struct WriteCase {
    const char* name;
    std::optional<std::string> before; // nullopt: no file
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST_F(ProfileFileTest, WritesOnlyTheValueAndKeepsEveryOtherByte)
{
    const std::string garbage = "\xff\x00[\x01\x80 ;\x7f\n"s;
    // New lines are written with CR LF in every row, whatever the file uses; a replaced value
    // keeps the key's spelling, the blanks before = and the line's own end but loses the blanks
    // after =. A new key goes after the last key line of the first matching section, before blank
    // and comment lines, and a last line without an end first gets CR LF. A value that reads back
    // the same keeps its bytes; a value is quoted when blanks at either end or quotes at both ends
    // would be lost on reading, and a lone quote stays bare.
    const WriteCase cases[] = {
        {"missing file is created", std::nullopt, "Alice", "Name", "v", "[Alice]\r\nName=v\r\n"},
        {"empty file", "", "Alice", "Name", "v", "[Alice]\r\nName=v\r\n"},
        {"replace keeps spelling and LF", "; c\n[alice]\nPOSITION = 5 \nNext=1\n", "Alice", "Position", "7",
         "; c\n[alice]\nPOSITION =7\nNext=1\n"},
        {"replace a quoted value", "[a]\r\nk=\"x\"\r\n", "a", "k", "y", "[a]\r\nk=y\r\n"},
        {"replace on a last line without line end", "[a]\r\nk=1", "a", "k", "22", "[a]\r\nk=22"},
        {"first key of a name wins", "[a]\nk=1\nK=2\n", "a", "k", "3", "[a]\nk=3\nK=2\n"},
        {"first section of a name wins", "[a]\nk=1\n[ A ]\nk=2\nj=4\n", "A", "k", "3",
         "[a]\nk=3\n[ A ]\nk=2\nj=4\n"},
        {"new key goes into the first section", "[a]\nk=1\n[A]\nj=4\n", "a", "j", "5",
         "[a]\nk=1\nj=5\r\n[A]\nj=4\n"},
        {"new key after the last key line, before blanks and comments",
         "[a]\r\nk=1\r\n\r\n; comment\r\n[b]\r\nk=2\r\n", "a", "new", "v",
         "[a]\r\nk=1\r\nnew=v\r\n\r\n; comment\r\n[b]\r\nk=2\r\n"},
        {"new key in a section without keys", "[a]\n; c\n[b]\n", "a", "new", "v", "[a]\nnew=v\r\n; c\n[b]\n"},
        {"a line without = is no key", "[a]\nk\n", "a", "k", "1", "[a]\nk=1\r\nk\n"},
        {"a comment is no key", "[a]\n;k=1\n", "a", "k", "2", "[a]\nk=2\r\n;k=1\n"},
        {"new key after an unterminated last key line", "[a]\nk=1", "a", "new", "v", "[a]\nk=1\r\nnew=v\r\n"},
        {"new key after an unterminated section line", "[a]", "a", "new", "v", "[a]\r\nnew=v\r\n"},
        {"new section at the end", "[a]\nk=1\n\n", "b", "k", "v", "[a]\nk=1\n\n[b]\r\nk=v\r\n"},
        {"new section after a file without final line end", "[a]\nk=1", "b", "k", "v",
         "[a]\nk=1\r\n[b]\r\nk=v\r\n"},
        {"garbage around the key stays", garbage + "[a]\nk=1\n" + garbage, "a", "k", "2",
         garbage + "[a]\nk=2\n" + garbage},
        {"new key among garbage", "[a]\nk=1\n" + garbage, "a", "j", "2", "[a]\nk=1\nj=2\r\n" + garbage},
        {"empty value", "[a]\nk=1\n", "a", "k", "", "[a]\nk=\n"},
        {"CR-only lines", "[a]\rk=1\rj=2\r", "a", "k", "3", "[a]\rk=3\rj=2\r"},
        {"a CR-only section is found, not added again", "[anna]\rWechselzeit=30\r[bernd]\r\nWechselzeit=2\r\n", "anna",
         "Wechselzeit", "31", "[anna]\rWechselzeit=31\r[bernd]\r\nWechselzeit=2\r\n"},
        {"new key after a CR-only line", "[anna]\rWechselzeit=30\r[bernd]\r\n", "anna", "Position", "4",
         "[anna]\rWechselzeit=30\rPosition=4\r\n[bernd]\r\n"},
        {"new section after a final CR", "[a]\rk=1\r", "b", "k", "v", "[a]\rk=1\r[b]\r\nk=v\r\n"},
        {"an unchanged value keeps its blanks", "[a]\r\nWechselzeit = 30 \r\n", "a", "Wechselzeit", "30",
         "[a]\r\nWechselzeit = 30 \r\n"},
        {"an unchanged quoted value stays quoted", "[a]\nk= \"x\"\n", "a", "k", "x", "[a]\nk= \"x\"\n"},
        {"a trailing blank is quoted", "[a]\r\nk=1\r\n", "a", "k", "/media/anna/Fotos ",
         "[a]\r\nk=\"/media/anna/Fotos \"\r\n"},
        {"a leading tab is quoted", "", "a", "k", "\tx", "[a]\r\nk=\"\tx\"\r\n"},
        {"blanks lost on reading are written again", "[a]\nk= x\n", "a", "k", " x", "[a]\nk=\" x\"\n"},
        {"single quotes at both ends are quoted", "[a]\nk=1\n", "a", "k", "'x'", "[a]\nk=\"'x'\"\n"},
        {"double quotes at both ends are quoted", "[a]\nk=1\n", "a", "k", "\"x\"", "[a]\nk=\"\"x\"\"\n"},
        {"a lone quote and inner blanks stay bare", "[a]\nk=1\nj=1\n", "a", "j", "\"a b", "[a]\nk=1\nj=\"a b\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[a]\r\nk=1\r\n", "a", "k", "2", "\xEF\xBB\xBF[a]\r\nk=2\r\n"},
        {"new key after a byte-order mark", "\xEF\xBB\xBF[a]\r\nk=1\r\n", "A", "j", "2",
         "\xEF\xBB\xBF[a]\r\nk=1\r\nj=2\r\n"},
        {"new section after a lone byte-order mark", "\xEF\xBB\xBF", "a", "k", "v", "\xEF\xBB\xBF[a]\r\nk=v\r\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from its own file, or from none.
        std::filesystem::remove(iniPath());
        if (c.before)
            writeFile(iniPath(), *c.before);
        ProfileFile file(iniPath());
        file.writeString(c.section, c.key, c.value);
        EXPECT_EQ(readFile(iniPath()), c.after);
        // Every written value must read back unchanged, quoting included.
        EXPECT_EQ(file.readString(c.section, c.key), c.value);
    }
}

TEST_F(ProfileFileTest, WritesIntegersAndBooleansInTheirTextForms)
{
    // Integers are written in decimal and booleans as 1 and 0.
    ProfileFile file(iniPath());
    file.writeInteger("u", "Position", -12);
    file.writeInteger("u", "Min", INT32_MIN);
    file.writeBool("u", "Protokoll", true);
    file.writeBool("u", "BildZufall", false);
    EXPECT_EQ(readFile(iniPath()), "[u]\r\nPosition=-12\r\nMin=-2147483648\r\nProtokoll=1\r\nBildZufall=0\r\n");
    EXPECT_EQ(file.readInteger("u", "Min", 0), INT32_MIN);

    // The same value again leaves the file itself alone (a write would replace it by a new one).
    struct stat before {}, after {};
    ::stat(iniPath().c_str(), &before);
    // The key matches in another case and the value is the same, so nothing is written.
    file.writeInteger("u", "position", -12);
    ::stat(iniPath().c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

#ifndef _WIN32 // file modes, owners, links, fork() and size limits: the POSIX side of refused writes
TEST_F(ProfileFileTest, KeepsTheFileModeAndWritesThroughALink)
{
    const std::string target = pathOf("real.ini");
    writeFile(target, "[u]\r\nk=1\r\n");
    ::chmod(target.c_str(), 0640);
    std::filesystem::create_symlink(target, iniPath());

    // The file keeps its 0640 mode and the link stays a link while its target gets the new
    // contents.
    ProfileFile(iniPath()).writeString("u", "k", "2");

    EXPECT_TRUE(std::filesystem::is_symlink(iniPath()));
    EXPECT_EQ(readFile(target), "[u]\r\nk=2\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    // A link whose target does not exist yet: the target is made, the link stays.
    std::filesystem::create_directory(pathOf("sync"));
    // The relative link target is resolved against the link's folder, naming sync/new.ini in the
    // test folder.
    std::filesystem::create_symlink("sync/new.ini", pathOf("dangling.ini"));
    ProfileFile(pathOf("dangling.ini")).writeString("u", "k", "3");
    EXPECT_TRUE(std::filesystem::is_symlink(pathOf("dangling.ini")));
    EXPECT_EQ(readFile(pathOf("sync/new.ini")), "[u]\r\nk=3\r\n");
}

// Runs the write in a child whose files may grow to 16 bytes at most: the
// file system then refuses it, also for root.
bool writeFailsUnderSizeLimit(const std::string& path, const std::string& value)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // With SIGXFSZ ignored, passing the size limit makes the write call fail instead of
        // killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // 16 bytes is less than the 100-character value needs, so the file system refuses the
        // growth, for root too.
        rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Exit 0 means the expected Error came, 2 another message and 1 no error at all; _exit
        // leaves the child without running atexit handlers or static destructors.
        try {
            ProfileFile(path).writeString("u", "k", value);
        } catch (const Error& e) {
            ::_exit(e.what() == "nach " + path + " kann nicht geschrieben werden" ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a normal exit with status 0 counts as a refused write.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ProfileFileTest, ARefusedWriteThrowsAndLeavesTheFileAsItWas)
{
    const std::string before = "; other users\r\n[other]\r\nk=1\r\n[u]\r\nk=old\r\n";
    writeFile(iniPath(), before);

    // The child's write fails, and the file the parent reads afterwards is unchanged.
    EXPECT_TRUE(writeFailsUnderSizeLimit(iniPath(), std::string(100, 'v')));
    EXPECT_EQ(readFile(iniPath()), before);

    // A line break would plant other keys or sections.
    for (const char* value : {"a\nb", "a\r\n[other]\r\nk=2"}) {
        try {
            ProfileFile(iniPath()).writeString("u", "k", value);
            // Reached only when the write did not throw.
            ADD_FAILURE() << "no error for a value with a line break";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), "nach " + iniPath() + " kann nicht geschrieben werden");
        }
    }
    // A line break in the section name is refused as well.
    EXPECT_THROW(ProfileFile(iniPath()).writeString("u\n[other]", "k", "v"), Error);
    EXPECT_EQ(readFile(iniPath()), before);

    // Only the temporary file and the lock may have been made, and no temporary file stays.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path().toStdString()))
        EXPECT_TRUE(entry.path().filename() == "Kelvanor.ini" || entry.path().filename() == ".kelvanor.lock")
            << entry.path();
}

TEST_F(ProfileFileTest, AFolderThatCannotBeWrittenIsAnError)
{
    writeFile(pathOf("file"), "x");
    const std::string underAFile = pathOf("file") + "/Kelvanor.ini";
    // A path below a regular file has no folder to write in.
    EXPECT_THROW(ProfileFile(underAFile).writeString("u", "k", "v"), Error);

    std::filesystem::create_directory(pathOf("folder.ini"));
    // A folder in the file's place is refused, and nothing is left inside it.
    EXPECT_THROW(ProfileFile(pathOf("folder.ini")).writeString("u", "k", "v"), Error);
    EXPECT_TRUE(std::filesystem::is_empty(pathOf("folder.ini")));

    if (::geteuid() == 0)
        return; // root writes into read-only folders; the size limit above covers refusal for root
    const std::string readOnly = pathOf("readonly");
    std::filesystem::create_directory(readOnly);
    writeFile(readOnly + "/Kelvanor.ini", "[u]\nk=1\n");
    ::chmod(readOnly.c_str(), 0555);
    EXPECT_THROW(ProfileFile(readOnly + "/Kelvanor.ini").writeString("u", "k", "2"), Error);
    // The file keeps its old contents; the folder is made writable again afterwards so the
    // temporary folder can be removed.
    EXPECT_EQ(readFile(readOnly + "/Kelvanor.ini"), "[u]\nk=1\n");
    ::chmod(readOnly.c_str(), 0755);
}

// Gives the Error's message, or empty text when the write succeeds.
std::string errorOfWrite(const std::string& path, const std::string& section, const std::string& value)
{
    try {
        ProfileFile(path).writeString(section, "k", value);
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

// Users that need no entry in the user database.
constexpr uid_t anna = 4711, bernd = 4712;
// Group 4700 is shared by both users, and each also has a group of its own.
constexpr gid_t annasGroup = 4711, berndsGroup = 4712, sharedGroup = 4700;

TEST_F(ProfileFileTest, AFileTheUserMayNotWriteIsRefusedAndStays)
{
    const std::string before = "[u]\r\nk=1\r\n";
    writeFile(iniPath(), before);
    ::chmod(iniPath().c_str(), 0444);
    // Refused means the expected message and the file's bytes untouched.
    const auto refused = [&] {
        return errorOfWrite(iniPath(), "u", "2") == "nach " + iniPath() + " kann nicht geschrieben werden"
            && readFile(iniPath()) == before;
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(refused());
    } else {
        // The folder and the file are the user's own; only the file's mode forbids the write.
        ::chown(dir_.path().toLocal8Bit().constData(), anna, annasGroup);
        ::chown(iniPath().c_str(), anna, annasGroup);
        // Root would pass any mode check, so the write runs as the owner of the folder and the
        // file.
        EXPECT_TRUE(asUser(anna, {annasGroup}, refused));
    }
    struct stat status {};
    ASSERT_EQ(::stat(iniPath().c_str(), &status), 0);
    // The writer does not change the file's mode to get its way.
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    EXPECT_EQ(readFile(iniPath()), before);
}

TEST_F(ProfileFileTest, ASharedFileStaysTheOwnersWithItsGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make the files of two users";
    // anna's file, group shared, in a folder of that group; bernd belongs to it too.
    struct Case {
        const char* name;
        uid_t saver;
        std::vector<gid_t> groups;
        mode_t folderMode;
    };
    // The owner, another group member and root save, with and without the sticky bit, into a
    // folder owned by root and the shared group.
    const Case cases[] = {
        {"the owner saves", anna, {annasGroup, sharedGroup}, 0770},
        {"another member saves", bernd, {berndsGroup, sharedGroup}, 0770},
        {"the owner saves in a sticky folder", anna, {annasGroup, sharedGroup}, 01770},
        {"another member saves in a sticky folder", bernd, {berndsGroup, sharedGroup}, 01770},
        {"root saves", 0, {0}, 0770},
    };
    ::chmod(dir_.path().toLocal8Bit().constData(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = pathOf(c.name);
        const std::string ini = folder + "/Kelvanor.ini";
        std::filesystem::create_directory(folder);
        ::chown(folder.c_str(), 0, sharedGroup);
        ::chmod(folder.c_str(), c.folderMode);
        writeFile(ini, "[anna]\r\nk=1\r\n");
        ::chown(ini.c_str(), anna, sharedGroup);
        ::chmod(ini.c_str(), 0660);

        // The saver adds a section of its own, then the owner saves her own section again.
        EXPECT_TRUE(asUser(c.saver, c.groups, [&] { return errorOfWrite(ini, "saver", "2").empty(); }));
        // Her own saves still work, and the file is still hers.
        EXPECT_TRUE(asUser(anna, {annasGroup, sharedGroup}, [&] { return errorOfWrite(ini, "anna", "3").empty(); }));

        // The owner's section stays first with its new value, and the saver's section follows it.
        EXPECT_EQ(readFile(ini), "[anna]\r\nk=3\r\n[saver]\r\nk=2\r\n");
        struct stat status {};
        ASSERT_EQ(::stat(ini.c_str(), &status), 0);
        // Owner, group and mode stay as they were, whoever saved.
        EXPECT_EQ(status.st_uid, anna);
        EXPECT_EQ(status.st_gid, sharedGroup);
        EXPECT_EQ(status.st_mode & 07777, 0660u);
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_TRUE(entry.path().filename() == "Kelvanor.ini" || entry.path().filename() == ".kelvanor.lock")
                << entry.path();
    }
}

// Gives the permission bits, or 0 when the path cannot be stat'ed.
mode_t modeOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST_F(ProfileFileTest, TheFirstSaverLeavesAGroupFolderWritableForTheGroupWhateverHisUmask)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run the saves of two users";
    // anna saves first in her folder, then bernd, who shares its group.
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t umask;
        mode_t iniMode;
        mode_t lockMode;
        bool berndSaves;
    };
    // In a group-writable folder the settings file ends group-writable even under umask 077 and
    // the lock is 0660; in a folder only the owner may write, the file follows her umask, the lock
    // is 0600 and the second user cannot save.
    const Case cases[] = {
        {"setgid group folder", 02775, 022, 0664, 0660, true},
        {"group-writable folder", 0775, 022, 0664, 0660, true},
        {"setgid group folder, strict umask", 02775, 077, 0660, 0660, true},
        {"her private folder", 0755, 022, 0644, 0600, false},
    };
    ::chmod(dir_.path().toLocal8Bit().constData(), 0755);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = pathOf(c.name);
        const std::string ini = folder + "/Kelvanor.ini";
        std::filesystem::create_directory(folder);
        ::chown(folder.c_str(), anna, sharedGroup);
        ::chmod(folder.c_str(), c.folderMode);

        // The umask is set within the run as the first user, for her save.
        EXPECT_TRUE(asUser(anna, {annasGroup, sharedGroup}, [&] {
            ::umask(c.umask);
            return errorOfWrite(ini, "anna", "1").empty();
        }));
        EXPECT_EQ(modeOf(ini), c.iniMode);
        // folderLockPath gives the lock file that belongs to the settings file.
        EXPECT_EQ(modeOf(folderLockPath(ini)), c.lockMode);
        EXPECT_TRUE(asUser(bernd, {berndsGroup, sharedGroup}, [&] {
            ::umask(022);
            // The second user's save must succeed exactly when the folder lets the group write.
            return errorOfWrite(ini, "bernd", "2").empty() == c.berndSaves;
        }));
    }
}

TEST_F(ProfileFileTest, AWriteIntoAnotherUsersFileThatFailsLeavesItAsItWas)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make the files of two users";
    ::chmod(dir_.path().toLocal8Bit().constData(), 0777);
    const std::string before = "[anna]\r\nk=1\r\n";
    writeFile(iniPath(), before);
    ::chown(iniPath().c_str(), anna, sharedGroup);
    ::chmod(iniPath().c_str(), 0660);
    // bernd cannot replace anna's file, so he writes into it; a size limit refuses the growth.
    EXPECT_TRUE(asUser(bernd, {berndsGroup, sharedGroup}, [&] {
        // With SIGXFSZ ignored and a 32-byte limit, the file cannot take the 100-character value,
        // so the growth is refused.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{32, 32};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return errorOfWrite(iniPath(), "bernd", std::string(100, 'v')) == "nach " + iniPath() + " kann nicht geschrieben werden";
    }));
    // The failed write leaves the owner's file byte for byte as before.
    EXPECT_EQ(readFile(iniPath()), before);
}

TEST_F(ProfileFileTest, ACoUsersLinkInASharedFolderIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make another user's link";
    // bernd planted Kelvanor.ini in the group's folder as a link to anna's file.
    const std::string folder = pathOf("shared");
    const std::string hers = pathOf("anna/notes.ini");
    writeFile(hers, "[anna]\r\nk=1\r\n");
    ::chmod(dir_.path().toLocal8Bit().constData(), 0755);
    test::giveTree(pathOf("anna"), anna);
    std::filesystem::create_directory(folder);
    ::chown(folder.c_str(), 0, sharedGroup);
    ::chmod(folder.c_str(), 02775);
    const std::string ini = folder + "/Kelvanor.ini";
    // The link in the shared folder points to the owner's private file.
    std::filesystem::create_symlink(hers, ini);
    ::lchown(ini.c_str(), bernd, sharedGroup);

    // Saving through a link another user owns in a group folder is refused, so the owner's private
    // file is not rewritten through it.
    EXPECT_TRUE(asUser(anna, {annasGroup, sharedGroup}, [&] {
        return errorOfWrite(ini, "anna", "2") == "nach " + ini + " kann nicht geschrieben werden";
    }));
    EXPECT_EQ(readFile(hers), "[anna]\r\nk=1\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(ini));
}

TEST_F(ProfileFileTest, ALockAnotherHoldsFailsTheWritesButNotTheReads)
{
    const std::string before = "[u]\r\nk=1\r\n";
    writeFile(iniPath(), before);
    const std::string lockPath = folderLockPath(iniPath());
    // Another process holds the lock until holder is reset.
    auto holder = test::holdingLock(lockPath);
    // As a start and a change do it: nine reads, two writes. Only the first waits.
    const auto start = std::chrono::steady_clock::now();
    for (int read = 0; read < 9; ++read)
        EXPECT_EQ(ProfileFile(iniPath()).readString("u", "k", "default"), "1");
    for (const char* value : {"2", "3"})
        EXPECT_EQ(errorOfWrite(iniPath(), "u", value),
                  "Datei " + iniPath() + " ist gerade von einem anderen Programm gesperrt");
    // The reads and both writes together must finish within three lock waits.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3 * FileLock::maxWaitMilliseconds));
    // The failed writes did not take or break the other process's lock.
    EXPECT_TRUE(holder->running());
    EXPECT_EQ(readFile(iniPath()), before);

    holder.reset();
    // With the lock released the write succeeds.
    EXPECT_EQ(errorOfWrite(iniPath(), "u", "4"), "");
    EXPECT_EQ(readFile(iniPath()), "[u]\r\nk=4\r\n");
}
#endif

// The nine keys each saving round writes.
const std::array<const char*, 9> settingKeys = {"Bilderverzeichnis", "Wechselzeit", "Position",
                                                "Protokoll",         "BildZufall",  "Dualmonitor",
                                                "Inclusive",         "Erweiterung", "LWechsel"};

// Writes every key once per round through one ProfileFile object; each value names the user and
// the round, so after 1000 rounds the values end in 999.
void saveManyTimes(const std::string& path, const std::string& user, int rounds)
{
    ProfileFile file(path);
    for (int round = 0; round < rounds; ++round) {
        for (const char* key : settingKeys)
            file.writeString(user, key, user + "-" + std::to_string(round));
    }
}

TEST(ProfileFileLocking, TwoProcessesWritingTheirOwnSectionsLoseNothing)
{
    constexpr int rounds = 1000;
    // In RAM where there is a RAM file system: this is about the lock, not about the disk's speed.
    const QString base = QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath();
    const QTemporaryDir dir(base + "/kelvanor-lock-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const std::string ini = dir.filePath("Kelvanor.ini").toStdString();
    // A section neither process touches, which must survive every save byte for byte.
    const std::string others = "; shared by all users\r\n[other]\r\nkeep=me\r\n\r\n";
    writeFile(ini, others);

    // Both savers run at once, one of them in another process, as the test's name says.
    ASSERT_TRUE(test::runTogether([&] { saveManyTimes(ini, "childuser", rounds); },
                                  [&] { saveManyTimes(ini, "parentuser", rounds); }));

    // Both sections whole, in whichever order they were created, and nothing else changed.
    const auto section = [](const std::string& user) {
        // Each key carries the value of the last round, rounds - 1.
        std::string text = "[" + user + "]\r\n";
        for (const char* key : settingKeys)
            text += std::string(key) + "=" + user + "-" + std::to_string(rounds - 1) + "\r\n";
        return text;
    };
    const std::string bytes = readFile(ini);
    // Which process created its section first is open, so both orders are accepted.
    EXPECT_TRUE(bytes == others + section("childuser") + section("parentuser") ||
                bytes == others + section("parentuser") + section("childuser"))
        << bytes;
}

} // namespace
