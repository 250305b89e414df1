/*
 * Checks three expansions of script text: date tokens filled from a given local time, numbered
 * tokens from the command-line arguments, and environment variables together with the Program
 * Files folder. expandPlaceholdersAt is given a fixed time and argument list, so each row is
 * deterministic, while ExpandPlaceholders is checked against the global CommandLineArgs and the
 * real clock. Tests that change a global (CommandLineArgs, ProgramFilesDir) put it back before any
 * expectation, so a failing check cannot leave it changed for later tests. Rows whose answer
 * differs by system carry both answers, and onSystem picks one.
 */
#include "common/data.h"
#include "platform/clock.h"
#include "script/placeholders.h"
#include "settings/registry.h"

#include "support/onsystem.h"
#include "support/scopedenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Tuesday 5 March 2024, 09:07:03.
platform::LocalTime march5() {
    // Only the fields that the tokens read are set, and the month and day names are given as text,
    // so %MMM% and %ddd% must give exactly Mar and Tue.
    platform::LocalTime t;
    t.year = 2024;
    t.month = 3;
    t.day = 5;
    t.hour = 9;
    t.minute = 7;
    t.second = 3;
    t.shortMonthName = "Mar";
    t.shortDayName = "Tue";
    return t;
}

struct Expansion {
    std::string text, expected;
    std::optional<std::string> expectedOnWindows; // when Windows differs
    // Falls back to expected when no Windows answer is given, so a row that agrees on both systems
    // writes its answer once.
    const std::string& expectation() const {
        return expectedOnWindows ? onSystem(expected, *expectedOnWindows) : expected;
    }
};

// Lets gtest name a failing row by its input text rather than by the raw bytes of the struct.
void PrintTo(const Expansion& e, std::ostream* os) {
    *os << '"' << e.text << '"';
}

class DateTokens : public ::testing::TestWithParam<Expansion> {};

TEST_P(DateTokens, AreReplacedByTheGivenTime) {
    // Date rows pass no arguments, so only the date tokens can change the text, and they compare
    // against expected alone.
    EXPECT_EQ(expandPlaceholdersAt(GetParam().text, march5(), {}), GetParam().expected);
}

// Letter case never matters (%YYYY%, %Yyyy%, %MMM%, %mmm%), but the count of letters does: %mm% is
// the month number 03 and %mmm% its short name Mar. Tokens may sit back to back, as in %yyyy%%mm%
// giving 202403. In %%mm%% the outer percent signs stay, giving %03%, and one-letter forms such as
// %y% are no tokens.
INSTANTIATE_TEST_SUITE_P(
    Table, DateTokens,
    ::testing::Values(Expansion{"/backup/%yyyy%-%mm%-%dd%", "/backup/2024-03-05"},
                      Expansion{"%yyyy%|%YYYY%|%Yyyy%", "2024|2024|2024"}, Expansion{"%yy%", "24"},
                      Expansion{"%mm%", "03"}, Expansion{"%MMM%", "Mar"}, Expansion{"%Mm%", "03"},
                      Expansion{"%ddd% %DDD%", "Tue Tue"}, Expansion{"%dd%", "05"},
                      Expansion{"%hh%:%nn%:%ss%", "09:07:03"}, Expansion{"%yyyy%%mm%", "202403"},
                      Expansion{"%mmm%%mm%", "Mar03"}, Expansion{"%ddd%%dd%%ddd%", "Tue05Tue"},
                      Expansion{"%yyyy%%yyyy%", "20242024"}, Expansion{"%%mm%%", "%03%"},
                      Expansion{"%mm%m%", "03m%"}, Expansion{"100%", "100%"},
                      Expansion{"%y%%m%%d%", "%y%%m%%d%"}, Expansion{"", ""},
                      Expansion{"  %dd%  ", "  05  "}));

// Zero fields keep their full width: hour 0 and minute 0 give 00, and the year 987 becomes 0987
// while %yy% keeps its last two digits, 87.
TEST(DateTokens, KeepLeadingZeros) {
    platform::LocalTime t;
    t.year = 2005;
    t.month = 12;
    t.day = 31;
    t.hour = 0;
    t.minute = 0;
    t.second = 59;
    EXPECT_EQ(expandPlaceholdersAt("%yyyy% %yy% %mm% %dd% %hh%%nn%%ss%", t, {}),
              "2005 05 12 31 000059");
    t.year = 987;
    EXPECT_EQ(expandPlaceholdersAt("%yyyy%/%yy%", t, {}), "0987/87");
}

