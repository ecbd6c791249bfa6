// What Vesmar's GNOME Shell extension must be before the GNOME backend can open, and what the
// user is told when it is not: the step that is left, and what the setup offer would do. Plain
// C++ over what the Shell reported, so every case is a line of a table test.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesmar {

inline constexpr std::string_view kGnomeExtensionUuid = "vesmar-focus@vesmar";
// The "version" in the extension's metadata.json; an older copy still running speaks an older
// protocol and must be replaced.
inline constexpr int kGnomeExtensionVersion = 1;

// The two builds: 43 and 44 load extensions through `imports`, 45 and later as ES modules.
enum class GnomeExtensionBuild { kImports43, kModules45 };

// The major number of a ShellVersion such as "43.9" or "45.rc"; nothing for other text.
std::optional<int> ShellMajorVersion(std::string_view shellVersion);
// The build for that Shell; nothing for a Shell older than 43 or newer than the builds declare.
std::optional<GnomeExtensionBuild> BuildForShell(int major);

// The states of org.gnome.Shell.Extensions.GetExtensionInfo.
enum GnomeExtensionState : int {
    kExtensionEnabled = 1,
    kExtensionDisabled = 2,
    kExtensionError = 3,
    kExtensionOutOfDate = 4,
    kExtensionDownloading = 5,
    kExtensionInitialized = 6,
    kExtensionDisabling = 7,
    kExtensionEnabling = 8,
    kExtensionUninstalled = 99,
};

// What the Shell said about the extension, and what is on disk.
struct GnomeExtensionProbe {
    std::string shellVersion;  // org.gnome.Shell's ShellVersion; empty when not given
    bool known = false;        // GetExtensionInfo knew the uuid
    int state = 0;
    int version = 0;  // the "version" of the metadata the Shell loaded
    std::string error;
    bool userExtensionsEnabled = true;  // false when disable-user-extensions is on
    bool filesInstalled = false;        // its metadata.json is in an extensions folder
    // Set when the extension, though enabled, did not answer GetFocus as it should.
    std::string focusError;
};

enum class GnomeSetupStep {
    kNone,     // nothing Vesmar can do
    kInstall,  // write this Shell's build to the user's extensions folder, then enable it
    kEnable,   // turn on the copy that is there
};

struct GnomeExtensionVerdict {
    bool ready = false;
    // One line: what is wrong and the step that is left.
    std::string whyNot;
    GnomeSetupStep step = GnomeSetupStep::kNone;
    // The Shell loads extensions only when it starts: on Wayland, after the next log-in.
    bool needsLogout = false;
};

GnomeExtensionVerdict AssessGnomeExtension(const GnomeExtensionProbe& probe);

// The yes/no question of the setup offer for that verdict.
std::string GnomeSetupQuestion(const GnomeExtensionVerdict& verdict);

// The text form of a GVariant string array, as `gsettings get` prints it ("['a', 'b']",
// "@as []"); nothing when the text is anything else, so a list that is not understood is never
// written back.
std::optional<std::vector<std::string>> ParseGVariantStrings(std::string_view text);
// The text form `gsettings set` accepts.
std::string FormatGVariantStrings(const std::vector<std::string>& items);

}  // namespace vesmar
