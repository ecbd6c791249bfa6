// vesmar's command line: its own options, Qt's and the web engine's passing through, mistakes.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesmar {
namespace {

struct Case {
    std::vector<std::string_view> arguments;
    DesktopOptions expected;   // when error is empty
    std::string_view error{};  // part of the message of a mistake
};

TEST(CommandLineTest, ReadsOptionsAndRejectsMistakes) {
    const DesktopOptions none;
    const Case cases[] = {
        {{}, none},
        {{"--help"}, {.help = true}},
        {{"-h"}, {.help = true}},
        {{"--version"}, {.version = true}},
        {{"--diagnose"}, {.diagnose = true}},
        {{"--minimized"}, {.minimized = true}},
        {{"--verbose", "--minimized"}, {.minimized = true, .verbose = true}},
        {{"--test-rules", "-platform", "xcb"},
         {.testRules = true, .testRulesWindow = {"-platform", "xcb"}}},
        {{"--test-rules", "Inbox"}, none, "option '--test-rules' needs 2 values"},
        // Qt's own, with one dash or two, a separate value or an attached one.
        {{"-platform", "offscreen", "--minimized"}, {.minimized = true}},
        {{"--platform", "xcb"}, none},
        {{"-style=Fusion", "-reverse"}, none},
        {{"-display", ":1", "-qwindowgeometry", "800x600+0+0"}, none},
        // The web engine's: anything after the marker, even what looks like a mistake.
        {{"--minimized", "--webEngineArgs", "--remote-debugging-port=9222", "--bogus", "x"},
         {.minimized = true}},
        {{"--bogus"}, none, "unknown option '--bogus'"},
        {{"-x"}, none, "unknown option '-x'"},
        {{"--minimised"}, none, "unknown option '--minimised'"},
        {{"--version=2"}, none, "unknown option '--version=2'"},
        {{"-reverse=yes"}, none, "unknown option '-reverse=yes'"},
        {{"--remote-debugging-port=9222"}, none, "unknown option"},
        {{"-platform"}, none, "option '-platform' needs a value"},
        {{"today"}, none, "unexpected argument 'today'"},
        {{"-"}, none, "unexpected argument '-'"},
    };
    for (const Case& c : cases) {
        const std::string what = c.arguments.empty() ? "(none)" : std::string(c.arguments[0]);
        const auto parsed = ParseVesmarArguments(c.arguments);
        if (c.error.empty()) {
            ASSERT_TRUE(std::holds_alternative<DesktopOptions>(parsed))
                << what << ": " << std::get<CommandLineError>(parsed).message;
            EXPECT_EQ(std::get<DesktopOptions>(parsed), c.expected) << what;
        } else {
            ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed)) << what;
            const std::string& message = std::get<CommandLineError>(parsed).message;
            EXPECT_NE(message.find(c.error), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
        }
    }
}

TEST(CommandLineTest, WebEngineArgumentGoesBeforeTheUsersOwn) {
    using Line = std::vector<std::string_view>;
    using Result = std::vector<std::string>;
    EXPECT_EQ(WithWebEngineArgument(Line{"vesmar", "-platform", "xcb"}, "--log-level=3"),
              (Result{"vesmar", "-platform", "xcb", "--webEngineArgs", "--log-level=3"}));
    EXPECT_EQ(
        WithWebEngineArgument(Line{"vesmar", "--webEngineArgs", "--log-level=0"}, "--log-level=3"),
        (Result{"vesmar", "--webEngineArgs", "--log-level=3", "--log-level=0"}));
}

TEST(CommandLineTest, UsageListsEveryOption) {
    for (const char* option : {"--minimized", "--verbose", "--diagnose", "--help", "--version",
                               "--test-rules", "--webEngineArgs", "VESMAR_VERBOSE"}) {
        EXPECT_NE(VesmarUsage().find(option), std::string_view::npos) << option;
    }
}

}  // namespace
}  // namespace vesmar