struct ArgumentCase {
    // The list as the program received it; the numbered tokens count from the second item after
    // the switch.
    std::vector<std::string> arguments; // after the program's name
    std::string text, expected;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ArgumentTokens : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTokens, StandForTheArgumentsAfterSwitchAndScript) {
    const ArgumentCase& c = GetParam();
    EXPECT_EQ(expandPlaceholdersAt(c.text, march5(), c.arguments), c.expected);
}

// An argument holding a space stays one argument: %2% gives the whole "two words".
const std::vector<std::string> kJob = {"-execute", "/job.tln", "alpha", "two words"};

// Twelve arguments after the switch and the script reach two-digit tokens: %10% and %12% expand,
// while %13% is past the end and stays.
std::vector<std::string> twelveArguments() {
    std::vector<std::string> a = {"-execute", "/job.tln"};
    for (int i = 1; i <= 12; ++i) {
        a.push_back("a" + std::to_string(i));
    }
    return a;
}

// Numbering starts at 1, so %0% and %01% stay as written, and so does an index past the last
// argument. With a bare script path first, %1% gives beta, because the count still starts two
// items in.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentTokens,
    ::testing::Values(
        ArgumentCase{kJob, "%1%", "alpha"}, ArgumentCase{kJob, "%2%", "two words"},
        ArgumentCase{kJob, "%3%", "%3%"}, ArgumentCase{kJob, "%1%%2%", "alphatwo words"},
        ArgumentCase{kJob, "%0%", "%0%"}, ArgumentCase{kJob, "%01%", "%01%"},
        // A bare script path: the first argument after it is out of reach.
        ArgumentCase{{"/job.tln", "alpha", "beta"}, "%1%|%2%", "beta|%2%"},
        ArgumentCase{{"-execute", "/job.tln"}, "%1%", "%1%"}, ArgumentCase{{}, "%1%", "%1%"},
        // Text brought in by one argument is open to the later passes, not to the date tokens.
        ArgumentCase{{"-execute", "/job.tln", "x%2%y", "beta"}, "%1%", "xbetay"},
        ArgumentCase{{"-execute", "/job.tln", "beta", "x%1%y"}, "%2%", "x%1%y"},
        ArgumentCase{{"-execute", "/job.tln", "%yyyy%"}, "%1%", "%yyyy%"},
        ArgumentCase{twelveArguments(), "%1%,%10%,%12%,%13%", "a1,a10,a12,%13%"},
        ArgumentCase{kJob, "%yyyy%-%1%", "2024-alpha"}));

// The clock is read before the call and only its year is compared. CommandLineArgs is restored
// before the expectations run.
TEST(ExpandPlaceholders, UsesTheCommandLineAndTheClock) {
    const auto saved = CommandLineArgs;
    CommandLineArgs = {"-execute", "/job.tln", "alpha"};
    const auto now = platform::localTimeNow();
    const std::string result = ExpandPlaceholders("%1%-%YYYY%");
    CommandLineArgs = saved;
    EXPECT_EQ(result, "alpha-" + std::to_string(now.year));
    EXPECT_EQ(ExpandPlaceholders("  no tokens  "), "  no tokens  ");
}

// Variables of the test's own environment, and the Program Files folder of the settings.
class EnvironmentExpansion : public ::testing::TestWithParam<Expansion> {
  protected:
    static void SetUpTestSuite() {
        Reg_init();
        Reg_Close();
    }
    // A new ScopedEnv is made with each test object, so every row sees these same values. nullopt
    // marks a name that must not be set.
    ScopedEnv env{{"TASKLANE_T_A", "alpha"},
                  {"TASKLANE_T_EMPTY", ""},
                  {"TASKLANE_T_PCT", "%TASKLANE_T_A%"},
                  {"TASKLANE_T_SPACE", "  padded  "},
                  {"TASKLANE_T_EQ", "B=C"}, // "TASKLANE_T_EQ=B" is no variable
                  {"TASKLANE_T_MISSING", std::nullopt}};
};

