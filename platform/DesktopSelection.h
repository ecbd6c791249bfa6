// Which window-system backend records in this session. A Wayland session is watched through its
// compositor's own interface, never through X11, which sees only the XWayland windows there; when
// no backend sees the focused window, the program records nothing and says why.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/DesktopBackend.h"

namespace vesmar {

enum class BackendKind { kX11, kSway, kHyprland, kNiri, kKWin, kGnome, kWlroots };

// "x11", "sway", "hyprland", "niri", "kwin", "gnome", "wlroots".
std::string BackendName(BackendKind kind);
// The kind of that name; nothing for an unknown name.
std::optional<BackendKind> BackendFromName(std::string_view name);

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
};

// The backends worth trying in this session, best first, and why each other one is not tried.
struct BackendPlan {
    std::vector<BackendKind> candidates;
    std::vector<std::pair<BackendKind, std::string>> skipped;
};
BackendPlan PlanBackends(const SessionEnvironment& env);

// Opens one backend for real. whyNot says why it could not be opened; offer is set when the
// user can do something once to make it work.
class IBackendOpener {
  public:
    virtual ~IBackendOpener() = default;
    virtual std::unique_ptr<IDesktopBackend> Open(BackendKind kind, const SessionEnvironment& env,
                                                  std::string& whyNot,
                                                  std::optional<SetupOffer>& offer) = 0;
};

struct DesktopSelection {
    std::string sessionKind;
    // Null when nothing can see the focused window.
    std::unique_ptr<IDesktopBackend> backend;
    // Every backend not taken, with the reason, in the order they were considered.
    std::vector<std::pair<BackendKind, std::string>> notTaken;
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

// Tries the planned backends in order and keeps the first that opens.
DesktopSelection SelectDesktopBackend(const SessionEnvironment& env, IBackendOpener& opener);

}  // namespace vesmar
