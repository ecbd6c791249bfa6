#include "platform/DesktopSelection.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/TextConversion.h"

namespace vesmar {
namespace {

constexpr std::array<std::pair<BackendKind, const char*>, 7> kNames{{
    {BackendKind::kX11, "x11"},
    {BackendKind::kSway, "sway"},
    {BackendKind::kHyprland, "hyprland"},
    {BackendKind::kNiri, "niri"},
    {BackendKind::kKWin, "kwin"},
    {BackendKind::kGnome, "gnome"},
    {BackendKind::kWlroots, "wlroots"},
}};

// Wayland backends in the order they are tried: those a compositor announces through its own
// variable first, then the desktops found by name, then the generic protocol any wlroots
// compositor may offer.
constexpr std::array<BackendKind, 6> kWaylandOrder{BackendKind::kSway,  BackendKind::kHyprland,
                                                   BackendKind::kNiri,  BackendKind::kKWin,
                                                   BackendKind::kGnome, BackendKind::kWlroots};

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Splits on sep, dropping empty items.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> items;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(sep), text.size());
        if (end > 0) items.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return items;
}

bool DesktopNamed(const SessionEnvironment& env, std::string_view name) {
    for (std::string_view item : Split(env.currentDesktop, ':')) {
        if (EqualsIgnoringAsciiCase(item, name)) return true;
    }
    return false;
}

bool Disabled(const SessionEnvironment& env, BackendKind kind) {
    for (std::string_view item : Split(env.disabledBackends, ',')) {
        if (EqualsIgnoringAsciiCase(item, BackendName(kind))) return true;
    }
    return false;
}

// Why a Wayland backend does not fit this session before anything is opened; empty when it may.
std::string WaylandMismatch(const SessionEnvironment& env, BackendKind kind) {
    switch (kind) {
        case BackendKind::kSway:
            return env.swaySocket.empty() ? "SWAYSOCK is not set: not a sway session" : "";
        case BackendKind::kHyprland:
            return env.hyprlandSignature.empty()
                       ? "HYPRLAND_INSTANCE_SIGNATURE is not set: not a Hyprland session"
                       : "";
        case BackendKind::kNiri:
            return env.niriSocket.empty() ? "NIRI_SOCKET is not set: not a niri session" : "";
        case BackendKind::kKWin:
            return DesktopNamed(env, "KDE") ? "" : "XDG_CURRENT_DESKTOP does not name KDE";
        case BackendKind::kGnome:
            return DesktopNamed(env, "GNOME") ? "" : "XDG_CURRENT_DESKTOP does not name GNOME";
        default:
            return "";
    }
}

}  // namespace

std::string BackendName(BackendKind kind) {
    for (const auto& [k, name] : kNames) {
        if (k == kind) return name;
    }
    return "?";
}

std::optional<BackendKind> BackendFromName(std::string_view name) {
    for (const auto& [kind, known] : kNames) {
        if (EqualsIgnoringAsciiCase(name, known)) return kind;
    }
    return std::nullopt;
}

SessionEnvironment SessionEnvironment::FromProcess() {
    SessionEnvironment env;
    env.sessionType = Variable("XDG_SESSION_TYPE");
    env.currentDesktop = Variable("XDG_CURRENT_DESKTOP");
    env.waylandDisplay = Variable("WAYLAND_DISPLAY");
    env.display = Variable("DISPLAY");
    env.swaySocket = Variable("SWAYSOCK");
    env.hyprlandSignature = Variable("HYPRLAND_INSTANCE_SIGNATURE");
    env.niriSocket = Variable("NIRI_SOCKET");
    env.runtimeDir = Variable("XDG_RUNTIME_DIR");
    env.disabledBackends = Variable("VESMAR_DISABLE_BACKENDS");
    return env;
}

bool SessionEnvironment::IsWayland() const {
    // A session that calls itself X11 is one, even with a nested compositor's socket in view.
    if (sessionType == "wayland") return true;
    if (sessionType == "x11") return false;
    return !waylandDisplay.empty();
}

std::string SessionEnvironment::SessionKind() const {
    if (IsWayland()) return "wayland";
    if (sessionType == "x11" || !display.empty()) return "x11";
    return "unknown";
}

BackendPlan PlanBackends(const SessionEnvironment& env) {
    BackendPlan plan;
    auto consider = [&](BackendKind kind, std::string mismatch) {
        if (mismatch.empty() && Disabled(env, kind)) {
            mismatch = "switched off by VESMAR_DISABLE_BACKENDS";
        }
        if (mismatch.empty()) {
            plan.candidates.push_back(kind);
        } else {
            plan.skipped.emplace_back(kind, std::move(mismatch));
        }
    };
    if (env.IsWayland()) {
        for (BackendKind kind : kWaylandOrder) consider(kind, WaylandMismatch(env, kind));
        consider(BackendKind::kX11, "a Wayland session: X11 would see only the XWayland windows");
    } else {
        consider(BackendKind::kX11, env.display.empty() ? "DISPLAY is not set" : "");
        for (BackendKind kind : kWaylandOrder) consider(kind, "not a Wayland session");
    }
    return plan;
}

DesktopSelection SelectDesktopBackend(const SessionEnvironment& env, IBackendOpener& opener) {
    DesktopSelection selection;
    selection.sessionKind = env.SessionKind();
    BackendPlan plan = PlanBackends(env);
    for (BackendKind kind : plan.candidates) {
        if (selection.backend) {
            selection.notTaken.emplace_back(kind, "another backend was taken first");
            continue;
        }
        std::string whyNot;
        std::optional<SetupOffer> offer;
        selection.backend = opener.Open(kind, env, whyNot, offer);
        if (!selection.backend) {
            selection.notTaken.emplace_back(kind, whyNot.empty() ? "could not be opened" : whyNot);
            if (offer && !selection.offer) selection.offer = std::move(offer);
        }
    }
    selection.tried = selection.notTaken.size();
    for (auto& skipped : plan.skipped) selection.notTaken.push_back(std::move(skipped));
    return selection;
}

std::string DesktopSelection::DiagnosticText() const {
    std::string text = "Session type: " + sessionKind + "\n";
    text += "Backend in use: " + (backend ? backend->Name() : std::string("none")) + "\n";
    text += "Not taken:\n";
    for (const auto& [kind, why] : notTaken) {
        text += "  " + BackendName(kind) + ": " + why + "\n";
    }
    if (!backend) text += "\n" + BlindMessage() + "\n";
    return text;
}

std::string DesktopSelection::BlindMessage() const {
    if (backend) return {};
    const std::string session = sessionKind == "wayland" ? "Wayland session"
                                : sessionKind == "x11"   ? "X11 session"
                                                         : "session";
    std::string text = "Vesmar cannot see which window you are using in this " + session +
                       ", so it records nothing until that is fixed.";
    // The reasons of the backends that fit this session say what is missing; when none fitted,
    // the reasons they were passed over say which desktop this is not.
    const std::size_t shown = tried > 0 ? tried : notTaken.size();
    for (std::size_t i = 0; i < shown; ++i) {
        text += "\n" + BackendName(notTaken[i].first) + ": " + notTaken[i].second;
    }
    if (offer) text += "\n\n" + offer->question;
    return text;
}

}  // namespace vesmar