TEST_P(EnvironmentExpansion, ReplacesKnownNamesAndTrims) {
    // Uses expectation(), so on Windows the rows that give a Windows answer are checked against
    // it.
    EXPECT_EQ(ExpandEnvironment(GetParam().text), GetParam().expectation());
}

// The folder's value ends in its separator on both systems, so a following / doubles it:
// %ProgramFiles%/App gives /opt//App. Unknown names, lone percent signs and unclosed tokens stay
// as written, and an empty variable vanishes. Whitespace and control bytes at the ends of the
// whole result are trimmed, but padding inside a value placed between other text is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, EnvironmentExpansion,
    ::testing::Values(
        // The Program Files folder of a Wine prefix (64-bit view).
        Expansion{"%programfiles%App/app", "/opt/App/app", "C:\\Program Files\\App/app"},
        Expansion{"%ProgramFiles%/App", "/opt//App", "C:\\Program Files\\/App"},
        Expansion{"%PROGRAM FILES%x", "/opt/x", "C:\\Program Files\\x"},
        Expansion{"%TASKLANE_T_A%/x.log", "alpha/x.log"},
        // Names are exact where the system's are; Windows ignores their letter case.
        Expansion{"%tasklane_t_a%", "%tasklane_t_a%", "alpha"},
        Expansion{"%TASKLANE_T_MISSING%", "%TASKLANE_T_MISSING%"},
        Expansion{"%TASKLANE_T_MISSING%%TASKLANE_T_A%", "%TASKLANE_T_MISSING%alpha"},
        Expansion{"%TASKLANE_T_A%%TASKLANE_T_A%", "alphaalpha"},
        Expansion{"50% of %TASKLANE_T_A%", "50% of alpha"}, Expansion{"100%%", "100%%"},
        Expansion{"%%", "%%"}, Expansion{"%", "%"}, Expansion{"%TASKLANE_T_A", "%TASKLANE_T_A"},
        Expansion{"x%TASKLANE_T_EMPTY%y", "xy"},
        Expansion{"%TASKLANE_T_PCT%", "%TASKLANE_T_A%"}, // no second round
        Expansion{"%TASKLANE_T_EQ=B%", "%TASKLANE_T_EQ=B%"},
        Expansion{std::string("%TASKLANE_T_A\0x%", 16), std::string("%TASKLANE_T_A\0x%", 16)},
        Expansion{"[%TASKLANE_T_SPACE%]", "[  padded  ]"},
        Expansion{"  %TASKLANE_T_SPACE%\t\r\n", "padded"}, Expansion{" \t a b \x01", "a b"},
        Expansion{"   ", ""}, Expansion{"", ""},
        Expansion{"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}));

// Windows keeps the search path as "Path" or "PATH"; a script may write either.
TEST(EnvironmentExpansion, ThePathFoundByAnyLetterCaseOnWindows) {
    // On Windows %path% expands whatever letter case the name was set in. On Linux the lower-case
    // name is a different variable, so the token stays.
    const ScopedEnv env{{"PATH", "C:\\tools;C:\\bin"}};
    EXPECT_EQ(ExpandEnvironment("%path%;x"),
              onSystem(std::string("%path%;x"), std::string("C:\\tools;C:\\bin;x")));
}

TEST(EnvironmentExpansion, LongValuesAreNotCut) {
    // Two 5000-byte values, and 3000 bytes of text before a token, so the result is far longer
    // than any small fixed buffer.
    const std::string value(5000, 'v');
    const ScopedEnv env{{"TASKLANE_T_LONG", value}};
    EXPECT_EQ(ExpandEnvironment("%TASKLANE_T_LONG%/%TASKLANE_T_LONG%/end"),
              value + "/" + value + "/end");
    const std::string longText(3000, 't');
    EXPECT_EQ(ExpandEnvironment(longText + "%TASKLANE_T_LONG%"), longText + value);
}

TEST(EnvironmentExpansion, EmptyProgramFilesFolderMakesTheTokensVanish) {
    // The global is restored before the check. With it empty, both spellings of the token expand
    // to nothing rather than staying as written.
    const std::string saved = ProgramFilesDir;
    ProgramFilesDir.clear();
    const std::string result = ExpandEnvironment("%programfiles%App/%Program Files%x");
    ProgramFilesDir = saved;
    EXPECT_EQ(result, "App/x");
}

} // namespace
