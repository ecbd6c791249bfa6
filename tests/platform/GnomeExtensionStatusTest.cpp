/*
 * Tests the GNOME extension status logic. AssessGnomeExtension turns a probe of Shell version,
 * extension state and installed files into a verdict: whether it is ready, which setup step is
 * left, and whether a log-out is needed. GnomeSetupQuestion words that step, and ShellMajorVersion
 * and BuildForShell choose the build. ParseGVariantStrings and FormatGVariantStrings read and
 * write the list text that gsettings uses, round-tripping through each other.
 */
#include "platform/gnome/GnomeExtensionStatus.h"

#include <gtest/gtest.h>

namespace vesmar {
namespace {

// filesInstalled follows known; tests that need files without the Shell knowing the extension set
// it afterwards. version defaults to 1, which the "older copy" and "newer copy" cases compare
// against.
GnomeExtensionProbe Probe(std::string shell, bool known, int state, int version = 1) {
    GnomeExtensionProbe probe;
    probe.shellVersion = std::move(shell);
    probe.known = known;
    probe.state = state;
    probe.version = version;
    probe.filesInstalled = known;
    return probe;
}

struct StatusCase {
    const char* what;
    GnomeExtensionProbe probe;
    bool ready;
    GnomeSetupStep step;
    bool needsLogout;
    // Words the line must hold: the fault and the step that is left.
    std::vector<std::string> says;
};

TEST(GnomeExtensionStatusTest, SaysWhichStepIsLeft) {
    GnomeExtensionProbe notInstalled = Probe("43.9", false, 0, 0);
    GnomeExtensionProbe notLoaded = notInstalled;
    // Files are on disk but the Shell has not loaded them, so only enabling is left, and a log-out
    // is still needed.
    notLoaded.filesInstalled = true;
    GnomeExtensionProbe errored = Probe("44.2", true, kExtensionError);
    errored.error = "SyntaxError: unexpected token";
    GnomeExtensionProbe silent = Probe("43.9", true, kExtensionEnabled);
    silent.focusError = "the extension does not answer GetFocus (UnknownMethod)";
    GnomeExtensionProbe userOff = Probe("45.1", true, kExtensionInitialized);
    // Loaded, but user extensions are turned off globally; the reason must name the
    // disable-user-extensions key.
    userOff.userExtensionsEnabled = false;

    // Versions below 1 count as older and need a reinstall, while 3 counts as ready. Shells
    // outside 43–49 or with an unknown version get no step, since no build can be offered.
    const std::vector<StatusCase> cases = {
        {"enabled", Probe("43.9", true, kExtensionEnabled), true, GnomeSetupStep::kNone, false, {}},
        {"enabled, newer copy",
         Probe("47.0", true, kExtensionEnabled, 3),
         true,
         GnomeSetupStep::kNone,
         false,
         {}},
        {"not installed",
         notInstalled,
         false,
         GnomeSetupStep::kInstall,
         true,
         {"not installed", "install and enable", "log out"}},
        {"installed after the Shell started",
         notLoaded,
         false,
         GnomeSetupStep::kEnable,
         true,
         {"not loaded it yet", "log out"}},
        {"disabled",
         Probe("43.9", true, kExtensionDisabled),
         false,
         GnomeSetupStep::kEnable,
         false,
         {"disabled", "enable it"}},
        {"loaded, never enabled",
         Probe("45.0", true, kExtensionInitialized),
         false,
         GnomeSetupStep::kEnable,
         false,
         {"disabled", "enable it"}},
        {"user extensions off",
         userOff,
         false,
         GnomeSetupStep::kEnable,
         false,
         {"disable-user-extensions", "turn them on"}},
        {"error",
         errored,
         false,
         GnomeSetupStep::kInstall,
         true,
         {"failed", "SyntaxError", "install it again", "log out"}},
        {"out of date",
         Probe("44.0", true, kExtensionOutOfDate),
         false,
         GnomeSetupStep::kInstall,
         true,
         {"does not declare GNOME Shell 44.0", "install it again"}},
        {"older copy running",
         Probe("43.9", true, kExtensionEnabled, 0),
         false,
         GnomeSetupStep::kInstall,
         true,
         {"older version (0", "install it again"}},
        {"being enabled",
         Probe("46.0", true, kExtensionEnabling),
         false,
         GnomeSetupStep::kNone,
         false,
         {"being enabled", "start Vesmar again"}},
        {"uninstalled",
         Probe("43.9", true, kExtensionUninstalled),
         false,
         GnomeSetupStep::kInstall,
         true,
         {"uninstalled"}},
        {"unknown state", Probe("43.9", true, 42), false, GnomeSetupStep::kInstall, true, {"(42)"}},
        {"Shell too old",
         Probe("42.5", false, 0, 0),
         false,
         GnomeSetupStep::kNone,
         false,
         {"42.5 is older than 43"}},
        {"Shell newer than the builds",
         Probe("50.1", true, kExtensionOutOfDate),
         false,
         GnomeSetupStep::kNone,
         false,
         {"no build of it for GNOME Shell 50.1"}},
        {"Shell version unknown",
         Probe("", false, 0, 0),
         false,
         GnomeSetupStep::kNone,
         false,
         {"version unknown"}},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.what);
        const GnomeExtensionVerdict verdict = AssessGnomeExtension(c.probe);
        EXPECT_EQ(verdict.ready, c.ready);
        EXPECT_EQ(verdict.step, c.step);
        EXPECT_EQ(verdict.needsLogout, c.needsLogout);
        // whyNot is empty exactly when the verdict is ready.
        EXPECT_EQ(verdict.whyNot.empty(), c.ready) << verdict.whyNot;
        EXPECT_EQ(verdict.whyNot.find('\n'), std::string::npos);
        for (const std::string& word : c.says) {
            EXPECT_NE(verdict.whyNot.find(word), std::string::npos) << verdict.whyNot;
        }
        // A question is asked exactly when a step is left.
        EXPECT_EQ(GnomeSetupQuestion(verdict).empty(), c.step == GnomeSetupStep::kNone);
    }
}

TEST(GnomeExtensionStatusTest, QuestionMentionsTheLogOutOnlyWhenOneIsNeeded) {
    const auto install = AssessGnomeExtension(Probe("43.9", false, 0, 0));
    // Installing needs a log-out, so the question says so; enabling does not.
    EXPECT_NE(GnomeSetupQuestion(install).find("log out"), std::string::npos);
    const auto enable = AssessGnomeExtension(Probe("43.9", true, kExtensionDisabled));
    EXPECT_EQ(GnomeSetupQuestion(enable).find("log out"), std::string::npos);
}

TEST(GnomeExtensionStatusTest, ChoosesTheBuildForTheShell) {
    const std::vector<std::pair<const char*, std::optional<int>>> versions = {
        {"43.9", 43}, {"44", 44},  {"45.rc", 45}, {"49.2", 49}, {"", {}},
        {"x43", {}},  {"43x", {}}, {"-43.1", {}}, {"0.1", {}},  {"99999999999", {}}};
    for (const auto& [text, major] : versions) {
        EXPECT_EQ(ShellMajorVersion(text), major) << text;
    }
    // 43–44 take the imports build and 45–49 the modules build; anything outside has no build.
    EXPECT_EQ(BuildForShell(42), std::nullopt);
    EXPECT_EQ(BuildForShell(43), GnomeExtensionBuild::kImports43);
    EXPECT_EQ(BuildForShell(44), GnomeExtensionBuild::kImports43);
    EXPECT_EQ(BuildForShell(45), GnomeExtensionBuild::kModules45);
    EXPECT_EQ(BuildForShell(49), GnomeExtensionBuild::kModules45);
    EXPECT_EQ(BuildForShell(50), std::nullopt);
}

TEST(GnomeExtensionStatusTest, ReadsTheStringListsGsettingsPrints) {
    using List = std::vector<std::string>;
    const std::vector<std::pair<const char*, std::optional<List>>> cases = {
        {"@as []\n", List{}},
        {"[]", List{}},
        {"['a@b', 'vesmar-focus@vesmar']\n", List{"a@b", "vesmar-focus@vesmar"}},
        {"[\"it's@x\", 'q\\'s']", List{"it's@x", "q's"}},
        {"['back\\\\slash']", List{"back\\slash"}},
        {"['a',]", std::nullopt},
        {"['a' 'b']", std::nullopt},
        {"['unclosed]", std::nullopt},
        {"['\\u0041']", std::nullopt},
        {"uint32 5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ParseGVariantStrings(text), expected) << text;
    }
}

TEST(GnomeExtensionStatusTest, WritesListsGsettingsReadsBack) {
    const std::vector<std::string> items = {"a@b", "it's", "back\\slash"};
    EXPECT_EQ(FormatGVariantStrings(items), "['a@b', 'it\\'s', 'back\\\\slash']");
    EXPECT_EQ(ParseGVariantStrings(FormatGVariantStrings(items)), items);
    // An empty list is written with its @as type, since GVariant text cannot infer the type of an
    // empty array.
    EXPECT_EQ(FormatGVariantStrings({}), "@as []");
}

}  // namespace
}  // namespace vesmar
