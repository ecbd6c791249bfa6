// Which window-system backend records in this session. A Wayland session is watched through its
// compositor's own interface, never through X11, which sees only the XWayland windows there; when
// no backend sees the focused window, the program records nothing and says why.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DesktopBackend.h"
#include "platform/Logger.h"
#include "platform/Result.h"

namespace vesmar {

// What the environment says about the session, read once at start.
struct SessionEnvironment {
    std::string sessionType;        // XDG_SESSION_TYPE
    std::string currentDesktop;     // XDG_CURRENT_DESKTOP, a colon-separated list
    std::string waylandDisplay;     // WAYLAND_DISPLAY
    std::string display;            // DISPLAY
    std::string swaySocket;         // SWAYSOCK
    std::string hyprlandSignature;  // HYPRLAND_INSTANCE_SIGNATURE
    std::string niriSocket;         // NIRI_SOCKET
    std::string runtimeDir;         // XDG_RUNTIME_DIR
    // VESMAR_DISABLE_BACKENDS: names the user (or a test) rules out, separated by commas.
    std::string disabledBackends;

    // The variables of this process.
    static SessionEnvironment FromProcess();

    // True for a Wayland session, whatever XWayland offers beside it.
    bool IsWayland() const;
    // "wayland", "x11", or "unknown".
    std::string SessionKind() const;
    // True when XDG_CURRENT_DESKTOP lists name, compared without ASCII case.
    bool NamesDesktop(std::string_view name) const;
};

// The session a backend watches: an X11 backend is never tried in a Wayland session, where it
// would see only the XWayland windows, nor a Wayland one in an X11 session.
enum class BackendKind { kX11, kWayland };

// What a backend that could not be opened says: why, and the step the user can take once to
// make it work, when there is one.
struct BackendError {
    std::string message;
    std::optional<SetupOffer> offer;
};
using BackendOpening = Result<std::unique_ptr<IDesktopBackend>, BackendError>;

// Where a backend's desktop tells how long the user has given no input. The sources themselves
// live in libraries of their own (the compositors' idle notifications need libwayland-client,
// which the IPC backends do not), so an entry names its source and
// platform/desktop/DesktopPresence.cpp opens it.
enum class IdleSource {
    kNone,            // Vesmar reads no idle time from this desktop yet
    kX11ScreenSaver,  // the X server's MIT-SCREEN-SAVER, which counts input only
    kGnome,           // Mutter's idle time and the GNOME session manager's inhibitors
    kCompositor,      // the Wayland compositor's idle notifications, which heed inhibitors
};

// One backend of the program. Every backend is one entry of the program's table
// (platform/desktop/DesktopBackends.cpp); the table's order is the order they are tried in.
struct BackendEntry {
    BackendKind kind;
    // "x11", "sway", ...: what diagnostics print and VESMAR_DISABLE_BACKENDS names.
    std::string name;
    // Why it does not fit this session before anything is opened; empty when it may.
    std::function<std::string(const SessionEnvironment&)> mismatch;
    // Opens it for real; log hears what the backend has to say once it runs.
    std::function<BackendOpening(const SessionEnvironment&, ILogger& log)> open;
    // Where the time since the last input comes from while it records.
    IdleSource idle = IdleSource::kNone;
};

// The backends worth trying in this session, best first, and why each other one is not tried.
struct BackendPlan {
    std::vector<const BackendEntry*> candidates;
    std::vector<std::pair<std::string, std::string>> skipped;  // name, why
};
BackendPlan PlanBackends(const SessionEnvironment& env, std::span<const BackendEntry> backends);

struct DesktopSelection {
    std::string sessionKind;
    // Null when nothing can see the focused window.
    std::unique_ptr<IDesktopBackend> backend;
    // The table's entry of the backend taken; null with it.
    const BackendEntry* entry = nullptr;
    // Every backend not taken, by name with the reason, in the order they were considered.
    std::vector<std::pair<std::string, std::string>> notTaken;
    // How many entries at the front of notTaken were tried and failed to open.
    std::size_t tried = 0;
    // The first setup step offered by a backend that could not be opened.
    std::optional<SetupOffer> offer;

    // What `vesmar --diagnose` prints: the session type, the backend in use and why each other
    // backend was not taken.
    std::string DiagnosticText() const;
    // The message shown once when no backend sees the windows; empty when one does.
    std::string BlindMessage() const;
};

// Tries the planned backends in order and keeps the first that opens, handing it log.
DesktopSelection SelectDesktopBackend(const SessionEnvironment& env,
                                      std::span<const BackendEntry> backends, ILogger& log);

}  // namespace vesmar
