/*
 * Turns what the Shell reported about the focus extension into a verdict. The verdict is either
 * ready or a one-line reason, along with the setup step that could help and whether a log-out is
 * needed. Parsing the version picks the embedded build that fits the running Shell, and only a
 * Shell with a build can be offered an install. The same file holds the question asked before
 * setup, plus a reader and writer for the string-array text that gsettings prints and accepts.
 */
#include "platform/gnome/GnomeExtensionStatus.h"

#include <charconv>

namespace vesmar {
namespace {

// The newest Shell the 45 build declares in its metadata.json.
constexpr int kNewestDeclaredShell = 49;

const std::string kName = "the GNOME Shell extension " + std::string(kGnomeExtensionUuid);

// Every not-ready verdict is built here, so ready is false in all of them.
GnomeExtensionVerdict NotReady(std::string why, GnomeSetupStep step, bool needsLogout) {
    return GnomeExtensionVerdict{false, std::move(why), step, needsLogout};
}

// This hint is used only by install reasons, since new files load only at the Shell's next start.
std::string LogoutHint(bool needsLogout) {
    return needsLogout ? ", then log out and back in once" : "";
}

}  // namespace

std::optional<int> ShellMajorVersion(std::string_view shellVersion) {
    int major = 0;
    const char* end = shellVersion.data() + shellVersion.size();
    // from_chars reads only the leading digits: "45.rc" gives 45 and stops at the dot, while "43"
    // stops at the end.
    auto [next, error] = std::from_chars(shellVersion.data(), end, major);
    // No digits, an out-of-range number, or a value of zero or less gives nothing; for example "",
    // "GNOME" and "-3" fail here.
    if (error != std::errc() || next == shellVersion.data() || major <= 0) return std::nullopt;
    // Digits followed by anything but a dot, as in "45rc", are rejected.
    if (next != end && *next != '.') return std::nullopt;
    return major;
}

std::optional<GnomeExtensionBuild> BuildForShell(int major) {
    // For example, 42 and 50 give nothing, 43 and 44 give the imports build, and 45 through 49
    // give the module build.
    if (major < 43 || major > kNewestDeclaredShell) return std::nullopt;
    return major < 45 ? GnomeExtensionBuild::kImports43 : GnomeExtensionBuild::kModules45;
}

GnomeExtensionVerdict AssessGnomeExtension(const GnomeExtensionProbe& probe) {
    const std::optional<int> major = ShellMajorVersion(probe.shellVersion);
    const bool installable = major && BuildForShell(*major);
    // Steps that write files need a build for this Shell; without one, say which Shell it is.
    auto install = [&](std::string why) {
        // Install verdicts always ask for a log-out, since the Shell loads new files only when it
        // starts.
        if (installable) {
            return NotReady(why + ": install it again" + LogoutHint(true), GnomeSetupStep::kInstall,
                            true);
        }
        // A Shell that is too old is told apart from one that is too new or unknown. For example,
        // "42.1" is called older than 43, while "50.0" and "" are said to have no build.
        if (major && *major < 43) {
            return NotReady(why + "; GNOME Shell " + probe.shellVersion +
                                " is older than 43, the first version Vesmar supports",
                            GnomeSetupStep::kNone, false);
        }
        return NotReady(why + "; this Vesmar has no build of it for GNOME Shell " +
                            (probe.shellVersion.empty() ? "(version unknown)" : probe.shellVersion),
                        GnomeSetupStep::kNone, false);
    };

    // For an unknown uuid, the files on disk decide between installing and enabling.
    if (!probe.known) {
        if (!probe.filesInstalled) {
            GnomeExtensionVerdict verdict = install(kName + " is not installed");
            // When an install is possible, the generic wording is replaced so the reason also asks
            // the user to enable the extension.
            if (verdict.step == GnomeSetupStep::kInstall) {
                verdict.whyNot = kName + " is not installed: install and enable it, then log " +
                                 "out and back in once";
            }
            return verdict;
        }
        // Installed after the Shell started: only the next log-in loads it.
        return NotReady(kName +
                            " is installed but GNOME Shell has not loaded it yet: make sure it "
                            "is enabled, then log out and back in once",
                        GnomeSetupStep::kEnable, true);
    }
    // This is checked before the state, so the switched-off setting is reported even when the
    // extension itself is enabled.
    if (!probe.userExtensionsEnabled) {
        return NotReady(
            "extensions are switched off in GNOME (disable-user-extensions): turn "
            "them on and enable " +
                kName,
            GnomeSetupStep::kEnable, false);
    }
    switch (probe.state) {
        case kExtensionEnabled:
            // A running copy older than the version needed must be reinstalled; a metadata without
            // a version reads as 0.
            if (probe.version < kGnomeExtensionVersion) {
                return install(kName + " running in GNOME Shell is an older version (" +
                               std::to_string(probe.version) + ", Vesmar needs " +
                               std::to_string(kGnomeExtensionVersion) + ")");
            }
            // The backend sets this after the watcher fails to start; reinstalling is the step
            // offered.
            if (!probe.focusError.empty()) {
                return install(kName + " is enabled, but " + probe.focusError);
            }
            // This is the only ready verdict.
            return GnomeExtensionVerdict{true, "", GnomeSetupStep::kNone, false};
        case kExtensionDisabled:
        // Initialized is handled like disabled: the copy is there, so enabling is enough and no
        // log-out is asked.
        case kExtensionInitialized:
            return NotReady(kName + " is installed but disabled: enable it",
                            GnomeSetupStep::kEnable, false);
        case kExtensionError:
            return install(kName + " failed in GNOME Shell" +
                           (probe.error.empty() ? std::string() : " (" + probe.error + ")"));
        case kExtensionOutOfDate:
            return install(kName + " installed does not declare GNOME Shell " +
                           (probe.shellVersion.empty() ? "of this session" : probe.shellVersion));
        // Transitional states offer no step; the user is asked to try again instead.
        case kExtensionEnabling:
        case kExtensionDownloading:
            return NotReady(kName + " is being enabled: start Vesmar again in a moment",
                            GnomeSetupStep::kNone, false);
        case kExtensionDisabling:
            return NotReady(kName + " is being disabled: enable it", GnomeSetupStep::kEnable,
                            false);
        case kExtensionUninstalled:
            return install(kName + " was uninstalled");
        // An unlisted state number is reported as it is and treated as a case for reinstalling.
        default:
            return install(kName + " is in a state Vesmar does not know (" +
                           std::to_string(probe.state) + ")");
    }
}

std::string GnomeSetupQuestion(const GnomeExtensionVerdict& verdict) {
    // An install question always warns about the log-out, and an enable question only when the
    // verdict needs one. kNone has no question and gives an empty string.
    switch (verdict.step) {
        case GnomeSetupStep::kInstall:
            return "Install and enable Vesmar's GNOME Shell extension for this user now? It tells "
                   "Vesmar which window has the focus. GNOME Shell loads it when it starts, so "
                   "on Wayland it works after you log out and back in once.";
        case GnomeSetupStep::kEnable:
            return verdict.needsLogout
                       ? "Enable Vesmar's GNOME Shell extension for this user now? On Wayland it "
                         "works after you log out and back in once."
                       : "Enable Vesmar's GNOME Shell extension now? Vesmar records from its "
                         "next start.";
        case GnomeSetupStep::kNone:
            break;
    }
    return {};
}

// Accepts an optional @as prefix, spaces and newlines, single- or double-quoted items, and
// backslash escapes of a backslash or either quote. For example, "['a', 'b']\n" gives a and b, and
// "@as []" gives an empty list.
std::optional<std::vector<std::string>> ParseGVariantStrings(std::string_view text) {
    auto skipSpaces = [&] {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\n'))
            text.remove_prefix(1);
    };
    skipSpaces();
    // gsettings prints an empty list with its type prefix, which is dropped before the brackets
    // are checked.
    if (text.starts_with("@as")) text.remove_prefix(3);
    skipSpaces();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
    // Anything other than a bracketed list, such as a bare string or an error text, gives nothing.
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
    text = text.substr(1, text.size() - 2);

    std::vector<std::string> items;
    skipSpaces();
    while (!text.empty()) {
        const char quote = text.front();
        // The quote that opens an item also closes it, so a double-quoted item may contain single
        // quotes.
        if (quote != '\'' && quote != '"') return std::nullopt;
        text.remove_prefix(1);
        std::string item;
        bool closed = false;
        while (!text.empty()) {
            const char c = text.front();
            text.remove_prefix(1);
            if (c == quote) {
                closed = true;
                break;
            }
            if (c == '\\') {
                // Only the escapes a uuid or a path can need; anything else is not understood.
                if (text.empty()) return std::nullopt;
                const char escaped = text.front();
                text.remove_prefix(1);
                if (escaped != '\\' && escaped != '\'' && escaped != '"') return std::nullopt;
                item += escaped;
                continue;
            }
            item += c;
        }
        // A missing closing quote means the text was cut off or is not a list.
        if (!closed) return std::nullopt;
        items.push_back(std::move(item));
        skipSpaces();
        if (text.empty()) break;
        // After an item only the end or a comma may follow; a trailing comma, as in ['a', ], is
        // rejected below.
        if (text.front() != ',') return std::nullopt;
        text.remove_prefix(1);
        skipSpaces();
        if (text.empty()) return std::nullopt;
    }
    return items;
}

std::string FormatGVariantStrings(const std::vector<std::string>& items) {
    // An empty list is written in the same @as [] form gsettings prints, which the parser above
    // reads back.
    if (items.empty()) return "@as []";
    std::string text = "[";
    for (const std::string& item : items) {
        // The text holds only "[" until the first item is added, so the separator goes before
        // every item but the first.
        if (text.size() > 1) text += ", ";
        text += '\'';
        for (char c : item) {
            // Every item is wrapped in single quotes, so backslashes and single quotes are
            // escaped; for example, it's becomes 'it\'s'.
            if (c == '\\' || c == '\'') text += '\\';
            text += c;
        }
        text += '\'';
    }
    return text + "]";
}

}  // namespace vesmar
