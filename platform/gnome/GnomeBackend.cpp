/*
 * Opens the GNOME backend over the session bus. It first needs an application object, a connected
 * bus and a registered Shell, then asks the Shell about the focus extension and turns the answers
 * into a verdict. A ready verdict starts the window watcher. If the watcher fails to start, its
 * reason is fed back into the probe and the verdict is recomputed, so the user sees why. Any other
 * verdict becomes a BackendError, which carries a setup offer whenever the verdict names an
 * install or enable step.
 */
#include "platform/gnome/GnomeBackend.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

#include "platform/gnome/GnomeExtensionSetup.h"
#include "platform/gnome/GnomeExtensionStatus.h"
#include "platform/gnome/GnomeShellWindows.h"

namespace vesmar {
namespace {

// Each blocking call is bounded, so a Shell that does not answer delays opening by this long per
// call rather than indefinitely.
constexpr int kCallTimeoutMs = 3000;
const QString kShellPath = QStringLiteral("/org/gnome/Shell");

// One call to the Shell; its reply, or an error message.
QDBusMessage CallShell(QDBusConnection& bus, const QString& interface, const QString& method,
                       const QList<QVariant>& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kGnomeShellService),
                                                       kShellPath, interface, method);
    call.setArguments(arguments);
    // QDBus::Block waits without processing events. A failure or timeout comes back as an error
    // message, not an exception, so callers check reply.type().
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

// A property of the Shell's object; an invalid QVariant when it cannot be read.
QVariant ShellProperty(QDBusConnection& bus, const QString& interface, const QString& name) {
    const QDBusMessage reply = CallShell(bus, QStringLiteral("org.freedesktop.DBus.Properties"),
                                         QStringLiteral("Get"), {interface, name});
    // Properties.Get answers with one variant; an error or any other shape counts as unreadable.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().front()).variant();
}

// What the Shell says about the extension; false with whyNot set when it cannot be asked.
bool ProbeExtension(QDBusConnection& bus, GnomeExtensionProbe& probe, std::string& whyNot) {
    // An unreadable ShellVersion becomes an empty string, which the assessment treats as an
    // unknown version rather than a failure.
    probe.shellVersion =
        ShellProperty(bus, QStringLiteral("org.gnome.Shell"), QStringLiteral("ShellVersion"))
            .toString()
            .toStdString();
    const QDBusMessage reply = CallShell(
        bus, QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("GetExtensionInfo"),
        {QString::fromLatin1(kGnomeExtensionUuid.data(), kGnomeExtensionUuid.size())});
    // Only a dictionary reply counts. An error fills whyNot with the D-Bus error name and message,
    // and the caller then fails without any setup offer.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.signature() != QStringLiteral("a{sv}")) {
        whyNot = "GNOME Shell does not say whether Vesmar's extension is loaded (" +
                 reply.errorName().toStdString() + " " + reply.errorMessage().toStdString() + ")";
        return false;
    }
    const QVariantMap info =
        qdbus_cast<QVariantMap>(reply.arguments().front().value<QDBusArgument>());
    probe.known = info.contains(QStringLiteral("state"));
    // The Shell sends numbers as doubles.
    probe.state = static_cast<int>(info.value(QStringLiteral("state")).toDouble());
    probe.version = static_cast<int>(info.value(QStringLiteral("version")).toDouble());
    // The Shell's error text is cut to 200 characters because it ends up inside the one-line
    // reason shown to the user.
    probe.error = info.value(QStringLiteral("error")).toString().left(200).toStdString();
    const QVariant userExtensions = ShellProperty(bus, QStringLiteral("org.gnome.Shell.Extensions"),
                                                  QStringLiteral("UserExtensionsEnabled"));
    // An unreadable property counts as enabled, so only an explicit false reports extensions as
    // switched off.
    probe.userExtensionsEnabled = !userExtensions.isValid() || userExtensions.toBool();
    // Only an extension the Shell does not know needs the folders searched for its files.
    if (!probe.known) probe.filesInstalled = GnomeExtensionFilesInstalled();
    return true;
}

// The action captures the verdict and build by value, so it can run after opening has returned. An
// unparsable or unsupported version leaves no build, and an install step then reports that instead
// of writing files.
SetupOffer MakeOffer(const GnomeExtensionVerdict& verdict, const std::string& shellVersion) {
    const std::optional<int> major = ShellMajorVersion(shellVersion);
    const std::optional<GnomeExtensionBuild> build =
        major ? BuildForShell(*major) : std::optional<GnomeExtensionBuild>();
    return SetupOffer{GnomeSetupQuestion(verdict),
                      [verdict, build] { return PerformGnomeSetup(verdict, build); }};
}

}  // namespace

BackendOpening OpenGnomeBackend(const SessionEnvironment& /*env*/, ILogger& log) {
    // This is checked first, so nothing touches the bus when there is no application object.
    if (QCoreApplication::instance() == nullptr) {
        return BackendError{"needs the program's event loop to hear GNOME Shell", {}};
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return BackendError{
            "cannot connect to the session bus: " + bus.lastError().message().toStdString(), {}};
    }
    // Checking registration gives a clear reason instead of a timed-out call to a missing service.
    if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kGnomeShellService))) {
        return BackendError{"GNOME Shell is not on the session bus (no owner of org.gnome.Shell)",
                            {}};
    }
    GnomeExtensionProbe probe;
    std::string whyNot;
    if (!ProbeExtension(bus, probe, whyNot)) return BackendError{std::move(whyNot), {}};
    GnomeExtensionVerdict verdict = AssessGnomeExtension(probe);
    if (verdict.ready) {
        auto windows = std::make_unique<CGnomeShellWindows>(bus, log);
        // Start may set probe.focusError. On failure the probe is reassessed, so an enabled but
        // silent extension becomes an install verdict; for example, state 1 with version 1 and
        // reason "x" yields "... is enabled, but x".
        if (windows->Start(probe.focusError)) {
            return std::unique_ptr<IDesktopBackend>(std::move(windows));
        }
        // With an empty reason the reassessment would call the extension ready again, so this
        // fallback text forces the not-ready path.
        if (probe.focusError.empty()) probe.focusError = "it cannot be heard";
        verdict = AssessGnomeExtension(probe);
    }
    BackendError error{verdict.whyNot, {}};
    // The reason always goes to the user; an offer is attached only when some step could help.
    if (verdict.step != GnomeSetupStep::kNone) error.offer = MakeOffer(verdict, probe.shellVersion);
    return error;
}

BackendEntry GnomeBackend() {
    return {BackendKind::kWayland, "gnome",
            [](const SessionEnvironment& env) -> std::string {
                // The check yields a reason to skip this backend, or nothing when
                // XDG_CURRENT_DESKTOP names GNOME.
                return env.NamesDesktop("GNOME") ? "" : "XDG_CURRENT_DESKTOP does not name GNOME";
            },
            OpenGnomeBackend, IdleSource::kGnome};
}

}  // namespace vesmar
