// The command line the programs share: a table's flags and spellings, what a program takes
// beside them, the mistakes, the usage text built from the table, and the version line.
#include "appcore/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesmar {
namespace {

constexpr CommandOption kTable[] = {
    kMinimizedOption,
    {"--verbose", "-v", "--verbose, -v", "first line\nsecond line", &DesktopOptions::verbose},
    kHelpOption,
    {"/?", "", "", "", &DesktopOptions::help},
    kVersionOption,
    kTestRulesOption,
};

// Takes "--pair X" as two arguments, says "--broken" is a mistake, leaves the rest.
std::variant<std::size_t, CommandLineError> Pairs(std::span<const std::string_view> rest) {
    if (rest.front() == "--pair") return rest.size() > 1 ? std::size_t{2} : std::size_t{1};
    if (rest.front() == "--broken") return CommandLineError{"broken"};
    return std::size_t{0};
}

TEST(CommandLineTest, ReadsTheTableAndSaysEachMistakeOnOneLine) {
    struct Case {
        std::vector<std::string_view> arguments;
        DesktopOptions expected;   // when error is empty
        std::string_view error{};  // the whole message of a mistake
    };
    const Case cases[] = {
        {{}, {}},
        {{"--minimized", "-v"}, {.minimized = true, .verbose = true}},
        {{"-h"}, {.help = true}},
        {{"/?", "--version"}, {.help = true, .version = true}},
        {{"--pair", "x", "--minimized"}, {.minimized = true}},
        {{"--diagnose"}, {}, "unknown option '--diagnose'"},
        {{"--minimized=1"}, {}, "unknown option '--minimized=1'"},
        {{"-"}, {}, "unknown option '-'"},
        {{"--broken", "--minimized"}, {}, "broken"},
        {{"notes.txt"}, {}, "unexpected argument 'notes.txt' (vesmar takes options only)"},
        // Values are the next arguments as they are, a leading '-' included.
        {{"--test-rules", "-- Inbox", "mail", "-v"},
         {.verbose = true, .testRules = true, .testRulesWindow = {"-- Inbox", "mail"}}},
        {{"--test-rules", "", ""}, {.testRules = true, .testRulesWindow = {"", ""}}},
        {{"--test-rules", "Inbox"}, {}, "option '--test-rules' needs 2 values"},
        {{"--test-rules"}, {}, "option '--test-rules' needs 2 values"},
    };
    for (const Case& c : cases) {
        const std::string what = ::testing::PrintToString(c.arguments);
        const auto parsed = ParseDesktopArguments(c.arguments, kTable, &Pairs);
        if (c.error.empty()) {
            ASSERT_TRUE(std::holds_alternative<DesktopOptions>(parsed))
                << what << ": " << std::get<CommandLineError>(parsed).message;
            EXPECT_EQ(std::get<DesktopOptions>(parsed), c.expected) << what;
        } else {
            ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed)) << what;
            EXPECT_EQ(std::get<CommandLineError>(parsed).message, c.error) << what;
        }
    }
    // Without a program's own handling, what the table does not name is a mistake.
    const std::vector<std::string_view> pair = {"--pair", "x"};
    EXPECT_TRUE(std::holds_alternative<CommandLineError>(ParseDesktopArguments(pair, kTable)));
}

TEST(CommandLineTest, UsageListsTheTableInItsOrder) {
    EXPECT_EQ(DesktopUsage("usage: vesmar [--minimized]\n", kTable, "A note.\n"),
              "usage: vesmar [--minimized]\n"
              "\n"
              "Records how long you spend in each window and each program, and shows the totals "
              "of\n"
              "today, this week, the last seven days and this month. Only one Vesmar runs per "
              "user:\n"
              "starting it again brings the running window to the front.\n"
              "\n"
              "  --minimized       start with the window minimised\n"
              "  --verbose, -v     first line\n"
              "                    second line\n"
              "  --help, -h        print this text and exit\n"
              "  --version         print the version and exit\n"
              "  --test-rules CAPTION PROGRAM print what the rules file would let Vesmar "
              "record of a window\n"
              "                    with that title and program, and exit\n"
              "\n"
              "A note.\n"
              "\n"
              "Exit status: 0 done, 2 a mistake on the command line.\n");
    // A name wider than the column still gets a space before its description.
    constexpr CommandOption kWide[] = {
        {"--a-very-long-name", "", "--a-very-long-name", "text", &DesktopOptions::help}};
    EXPECT_NE(DesktopUsage("", kWide, "").find("  --a-very-long-name text\n"), std::string::npos);
}

TEST(CommandLineTest, VersionLineNamesTheProgram) {
    EXPECT_EQ(VersionLine("vesmar"), "vesmar " VESMAR_VERSION);
    EXPECT_EQ(VersionLine("vesmar-report"), "vesmar-report " VESMAR_VERSION);
}

}  // namespace
}  // namespace vesmar
