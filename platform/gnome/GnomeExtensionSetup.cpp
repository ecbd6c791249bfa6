/*
 * Carries out the setup the GNOME backend offers: it writes the embedded extension build into the
 * user's data folder and edits org.gnome.shell settings by running gsettings. PerformGnomeSetup is
 * the entry point. For an install step it writes the files and then enables the extension; for any
 * other step it only enables. Enabling reads, edits and rewrites the enabled and disabled lists,
 * then clears disable-user-extensions, stopping at the first failure.
 */
#include "platform/gnome/GnomeExtensionSetup.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>

#include "platform/gnome/GnomeExtensionFiles.h"
#include "platform/linux/NoFollowWrite.h"

namespace vesmar {
namespace {

constexpr int kGsettingsTimeoutMs = 5000;
const QString kShellSchema = QStringLiteral("org.gnome.shell");

QString Uuid() {
    return QString::fromLatin1(kGnomeExtensionUuid.data(), kGnomeExtensionUuid.size());
}

// Runs gsettings with arguments; its standard output, or nothing with error set.
std::optional<std::string> RunGsettings(const std::string& program, const QStringList& arguments,
                                        std::string& error) {
    QProcess process;
    process.start(QString::fromStdString(program), arguments);
    // Starting and finishing are each given five seconds, and the error names the program and the
    // stage that failed.
    if (!process.waitForStarted(kGsettingsTimeoutMs)) {
        error = "cannot run " + program + ": " + process.errorString().toStdString();
        return std::nullopt;
    }
    if (!process.waitForFinished(kGsettingsTimeoutMs)) {
        // A process that does not finish is killed and waited for once more before the timeout is
        // reported.
        process.kill();
        process.waitForFinished(kGsettingsTimeoutMs);
        error = program + " did not finish";
        return std::nullopt;
    }
    // A crash counts as failure just as a nonzero exit does; the trimmed standard error says why.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = program + " " + arguments.join(u' ').toStdString() + " failed: " +
                QString::fromLocal8Bit(process.readAllStandardError()).trimmed().toStdString();
        return std::nullopt;
    }
    return process.readAllStandardOutput().toStdString();
}

// Adds the uuid to the string list key (or takes it off), leaving the user's other entries as
// they are.
bool EditList(const std::string& gsettings, const QString& key, bool present, std::string& error) {
    // The current list is read first, so the edit keeps every other entry in its order.
    std::optional<std::string> text = RunGsettings(gsettings, {"get", kShellSchema, key}, error);
    if (!text) return false;
    std::optional<std::vector<std::string>> items = ParseGVariantStrings(*text);
    // A list that cannot be parsed is never overwritten, because writing back a guess could drop
    // the user's entries.
    if (!items) {
        error = "the setting " + key.toStdString() + " holds a list Vesmar does not understand";
        return false;
    }
    const std::string uuid(kGnomeExtensionUuid);
    const bool listed = std::find(items->begin(), items->end(), uuid) != items->end();
    // When the list is already as wanted, nothing is written, so repeating setup leaves the
    // setting untouched.
    if (listed == present) return true;
    if (present) {
        items->push_back(uuid);
    } else {
        // std::erase removes every copy of the uuid, not only the first.
        std::erase(*items, uuid);
    }
    // For example, adding to ['a@b'] writes ['a@b', 'vesmar-focus@vesmar'], and a list emptied by
    // a removal is written as @as [].
    return RunGsettings(
               gsettings,
               {"set", kShellSchema, key, QString::fromStdString(FormatGVariantStrings(*items))},
               error)
        .has_value();
}

// The user's folder for the extension: $XDG_DATA_HOME (or ~/.local/share) +
// gnome-shell/extensions/<uuid>.
std::string UserExtensionFolder() {
    // The writable generic data location is per-user, so installing never targets a system folder.
    return (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/gnome-shell/extensions/") + Uuid())
        .toStdString();
}

}  // namespace

bool GnomeExtensionFilesInstalled() {
    const QString relative =
        QStringLiteral("gnome-shell/extensions/") + Uuid() + QStringLiteral("/metadata.json");
    // locate searches the user's data folder and then the system ones, and gives an empty path
    // when none of them holds metadata.json.
    return !QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative).isEmpty();
}

bool InstallGnomeExtension(GnomeExtensionBuild build, const std::string& folder,
                           std::string& error) {
    const QString dir = QString::fromStdString(folder);
    // mkpath also creates missing parent folders, and it succeeds when the folder already exists.
    if (!QDir().mkpath(dir)) {
        error = "cannot create the folder " + folder;
        return false;
    }
    // A failing file stops the loop, and any files of the build written before it stay in place.
    for (const EmbeddedFile& file : GnomeExtensionFiles(build)) {
        // A link planted in a file's place is replaced, not written through.
        if (!ReplaceFileNoFollow(folder + '/' + std::string(file.name),
                                 std::string_view(file.contents.data(), file.contents.size()), 0644,
                                 error)) {
            error = "cannot write " + error;
            return false;
        }
    }
    return true;
}

// Each step runs only when the previous one succeeded, and the shared error string reports the
// first that failed.
bool EnableGnomeExtension(const std::string& gsettings, std::string& error) {
    return EditList(gsettings, QStringLiteral("enabled-extensions"), true, error) &&
           EditList(gsettings, QStringLiteral("disabled-extensions"), false, error) &&
           RunGsettings(gsettings, {"set", kShellSchema, "disable-user-extensions", "false"}, error)
               .has_value();
}

std::string PerformGnomeSetup(const GnomeExtensionVerdict& verdict,
                              std::optional<GnomeExtensionBuild> build) {
    std::string error;
    std::string done;
    if (verdict.step == GnomeSetupStep::kInstall) {
        const std::string folder = UserExtensionFolder();
        // Without a build for this Shell nothing is written, and the message names that instead of
        // a file error.
        if (!build || !InstallGnomeExtension(*build, folder, error)) {
            return "Vesmar could not install its GNOME Shell extension: " +
                   (build ? error : std::string("no build for this GNOME Shell")) + ".";
        }
        done = "Vesmar's GNOME Shell extension is installed in " + folder + " and enabled.";
    } else {
        done = "Vesmar's GNOME Shell extension is enabled.";
    }
    // Enabling also runs after an install, so the fresh copy gets listed in enabled-extensions
    // too.
    if (!EnableGnomeExtension("gsettings", error)) {
        return "Vesmar could not enable its GNOME Shell extension: " + error +
               ". Enable \"Vesmar focused window\" in the Extensions app.";
    }
    // When the Shell loads the extension only at its start, the user is told to log out before
    // starting again.
    if (verdict.needsLogout) {
        return done +
               " GNOME Shell loads it when it starts: log out and back in once, then "
               "start Vesmar again.";
    }
    return done + " Start Vesmar again to record.";
}

}  // namespace vesmar
