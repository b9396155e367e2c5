/*
 * Checks LocaleFormats, which formats and parses dates and times with strftime-style patterns. The
 * fixed German formats must parse back every date and time they print and refuse any other text,
 * and a pattern with a two-digit year is checked for its century rule. On POSIX, fromEnvironment
 * is run under chosen locale variables, where it must fall back to the C formats, and under German
 * and US English locales compiled into a private folder.
 */
#include "LocaleFormats.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace kelvanor;
using namespace std::string_literals;

namespace {

TEST(LocaleFormats, GermanFormatsAndParsesBackEveryDateAndTime)
{
    const LocaleFormats german = LocaleFormats::german();
    EXPECT_EQ(german.formatDate(QDate(2024, 12, 14)), "14.12.2024");
    EXPECT_EQ(german.formatTime(QTime(8, 5, 3)), "08:05:03");

    // Leap day, both sides of two century changes and a date centuries back all survive formatting
    // and parsing.
    for (const QDate date : {QDate(2024, 12, 14), QDate(2024, 2, 29), QDate(2000, 1, 1), QDate(1999, 12, 31),
                             QDate(2100, 3, 1), QDate(1601, 1, 1)})
        EXPECT_EQ(german.parseDate(german.formatDate(date)), date) << date.toString().toStdString();
    for (const QTime time : {QTime(0, 0, 0), QTime(8, 5, 3), QTime(12, 0, 0), QTime(23, 59, 59)})
        EXPECT_EQ(german.parseTime(german.formatTime(time)), time) << time.toString().toStdString();

    // Blanks and tabs around the text are skipped.
    EXPECT_EQ(german.parseDate("  14.12.2024\t"), QDate(2024, 12, 14));
    EXPECT_EQ(german.parseTime(" 08:05:03 "), QTime(8, 5, 3));
    // An invalid date formats to empty text.
    EXPECT_EQ(german.formatDate(QDate()), "");
}

TEST(LocaleFormats, RejectsTextsThatAreNoDateOrTime)
{
    const LocaleFormats german = LocaleFormats::german();
    // Impossible days and months, missing or extra parts, other separators, a date followed by a
    // time, a five-digit year, a trailing NUL byte kept in the string by the s suffix, and year
    // 0000 all give nothing.
    for (const std::string& text : {"31.02.2024"s, "29.02.2023"s, "32.01.2024"s, "00.01.2024"s, "14.13.2024"s,
                                   "14.00.2024"s, "14.12.2024x"s, "14.12."s, "14.12"s, ""s, "   "s, "14/12/2024"s,
                                   "2024-12-14"s, "heute"s, "14.12.2024 08:05:03"s, "14.12.20245"s,
                                   "14.12.2024\0"s, "14.12.0000"s})
        EXPECT_EQ(german.parseDate(text), std::nullopt) << "'" << text << "'";
    // An hour of 24, a minute or second of 60, missing seconds, trailing text, the date separator
    // and a sign are all refused.
    for (const std::string& text : {"24:00:00"s, "12:60:00"s, "12:00:60"s, "08:05"s, "08:05:03 x"s, ""s,
                                   "08.05.03"s, "-1:00:00"s})
        EXPECT_EQ(german.parseTime(text), std::nullopt) << "'" << text << "'";
}

TEST(LocaleFormats, TwoDigitYearsOfTheCLocale)
{
    // The C locale's date and time patterns.
    const LocaleFormats c("%m/%d/%y", "%H:%M:%S");
    EXPECT_EQ(c.formatDate(QDate(2024, 12, 14)), "12/14/24");
    EXPECT_EQ(c.parseDate("12/14/24"), QDate(2024, 12, 14));
    // %y follows the POSIX rule: 00 to 68 are years of the 2000s and 69 to 99 of the 1900s, so 68
    // gives 2068 and 69 gives 1969.
    EXPECT_EQ(c.parseDate("01/01/68"), QDate(2068, 1, 1));
    EXPECT_EQ(c.parseDate("01/01/69"), QDate(1969, 1, 1));
    EXPECT_EQ(c.parseDate("02/30/24"), std::nullopt);
}

#ifndef _WIN32 // the POSIX locale variables and locales; the Windows user locale is tested in tests/windows
// Sets the locale variables for one case and puts the old ones back.
class LocaleEnvironment {
public:
    // All four variables are saved and unset first, so a case sees only the variables it names,
    // not those of the shell running the tests.
    explicit LocaleEnvironment(const std::map<std::string, std::string>& values)
    {
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG", "LOCPATH"}) {
            if (const char* old = std::getenv(name))
                saved_[name] = old;
            ::unsetenv(name);
        }
        for (const auto& [name, value] : values)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~LocaleEnvironment()
    {
        // Variables that were unset before the case end unset again.
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG", "LOCPATH"}) {
            const auto old = saved_.find(name);
            if (old != saved_.end())
                ::setenv(name, old->second.c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

private:
    // Holds only the variables that were set before the case.
    std::map<std::string, std::string> saved_;
};

TEST(LocaleFormats, FromEnvironmentFollowsLcTimeAndFallsBackToC)
{
    // Every case must end in the C formats: nothing set, C or C.UTF-8, an unknown locale, LC_ALL
    // set to C beside an unknown LC_TIME, and an empty LC_ALL with LC_TIME set to POSIX and an
    // unknown LANG.
    const std::map<std::string, std::string> cases[] = {
        {},
        {{"LC_TIME", "C"}},
        {{"LANG", "C.UTF-8"}},
        {{"LC_TIME", "xx_NOWHERE.UTF-8"}},
        {{"LC_ALL", "C"}, {"LC_TIME", "xx_NOWHERE.UTF-8"}},
        {{"LC_ALL", ""}, {"LC_TIME", "POSIX"}, {"LANG", "xx_NOWHERE"}},
    };
    for (const auto& environment : cases) {
        const LocaleEnvironment scope(environment);
        const LocaleFormats formats = LocaleFormats::fromEnvironment();
        EXPECT_EQ(formats.dateFormat(), "%m/%d/%y");
        EXPECT_EQ(formats.timeFormat(), "%H:%M:%S");
        EXPECT_EQ(formats.formatDate(QDate(2024, 12, 14)), "12/14/24");
    }
}

// Real locales, compiled into a private folder (LOCPATH) so that nothing
// system-wide is generated; skipped where the locale sources are missing.
class GeneratedLocales : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder must outlive every test of the suite, so it is made on the heap and deleted
        // in TearDownTestSuite, which removes the compiled locales with it.
        folder_ = new QTemporaryDir;
        for (const char* name : {"de_DE", "en_US"}) {
            const std::string command = "localedef -i "s + name + " -f UTF-8 '" + localePath() + "/" + name +
                ".UTF-8' >/dev/null 2>&1";
            // Once one locale fails, the && skips running localedef for the next and available_
            // stays false.
            available_ = available_ && std::system(command.c_str()) == 0;
        }
    }
    static void TearDownTestSuite() { delete folder_; }

    void SetUp() override
    {
        // Each test of the suite is skipped when either locale could not be compiled.
        if (!available_)
            GTEST_SKIP() << "localedef or the locale sources are not installed";
    }

    static std::string localePath() { return folder_->path().toStdString(); }

    static inline QTemporaryDir* folder_ = nullptr;
    static inline bool available_ = true;
};

TEST_F(GeneratedLocales, GermanLocaleGivesTheGermanFormats)
{
    // LANG is C while LC_TIME names the German locale, so the German formats can only come from
    // LC_TIME.
    const LocaleEnvironment scope({{"LOCPATH", localePath()}, {"LC_TIME", "de_DE.UTF-8"}, {"LANG", "C"}});
    const LocaleFormats formats = LocaleFormats::fromEnvironment();
    EXPECT_EQ(formats.dateFormat(), "%d.%m.%Y");
    EXPECT_EQ(formats.formatDate(QDate(2024, 12, 14)), "14.12.2024");
    EXPECT_EQ(formats.formatTime(QTime(8, 5, 3)), "08:05:03");
}

TEST_F(GeneratedLocales, TwelveHourTimesUseTheLocalesNames)
{
    // The locale's 12-hour time: 20:05:03 prints as 08:05:03 PM, 12 AM parses as midnight and an
    // hour of 13 with PM is refused.
    const LocaleEnvironment scope({{"LOCPATH", localePath()}, {"LC_ALL", "en_US.UTF-8"}});
    const LocaleFormats formats = LocaleFormats::fromEnvironment();
    EXPECT_EQ(formats.dateFormat(), "%m/%d/%Y");
    EXPECT_EQ(formats.formatTime(QTime(20, 5, 3)), "08:05:03 PM");
    EXPECT_EQ(formats.parseTime("08:05:03 PM"), QTime(20, 5, 3));
    EXPECT_EQ(formats.parseTime("12:00:00 AM"), QTime(0, 0, 0));
    EXPECT_EQ(formats.parseTime("13:00:00 PM"), std::nullopt);
}

#endif

} // namespace
